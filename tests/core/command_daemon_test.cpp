// The command core against the simulated BMC daemon over its socket: two
// processes at once never interleave one request's retries with the other's
// requests (the machine-wide lock), and a section is read and written
// through the daemon.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <json-c/json.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "command_fixture.h"

namespace coretest {
namespace {

// Runs corvane-bmcsim as a separate process, points the core at its socket through
// CORVANE_IPMI_ENDPOINT, and stops it at teardown.
class DaemonTest : public CoreTest {
protected:
    void TearDown() override
    {
        // The daemon is stopped before the base teardown, so the child is killed and reaped even
        // when a test fails early.
        stopDaemon();
        ::unsetenv("CORVANE_IPMI_ENDPOINT");
        CoreTest::TearDown();
    }

    // Starts corvane-bmcsim with the arguments and waits until its socket
    // answers (polling a real process with short pauses).
    void startDaemon(std::vector<std::string> args)
    {
        socket_ = (dir_ / "bmcsim.sock").string();
        trace_ = (dir_ / "trace.txt").string();
        // The binary path comes first, so it becomes argv[0] for execv, followed by the socket and
        // trace options.
        args.insert(args.begin(), {CORVANE_BMCSIM_PATH, "--socket", socket_, "--trace-file", trace_});
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        // In the child, the argv pointers point into args, which lives until execv; stdout goes to
        // /dev/null, and _exit(127) runs only if execv fails, so the child never goes on into the
        // test code.
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The socket file appears at bind, before the daemon listens: wait
        // until a connection is taken.
        bool listening = false;
        // Up to 500 tries 10 ms apart, about five seconds.
        for (int i = 0; i < 500 && !(listening = accepts(socket_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(listening) << "the daemon did not come up";
        ::setenv("CORVANE_IPMI_ENDPOINT", ("unix:" + socket_).c_str(), 1);
        // Resetting the endpoint makes the core read the variable just set.
        host::setIpmiEndpoint(nullptr);  // the configuration is read again
    }

    // Connects and closes at once: success means the daemon is accepting connections.
    static bool accepts(const std::string& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool connected =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    // SIGTERM, then waitpid to reap; setting pid_ to -1 turns the TearDown call after an explicit
    // stop into a no-op.
    void stopDaemon()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    // Only lines starting with '#' are kept; the tests parse request text from them.
    std::vector<std::string> traceLines() const
    {
        std::ifstream in(trace_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '#')
                lines.push_back(line);
        }
        return lines;
    }

    pid_t pid_ = -1;
    std::string socket_;
    std::string trace_;
};

// Two forked children each send six Get Device ID requests marked by a third byte (0xAA or 0xBB);
// each request meets ten refusals, and a child exits 0 only if all six failed with 0xC3.
TEST_F(DaemonTest, RetriesOfOneRequestAreNeverInterleavedWithAnotherProcess)
{
    // Every Get Device ID is refused: each request makes the core's ten
    // attempts while holding the machine-wide lock.
    startDaemon({"--profile", "standard", "--fault", "06:01:C3:-1"});
    constexpr int kRequestsPerProcess = 6;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            ::close(start[1]);
            char go;
            // The read blocks until the parent writes, so both children start together.
            if (::read(start[0], &go, 1) != 1)
                ::_exit(3);
            const uint8_t tag = child == 0 ? 0xAA : 0xBB;
            int failures = 0;
            for (int i = 0; i < kRequestsPerProcess; ++i) {
                uint8_t request[3] = {0x18, 0x01, tag};
                uint8_t response[corvane::kResponseCapacity];
                corvane::IpmiCommand command;
                command.request = request;
                command.requestLength = 3;
                command.response = response;
                // A failure counts only when the call gives -1 and response byte 2 is 0xC3.
                failures += corvane::bmcCommand(&command) == -1 && response[2] == 0xC3 ? 1 : 0;
            }
            ::_exit(failures == kRequestsPerProcess ? 0 : 4);
        }
    }
    ::close(start[0]);
    // Both children start at once.
    ASSERT_EQ(::write(start[1], "gg", 2), 2);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    stopDaemon();

    // The trace, in the daemon's order: blocks of ten attempts of one process.
    std::vector<std::string> tags;
    for (const std::string& line : traceLines()) {
        // The tag is the two hex characters right after "req 18 01 ", ten characters on.
        const size_t at = line.find("req 18 01 ");
        ASSERT_NE(at, std::string::npos) << line;
        tags.push_back(line.substr(at + 10, 2));
    }
    // 2 processes × 6 requests × 10 attempts = 120 trace lines.
    ASSERT_EQ(tags.size(), 2u * kRequestsPerProcess * 10);
    int switches = 0;
    // Within each block of ten, every tag must match the one before; changes between blocks are
    // only recorded as a property, since scheduling decides them.
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i % 10 != 0)
            EXPECT_EQ(tags[i], tags[i - 1])
                << "attempt " << i % 10 << " of request " << i / 10 << " came from the other process";
        else if (i > 0 && tags[i] != tags[i - 1])
            ++switches;
    }
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "AA"), kRequestsPerProcess * 10);
    RecordProperty("process_switches", switches);
}

// A dyad daemon keeps per-module state in a folder: a key written to module 1's section is absent
// from module 0's and is still there after a restart with the same folder.
TEST_F(DaemonTest, SectionIsReadAndWrittenThroughTheDaemon)
{
    startDaemon({"--profile", "dyad", "--state", (dir_ / "state").string()});
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_DYAD);
    int32_t alive0 = -1, alive1 = -1;
    checkBmcModules(&alive0, &alive1);
    ASSERT_EQ(alive0, 0);
    ASSERT_EQ(alive1, 0);

    setBmcModule(1);
    char* raw = nullptr;
    ASSERT_EQ(getBmcBackupData(SECTION_BASICCONFIG, &raw), 0);
    json_object* doc = json_tokener_parse(raw);
    std::free(raw);
    ASSERT_NE(doc, nullptr);
    json_object* basic = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(doc, "BASICCONFIG", &basic));
    // The quotes in the value show escaping survives the round trip: the read-back text holds them
    // escaped.
    json_object_object_add(basic, "TESTKEY", json_object_new_string("written \"through\" the daemon"));
    const std::string changed = json_object_to_json_string_ext(doc, JSON_C_TO_STRING_PLAIN);
    json_object_put(doc);

    ASSERT_EQ(setBmcBackupData(SECTION_BASICCONFIG, changed.c_str()), 0);
    ASSERT_EQ(getBmcBackupData(SECTION_BASICCONFIG, &raw), 0);
    clearBmcModule();
    const std::string readBack = raw;
    std::free(raw);
    EXPECT_NE(readBack.find("written \\\"through\\\" the daemon"), std::string::npos) << readBack;

    // Module 0 keeps its own configuration.
    setBmcModule(0);
    ASSERT_EQ(getBmcBackupData(SECTION_BASICCONFIG, &raw), 0);
    clearBmcModule();
    EXPECT_EQ(std::string(raw).find("TESTKEY"), std::string::npos);
    std::free(raw);

    // What was written survives a restart of the daemon.
    stopDaemon();
    startDaemon({"--profile", "dyad", "--state", (dir_ / "state").string()});
    setBmcModule(1);
    ASSERT_EQ(getBmcBackupData(SECTION_BASICCONFIG, &raw), 0);
    clearBmcModule();
    EXPECT_NE(std::string(raw).find("TESTKEY"), std::string::npos);
    std::free(raw);
}

}  // namespace
}  // namespace coretest
