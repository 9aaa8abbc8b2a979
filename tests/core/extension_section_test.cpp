// The Pesca family's extended functionality section (80) and power capping
// section (82) against the simulated BMC: the round trips, the NEXT slot as
// the only one written, the inverted fault-handling values, the alert mode
// only where the BMC offers it, power values wider than their fields kept as
// the BMC holds them, and both sections refused on the other device kinds.
#include <string>
#include <vector>

#include "settings_fixture.h"

namespace settingstest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The four extended functionality page records, all three slots.
struct ExtensionPages {
    int32_t cooling[CORVANE_EXT_SLOTS]{};
    // Three fault-handling values per slot; the page's 1 is stored in the section as 0 and its 0
    // as 1.
    int32_t fault[CORVANE_EXT_SLOTS][3]{};
    int32_t diagnostics[CORVANE_EXT_SLOTS]{};
    // Three configuration values per slot, stored as given.
    int32_t config[CORVANE_EXT_SLOTS][3]{};
};

// As the settings program reads: the cooling page reads the section.
void readPages(ExtensionPages& pages)
{
    ASSERT_EQ(get_bmcExtCool(pages.cooling), 0);
    ASSERT_EQ(get_bmcExtFault(pages.fault, 0), 0);
    ASSERT_EQ(get_bmcExtDiagnostics(pages.diagnostics, 0), 0);
    ASSERT_EQ(get_bmcExtConfig(pages.config, 0), 0);
}

// As it writes: the NEXT elements, one send on the last page.
int32_t writePages(const ExtensionPages& pages)
{
    // Stops at the first setter that fails, so set_bmcExtConfig, the one that sends, never runs
    // after a failure.
    if (set_bmcExtCool(&pages.cooling[CORVANE_EXT_NEXT], 0) != 0 ||
        set_bmcExtFault(pages.fault[CORVANE_EXT_NEXT], 0) != 0 ||
        set_bmcExtDiagnostics(&pages.diagnostics[CORVANE_EXT_NEXT], 0) != 0) {
        return -1;
    }
    return set_bmcExtConfig(pages.config[CORVANE_EXT_NEXT]);
}

class ExtensionSection : public SettingsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SettingsFixture::SetUp());
        // Each test starts on a Pesca profile, where both sections exist.
        ASSERT_NO_FATAL_FAILURE(start("pesca"));
    }
    std::string slotValue(const char* slot, const char* key) const
    {
        // Reads one key of one slot from the section as the simulated BMC holds it.
        return held(SECTION_EXTENDEDCONFIG_NEXT, {slot, key});
    }
    std::string capping(const char* key) const { return held(SECTION_POWERCAPPING, {"POWERCAPPING", key}); }
    void setCapping(const char* key, int64_t value)
    {
        // Changes a member of the power capping section on the simulated BMC, as if the BMC's own
        // values had moved.
        setMember(SECTION_POWERCAPPING, {"POWERCAPPING"}, key, json_object_new_int64(value));
    }
};

