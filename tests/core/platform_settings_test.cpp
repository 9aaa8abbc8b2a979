// PEF on or off, the boot device and the agent addresses against the
// simulated BMC: the set-in-progress handshakes (another client holding the
// flag, a failure at each step leaving it released), the boot-flag bits and
// short answers taken as failures.
#include "command_fixture.h"

#include <functional>

#include "../../sim/src/maintenance.h"
#include "corvane/maintenance.h"
#include "maintenance/parameters.h"

namespace {

using namespace coretest;

// Fixture for the PEF, boot-device and agent-address calls; each test starts on the "standard"
// simulated BMC. Request bytes in requests() begin with the net function shifted left two bits
// (0x04 becomes 0x10, 0x30 becomes 0xC0), while faults name the plain net function.
class PlatformSettingsTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        simulate("standard");
    }

    // Returns a copy of the default module's extension state, taken inside withModuleState, so
    // later assertions read a snapshot and not the live simulator.
    template <class State> State state()
    {
        State copy;
        bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& s) { copy = s.ext<State>(); });
        return copy;
    }
    template <class State> void change(const std::function<void(State&)>& fn)
    {
        bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& s) { fn(s.ext<State>()); });
    }

    // Held is judged at the fake clock's current time, so a hold given a duration reads as
    // released once the clock passes its end.
    bool pefHeld() { return state<sim::PefState>().setInProgress.held(clock_->nowMs()); }
    bool bootHeld() { return state<sim::BootOptionsState>().setInProgress.held(clock_->nowMs()); }

    // Builds a fault that cuts every answer to this command down to length bytes; the last test
    // relies on it applying to more than one request.
    sim::Fault shortAnswer(uint8_t netfn, uint8_t command, size_t length)
    {
        sim::Fault f;
        f.netfn = netfn;
        f.command = command;
        f.action = sim::Fault::Action::ShortResponse;
        f.shortLength = length;
        f.times = -1;
        return f;
    }
};

// The standard BMC starts with control 0x07: disabling clears only bit 0 (0x06) and enabling sets
// it back, so the other bits survive. The expected exchange is read the flag, take it, read
// control, write control, release. Four calls make four takes and four releases, and no waits
// because nobody else holds the flag.
TEST_F(PlatformSettingsTest, PefIsSwitchedUnderTheHandshakeKeepingTheOtherBits)
{
    EXPECT_EQ(getPEF_Enable(), 0);
    ASSERT_EQ(setPEF_Enable(0), 0);
    EXPECT_EQ(state<sim::PefState>().control, 0x06);
    EXPECT_EQ(getPEF_Enable(), 1);
    ASSERT_EQ(setPEF_Enable(1), 0);
    EXPECT_EQ(state<sim::PefState>().control, 0x07);
    ASSERT_EQ(setPEF_Enable(2), 0);  // anything but 1 disables
    EXPECT_EQ(getPEF_Enable(), 1);

    bmc_->clearExchanges();
    ASSERT_EQ(setPEF_Enable(1), 0);
    const std::vector<Bytes> expected = {
        {0x10, 0x13, 0x00, 0x00, 0x00}, {0x10, 0x12, 0x00, 0x01}, {0x10, 0x13, 0x01, 0x00, 0x00},
        {0x10, 0x12, 0x01, 0x07},       {0x10, 0x12, 0x00, 0x00},
    };
    EXPECT_EQ(requests(), expected);
    EXPECT_FALSE(pefHeld());
    EXPECT_EQ(state<sim::PefState>().setInProgress.takes, 4);
    EXPECT_EQ(state<sim::PefState>().setInProgress.releases, 4);
    EXPECT_TRUE(clock_->waits().empty());
}

