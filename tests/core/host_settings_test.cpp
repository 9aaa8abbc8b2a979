// Host settings: registry DWORD values, the watchdog through the simulated
// BMC, the administrator check and the single-instance guard.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "corvane/command.h"
#include "corvane/host.h"
#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace fs = std::filesystem;

namespace {

// Tests the host settings functions: DWORD values read and written through the registry store, the
// watchdog timer set and reset through the simulated BMC, the administrator check and the
// single-instance guard. Each test gets a fresh simulated BMC with default options, and the log
// file is pointed at the fixture's log path before any call, so the log-based tests can search it.
// Watchdog traffic is picked out of the simulator's record of exchanges, and tests clear that
// record before each case so an expectation sees only that case's requests. TearDown drops the
// administrator override before the base fixture tears down.
constexpr const char* kParameters = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters";
// A subkey of kParameters; the tests keep the maximum values here.
constexpr const char* kDefaults = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters\\default";

class HostSettingsTest : public coretest::SimFixture {
protected:
    HostSettingsTest() : SimFixture("host") {}

    // The base fixture must be set up before the BMC is created, and the log path set last, since
    // the log-line tests read that file.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(createBmc(sim::Options{}));
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }
    void TearDown() override
    {
        // Clears the override so that a later test does not inherit a forced administrator answer.
        host::setAdministratorOverride(std::nullopt);
        SimFixture::TearDown();
    }

    // Creates the key before the value is written, because setRegstory will not create a missing
    // key; an ASSERT here ends only this helper, not the calling test.
    void storeDword(const char* key, const char* name, uint32_t value)
    {
        host::RegistryStore store = host::registry();
        ASSERT_EQ(store.createKey(key), host::RegStatus::Ok);
        ASSERT_EQ(store.writeDword(key, name, value), host::RegStatus::Ok);
    }

    // The requests of netfn 0x06 commands 0x24 / 0x22 the simulator saw.
    std::vector<std::vector<uint8_t>> watchdogRequests() const
    {
        std::vector<std::vector<uint8_t>> requests;
        // 0x18 is netfn 0x06 shifted left two bits with LUN 0, so this keeps only Set Watchdog
        // Timer (0x24) and Reset Watchdog Timer (0x22) requests.
        for (const auto& exchange : bmc_->exchanges()) {
            if (exchange.request.size() >= 2 && exchange.request[0] == 0x18 &&
                (exchange.request[1] == 0x24 || exchange.request[1] == 0x22)) {
                requests.push_back(exchange.request);
            }
        }
        return requests;
    }

    // Value-initialization zeroes every field, then only the enable flag and the three timer
    // values are filled in.
    static WdtSettings armed(int32_t action, int32_t interval, int32_t seconds)
    {
        WdtSettings settings{};
        settings.WDTEnable = 1;
        settings.WDTTimeoutAction = action;
        settings.WDTPreTimeoutInterval = interval;
        settings.WDTCountValue = seconds;
        return settings;
    }
};

TEST_F(HostSettingsTest, GetRegstoryReadsInOrderAndStopsAtTheFirstFailure)
{
    storeDword(kParameters, "WDTEnable", 1);
    storeDword(kParameters, "WDTCountValue", 300);
    storeDword(kDefaults, "WDTCountValueMax", 900);

    // The first field is a preset that getRegstory overwrites on success, so the preset 600 must
    // come back as the stored 900.
    RegistryRecord all[] = {
        {0, kParameters, "WDTEnable"},
        {0, kParameters, "WDTCountValue"},
        {600, kDefaults, "WDTCountValueMax"},
    };
    EXPECT_EQ(getRegstory(all, 3), 0);
    EXPECT_EQ(all[0].value, 1U);
    EXPECT_EQ(all[1].value, 300U);
    EXPECT_EQ(all[2].value, 900U);

    // A missing key and a missing value both stop the batch; the failing
    // record and the later ones keep their presets.
    const char* missingKey = "SYSTEM\\CurrentControlSet\\Services\\NOSUCH";
    struct Case {
        const char* key;
        const char* name;
    };
    // The first case names a key that does not exist; the second names a value, WDTPollingTime,
    // that was never stored in an existing key. Either way the result is 1, record 0 has already
    // been read (7 becomes 1), and records 1 and 2 keep 30 and 60.
    for (const Case broken : {Case{missingKey, "WDTPollingTime"}, Case{kParameters, "WDTPollingTime"}}) {
        RegistryRecord records[] = {
            {7, kParameters, "WDTEnable"},
            {30, broken.key, broken.name},
            {60, kDefaults, "WDTCountValueMax"},
        };
        EXPECT_EQ(getRegstory(records, 3), 1) << broken.key;
        EXPECT_EQ(records[0].value, 1U);
        EXPECT_EQ(records[1].value, 30U);
        EXPECT_EQ(records[2].value, 60U);
    }

    // A null array fails when a count is given, but with a count of zero nothing is read and the
    // call succeeds.
    EXPECT_EQ(getRegstory(nullptr, 2), 1);
    EXPECT_EQ(getRegstory(nullptr, 0), 0);
}

