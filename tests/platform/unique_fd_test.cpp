// The owners of descriptors and streams: closed once, at the owner's end or
// when replaced, never copied.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <type_traits>

#include "host/ipmi_endpoint.h"
#include "host/named_mutex.h"
#include "host/unique_fd.h"
#include "support.h"

// Copying is ruled out at compile time, so each descriptor or stream has exactly one owner; only
// moves transfer it.
static_assert(!std::is_copy_constructible_v<host::UniqueFd> && !std::is_copy_assignable_v<host::UniqueFd>);
static_assert(!std::is_copy_constructible_v<host::UniqueFile> &&
              !std::is_copy_assignable_v<host::UniqueFile>);
// Classes that own a descriptor cannot be copied.
static_assert(!std::is_copy_constructible_v<host::IpmiConnection>);
static_assert(!std::is_copy_constructible_v<host::KernelIpmiEndpoint>);
static_assert(!std::is_copy_constructible_v<host::NamedMutex>);

namespace {

// F_GETFD fails on a descriptor number that is not open, which makes it a test of whether a close
// happened.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

}  // namespace

TEST(UniqueFd, ClosesOnceWhenItsLastOwnerEndsOrReplacesIt)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int readFd = fds[0];
    const int writeFd = fds[1];
    {
        host::UniqueFd read(readFd);
        host::UniqueFd moved(std::move(read));
        // A moved-from owner holds nothing and converts to false.
        EXPECT_FALSE(read);
        EXPECT_EQ(moved.get(), readFd);
        host::UniqueFd assigned;
        assigned = std::move(moved);
        // Two moves later the read end is still open, since moving never closes.
        EXPECT_TRUE(isOpen(readFd));

        host::UniqueFd write(writeFd);
        // Resetting to the descriptor already held must not close it first.
        write.reset(write.get());  // holding the same descriptor again keeps it open
        EXPECT_TRUE(isOpen(writeFd));
        EXPECT_TRUE(write.close());
        EXPECT_FALSE(isOpen(writeFd));
        // Closing when nothing is held reports success.
        EXPECT_TRUE(write.close());  // nothing held: nothing to report
    }
    // The owner assigned last ended with the block and closed the read end.
    EXPECT_FALSE(isOpen(readFd));

    ASSERT_EQ(::pipe(fds), 0);
    host::UniqueFd kept(fds[0]);
    // release hands the descriptor back without closing it, so the test must close it itself.
    const int released = kept.release();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(isOpen(released));
    ::close(released);
    host::UniqueFd replaced(fds[1]);
    // reset with no argument closes what was held.
    replaced.reset();
    EXPECT_FALSE(isOpen(fds[1]));
}

TEST(UniqueFile, FlushesAndClosesAtItsEnd)
{
    testsupport::TempDir dir;
    const std::string path = dir / "written.txt";
    {
        host::UniqueFile file(std::fopen(path.c_str(), "w"));
        ASSERT_TRUE(file);
        // The text stays in the stream's buffer until the owner closes it.
        std::fputs("kept", file.get());
        host::UniqueFile moved(std::move(file));
        EXPECT_FALSE(file);
    }
    // The moved-to owner ended with the block, flushing and closing the stream, so the text
    // reached the file.
    EXPECT_EQ(testsupport::readFile(path), "kept");

    host::UniqueFile file(std::fopen(path.c_str(), "a"));
    std::fputs(" and more", file.get());
    // close reports success and leaves the owner empty.
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file);
    EXPECT_EQ(testsupport::readFile(path), "kept and more");
}
