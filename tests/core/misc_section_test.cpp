// The basic section (0) with its three side facts, the operation section (4)
// and the boot device against the simulated BMC: round trips in every
// profile, the page vocabularies, values wider than their page fields kept
// as the BMC holds them, the management password bounded and kept out of
// the log, and the two-module writes.
#include <cstring>
#include <string>
#include <vector>

#include "settings_fixture.h"

namespace settingstest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Parameterised by profile name; every TEST_P below runs once for each profile listed in
// INSTANTIATE_TEST_SUITE_P, and each run starts the simulated BMC in that profile.
class MiscRoundTrip : public SettingsFixture, public ::testing::WithParamInterface<const char*> {};

// What a profile's defaults show on the "Miscellaneous" page.
struct MiscDefaults {
    // Expected flags[3] of a fresh read, as a page choice index.
    int32_t selFull;
    // Expected flags[5]; CORVANE_MISC_NOT_OFFERED where the profile has no random delay.
    int32_t randomDelay;
    // Expected flags[6]. It is also the lower bound on the delay text of a fresh read, since the
    // BMC holds 45 s or this value where it is larger.
    int32_t minimumDelay;
    // Expected flags[7]; CORVANE_MISC_NOT_OFFERED where the profile has no standby power setting.
    int32_t standbyPower;
};

// Any name not matched below falls through to the last line, so a new profile silently gets the
// dyad1/dyad2/brevon defaults unless it is added here.
MiscDefaults defaultsOf(const std::string& profile)
{
    if (profile == "standard")
        return {0, 1, 30, 1};
    if (profile == "standard2")
        return {0, CORVANE_MISC_NOT_OFFERED, 0, CORVANE_MISC_NOT_OFFERED};
    if (profile == "dyad")
        return {2, 1, 30, CORVANE_MISC_NOT_OFFERED};
    if (profile == "pesca")
        return {0, 1, 60, 1};
    return {0, 1, 30, CORVANE_MISC_NOT_OFFERED};  // dyad1, dyad2, brevon
}

