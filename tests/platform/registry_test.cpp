/*
 * Exercises RegistryStore, a text file of bracketed key lines followed by quoted value lines that
 * is read and written like the registry. Reads match key and value names without regard to case,
 * and a key also exists when it is only the parent of a listed key. Writes replace a value in
 * place or add it to its own key's section, keep comments, replace the file without leaving a
 * temporary file behind and keep its permissions. A file that fails to parse makes every call
 * answer Malformed and is never rewritten. The process-wide store is chosen by CORVANE_REGISTRY,
 * and installFolder reads PathName through it.
 */
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/registry.h"
#include "support.h"

using host::RegistryStore;
using host::RegStatus;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// A long key path used for the section that holds the DWORD values.
const std::string kRas = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters";

// Builds a file with a comment line, a blank line and two sections; dword:0000012c is 1*256 + 2*16
// + 12 = 300, which the reads below check.
std::string sampleStore()
{
    return "; written by the installer\n"
           "[SOFTWARE\\VYR\\CORVANE]\n"
           "\"PathName\"=\"/opt/corvane\"\n"
           "\"DebugMode\"=\"0\"\n"
           "\n"
           "[" +
           kRas +
           "]\n"
           "\"WDTEnable\"=dword:00000001\n"
           "\"WDTTimeout\"=dword:0000012c\n";
}

// Gives bare file names in whatever order the iterator yields; with a single expected entry the
// order does not matter.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Keeps only the permission bits, including setuid, setgid and sticky; if stat fails the zeroed
// struct makes this 0.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(RegistryStore, ReadsTheDocumentedFormatIgnoringCase)
{
    TempDir dir;
    writeFile(dir / "registry", sampleStore());
    RegistryStore store(dir / "registry");

    // Both key and value are given in lower case and still match the upper- and mixed-case names
    // in the file.
    EXPECT_EQ(store.readString("software\\vyr\\corvane", "pathname"), "/opt/corvane");
    uint32_t value = 0;
    EXPECT_EQ(store.readDword(kRas, "WDTTimeout", value), RegStatus::Ok);
    EXPECT_EQ(value, 300u);
    // A parent of a listed key exists too, as in the registry.
    EXPECT_EQ(store.keyExists("SOFTWARE\\VYR"), RegStatus::Ok);
    // "SOFTWARE\\VY" is a prefix of the text but not a whole path component, so it names no key.
    EXPECT_EQ(store.keyExists("SOFTWARE\\VY"), RegStatus::KeyNotFound);
}

TEST(RegistryStore, WritesRoundTripAndKeepTheRestOfTheFile)
{
    TempDir dir;
    writeFile(dir / "registry", sampleStore());
    RegistryStore store(dir / "registry");

    // Holds a quote, a backslash, a newline and a tab, each of which must be escaped on write and
    // restored on read.
    const std::string tricky = "a \"quoted\" C:\\path\nsecond line\ttab";
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "Note", tricky), RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "DEBUGMODE", "1"), RegStatus::Ok);
    ASSERT_EQ(store.writeDword(kRas, "WDTEnable", 0xFFFFFFFFu), RegStatus::Ok);

    EXPECT_EQ(store.readString(host::kCorvaneKey, "Note"), tricky);
    EXPECT_EQ(store.readString(host::kCorvaneKey, "DebugMode"), "1");
    uint32_t value = 0;
    EXPECT_EQ(store.readDword(kRas, "WDTEnable", value), RegStatus::Ok);
    EXPECT_EQ(value, 0xFFFFFFFFu);

    const std::string text = readFile(dir / "registry");
    EXPECT_EQ(text.rfind("; written by the installer\n", 0), 0u) << text;      // comment kept in place
    EXPECT_NE(text.find("\"DebugMode\"=\"1\"\n"), std::string::npos) << text;  // replaced in place
    EXPECT_EQ(text.find("\"DebugMode\"=\"0\""), std::string::npos) << text;
    // A DWORD is written back as eight lowercase hexadecimal digits.
    EXPECT_NE(text.find("\"WDTEnable\"=dword:ffffffff\n"), std::string::npos) << text;
    // The new value went into its own key's section, before the next key.
    EXPECT_LT(text.find("\"Note\"="), text.find("[" + kRas + "]")) << text;
}

