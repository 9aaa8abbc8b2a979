// BMC reset, configuration clear and SEL clear against the simulated BMC:
// the waits on the virtual clock while the BMC restarts, the reservation and
// erasure-status passes of the SEL clear.
#include "command_fixture.h"

#include <algorithm>

#include "../../sim/src/maintenance.h"
#include "corvane/maintenance.h"

namespace {

using namespace coretest;

// start() replaces the simulated BMC; tests call it again to change the restart time, the number
// of SEL erase polls or the profile.
class MaintenanceTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        start();
    }

    // Defaults: the BMC is back 20000 ms after a restart, erasure reports "in progress" twice,
    // standard profile.
    void start(uint64_t restartMs = 20000, int selErasePolls = 2, const std::string& profile = "standard")
    {
        sim::Options options;
        options.profile = profile;
        options.restartMs = restartMs;
        options.selErasePolls = selErasePolls;
        createBmc(options);
    }

    // Requests with this netfn/LUN byte and command, as (request, answered).
    std::vector<std::pair<Bytes, bool>> sent(uint8_t netfnLun, uint8_t command) const
    {
        std::vector<std::pair<Bytes, bool>> out;
        for (const sim::Exchange& e : bmc_->exchanges()) {
            if (e.request.size() >= 2 && e.request[0] == netfnLun && e.request[1] == command) {
                out.emplace_back(e.request, e.response.has_value());
            }
        }
        return out;
    }

    // Counts waits of exactly ms on the virtual clock.
    size_t waitsOf(uint32_t ms)
    {
        const Waits waits = clock_->waits();
        return static_cast<size_t>(std::count(waits.begin(), waits.end(), ms));
    }

    // Copies the default module's SEL state inside withModuleState, so it can be read after the
    // clear.
    sim::SelState sel()
    {
        sim::SelState copy;
        bmc_->withModuleState(sim::Module::Default,
                              [&](sim::ModuleState& state) { copy = state.ext<sim::SelState>(); });
        return copy;
    }
};

TEST_F(MaintenanceTest, BmcBackAfterFortyFiveSecondsEndsTheWait)
{
    start(45000);
    ASSERT_EQ(reset_Bmc(), 0);
    EXPECT_EQ(sent(0x18, 0x03).size(), 1u);
    EXPECT_EQ(logCount("***** Warm Reset *****"), 1);
    EXPECT_EQ(logCount("Reset Success"), 1);
    ASSERT_FALSE(clock_->waits().empty());
    // The wait after the warm reset comes before any poll.
    EXPECT_EQ(clock_->waits().front(), 30000u);
    // Polled until the BMC answered at 45 s, no further.
    const auto polls = sent(0x18, 0x01);
    ASSERT_FALSE(polls.empty());
    EXPECT_TRUE(polls.back().second);
    // Exactly one poll was answered, and it is the last, so polling stopped at the first answer.
    EXPECT_EQ(std::count_if(polls.begin(), polls.end(), [](const auto& p) { return p.second; }), 1);
    EXPECT_GE(clock_->nowMs(), 45000u);
    // Polls are one second apart, so the first answered poll falls within 2.5 s of the restart
    // end.
    EXPECT_LT(clock_->nowMs(), 45000u + 2500u);
    EXPECT_LE(static_cast<size_t>(logCount("***** getDeviceID() *****")), 30u);
}

TEST_F(MaintenanceTest, BmcThatNeverComesBackFailsAfterThirtyPolls)
{
    start(sim::Options::kNeverBack);
    // The clear was accepted, which is why "Clear Corvane Success" is still logged, but the BMC
    // never answers the 30 polls after it.
    EXPECT_EQ(clear_Corvane(), -1);
    EXPECT_EQ(sent(0xF8, 0x05).front().first, (Bytes{0xF8, 0x05, 'V', 'Y', 'R', 0x01, 0x02}));
    EXPECT_EQ(logCount("Clear Corvane Success"), 1);
    EXPECT_EQ(logCount("***** getDeviceID() *****"), 30);
    EXPECT_EQ(logCount("Clear Corvane getDeviceID retry over"), 1);
    // 30000 + 29 × 1000 ms of virtual time pass before giving up.
    EXPECT_EQ(clock_->waits().front(), 30000u);
    EXPECT_EQ(waitsOf(30000), 1u);
    EXPECT_EQ(waitsOf(1000), 29u);  // 1 s between the 30 polls

    // A fresh BMC, so the reset is counted apart from the clear.
    start(sim::Options::kNeverBack);
    EXPECT_EQ(reset_Bmc(), -1);
    EXPECT_EQ(logCount("Warm Reset getDeviceID retry over"), 1);
}

TEST_F(MaintenanceTest, PescaResetsWithItsOwnRequest)
{
    start(20000, 2, "pesca");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_PESCA);
    ASSERT_EQ(reset_Bmc(), 0);
    EXPECT_EQ(logCount("***** Send BMC Request *****"), 1);
    // The pesca profile sends its own request instead of Warm Reset (0x18, 0x03) and waits once,
    // with no polls.
    EXPECT_EQ(sent(0xD8, 0x37).front().first, (Bytes{0xD8, 0x37, 0x00, 0x00, 0x07}));
    EXPECT_TRUE(sent(0x18, 0x03).empty());
    EXPECT_EQ(clock_->waits(), Waits{30000});
}

TEST_F(MaintenanceTest, RefusedResetOrClearDoesNotWait)
{
    bmc_->addFault(fault(0x06, 0x03, 0xD5, -1));
    EXPECT_EQ(reset_Bmc(), -1);
    bmc_->addFault(fault(0x3E, 0x05, 0xCC, -1));
    EXPECT_EQ(clear_Corvane(), -1);
    EXPECT_EQ(logCount("Reset Success"), 0);
    EXPECT_EQ(logCount("Clear Corvane Success"), 0);
    // A refused request skips the restart wait entirely.
    EXPECT_EQ(waitsOf(30000), 0u);
}

