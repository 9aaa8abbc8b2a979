// The in-process endpoint, the choice of the process's endpoint, the
// watchdog on that endpoint, and the failure log line.
#include <cerrno>

#include <gtest/gtest.h>

#include "host/devices.h"
#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Restores the configured endpoint after a test that installs one.
struct EndpointScope {
    // Installs the given endpoint as the process's endpoint for this scope. Clearing it on exit
    // lets the next host::ipmiEndpoint() call go back to the configured one, so one test's fake
    // never reaches the next test.
    explicit EndpointScope(host::IpmiEndpoint* endpoint) { host::setIpmiEndpoint(endpoint); }
    ~EndpointScope() { host::setIpmiEndpoint(nullptr); }
};

// One request as the fake BMC saw it: the request code and a copy of the bytes, so that they
// outlive the call.
struct Recorded {
    uint32_t code;
    std::vector<uint8_t> request;
};

// An in-process BMC that answers with `completionCode` and records requests.
struct RecordingBmc {
    std::vector<Recorded> requests;
    // Third byte of every response. Zero means success; any other value makes watchdog calls fail
    // with EIO.
    uint8_t completionCode = 0x00;
    // Return value of the handler; false makes the transaction count as unanswered.
    bool answers = true;
    host::InProcessEndpoint endpoint{
        [this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
            requests.push_back({code, {request.begin(), request.end()}});
            // Echoes the first two request bytes and appends the completion code, so each request
            // must carry at least two bytes. A set request starting 0x18 0x24 gets back 0x18 0x24
            // 0x00.
            response = {request[0], request[1], completionCode};
            return answers;
        }};
};

// Creates the key and writes one string value. A failed ASSERT here returns only from this helper,
// so the calling test carries on.
void setRegistryValue(const std::string& path, const char* name, const std::string& value)
{
    host::RegistryStore store(path);
    ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, name, value), host::RegStatus::Ok);
}

}  // namespace

TEST(IpmiEndpointSelection, EnvironmentThenRegistryThenKernelDevice)
{
    TempDir dir;
    ScopedEnv registry("CORVANE_REGISTRY", dir / "registry");
    {
        // With the variable unset, only the registry can supply a setting.
        ScopedEnv env("CORVANE_IPMI_ENDPOINT", std::nullopt);
        EXPECT_EQ(host::ipmiEndpointSetting(), "");  // nothing configured: the kernel device
        // The same key now holds a value, and the setting picks it up on the next read without
        // anything being reset.
        setRegistryValue(dir / "registry", "IpmiEndpoint", "unix:/run/from-registry.sock");
        EXPECT_EQ(host::ipmiEndpointSetting(), "unix:/run/from-registry.sock");
    }
    {
        // The registry still holds its value here, so this shows the environment variable taking
        // precedence.
        ScopedEnv env("CORVANE_IPMI_ENDPOINT", std::string("unix:/run/from-env.sock"));
        EXPECT_EQ(host::ipmiEndpointSetting(), "unix:/run/from-env.sock");

        // The process's endpoint follows the configuration, read again once
        // an installed endpoint is removed.
        host::setIpmiEndpoint(nullptr);
        // describe() of an endpoint built from a unix: setting gives back the setting unchanged.
        EXPECT_EQ(host::ipmiEndpoint().describe(), "unix:/run/from-env.sock");
        RecordingBmc bmc;
        {
            EndpointScope scope(&bmc.endpoint);
            // While installed, the fake itself is returned (same address), not a copy.
            EXPECT_EQ(&host::ipmiEndpoint(), &bmc.endpoint);
        }
    }
    // Removes any installed endpoint so the next lookup reads the configuration again rather than
    // keep the one chosen here.
    host::setIpmiEndpoint(nullptr);
}

TEST(IpmiEndpointSelection, SettingsBuildTheirEndpoints)
{
    struct Case {
        std::string setting;
        std::string description;
    };
    // A unix: prefix with a path, or a /dev/ path, is understood. Anything else still yields an
    // endpoint, whose description is the setting prefixed with invalid:.
    const Case cases[] = {
        {"unix:/run/corvane-bmcsim.sock", "unix:/run/corvane-bmcsim.sock"},
        {"/dev/ipmi3", "/dev/ipmi3"},
        {"unix:", "invalid:unix:"},
        {"ipmi0", "invalid:ipmi0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        auto endpoint = host::makeIpmiEndpoint(c.setting);
        // Even an unusable setting yields an endpoint object; the failure only shows when it is
        // opened.
        ASSERT_TRUE(endpoint);
        EXPECT_EQ(endpoint->describe(), c.description);
    }
    // An empty setting picks a kernel device. rfind at position 0 checks only that the description
    // starts with /dev/ipmi, whatever the device number.
    EXPECT_EQ(host::makeIpmiEndpoint("")->describe().rfind("/dev/ipmi", 0), 0u);
    // An unusable setting fails on open, saying why.
    EXPECT_FALSE(host::makeIpmiEndpoint("ipmi0")->open());
    // The error message quotes the rejected setting.
    EXPECT_NE(host::ipmiLastError().find("\"ipmi0\""), std::string::npos) << host::ipmiLastError();
}

TEST(InProcessEndpoint, PassesCodeAndBytesAndFailsWhenUnavailableOrSilent)
{
    // Flipped later so the handler reports no answer.
    bool answer = true;
    std::vector<Recorded> seen;
    host::InProcessEndpoint endpoint(
        [&](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
            seen.push_back({code, {request.begin(), request.end()}});
            // Always four bytes, so the three-byte buffer below forces the answer to be cut.
            response = {0x18, 0x01, 0x00, 0x20};
            return answer;
        });
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 3> response{};
    size_t received = 0;
    // The request code reaches the handler unchanged.
    ASSERT_TRUE(connection->transact(host::kIpmiRequestModule0, std::vector<uint8_t>{0x18, 0x01}, response,
                                     received));
    EXPECT_EQ(received, 3u);  // cut to the buffer
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, host::kIpmiRequestModule0);

    answer = false;
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01}, response,
                                      received));
    // received had been 3; a failed transaction sets it back to zero.
    EXPECT_EQ(received, 0u);

    // Only opening is checked here; the connection already open is not used again.
    endpoint.setAvailable(false);
    EXPECT_FALSE(endpoint.open());
}

