#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/process.h"
#include "host/unique_fd.h"
#include "support.h"

using testsupport::TempDir;

TEST(RunProcess, RunsInTheWorkingFolderAndReportsTheExitStatus)
{
    TempDir dir;
    auto result = host::runProcess({"/bin/sh", "-c", "pwd > where.txt; exit 7"}, dir.path());
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_EQ(testsupport::readFile(dir / "where.txt"),
              std::filesystem::canonical(dir.path()).string() + "\n");

    // Looked up in PATH; killed by a signal gives 128 + its number.
    result = host::runProcess({"sh", "-c", "kill -9 $$"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 128 + 9);
}

// The one test that waits for real: the bound is real time on purpose (a
// virtual clock must not cut a real program short), 200 ms here and as long
// again for the grace period.
TEST(RunProcess, AProgramThatDoesNotEndIsStoppedWithItsWholeGroup)
{
    // A shell and a child of its own, both ignoring SIGTERM and never
    // ending; each holds the write end of a pipe, whose read end therefore
    // sees its end only when every one of them is gone.
    TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    host::UniqueFd readEnd(fds[0]);
    host::UniqueFd writeEnd(fds[1]);
    ASSERT_EQ(::fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC), 0);

    auto result = host::runProcess(
        {"/bin/sh", "-c",
         "trap '' TERM; exec >/dev/null 2>&1; echo $$ > group; sleep 1000 & while :; do sleep 1000; done"},
        dir.path(), 200);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 128 + SIGKILL);

    writeEnd.reset();
    pollfd p{readEnd.get(), POLLIN, 0};
    const bool groupGone = ::poll(&p, 1, 10000) == 1;
    if (!groupGone) {
        // Do not leave the failed test's processes behind.
        const int group = std::atoi(testsupport::readFile(dir / "group").c_str());
        if (group > 1)
            ::kill(-group, SIGKILL);
    }
    ASSERT_TRUE(groupGone) << "a member of the program's group was still running";
    char byte = 0;
    EXPECT_EQ(::read(readEnd.get(), &byte, 1), 0);
}

TEST(RunProcess, ProgramOrFolderThatCannotBeUsedIsNotStarted)
{
    TempDir dir;
    auto missing = host::runProcess({dir / "no-such-program"}, dir.path());
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);

    auto noFolder = host::runProcess({"/bin/sh", "-c", "touch made.txt"}, dir / "no-such-folder");
    EXPECT_FALSE(noFolder.started);
    EXPECT_FALSE(std::filesystem::exists(dir / "made.txt"));

    EXPECT_FALSE(host::runProcess({}).started);
}

TEST(IsProcessRunning, MatchesCommandNameOrProgramBaseName)
{
    TempDir proc;
    testsupport::writeFile(proc / "55/comm", "bash\n");
    testsupport::writeFile(proc / "55/cmdline", std::string("-bash\0", 6));
    // comm is cut at 15 characters; the full name comes from cmdline.
    testsupport::writeFile(proc / "1234/comm", "explorer-with-a\n");
    testsupport::writeFile(proc / "1234/cmdline",
                           std::string("/usr/bin/explorer-with-a-long-name\0--flag\0", 43));
    testsupport::writeFile(proc / "self/comm", "ghost\n");  // not a process directory

    EXPECT_TRUE(host::isProcessRunning("bash", proc.path()));
    EXPECT_TRUE(host::isProcessRunning("explorer-with-a-long-name", proc.path()));
    EXPECT_FALSE(host::isProcessRunning("explorer", proc.path()));
    EXPECT_FALSE(host::isProcessRunning("ghost", proc.path()));
    EXPECT_FALSE(host::isProcessRunning("", proc.path()));
    EXPECT_FALSE(host::isProcessRunning("bash", proc / "missing"));
    EXPECT_TRUE(host::isProcessRunning("platform_tests"));  // this very program, in the real /proc
}