TEST_F(HostSettingsTest, SetRegstoryWritesOnlyIntoAnExistingKey)
{
    storeDword(kParameters, "WDTEnable", 0);
    const uint32_t value = 120;
    // The key already exists from storeDword, so the new value name WDTCountValue can be added to
    // it.
    EXPECT_EQ(setRegstory(kParameters, "WDTCountValue", &value), 0);
    uint32_t read = 0;
    EXPECT_EQ(host::registry().readDword(kParameters, "WDTCountValue", read), host::RegStatus::Ok);
    EXPECT_EQ(read, 120U);

    const char* missingKey = "SYSTEM\\CurrentControlSet\\Services\\NOSUCH";
    // The write fails with 1, and the check below confirms the key was not created as a side
    // effect.
    EXPECT_EQ(setRegstory(missingKey, "WDTCountValue", &value), 1);
    EXPECT_NE(host::registry().keyExists(missingKey), host::RegStatus::Ok) << "the key is not created";

    EXPECT_EQ(setRegstory(kParameters, "WDTCountValue", nullptr), 1);
    EXPECT_EQ(setRegstory(nullptr, "WDTCountValue", &value), 1);
    EXPECT_EQ(setRegstory(kParameters, nullptr, &value), 1);
}

TEST_F(HostSettingsTest, SetWDTDriverSendsTheTimerBytes)
{
    struct Case {
        WdtSettings settings;
        std::vector<uint8_t> data;
        bool reset;
    };
    WdtSettings disarmed = armed(0x01, 10, 300);
    disarmed.WDTEnable = 0;
    WdtSettings otherEnable = armed(0x01, 10, 300);
    otherEnable.WDTEnable = 2;  // only 1 arms
    // The count is sent little-endian in tenths of a second: 300 s becomes 3000 = 0x0BB8, sent as
    // B8 0B, and 6553 s becomes 65530 = 0xFFFA. The interval 10 is sent as 0x0A. When the timer is
    // not armed, action, interval and count go out as zeros and no reset follows.
    const Case cases[] = {
        {disarmed, {0x04, 0x00, 0x00, 0x3E, 0x00, 0x00}, false},
        {otherEnable, {0x04, 0x00, 0x00, 0x3E, 0x00, 0x00}, false},
        {armed(0x01, 10, 300), {0x04, 0x01, 0x0A, 0x3E, 0xB8, 0x0B}, true},
        {armed(0x13, 0, 6553), {0x04, 0x13, 0x00, 0x3E, 0xFA, 0xFF}, true},  // the largest countdown
    };
    for (const auto& c : cases) {
        bmc_->clearExchanges();
        EXPECT_EQ(setWDTDriver(c.settings), 0);
        std::vector<std::vector<uint8_t>> expected;
        std::vector<uint8_t> set{0x18, 0x24};
        set.insert(set.end(), c.data.begin(), c.data.end());
        expected.push_back(set);
        if (c.reset) {
            expected.push_back({0x18, 0x22});
        }
        EXPECT_EQ(watchdogRequests(), expected) << "enable " << c.settings.WDTEnable;
    }
}

TEST_F(HostSettingsTest, SetWDTDriverRefusesValuesThatDoNotFitTheirBytes)
{
    // Each case overflows one field: 6554 s is 65540 tenths, past 16 bits; -1 is negative; action
    // 0x100 and interval 256 do not fit a byte.
    for (const WdtSettings& settings :
         {armed(0x01, 10, 6554), armed(0x01, 10, -1), armed(0x100, 10, 300), armed(0x01, 256, 300)}) {
        bmc_->clearExchanges();
        EXPECT_EQ(setWDTDriver(settings), 1);
        EXPECT_TRUE(watchdogRequests().empty()) << "nothing is sent";
    }
}

TEST_F(HostSettingsTest, WatchdogFailures)
{
    // The BMC refuses Set Watchdog Timer: failure and no reset.
    sim::Fault refuse;
    refuse.netfn = 0x06;
    refuse.command = 0x24;
    refuse.completionCode = 0xCC;
    refuse.times = -1;
    bmc_->addFault(refuse);
    EXPECT_EQ(setWDTDriver(armed(0x01, 10, 300)), 1);
    for (const auto& request : watchdogRequests()) {
        EXPECT_NE(request[1], 0x22);
    }
    bmc_->clearFaults();

    // The reset is refused.
    sim::Fault refuseReset = refuse;
    refuseReset.command = 0x22;
    bmc_->addFault(refuseReset);
    EXPECT_EQ(setWDTDriver(armed(0x01, 10, 300)), 1);
    bmc_->clearFaults();

    EXPECT_EQ(checkWDTDriver(), 0);
    // Once the endpoint is unavailable, checkWDTDriver fails and setWDTDriver fails without
    // sending any request.
    scope_->endpoint().setAvailable(false);
    EXPECT_EQ(checkWDTDriver(), 1);
    bmc_->clearExchanges();
    EXPECT_EQ(setWDTDriver(armed(0x01, 10, 300)), 1);
    EXPECT_TRUE(watchdogRequests().empty());
}

