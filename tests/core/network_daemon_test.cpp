// Network section through the simulator daemon corvane-bmcsim over its Unix
// socket: round trips in the standard, two-module (both modules) and Pesca
// (LAN and standby) profiles, and a configuration that outlives a restart.
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/ipmi_endpoint.h"
#include "network_fixture.h"

namespace nettest {
namespace {

class NetworkDaemonTest : public NetworkFixture {
protected:
    void TearDown() override
    {
        stopDaemon();
        NetworkFixture::TearDown();
    }

    // Starts the daemon and makes it the process's IPMI endpoint.
    void startDaemon(std::vector<std::string> options)
    {
        socket_ = (dir_ / "bmcsim.sock").string();
        std::vector<std::string> args = {CORVANE_BMCSIM_PATH, "--socket", socket_};
        args.insert(args.end(), options.begin(), options.end());
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            dup2(ready[1], STDOUT_FILENO);
            close(ready[0]);
            close(ready[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ready[1]);
        // Waiting for a real process: its readiness line, at most 10 s.
        std::string said;
        pollfd fd{ready[0], POLLIN, 0};
        while (said.find("listening on") == std::string::npos && poll(&fd, 1, 10000) > 0) {
            char buffer[256];
            const ssize_t got = read(ready[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            said.append(buffer, static_cast<size_t>(got));
        }
        output_ = ready[0];  // kept open: the daemon may write more
        ASSERT_NE(said.find("listening on"), std::string::npos) << "the daemon did not start: " << said;
        endpoint_ = std::make_unique<host::UnixSocketEndpoint>(socket_, 5000);
        host::setIpmiEndpoint(endpoint_.get());
        ASSERT_GT(initializeCorvane(0), 0);
        setNetworkKind(CORVANE_NETWORK_LAN);
    }

    void stopDaemon()
    {
        host::setIpmiEndpoint(nullptr);
        endpoint_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (output_ >= 0) {
            close(output_);
            output_ = -1;
        }
        fs::remove(socket_);
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string socket_;
    std::unique_ptr<host::UnixSocketEndpoint> endpoint_;
};

TEST_F(NetworkDaemonTest, StandardProfileAndRestart)
{
    fs::create_directories(dir_ / "state");
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "standard", "--state", (dir_ / "state").string()}));
    ASSERT_NO_FATAL_FAILURE(roundTrip("31"));

    // The next run of the daemon answers with what this one was told.
    stopDaemon();
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "standard", "--state", (dir_ / "state").string()}));
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_STREQ(prop.hostName, "edited-31");
    EXPECT_STREQ(prop.ipAddress, "10.20.30.31");
}

TEST_F(NetworkDaemonTest, DyadBothModules)
{
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "dyad"}));
    int32_t module0 = -1;
    int32_t module1 = -1;
    checkBmcModules(&module0, &module1);
    ASSERT_EQ(module0, 0);
    ASSERT_EQ(module1, 0);
    for (int module : {0, 1}) {
        setBmcModule(module);
        ASSERT_NO_FATAL_FAILURE(roundTrip(std::to_string(40 + module)));
        clearBmcModule();
    }
    // Each module kept its own settings.
    for (int module : {0, 1}) {
        setBmcModule(module);
        BmcNetProp prop{};
        ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
        EXPECT_EQ(std::string(prop.hostName), "edited-" + std::to_string(40 + module));
        clearBmcModule();
    }
}

TEST_F(NetworkDaemonTest, PescaLanAndStandby)
{
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "pesca", "--product-id", "071B"}));
    setNetworkKind(CORVANE_NETWORK_LAN);
    ASSERT_NO_FATAL_FAILURE(roundTrip("50"));
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    ASSERT_NO_FATAL_FAILURE(roundTrip("51"));

    // The two networks are separate sections; only the LAN has a GUID.
    setNetworkKind(CORVANE_NETWORK_LAN);
    BmcNetProp lan{};
    ASSERT_EQ(get_bmcNetProp(&lan, 1), 0);
    EXPECT_STREQ(lan.hostName, "edited-50");
    EXPECT_STRNE(lan.guid, "");
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    BmcNetProp standby{};
    ASSERT_EQ(get_bmcNetProp(&standby, 1), 0);
    EXPECT_STREQ(standby.hostName, "edited-51");
    EXPECT_STREQ(standby.guid, "");
}

}  // namespace
}  // namespace nettest
