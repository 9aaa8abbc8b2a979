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
        {"FFFFFFFFF", 4294967295U},       // nine digits: beyond 32 bits
        {"FFFFFFFF", 4294967295U},
        {"100000000", 4294967295U},
        {"000000000000000ff", 255U},      // leading zeros are no overflow
        {"", 0U},
        {"   \t7a", 0x7AU},               // leading white space
        {"12zz", 0x12U},                  // stops at the first non-digit
        {"0x", 0U},
        {"0xg", 0U},
        {"+a", 10U},
        {"-1", 0xFFFFFFFFU},              // negated as a 32-bit unsigned value
        {"-2", 0xFFFFFFFEU},
        {"-100000000", 0xFFFFFFFFU},
        {"--1", 0U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexStrToLong(c.text), c.expected) << "text \"" << c.text << "\"";
    }
    EXPECT_EQ(HexStrToLong(nullptr), 0U);
}

// Points CORVANE_IPMI_ENDPOINT at a path for the lifetime of the object.
class EndpointEnv {
public:
    explicit EndpointEnv(const std::string& value)
    {
        if (const char* old = std::getenv("CORVANE_IPMI_ENDPOINT")) {
            old_ = old;
        }
        setenv("CORVANE_IPMI_ENDPOINT", value.c_str(), 1);
    }
    ~EndpointEnv()
    {
        if (old_) {
            setenv("CORVANE_IPMI_ENDPOINT", old_->c_str(), 1);
        } else {
            unsetenv("CORVANE_IPMI_ENDPOINT");
        }
    }

private:
    std::optional<std::string> old_;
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
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    EndpointEnv env("unix:" + path.string());
    EXPECT_EQ(CheckWDTDriver(), 1);
    close(listener);
    // The socket file stays behind, but nobody answers there any more.
    EXPECT_EQ(CheckWDTDriver(), 0);
}

} // namespace