TEST_F(HostSettingsTest, CheckAdmin)
{
    host::setAdministratorOverride(true);
    EXPECT_EQ(checkAdmin(), 0);
    host::setAdministratorOverride(false);
    EXPECT_EQ(checkAdmin(), -1);
}

// The log tells what each watchdog request did: its result, the bytes that
// came back after the command byte, the error number and the reason.
TEST_F(HostSettingsTest, WatchdogLogLinesTellWhatHappened)
{
    // On success the log shows a return byte of 01 and one byte returned for both the Set and the
    // Reset.
    EXPECT_EQ(setWDTDriver(armed(0x01, 10, 300)), 0);
    EXPECT_NE(log().find(" : [Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = 01 cbBytesReturned = 01\n"),
              std::string::npos);
    EXPECT_NE(
        log().find(" : [Debug] [IOCTL_RESET_WATCHDOG_TIMER] Success! bReturn = 01 cbBytesReturned = 01\n"),
        std::string::npos);

    struct Case {
        const char* name;
        sim::Fault::Action action;
        uint8_t command;
        std::vector<std::string> lines;
    };
    // Each case pairs a fault on the Set (0x24) or the Reset (0x22) with the log lines it must
    // produce; when the Reset is refused, the Set line still reads bReturn = 01.
    const Case cases[] = {
        {"set refused",
         sim::Fault::Action::CompletionCode,
         0x24,
         {"[Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = 00 cbBytesReturned = 01",
          "DeviceIoControl error [IOCTL_SET_WATCHDOG_TIMER] bReturn = 0 5",
          "setWDTDriver : completion code CC"}},
        {"set answered short",
         sim::Fault::Action::ShortResponse,
         0x24,
         {"[Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = 00 cbBytesReturned = 00",
          "DeviceIoControl error [IOCTL_SET_WATCHDOG_TIMER] bReturn = 0 5",
          "setWDTDriver : answer of 2 bytes without a completion code"}},
        {"set unanswered",
         sim::Fault::Action::NoAnswer,
         0x24,
         {"[Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = 00 cbBytesReturned = 00",
          "DeviceIoControl error [IOCTL_SET_WATCHDOG_TIMER] bReturn = 0 5"}},
        {"reset refused",
         sim::Fault::Action::CompletionCode,
         0x22,
         {"[Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = 01 cbBytesReturned = 01",
          "DeviceIoControl error [IOCTL_RESET_WATCHDOG_TIMER] bReturn = 0",
          "setWDTDriver : completion code CC"}},
    };
    for (const Case& c : cases) {
        // The log is removed before each case, so every line found belongs to that case alone.
        std::filesystem::remove(logPath());
        sim::Fault fault;
        fault.netfn = 0x06;
        fault.command = c.command;
        fault.action = c.action;
        fault.completionCode = 0xCC;
        fault.times = -1;
        bmc_->addFault(fault);
        EXPECT_EQ(setWDTDriver(armed(0x01, 10, 300)), 1) << c.name;
        bmc_->clearFaults();
        for (const std::string& line : c.lines) {
            EXPECT_NE(log().find(" : " + line + "\n"), std::string::npos) << c.name << ": " << line << "\n"
                                                                          << log();
        }
        // With no answer, the endpoint's last error text is logged after the function name in
        // place of a completion code.
        if (c.action == sim::Fault::Action::NoAnswer) {
            EXPECT_NE(log().find(" : setWDTDriver : " + host::ipmiLastError() + "\n"), std::string::npos)
                << log();
        }
    }

    // A device that does not open: the endpoint's reason follows the line.
    std::filesystem::remove(logPath());
    scope_->endpoint().setAvailable(false);
    EXPECT_EQ(checkWDTDriver(), 1);
    // The open failure is logged under checkWDTDriver with the endpoint's own reason text.
    EXPECT_NE(log().find(" : checkWDTDriver : " + host::ipmiLastError() + "\n"), std::string::npos) << log();
}

TEST_F(HostSettingsTest, CheckMultiStartGuardsOneInstance)
{
    // A second claim of a name that is still held returns null, while a different name is claimed
    // on its own. After the release the same name can be claimed again; releasing null is
    // accepted, and a null name is refused.
    CorvaneInstanceHandle first = checkMultiStart("Corvane single instance");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(checkMultiStart("Corvane single instance"), nullptr);
    CorvaneInstanceHandle other = checkMultiStart("another name");
    EXPECT_NE(other, nullptr);
    releaseMultiStart(first);
    CorvaneInstanceHandle again = checkMultiStart("Corvane single instance");
    EXPECT_NE(again, nullptr) << "released: the next instance may start";
    releaseMultiStart(again);
    releaseMultiStart(other);
    releaseMultiStart(nullptr);
    EXPECT_EQ(checkMultiStart(nullptr), nullptr);
}

}  // namespace