TEST_F(ExtensionSection, PagesRoundTripThroughTheNextSlotOnly)
{
    // Keeps the CURRENT and DEFAULT slots as text before the write, to show afterwards that they
    // were left untouched.
    const std::string current =
        json_object_to_json_string(at(parsed(SECTION_EXTENDEDCONFIG_NEXT).get(), {"EXTENDEDCONFIG_CURRENT"}));
    const std::string defaults =
        json_object_to_json_string(at(parsed(SECTION_EXTENDEDCONFIG_NEXT).get(), {"EXTENDEDCONFIG_DEFAULT"}));

    ExtensionPages pages;
    ASSERT_NO_FATAL_FAILURE(readPages(pages));
    // The simulator's slots: CURRENT and NEXT (0,1,1,0,1,1,1,0), DEFAULT (0,0,0,0,1,1,1,1).
    EXPECT_EQ(pages.cooling[CORVANE_EXT_CURRENT], 1);
    EXPECT_EQ(pages.cooling[CORVANE_EXT_DEFAULT], 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages.fault[CORVANE_EXT_NEXT][i], 0) << i;  // each key 1: "Boot"/"Enable"
    }
    EXPECT_EQ(pages.diagnostics[CORVANE_EXT_NEXT], 1);
    EXPECT_EQ(pages.diagnostics[CORVANE_EXT_DEFAULT], 0);
    const int32_t nextConfig[3] = {0, 0, 1};  // clock, spare memory, spare PCIe
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages.config[CORVANE_EXT_NEXT][i], nextConfig[i]) << i;
    }

    // Only NEXT values are edited: cooling and diagnostics go to 0 and the configuration to 1, 1,
    // 0.
    ExtensionPages edited = pages;
    edited.cooling[CORVANE_EXT_NEXT] = 0;
    edited.diagnostics[CORVANE_EXT_NEXT] = 0;
    const int32_t config[3] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        edited.config[CORVANE_EXT_NEXT][i] = config[i];
    }
    // Fault handling (1, 0, 0): not boot, removal and FRB2 enabled.
    edited.fault[CORVANE_EXT_NEXT][0] = 1;
    // The other slots' elements are not the setters' to take.
    edited.cooling[CORVANE_EXT_CURRENT] = 7;
    edited.fault[CORVANE_EXT_DEFAULT][0] = 1;
    bmc_->clearExchanges();
    ASSERT_EQ(writePages(edited), 0);
    // The four setters produce a single write, made by set_bmcExtConfig.
    EXPECT_EQ(writesOf(SECTION_EXTENDEDCONFIG_NEXT), 1u);

    Json written = writtenJson();
    ASSERT_TRUE(written);
    // The document sent has one member, NEXT, so the other slots are not sent again.
    EXPECT_EQ(json_object_object_length(written.get()), 1);
    EXPECT_NE(at(written.get(), {"EXTENDEDCONFIG_NEXT"}), nullptr);
    // The fault values 1, 0, 0 come out as 0, 1, 1, inverted, while the configuration 1, 1, 0 goes
    // out as written.
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "DEGRADEDSERVERBOOTPOLICY"), "0");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "FAILINGUNITREMOVALMODE"), "1");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "FRB2MONITORING"), "1");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "PERIODICDIAGNOSIS"), "1");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "BATTERYBACKUPUNITONPCI"), "0");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "MASTERCLKSELLECTION"), "1");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "SPAREMEMORYCONFIGMODE"), "1");
    EXPECT_EQ(slotValue("EXTENDEDCONFIG_NEXT", "SPAREPCIECONFIGMODE"), "0");
    Json after = parsed(SECTION_EXTENDEDCONFIG_NEXT);
    EXPECT_EQ(json_object_to_json_string(at(after.get(), {"EXTENDEDCONFIG_CURRENT"})), current);
    EXPECT_EQ(json_object_to_json_string(at(after.get(), {"EXTENDEDCONFIG_DEFAULT"})), defaults);

    ExtensionPages back;
    ASSERT_NO_FATAL_FAILURE(readPages(back));
    EXPECT_EQ(back.cooling[CORVANE_EXT_NEXT], 0);
    EXPECT_EQ(back.diagnostics[CORVANE_EXT_NEXT], 0);
    EXPECT_EQ(back.fault[CORVANE_EXT_NEXT][0], 1);
    EXPECT_EQ(back.fault[CORVANE_EXT_NEXT][1], 0);
    EXPECT_EQ(back.fault[CORVANE_EXT_NEXT][2], 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.config[CORVANE_EXT_NEXT][i], config[i]) << i;
    }
    // The CURRENT cooling value stays the BMC's, not the 7 put into the page.
    EXPECT_EQ(back.cooling[CORVANE_EXT_CURRENT], pages.cooling[CORVANE_EXT_CURRENT]);
}

TEST_F(ExtensionSection, MissingSlotOrKeyFailsTheReadAndLeavesNothingToWrite)
{
    ExtensionPages pages;
    ASSERT_NO_FATAL_FAILURE(readPages(pages));
    // The section text saved before the edits.
    const std::string original = bmc_->document(SECTION_EXTENDEDCONFIG_NEXT);
    struct Case {
        const char* slot;
        const char* key;  // nullptr: the whole slot
    };
    for (const Case c :
         {Case{"EXTENDEDCONFIG_DEFAULT", nullptr}, Case{"EXTENDEDCONFIG_NEXT", "FRB2MONITORING"},
          Case{"EXTENDEDCONFIG_CURRENT", "PERIODICDIAGNOSIS"}}) {
        SCOPED_TRACE(std::string(c.slot) + " " + (c.key ? c.key : ""));
        // Starts each case from the saved document so that exactly one slot or key is missing.
        bmc_->setDocument(SECTION_EXTENDEDCONFIG_NEXT, original);
        edit(
            [&](json_object* root) {
                if (c.key == nullptr) {
                    json_object_object_del(root, c.slot);
                } else {
                    json_object_object_del(at(root, {c.slot}), c.key);
                }
            },
            SECTION_EXTENDEDCONFIG_NEXT);
        EXPECT_EQ(get_bmcExtCool(pages.cooling), -1);
        EXPECT_THAT(log(), HasSubstr("get_bmcExtension(Cool) error"));
        bmc_->clearExchanges();
        // The pages still hold a good earlier read, yet after the failed read nothing is written.
        EXPECT_EQ(writePages(pages), -1);
        EXPECT_EQ(writesOf(SECTION_EXTENDEDCONFIG_NEXT), 0u);
    }
    EXPECT_THAT(log(),
                HasSubstr("The extension(80) section has not been read from the BMC: nothing is written."));
}