TEST_P(MiscRoundTrip, BasicSectionAndPefRoundTrip)
{
    const std::string profile = GetParam();
    ASSERT_NO_FATAL_FAILURE(startWithModules(profile));
    // On a two-module device every section write goes to both modules, so write counts double and
    // each module's copy is checked.
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    const MiscDefaults expected = defaultsOf(profile);

    MiscRecord read{};
    ASSERT_EQ(get_bmcMisc(&read), 0);
    EXPECT_EQ(read.flags[3], expected.selFull);
    EXPECT_EQ(read.flags[4], 1);  // LASTSTATE
    // The simulated BMC holds 45 s, or its smallest delay where that is more.
    EXPECT_STREQ(read.delayTime, std::to_string(std::max(45, int(expected.minimumDelay))).c_str());
    EXPECT_EQ(read.flags[5], expected.randomDelay);
    EXPECT_EQ(read.flags[6], expected.minimumDelay);
    EXPECT_EQ(read.flags[7], expected.standbyPower);
    EXPECT_STREQ(read.password, "agentpass");
    EXPECT_EQ(read.flags[0], 0);  // PEF enabled
    EXPECT_EQ(read.flags[1], 0);  // agent management on
    EXPECT_EQ(read.flags[2], 1);  // redirection off

    // Each flag is moved to another choice so every page field is seen to reach the BMC. Flag 3
    // set to 1 becomes CLEAR, flag 4 set to 0 becomes POWEROFF, flag 1 set to 1 becomes VALID and
    // RCVALID false, and flag 2 set to 0 becomes REDIRVALID true.
    MiscRecord edited = read;
    edited.flags[0] = 1;
    edited.flags[1] = 1;
    edited.flags[2] = 0;
    edited.flags[3] = 1;
    edited.flags[4] = 0;
    edited.flags[5] = 1;
    put(edited.delayTime, "120");
    const std::string password = "n3w\"pa\\ss";  // a quote and a backslash to escape
    put(edited.password, password);
    // Clearing the exchanges first means writesOf counts only the writes made by this set_bmcMisc.
    bmc_->clearExchanges();
    ASSERT_EQ(set_bmcMisc(&edited), 0);
    EXPECT_EQ(writesOf(SECTION_BASICCONFIG), dyad ? 2u : 1u);

    const std::vector<sim::Module> modules =
        dyad ? std::vector<sim::Module>{sim::Module::Module0, sim::Module::Module1}
             : std::vector<sim::Module>{sim::Module::Default};
    // Both module copies must carry the same edited section on a two-module device.
    for (const sim::Module module : modules) {
        Json doc = parsed(SECTION_BASICCONFIG, module);
        json_object* basic = at(doc.get(), {"BASICCONFIG"});
        EXPECT_EQ(textAt(basic, {"SEL", "FULLBEHAVIOR"}), "CLEAR");
        EXPECT_EQ(textAt(basic, {"POWEROPTION", "ACLINK"}), "POWEROFF");
        EXPECT_EQ(textAt(basic, {"POWEROPTION", "DELAYTIME"}), "120");
        EXPECT_EQ(textAt(basic, {"MANAGEMENT", "VALID"}), "false");
        EXPECT_EQ(textAt(basic, {"MANAGEMENT", "RCVALID"}), "false");
        EXPECT_EQ(textAt(basic, {"MANAGEMENT", "REDIRVALID"}), "true");
        EXPECT_EQ(textAt(basic, {"MANAGEMENT", "PASSWORD"}), password);
        // The access log is on no page: it goes back as read.
        EXPECT_EQ(textAt(basic, {"ACCESSLOG", "CONTROL"}), "true");
        EXPECT_EQ(textAt(basic, {"ACCESSLOG", "TELNET"}), "false");
        EXPECT_EQ(textAt(basic, {"ACCESSLOG", "SSH"}), "true");
        // PEF switched off under its handshake, which is released.
        EXPECT_EQ(state<sim::PefState>(module).control & 0x01, 0);
        EXPECT_FALSE(pefHeld(module));
    }
    if (dyad) {
        // A single notice, 0x01, follows the basic section write; the operation section test below
        // expects 0x10 instead.
        EXPECT_EQ(bmc_->configNotices(), std::vector<uint8_t>{0x01});
    }

    MiscRecord back{};
    ASSERT_EQ(get_bmcMisc(&back), 0);
    // Only flags 0 to 4 read back as edited.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back.flags[i], edited.flags[i]) << i;
    }
    // The random delay reads back as the profile's default, not the edited 1, so profiles that do
    // not offer it still report CORVANE_MISC_NOT_OFFERED.
    EXPECT_EQ(back.flags[5], expected.randomDelay);
    EXPECT_STREQ(back.delayTime, "120");
    EXPECT_STREQ(back.password, password.c_str());

    // Neither password reached the log; the piece that carries it shows its length.
    EXPECT_THAT(log(), Not(HasSubstr("agentpass")));
    // The C++ literal is pa\\ss, the password as escaped inside the JSON text, so this also
    // catches the escaped form.
    EXPECT_THAT(log(), Not(HasSubstr("pa\\\\ss")));
    EXPECT_THAT(log(), HasSubstr("<secret: "));
}