// A hold by another client with no duration lasts the whole test: five reads, each followed by a
// one-second wait, then a failure with nothing written.
TEST_F(PlatformSettingsTest, AnotherClientsSetInProgressIsWaitedForFiveTimes)
{
    change<sim::PefState>([this](sim::PefState& pef) { pef.setInProgress.holdByOther(clock_->nowMs()); });
    EXPECT_EQ(setPEF_Enable(0), -1);
    EXPECT_EQ(logCount("Retry failed"), 1);
    EXPECT_EQ(clock_->waits(), Waits(5, 1000));
    EXPECT_EQ(requests().size(), 5u);  // five reads, nothing written
    EXPECT_TRUE(pefHeld());            // still the other client's
    EXPECT_EQ(state<sim::PefState>().control, 0x07);

    // A client that finishes within the reads: the boot device is set after it.
    clock_->clearWaits();
    // A 2500 ms hold is seen by the reads at 0, 1000 and 2000 ms and gone by 3000 ms, hence three
    // waits. Index 2 then writes selector 0x08.
    change<sim::BootOptionsState>(
        [this](sim::BootOptionsState& boot) { boot.setInProgress.holdByOther(clock_->nowMs(), 2500); });
    ASSERT_EQ(setBoot_Device(2), 0);
    EXPECT_EQ(clock_->waits(), Waits(3, 1000));
    EXPECT_EQ(state<sim::BootOptionsState>().flags[1] & 0x3C, 0x08);
    EXPECT_FALSE(bootHeld());
}

// A request of the handshake that the BMC refuses.
struct MidFailure {
    const char* name;
    std::function<int32_t()> call;
    uint8_t netfn;
    uint8_t command;
    uint8_t parameter;
    bool boot;  // which flag
    const char* logLine;
};

TEST_F(PlatformSettingsTest, FailureInTheMiddleLeavesTheFlagReleased)
{
    const MidFailure cases[] = {
        {"PEF control read", [] { return setPEF_Enable(0); }, 0x04, 0x13, 1, false,
         "Failed to get PEF control"},
        {"PEF control write", [] { return setPEF_Enable(0); }, 0x04, 0x12, 1, false,
         "Failed to set PEF control"},
        {"valid bit clearing read", [] { return setBoot_Device(1); }, 0x00, 0x09, 3, true,
         "Failed to get BMC boot flag valid bit clearing"},
        {"valid bit clearing write", [] { return setBoot_Device(1); }, 0x00, 0x08, 3, true,
         "Failed to set BMC boot flag valid bit clearing"},
        {"boot flags read", [] { return setBoot_Device(1); }, 0x00, 0x09, 5, true,
         "Failed to get boot flags"},
        {"boot flags write", [] { return setBoot_Device(1); }, 0x00, 0x08, 5, true,
         "Failed to set boot flags"},
    };
    // Each case simulates a fresh standard BMC, so a release count of exactly 1 belongs to that
    // case alone.
    for (const MidFailure& c : cases) {
        SCOPED_TRACE(c.name);
        simulate("standard");
        bmc_->addFault(fault(c.netfn, c.command, 0xCC, -1, c.parameter));
        EXPECT_EQ(c.call(), -1);
        EXPECT_GE(logCount(c.logLine), 1);
        EXPECT_FALSE(c.boot ? bootHeld() : pefHeld());
        EXPECT_EQ(c.boot ? state<sim::BootOptionsState>().setInProgress.releases
                         : state<sim::PefState>().setInProgress.releases,
                  1);
    }

    // A cut answer in the middle fails the same way.
    simulate("standard");
    // An 8-byte answer to the boot flags read lacks the fifth flag byte. The set fails, releases
    // the flag and leaves flags[1] at the standard 0x00.
    sim::Fault cut;
    cut.netfn = 0x00;
    cut.command = 0x09;
    cut.phase = 5;
    cut.action = sim::Fault::Action::ShortResponse;
    cut.shortLength = 8;  // boot flags without their fifth byte
    cut.times = -1;
    bmc_->addFault(cut);
    EXPECT_EQ(setBoot_Device(3), -1);
    EXPECT_FALSE(bootHeld());
    EXPECT_EQ(state<sim::BootOptionsState>().flags[1], 0x00);
}

