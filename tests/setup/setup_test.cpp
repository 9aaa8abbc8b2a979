// The installer action library: hexadecimal texts and the watchdog check.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "corvane_setup/setup.h"

namespace fs = std::filesystem;

namespace {

TEST(HexStrToLong, ReadsAsStrtoulInBase16)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"1F", 31U},
        {"0x10", 16U},
        {"0X10", 16U},
        {"zz", 0U},
        {"FFFFFFFFF", 4294967295U},  // nine digits: beyond 32 bits
        {"FFFFFFFF", 4294967295U},
        {"100000000", 4294967295U},
        {"000000000000000ff", 255U},  // leading zeros are no overflow
        {"", 0U},
        {"   \t7a", 0x7AU},  // leading white space
        {"12zz", 0x12U},     // stops at the first non-digit
        {"0x", 0U},
        {"0xg", 0U},
        {"+a", 10U},
        {"-1", 0xFFFFFFFFU},  // negated as a 32-bit unsigned value
        {"-2", 0xFFFFFFFEU},
        {"-100000000", 0xFFFFFFFFU},
        {"--1", 0U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexStrToLong(c.text), c.expected) << "text \"" << c.text << "\"";
    }
    EXPECT_EQ(HexStrToLong(nullptr), 0U);
}

// Sets (or, with nullopt, removes) an environment variable for the lifetime
// of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The endpoint named by CORVANE_IPMI_ENDPOINT.
class EndpointEnv : public ScopedEnv {
public:
    explicit EndpointEnv(const std::string& value) : ScopedEnv("CORVANE_IPMI_ENDPOINT", value) {}
};

// A Unix socket bound (and, when asked, listened on) at a path.
class BoundSocket {
public:
    BoundSocket(const fs::path& path, bool listening)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              (!listening || listen(fd_, 4) == 0);
    }
    ~BoundSocket() { close(); }
    bool ok() const { return ok_; }
    void close()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class CheckWDTDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("corvane-setup-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(CheckWDTDriverTest, MissingDeviceIsAbsent)
{
    EndpointEnv env((dir_ / "no-such-device").string());
    EXPECT_EQ(CheckWDTDriver(), 0);
}

TEST_F(CheckWDTDriverTest, DeviceThatRefusesTheOpenIsAbsent)
{
    // A folder exists but never opens for reading and writing (even for root).
    EndpointEnv env(dir_.string());
    EXPECT_EQ(CheckWDTDriver(), 0);
}

TEST_F(CheckWDTDriverTest, DeviceThatOpensIsPresent)
{
    const fs::path device = dir_ / "ipmi0";
    std::ofstream(device).put('\0');
    EndpointEnv env(device.string());
    EXPECT_EQ(CheckWDTDriver(), 1);
}

TEST_F(CheckWDTDriverTest, SimulatorSocketIsPresentOnlyWhileSomeoneListens)
{
    const fs::path path = dir_ / "bmc.sock";
    BoundSocket listener(path, true);
    ASSERT_TRUE(listener.ok());

    EndpointEnv env("unix:" + path.string());
    EXPECT_EQ(CheckWDTDriver(), 1);
    listener.close();
    // The socket file stays behind, but nobody answers there any more.
    EXPECT_EQ(CheckWDTDriver(), 0);
}

TEST_F(CheckWDTDriverTest, DeviceIsCheckedForExistenceWithoutOpeningIt)
{
    // Neither opens for reading and writing, even for root: a node that
    // refuses every open, and (for other users) a file without write access.
    const fs::path node = dir_ / "ipmi-node";
    BoundSocket socketNode(node, false);
    ASSERT_TRUE(socketNode.ok());
    const fs::path readOnly = dir_ / "ipmi-read-only";
    std::ofstream(readOnly).put('\0');
    fs::permissions(readOnly, fs::perms::owner_read);

    for (const fs::path& device : {node, readOnly}) {
        EndpointEnv env(device.string());
        EXPECT_EQ(CheckWDTDriver(), 1) << device;
    }
}

// The endpoint comes from the registry store when the environment names
// none, as it does for the system itself; the environment wins over the store.
TEST_F(CheckWDTDriverTest, FollowsTheEndpointChosenInTheRegistryStore)
{
    const fs::path device = dir_ / "ipmi0";
    std::ofstream(device).put('\0');
    const fs::path socketPath = dir_ / "bmc.sock";
    BoundSocket listener(socketPath, true);
    ASSERT_TRUE(listener.ok());

    const fs::path store = dir_ / "registry";
    ScopedEnv registry("CORVANE_REGISTRY", store.string());
    const auto chooseInStore = [&](const std::string& endpoint) {
        std::ofstream(store) << "[SOFTWARE\\VYR\\CORVANE]\n\"IpmiEndpoint\"=\"" << endpoint << "\"\n";
    };
    struct Case {
        std::string stored;
        std::optional<std::string> environment;
        int32_t expected;
    };
    const Case cases[] = {
        {device.string(), std::nullopt, 1},
        {"unix:" + socketPath.string(), std::nullopt, 1},
        {(dir_ / "no-such-device").string(), std::nullopt, 0},
        {"unix:" + (dir_ / "no-such.sock").string(), std::nullopt, 0},
        {"ipmi0", std::nullopt, 0},  // not an endpoint the system can use
        {"unix:", std::nullopt, 0},
        {device.string(), (dir_ / "no-such-device").string(), 0},
        {(dir_ / "no-such-device").string(), device.string(), 1},
    };
    for (const Case& c : cases) {
        chooseInStore(c.stored);
        ScopedEnv env("CORVANE_IPMI_ENDPOINT", c.environment);
        EXPECT_EQ(CheckWDTDriver(), c.expected)
            << "stored " << c.stored << ", environment " << c.environment.value_or("(none)");
    }
}

}  // namespace
