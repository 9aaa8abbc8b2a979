// The Unix socket endpoint against a tiny server speaking the simulator's
// wire format.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "host/ipmi_endpoint.h"
#include "support.h"

namespace {

// How the server treats one request. Answer sends a status byte and the canned answer. NoAnswer
// sends only the no-answer status. Silent writes nothing and leaves the connection open. BadLength
// sends only a length header above kSocketMaxFrame.
enum class Reply { Answer, NoAnswer, Silent, BadLength };

struct Received {
    uint32_t code;
    std::vector<uint8_t> request;
};

// Serves one connection at a time; each request takes the next reply of the
// script (the last one repeats).
class TestServer {
public:
    // Setup failures are recorded with ADD_FAILURE and do not stop construction, so the thread
    // starts either way. It starts last, so serve() finds the socket and pipe already set.
    TestServer(std::string path, std::vector<Reply> script, std::vector<uint8_t> answer)
        : path_(std::move(path)), script_(std::move(script)), answer_(std::move(answer))
    {
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most the size of sun_path less one, keeping the zeroed last byte as
        // terminator.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path_;
        if (::pipe(stopPipe_) != 0)
            ADD_FAILURE() << "pipe";
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer()
    {
        // One byte on the stop pipe wakes any poll in the server thread, so join() returns even in
        // the middle of a connection.
        [[maybe_unused]] ssize_t n = ::write(stopPipe_[1], "x", 1);
        thread_.join();
        ::close(listenFd_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
        ::unlink(path_.c_str());
    }
    // Returns a copy under the lock, because the server thread appends at the same time.
    std::vector<Received> received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    // Waits for fd or the stop pipe; false when stopping.
    bool waitReadable(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // Blocks with no timeout. The stop pipe wins even when fd is readable too, so a stopping
        // server reads nothing further.
        return ::poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN);
    }
    // Loops because a stream read may return fewer bytes than asked. Returns false on stop, end of
    // stream (0) or error.
    bool readExact(int fd, uint8_t* data, size_t size)
    {
        for (size_t done = 0; done < size;) {
            if (!waitReadable(fd))
                return false;
            ssize_t n = ::read(fd, data + done, size - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Writes v little-endian: 8 becomes 08 00 00 00.
    static void putU32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Frame format in both directions: a little-endian 32-bit length, then that many bytes. A
    // request body is a 32-bit code followed by the IPMI bytes, so a code with 0x18 0x01 arrives
    // with length 6.
    void serve()
    {
        // Counts requests across all connections, so the script carries on after a reconnect.
        size_t step = 0;
        while (waitReadable(listenFd_)) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            for (;;) {
                uint8_t header[8];
                if (!readExact(fd, header, 4))
                    break;
                uint32_t length = header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24;
                std::vector<uint8_t> body(length);
                // A body shorter than the code field, or a short read, ends this connection.
                if (length < 4 || !readExact(fd, body.data(), length))
                    break;
                Received r;
                r.code = body[0] | body[1] << 8 | body[2] << 16 | static_cast<uint32_t>(body[3]) << 24;
                r.request.assign(body.begin() + 4, body.end());
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back(r);
                }
                // Clamps to the last entry. With {NoAnswer, Answer}, request 0 gets NoAnswer and
                // every later request gets Answer. The script must not be empty.
                Reply reply = script_[std::min(step++, script_.size() - 1)];
                std::vector<uint8_t> out;
                if (reply == Reply::Answer) {
                    // The length covers the status byte and the answer: 8 for the seven-byte
                    // kAnswer.
                    putU32(out, static_cast<uint32_t>(1 + answer_.size()));
                    out.push_back(host::kSocketAnswered);
                    out.insert(out.end(), answer_.begin(), answer_.end());
                } else if (reply == Reply::NoAnswer) {
                    putU32(out, 1);
                    out.push_back(host::kSocketNoAnswer);
                } else if (reply == Reply::BadLength) {
                    // Only the header goes out, claiming a frame one byte over the limit.
                    putU32(out, static_cast<uint32_t>(host::kSocketMaxFrame + 1));
                }
                // For Silent, out is empty, so nothing is written and the loop waits for the next
                // request on the same connection.
                if (!out.empty() && ::write(fd, out.data(), out.size()) < 0)
                    break;
            }
            ::close(fd);
        }
    }

    std::string path_;
    std::vector<Reply> script_;
    std::vector<uint8_t> answer_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    // Guards received_ only; the descriptors are set before the thread starts.
    std::mutex mutex_;
    std::vector<Received> received_;
};

const std::vector<uint8_t> kGetDeviceId{0x18, 0x01};
// Seven bytes, longer than the four-byte buffer used later.
const std::vector<uint8_t> kAnswer{0x18, 0x01, 0x00, 0x20, 0x81, 0x01, 0x02};

}  // namespace

TEST(UnixSocketEndpoint, CarriesCodeAndRequestAndReturnsTheAnswer)
{
    testsupport::TempDir dir;
    TestServer server(dir / "bmc.sock", {Reply::Answer}, kAnswer);
    // 2000 ms bounds each wait for an answer.
    host::UnixSocketEndpoint endpoint(dir / "bmc.sock", 2000);
    EXPECT_EQ(endpoint.describe(), "unix:" + (dir / "bmc.sock"));
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);

