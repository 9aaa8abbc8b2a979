// The daemon corvane-bmcsim, started as a child process and reached through
// the host layer's socket endpoint.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "section_checks.h"

// The test's environment, passed to posix_spawn so the child inherits it.
extern char** environ;

namespace {

using namespace simtest;
namespace fs = std::filesystem;

// The whole file as one string. A file that cannot be opened reads as empty, so polling before the
// daemon has written anything just finds no match.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary folder, removed at the end.
struct TempDir {
    TempDir()
    {
        char pattern[] = "/tmp/bmcsim-test-XXXXXX";
        // mkdtemp fills in the XXXXXX of `pattern` in place; `path` copies the result before
        // `pattern` goes out of scope.
        path = ::mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The daemon as a child process; always stopped at the end of the test.
// With a descriptor limit it starts under that RLIMIT_NOFILE.
class Daemon {
public:
    Daemon(const fs::path& dir, std::vector<std::string> args, int descriptorLimit = 0)
        : out_(dir / "out.txt"), err_(dir / "err.txt")
    {
        std::vector<std::string> argv{BMCSIM_PATH};
        // The shell lowers its descriptor limit and then execs the daemon. BMCSIM_PATH becomes $0
        // and the daemon's arguments become $@. Since exec keeps the process ID, pid_ still names
        // the daemon for kill and waitpid.
        if (descriptorLimit > 0)
            argv = {"/bin/sh", "-c",
                    "ulimit -n " + std::to_string(descriptorLimit) + " && exec \"$0\" \"$@\"", BMCSIM_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // posix_spawn wants a null-terminated array of char*. These pointers point into `argv`,
        // which outlives the call.
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdout and stderr go to files, which out(), err() and waitReady() read back.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn does not search PATH, so argv[0] must be a full path. On failure pid_ is -1,
        // exited() reports true and every wait returns at once.
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, raw.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Daemon()
    {
        // pid_ is already -1 when exited() has reaped the child, so an ended daemon is neither
        // signalled nor waited on twice.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Waits for the readiness line (the daemon prints it once it listens).
    bool waitReady()
    {
        // 500 polls of 10 ms give the daemon about five seconds to print its line.
        for (int i = 0; i < 500; ++i) {
            if (readFile(out_).find("listening on") != std::string::npos)
                return true;
            // A daemon that quits at start, for example on bad arguments, ends the wait early
            // instead of running out the five seconds.
            if (exited())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits for the daemon to end on its own; its exit status, -1 if it did not.
    int waitExit()
    {
        for (int i = 0; i < 500 && !exited(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // -1 means the daemon was still running after about five seconds.
        return exited() ? status_ : -1;
    }

    // SIGTERM and the exit status.
    int stop()
    {
        if (pid_ > 0 && !exited())
            ::kill(pid_, SIGTERM);
        return waitExit();
    }

    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    bool exited()
    {
        if (pid_ <= 0)
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A daemon killed by a signal reports 128 plus the signal number, as a shell does;
            // stop() expects 0, so a SIGTERM that kills without a clean exit fails it.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Cleared so no later call waits on or kills the reaped ID.
            pid_ = -1;
            return true;
        }
        return false;
    }

    fs::path out_, err_;
    pid_t pid_ = -1;
    int status_ = -1;
};

TEST(Daemon, ServesEveryProfileThroughTheSocketEndpoint)
{
    for (const std::string& profile : sim::profileNames()) {
        SCOPED_TRACE(profile);
        // A fresh folder per profile, so each daemon gets its own socket and output files.
        TempDir dir;
        const std::string socket = (dir.path / "bmc.sock").string();
        Daemon daemon(dir.path, {"--profile", profile, "--socket", socket});
        ASSERT_TRUE(daemon.waitReady()) << daemon.err();
        EXPECT_EQ(daemon.out(), "corvane-bmcsim: " + profile + " listening on " + socket + "\n");

        host::UnixSocketEndpoint endpoint(socket, 2000);
        Transact tx = overEndpoint(endpoint);
        auto id = tx(kDefault, {0x18, 0x01});
        ASSERT_TRUE(id);
        // The response to 18 01 is 18 bytes long: two header bytes, a completion code and 15 data
        // bytes.
        EXPECT_EQ(id->size(), 18u);
        roundTripEverySection(tx, profile);

        EXPECT_EQ(daemon.stop(), 0);
        // The daemon removed its socket file when it stopped on SIGTERM.
        EXPECT_FALSE(fs::exists(socket));  // removed on SIGTERM
    }
}

TEST(Daemon, ConfigurationIsKeptInTheStateFolderAcrossRestarts)
{
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    const std::string state = (dir.path / "state").string();
    const std::string edited = "{ \"BASICCONFIG\" : { \"POWEROPTION\" : { \"DELAYTIME\" : 123 } } }";
    const std::string lan1 =
        "{ \"NETWORKCONFIG\" : { \"NETWORK\" : { \"BASIC\" : { \"HOSTNAME\" : \"m1\" } } } }";
    {
        Daemon daemon(dir.path, {"--profile", "dyad", "--socket", socket, "--state", state});
        ASSERT_TRUE(daemon.waitReady()) << daemon.err();
        host::UnixSocketEndpoint endpoint(socket, 2000);
        Transact tx = overEndpoint(endpoint);
        // Section 0 is changed on module 0 and section 2 on module 1, so the reads after the
        // restart can tell the modules apart.
        ASSERT_EQ(writeSection(tx, 0, edited, kModule0).finalState, 0);
        ASSERT_EQ(writeSection(tx, 2, lan1, kModule1).finalState, 0);
        EXPECT_EQ(daemon.stop(), 0);
    }
    {
        Daemon daemon(dir.path, {"--profile", "dyad", "--socket", socket, "--state", state});
        ASSERT_TRUE(daemon.waitReady()) << daemon.err();
        host::UnixSocketEndpoint endpoint(socket, 2000);
        Transact tx = overEndpoint(endpoint);
        Json basic0(readSection(tx, 0, kModule0).text);
        Json basic1(readSection(tx, 0, kModule1).text);
        Json lan(readSection(tx, 2, kModule1).text);
        Json lan0(readSection(tx, 2, kModule0).text);
        EXPECT_EQ(json_object_get_int(basic0.at("BASICCONFIG/POWEROPTION/DELAYTIME")), 123);
        // Module 1 still has 45 and module 0's hostname is still bmc0, so state is stored per
        // module.
        EXPECT_EQ(json_object_get_int(basic1.at("BASICCONFIG/POWEROPTION/DELAYTIME")), 45);
        EXPECT_STREQ(json_object_get_string(lan.at("NETWORKCONFIG/NETWORK/BASIC/HOSTNAME")), "m1");
        EXPECT_STREQ(json_object_get_string(lan0.at("NETWORKCONFIG/NETWORK/BASIC/HOSTNAME")), "bmc0");
        EXPECT_EQ(daemon.stop(), 0);
    }
    // The folder belongs to the dyad profile.
    Daemon other(dir.path, {"--profile", "standard", "--socket", socket, "--state", state});
    // The folder recorded the dyad profile, so starting it as standard makes the daemon quit with
    // status 1.
    EXPECT_EQ(other.waitExit(), 1);
    EXPECT_NE(other.err().find("holds the state of profile \"dyad\""), std::string::npos) << other.err();
}

TEST(Daemon, AStateFileThatIsNotJsonIsReportedAndNotOverwritten)
{
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    const fs::path state = dir.path / "state";
    fs::create_directories(state / "module0");
    std::ofstream(state / "profile") << "standard\n";
    // The bare `inf` is not valid JSON.
    const std::string damaged = "{ \"BASICCONFIG\" : { \"READONLY\" : 1, \"DELAYTIME\" : inf } }\n";
    std::ofstream(state / "module0" / "section-0.json") << damaged;

    // No --profile is given; the profile file in the state folder says standard.
    Daemon daemon(dir.path, {"--socket", socket, "--state", state.string()});
    ASSERT_TRUE(daemon.waitReady()) << daemon.err();
    EXPECT_NE(daemon.err().find("section-0.json is not valid JSON; writes of section 0 are refused"),
              std::string::npos)
        << daemon.err();
    host::UnixSocketEndpoint endpoint(socket, 2000);
    Transact tx = overEndpoint(endpoint);
    // Final state 2 is the refusal: this section stays read-only as long as its file does not
    // parse.
    EXPECT_EQ(writeSection(tx, 0, "{ \"BASICCONFIG\" : { \"DELAYTIME\" : 45 } }").finalState, 2);
    EXPECT_EQ(writeSection(tx, 2, "{ \"NETWORKCONFIG\" : { } }").finalState, 0);  // the others are fine
    EXPECT_EQ(daemon.stop(), 0);
    // The daemon never rewrote the damaged file, not even at shutdown.
    EXPECT_EQ(readFile(state / "module0" / "section-0.json"), damaged);
}

TEST(Daemon, BadArgumentsAreRefusedWithAMessage)
{
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    const std::string file = (dir.path / "plain-file").string();
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--profile", "nonsense"}, "unknown profile \"nonsense\""},
        {{"--profile", "pesca", "--product-id", "71B"}, "bad product ID"},
        {{"--fault", "06:01:C0"}, "bad fault"},
        {{"--fault", "06:01:C0:0"}, "bad fault"},
        {{"--fault", "40:01:C0:1"}, "bad fault"},
        {{"--prepare-polls", "many"}, "bad value"},
        {{"--frobnicate"}, "unknown option"},
        {{"--profile"}, "needs a value"},
        {{"--state", file}, "is not a folder"},
        {{"--socket", (dir.path / "missing" / "bmc.sock").string()}, "cannot create socket"},
        {{"--socket", "/tmp/" + std::string(120, 's')}, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        // Unless the case is about --socket, the socket path is placed in the temporary folder, so
        // the argument under test is what fails.
        if (std::find(args.begin(), args.end(), "--socket") == args.end())
            args.insert(args.begin(), {"--socket", socket});
        Daemon daemon(dir.path, args);
        const int status = daemon.waitExit();
        EXPECT_NE(status, 0);
        // -1 would mean the daemon kept running rather than refusing the arguments.
        EXPECT_NE(status, -1);
        EXPECT_NE(daemon.err().find(c.message), std::string::npos) << daemon.err();
        // Nothing on stdout: a refused start never prints the readiness line.
        EXPECT_EQ(daemon.out(), "");
    }

    Daemon help(dir.path, {"--help"});
    EXPECT_EQ(help.waitExit(), 0);
    EXPECT_NE(help.out().find("--fault NETFN:CMD:CC:TIMES"), std::string::npos);
}

TEST(Daemon, ASocketInUseIsRefusedAndAStaleOneReplaced)
{
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    {
        Daemon first(dir.path, {"--socket", socket});
        ASSERT_TRUE(first.waitReady());
        TempDir other;
        // Another folder, so the second daemon's out.txt and err.txt do not overwrite the first
        // one's.
        Daemon second(other.path, {"--socket", socket});
        EXPECT_EQ(second.waitExit(), 1);
        EXPECT_NE(second.err().find("in use"), std::string::npos) << second.err();
        host::UnixSocketEndpoint endpoint(socket, 2000);
        EXPECT_EQ(completion(overEndpoint(endpoint)(kDefault, {0x18, 0x01})),
                  0x00);  // the first still serves
        EXPECT_EQ(first.stop(), 0);
    }
    // A socket file that nobody listens on (a daemon that was killed).
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    // bind creates the socket file. After close nothing listens on it, like the leftover file of a
    // killed daemon.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(socket));
    {
        Daemon daemon(dir.path, {"--socket", socket});
        ASSERT_TRUE(daemon.waitReady()) << daemon.err();
        EXPECT_EQ(daemon.stop(), 0);
    }
    // Anything else at the path is left alone.
    std::ofstream(socket) << "not a socket";
    Daemon refused(dir.path, {"--socket", socket});
    EXPECT_EQ(refused.waitExit(), 1);
    EXPECT_NE(refused.err().find("is not a socket"), std::string::npos);
    // The daemon refused without deleting or rewriting the regular file.
    EXPECT_EQ(readFile(socket), "not a socket");
}

// Raw frames on one connection.
struct RawClient {
    explicit RawClient(const std::string& path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        // Recorded instead of asserted, since gtest assertions cannot run in a constructor.
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A two-second receive time-out makes a missing answer fail the recv instead of hanging
        // the test.
        timeval timeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawClient() { ::close(fd); }

    void sendFrame(uint32_t code, const Bytes& request)
    {
        Bytes frame;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                frame.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        // Each frame is a little-endian length, a little-endian code and then the request. The
        // length counts the code plus the request, so {0x18, 0x01} gives 6.
        put(static_cast<uint32_t>(4 + request.size()));
        put(code);
        frame.insert(frame.end(), request.begin(), request.end());
        // MSG_NOSIGNAL makes a peer that has hung up produce an error return instead of a SIGPIPE
        // that would kill the test.
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }
    // Status byte and response bytes; nullopt when the connection ended.
    std::optional<Bytes> receive()
    {
        uint8_t head[4];
        // MSG_WAITALL waits for all four bytes, so short reads are only the time-out or end of
        // connection.
        if (::recv(fd, head, 4, MSG_WAITALL) != 4)
            return std::nullopt;
        // head[3] is widened first because shifting a promoted int left by 24 can reach the sign
        // bit.
        uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
        Bytes body(length);
        if (::recv(fd, body.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length))
            return std::nullopt;
        return body;
    }
    int fd;
    bool connected;
};

TEST(Daemon, ServesSeveralClientsAtOnceWithFaultsAndATraceOfEveryExchange)
{
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    const std::string trace = (dir.path / "trace.txt").string();
    // The first fault answers 06/01 with 0xC0 twice. The second, given with a 0x prefix, lower
    // case and -1, keeps answering 3E/29 with 0xD5.
    Daemon daemon(dir.path, {"--socket", socket, "--fault", "06:01:C0:2", "--fault", "0x3e:0x29:d5:-1",
                             "--trace-file", trace});
    ASSERT_TRUE(daemon.waitReady()) << daemon.err();
    RawClient a(socket), b(socket);
    ASSERT_TRUE(a.connected && b.connected);
    a.sendFrame(kDefault, {0x18, 0x01});
    b.sendFrame(kDefault, {0x18, 0x01});
    // Both connections consume the same two-use fault, so the count is shared across clients. The
    // leading 0x00 is the status byte that precedes the response.
    EXPECT_EQ(*b.receive(), (Bytes{0x00, 0x18, 0x01, 0xC0}));
    EXPECT_EQ(*a.receive(), (Bytes{0x00, 0x18, 0x01, 0xC0}));
    a.sendFrame(kDefault, {0x18, 0x01});
    EXPECT_EQ(a.receive()->size(), 19u);  // status + 18 response bytes: the fault is used up
    for (int i = 0; i < 3; ++i) {
        b.sendFrame(kDefault, {0xF8, 0x29});
        EXPECT_EQ(*b.receive(), (Bytes{0x00, 0xF8, 0x29, 0xD5}));
    }
    // An unknown code gets status 0x01 and no response bytes.
    b.sendFrame(0x12345678, {0x18, 0x01});
    EXPECT_EQ(*b.receive(), (Bytes{0x01}));  // no answer

    // A frame that breaks the format ends that connection only.
    RawClient broken(socket);
    // The length field claims 0x7FFFFFFF bytes, which the daemon treats as a broken frame.
    const uint8_t junk[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(::send(broken.fd, junk, 4, MSG_NOSIGNAL), 4);
    EXPECT_FALSE(broken.receive());
    // Connection 1 still works after connection 3 was dropped.
    a.sendFrame(kModule0, {0x18, 0x01});
    EXPECT_TRUE(a.receive());

    EXPECT_EQ(daemon.stop(), 0);
    const std::string lines = readFile(trace);
    // Every exchange names its connection and the client process.
    const std::string pid = " pid " + std::to_string(::getpid());
    // Connections are numbered in accept order: a is 1, b is 2 and broken is 3.
    EXPECT_NE(lines.find("conn 1 open" + pid), std::string::npos) << lines;
    EXPECT_NE(lines.find("#1 conn 1" + pid + " code 810C2004 req 18 01 -> rsp 18 01 C0"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("#2 conn 2" + pid + " code 810C2004 req 18 01 -> rsp 18 01 C0"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("conn 1" + pid + " code 810C2004 req 18 01 -> rsp 18 01 00 80"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("conn 2" + pid + " code 12345678 req 18 01 -> no answer"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("conn 3 dropped (bad frame)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("conn 1" + pid + " code 810C3C44 req 18 01 -> rsp"), std::string::npos) << lines;
}

// Counts the lines of `text` that contain `part`.
size_t linesWith(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(Daemon, OutOfDescriptorsItPausesAcceptingAndKeepsServingItsClients)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime needs descriptors of its own, which the
    // lowered limit of this test takes away from the daemon.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    TempDir dir;
    const std::string socket = (dir.path / "bmc.sock").string();
    const std::string trace = (dir.path / "trace.txt").string();
    // Taken before the spawn, so the elapsed time covers the whole pause.
    const auto started = std::chrono::steady_clock::now();
    // With 24 descriptors the daemon runs out well before 30 clients are accepted.
    Daemon daemon(dir.path, {"--socket", socket, "--trace-file", trace}, 24);
    ASSERT_TRUE(daemon.waitReady()) << daemon.err();

    // More clients than the daemon has descriptors left: the rest wait in
    // the listen queue.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 30; ++i) {
        clients.push_back(std::make_unique<RawClient>(socket));
        ASSERT_TRUE(clients.back()->connected);
    }
    // Waits up to five seconds for the daemon to report the pause.
    for (int i = 0; i < 500 && readFile(trace).find("accept paused") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Each accepted connection writes one open line to the trace.
    const size_t accepted = linesWith(readFile(trace), " open pid ");
    ASSERT_GT(accepted, 1u) << readFile(trace);
    // At least one client is left waiting, otherwise the limit was never reached.
    ASSERT_LT(accepted, clients.size());
    EXPECT_NE(daemon.err().find("cannot accept a client: Too many open files"), std::string::npos)
        << daemon.err();

    // The connected clients are served meanwhile.
    for (size_t i = 0; i < accepted; ++i) {
        clients[i]->sendFrame(kDefault, {0x18, 0x01});
        auto answer = clients[i]->receive();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->size(), 19u);
    }
    // A client that closes makes room for the next one waiting.
    clients[0].reset();
    // clients[accepted] is the first client that was not accepted, so it is the next one waiting
    // in the listen queue.
    clients[accepted]->sendFrame(kDefault, {0x18, 0x01});
    auto answer = clients[accepted]->receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 19u);
    EXPECT_EQ(daemon.stop(), 0);

    // While paused the daemon tried again a few times a second, not in a
    // loop at full speed.
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    const size_t attempts = linesWith(readFile(trace), "accept paused: Too many open files");
    EXPECT_GE(attempts, 1u);
    // At most four retries plus one per 100 ms elapsed; for example, 2000 ms allows 24.
    EXPECT_LE(attempts, 4u + static_cast<size_t>(elapsedMs) / 100) << elapsedMs << " ms";
}

}  // namespace
