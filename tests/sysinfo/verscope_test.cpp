// Verscope: the operating-system name table, the BIOS version from the SMBIOS
// record and from the firmware's properties, product name and serial number,
// and the access log under "DebugMode".
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/clock.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "verscope/verscope.h"
#include "verscope_internal.h"

namespace fs = std::filesystem;

namespace {

// Answers dmiField from the dmi map and osName from os; a missing key or an empty os reads as no
// answer.
class FakeSystemInfo final : public host::SystemInfoSource {
public:
    std::map<std::string, std::string> dmi;
    std::optional<std::string> os;
    std::optional<std::string> dmiField(const std::string& field) override
    {
        const auto it = dmi.find(field);
        if (it == dmi.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::optional<std::string> osName() override { return os; }
};

// Hands back whatever the test put in its fields. typeAsked counts productType calls, so a test
// can prove the type was never queried.
class FakeVersion final : public verscope::OsVersionSource {
public:
    std::optional<verscope::OsVersionInfo> info;
    int type = verscope::kProductServer;
    int r2 = 0;
    int typeAsked = 0;
    std::optional<verscope::OsVersionInfo> versionInfo() override { return info; }
    int productType() override
    {
        ++typeAsked;
        return type;
    }
    int serverR2Metric() override { return r2; }
};

// A temporary folder holding the registry store (CORVANE_REGISTRY) and the
// installation folder; the host's facts come from a fake.
class VerscopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds the process id and the test name, so tests running at once do not
        // share a registry or a log.
        dir_ = fs::temp_directory_path() / ("corvane-verscope-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "logs");
        // Points the registry store into the folder and installs the fake as the host's facts.
        // resetVerscopeState clears what the library kept from an earlier test.
        setenv("CORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        host::setSystemInfo(&info_);
        verscope::resetVerscopeState();
    }
    void TearDown() override
    {
        // Uninstalls the fake before the fixture that owns info_ is destroyed, and clears the
        // library state again.
        host::setSystemInfo(nullptr);
        unsetenv("CORVANE_REGISTRY");
        verscope::resetVerscopeState();
        fs::remove_all(dir_);
    }

    void enableAccessLog()
    {
        // A fatal assertion here returns only from this helper, not from the test.
        host::RegistryStore store = host::registry();
        ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
        // PathName is the folder under which accessLog reads logs/BMC_Access.txt.
        ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", dir_.string()), host::RegStatus::Ok);
        ASSERT_EQ(store.writeString(host::kCorvaneKey, "DebugMode", "1"), host::RegStatus::Ok);
        verscope::reloadAccessLog();  // the library reads the switch when it is loaded
    }
    std::string accessLog() const
    {
        // Empty when the log file does not exist.
        std::ifstream in(dir_ / "logs" / "BMC_Access.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // An SMBIOS record with `text` at offset 84, or a failing query.
    static void smbiosAnswers(std::optional<std::string> text)
    {
        verscope::setSmbiosQuery(
            [text](std::span<const uint8_t>, std::span<uint8_t> out, uint32_t& returned) {
                if (!text) {
                    return -2;
                }
                std::memset(out.data(), 0, out.size());
                std::memcpy(out.data() + verscope::kSmbiosBiosVersionOffset, text->data(),
                            std::min(text->size(), out.size() - verscope::kSmbiosBiosVersionOffset));
                returned = static_cast<uint32_t>(out.size());
                return 0;
            });
    }

    fs::path dir_;
    FakeSystemInfo info_;
};

TEST_F(VerscopeTest, WindowsNameTable)
{
    struct Case {
        uint32_t major, minor;
        int type, r2;
        const char* expected;
    };
    // Type 1 gives workstation names and types 2 or 3 server names. The R2 metric changes only the
    // 5.2 server, while the 6.1 server cases are R2 with a zero metric. 6.2 and 10.0 give only the
    // family names.
    const Case cases[] = {
        {5, 0, 3, 0, "Windows 2000"},
        {5, 1, 3, 0, "Windows XP"},
        {5, 2, 1, 1, "Windows XP"},
        {5, 2, 3, 0, "Windows Server 2003"},
        {5, 2, 2, 1, "Windows Server 2003 R2"},
        {5, 3, 1, 0, "Windows"},
        {5, 3, 3, 0, "Windows Server"},
        {6, 0, 1, 0, "Windows Vista"},
        {6, 0, 3, 0, "Windows Server 2008"},
        {6, 1, 1, 0, "Windows 7"},
        {6, 1, 3, 0, "Windows Server 2008 R2"},
        {6, 2, 1, 0, "Windows"},
        {6, 2, 2, 0, "Windows Server"},
        {10, 0, 1, 0, "Windows"},
        {10, 0, 3, 0, "Windows Server"},
        {6, 1, -16, 0, "Windows Server 2008 R2"},  // failed product-type query: not a workstation
    };
    for (const auto& c : cases) {
        FakeVersion source;
        source.type = c.type;
        source.r2 = c.r2;
        EXPECT_EQ(verscope::windowsOsName({c.major, c.minor, ""}, source), c.expected)
            << c.major << "." << c.minor << " type " << c.type;
    }
    // Major 5 with minor 0 or 1 never asks the product type.
    FakeVersion source;
    verscope::windowsOsName({5, 1, ""}, source);
    EXPECT_EQ(source.typeAsked, 0);
}

TEST_F(VerscopeTest, OsVersionFormatsNameAndServicePackAndChecksTheCapacity)
{
    FakeVersion source;
    source.info = verscope::OsVersionInfo{6, 1, "Service Pack 1"};
    source.type = verscope::kProductServer;
    // The fake is installed as the library's version source, so its info and type decide the name.
    verscope::setOsVersionSource(&source);

    const std::string expected = "Windows Server 2008 R2 Service Pack 1";
    char buffer[64];
    // Filling the buffer with 'x' first means the string comparison also proves a NUL was written
    // after the name.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(getOsVersion(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), expected);

    // Capacity equal to the name's length: no room for the NUL.
    std::memset(buffer, 'x', sizeof buffer);
    // The name is 37 characters: capacity 37 fails with -3 and leaves the buffer alone, while 38
    // succeeds.
    EXPECT_EQ(getOsVersion(buffer, static_cast<uint32_t>(expected.size())), -3);
    EXPECT_EQ(buffer[0], 'x') << "the buffer is written only on success";
    EXPECT_EQ(getOsVersion(buffer, static_cast<uint32_t>(expected.size() + 1)), 0);

    // A null buffer or zero capacity gives -2, and missing version information gives -1.
    EXPECT_EQ(getOsVersion(nullptr, 64), -2);
    EXPECT_EQ(getOsVersion(buffer, 0), -2);
    source.info.reset();
    EXPECT_EQ(getOsVersion(buffer, sizeof buffer), -1);
}

TEST_F(VerscopeTest, OsVersionOnLinuxIsTheDistributionName)
{
    // The distribution name in the fake's os is copied as it is; without it the result is -1.
    info_.os = "Debian GNU/Linux 12 (bookworm)";
    char buffer[64];
    ASSERT_EQ(getOsVersion(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Debian GNU/Linux 12 (bookworm)");
    info_.os.reset();
    EXPECT_EQ(getOsVersion(buffer, sizeof buffer), -1);
}

TEST_F(VerscopeTest, BiosVersionFromSmbiosRecordIsCutAndTerminated)
{
    smbiosAnswers("R1.23.0456");
    // The property is set to show that a working SMBIOS query wins over it.
    info_.dmi["bios_version"] = "not asked";
    char buffer[64];
    ASSERT_EQ(getBiosVersion(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "R1.23.0456");

    // A buffer shorter than the text still ends with a NUL.
    char small[6];
    // Capacity 6 keeps 5 characters and the NUL.
    std::memset(small, 'x', sizeof small);
    ASSERT_EQ(getBiosVersion(small, sizeof small), 0);
    EXPECT_STREQ(small, "R1.23");

    // A record whose text fills it to the end is bounded by the record.
    smbiosAnswers(std::string(400, 'A'));
    char large[512];
    ASSERT_EQ(getBiosVersion(large, sizeof large), 0);
    // 400 bytes fill the record from the offset to its end, so there is no NUL inside the record.
    // The copied length is therefore the record size minus the offset.
    EXPECT_EQ(std::strlen(large), verscope::kSmbiosRecordSize - verscope::kSmbiosBiosVersionOffset);
}

TEST_F(VerscopeTest, BiosVersionThroughTheTransportsSmbiosQuery)
{
    host::ScopedVirtualClock clock;  // the SMBIOS device retries 500 ms apart
    // No query is installed, so the version comes through the fake's bios_version field; removing
    // the field makes the call fail with -1.
    info_.dmi["bios_version"] = "U46 v2.70";
    char buffer[64];
    ASSERT_EQ(getBiosVersion(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "U46 v2.70");
    info_.dmi.clear();
    EXPECT_EQ(getBiosVersion(buffer, sizeof buffer), -1);
}

TEST_F(VerscopeTest, BiosVersionFallsBackToTheFirmwareProperty)
{
    smbiosAnswers(std::nullopt);
    struct Case {
        const char* property;
        uint32_t capacity;
        const char* expected;
    };
    // The result is the text after the first "BIOS Version " marker, or the whole text without
    // one, cut to capacity minus one; capacity 4 keeps "1.2" and the NUL.
    const Case cases[] = {
        {"Vendor BIOS Version 1.2", 64, "1.2"},
        {"R1.05", 64, "R1.05"},                                       // no marker: the whole text
        {"A BIOS Version B BIOS Version C", 64, "B BIOS Version C"},  // after the first marker
        {"Vendor BIOS Version 1.2.3456", 4, "1.2"},                   // cut, and terminated
    };
    for (const auto& c : cases) {
        info_.dmi["bios_version"] = c.property;
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(getBiosVersion(buffer, c.capacity), 0) << c.property;
        EXPECT_STREQ(buffer, c.expected) << c.property;
    }
}

TEST_F(VerscopeTest, BiosVersionFailsWhenNeitherSourceAnswers)
{
    enableAccessLog();
    smbiosAnswers(std::nullopt);
    char buffer[16] = "untouched";
    // The buffer stays as it was, and invalid arguments give -2 for this call.
    EXPECT_EQ(getBiosVersion(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_NE(accessLog().find("[ERROR] GetBiosVersion() : "), std::string::npos);
    EXPECT_NE(accessLog().find("== getWin32_BIOS () errort!! =="), std::string::npos);
    EXPECT_EQ(getBiosVersion(nullptr, 16), -2);
    EXPECT_EQ(getBiosVersion(buffer, 0), -2);
}

TEST_F(VerscopeTest, ProductNameAndSerialNumberCopyAtMostCapacityLessOne)
{
    info_.dmi["product_serial"] = "ABCDEFGHIJ0123456789";  // 20 characters
    info_.dmi["product_name"] = "Server X100";
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    // Capacity 10 keeps the first 9 of the 20 characters and a NUL.
    ASSERT_EQ(getSerialNumber(buffer, 10), 0);
    EXPECT_STREQ(buffer, "ABCDEFGHI");
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Server X100");
}

TEST_F(VerscopeTest, ProductNameAndSerialNumberFailuresAndTheirLogLines)
{
    enableAccessLog();
    char buffer[16] = "untouched";
    // With no DMI fields, both calls fail with -1. Unlike the BIOS and OS calls, a null buffer or
    // zero capacity also gives -1 here.
    EXPECT_EQ(getProductName(buffer, sizeof buffer), -1);
    EXPECT_EQ(getSerialNumber(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(getProductName(nullptr, 16), -1);
    EXPECT_EQ(getProductName(buffer, 0), -1);
    EXPECT_EQ(getSerialNumber(nullptr, 16), -1);
    EXPECT_EQ(getSerialNumber(buffer, 0), -1);

    const std::string log = accessLog();
    // Each line only has to appear somewhere in the log; find checks neither order nor count.
    for (const char* line : {
             "== getProductName() start!! ==",
             "[ERROR] GetSystemProductName() : ",
             "== getWin32_ComputerSystemProduct () Retry out!! ==",
             "== getProductName() end!! ==",
             "[ERROR] getSerialNumber() : ",
             "== getWin32_BIOS () Retry out!! ==",
             "== getGUID() para_error1 end!! ==",
             "== getGUID() para_error2 end!! ==",
             "== getSerialNumber() para_error1 end!! ==",
             "== getSerialNumber() para_error2 end!! ==",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(VerscopeTest, AccessLogOnlyWhenDebugModeIsOneAtLoad)
{
    // The product name stays available throughout, so each call succeeds and only the log file's
    // existence changes.
    info_.dmi["product_name"] = "Server X100";
    char buffer[32];
    // No registry values at all: nothing is written.
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    EXPECT_FALSE(fs::exists(dir_ / "logs" / "BMC_Access.txt"));

    enableAccessLog();
    // DebugMode "0", read at a reload, keeps the log off even though PathName is set.
    ASSERT_EQ(host::registry().writeString(host::kCorvaneKey, "DebugMode", "0"), host::RegStatus::Ok);
    verscope::reloadAccessLog();
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    EXPECT_FALSE(fs::exists(dir_ / "logs" / "BMC_Access.txt"));

    // The switch is read at load, not for every line: turning it on later
    // changes nothing until the library reads its settings again.
    ASSERT_EQ(host::registry().writeString(host::kCorvaneKey, "DebugMode", "1"), host::RegStatus::Ok);
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    EXPECT_FALSE(fs::exists(dir_ / "logs" / "BMC_Access.txt"));

    verscope::reloadAccessLog();
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    const std::string log = accessLog();
    // The entry after " : " must end with a newline.
    EXPECT_NE(log.find(" : == getWin32_ComputerSystemProduct () success end!! ==\n"), std::string::npos);

    // Nor does turning it off stop the log of a loaded library.
    ASSERT_EQ(host::registry().writeString(host::kCorvaneKey, "DebugMode", "0"), host::RegStatus::Ok);
    ASSERT_EQ(getProductName(buffer, sizeof buffer), 0);
    // A longer log than before shows that lines are still appended after DebugMode was set to 0.
    EXPECT_GT(accessLog().size(), log.size());
}

}  // namespace
