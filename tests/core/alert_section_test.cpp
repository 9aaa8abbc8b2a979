// Alert section against the in-process simulated BMC: round trips per
// profile with texts that need escaping and no password in the log, the
// document written, the receivers and entries as the BMC lists them, the
// per-item states, numbers and entries that do not fit their fields, refused
// reads and writes, and the two-module write.
#include <cstring>
#include <string>
#include <vector>

#include "../../sim/src/maintenance.h"
#include "alert_fixture.h"
#include "corvane/command.h"

namespace alerttest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A password with a quote, a backslash and a control character.
const std::string kPassword = "p\"w\\d\x01Z";

// Changes every editable field and some alert states; `tag` makes the texts
// of one run unique.
void editAll(AlertRecords& r, const std::string& tag)
{
    // The subject carries a quote and a backslash, so it only comes back equal if the writer
    // escapes both and the reader undoes the escaping.
    put(r.mail.timeout, "45");
    put(r.mail.to[1], "ops-" + tag + "@corvane.test");
    put(r.mail.from, "from-" + tag + "@corvane.test");
    put(r.mail.replyTo, "reply@corvane.test");
    put(r.mail.subject, "Alert \"" + tag + "\" \\ now");
    // In the receivers test the listed second receiver, the one at to[1], reads 0 in flags[2], so
    // these lines go with the address given to to[1] above.
    r.mail.flags[0] = 0;
    r.mail.flags[2] = 0;
    // Flags 4 to 6 are changed only when is_JsonFormat() is 1; the round trip then expects
    // DATEFORMAT written as DDMMYYYY, and no DATEFORMAT at all otherwise.
    if (is_JsonFormat() == 1) {
        r.mail.flags[4] = 1;
        r.mail.flags[5] = 0;
        r.mail.flags[6] = 1;
    }
    put(r.smtp.server, "mail-" + tag + ".corvane.test");
    put(r.smtp.port, "587");
    put(r.smtp.userName, "mailer");
    // kPassword holds a quote, a backslash and a control character, so one value tests both the
    // escaping in the written document and the masking in the log.
    put(r.smtp.password, kPassword);
    r.smtp.flags[0] = 0;
    r.smtp.flags[3] = 0;
    put(r.snmp.name, "SRV-" + tag);
    put(r.snmp.community, "priv\"ate");
    put(r.snmp.retry, "5");
    put(r.snmp.timeout, "12");
    r.snmp.flags[1] = 0;
    r.snmp.flags[2] = 0;
    put(r.snmp.destination[2], "10.0.0." + tag);
    r.snmp.destinationState[2] = 0;
    // Separate settings, and the first item's states flipped.
    for (int t : {0, 1, 2, ALERT_TABLE_SNMP}) {
        // Tables 0 to 2 hold the states for the three mail receivers and ALERT_TABLE_SNMP those
        // for SNMP; inverting item 0 in each makes a state lost on the way show as a mismatch.
        r.level(t) = ALERT_POLICY_INDIVIDUAL;
        // The pointer addresses the ALERT_LEVELS values of item 0, which sit right after the
        // table's level value as AlertRecords::state computes them.
        int32_t* state = r.state(t, 0);
        for (int j = 0; j < ALERT_LEVELS; ++j)
            state[j] = state[j] == ALERT_STATE_SENT ? ALERT_STATE_NOT_SENT : ALERT_STATE_SENT;
    }
}

