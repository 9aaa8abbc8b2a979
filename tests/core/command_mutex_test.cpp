// The exported named mutex helpers.
#include "command_fixture.h"
#include "host/named_mutex.h"

namespace coretest {
namespace {

// The handle holds the name locked with a wait of 0 ms, which succeeds at once because nothing
// else holds it; while it does, an exclusive create of the same name gives nullptr and sets
// alreadyExists.
TEST_F(CoreTest, MutexHelpersLockUnlockAndFree)
{
    CorvaneMutexHandle handle = nullptr;
    ASSERT_EQ(bmc_CreateMutex(&handle, "CorvaneTestMutex"), 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(bmc_LockMutex(handle, 0), 0);
    bool alreadyExists = false;
    EXPECT_EQ(host::NamedMutex::createExclusive("CorvaneTestMutex", &alreadyExists), nullptr);
    EXPECT_TRUE(alreadyExists);
    EXPECT_EQ(bmc_UnlockMutex(handle), 0);
    // After unlocking, the exclusive create succeeds even though the handle has not been freed
    // yet.
    EXPECT_NE(host::NamedMutex::createExclusive("CorvaneTestMutex", &alreadyExists), nullptr);
    EXPECT_EQ(bmc_FreeMutex(handle), 0);
    finish(nullptr);
}

TEST_F(CoreTest, LockGivesUpAfterTenTimedOutWaits)
{
    bool alreadyExists = false;
    auto holder = host::NamedMutex::createExclusive("CorvaneHeldMutex", &alreadyExists);
    ASSERT_NE(holder, nullptr);
    CorvaneMutexHandle handle = nullptr;
    ASSERT_EQ(bmc_CreateMutex(&handle, "CorvaneHeldMutex"), 0);
    // The holder keeps the name, so the lock makes ten waits of 0 ms, logs each timeout and one
    // retry-over line, then returns -1.
    EXPECT_EQ(bmc_LockMutex(handle, 0), -1);
    EXPECT_EQ(logCount("WaitForSingleObject() is timeout!! (time=[0]ms)"), 10);
    EXPECT_EQ(logCount("bmc_LockMutex retry over!"), 1);
    // Once the holder lets go, the lock is taken.
    holder.reset();
    EXPECT_EQ(bmc_LockMutex(handle, 0), 0);
    finish(handle);
}

TEST_F(CoreTest, NullHandlesOnlyLog)
{
    EXPECT_EQ(bmc_UnlockMutex(nullptr), -1);
    EXPECT_EQ(bmc_FreeMutex(nullptr), -1);
    EXPECT_EQ(bmc_LockMutex(nullptr, 10), -1);
    // Unlock, free and lock each log the same null-handle line; a null out-pointer or a null name
    // each log one create error.
    EXPECT_EQ(logCount("MutexHandle argument is null !!"), 3);
    EXPECT_EQ(bmc_CreateMutex(nullptr, "x"), -1);
    CorvaneMutexHandle handle = nullptr;
    EXPECT_EQ(bmc_CreateMutex(&handle, nullptr), -1);
    EXPECT_EQ(logCount("CreateMutex error."), 2);
}

}  // namespace
}  // namespace coretest