// withSetInProgress runs the callback with the PEF flag taken. The exception escapes, yet the flag
// is released exactly once during unwinding.
TEST_F(PlatformSettingsTest, AnExceptionInsideTheHandshakeStillReleasesTheFlag)
{
    bool held = false;
    EXPECT_THROW(corvane::params::withSetInProgress(corvane::params::kPef, "test",
                                                    [&]() -> int {
                                                        held = pefHeld();
                                                        throw std::bad_alloc();
                                                    }),
                 std::bad_alloc);
    EXPECT_TRUE(held);
    EXPECT_FALSE(pefHeld());
    EXPECT_EQ(state<sim::PefState>().setInProgress.releases, 1);
}

// The handler refuses only a PEF parameter 0 write whose low bit is clear, that is, set complete.
// The take (value 1) reaches the simulator, so control is written before the failure.
TEST_F(PlatformSettingsTest, SetCompleteTheBmcRefusesIsAFailure)
{
    // Set in progress is taken; the set complete after it is refused.
    serve([this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        if (request.size() == 4 && request[1] == 0x12 && request[2] == 0x00 && (request[3] & 0x01) == 0) {
            response = {request[0], request[1], 0xCC};
            return true;
        }
        return bmc_->handle(code, request, response);
    });
    EXPECT_EQ(setPEF_Enable(0), -1);
    EXPECT_EQ(logCount("Failed to Set Complete"), 1);
    EXPECT_EQ(state<sim::PefState>().control, 0x06);  // written, but the result says the flag stayed

    // Set in progress refused: nothing else is sent.
    simulate("standard");
    // A refused take on the chassis boot options stops the call: one read, then ten attempts of
    // the same set by the command core.
    bmc_->addFault(fault(0x00, 0x08, 0x81, -1, 0));
    EXPECT_EQ(setBoot_Device(1), -1);
    EXPECT_EQ(logCount("Failed to Set In Progress"), 1);
    EXPECT_EQ(requests().size(), 1u + 10u);  // one read, the set retried by the command core
}

// The simulator applies the take, but false is returned so its answer counts as lost. The flag
// ends up not held, so a set complete must still have been sent, and control is never touched.
TEST_F(PlatformSettingsTest, SetInProgressWhoseAnswerIsLostIsSetCompleteAgain)
{
    // The BMC takes set in progress, but its answers never arrive.
    serve([this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        const bool take =
            request.size() == 4 && request[1] == 0x12 && request[2] == 0x00 && request[3] == 0x01;
        return bmc_->handle(code, request, response) && !take;
    });
    EXPECT_EQ(setPEF_Enable(0), -1);
    EXPECT_EQ(logCount("Failed to Set In Progress"), 1);
    EXPECT_FALSE(pefHeld());
    EXPECT_EQ(state<sim::PefState>().control, 0x07);  // nothing else was written
}

