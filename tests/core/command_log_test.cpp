// The core log: line format with the virtual clock's time, the request and
// response dumps, rotation at 10000 lines, the log path and line counting.
#include "command_fixture.h"

namespace coretest {
namespace {

class LogTest : public CoreTest {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        CoreTest::SetUp();
    }
};

TEST_F(LogTest, LineCarriesLocalTimeFunctionLineAndMessage)
{
    corvane::writeLog("someFunction", 123, "a message");
    corvane::writeLogf("other", 7, "value %d", 42);
    EXPECT_EQ(logText(), "2026/01/01 00:00:00 : someFunction(123) : a message\n"
                         "2026/01/01 00:00:00 : other(7) : value 42\n");
    // The time comes from the process clock.
    clock_->sleepMs(61000);
    corvane::writeLog("f", 1, "later");
    EXPECT_NE(logText().find("2026/01/01 00:01:01 : f(1) : later\n"), std::string::npos);
}

TEST_F(LogTest, BannerNamesTheFunction)
{
    simulate("standard");
    uint8_t id = 0;
    ASSERT_EQ(getDeviceID(&id), 0);
    EXPECT_TRUE(std::regex_search(
        logText(), std::regex(R"( : getDeviceID\(\d+\) : \*\*\*\*\* getDeviceID\(\) \*\*\*\*\*\n)")))
        << logText();
}

TEST_F(LogTest, RequestAndResponseDumpsOnlyWhenEnabled)
{
    serve([](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        response = {request[0], request[1], 0x00, 0xAB};
        return true;
    });
    send({0x18, 0x01});
    EXPECT_EQ(logText().find("putDataLog"), std::string::npos);
    corvane::setDataLogEnabled(true);
    send({0x18, 0x01});
    corvane::setDataLogEnabled(false);
    EXPECT_EQ(logCount("    Input size  = 02 : 18 01 "), 1) << logText();
    EXPECT_EQ(logCount("    Output size = 04 : 18 01 00 AB "), 1) << logText();
    EXPECT_TRUE(std::regex_search(logText(), std::regex(R"( : putDataLog\(\d+\) :     Input size)")));
}

TEST_F(LogTest, RotatesAfter10000LinesToOld)
{
    {
        std::ofstream out(logPath());
        for (int i = 0; i < 10000; ++i)
            out << "line " << i << "\n";
    }
    ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    corvane::writeLog("f", 1, "fresh");
    const fs::path old = logPath().string() + ".old";
    ASSERT_TRUE(fs::exists(old));
    EXPECT_EQ(getLineCount(old.c_str()), 10000);
    EXPECT_EQ(logText(), "2026/01/01 00:00:00 : f(1) : fresh\n");
    // The count starts again: the next line is appended.
    corvane::writeLog("f", 2, "next");
    EXPECT_EQ(getLineCount(logPath().c_str()), 2);

    // Written lines count towards the next rotation.
    for (int i = 0; i < 9998; ++i)
        corvane::writeLog("f", 3, "x");
    EXPECT_EQ(getLineCount(logPath().c_str()), 10000);
    corvane::writeLog("f", 4, "after");
    EXPECT_EQ(getLineCount(logPath().c_str()), 1);
    EXPECT_EQ(getLineCount(old.c_str()), 10000);
}

TEST_F(LogTest, FailedCopyStillStartsAFreshLog)
{
    // The ".old" name is taken by a folder: the copy fails, the log is
    // still truncated and the count starts again.
    fs::create_directories(logPath().string() + ".old");
    {
        std::ofstream out(logPath());
        for (int i = 0; i < 10000; ++i)
            out << "line\n";
    }
    ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    EXPECT_EQ(backup_log(), -1);
    corvane::writeLog("f", 1, "one");
    corvane::writeLog("f", 2, "two");
    EXPECT_EQ(getLineCount(logPath().c_str()), 2);
}

TEST_F(LogTest, LogPathAndLineCount)
{
    // Too long a path is refused and the previous one stays.
    const std::string tooLong(257, 'a');
    EXPECT_EQ(setLogFilePath(tooLong.c_str()), -1);
    EXPECT_EQ(setLogFilePath(nullptr), -1);
    corvane::writeLog("f", 1, "still here");
    EXPECT_EQ(logCount("still here"), 1);

    EXPECT_EQ(getLineCount((dir_ / "missing").c_str()), 0);
    EXPECT_EQ(getLineCount(nullptr), 0);
    const fs::path partial = dir_ / "partial.txt";
    {
        std::ofstream out(partial);
        out << std::string(700, 'x') << "\nshort\nno newline";
    }
    EXPECT_EQ(getLineCount(partial.c_str()), 3);

    // Without a log path nothing is written anywhere.
    corvane::resetCoreState();
    corvane::writeLog("f", 1, "nowhere");
    EXPECT_EQ(logCount("nowhere"), 0);
}

TEST_F(LogTest, TheLogFileIsFollowedWhenRemovedReplacedOrWrittenByAnotherWriter)
{
    corvane::writeLog("f", 1, "first");
    // Another process appends between two of our lines: both stay, in order.
    {
        std::ofstream other(logPath(), std::ios::app);
        other << "another writer\n";
    }
    corvane::writeLog("f", 2, "second");
    EXPECT_EQ(logText(),
              "2026/01/01 00:00:00 : f(1) : first\nanother writer\n2026/01/01 00:00:00 : f(2) : second\n");

    // Removed: the next line starts a new file at the same path.
    fs::remove(logPath());
    corvane::writeLog("f", 3, "after removal");
    EXPECT_EQ(logText(), "2026/01/01 00:00:00 : f(3) : after removal\n");

    // Replaced by another file: the next line goes to the new one.
    const fs::path replacement = dir_ / "replacement.txt";
    {
        std::ofstream out(replacement);
        out << "new file\n";
    }
    fs::rename(replacement, logPath());
    corvane::writeLog("f", 4, "after replacement");
    EXPECT_EQ(logText(), "new file\n2026/01/01 00:00:00 : f(4) : after replacement\n");

    // A new path takes effect at once.
    const fs::path second = dir_ / "second-log.txt";
    ASSERT_EQ(setLogFilePath(second.c_str()), 0);
    corvane::writeLog("f", 5, "elsewhere");
    EXPECT_EQ(logCount("elsewhere"), 0);
    std::ifstream in(second);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "2026/01/01 00:00:00 : f(5) : elsewhere\n");
}

TEST_F(LogTest, LongMessagesAreCut)
{
    const std::string message(5000, 'm');
    corvane::writeLog("f", 1, message.c_str());
    const std::string log = logText();
    EXPECT_EQ(log, "2026/01/01 00:00:00 : f(1) : " + std::string(2048, 'm') + "\n");
}

}  // namespace
}  // namespace coretest
