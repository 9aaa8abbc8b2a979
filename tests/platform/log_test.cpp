/*
 * Checks the BMC access log. The registry decides whether logging is on and where the file goes.
 * Each appended line starts with the local time taken from a virtual clock. Formatted messages are
 * cut to a fixed length. writeStore builds the registry key each case needs, UtcTime pins the time
 * zone so expected timestamps are exact, and appendFormatted passes a variadic argument list to
 * the va_list form of the logger.
 */
#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/log.h"
#include "host/registry.h"
#include "support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// A registry holding the system's key with the given values.
void writeStore(const std::string& path, const std::optional<std::string>& debugMode,
                const std::string& pathName)
{
    // Rewrites PathName on each call and adds DebugMode only when given, so an absent value is a
    // separate case from an empty one.
    host::RegistryStore store(path);
    ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", pathName), host::RegStatus::Ok);
    if (debugMode) {
        ASSERT_EQ(store.writeString(host::kCorvaneKey, "DebugMode", *debugMode), host::RegStatus::Ok);
    }
}

class UtcTime {
public:
    // Sets TZ to UTC and makes the C library reread it, so local time equals the virtual clock's
    // UTC time.
    UtcTime() : env_("TZ", std::string("UTC")) { ::tzset(); }
    ~UtcTime() { ::tzset(); }

private:
    ScopedEnv env_;
};

}  // namespace

TEST(AccessLog, OnlyWhenDebugModeIsExactlyOne)
{
    struct Case {
        std::optional<std::string> debugMode;
        bool on;
    };
    // Only the exact string 1 turns logging on; a trailing space or a longer number does not.
    const Case cases[] = {{std::nullopt, false}, {"0", false},  {"", false},
                          {"1 ", false},         {"11", false}, {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debugMode.value_or("(absent)"));
        TempDir dir;
        ScopedEnv env("CORVANE_REGISTRY", dir / "registry");
        writeStore(dir / "registry", c.debugMode, "/opt/corvane");
        // The log path is PathName followed by /logs/BMC_Access.txt.
        EXPECT_EQ(host::accessLogPathFromRegistry(), c.on ? "/opt/corvane/logs/BMC_Access.txt" : "");
    }
    TempDir dir;
    ScopedEnv env("CORVANE_REGISTRY", dir / "missing");
    EXPECT_EQ(host::accessLogPathFromRegistry(), "");  // no key: the log stays off
}

TEST(AccessLog, ValuesLongerThanTheirBufferAreRefused)
{
    TempDir dir;
    ScopedEnv env("CORVANE_REGISTRY", dir / "registry");
    // 299 characters; with the 20-character /logs/BMC_Access.txt appended, the full path is 319.
    const std::string fits = "/" + std::string(298, 'p');  // the longest installation folder
    writeStore(dir / "registry", "1", fits);
    EXPECT_EQ(host::accessLogPathFromRegistry(), fits + "/logs/BMC_Access.txt");
    // One character more and the value is refused outright rather than cut.
    writeStore(dir / "registry", "1", fits + "p");
    EXPECT_EQ(host::accessLogPathFromRegistry(), "");
}

TEST(AccessLog, LinesCarryTheLocalTimeAndAreAppended)
{
    UtcTime utc;
    host::ScopedVirtualClock clock;  // 2026-01-01 00:00:00, a Thursday
    TempDir dir;
    const std::string path = dir / "BMC_Access.txt";
    host::appendAccessLogLine(path, "first");
    // Advances the virtual clock 61 s, so the second line reads 00:01:01.
    clock->sleepMs(61 * 1000);
    host::appendAccessLogLine(path, "second");
    EXPECT_EQ(testsupport::readFile(path),
              "Thu Jan  1 00:00:00 2026 : first\nThu Jan  1 00:01:01 2026 : second\n");

    host::appendAccessLogLine("", "nowhere");  // logging off: nothing happens
    EXPECT_EQ(host::formatLocalTime("%Y/%m/%d %H:%M:%S"), "2026/01/01 00:01:01");
}

namespace {

// Lets the compiler check the arguments against the format as it would for printf.
void appendFormatted(const std::string& path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatted(const std::string& path, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    host::appendAccessLogLineV(path, format, args);
    va_end(args);
}

}  // namespace

TEST(AccessLog, FormattedLinesAreCutAt1023Bytes)
{
    UtcTime utc;
    host::ScopedVirtualClock clock;
    TempDir dir;
    const std::string path = dir / "BMC_Access.txt";
    appendFormatted(path, "%s : %d", "value", 42);
    // 2000 characters of text, of which only the first 1023 reach the line after the timestamp.
    appendFormatted(path, "%s", std::string(2000, 'x').c_str());
    appendFormatted("", "%s", "nowhere");  // logging off: nothing happens
    EXPECT_EQ(testsupport::readFile(path), "Thu Jan  1 00:00:00 2026 : value : 42\n"
                                           "Thu Jan  1 00:00:00 2026 : " +
                                               std::string(1023, 'x') + "\n");
}
