/*
 * Tests the host's system facts. LinuxSystemInfo reads DMI fields under a given root, trimming
 * trailing white space and treating an empty or missing field as unknown, and refuses names that
 * climb out of the DMI folder; forThisHost takes the DMI folder from kDmiFolderVariable when it is
 * set and not empty, while the operating system name is still read from "/". osName comes from
 * os-release, userLcid from the first non-empty locale variable, and smbiosQuery builds a record
 * from the BIOS version of whichever source setSystemInfo installed.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "host/devices.h"
#include "host/system_info.h"
#include "host/version.h"
#include "support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(LinuxSystemInfo, ReadsDmiFieldsBelowItsRoot)
{
    TempDir root;
    // Trailing spaces and the newline are trimmed off the value.
    writeFile(root / "sys/class/dmi/id/bios_version", "R1.2.3  \n");
    // A field holding only a newline trims to nothing and so is reported as unknown.
    writeFile(root / "sys/class/dmi/id/product_name", "\n");
    writeFile(root / "secret", "not DMI");
    host::LinuxSystemInfo info(root.path());
    EXPECT_EQ(info.dmiField("bios_version"), "R1.2.3");
    EXPECT_EQ(info.dmiField("product_name"), std::nullopt);  // empty: not known
    EXPECT_EQ(info.dmiField("product_serial"), std::nullopt);
    // The file exists under the root, but a name that climbs out of the DMI folder is refused.
    EXPECT_EQ(info.dmiField("../../../../secret"), std::nullopt);
}

TEST(LinuxSystemInfo, AStandInDmiFolderIsUsedOnlyWhenNamed)
{
    TempDir standIn;
    writeFile(standIn / "bios_version", "D1.04.2\n");
    writeFile(standIn / "product_name", "Demo Server\n");
    writeFile(standIn / "secret", "not DMI");
    {
        ScopedEnv named(host::kDmiFolderVariable, standIn.path());
        host::LinuxSystemInfo info = host::LinuxSystemInfo::forThisHost();
        EXPECT_EQ(info.dmiField("bios_version"), "D1.04.2");
        EXPECT_EQ(info.dmiField("product_name"), "Demo Server");
        EXPECT_EQ(info.dmiField("product_serial"), std::nullopt);
        // The name climbs out and back into the same folder by its own name, so it would land
        // inside; it is still refused.
        EXPECT_EQ(info.dmiField("../" + standIn.path().substr(standIn.path().rfind('/') + 1) + "/secret"),
                  std::nullopt);
        // Only the DMI data is stood in for: the operating system is this one.
        EXPECT_EQ(info.osName(), host::LinuxSystemInfo("/").osName());
    }
    // Unset or empty: the host's own /sys/class/dmi/id.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv unset(host::kDmiFolderVariable, value);
        EXPECT_EQ(host::LinuxSystemInfo::forThisHost().dmiField("bios_version"),
                  host::LinuxSystemInfo("/").dmiField("bios_version"));
        EXPECT_NE(host::LinuxSystemInfo::forThisHost().dmiField("bios_version"), "D1.04.2");
    }
}

TEST(LinuxSystemInfo, OsNameFromOsRelease)
{
    struct Case {
        const char* file;
        const char* content;
        std::optional<std::string> name;
    };
    // PRETTY_NAME wins when present; otherwise NAME and VERSION are joined by a space, with single
    // quotes and backslash escapes undone. An empty PRETTY_NAME falls back to NAME,
    // usr/lib/os-release is read when etc has none, and a file with no name gives nullopt.
    const Case cases[] = {
        {"etc/os-release",
         "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
         "(bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"etc/os-release", "# comment\nNAME='Corvane OS'\nVERSION=\"1.0 \\\"beta\\\"\"\n",
         "Corvane OS 1.0 \"beta\""},
        {"etc/os-release", "NAME=Minimal\nPRETTY_NAME=\n", "Minimal"},
        {"usr/lib/os-release", "PRETTY_NAME=\"From usr/lib\"\n", "From usr/lib"},
        {"etc/os-release", "ID=nothing\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir root;
        writeFile(root / c.file, c.content);
        EXPECT_EQ(host::LinuxSystemInfo(root.path()).osName(), c.name);
    }
    TempDir empty;
    EXPECT_EQ(host::LinuxSystemInfo(empty.path()).osName(), std::nullopt);
}

TEST(HostFacts, UserLocaleTakesTheFirstNonEmptyVariable)
{
    struct Case {
        std::optional<std::string> all, messages, lang;
        uint32_t lcid;
    };
    // LC_ALL comes before LC_MESSAGES and LANG, and an empty value is skipped; "C" is not empty,
    // so it stops the search and gives 0x0409, as does the unrecognised "jp".
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0x0409},
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", 0x0411},
        {"", "ja_JP.eucJP", "en_US.UTF-8", 0x0411},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", 0x0409},
        {std::nullopt, "", "jp", 0x0409},
    };
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(host::userLcid(), c.lcid)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST(HostFacts, JoinPathAdministratorAndVersion)
{
    EXPECT_EQ(host::joinPath("/opt/corvane", "logs/BMC_Access.txt"), "/opt/corvane/logs/BMC_Access.txt");
    // A separator already ending the base is not doubled, nor is one starting the child.
    EXPECT_EQ(host::joinPath("/opt/corvane/", "logs"), "/opt/corvane/logs");
    EXPECT_EQ(host::joinPath("/opt/corvane/", "/logs"), "/opt/corvane/logs");
    // An empty base leaves the child as it is.
    EXPECT_EQ(host::joinPath("", "logs"), "logs");
    EXPECT_EQ(host::joinPath("/", "x"), "/x");

    // An override fixes the answer either way; nullopt hands the decision back to the effective
    // user id.
    host::setAdministratorOverride(false);
    EXPECT_FALSE(host::isAdministrator());
    host::setAdministratorOverride(true);
    EXPECT_TRUE(host::isAdministrator());
    host::setAdministratorOverride(std::nullopt);
    EXPECT_EQ(host::isAdministrator(), ::geteuid() == 0);

    EXPECT_STREQ(host::fileVersion(), CORVANE_VERSION);
}

namespace {

// Answers only bios_version, with whatever the test stores in bios, and never knows an OS name.
class FakeSource : public host::SystemInfoSource {
public:
    std::optional<std::string> bios;
    std::optional<std::string> dmiField(const std::string& field) override
    {
        return field == "bios_version" ? bios : std::nullopt;
    }
    std::optional<std::string> osName() override { return std::nullopt; }
};

// Installs the source for one scope and clears it at the end so later tests do not see it.
struct SourceScope {
    explicit SourceScope(host::SystemInfoSource* s) { host::setSystemInfo(s); }
    ~SourceScope() { host::setSystemInfo(nullptr); }
};

}  // namespace

TEST(SmbiosQuery, PutsTheBiosVersionAtItsOffsetTerminated)
{
    FakeSource source;
    SourceScope scope(&source);
    // A full-size record; the call reports that it filled all 343 bytes.
    std::array<uint8_t, 343> record;
    size_t returned = 0;

    source.bios = "5.0.4";
    record.fill(0xEE);
    ASSERT_TRUE(host::smbiosQuery(record, returned));
    EXPECT_EQ(returned, record.size());
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + host::kSmbiosBiosVersionOffset), "5.0.4");
    // No 0xEE byte survives, so the whole record was zeroed before the version was written.
    EXPECT_EQ(std::count(record.begin(), record.end(), 0xEE), 0);  // zeroed first

    // A version longer than the record is cut and still terminated.
    source.bios = std::string(100, 'v');
    std::array<uint8_t, 90> small{};
    ASSERT_TRUE(host::smbiosQuery(small, returned));
    EXPECT_EQ(small[89], 0);
    // In a 90-byte record the version starts at byte 84, leaving room for five characters and the
    // terminator at byte 89.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.data() + 84)), std::string(5, 'v'));

    std::array<uint8_t, 84> tooSmall{};
    // With 84 bytes there is no room even for the terminator at the version's offset, so the call
    // fails.
    EXPECT_FALSE(host::smbiosQuery(tooSmall, returned));
    source.bios.reset();
    record.fill(0xEE);
    // With no BIOS version the call fails, reports 0 bytes and still leaves the record zeroed.
    EXPECT_FALSE(host::smbiosQuery(record, returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(std::count(record.begin(), record.end(), 0), static_cast<long>(record.size()));
    EXPECT_FALSE(host::ledControllerPresent());
}