TEST_P(MiscRoundTrip, OperationSectionRoundTrip)
{
    const std::string profile = GetParam();
    ASSERT_NO_FATAL_FAILURE(startWithModules(profile));
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    // Captured before any page is read, so it is what the BMC held before the round trip. Where
    // the document has no mode, held gives "<missing>", which the check below skips.
    const std::string emulation =
        held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEMEDIA", "EMULATIONMODE"});

    // As the settings program reads: one refresh for both pages.
    OprtKvmRecord kvm{};
    OprtMdiaRecord media{};
    ASSERT_EQ(get_bmcOprtKvm(&kvm, 1), 0);
    // The media read passes 0 where the KVM read passed 1. The operation section is therefore
    // fetched once and serves both records.
    ASSERT_EQ(get_bmcOprtMdia(&media, 0), 0);
    EXPECT_STREQ(kvm.port, "5900");
    EXPECT_STREQ(kvm.encryptedPort, "5901");
    EXPECT_EQ(kvm.flags[0], 0);  // encrypted
    EXPECT_EQ(kvm.flags[1], 0);  // SINGLE
    EXPECT_EQ(kvm.flags[2], 1);  // ABSOLUTE
    EXPECT_EQ(kvm.flags[3], 1);  // EN
    EXPECT_STREQ(media.port, "5120");
    EXPECT_STREQ(media.encryptedPort, "5124");
    EXPECT_EQ(media.encryption, 1);

    OprtKvmRecord kvmEdited = kvm;
    put(kvmEdited.port, "6900");
    put(kvmEdited.encryptedPort, "16901");
    // Flag 0 set to 1 is written as ENCRYPT false, the inverse of the value. Media encryption 0
    // below is likewise written as ENCRYPT true.
    kvmEdited.flags[0] = 1;
    kvmEdited.flags[1] = 1;
    kvmEdited.flags[2] = 0;
    // Keyboard choice 2 is written as FR; KeyboardTypesAndEmulationMode covers the whole mapping.
    kvmEdited.flags[3] = 2;
    OprtMdiaRecord mediaEdited = media;
    put(mediaEdited.port, "7120");
    put(mediaEdited.encryptedPort, "7124");
    mediaEdited.encryption = 0;
    bmc_->clearExchanges();
    ASSERT_EQ(set_bmcOprtKvm(&kvmEdited, 0), 0);
    // The KVM set with 0 only keeps its edits and sends nothing. The media set then writes one
    // section carrying both pages, as module 1 holding KVM port 6900 shows.
    EXPECT_EQ(writesOf(SECTION_OPERATIONCONFIG), 0u);
    ASSERT_EQ(set_bmcOprtMdia(&mediaEdited), 0);
    EXPECT_EQ(writesOf(SECTION_OPERATIONCONFIG), dyad ? 2u : 1u);
    if (dyad) {
        EXPECT_EQ(bmc_->configNotices(), std::vector<uint8_t>{0x10});
        EXPECT_EQ(
            held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM", "PORT"}, sim::Module::Module1),
            "6900");
    }
    Json doc = parsed(SECTION_OPERATIONCONFIG);
    EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEKVM", "KBTYPE"}), "FR");
    EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEKVM", "CURSORMODE"}), "DOUBLE");
    EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEKVM", "COORDINATEMODE"}), "RELATIVE");
    EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEKVM", "ENCRYPT"}), "false");
    EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEMEDIA", "ENCRYPT"}), "true");
    // The emulation mode is on no page: as read (the BMC keeps it where the
    // document had none and an empty text was sent).
    if (emulation != "<missing>") {
        EXPECT_EQ(textAt(doc.get(), {"OPERATIONCONFIG", "REMOTEMEDIA", "EMULATIONMODE"}), emulation);
    }

    OprtKvmRecord kvmBack{};
    OprtMdiaRecord mediaBack{};
    ASSERT_EQ(get_bmcOprtKvm(&kvmBack, 1), 0);
    ASSERT_EQ(get_bmcOprtMdia(&mediaBack, 0), 0);
    // Byte-for-byte equality holds because every record starts zero-initialised and each read
    // fills the same bytes the edit set.
    EXPECT_EQ(0, std::memcmp(&kvmBack, &kvmEdited, sizeof kvmBack));
    EXPECT_EQ(0, std::memcmp(&mediaBack, &mediaEdited, sizeof mediaBack));
}

