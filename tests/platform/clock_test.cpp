/*
 * Tests a virtual clock whose sleeps advance its time at once and are recorded, and scoped virtual
 * clocks that install themselves as host::clock(), nest, and put the previous clock back when they
 * end.
 */
#include <gtest/gtest.h>

#include "host/clock.h"

TEST(VirtualClock, AdvancesAtOnceAndRecordsEveryWait)
{
    host::VirtualClock clock(1000);
    clock.sleepMs(500);
    clock.sleepMs(30000);
    clock.sleepMs(0);
    EXPECT_EQ(clock.nowMs(), 30500u);
    // Starts at 1000 and gains the 30 whole seconds in the 30500 ms waited; the half second is
    // dropped.
    EXPECT_EQ(clock.wallTime(), 1030);  // whole seconds waited
    EXPECT_EQ(clock.waits(), (std::vector<uint32_t>{500, 30000, 0}));
    EXPECT_EQ(clock.totalWaitedMs(), 30500u);
    clock.clearWaits();
    EXPECT_TRUE(clock.waits().empty());
    EXPECT_EQ(clock.nowMs(), 30500u);  // clearing the record does not turn time back
}

TEST(VirtualClock, ScopesInstallTheClockAndNest)
{
    host::Clock* system = &host::clock();
    {
        host::ScopedVirtualClock outer;
        EXPECT_EQ(&host::clock(), &*outer);
        {
            host::ScopedVirtualClock inner;
            host::clock().sleepMs(90 * 1000);
            EXPECT_EQ(inner->totalWaitedMs(), 90000u);
            EXPECT_TRUE(outer->waits().empty());
        }
        EXPECT_EQ(&host::clock(), &*outer);  // the outer clock is back
    }
    EXPECT_EQ(&host::clock(), system);
}