TEST(IpmiEndpointLog, FailuresReachTheAccessLogWhenDebugModeIsOn)
{
    TempDir dir;
    ScopedEnv registry("CORVANE_REGISTRY", dir / "registry");
    // PathName is the temporary folder, so the log is expected at logs/BMC_Access.txt inside it.
    // DebugMode 1 turns logging on.
    setRegistryValue(dir / "registry", "PathName", dir.path());
    setRegistryValue(dir / "registry", "DebugMode", "1");
    std::filesystem::create_directories(dir / "logs");

    // No server listens at this path, so open() fails and records why.
    host::UnixSocketEndpoint endpoint(dir / "absent.sock", 50);
    EXPECT_FALSE(endpoint.open());
    const std::string log = testsupport::readFile(dir / "logs/BMC_Access.txt");
    // The failure message appears as an ERROR line after the timestamp and its colon, ending in a
    // newline.
    EXPECT_NE(log.find(" : [ERROR] " + host::ipmiLastError() + "\n"), std::string::npos) << log;
}

TEST(WatchdogDevice, SendsSetAndResetAndReportsWhatEachCallDid)
{
    RecordingBmc bmc;
    // WatchdogDevice goes through the process's endpoint, which is the recording fake for the
    // whole test.
    EndpointScope scope(&bmc.endpoint);
    auto watchdog = host::WatchdogDevice::open();
    ASSERT_TRUE(watchdog);

    const std::array<uint8_t, 6> timer{0x04, 0x01, 0x00, 0x3E, 0x2C, 0x01};
    // A braced list evaluates its elements in order, so the set request is sent before the reset.
    for (const host::WatchdogCall& call : {watchdog->setTimer(timer), watchdog->resetTimer()}) {
        EXPECT_TRUE(call.ok);
        EXPECT_EQ(call.bytesReturned, 1u);  // the completion code
        EXPECT_EQ(call.error, 0);
        EXPECT_EQ(call.failure, "");
    }
    ASSERT_EQ(bmc.requests.size(), 2u);
    EXPECT_EQ(bmc.requests[0].code, host::kIpmiRequestDefault);
    // A set request is 0x18 0x24 followed by the six timer bytes exactly as given.
    EXPECT_EQ(bmc.requests[0].request,
              (std::vector<uint8_t>{0x18, 0x24, 0x04, 0x01, 0x00, 0x3E, 0x2C, 0x01}));
    // A reset carries no data after its two bytes.
    EXPECT_EQ(bmc.requests[1].request, (std::vector<uint8_t>{0x18, 0x22}));

    // Both calls still get a one-byte completion code back but report failure. The code appears in
    // the message as two uppercase hex digits.
    bmc.completionCode = 0xC1;
    for (const host::WatchdogCall& call : {watchdog->setTimer(timer), watchdog->resetTimer()}) {
        EXPECT_FALSE(call.ok);
        EXPECT_EQ(call.bytesReturned, 1u);
        EXPECT_EQ(call.error, EIO);
        EXPECT_EQ(call.failure, "completion code C1");
    }

    // With no answer, nothing comes back, and the call's failure text equals the process's last
    // IPMI error.
    bmc.answers = false;
    const host::WatchdogCall unanswered = watchdog->setTimer(timer);
    EXPECT_FALSE(unanswered.ok);
    EXPECT_EQ(unanswered.bytesReturned, 0u);
    EXPECT_EQ(unanswered.error, EIO);
    EXPECT_EQ(unanswered.failure, host::ipmiLastError());
    EXPECT_NE(unanswered.failure.find("no answer"), std::string::npos) << unanswered.failure;

    // With the endpoint unavailable, the device cannot be opened at all.
    bmc.endpoint.setAvailable(false);
    EXPECT_FALSE(host::WatchdogDevice::open());
}