// Compares every field that readAll fills; on pesca only the SNMP record and table are read, so
// the mail and SMTP checks are skipped.
void expectSame(AlertRecords& a, AlertRecords& b)
{
    if (!pesca()) {
        EXPECT_STREQ(a.mail.timeout, b.mail.timeout);
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(a.mail.to[i], b.mail.to[i]);
        EXPECT_STREQ(a.mail.from, b.mail.from);
        EXPECT_STREQ(a.mail.replyTo, b.mail.replyTo);
        EXPECT_STREQ(a.mail.subject, b.mail.subject);
        EXPECT_EQ(std::vector<int32_t>(a.mail.flags, a.mail.flags + 7),
                  std::vector<int32_t>(b.mail.flags, b.mail.flags + 7));
        EXPECT_STREQ(a.smtp.server, b.smtp.server);
        EXPECT_STREQ(a.smtp.port, b.smtp.port);
        EXPECT_STREQ(a.smtp.userName, b.smtp.userName);
        EXPECT_EQ(std::string(a.smtp.password), std::string(b.smtp.password));
        EXPECT_EQ(std::vector<int32_t>(a.smtp.flags, a.smtp.flags + 5),
                  std::vector<int32_t>(b.smtp.flags, b.smtp.flags + 5));
        EXPECT_EQ(a.level(0), b.level(0));
    }
    EXPECT_STREQ(a.snmp.name, b.snmp.name);
    EXPECT_STREQ(a.snmp.community, b.snmp.community);
    EXPECT_STREQ(a.snmp.retry, b.snmp.retry);
    EXPECT_STREQ(a.snmp.timeout, b.snmp.timeout);
    EXPECT_EQ(std::vector<int32_t>(a.snmp.flags, a.snmp.flags + 3),
              std::vector<int32_t>(b.snmp.flags, b.snmp.flags + 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(a.snmp.destination[i], b.snmp.destination[i]);
        EXPECT_EQ(a.snmp.destinationState[i], b.snmp.destinationState[i]);
    }
    EXPECT_EQ(a.level(ALERT_TABLE_SNMP), b.level(ALERT_TABLE_SNMP));
    // On pesca the loop starts at ALERT_TABLE_SNMP, because readAll there reads no mail table.
    for (int t = pesca() ? ALERT_TABLE_SNMP : 0; t < ALERT_TABLES; ++t) {
        for (int i = 0; i < items(); ++i) {
            for (int j = 0; j < ALERT_LEVELS; ++j)
                EXPECT_EQ(a.state(t, i)[j], b.state(t, i)[j])
                    << "table " << t << " item " << i << " level " << j;
        }
    }
}

class AlertRoundTrip : public AlertFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(AlertRoundTrip, RecordsSurviveTheTripThroughTheBmcAndNoPasswordReachesTheLog)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    // Data logging is switched on before any exchange, so the password checks at the end cover
    // every document that went to or came from the BMC.
    corvane::setDataLogEnabled(true);
    AlertRecords original;
    ASSERT_NO_FATAL_FAILURE(readAll(original));
    // The copy's item tables still point into original's blocks; writeAll binds the copy again
    // before any setter uses them.
    AlertRecords edited = original;
    editAll(edited, "77");
    ASSERT_NO_FATAL_FAILURE(writeAll(edited));
    AlertRecords back;
    ASSERT_NO_FATAL_FAILURE(readAll(back));
    edited.bind();
    expectSame(back, edited);

    Json written = writtenJson();
    ASSERT_TRUE(written) << writtenText();
    json_object* config = at(written.get(), {"ALERTCONFIG"});
    // SMTP is written everywhere except on pesca, and the written document never holds a
    // SUPPORTCONFIG member.
    EXPECT_EQ(at(config, {"SMTP"}) != nullptr, !pesca());
    EXPECT_EQ(at(config, {"SUPPORTCONFIG"}), nullptr);
    // Parsed texts come back unescaped, so an exact match of the community's quote shows that the
    // writer escaped it.
    EXPECT_EQ(textAt(config, {"SNMP", "COMMUNITY"}), "priv\"ate");
    EXPECT_EQ(textAt(config, {"SNMP", "POLICY", "TYPE"}), "INDIVIDUAL");
    if (!pesca()) {
        // The written document carries the real password; only the log masks it.
        EXPECT_EQ(textAt(config, {"SMTP", "SERVER", "PASSWORD"}), kPassword);
        EXPECT_EQ(textAt(config, {"SMTP", "HEADER", "SUBJECT"}), "Alert \"77\" \\ now");
        EXPECT_EQ(at(config, {"SMTP", "HEADER", "DATEFORMAT"}) != nullptr, is_JsonFormat() == 1);
        if (is_JsonFormat() == 1) {
            EXPECT_EQ(textAt(config, {"SMTP", "HEADER", "DATEFORMAT"}), "DDMMYYYY");
        }
    }
    // The BMC's every module holds what was written.
    for (sim::Module module : {sim::Module::Module0, sim::Module::Module1}) {
        // Each module's stored copy must hold the name written with tag 77.
        Json stored = parsed(SECTION_ALERTCONFIG, module);
        EXPECT_EQ(textAt(stored.get(), {"ALERTCONFIG", "SNMP", "NAME"}), "SRV-77");
    }

    // Neither the password nor the SMTP password of the document in any form.
    const std::string log = logText();
    // Both the raw password and its escaped form, where the quote and the backslash each gain a
    // backslash, must be absent; the search text stops before the control character, so the check
    // does not depend on how that character is escaped.
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("p\\\"w\\\\d"), std::string::npos);
    if (!pesca()) {
        // Outside pesca the logged document shows the password member as eight asterisks.
        EXPECT_THAT(log, HasSubstr("\"PASSWORD\" : \"********\""));
    }
}