TEST_F(PlatformSettingsTest, BootDeviceIndexZeroKeepsThePersistentBit)
{
    // Byte 0 0xC0 is valid plus persistent. Byte 1 0x89 is selector 0x08 in bits 2 to 5 plus bits
    // 0x81, so it reads as index 2.
    change<sim::BootOptionsState>([](sim::BootOptionsState& boot) {
        boot.flags = {0xC0, 0x89, 0x11, 0x22,
                      0x33};  // valid, persistent; CD/DVD... selector 0x08, other bits
    });
    EXPECT_EQ(getBoot_Device(), 2);
    ASSERT_EQ(setBoot_Device(0), 0);
    const sim::BootOptionsState boot = state<sim::BootOptionsState>();
    // Index 0 clears the valid bit and the selector (0x89 becomes 0x81) but keeps persistent and
    // bytes 2 to 4. It also sets bit 0x08 of valid bit clearing.
    EXPECT_EQ(boot.flags, (std::array<uint8_t, 5>{0x40, 0x81, 0x11, 0x22, 0x33}));
    EXPECT_EQ(boot.validBitClearing & 0x08, 0x08);
    EXPECT_EQ(getBoot_Device(), 0);

    // Selector for each device index; the valid and persistent bits (0xC0) and the other bits of
    // byte 1 (0x81) are kept for every index from 1 to 7.
    const uint8_t selectors[8] = {0x00, 0x04, 0x08, 0x14, 0x1C, 0x20, 0x24, 0x3C};
    for (int32_t index = 1; index < 8; ++index) {
        ASSERT_EQ(setBoot_Device(index), 0);
        const auto flags = state<sim::BootOptionsState>().flags;
        EXPECT_EQ(flags[0], 0xC0) << index;
        EXPECT_EQ(flags[1], 0x81 | selectors[index]) << index;
        EXPECT_EQ(getBoot_Device(), index);
    }
    // A selector not in the table reads as "No Change".
    change<sim::BootOptionsState>([](sim::BootOptionsState& boot) { boot.flags[1] = 0x0C; });
    EXPECT_EQ(getBoot_Device(), 0);
}

TEST_F(PlatformSettingsTest, AgentAddressesRoundTripThroughTheNvram)
{
    const uint8_t first[4] = {192, 168, 0, 10};
    const uint8_t second[4] = {10, 0, 0, 1};
    // The write puts both addresses, eight bytes, at NVRAM offset 0x10; the read asks for eight
    // bytes from the same offset.
    ASSERT_EQ(setNvram_AgentIp(first, second), 0);
    EXPECT_EQ(requests().back(), (Bytes{0xC0, 0xEB, 0x10, 0x00, 192, 168, 0, 10, 10, 0, 0, 1}));
    uint8_t readFirst[4] = {};
    uint8_t readSecond[4] = {};
    ASSERT_EQ(getNvram_AgentIp(readFirst, readSecond), 0);
    EXPECT_EQ(requests().back(), (Bytes{0xC0, 0xEC, 0x10, 0x00, 0x08}));
    EXPECT_EQ(Bytes(readFirst, readFirst + 4), Bytes(first, first + 4));
    EXPECT_EQ(Bytes(readSecond, readSecond + 4), Bytes(second, second + 4));
    EXPECT_EQ(state<sim::AgentNvram>().bytes[0x10], 192);

    bmc_->addFault(fault(0x30, 0xEB, 0xCC, -1));
    EXPECT_EQ(setNvram_AgentIp(first, second), -1);
    EXPECT_EQ(logCount("Write Agent IP error"), 1);
}

TEST_F(PlatformSettingsTest, ShortAnswersAreFailuresNotValues)
{
    // A 4-byte PEF control answer carries only the revision. Both the read and the set fail, with
    // one "bmcCommand error" logged.
    bmc_->addFault(shortAnswer(0x04, 0x13, 4));  // revision only
    EXPECT_EQ(getPEF_Enable(), -1);
    EXPECT_EQ(setPEF_Enable(1), -1);
    EXPECT_EQ(logCount("bmcCommand error"), 1);

    simulate("standard");
    bmc_->addFault(shortAnswer(0x00, 0x09, 6));  // boot flags data byte 1 only
    EXPECT_EQ(getBoot_Device(), -1);

    simulate("standard");
    // The answer to the agent address read lacks its last address byte, so the call fails and both
    // output arrays keep their earlier contents.
    bmc_->addFault(shortAnswer(0x30, 0xEC, 11));  // one address byte missing
    uint8_t first[4] = {1, 2, 3, 4};
    uint8_t second[4] = {5, 6, 7, 8};
    EXPECT_EQ(getNvram_AgentIp(first, second), -1);
    EXPECT_EQ(logCount("Read Agent IP error"), 1);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(second[3], 8);
}

}  // namespace