TEST_P(MiscRoundTrip, BootDeviceRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules(GetParam()));
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    // Each index is written and read back in turn, and on a two-module device both modules must
    // end with identical boot option flags.
    for (int32_t index :
         {CORVANE_BOOT_PXE, CORVANE_BOOT_REMOTE_USB, CORVANE_BOOT_FD, CORVANE_BOOT_NO_CHANGE}) {
        ASSERT_EQ(set_bmcCtrl(&index), 0) << index;
        int32_t back = -1;
        ASSERT_EQ(get_bmcCtrl(&back), 0);
        EXPECT_EQ(back, index);
        if (dyad) {
            EXPECT_EQ(state<sim::BootOptionsState>(sim::Module::Module1).flags,
                      state<sim::BootOptionsState>(sim::Module::Module0).flags);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MiscRoundTrip,
                         ::testing::Values("standard", "standard2", "dyad", "dyad1", "dyad2", "brevon",
                                           "pesca"));

// Single-module fixture started in the standard profile; its helpers edit or read the basic
// section that the simulated BMC holds.
class MiscSection : public SettingsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SettingsFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(start("standard"));
    }

    // Replaces one member of the BMC's held basic section, so the next get_bmcMisc reads it.
    void setBasic(std::initializer_list<const char*> parent, const char* key, json_object* value)
    {
        setMember(SECTION_BASICCONFIG, parent, key, value);
    }
    // The BMC's current text at that path in the basic section, used to see what a set actually
    // wrote.
    std::string basicAt(std::initializer_list<const char*> path) const
    {
        return held(SECTION_BASICCONFIG, path);
    }
    void standbyPowerSaving(bool enabled)
    {
        // Writes byte 10 of BIOS block 1 as 0x01 or 0x00; the tests treat that byte as the standby
        // power saving switch.
        change<sim::BiosArea>([enabled](sim::BiosArea& area) { area.blocks[1][10] = enabled ? 0x01 : 0x00; });
    }
};

TEST_F(MiscSection, SelFullAndAcLinkTextsReadAsPageChoicesAndGoBackAsTheirWords)
{
    struct Case {
        const char* key;
        const char* bmc;
        int32_t flag;
        const char* written;
    };
    // Words the page does not know, WRAP and SOMETIMES, read as choices 0 and 1. They are then
    // written back as those choices' words, STOP and LASTSTATE, so the unknown word is replaced
    // rather than kept.
    const Case cases[] = {
        {"FULLBEHAVIOR", "STOP", 0, "STOP"},           {"FULLBEHAVIOR", "CLEAR", 1, "CLEAR"},
        {"FULLBEHAVIOR", "OVERWRITE", 2, "OVERWRITE"}, {"FULLBEHAVIOR", "WRAP", 0, "STOP"},
        {"ACLINK", "POWEROFF", 0, "POWEROFF"},         {"ACLINK", "LASTSTATE", 1, "LASTSTATE"},
        {"ACLINK", "POWERON", 2, "POWERON"},           {"ACLINK", "SOMETIMES", 1, "LASTSTATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.bmc);
        const bool sel = std::strcmp(c.key, "FULLBEHAVIOR") == 0;
        setBasic({"BASICCONFIG", sel ? "SEL" : "POWEROPTION"}, c.key, json_object_new_string(c.bmc));
        MiscRecord record{};
        ASSERT_EQ(get_bmcMisc(&record), 0);
        EXPECT_EQ(record.flags[sel ? 3 : 4], c.flag);
        ASSERT_EQ(set_bmcMisc(&record), 0);
        EXPECT_EQ(basicAt({"BASICCONFIG", sel ? "SEL" : "POWEROPTION", c.key}), c.written);
    }
}

TEST_F(MiscSection, StandbyPowerSavingShowsPowerOnWhateverTheBmcHolds)
{
    // With power saving on, the page shows choice 2 (POWERON) even though the BMC holds LASTSTATE,
    // and a write replaces LASTSTATE with POWERON.
    standbyPowerSaving(true);
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "ACLINK"}), "LASTSTATE");
    EXPECT_EQ(record.flags[7], 0);
    EXPECT_EQ(record.flags[4], 2);
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "ACLINK"}), "POWERON");

    standbyPowerSaving(false);
    // Choice 2 still shows after power saving is switched off, because the earlier write left
    // POWERON on the BMC.
    ASSERT_EQ(get_bmcMisc(&record), 0);
    EXPECT_EQ(record.flags[7], 1);
    EXPECT_EQ(record.flags[4], 2);
}