TEST_F(ExtensionSection, PowerCappingRoundTripEchoesTheCurrentPower)
{
    PowerCapRecord record{};
    ASSERT_EQ(get_bmcPowerCapConfigPesca(&record), 0);
    EXPECT_STREQ(record.currentPower, "412");
    EXPECT_STREQ(record.paThreshold, "420");
    EXPECT_STREQ(record.pnThreshold, "400");
    EXPECT_STREQ(record.correctionTime, "60");
    EXPECT_EQ(record.flags[0], 0);  // proactive on
    EXPECT_EQ(record.flags[1], 1);  // alert off
    EXPECT_EQ(record.flags[2], 1);  // alert mode offered

    // The BMC's reading moves on; the page's copy of it is not the setter's.
    setCapping("CURRENTPOWERVALUE", 415);
    put(record.currentPower, "1");
    put(record.paThreshold, "9000");
    put(record.pnThreshold, "850");
    put(record.correctionTime, "120");
    record.flags[0] = 1;
    record.flags[1] = 0;
    bmc_->clearExchanges();
    ASSERT_EQ(set_bmcPowerCapConfigPesca(&record), 0);
    EXPECT_EQ(writesOf(SECTION_POWERCAPPING), 1u);
    // The current power sent is the 412 of the read, neither the BMC's new 415 nor the page's "1".
    EXPECT_THAT(writtenText(), HasSubstr("\"CURRENTPOWERVALUE\" : 412 ,"));
    // Flags are inverted as well: flags[0] 1 writes PROACTIVEMODE 0, and flags[1] 0 writes
    // ALERTMODE 1.
    EXPECT_EQ(capping("PROACTIVEMODE"), "0");
    EXPECT_EQ(capping("ALERTMODE"), "1");
    EXPECT_EQ(capping("PAPOWERCAPVALUE"), "9000");
    EXPECT_EQ(capping("PNPOWERCAPVALUE"), "850");
    EXPECT_EQ(capping("CORRECTIONTIMELIMIT"), "120");
    EXPECT_EQ(capping("ALERTMODESUPPORT"), "1");

    PowerCapRecord back{};
    ASSERT_EQ(get_bmcPowerCapConfigPesca(&back), 0);
    EXPECT_STREQ(back.paThreshold, "9000");
    EXPECT_STREQ(back.pnThreshold, "850");
    EXPECT_STREQ(back.correctionTime, "120");
    EXPECT_EQ(back.flags[0], 1);
    EXPECT_EQ(back.flags[1], 0);
}

TEST_F(ExtensionSection, WithoutAlertModeThePagesAlertValuesAreIgnored)
{
    setCapping("ALERTMODESUPPORT", 0);
    PowerCapRecord record{};
    ASSERT_EQ(get_bmcPowerCapConfigPesca(&record), 0);
    EXPECT_EQ(record.flags[2], 0);
    record.flags[1] = 0;
    put(record.pnThreshold, "1");
    put(record.correctionTime, "x");  // not looked at
    put(record.paThreshold, "750");
    ASSERT_EQ(set_bmcPowerCapConfigPesca(&record), 0);
    // With ALERTMODESUPPORT 0, the alert mode stays 0 even though flags[1] asks for it, and the PN
    // threshold and correction time keep the BMC's 400 and 60.
    EXPECT_EQ(capping("ALERTMODE"), "0");
    EXPECT_EQ(capping("PNPOWERCAPVALUE"), "400");
    EXPECT_EQ(capping("CORRECTIONTIMELIMIT"), "60");
    EXPECT_EQ(capping("PAPOWERCAPVALUE"), "750");
    EXPECT_EQ(capping("ALERTMODESUPPORT"), "0");
}

