// The simulated BMC's maintenance commands in raw requests: a restart that
// answers nothing for its time and ends what lived in memory, set in progress
// held by one client at a time, SEL reservations, and the NVRAM bounds.
#include <gtest/gtest.h>

#include "host/clock.h"
#include "maintenance.h"
#include "sim_client.h"

namespace {

using namespace simtest;

TEST(SimMaintenance, RestartAnswersNothingForItsTimeOnTheModuleReset)
{
    host::ScopedVirtualClock clock;
    auto bmc = sim::Bmc::create({.profile = "dyad", .restartMs = 10000});
    auto tx = inProcess(*bmc);
    const Bytes reservation = *tx(kModule1, {0x28, 0x42});
    ASSERT_EQ(completion(tx(kModule1, {0x10, 0x12, 0x00, 0x01})), 0x00);  // set in progress taken

    EXPECT_EQ(completion(tx(kModule1, {0x18, 0x03})), 0x00);
    EXPECT_FALSE(tx(kModule1, {0x18, 0x01}));
    EXPECT_EQ(completion(tx(kModule0, {0x18, 0x01})), 0x00);  // the other module runs on
    clock->sleepMs(9999);
    EXPECT_FALSE(tx(kModule1, {0x18, 0x01}));
    clock->sleepMs(1);
    EXPECT_EQ(completion(tx(kModule1, {0x18, 0x01})), 0x00);

    // What lived in memory is gone: the reservation and set in progress.
    EXPECT_EQ(completion(tx(kModule1, {0x28, 0x47, reservation[3], reservation[4], 'C', 'L', 'R', 0xAA})),
              0xC5);
    EXPECT_EQ((*tx(kModule1, {0x10, 0x13, 0x00, 0x00, 0x00}))[4], 0x00);
    // The Pesca reset request belongs to the Pesca profile only.
    EXPECT_EQ(completion(tx(kModule0, {0xD8, 0x37, 0x00, 0x00, 0x07})), 0xC1);
}

TEST(SimMaintenance, SetInProgressIsHeldByOneClientAtATime)
{
    host::ScopedVirtualClock clock;
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    ASSERT_EQ(completion(tx(kDefault, {0x00, 0x08, 0x00, 0x01})), 0x00);
    EXPECT_EQ((*tx(kDefault, {0x00, 0x09, 0x00, 0x00, 0x00})), (Bytes{0x00, 0x09, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(completion(tx(kDefault, {0x00, 0x08, 0x00, 0x01})), 0x81);  // already in progress
    ASSERT_EQ(completion(tx(kDefault, {0x00, 0x08, 0x00, 0x00})), 0x00);

    bmc->withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
        state.ext<sim::PefState>().setInProgress.holdByOther(clock->nowMs(), 3000);
    });
    EXPECT_EQ((*tx(kDefault, {0x10, 0x13, 0x00, 0x00, 0x00}))[4], 0x01);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x00, 0x01})), 0x81);
    clock->sleepMs(3000);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x00, 0x01})), 0x00);

    // Lengths and parameters the BMC does not know.
    EXPECT_EQ(completion(tx(kDefault, {0x00, 0x08, 0x05, 0x80})), 0xC7);
    EXPECT_EQ(completion(tx(kDefault, {0x00, 0x09, 0x04, 0x00, 0x00})), 0x80);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0E, 0x02})), 0x80);
}

TEST(SimMaintenance, ClearSelNeedsTheCurrentReservation)
{
    auto bmc = sim::Bmc::create({.selErasePolls = 1});
    auto tx = inProcess(*bmc);
    const Bytes first = *tx(kDefault, {0x28, 0x42});
    const Bytes second = *tx(kDefault, {0x28, 0x42});
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x47, first[3], first[4], 'C', 'L', 'R', 0xAA})), 0xC5);
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x47, second[3], second[4], 'C', 'L', 'X', 0xAA})), 0xCC);
    EXPECT_EQ((*tx(kDefault, {0x28, 0x47, second[3], second[4], 'C', 'L', 'R', 0xAA}))[3], 0x00);
    EXPECT_EQ((*tx(kDefault, {0x28, 0x47, second[3], second[4], 'C', 'L', 'R', 0x00}))[3], 0x00);
    EXPECT_EQ((*tx(kDefault, {0x28, 0x47, second[3], second[4], 'C', 'L', 'R', 0x00}))[3], 0x01);
    EXPECT_EQ((*tx(kDefault, {0x28, 0x40}))[4], 0x00);  // no entries left
}

TEST(SimMaintenance, NvramRequestsStayWithinTheMemory)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    EXPECT_EQ(completion(tx(kDefault, {0xC0, 0xEB, 0xFE, 0x00, 1, 2, 3})), 0xC9);
    EXPECT_EQ(completion(tx(kDefault, {0xC0, 0xEC, 0xF8, 0x00, 0x09})), 0xC9);
    EXPECT_EQ(completion(tx(kDefault, {0xC0, 0xEC, 0x00, 0x00, 0x00})), 0xCC);
    ASSERT_EQ(completion(tx(kDefault, {0xC0, 0xEB, 0xFE, 0x00, 1, 2})), 0x00);
    EXPECT_EQ(*tx(kDefault, {0xC0, 0xEC, 0xFE, 0x00, 0x02}), (Bytes{0xC0, 0xEC, 0x00, 0x02, 1, 2}));
}

}  // namespace