// Pesca is the profile that takes the SNMP-only branches of readAll, writeAll and expectSame.
INSTANTIATE_TEST_SUITE_P(Profiles, AlertRoundTrip,
                         ::testing::Values("standard", "standard2", "brevon", "dyad", "dyad1", "dyad2",
                                           "pesca"));

// get_bmcAlert reads the section and set_bmcAlert writes it back unchanged; clearing the exchanges
// between the two leaves only the write in writtenText.
TEST_F(AlertFixture, DocumentIsWrittenPieceByPieceInTheBmcLayout)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    ASSERT_EQ(get_bmcAlert(), 0);
    bmc_->clearExchanges();
    ASSERT_EQ(set_bmcAlert(), 0);
    const std::string text = writtenText();
    // rfind from position 0 can match only at index 0, so this checks that the text starts with
    // the prefix, leading space included.
    EXPECT_EQ(
        text.rfind(" { \"ALERTCONFIG\" : { \"SMTP\" : { \"VALID\" : false , \"TIMEOUT\" : 30 , \"HEADER\" : "
                   "{ \"TO\" : [ { \"VALID\" : true , \"ADDR\" : \"admin@corvane.test\" } , ",
                   0),
        0u)
        << text;
    EXPECT_THAT(text,
                HasSubstr("\"SUBJECT\" : \"BMC alert\" } , \"SERVER\" : { \"ADDR\" : \"smtp.corvane.test\" , "
                          "\"PORT\" : 25 , \"SMTPAUTH\" : false"));
    // The mail policy TYPE is CRITICAL, yet its individual entries are still written.
    EXPECT_THAT(
        text,
        HasSubstr(
            "\"PASSWORD\" : \"\" }  , \"POLICY\" : { \"TYPE\" : \"CRITICAL\" , "
            "\"INDIVIDUALENTRY\" : [ { \"POLICY\" : \"01_01_133\" } , { \"POLICY\" : \"02_01_033\" } "));
    EXPECT_THAT(
        text, HasSubstr("{ \"POLICY\" : \"DC_75_033\" } ] } }  , \"SNMP\" : { \"VALID\" : true , \"NAME\" : "
                        "\"CORVANESRV01\""));
    EXPECT_THAT(text,
                HasSubstr("\"RETRY\" : 3 , \"TIMEOUT\" : 6 , \"DST\" : [ { \"VALID\" : true , \"ADDR\" : "
                          "\"192.168.1.200\" } , "));
    // After the last entry the list closes and four objects close, so nothing follows the SNMP
    // section.
    EXPECT_THAT(text, ::testing::EndsWith(", { \"POLICY\" : \"DC_75_6\" } ] } } } } "));
    // The notice belongs to the two-module series only.
    EXPECT_TRUE(bmc_->configNotices().empty());
}

