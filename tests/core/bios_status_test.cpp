// The usability check of the BIOS settings area (get_biosStatus and its two
// block checks) against the simulated BMC's area.
#include "command_fixture.h"

#include "../../sim/src/bios_area.h"
#include "corvane/bios.h"

namespace {

using namespace coretest;

// Fixture that starts every test on the standard profile and lets a test damage one byte of the
// simulated BIOS area before calling the checks.
class BiosStatusTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        simulate("standard");
    }

    // Writes straight into the simulator's state for the default module, so the change is seen by
    // the next request without going through the core.
    void setAreaByte(uint8_t block, uint8_t offset, uint8_t value)
    {
        bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
            state.ext<sim::BiosArea>().blocks[block][offset] = value;
        });
    }
};

TEST_F(BiosStatusTest, UsableAreaReadsSignatureThenFlagsOfEveryBlock)
{
    EXPECT_EQ(get_biosStatus(), 0);
    // The order is offset 0 of blocks 0, 1 and 2, then offset 2 of the same blocks, each read with
    // length 1: all three signatures are read before any flag.
    const std::vector<Bytes> expected = {
        {0xF8, 0x22, 0x00, 0x00, 0x01}, {0xF8, 0x22, 0x01, 0x00, 0x01}, {0xF8, 0x22, 0x02, 0x00, 0x01},
        {0xF8, 0x22, 0x00, 0x02, 0x01}, {0xF8, 0x22, 0x01, 0x02, 0x01}, {0xF8, 0x22, 0x02, 0x02, 0x01},
    };
    EXPECT_EQ(requests(), expected);
    EXPECT_EQ(logCount("BIOS(OOB) is Disable"), 0);
}

struct DamagedArea {
    uint8_t block;
    uint8_t offset;
    uint8_t value;
    const char* logLine;
    size_t requestsSent;  // the check stops at the damaged block
};

TEST_F(BiosStatusTest, DamagedBlockMakesTheAreaUnusable)
{
    // The request counts follow that order: a bad signature in block 2 stops after three reads,
    // one in block 0 after one; a bad flag in block 1 comes after three signature reads and the
    // flags of blocks 0 and 1, so 5.
    const DamagedArea cases[] = {
        {2, 0, 0x00, "OOB Signature(2) is not 5Ah : 0", 3},
        {0, 0, 0xA5, "OOB Signature(0) is not 5Ah : a5", 1},
        {1, 2, 0x04, "OOB Area(1) is not valid : 4", 5},
        {2, 2, 0x06, "OOB Area(2) is not valid : 6", 6},
    };
    for (const DamagedArea& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Simulating again restores an undamaged area, so the damage of one case does not carry
        // into the next.
        simulate("standard");
        setAreaByte(c.block, c.offset, c.value);
        // Removing the log makes each logCount below count only the lines of this case.
        fs::remove(logPath());
        EXPECT_EQ(get_biosStatus(), -1);
        EXPECT_EQ(logCount(c.logLine), 1);
        EXPECT_EQ(logCount("BIOS(OOB) is Disable"), 1);
        EXPECT_EQ(requests().size(), c.requestsSent);
    }
}

TEST_F(BiosStatusTest, FailedOrShortAnswerIsAFailure)
{
    // With the 0xC1 fault on every 0x22 request, both the single read and the whole check fail.
    bmc_->addFault(fault(0x3E, 0x22, 0xC1, -1, 0x01));
    EXPECT_EQ(getBios_Signature(), -1);
    EXPECT_EQ(get_biosStatus(), -1);

    // An answer that stops before the value byte is no value.
    simulate("standard");
    sim::Fault shortAnswer;
    shortAnswer.netfn = 0x3E;
    shortAnswer.command = 0x22;
    shortAnswer.action = sim::Fault::Action::ShortResponse;
    shortAnswer.shortLength = 4;
    shortAnswer.times = -1;
    bmc_->addFault(shortAnswer);
    EXPECT_EQ(getBios_areaValid(), -1);
    // Only one request is sent: a short answer is not retried.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(BiosStatusTest, ProfilesWithoutTheAreaAreUnusable)
{
    // The brevon profile offers no BIOS area, so the check fails there.
    simulate("brevon");
    EXPECT_EQ(get_biosStatus(), -1);
}

}  // namespace