    // Room for the whole answer.
    std::array<uint8_t, 127> response{};
    size_t received = 0;
    ASSERT_TRUE(connection->transact(host::kIpmiRequestModule1, std::vector<uint8_t>{0x18, 0x01, 0x7F},
                                     response, received));
    // The answer comes back byte for byte, without the status byte.
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received), kAnswer);
    // A second request on the same connection, into a buffer shorter than the answer.
    std::array<uint8_t, 4> shortBuffer{};
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, kGetDeviceId, shortBuffer, received));
    // Only four of the seven bytes fit; received reports what was kept, not the full answer size.
    EXPECT_EQ(received, 4u);

    // Both requests went over one connection, each with its own code.
    auto seen = server.received();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, host::kIpmiRequestModule1);
    EXPECT_EQ(seen[0].request, (std::vector<uint8_t>{0x18, 0x01, 0x7F}));
    EXPECT_EQ(seen[1].code, host::kIpmiRequestDefault);
}

TEST(UnixSocketEndpoint, NoAnswerStatusFailsAndTheConnectionGoesOn)
{
    testsupport::TempDir dir;
    TestServer server(dir / "bmc.sock", {Reply::NoAnswer, Reply::Answer}, kAnswer);
    host::UnixSocketEndpoint endpoint(dir / "bmc.sock", 2000);
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 127> response{};
    // Nonzero on purpose, to show that the failure resets it.
    size_t received = 7;
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, kGetDeviceId, response, received));
    EXPECT_EQ(received, 0u);
    EXPECT_NE(host::ipmiLastError().find("did not answer"), std::string::npos) << host::ipmiLastError();
    // The script's second reply is Answer, and the connection is still usable after a no-answer
    // status.
    EXPECT_TRUE(connection->transact(host::kIpmiRequestDefault, kGetDeviceId, response, received));
}

TEST(UnixSocketEndpoint, SilentOrBrokenServerIsABoundedFailure)
{
    for (Reply reply : {Reply::Silent, Reply::BadLength}) {
        SCOPED_TRACE(reply == Reply::Silent ? "silent" : "bad length");
        testsupport::TempDir dir;
        TestServer server(dir / "bmc.sock", {reply, Reply::Answer}, kAnswer);
        // A 50 ms answer timeout keeps the failure quick.
        host::UnixSocketEndpoint endpoint(dir / "bmc.sock", 50);
        auto connection = endpoint.open();
        ASSERT_TRUE(connection);
        std::array<uint8_t, 127> response{};
        size_t received = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, kGetDeviceId, response, received));
        // A generous bound: it only checks that the call does not hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (reply == Reply::Silent) {
            EXPECT_NE(host::ipmiLastError().find("no response within 50 ms"), std::string::npos)
                << host::ipmiLastError();
        }
        // The connection is out of step now: it refuses rather than take a late answer.
        EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, kGetDeviceId, response, received));
        // The refused second call never reached the server, which saw only the first request.
        EXPECT_EQ(server.received().size(), 1u);
    }
}

TEST(UnixSocketEndpoint, MissingSocketFailsToOpen)
{
    testsupport::TempDir dir;
    host::UnixSocketEndpoint endpoint(dir / "absent.sock", 50);
    EXPECT_FALSE(endpoint.open());
    // The message names the socket path and the system's error text for ENOENT.
    EXPECT_NE(host::ipmiLastError().find(dir / "absent.sock"), std::string::npos) << host::ipmiLastError();
    EXPECT_NE(host::ipmiLastError().find(std::strerror(ENOENT)), std::string::npos);

    // A 201-character path is longer than the sun_path field of sockaddr_un, so open() fails.
    host::UnixSocketEndpoint tooLong("/" + std::string(200, 's'), 50);
    EXPECT_FALSE(tooLong.open());
}