TEST_F(AlertFixture, ReceiversTheBmcDoesNotListStayDisabledAndAreWrittenAsThree)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // The BMC then lists only two receivers: the third is deleted and the second is given a valid
    // address.
    edit([](json_object* root) {
        json_object* to = at(root, {"ALERTCONFIG", "SMTP", "HEADER", "TO"});
        json_object_array_del_idx(to, 2, 1);
        json_object_object_add(json_object_array_get_idx(to, 1), "VALID", json_object_new_boolean(1));
        json_object_object_add(json_object_array_get_idx(to, 1), "ADDR",
                               json_object_new_string("two@corvane.test"));
    });
    AltMailRecord mail{};
    ASSERT_EQ(get_bmcAltMail(&mail), 0);
    EXPECT_STREQ(mail.to[1], "two@corvane.test");
    // The second receiver reads 0 in flags[2]; the unlisted third reads an empty address and 1 in
    // flags[3], that is, disabled.
    EXPECT_EQ(mail.flags[2], 0);
    EXPECT_STREQ(mail.to[2], "");
    EXPECT_EQ(mail.flags[3], 1);
    // The second argument 1 makes the setter send. The written list again has three receivers, the
    // third with VALID false, although the BMC had listed two.
    ASSERT_EQ(set_bmcAltMail(&mail, 1), 0);
    Json written = writtenJson();
    json_object* to = at(written.get(), {"ALERTCONFIG", "SMTP", "HEADER", "TO"});
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(json_object_array_length(to), 3u);
    EXPECT_EQ(textAt(json_object_array_get_idx(to, 2), {"VALID"}), "false");
}

TEST_F(AlertFixture, MailDigitsGiveTheReceiversOfEachLevelAndItemsWithoutEntryShowNoEntry)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // The mail policy becomes individual, with one entry for the catalogue's first item. Its three
    // digits give the receivers of levels 2, 1 and 0, from left to right, as a sum of 1, 2 and 4
    // for receivers 1 to 3: 7 is all three and 5 is receivers 1 and 3.
    edit([](json_object* root) {
        json_object* list = json_object_new_array();
        json_object* entry = json_object_new_object();
        json_object_object_add(entry, "POLICY", json_object_new_string("01_01_705"));
        json_object_array_add(list, entry);
        json_object_object_add(at(root, {"ALERTCONFIG", "SMTP", "POLICY"}), "INDIVIDUALENTRY", list);
        json_object_object_add(at(root, {"ALERTCONFIG", "SMTP", "POLICY"}), "TYPE",
                               json_object_new_string("INDIVIDUAL"));
    });
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    EXPECT_EQ(r.level(0), ALERT_POLICY_INDIVIDUAL);
    // Level 2 to receivers 1, 2, 3; level 1 to none; level 0 to 1 and 3.
    const std::vector<std::vector<int32_t>> expected = {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    // In each triple index 2 holds level 2, 0 marks a level that is sent and 1 one that is not.
    // Receiver 2 is only in the 7, so it reads {1, 1, 0}.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(std::vector<int32_t>(r.state(t, 0), r.state(t, 0) + 3), expected[t])
            << "receiver " << t + 1;
        // Every other item has no entry in the list and reads -2 at each level.
        EXPECT_EQ(std::vector<int32_t>(r.state(t, 1), r.state(t, 1) + 3), (std::vector<int32_t>{-2, -2, -2}));
    }
    // The SNMP table kept its states: the SNMP entries were read after.
    EXPECT_NE(r.state(ALERT_TABLE_SNMP, 1)[0], ALERT_STATE_NO_ENTRY);

    // Written back: receiver 2 now gets level 1 as well.
    r.state(1, 0)[1] = ALERT_STATE_SENT;
    // Receiver 2 adds 2 to the middle digit, so 0 becomes 2 and the entry 705 is written back as
    // 725.
    ASSERT_NO_FATAL_FAILURE(writeAll(r));
    EXPECT_EQ(textAt(json_object_array_get_idx(
                         at(parsed().get(), {"ALERTCONFIG", "SMTP", "POLICY", "INDIVIDUALENTRY"}), 0),
                     {"POLICY"}),
              "01_01_725");
}

// One mapping case: the SNMP TYPE put into the document, the level the reader must give for it,
// the level handed to set_bmcAltSensor and the TYPE that must then be written.
struct LevelCase {
    const char* type;
    int32_t level;      // read
    int32_t written;    // given to the setter
    const char* after;  // TYPE written
};