TEST_F(MiscSection, RandomDelayWritesZeroAndDisabledManagementClearsBothFlags)
{
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    // A random delay of 0 writes DELAYTIME "0" and ignores the 300 in the field. The next read
    // then shows flags[5] as 0, and re-enabling writes the field's value.
    record.flags[5] = 0;
    put(record.delayTime, "300");
    // Management off clears both VALID and RCVALID, not only VALID.
    record.flags[1] = 1;
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "DELAYTIME"}), "0");
    EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "VALID"}), "false");
    EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "RCVALID"}), "false");

    ASSERT_EQ(get_bmcMisc(&record), 0);
    EXPECT_EQ(record.flags[5], 0);
    record.flags[5] = 1;
    put(record.delayTime, "300");
    record.flags[1] = 0;
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "DELAYTIME"}), "300");
    EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "VALID"}), "true");
    EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "RCVALID"}), "true");

    // A delay that is no number is refused before anything is sent.
    for (const char* text : {"30x", "", "-5", " 30"}) {
        SCOPED_TRACE(text);
        put(record.delayTime, text);
        bmc_->clearExchanges();
        EXPECT_EQ(set_bmcMisc(&record), -1);
        EXPECT_EQ(writesOf(SECTION_BASICCONFIG), 0u);
        EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "DELAYTIME"}), "300");
    }
    EXPECT_THAT(log(), HasSubstr("set_bmcMisc delay time is not a number of at most 3 digits"));
}

TEST_F(MiscSection, DelayWiderThanItsFieldIsKept)
{
    setBasic({"BASICCONFIG", "POWEROPTION"}, "DELAYTIME", json_object_new_int(1000));
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    // 1000 needs four digits, so the three-digit field is left empty while the random delay still
    // reads 1.
    EXPECT_STREQ(record.delayTime, "");
    EXPECT_EQ(record.flags[5], 1);
    EXPECT_THAT(log(), HasSubstr("DELAYTIME 1000 does not fit the page's 3 digits"));
    // An empty delay field keeps the held value, so 1000 survives the write unchanged.
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "DELAYTIME"}), "1000");

    // A delay entered in the empty field is written.
    put(record.delayTime, "600");
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "POWEROPTION", "DELAYTIME"}), "600");
}