TEST_F(ExtensionSection, PowerValuesWiderThanTheirFieldsAreKept)
{
    setCapping("CURRENTPOWERVALUE", 12345);
    setCapping("PAPOWERCAPVALUE", 10000);
    setCapping("PNPOWERCAPVALUE", 99999);
    setCapping("CORRECTIONTIMELIMIT", 3600);
    PowerCapRecord record{};
    ASSERT_EQ(get_bmcPowerCapConfigPesca(&record), 0);
    // Values longer than their page fields, 4 digits for power and 3 for the correction time,
    // leave the fields empty and are logged.
    EXPECT_STREQ(record.currentPower, "");
    EXPECT_STREQ(record.paThreshold, "");  // never "1000"
    EXPECT_STREQ(record.pnThreshold, "");
    EXPECT_STREQ(record.correctionTime, "");
    EXPECT_THAT(log(), HasSubstr("PAPOWERCAPVALUE 10000 does not fit the page's 4 digits"));
    EXPECT_THAT(log(), HasSubstr("CORRECTIONTIMELIMIT 3600 does not fit the page's 3 digits"));
    record.flags[0] = 1;
    ASSERT_EQ(set_bmcPowerCapConfigPesca(&record), 0);
    // Empty fields leave the BMC's values as they are, and the current power is echoed as 12345.
    EXPECT_EQ(capping("CURRENTPOWERVALUE"), "12345");
    EXPECT_EQ(capping("PAPOWERCAPVALUE"), "10000");
    EXPECT_EQ(capping("PNPOWERCAPVALUE"), "99999");
    EXPECT_EQ(capping("CORRECTIONTIMELIMIT"), "3600");
    // flags[0] 1 writes PROACTIVEMODE 0, as in the round trip.
    EXPECT_EQ(capping("PROACTIVEMODE"), "0");

    // A value entered in an empty field is written; one that is no number of
    // the field's digits is refused and nothing is sent.
    put(record.paThreshold, "9999");
    ASSERT_EQ(set_bmcPowerCapConfigPesca(&record), 0);
    EXPECT_EQ(capping("PAPOWERCAPVALUE"), "9999");
    // A letter, a sign and a leading space each make the text something other than a plain number.
    for (const char* text : {"12a", "-1", " 85"}) {
        PowerCapRecord bad = record;
        put(bad.pnThreshold, text);
        bmc_->clearExchanges();
        EXPECT_EQ(set_bmcPowerCapConfigPesca(&bad), -1) << text;
        EXPECT_EQ(writesOf(SECTION_POWERCAPPING), 0u) << text;
    }
    // The refused writes left the BMC's 99999 in place.
    EXPECT_EQ(capping("PNPOWERCAPVALUE"), "99999");
    EXPECT_THAT(log(), HasSubstr("PNPOWERCAPVALUE is not a number of at most 4 digits"));
}

TEST_F(ExtensionSection, WritesBeforeASuccessfulReadAreRefused)
{
    const int32_t next[3] = {0, 0, 0};
    PowerCapRecord record{};
    // Before any read, each setter of both sections is refused.
    EXPECT_EQ(set_bmcExtension(), -1);
    EXPECT_EQ(set_bmcExtConfig(next), -1);
    EXPECT_EQ(set_bmcPowerCappingPesca(), -1);
    EXPECT_EQ(set_bmcPowerCapConfigPesca(&record), -1);

    // A read that fails after one that succeeded.
    ASSERT_EQ(get_bmcPowerCapConfigPesca(&record), 0);
    // A truncated document makes the next read fail, and the log names kind 82.
    bmc_->setDocument(SECTION_POWERCAPPING, "{ \"POWERCAPPING\" : ");
    EXPECT_EQ(get_bmcPowerCapConfigPesca(&record), -1);
    EXPECT_THAT(log(), HasSubstr("json_tokener_parse error : kind(82)"));
    EXPECT_THAT(log(), HasSubstr("get_bmcPowerCappingPesca error"));
    // A failed read takes back the permission the earlier good read gave, so the write is refused.
    EXPECT_EQ(set_bmcPowerCapConfigPesca(&record), -1);
    EXPECT_TRUE(writesOf(SECTION_EXTENDEDCONFIG_NEXT) == 0 && writesOf(SECTION_POWERCAPPING) == 0);
    EXPECT_THAT(log(), HasSubstr("The powercapping(82) section has not been read from the BMC"));
}

class ExtensionElsewhere : public SettingsFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExtensionElsewhere, BothSectionsAreRefusedOffThePescaFamily)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    bmc_->clearExchanges();
    ExtensionPages pages;
    PowerCapRecord record{};
    EXPECT_EQ(get_bmcExtension(), -1);
    EXPECT_EQ(get_bmcExtCool(pages.cooling), -1);
    EXPECT_EQ(writePages(pages), -1);
    EXPECT_EQ(get_bmcPowerCappingPesca(), -1);
    EXPECT_EQ(get_bmcPowerCapConfigPesca(&record), -1);
    EXPECT_EQ(set_bmcPowerCapConfigPesca(&record), -1);
    // Nothing at all is sent to the BMC, because the kind is checked first.
    EXPECT_TRUE(bmc_->exchanges().empty());
    EXPECT_THAT(log(), HasSubstr("The extended functionality section exists on the Pesca family only"));
    EXPECT_THAT(log(), HasSubstr("The power capping section exists on the Pesca family only"));
}

// Runs once for each of these four profiles.
INSTANTIATE_TEST_SUITE_P(Profiles, ExtensionElsewhere,
                         ::testing::Values("standard", "standard2", "dyad", "brevon"));

}  // namespace
}  // namespace settingstest