class AlertPolicyLevels : public AlertFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AlertPolicyLevels, TypeAndLevelMapBothWays)
{
    const LevelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    edit([&](json_object* root) {
        json_object_object_add(at(root, {"ALERTCONFIG", "SNMP", "POLICY"}), "TYPE",
                               json_object_new_string(c.type));
    });
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // INFO, NONCRITICAL and CRITICAL read as 2, 1 and 0; INDIVIDUAL and any TYPE the pages do not
    // know read as 3.
    EXPECT_EQ(r.level(ALERT_TABLE_SNMP), c.level);
    // Only the SNMP table is written, and it is sent, so writtenJson holds the TYPE it produced.
    ASSERT_EQ(set_bmcAltSensor(&r.table, c.written, 0, 1), 0);
    EXPECT_EQ(textAt(writtenJson().get(), {"ALERTCONFIG", "SNMP", "POLICY", "TYPE"}), c.after);
}

// Levels 0 to 2 write the three named types and 4 writes INDIVIDUAL. Level 3 writes INDIVIDUAL
// when the TYPE read was a known one, and gives back an unknown TYPE such as lower-case critical
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, AlertPolicyLevels,
                         ::testing::Values(LevelCase{"INFO", 2, 0, "CRITICAL"},
                                           LevelCase{"NONCRITICAL", 1, 2, "INFO"},
                                           LevelCase{"CRITICAL", 0, 1, "NONCRITICAL"},
                                           LevelCase{"INDIVIDUAL", 3, 4, "INDIVIDUAL"},
                                           LevelCase{"CRITICAL", 0, 3, "INDIVIDUAL"},
                                           // A TYPE the pages do not know, left as shown, stays.
                                           LevelCase{"critical", 3, 3, "critical"}));

TEST_F(AlertFixture, UnknownAndOverlongEntriesAreKeptAsTheBmcHoldsThem)
{
    // Three entries with no catalogue item are appended: an unknown item, one with a known prefix
    // but a longer tail, and one not in the entry format.
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    edit([](json_object* root) {
        json_object* list = at(root, {"ALERTCONFIG", "SNMP", "POLICY", "INDIVIDUALENTRY"});
        for (const char* text : {"99_99_7", "01_01_7-and-more", "junk"}) {
            json_object* entry = json_object_new_object();
            json_object_object_add(entry, "POLICY", json_object_new_string(text));
            json_object_array_add(list, entry);
        }
    });
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // The unknown entry and the malformed entry are each logged as unmatched.
    EXPECT_THAT(logText(), HasSubstr("Unmatch sensor : 99_99_7"));
    EXPECT_THAT(logText(), HasSubstr("Unmatch sensor : junk"));
    // Every item's states cleared, so that the overlong entry's would show.
    for (int i = 0; i < items(); ++i) {
        for (int j = 0; j < ALERT_LEVELS; ++j)
            r.state(ALERT_TABLE_SNMP, i)[j] = ALERT_STATE_NOT_SENT;
    }
    ASSERT_EQ(set_bmcAltSensor(&r.table, r.level(ALERT_TABLE_SNMP), 0, 1), 0);
    Json written = writtenJson();
    json_object* list = at(written.get(), {"ALERTCONFIG", "SNMP", "POLICY", "INDIVIDUALENTRY"});
    // The catalogue's items are written first, one entry each, and the three foreign entries
    // follow in the order the BMC had them, with their text unchanged.
    ASSERT_EQ(json_object_array_length(list), static_cast<size_t>(ALERT_ITEMS_PESCA + 3));
    // Item 0 is written with digit 0, so the overlong entry that shares its prefix did not give it
    // its 7.
    EXPECT_EQ(textAt(json_object_array_get_idx(list, 0), {"POLICY"}), "01_01_0");
    EXPECT_EQ(textAt(json_object_array_get_idx(list, ALERT_ITEMS_PESCA), {"POLICY"}), "99_99_7");
    EXPECT_EQ(textAt(json_object_array_get_idx(list, ALERT_ITEMS_PESCA + 1), {"POLICY"}), "01_01_7-and-more");
    EXPECT_EQ(textAt(json_object_array_get_idx(list, ALERT_ITEMS_PESCA + 2), {"POLICY"}), "junk");
}

