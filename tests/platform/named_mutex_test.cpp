/*
 * Checks file-backed named locks kept in a folder chosen by CORVANE_LOCK_DIR. The folder is
 * created open to every user with the sticky bit. Exclusive creation reports whether the lock
 * already exists. A handle may wait again and needs one release per wait. Any name maps to its own
 * file inside the folder. A lock held by a forked child is freed when that child is killed.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "host/named_mutex.h"
#include "support.h"

using host::NamedMutex;
using host::WaitResult;

namespace {

struct LockFolder {
    testsupport::TempDir dir;
    // Declared after dir, so it is built from an existing path and is restored before the folder
    // is removed.
    testsupport::ScopedEnv env{"CORVANE_LOCK_DIR", dir / "locks"};
};

}  // namespace

TEST(NamedMutex, LockFolderIsCreatedForEveryUser)
{
    LockFolder folder;
    EXPECT_EQ(NamedMutex::lockFolder(), folder.dir / "locks");
    auto mutex = NamedMutex::create("ASyncMutexForIpmiCommand");
    ASSERT_TRUE(mutex);
    struct stat st {};
    ASSERT_EQ(::stat((folder.dir / "locks").c_str(), &st), 0);
    // World-writable with the sticky bit, checked after create() made the folder.
    EXPECT_EQ(st.st_mode & 07777, 01777u);
}

TEST(NamedMutex, SecondExclusiveCreateInOneProcessFindsItTaken)
{
    LockFolder folder;
    bool exists = true;
    auto first = NamedMutex::createExclusive("CorvaneSingleInstance", &exists);
    ASSERT_TRUE(first);
    // exists is false for a new lock and true when the lock is already held.
    EXPECT_FALSE(exists);
    EXPECT_TRUE(first->held());

    auto second = NamedMutex::createExclusive("CorvaneSingleInstance", &exists);
    // Exclusive creation fails even within the same process while the first handle holds the lock.
    EXPECT_FALSE(second);
    EXPECT_TRUE(exists);

    first.reset();  // the first instance ends
    second = NamedMutex::createExclusive("CorvaneSingleInstance", &exists);
    EXPECT_TRUE(second);
    EXPECT_FALSE(exists);
}

TEST(NamedMutex, HolderMayWaitAgainAndEachWaitNeedsItsRelease)
{
    LockFolder folder;
    auto mine = NamedMutex::create("m");
    auto other = NamedMutex::create("m");
    ASSERT_TRUE(mine && other);
    EXPECT_FALSE(mine->release());  // not the owner
    EXPECT_EQ(mine->wait(), WaitResult::Acquired);
    // A zero timeout does not block, and a holder's repeated wait succeeds at once.
    EXPECT_EQ(mine->wait(0u), WaitResult::Acquired);
    EXPECT_TRUE(mine->release());
    // Ownership is per handle: another handle in this process is still shut out after one of the
    // two releases.
    EXPECT_EQ(other->wait(0u), WaitResult::Timeout);  // still held once
    EXPECT_TRUE(mine->release());
    EXPECT_FALSE(mine->held());
    EXPECT_EQ(other->wait(0u), WaitResult::Acquired);
}

TEST(NamedMutex, NamesStayInsideTheFolderAndDistinct)
{
    LockFolder folder;
    auto a = NamedMutex::create("../escape/a");
    auto b = NamedMutex::create("..%2Fescape%2Fa");
    // A path-like name, its encoded look-alike and a 400-character name must each become a
    // separate file in the lock folder.
    auto c = NamedMutex::create(std::string(400, 'n'));
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(a->wait(0u), WaitResult::Acquired);
    EXPECT_EQ(b->wait(0u), WaitResult::Acquired);  // another name, another lock
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "escape"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir / "locks")) {
        EXPECT_TRUE(entry.is_regular_file());
        ++files;
    }
    // Exactly one regular file per name, and nothing outside the folder.
    EXPECT_EQ(files, 3u);
}

TEST(NamedMutex, HolderInAnotherProcessBlocksUntilItDies)
{
    LockFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the lock, reports through the pipe, then never releases it.
    if (child == 0) {
        auto held = NamedMutex::create("ASyncMutexForIpmiCommand");
        char ok = (held && held->wait() == WaitResult::Acquired) ? '1' : '0';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        for (;;)
            ::pause();  // hold it until killed
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, '1');

    auto mutex = NamedMutex::create("ASyncMutexForIpmiCommand");
    ASSERT_TRUE(mutex);
    // A 30 ms wait times out while another process holds the lock.
    EXPECT_EQ(mutex->wait(30u), WaitResult::Timeout);
    EXPECT_FALSE(mutex->held());
    bool exists = false;
    EXPECT_FALSE(NamedMutex::createExclusive("ASyncMutexForIpmiCommand", &exists));
    EXPECT_TRUE(exists);

    ::kill(child, SIGKILL);
    // Reaping the child makes sure it is gone before the next wait.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The dead holder's lock is gone: the wait succeeds at once.
    EXPECT_EQ(mutex->wait(5000u), WaitResult::Acquired);
    EXPECT_TRUE(mutex->held());
}