TEST_F(MiscSection, ManagementPasswordIsBoundedAndKeptWholeUnlessChanged)
{
    // Field sizes: the page field holds 19 characters plus a terminator (20 bytes), and the
    // section holds 31.
    const std::string passwords[] = {
        "Abcdefghijklmnopqrstuvwxy",                 // 25: past the page's 19
        "0123456789abcdefghijklmnopqrstuvwxyzABCD",  // 40: past the section's 31 too
    };
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        setBasic({"BASICCONFIG", "MANAGEMENT"}, "PASSWORD", json_object_new_string(password.c_str()));
        MiscRecord record;
        // Filling the record with 'Z' makes an unwritten terminator visible: the read must place
        // '\0' at index 19 itself.
        std::memset(&record, 'Z', sizeof record);
        ASSERT_EQ(get_bmcMisc(&record), 0);
        EXPECT_EQ(std::string(record.password), password.substr(0, 19));
        EXPECT_EQ(record.password[19], '\0');
        ASSERT_EQ(set_bmcMisc(&record), 0);
        // An unchanged truncated password writes back the BMC's whole password, at either length.
        EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "PASSWORD"}), password);
    }
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    put(record.password, "Short-0ne");
    ASSERT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "MANAGEMENT", "PASSWORD"}), "Short-0ne");

    // A password that fills its field without a terminator is refused.
    std::memset(record.password, 'p', sizeof record.password);
    bmc_->clearExchanges();
    EXPECT_EQ(set_bmcMisc(&record), -1);
    EXPECT_EQ(writesOf(SECTION_BASICCONFIG), 0u);
    EXPECT_THAT(log(), HasSubstr("set_bmcMisc password is not terminated within its 20 bytes"));

    // Prefixes of every password used must be absent from the whole log, including the truncated
    // forms.
    const std::string text = log();
    for (const std::string& secret :
         {std::string("Abcdefghijk"), std::string("0123456789abc"), std::string("Short-0ne")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

TEST_F(MiscSection, PowerRestoreDelayAnswers)
{
    int32_t support = -1;
    // The standard profile answers 30 with support 1; a null pointer is refused with -1.
    EXPECT_EQ(getPowerRestDelay(&support), 30);
    EXPECT_EQ(support, 1);
    EXPECT_EQ(getPowerRestDelay(nullptr), -1);

    struct Case {
        size_t length;  // bytes of the answer
        int32_t result;
        int32_t support;
    };
    // Answers cut to 6 or 5 bytes still yield 30 but support 0. Answers cut to 4 or 3 bytes fail
    // with -1, and then get_bmcMisc fails too.
    for (const Case c : {Case{6, 30, 0}, Case{5, 30, 0}, Case{4, -1, 0}, Case{3, -1, 0}}) {
        SCOPED_TRACE(c.length);
        bmc_->clearFaults();
        sim::Fault cut;
        cut.netfn = 0x3E;
        cut.command = 0x02;
        cut.action = sim::Fault::Action::ShortResponse;
        cut.shortLength = c.length;
        cut.times = -1;
        bmc_->addFault(cut);
        support = -1;
        EXPECT_EQ(getPowerRestDelay(&support), c.result);
        EXPECT_EQ(support, c.support);
        MiscRecord record{};
        if (c.result == -1) {
            EXPECT_EQ(get_bmcMisc(&record), -1);
            EXPECT_THAT(log(), HasSubstr("getPowerRestDelay error"));
        } else {
            ASSERT_EQ(get_bmcMisc(&record), 0);
            // When support is 0, the random delay reads as not offered.
            EXPECT_EQ(record.flags[5], CORVANE_MISC_NOT_OFFERED);
        }
    }
}

TEST_F(MiscSection, UnreachableBiosSettingsReportTenAndLeaveTheSectionWritable)
{
    change<sim::BiosArea>([](sim::BiosArea& area) { area.blocks[0][0] = 0x00; });  // signature gone
    MiscRecord record{};
    // Losing the BIOS area only costs the standby flag. The read returns
    // CORVANE_MISC_BIOS_UNREACHABLE with every other field filled, and the section can still be
    // written afterwards.
    EXPECT_EQ(get_bmcMisc(&record), CORVANE_MISC_BIOS_UNREACHABLE);
    EXPECT_EQ(record.flags[7], CORVANE_MISC_UNREACHABLE);
    EXPECT_STREQ(record.delayTime, "45");
    EXPECT_STREQ(record.password, "agentpass");
    EXPECT_EQ(record.flags[6], 30);
    EXPECT_THAT(log(), HasSubstr("get_biosStatus error"));
    record.flags[3] = 2;
    EXPECT_EQ(set_bmcMisc(&record), 0);
    EXPECT_EQ(basicAt({"BASICCONFIG", "SEL", "FULLBEHAVIOR"}), "OVERWRITE");
}

TEST_F(MiscSection, FailedSideFactLeavesNothingToWrite)
{
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    // The first read succeeded; this second read fails on a side fact and marks the section as
    // unread.
    bmc_->addFault(refuse(0x04, 0x13, 1));  // PEF control unreadable
    EXPECT_EQ(get_bmcMisc(&record), -1);
    EXPECT_THAT(log(), HasSubstr("getPEF_Enable error"));
    bmc_->clearFaults();
    bmc_->clearExchanges();
    // The record from the earlier good read is not enough: once the last read failed, set_bmcMisc
    // refuses before sending anything.
    EXPECT_EQ(set_bmcMisc(&record), -1);
    EXPECT_EQ(writesOf(SECTION_BASICCONFIG), 0u);
    EXPECT_THAT(log(), HasSubstr("The basic(0) section has not been read from the BMC: nothing is written."));
}

TEST_F(MiscSection, PefRefusedAfterTheSectionIsAFailureWithTheFlagReleased)
{
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    record.flags[0] = 1;
    bmc_->addFault(refuse(0x04, 0x12, 1));  // PEF control write refused
    bmc_->clearExchanges();
    // The section is written first (one write) and the PEF write after it. The PEF refusal still
    // makes the call fail, releases the handshake, and leaves control bit 0 set.
    EXPECT_EQ(set_bmcMisc(&record), -1);
    EXPECT_EQ(writesOf(SECTION_BASICCONFIG), 1u);
    EXPECT_THAT(log(), HasSubstr("setPEF_Enable error"));
    EXPECT_FALSE(pefHeld());
    EXPECT_EQ(state<sim::PefState>().control & 0x01, 0x01);
}

TEST_F(MiscSection, BootDeviceOutsideTheListIsRefused)
{
    // Indexes outside the list fail before any exchange with the BMC.
    for (int32_t index : {-1, 8, 100}) {
        bmc_->clearExchanges();
        EXPECT_EQ(set_bmcCtrl(&index), -1) << index;
        EXPECT_TRUE(bmc_->exchanges().empty()) << index;
    }
    EXPECT_EQ(set_bmcCtrl(nullptr), -1);
    EXPECT_EQ(get_bmcCtrl(nullptr), -1);
    bmc_->addFault(refuse(0x00, 0x09, 5));
    int32_t index = 3;
    EXPECT_EQ(get_bmcCtrl(&index), -1);
    // A failed read leaves the caller's value untouched.
    EXPECT_EQ(index, 3);
    EXPECT_THAT(log(), HasSubstr("getBoot_Device error"));
}

TEST_F(MiscSection, KeyboardTypesAndEmulationMode)
{
    for (const auto& [bmc, flag] : std::vector<std::pair<const char*, int32_t>>{
             {"JP", 0}, {"EN", 1}, {"FR", 2}, {"DE", 3}, {"US", 1}}) {
        setMember(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM"}, "KBTYPE",
                  json_object_new_string(bmc));
        OprtKvmRecord kvm{};
        ASSERT_EQ(get_bmcOprtKvm(&kvm, 1), 0);
        EXPECT_EQ(kvm.flags[3], flag) << bmc;
    }
    for (const auto& [flag, written] : std::vector<std::pair<int32_t, const char*>>{
             {0, "JP"}, {1, "EN"}, {2, "FR"}, {3, "DE"}, {7, "DE"}, {-1, "DE"}}) {
        OprtKvmRecord kvm{};
        ASSERT_EQ(get_bmcOprtKvm(&kvm, 1), 0);
        kvm.flags[3] = flag;
        ASSERT_EQ(set_bmcOprtKvm(&kvm, 1), 0);
        EXPECT_EQ(held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM", "KBTYPE"}), written) << flag;
    }

    // This BMC's document has no emulation mode: the first write of the
    // process sends an empty one; after a document that had one, the last
    // mode read is sent.
    OprtMdiaRecord media{};
    ASSERT_EQ(get_bmcOprtMdia(&media, 1), 0);
    // The first media write of the process sends an empty EMULATIONMODE because no mode has been
    // read yet.
    ASSERT_EQ(set_bmcOprtMdia(&media), 0);
    EXPECT_THAT(writtenText(), HasSubstr("\"EMULATIONMODE\" : \"\""));
    setMember(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEMEDIA"}, "EMULATIONMODE",
              json_object_new_string("CD"));
    // Reading a document with CD and then one without the member still sends CD, so the last mode
    // read is kept across reads.
    ASSERT_EQ(get_bmcOprtMdia(&media, 1), 0);
    edit(
        [](json_object* root) {
            json_object_object_del(at(root, {"OPERATIONCONFIG", "REMOTEMEDIA"}), "EMULATIONMODE");
        },
        SECTION_OPERATIONCONFIG);
    ASSERT_EQ(get_bmcOprtMdia(&media, 1), 0);
    ASSERT_EQ(set_bmcOprtMdia(&media), 0);
    EXPECT_THAT(writtenText(), HasSubstr("\"EMULATIONMODE\" : \"CD\""));
}

TEST_F(MiscSection, PortsWiderThanTheirFieldsAreKeptAndBadPortsRefused)
{
    // Six digits cannot fit the five-digit page field, which reads empty; writing keeps 123456.
    setMember(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM"}, "PORT", json_object_new_int(123456));
    OprtKvmRecord kvm{};
    OprtMdiaRecord media{};
    ASSERT_EQ(get_bmcOprtKvm(&kvm, 1), 0);
    ASSERT_EQ(get_bmcOprtMdia(&media, 0), 0);
    EXPECT_STREQ(kvm.port, "");
    EXPECT_THAT(log(), HasSubstr("Remote KVM port 123456 does not fit the page's 5 digits"));
    ASSERT_EQ(set_bmcOprtKvm(&kvm, 0), 0);
    ASSERT_EQ(set_bmcOprtMdia(&media), 0);
    EXPECT_EQ(held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM", "PORT"}), "123456");

    // A changed port that is no number changes nothing and sends nothing.
    put(kvm.port, "5900");
    // The refused KVM set drops its edits, including the port 5900. That is why the later media
    // write still carries 123456 and 5901.
    put(kvm.encryptedPort, "59o1");
    EXPECT_EQ(set_bmcOprtKvm(&kvm, 0), -1);
    put(media.port, "");
    bmc_->clearExchanges();
    // An empty media port is refused with -1 and sends nothing.
    EXPECT_EQ(set_bmcOprtMdia(&media), -1);
    EXPECT_EQ(writesOf(SECTION_OPERATIONCONFIG), 0u);
    put(media.port, "5120");
    ASSERT_EQ(set_bmcOprtMdia(&media), 0);
    EXPECT_EQ(held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM", "PORT"}), "123456");
    EXPECT_EQ(held(SECTION_OPERATIONCONFIG, {"OPERATIONCONFIG", "REMOTEKVM", "PORTENC"}), "5901");
}

// ---- the two-module series ------------------------------------------------------

class MiscTwoModules : public SettingsFixture {
protected:
    // Starts the two-module dyad profile, so every write goes to module 0 and module 1.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SettingsFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    }
};

TEST_F(MiscTwoModules, FailedModuleIsRecordedAndPefSetWhereTheSectionWent)
{
    MiscRecord record{};
    ASSERT_EQ(get_bmcMisc(&record), 0);
    record.flags[0] = 1;
    // The refusal hits only module 1's section write, so the error module becomes 1.
    sim::Fault refused = refuse(0x3E, 0x34, 0);
    refused.module = sim::Module::Module1;
    bmc_->addFault(refused);
    EXPECT_EQ(set_bmcMisc(&record), -1);
    EXPECT_EQ(getErrorBmcMod(), 1);
    EXPECT_THAT(log(), HasSubstr("setBmcBackupData error(1)"));
    // PEF is switched off only on module 0, where the section was written; module 1 keeps bit 0
    // set. The 0x01 notice is still sent.
    EXPECT_EQ(state<sim::PefState>(sim::Module::Module0).control & 0x01, 0);
    EXPECT_EQ(state<sim::PefState>(sim::Module::Module1).control & 0x01, 1);
    EXPECT_EQ(bmc_->configNotices(), std::vector<uint8_t>{0x01});
}

TEST_F(MiscTwoModules, BootDeviceFailureAddsToTheFailedModulesOfTheSectionsBefore)
{
    // Resetting with -1 and then recording module 0 mimics an earlier section that failed on
    // module 0.
    setErrorBmcMod(-1);
    setErrorBmcMod(0);  // a section written before failed on module 0
    sim::Fault refused = refuse(0x00, 0x08, 5);
    refused.module = sim::Module::Module1;
    bmc_->addFault(refused);
    int32_t index = CORVANE_BOOT_HDD;
    EXPECT_EQ(set_bmcCtrl(&index), -1);
    // Adding module 1's boot failure to module 0's earlier one gives 2, meaning both modules.
    EXPECT_EQ(getErrorBmcMod(), 2);  // both modules
    EXPECT_THAT(log(), HasSubstr("setBoot_Device error(1)"));
    // Module 0 took HDD (masked value 0x08), and module 1's set-in-progress is not left held after
    // its refusal.
    EXPECT_EQ(state<sim::BootOptionsState>(sim::Module::Module0).flags[1] & 0x3C, 0x08);
    EXPECT_FALSE(state<sim::BootOptionsState>(sim::Module::Module1).setInProgress.held(clock_->nowMs()));

    // A module that is not alive is left out.
    bmc_->clearFaults();
    bmc_->setModulePresent(sim::Module::Module1, false);
    int32_t module0 = -1;
    int32_t module1 = -1;
    // The module check must run again after module 1 goes away; the next write then reaches module
    // 0 only and succeeds with PXE (0x04).
    checkBmcModules(&module0, &module1);
    index = CORVANE_BOOT_PXE;
    EXPECT_EQ(set_bmcCtrl(&index), 0);
    EXPECT_EQ(state<sim::BootOptionsState>(sim::Module::Module0).flags[1] & 0x3C, 0x04);
}

}  // namespace
}  // namespace settingstest