TEST_F(AlertFixture, LongEntryListGrowsTheDocumentInsteadOfCuttingIt)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    constexpr int kEntries = 120;  // about 2400 characters in the mail policy piece
    edit([](json_object* root) {
        json_object* list = json_object_new_array();
        for (int i = 0; i < kEntries; ++i) {
            char text[16];
            // Entry i is i in two hex digits, then 6F, then i modulo 8 times 111, so each
            // three-digit group repeats a single digit from 0 to 7.
            std::snprintf(text, sizeof text, "%02X_6F_%03d", i, i % 8 * 111);
            json_object* entry = json_object_new_object();
            json_object_object_add(entry, "POLICY", json_object_new_string(text));
            json_object_array_add(list, entry);
        }
        json_object_object_add(at(root, {"ALERTCONFIG", "SMTP", "POLICY"}), "INDIVIDUALENTRY", list);
    });
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    ASSERT_NO_FATAL_FAILURE(writeAll(r));
    Json written = writtenJson();
    ASSERT_TRUE(written) << writtenText().size();
    json_object* list = at(written.get(), {"ALERTCONFIG", "SMTP", "POLICY", "INDIVIDUALENTRY"});
    // All 120 entries come back, so the long mail policy was written whole and not cut off.
    ASSERT_EQ(json_object_array_length(list), static_cast<size_t>(kEntries));
    // Entry 119 is 77 in hex and 119 modulo 8 is 7, giving 77_6F_777; entry 7 gives 07_6F_777 the
    // same way.
    EXPECT_EQ(textAt(json_object_array_get_idx(list, kEntries - 1), {"POLICY"}), "77_6F_777");
    EXPECT_EQ(textAt(json_object_array_get_idx(list, 7), {"POLICY"}), "07_6F_777");
}

TEST_F(AlertFixture, ListsLongerThanTheCopyHoldsAndBrokenDocumentsFailTheReadAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // Each case starts again from this copy, so one case's change does not carry into the next.
    const std::string original = bmc_->document(SECTION_ALERTCONFIG);
    struct Case {
        const char* name;
        std::function<void(json_object*)> change;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"long list",
         [](json_object* root) {
             json_object* list = at(root, {"ALERTCONFIG", "SNMP", "POLICY", "INDIVIDUALENTRY"});
             // json_object_get takes another reference to entry 0, so the one object can be added
             // a hundred times. The list then holds 144 entries, past the 128 named in the log
             // line.
             for (int i = 0; i < 100; ++i)
                 json_object_array_add(list, json_object_get(json_object_array_get_idx(list, 0)));
         },
         "Number of individual entries(144) is more than 128."},
        {"missing key",
         [](json_object* root) {
             json_object_object_del(at(root, {"ALERTCONFIG", "SMTP", "HEADER"}), "SUBJECT");
         },
         "SUBJECT is not exist in JSON file."},
        {"receivers not a list",
         [](json_object* root) {
             json_object_object_add(at(root, {"ALERTCONFIG", "SNMP"}), "DST", json_object_new_string("x"));
         },
         "DST is not an array."},
        {"entry without POLICY",
         [](json_object* root) {
             // Index 3 of the mail list becomes a number, which has no POLICY member.
             json_object_array_put_idx(at(root, {"ALERTCONFIG", "SMTP", "POLICY", "INDIVIDUALENTRY"}), 3,
                                       json_object_new_int(7));
         },
         "POLICY is not exist in JSON file."},
    };
    for (const Case& c : cases) {
        bmc_->setDocument(SECTION_ALERTCONFIG, original);
        // The unchanged document reads with 0; only after the change does get_bmcAltMail give -1
        // and log the case's line.
        ASSERT_EQ(get_bmcAlert(), 0) << c.name;
        edit(c.change);
        AltMailRecord mail{};
        EXPECT_EQ(get_bmcAltMail(&mail), -1) << c.name;
        EXPECT_THAT(logText(), HasSubstr(c.line)) << c.name;
        EXPECT_THAT(logText(), HasSubstr("get_bmcAlert(Mail Common) error"));
        bmc_->clearExchanges();
        // After the failed read set_bmcAlert gives -1 and sends nothing; the log line checked
        // after the loop states why.
        EXPECT_EQ(set_bmcAlert(), -1) << c.name;
        EXPECT_TRUE(writtenText().empty()) << c.name;
    }
    EXPECT_THAT(logText(),
                HasSubstr("The alert(3) section has not been read from the BMC: nothing is written."));

    // A truncated document already fails in get_bmcAlert, with the parser's error logged.
    bmc_->setDocument(SECTION_ALERTCONFIG, "{ \"ALERTCONFIG\" : ");
    EXPECT_EQ(get_bmcAlert(), -1);
    EXPECT_THAT(logText(), HasSubstr("json_tokener_parse error : kind(3)"));
}