TEST_F(MaintenanceTest, ClearRestoresEachSectionsDefault)
{
    const std::string original = bmc_->document(2);
    ASSERT_FALSE(original.empty());
    // Both documents are changed first; after the clear, section 2 must match its default and
    // section 4 must no longer be "{}".
    bmc_->setDocument(2, "{\"NETWORK\":{}}");
    bmc_->setDocument(4, "{}");
    const std::string operation = bmc_->document(4);
    ASSERT_EQ(clear_Corvane(), 0);
    EXPECT_EQ(bmc_->document(2), original);
    EXPECT_NE(bmc_->document(4), operation);
}

TEST_F(MaintenanceTest, SelIsErasedAfterItsProgressPolls)
{
    ASSERT_EQ(sel().entries.size(), 3u);
    ASSERT_EQ(clear_BmcSel(), 0);
    EXPECT_TRUE(sel().entries.empty());
    // Initiating: one reservation and one clear; checking: two answers "in
    // progress", then completed, each with a new reservation.
    const auto clears = sent(0x28, 0x47);
    ASSERT_EQ(clears.size(), 4u);
    // Bytes 2 and 3 carry the reservation ID; 0xAA after "CLR" starts the erasure.
    EXPECT_EQ(Bytes(clears[0].first.begin() + 4, clears[0].first.end()), (Bytes{'C', 'L', 'R', 0xAA}));
    // 0x00 as the last byte asks for the erasure status.
    EXPECT_EQ(clears[3].first.back(), 0x00);
    // One new reservation for each of the four clear requests.
    EXPECT_EQ(sent(0x28, 0x42).size(), 4u);
    EXPECT_EQ(logCount("Clear SEL Success"), 1);
    EXPECT_EQ(logCount("Clear SEL progress retry"), 2);
    EXPECT_EQ(logCount("Clear SEL progress Success"), 1);
    // Waits of one second each, after the two "in progress" answers.
    EXPECT_EQ(clock_->waits(), (Waits{1000, 1000}));
}

TEST_F(MaintenanceTest, ReservationCancelledThreeTimesIsRetriedWithNewOnes)
{
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        state.ext<sim::SelState>().interleavedReservations = 3;
    });
    ASSERT_EQ(clear_BmcSel(), 0);
    // Attempts 0 to 2 of the initiating pass were cancelled (the checking
    // pass counts its two "in progress" answers as attempts 0 and 1).
    EXPECT_EQ(logCount("Clear SEL retry count:[2]"), 1);
    EXPECT_EQ(logCount("Clear SEL retry count:[3]"), 0);
    size_t cancelled = 0;
    for (const sim::Exchange& e : bmc_->exchanges()) {
        cancelled += e.request[1] == 0x47 && e.response && (*e.response)[2] == 0xC5 ? 1 : 0;
    }
    // The core retries each cancelled request ten times with the same ID, so three cancellations
    // give 30 answers with 0xC5.
    EXPECT_EQ(cancelled, 3u * 10u);               // each one retried by the command core with the same ID
    EXPECT_EQ(sent(0x28, 0x42).size(), 4u + 3u);  // three new reservations, then the checking pass
    EXPECT_TRUE(sel().entries.empty());
}

TEST_F(MaintenanceTest, ErasureThatNeverFinishesFailsAfterTwentyAttempts)
{
    // An erase poll count of -1 keeps the erasure in progress for good; after 20 status attempts,
    // each followed by a one-second wait, the SEL still holds its three entries.
    start(20000, -1);
    EXPECT_EQ(clear_BmcSel(), -1);
    EXPECT_EQ(logCount("Clear SEL progress retry"), 20);
    EXPECT_EQ(waitsOf(1000), 20u);
    EXPECT_EQ(sel().entries.size(), 3u);

    // A status answer without its progress byte is never taken for done.
    start();
    sim::Fault cut;
    cut.netfn = 0x0A;
    cut.command = 0x47;
    cut.action = sim::Fault::Action::ShortResponse;
    // A three-byte answer stops before byte 3, where the progress status would be.
    cut.shortLength = 3;
    cut.times = -1;
    bmc_->addFault(cut);
    EXPECT_EQ(clear_BmcSel(), -1);
    EXPECT_EQ(logCount("Clear SEL progress invalid"), 20);
}

TEST_F(MaintenanceTest, RefusedReservationOrClearEndsAtOnce)
{
    // A refused reservation ends the clear before any Clear SEL is sent.
    bmc_->addFault(fault(0x0A, 0x42, 0xC1, -1));
    EXPECT_EQ(clear_BmcSel(), -1);
    EXPECT_EQ(logCount("Reserve SEL error"), 1);
    EXPECT_TRUE(sent(0x28, 0x47).empty());

    start();
    sim::Fault cut;
    cut.netfn = 0x0A;
    cut.command = 0x42;
    cut.action = sim::Fault::Action::ShortResponse;
    cut.shortLength = 4;  // half a reservation ID
    bmc_->addFault(cut);
    EXPECT_EQ(clear_BmcSel(), -1);
    EXPECT_TRUE(sent(0x28, 0x47).empty());

    start();
    // A refused clear fails at once and leaves the three entries in place.
    bmc_->addFault(fault(0x0A, 0x47, 0xCC, -1));
    EXPECT_EQ(clear_BmcSel(), -1);
    EXPECT_EQ(logCount("Clear SEL error"), 1);
    EXPECT_EQ(sel().entries.size(), 3u);
}

}  // namespace