TEST(RegistryStore, CreateKeyMakesFolderAndFileThenValuesFollow)
{
    TempDir dir;
    // Neither the etc nor the corvane folder exists yet, so creation has to make both.
    const std::string path = dir / "etc/corvane/registry";
    RegistryStore store(path);
    EXPECT_EQ(store.keyExists(host::kCorvaneKey), RegStatus::KeyNotFound);  // no file yet
    // Writing a value under a key that is not there fails with KeyNotFound and creates no file.
    EXPECT_EQ(store.writeString(host::kCorvaneKey, "PathName", "/x"), RegStatus::KeyNotFound);
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(store.createKey(host::kCorvaneKey), RegStatus::Ok);
    ASSERT_EQ(store.createKey(host::kCorvaneKey), RegStatus::Ok);  // again: no second section
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", "/opt/corvane"), RegStatus::Ok);
    EXPECT_EQ(readFile(path), "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"/opt/corvane\"\n");
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST(RegistryStore, AtomicWriteKeepsPermissionsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir / "registry";
    writeFile(path, sampleStore());
    ::chmod(path.c_str(), 0600);
    RegistryStore store(path);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(store.writeDword(kRas, "WDTTimeout", static_cast<uint32_t>(i)), RegStatus::Ok);
    // After five replacements the folder holds only the store itself, so no temporary file was
    // left behind.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"registry"});
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(RegistryStore, ReadFailuresAreThoseOfTheRegistry)
{
    TempDir dir;
    writeFile(dir / "registry", sampleStore());
    RegistryStore store(dir / "registry");
    std::array<char, 64> buf{};

    // A missing key and a missing value give different statuses.
    EXPECT_EQ(store.readString("SOFTWARE\\Other", "PathName", buf), RegStatus::KeyNotFound);
    EXPECT_EQ(store.readString(host::kCorvaneKey, "Missing", buf), RegStatus::ValueNotFound);
    // A DWORD is not a string and a string is not a DWORD.
    EXPECT_EQ(store.readString(kRas, "WDTEnable", buf), RegStatus::ValueNotFound);
    uint32_t value = 7;
    EXPECT_EQ(store.readDword(host::kCorvaneKey, "PathName", value), RegStatus::ValueNotFound);
    // A failed readDword leaves the caller's value as it was.
    EXPECT_EQ(value, 7u);
    // A store whose file does not exist reports the key as missing rather than any file error.
    EXPECT_EQ(RegistryStore(dir / "none").readDword(kRas, "WDTEnable", value), RegStatus::KeyNotFound);
    // The statuses map to the numeric error codes the Windows registry functions use.
    EXPECT_EQ(host::regErrorCode(RegStatus::KeyNotFound), 2);
    EXPECT_EQ(host::regErrorCode(RegStatus::MoreData), 234);
}

TEST(RegistryStore, StringMustFitWithItsTerminator)
{
    TempDir dir;
    writeFile(dir / "registry", sampleStore());  // "/opt/corvane": 12 characters
    RegistryStore store(dir / "registry");

    // 13 bytes is the 12 characters of "/opt/corvane" plus the terminator.
    std::array<char, 13> exact{};
    size_t length = 0;
    EXPECT_EQ(store.readString(host::kCorvaneKey, "PathName", exact, &length), RegStatus::Ok);
    EXPECT_STREQ(exact.data(), "/opt/corvane");
    // The length reported counts the terminator, both when the copy succeeds and when it fails.
    EXPECT_EQ(length, 13u);

    std::array<char, 12> small;
    small.fill('#');
    length = 0;
    EXPECT_EQ(store.readString(host::kCorvaneKey, "PathName", small, &length), RegStatus::MoreData);
    EXPECT_EQ(length, 13u);
    // On MoreData the buffer is left as it was; no partial copy is made.
    EXPECT_EQ(std::string(small.data(), small.size()), std::string(12, '#'));  // nothing copied
    // An empty buffer cannot hold even the terminator, so it also answers MoreData.
    EXPECT_EQ(store.readString(host::kCorvaneKey, "PathName", std::span<char>()), RegStatus::MoreData);
}

TEST(RegistryStore, MalformedFileIsReportedAndNeverRewritten)
{
    const std::string cases[] = {
        "\"PathName\"=\"/opt\"\n",                                     // value before any key
        "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"/opt\n",             // unterminated string
        "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=/opt\n",               // unquoted value
        "[SOFTWARE\\VYR\\CORVANE]\n\"WDT\"=dword:123456789\n",         // nine hex digits
        "[SOFTWARE\\VYR\\CORVANE]\n\"WDT\"=dword:\n",                  // no digits
        "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"C:\\opt\"\n",        // unknown escape
        "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"/opt\" trailing\n",  // text after the value
        "[]\n",                                                        // empty key
        "[SOFTWARE\\VYR\\CORVANE\n",                                   // unclosed key
        "[SOFTWARE\\VYR\\CORVANE]\njust words\n",                      // not a value line
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        TempDir dir;
        writeFile(dir / "registry", content);
        RegistryStore store(dir / "registry");
        std::array<char, 64> buf{};
        uint32_t value = 0;
        // The key is present in most of these files, yet even keyExists refuses to answer from a
        // file that does not parse.
        EXPECT_EQ(store.keyExists(host::kCorvaneKey), RegStatus::Malformed);
        EXPECT_EQ(store.readString(host::kCorvaneKey, "PathName", buf), RegStatus::Malformed);
        EXPECT_EQ(store.readDword(host::kCorvaneKey, "WDT", value), RegStatus::Malformed);
        EXPECT_EQ(store.writeString(host::kCorvaneKey, "PathName", "/x"), RegStatus::Malformed);
        // Creating an unrelated key is refused too, since it would rewrite the whole file.
        EXPECT_EQ(store.createKey("SOFTWARE\\New"), RegStatus::Malformed);
        // The file must come back byte for byte as it was written.
        EXPECT_EQ(readFile(dir / "registry"), content);
    }
}

TEST(RegistryStore, BadArgumentsChangeNothing)
{
    TempDir dir;
    writeFile(dir / "registry", sampleStore());
    RegistryStore store(dir / "registry");
    // A value with an embedded NUL is refused.
    EXPECT_EQ(store.writeString(host::kCorvaneKey, "PathName", std::string("a\0b", 3)),
              RegStatus::InvalidArgument);
    EXPECT_EQ(store.createKey(""), RegStatus::InvalidArgument);
    // A key name containing a newline is refused, as is an empty one.
    EXPECT_EQ(store.createKey("SOFTWARE\nX"), RegStatus::InvalidArgument);
    EXPECT_EQ(readFile(dir / "registry"), sampleStore());
}

TEST(RegistryStore, ProcessStoreFollowsTheEnvironment)
{
    TempDir dir;
    {
        // The inner scope ends before the next check, so the variable is restored between the two
        // lookups.
        testsupport::ScopedEnv env("CORVANE_REGISTRY", dir / "reg");
        EXPECT_EQ(host::registry().filePath(), dir / "reg");
    }
    testsupport::ScopedEnv env("CORVANE_REGISTRY", std::nullopt);
    // With the variable unset the process store falls back to the fixed system path.
    EXPECT_EQ(host::registry().filePath(), "/etc/corvane/registry");
}

TEST(InstallFolder, ReadFromPathNameWithinItsBound)
{
    TempDir dir;
    testsupport::ScopedEnv env("CORVANE_REGISTRY", dir / "registry");
    std::string folder = "stale";
    // installFolder reads through the process store named by the variable; with no file it answers
    // KeyNotFound and clears the output.
    EXPECT_EQ(host::installFolder(folder), RegStatus::KeyNotFound);  // no store at all
    EXPECT_EQ(folder, "");

    RegistryStore store(dir / "registry");
    ASSERT_EQ(store.createKey(host::kCorvaneKey), RegStatus::Ok);
    EXPECT_EQ(host::installFolder(folder), RegStatus::ValueNotFound);

    // "/" plus kMaxInstallFolder - 1 characters makes exactly kMaxInstallFolder characters, the
    // most installFolder accepts.
    const std::string longest = "/" + std::string(host::kMaxInstallFolder - 1, 'f');
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", longest), RegStatus::Ok);
    EXPECT_EQ(host::installFolder(folder), RegStatus::Ok);
    EXPECT_EQ(folder, longest);

    // One character more is refused, not cut.
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", longest + "f"), RegStatus::Ok);
    EXPECT_EQ(host::installFolder(folder), RegStatus::MoreData);
    EXPECT_EQ(folder, "");

    // An unquoted value makes the file malformed, which installFolder passes on as its status.
    writeFile(dir / "registry", "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=/opt\n");
    EXPECT_EQ(host::installFolder(folder), RegStatus::Malformed);
}