TEST_F(AlertFixture, ValuesWiderThanThePageFieldsGoBackAsTheBmcHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    const std::string longAddress(300, 'a');
    edit([&](json_object* root) {
        json_object* smtp = at(root, {"ALERTCONFIG", "SMTP"});
        // Each value is wider than its page field: TIMEOUT 1000, PORT 123456 and RETRY 10 exceed
        // their digits, the password has 20 characters and FROM 300, and DATEFORMAT and PROCESS
        // take values the pages have no choice for.
        json_object_object_add(smtp, "TIMEOUT", json_object_new_int(1000));
        json_object_object_add(at(smtp, {"SERVER"}), "PORT", json_object_new_int(123456));
        json_object_object_add(at(smtp, {"SERVER"}), "PASSWORD",
                               json_object_new_string("twenty-characters-pw"));
        json_object_object_add(at(smtp, {"HEADER"}), "DATEFORMAT", json_object_new_string("YYYY.MM.DD"));
        json_object_object_add(at(smtp, {"HEADER"}), "FROM", json_object_new_string(longAddress.c_str()));
        json_object* snmp = at(root, {"ALERTCONFIG", "SNMP"});
        json_object_object_add(snmp, "RETRY", json_object_new_int(10));
        json_object_object_add(snmp, "PROCESS", json_object_new_string("SOME"));
    });
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // A number that does not fit shows as an empty field and is logged; it is not cut to fewer
    // digits.
    EXPECT_STREQ(r.mail.timeout, "");
    EXPECT_STREQ(r.smtp.port, "");
    EXPECT_STREQ(r.snmp.retry, "");
    // Texts are cut to their field: the password to 19 characters and FROM to 255. The unknown
    // date format shows as flags[6] equal to 2.
    EXPECT_EQ(std::string(r.smtp.password), "twenty-characters-p");
    EXPECT_EQ(r.mail.flags[6], 2);
    EXPECT_EQ(std::strlen(r.mail.from), 255u);
    EXPECT_THAT(logText(), HasSubstr("SMTP response time 1000 does not fit the page's 3 digits"));
    // With the page fields left as read, each wide value goes out as the BMC holds it, not as the
    // page shows it.
    ASSERT_NO_FATAL_FAILURE(writeAll(r));
    Json written = writtenJson();
    json_object* config = at(written.get(), {"ALERTCONFIG"});
    EXPECT_EQ(textAt(config, {"SMTP", "TIMEOUT"}), "1000");
    EXPECT_EQ(textAt(config, {"SMTP", "SERVER", "PORT"}), "123456");
    EXPECT_EQ(textAt(config, {"SMTP", "SERVER", "PASSWORD"}), "twenty-characters-pw");
    EXPECT_EQ(textAt(config, {"SMTP", "HEADER", "DATEFORMAT"}), "YYYY.MM.DD");
    EXPECT_EQ(textAt(config, {"SMTP", "HEADER", "FROM"}), longAddress);
    EXPECT_EQ(textAt(config, {"SNMP", "RETRY"}), "10");
    EXPECT_EQ(textAt(config, {"SNMP", "PROCESS"}), "SOME");

    // Changed on the page, they are taken.
    put(r.mail.timeout, "60");
    // Fields changed on the page are taken. flags[6] stays 2, so the unknown date format is kept,
    // while snmp.flags[2] set to 1 replaces PROCESS SOME with ALL.
    put(r.smtp.port, "2525");
    r.mail.flags[6] = 2;
    r.snmp.flags[2] = 1;
    ASSERT_NO_FATAL_FAILURE(writeAll(r));
    written = writtenJson();
    config = at(written.get(), {"ALERTCONFIG"});
    EXPECT_EQ(textAt(config, {"SMTP", "TIMEOUT"}), "60");
    EXPECT_EQ(textAt(config, {"SMTP", "SERVER", "PORT"}), "2525");
    EXPECT_EQ(textAt(config, {"SMTP", "HEADER", "DATEFORMAT"}), "YYYY.MM.DD");  // index 2 as shown
    EXPECT_EQ(textAt(config, {"SNMP", "PROCESS"}), "ALL");
}

TEST_F(AlertFixture, PasswordLongerThanTheSectionHoldsIsRefusedAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    AlertRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // The server is changed too, so an empty written text shows that the refusal drops the whole
    // SMTP record and not just the password.
    put(r.smtp.server, "changed.corvane.test");
    // Twenty characters is one more than the section holds. The setter gives -1, and the log names
    // the length but not the text.
    put(r.smtp.password, "exactly-20-character");
    EXPECT_EQ(set_bmcAltSmtp(&r.smtp, 1), -1);
    EXPECT_THAT(logText(), HasSubstr("password longer than 19 characters (20): nothing changed"));
    EXPECT_EQ(logText().find("exactly-20-character"), std::string::npos);
    EXPECT_TRUE(writtenText().empty());
    // At 19 characters the same call sends, and the BMC's copy holds the password in full.
    put(r.smtp.password, "exactly-19-characte");
    EXPECT_EQ(set_bmcAltSmtp(&r.smtp, 1), 0);
    EXPECT_EQ(textAt(parsed().get(), {"ALERTCONFIG", "SMTP", "SERVER", "PASSWORD"}), "exactly-19-characte");
}

TEST_F(AlertFixture, DyadWritesEachActiveModuleAndNamesTheOneThatFailed)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    int32_t module0 = -1, module1 = -1;
    checkBmcModules(&module0, &module1);
    ASSERT_EQ(get_bmcAlert(), 0);
    AltSnmpRecord snmp{};
    ASSERT_EQ(get_bmcAltSnmp(&snmp, 0), 0);
    put(snmp.name, "BOTH");

    // Module 1 refuses the transfer's start every time.
    sim::Fault fault = refuse(0x3E, 0x34, 0x00);
    // Every transfer start on module 1 is refused, so the write reaches module 0 but not module 1.
    fault.module = sim::Module::Module1;
    bmc_->addFault(fault);
    // The setter gives -1 and getErrorBmcMod names module 1, while module 0 already holds the new
    // name.
    EXPECT_EQ(set_bmcAltSnmp(&snmp, 1), -1);
    EXPECT_THAT(logText(), HasSubstr("setBmcBackupData(alert) error(1)"));
    EXPECT_THAT(logText(), HasSubstr("set_bmcAlert(Snmp) error"));
    EXPECT_EQ(getErrorBmcMod(), 1);
    EXPECT_EQ(
        textAt(parsed(SECTION_ALERTCONFIG, sim::Module::Module0).get(), {"ALERTCONFIG", "SNMP", "NAME"}),
        "BOTH");
    EXPECT_NE(
        textAt(parsed(SECTION_ALERTCONFIG, sim::Module::Module1).get(), {"ALERTCONFIG", "SNMP", "NAME"}),
        "BOTH");
    // Even with one module failed, one config notice, 0x08, is recorded on the default module.
    EXPECT_EQ(bmc_->configNotices(sim::Module::Default), std::vector<uint8_t>{0x08});

    // Both modules working: both written, and both get the PEF alert string.
    bmc_->clearFaults();
    // With the fault cleared both modules take the write and getErrorBmcMod returns to -1.
    EXPECT_EQ(set_bmcAltSnmp(&snmp, 1), 0);
    EXPECT_EQ(getErrorBmcMod(), -1);
    for (sim::Module module : {sim::Module::Module0, sim::Module::Module1}) {
        EXPECT_EQ(textAt(parsed(SECTION_ALERTCONFIG, module).get(), {"ALERTCONFIG", "SNMP", "NAME"}), "BOTH");
        bmc_->withModuleState(module, [](sim::ModuleState& state) {
            // The alert string is BOTH padded with twelve spaces to 16 characters, followed by
            // Test Alert.
            EXPECT_EQ(state.ext<sim::PefState>().alertString(2), "BOTH            Test Alert");
        });
    }
}

}  // namespace
}  // namespace alerttest
