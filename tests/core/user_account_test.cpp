// User account section against the in-process simulated BMC: round trips in
// every profile and both layouts (passwords with quotes, backslashes and
// control characters included), the document written, the USERKEY rule,
// short, long and missing parts of the BMC's document, the privilege
// mapping, the LDAP and Active Directory pages, the two-module write loop and
// a log without passwords.
#include <cstring>
#include <string>
#include <vector>

#include "document_sweep.h"
#include "transfer/json_internal.h"
#include "user_account_fixture.h"

namespace usertest {
namespace {

// Passwords that a verbatim template would break the document with.
const std::string kUserPassword = "q\"b\\s\x01!";
// Each of the three passwords mixes a quote, a backslash and a control character, so a writer that
// pastes texts into the document without escaping them yields invalid JSON, and the round trip and
// the log checks fail.
const std::string kBindPassword = "bind\"\\\x02pw";
const std::string kAdPassword = "ad\\\"\x1fpass";

// Takes the text at `key` in the i-th USERINFO entry of a parsed section document, so a test can
// compare it with the exact characters the BMC holds.
std::string userText(json_object* root, size_t i, const char* key)
{
    return textAt(element(root, {"USERINFO"}, i), {key});
}

// Changes a record of every page; `layout` says whether the newer layout's
// parts (LDAP groups, Active Directory bind user) are there.
void editAll(UserRecords& r, bool newer)
{
    // User 2 gets a name with a quote and the escaped password. State 0 is the enabled state (a
    // VALID true reads as 0), and privilege 1 is written as OPERATOR and 2 as USER.
    put(r.users[2].name, "new\"user");
    put(r.users[2].password, kUserPassword);
    r.users[2].state = 0;
    r.users[2].privilege = 1;
    put(r.users[5].name, "six");
    put(r.users[5].password, "6");
    r.users[5].state = 0;
    r.users[5].privilege = 2;
    // Disables user 1, so the round trip also covers a state change on an otherwise untouched
    // entry.
    r.users[1].state = 1;

    // State 0 enables LDAP; with 1 the setter writes only VALID false and drops the other fields
    // (see LdapPage), which would break the byte comparison.
    r.ldap.state = 0;
    put(r.ldap.address, "10.0.0.9");
    put(r.ldap.port, "636");
    put(r.ldap.searchBase, "dc=example,dc=test");
    put(r.ldap.bindDomain, "cn=binder,dc=example,dc=test");
    put(r.ldap.bindPassword, kBindPassword);
    if (newer) {
        put(r.ldapGroups[1].name, "grp\"two");
        put(r.ldapGroups[1].searchBase, "ou=two,dc=example,dc=test");
        r.ldapGroups[1].privilege = 1;
        put(r.actd.bindUserName, "binder");
        put(r.actd.bindPassword, kAdPassword);
    }
    // flags[0] is the inverse of the Active Directory VALID. flags[1] to flags[3] are set exactly
    // when domain controller 0 to 2 is empty; the flags and the controller texts below are kept
    // consistent with that rule.
    r.actd.flags[0] = 0;
    put(r.actd.userDomain, "ad.example.test");
    put(r.actd.timeout, "60");
    put(r.actd.domainController[0], "10.1.1.1");
    put(r.actd.domainController[1], "10.1.1.2");
    r.actd.flags[1] = 0;
    r.actd.flags[2] = 0;
    put(r.actd.domainController[2], "");
    r.actd.flags[3] = 1;
    put(r.actdGroups[2].name, "AD\\Group");
    put(r.actdGroups[2].domain, "ad.example.test");
    r.actdGroups[2].privilege = 2;
}

// Compares whole objects byte by byte, bytes after each text's terminator included. Both sides
// start value-initialized in UserRecords, so any byte the reader or writer touched differently
// shows up.
template <class T> bool sameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// ---- round trips ---------------------------------------------------------------

class UserRoundTrip : public UserAccountFixture, public ::testing::WithParamInterface<const char*> {};

// Reads every page, edits each one, writes, reads again and compares the records. Then it checks
// the BMC's own document text, so that a reader and writer that mangle a text the same way cannot
// hide it.
TEST_P(UserRoundTrip, EveryPageSurvivesTheTripThroughTheBmc)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules(GetParam()));
    const bool newer = is_JsonFormat() == 1;
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // The simulated BMC's first user is admin; this also shows that the read actually filled the
    // records.
    EXPECT_STREQ(r.users[0].name, "admin");
    ASSERT_NO_FATAL_FAILURE(editAll(r, newer));
    ASSERT_EQ(writeAll(r), 0);

    UserRecords back;
    ASSERT_NO_FATAL_FAILURE(readAll(back));
    EXPECT_TRUE(sameBytes(back.users, r.users));
    EXPECT_TRUE(sameBytes(back.ldap, r.ldap));
    EXPECT_TRUE(sameBytes(back.ldapGroups, r.ldapGroups));
    EXPECT_TRUE(sameBytes(back.actd, r.actd));
    EXPECT_TRUE(sameBytes(back.actdGroups, r.actdGroups));
    // The password with its control character comes back whole, not cut at the escape.
    EXPECT_EQ(back.users[2].password, kUserPassword);
    EXPECT_EQ(back.ldap.bindPassword, kBindPassword);

    // Every BMC of the device holds the texts exactly.
    std::vector<sim::Module> modules = {sim::Module::Default};
    if (getDeviceKind() == CORVANE_KIND_DYAD) {
        modules = {sim::Module::Module0, sim::Module::Module1};
    }
    for (const sim::Module module : modules) {
        Json root = users(module);
        ASSERT_TRUE(root);
        EXPECT_EQ(userText(root.get(), 2, "USERNAME"), "new\"user");
        EXPECT_EQ(userText(root.get(), 2, "PASSWORD"), kUserPassword);
        EXPECT_EQ(userText(root.get(), 2, "PRIVILEGE"), "OPERATOR");
        EXPECT_EQ(userText(root.get(), 5, "PRIVILEGE"), "USER");
        json_object* ldap = at(config(root.get()), {"LDAP"});
        // The newer layout nests the LDAP settings in PROPERTY and adds GROUP, while the older one
        // keeps them directly under LDAP, which is why the bind password is looked up in either
        // place.
        EXPECT_EQ(at(ldap, {"PROPERTY"}) != nullptr, newer);
        EXPECT_EQ(at(ldap, {"GROUP"}) != nullptr, newer);
        EXPECT_EQ(textAt(newer ? at(ldap, {"PROPERTY"}) : ldap, {"BINDPASSWORD"}), kBindPassword);
        json_object* adProperty = at(config(root.get()), {"ACTIVEDIRECTORY", "PROPERTY"});
        // The older layout has no Active Directory password; textAt then gives "<missing>".
        EXPECT_EQ(textAt(adProperty, {"PASSWORD"}), newer ? kAdPassword : "<missing>");
        EXPECT_EQ(textAt(element(root.get(), {"ACTIVEDIRECTORY", "GROUP"}, 2), {"GROUPNAME"}), "AD\\Group");
    }
}

// The profiles cover both layouts: the tests below show that "standard" reads as the older layout
// and "dyad" as the newer.
INSTANTIATE_TEST_SUITE_P(Profiles, UserRoundTrip,
                         ::testing::Values("standard", "standard2", "brevon", "dyad1", "dyad2", "dyad",
                                           "pesca"));

// ---- the document written ----------------------------------------------------------

TEST_F(UserAccountFixture, DocumentOfTheOlderLayout)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("standard"));
    ASSERT_EQ(is_JsonFormat(), 0);
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    EXPECT_STREQ(r.actd.bindUserName, "");
    EXPECT_STREQ(r.actd.bindPassword, "");
    // A bind user typed into the record has no place in this layout.
    put(r.actd.bindUserName, "ignored");
    ASSERT_EQ(writeAll(r), 0);

    const std::string text = writtenText();
    // rfind at position 0 is a prefix check. The document must begin exactly as written here, with
    // the leading space and the template's spacing, down to the absent space before PASSWORD. The
    // first entry carries USERID 2.
    EXPECT_EQ(
        text.rfind(
            " { \"USERACCOUNTCONFIG\" : { \"USERINFO\" : [ { \"USERID\" : 2 , \"VALID\" : true , "
            "\"USERNAME\" : \"admin\" ,\"PASSWORD\" : \"admin123\" , \"PRIVILEGE\" : \"ADMINISTRATOR\" , "
            "\"USERKEY\" : true } , { \"USERID\" : 3 ,",
            0),
        0u);
    // The middle of the document: the end of the user list, the flat LDAP object and the Active
    // Directory property with its three controllers. Ports and timeouts are written as numbers,
    // not strings.
    EXPECT_THAT(
        text,
        HasSubstr("\"USERKEY\" : false } ] , \"LDAP\" : { \"VALID\" : false , \"ADDR\" : "
                  "\"192.168.1.20\" , \"PORT\" : 389 , \"SEARCHBASE\" : \"dc=corvane,dc=test\" , "
                  "\"BINDDOMAIN\" : \"cn=bmc,dc=corvane,dc=test\" , \"BINDPASSWORD\" : \"bindpass\" } , "
                  "\"ACTIVEDIRECTORY\" : { \"PROPERTY\" : { \"VALID\" : false , \"USERDOMAIN\" : "
                  "\"corvane.test\" , \"TIMEOUT\" : 120 , \"DOMAINCONTROLLER\" : [ { \"ADDR\" : "
                  "\"192.168.1.30\" } , { \"ADDR\" : \"\" } , { \"ADDR\" : \"\" } ] } , \"GROUP\" : [ "
                  "{ \"GROUPID\" : 1 , \"VALID\" : true , \"GROUPNAME\" : \"BMC Operators\" , "
                  "\"DOMAIN\" : \"corvane.test\" , \"PRIVILEGE\" : \"OPERATOR\" } , { \"GROUPID\" : 2 ,"));
    // The last nine characters close the group list, ACTIVEDIRECTORY, USERACCOUNTCONFIG and the
    // root.
    EXPECT_EQ(text.substr(text.size() - 9), "} ] } } }");
    Json root = writtenJson();
    ASSERT_TRUE(root);
    // Parsing the written text proves it is valid JSON; the twelve users all come back.
    EXPECT_EQ(json_object_array_length(at(config(root.get()), {"USERINFO"})), 12u);
    EXPECT_EQ(at(config(root.get()), {"LDAP", "PROPERTY"}), nullptr);
    EXPECT_EQ(at(config(root.get()), {"LDAP", "GROUP"}), nullptr);
    EXPECT_EQ(at(config(root.get()), {"ACTIVEDIRECTORY", "PROPERTY", "USERNAME"}), nullptr);
    // A single-module device gets no configuration notice; the two-module test expects exactly
    // one.
    EXPECT_TRUE(bmc_->configNotices().empty()) << "no notice outside the two-module series";
}

TEST_F(UserAccountFixture, DocumentOfTheNewerLayout)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    ASSERT_EQ(is_JsonFormat(), 1);
    // A whole-section read, then a whole-section write of the unchanged copy. A write without a
    // prior read is refused (see BrokenDocumentBusyBmcAndNoReadLeaveNothingToWrite).
    ASSERT_EQ(get_bmcUserAccount(), 0);
    ASSERT_EQ(set_bmcUserAccount(), 0);
    const std::string text = writtenText();
    EXPECT_THAT(
        text,
        HasSubstr(" ] , \"LDAP\" : { \"PROPERTY\" : { \"VALID\" : false , \"ADDR\" : \"192.168.1.20\" , "
                  "\"PORT\" : 389 , \"SEARCHBASE\" : \"dc=corvane,dc=test\" , \"BINDDOMAIN\" : "
                  "\"cn=bmc,dc=corvane,dc=test\" , \"BINDPASSWORD\" : \"bindpass\" } , \"GROUP\" : [ "
                  "{ \"GROUPID\" : 1 , \"VALID\" : true , \"GROUPNAME\" : \"bmc-admins\" , "
                  "\"SEARCHBASE\" : \"ou=groups,dc=corvane,dc=test\" , \"PRIVILEGE\" : "
                  "\"ADMINISTRATOR\" } , { \"GROUPID\" : 2 ,"));
    EXPECT_THAT(
        text, HasSubstr("\"PRIVILEGE\" : \"ADMINISTRATOR\" } ] } , \"ACTIVEDIRECTORY\" : { \"PROPERTY\" : { "
                        "\"VALID\" : false , \"USERNAME\" : \"bmcbind\" , \"PASSWORD\" : \"adpass\" , "
                        "\"USERDOMAIN\" : \"corvane.test\" , \"TIMEOUT\" : 120 , \"DOMAINCONTROLLER\" : "
                        "[ { \"ADDR\" : \"192.168.1.30\" } , { \"ADDR\" : \"\" } , { \"ADDR\" : \"\" } ] } , "
                        "\"GROUP\" : ["));
    Json root = writtenJson();
    ASSERT_TRUE(root);
    // Both group lists keep their five entries on this layout.
    EXPECT_EQ(json_object_array_length(at(config(root.get()), {"LDAP", "GROUP"})), 5u);
    EXPECT_EQ(json_object_array_length(at(config(root.get()), {"ACTIVEDIRECTORY", "GROUP"})), 5u);
    // The settings program's groups and bind user are read on this layout.
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    EXPECT_STREQ(r.ldapGroups[0].name, "bmc-admins");
    EXPECT_STREQ(r.actd.bindUserName, "bmcbind");
    EXPECT_STREQ(r.actd.bindPassword, "adpass");
}

// Sets USERKEY true on all twelve users first. A password change keeps every key, and renaming
// user 2 clears only that user's key, while every USERID stays index + 2.
TEST_F(UserAccountFixture, RenamingAnAccountClearsOnlyItsKey)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("standard"));
    editUsers([](json_object* root) {
        for (size_t i = 0; i < 12; ++i) {
            json_object_object_add(element(root, {"USERINFO"}, i), "USERKEY", json_object_new_boolean(1));
        }
    });
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // Unchanged names keep every key, also with other fields changed.
    put(r.users[4].password, "changed");
    ASSERT_EQ(writeAll(r), 0);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(textAt(element(users().get(), {"USERINFO"}, i), {"USERKEY"}), "true") << i;
    }

    // The section is fetched again, so the rename is compared against the names just written, not
    // against the first read.
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    put(r.users[2].name, "renamed");
    ASSERT_EQ(writeAll(r), 0);
    Json root = users();
    for (size_t i = 0; i < 12; ++i) {
        // Only the renamed entry loses its key, and USERIDs 2 to 13 are not renumbered.
        EXPECT_EQ(textAt(element(root.get(), {"USERINFO"}, i), {"USERKEY"}), i == 2 ? "false" : "true") << i;
        EXPECT_EQ(textAt(element(root.get(), {"USERINFO"}, i), {"USERID"}), std::to_string(i + 2)) << i;
    }
}

// ---- what the BMC's document may lack or hold too much of ---------------------------

TEST_F(UserAccountFixture, ShortListsFailTheReadAndLongOnesAreCut)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    const std::string original = bmc_->document(SECTION_USERACCOUNTCONFIG);
    // Each case removes the last element of one list and names the log line the reader must give
    // for the count it then finds.
    struct Case {
        std::vector<const char*> list;
        const char* message;
    };
    const Case cases[] = {
        {{"USERINFO"}, "Number of user(11) is less than 12."},
        {{"LDAP", "GROUP"}, "Number of group(4) is less than 5."},
        {{"ACTIVEDIRECTORY", "PROPERTY", "DOMAINCONTROLLER"},
         "Number of Domain Controller(2) is less than 3."},
        {{"ACTIVEDIRECTORY", "GROUP"}, "Number of group(4) is less than 5."},
    };
    // For each case the log is removed so its messages are its own, the original document is
    // restored, and a good read is cached before the list is shortened.
    for (const Case& c : cases) {
        fs::remove(logPath());
        setUsers(original);
        ASSERT_EQ(get_bmcUserAccount(), 0);
        editUsers([&](json_object* root) {
            json_object* list = config(root);
            for (const char* key : c.list) {
                list = at(list, {key});
            }
            ASSERT_NE(list, nullptr) << c.message;
            json_object_array_del_idx(list, json_object_array_length(list) - 1, 1);
        });
        UsrAcctRecord records[USR_ACCT_ENTRIES];
        // One short list fails the read of every page, here the user page.
        EXPECT_EQ(get_bmcUsrAcct(records), -1) << c.message;
        EXPECT_THAT(log(), HasSubstr(c.message));
        EXPECT_THAT(log(), HasSubstr("get_bmcUserAccount(User Account) error"));
        // The half-read copy is never sent.
        bmc_->clearExchanges();
        // An earlier read did succeed, yet after the failed read the writer refuses and sends
        // nothing, so a copy left half filled by the failure never reaches the BMC.
        EXPECT_EQ(set_bmcUserAccount(), -1) << c.message;
        EXPECT_EQ(writesOf(), 0u) << c.message;
    }

    // A list that is no list at all.
    setUsers(original);
    // USERINFO replaced by the number 12 is refused with its own log line, not read as a count.
    editUsers(
        [](json_object* root) { json_object_object_add(config(root), "USERINFO", json_object_new_int(12)); });
    EXPECT_EQ(get_bmcUserAccount(), -1);
    EXPECT_THAT(log(), HasSubstr("USERINFO is not an array in JSON file."));

    // A thirteenth user is left out, with a line; twelve are written back.
    setUsers(original);
    // A thirteenth user is appended with a valid shape, so only the count is out of bounds.
    editUsers([](json_object* root) {
        json_object* extra =
            json_tokener_parse(R"({"USERID":14,"VALID":true,"USERNAME":"extra","PASSWORD":"x",)"
                               R"("PRIVILEGE":"USER","USERKEY":false})");
        json_object_array_add(at(config(root), {"USERINFO"}), extra);
    });
    // Too many entries is not an error: the read succeeds, logs the cut, and the write sends
    // twelve.
    ASSERT_EQ(get_bmcUserAccount(), 0);
    EXPECT_THAT(log(), HasSubstr("Number of user(13) is more than 12: the first 12 are used."));
    ASSERT_EQ(set_bmcUserAccount(), 0);
    Json root = writtenJson();
    ASSERT_TRUE(root);
    EXPECT_EQ(json_object_array_length(at(config(root.get()), {"USERINFO"})), 12u);
}

TEST_F(UserAccountFixture, MissingKeysFailTheRead)
{
    struct Case {
        const char* profile;
        coretest::JsonPath parent;
        const char* key;
    };
    // Each case deletes one key. The missing key may belong to another page, but every case is
    // read through the LDAP page, so one missing key anywhere fails the whole section.
    const Case cases[] = {
        {"dyad", {"USERACCOUNTCONFIG"}, "USERINFO"},
        {"dyad", {"USERACCOUNTCONFIG", "USERINFO", "4"}, "USERKEY"},
        {"dyad", {"USERACCOUNTCONFIG", "USERINFO", "11"}, "USERID"},
        {"dyad", {"USERACCOUNTCONFIG", "LDAP", "PROPERTY"}, "BINDPASSWORD"},
        {"dyad", {"USERACCOUNTCONFIG", "LDAP"}, "GROUP"},
        {"dyad", {"USERACCOUNTCONFIG", "LDAP", "GROUP", "2"}, "SEARCHBASE"},
        {"dyad", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY"}, "PROPERTY"},
        {"dyad", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY", "PROPERTY"}, "PASSWORD"},
        {"dyad", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY", "PROPERTY"}, "TIMEOUT"},
        {"dyad", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY", "PROPERTY", "DOMAINCONTROLLER", "1"}, "ADDR"},
        {"dyad", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY", "GROUP", "4"}, "DOMAIN"},
        {"standard", {"USERACCOUNTCONFIG", "LDAP"}, "PORT"},
        {"standard", {"USERACCOUNTCONFIG", "ACTIVEDIRECTORY", "PROPERTY"}, "USERDOMAIN"},
    };
    std::string profile;
    std::string original;
    for (const Case& c : cases) {
        // Cases are grouped by profile, so the library is reset and the BMC restarted only when
        // the profile changes; `original` holds that profile's unedited document.
        if (profile != c.profile) {
            // Identification decides the layout: a fresh library state per BMC.
            corvane::resetCoreState();
            ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
            ASSERT_NO_FATAL_FAILURE(startWithModules(c.profile));
            profile = c.profile;
            original = bmc_->document(SECTION_USERACCOUNTCONFIG);
        }
        fs::remove(logPath());
        setUsers(original);
        editUsers([&](json_object* root) {
            json_object* parent = coretest::memberAt(root, c.parent);
            ASSERT_NE(parent, nullptr) << c.key;
            json_object_object_del(parent, c.key);
        });
        UsrLdapRecord ldap{};
        // The 1 makes the LDAP page fetch the section itself, where readAll's 0 reads the copy;
        // the log names the LDAP page even when the missing key belongs to another part.
        EXPECT_EQ(get_bmcUsrLdap(&ldap, 1), -1) << c.key;
        EXPECT_THAT(log(), HasSubstr(std::string(c.key) + " is not exist in JSON file.")) << c.key;
        EXPECT_THAT(log(), HasSubstr("get_bmcUserAccount(LDAP) error")) << c.key;
    }
}

TEST_F(UserAccountFixture, BrokenDocumentBusyBmcAndNoReadLeaveNothingToWrite)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("standard"));
    const std::string original = bmc_->document(SECTION_USERACCOUNTCONFIG);

    // Never read: the zeroed copy would wipe every user of the BMC.
    UsrLdapRecord ldap{};
    // No read yet: the setter refuses, writes nothing and logs why, and the BMC's document stays
    // byte for byte the same.
    EXPECT_EQ(set_bmcUsrLdap(&ldap), -1);
    EXPECT_EQ(writesOf(), 0u);
    EXPECT_THAT(log(),
                HasSubstr("The user_account(1) section has not been read from the BMC: nothing is written."));
    EXPECT_THAT(log(), HasSubstr("set_bmcUserAccount(LDAP error"));
    EXPECT_EQ(bmc_->document(SECTION_USERACCOUNTCONFIG), original);

    // A broken document: -1, the record as it was.
    ASSERT_EQ(get_bmcUserAccount(), 0);
    setUsers(R"({ "USERACCOUNTCONFIG" : { "USERINFO" : )");
    UsrActdPropRecord actd;
    // Fills the record with a pattern, so any byte the failed read wrote would show in the
    // comparison.
    std::memset(&actd, 0x5A, sizeof actd);
    const UsrActdPropRecord before = actd;
    EXPECT_EQ(get_bmcUsrActdProp(&actd, 1), -1);
    EXPECT_TRUE(sameBytes(actd, before));
    EXPECT_THAT(log(), HasSubstr("json_tokener_parse error : kind(1)"));
    EXPECT_THAT(log(), HasSubstr("get_bmcUserAccount(Actd Property) error"));
    // A failed read also disables writing through this page.
    EXPECT_EQ(set_bmcUsrActdProp(&actd, 1), -1);
    EXPECT_THAT(log(), HasSubstr("set_bmcUserAccount(Active Directory Property) error"));

    // Another writer holds the section: the busy result is passed on.
    setUsers(original);
    // The fault the test calls busy: the read passes the BMC's busy result on as 1, not -1.
    sim::Fault busy = refuse(0x3E, 0x35, 0, 0x80);
    bmc_->addFault(busy);
    UsrActdGrpRecord groups[USR_GROUP_ENTRIES];
    EXPECT_EQ(get_bmcUsrActdGrp(groups, 1), 1);
    EXPECT_THAT(log(), HasSubstr("getBmcBackupData(user_account) error ret=1"));
    EXPECT_THAT(log(), HasSubstr("get_bmcUserAccount(Actd Group) error"));
    bmc_->clearFaults();
    bmc_->clearExchanges();
    // After the busy read the cached copy is not sent either.
    EXPECT_EQ(set_bmcUserAccount(), -1);
    EXPECT_EQ(writesOf(), 0u);

    // Null records are refused.
    EXPECT_EQ(get_bmcUsrAcct(nullptr), -1);
    EXPECT_EQ(set_bmcUsrLdapGrp(nullptr, 1), -1);
}

// ---- the pages --------------------------------------------------------------------

TEST_F(UserAccountFixture, PrivilegesMapBothWaysAndUnknownTextsStayAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    editUsers([](json_object* root) {
        // "user" is lowercase and thus unknown. It is read as 0, the administrator value, as
        // ADMINISTRATOR itself is.
        const char* texts[] = {"user", "OPERATOR", "USER", "ADMINISTRATOR"};
        for (size_t i = 0; i < 4; ++i) {
            json_object_object_add(element(root, {"USERINFO"}, i), "PRIVILEGE",
                                   json_object_new_string(texts[i]));
        }
    });
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    EXPECT_EQ(r.users[0].privilege, 0) << "an unknown text shows as administrator";
    EXPECT_EQ(r.users[1].privilege, 1);
    EXPECT_EQ(r.users[2].privilege, 2);
    EXPECT_EQ(r.users[3].privilege, 0);
    EXPECT_EQ(r.actdGroups[0].privilege, 1);

    // Left alone, the BMC's own text goes back; chosen, the choice's text.
    r.users[1].privilege = 3;
    r.users[3].privilege = 2;
    r.actdGroups[0].privilege = 7;
    r.ldapGroups[0].privilege = 2;
    ASSERT_EQ(writeAll(r), 0);
    // The dyad write reaches module 1 too, so its document shows the mapping.
    Json root = users(sim::Module::Module1);
    EXPECT_EQ(userText(root.get(), 0, "PRIVILEGE"), "user");
    EXPECT_EQ(userText(root.get(), 1, "PRIVILEGE"), "ADMINISTRATOR");
    EXPECT_EQ(userText(root.get(), 2, "PRIVILEGE"), "USER");
    EXPECT_EQ(userText(root.get(), 3, "PRIVILEGE"), "USER");
    EXPECT_EQ(textAt(element(root.get(), {"ACTIVEDIRECTORY", "GROUP"}, 0), {"PRIVILEGE"}), "ADMINISTRATOR");
    EXPECT_EQ(textAt(element(root.get(), {"LDAP", "GROUP"}, 0), {"PRIVILEGE"}), "USER");

    // Choosing 2 for user 0 now differs from the read 0, so "user" is replaced by "USER". The 1
    // makes this setter send the section on its own.
    r.users[0].privilege = 2;
    ASSERT_EQ(set_bmcUsrAcct(r.users, 1), 0);
    EXPECT_EQ(userText(users().get(), 0, "PRIVILEGE"), "USER");
}

TEST_F(UserAccountFixture, LdapPage)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("standard"));
    auto setLdap = [&](const char* key, json_object* value) {
        editUsers([&](json_object* root) { json_object_object_add(at(config(root), {"LDAP"}), key, value); });
    };
    // 65535 still fits the page's five digits; VALID true reads as state 0.
    setLdap("PORT", json_object_new_int(65535));
    setLdap("VALID", json_object_new_boolean(1));
    UsrLdapRecord ldap{};
    ASSERT_EQ(get_bmcUsrLdap(&ldap, 1), 0);
    EXPECT_STREQ(ldap.port, "65535");
    EXPECT_EQ(ldap.state, 0);

    // Disabled: VALID false, everything else as it was.
    ldap.state = 1;
    put(ldap.address, "10.9.9.9");
    put(ldap.port, "1");
    ASSERT_EQ(set_bmcUsrLdap(&ldap), 0);
    Json root = users();
    json_object* written = at(config(root.get()), {"LDAP"});
    EXPECT_EQ(textAt(written, {"VALID"}), "false");
    EXPECT_EQ(textAt(written, {"ADDR"}), "192.168.1.20");
    EXPECT_EQ(textAt(written, {"PORT"}), "65535");

    // A port text of digits and a letter is its leading digits; no digits is 0.
    ASSERT_EQ(get_bmcUsrLdap(&ldap, 1), 0);
    ldap.state = 0;
    // The port text is parsed for its leading digits, so "389ab" becomes 389 and "x" becomes 0.
    put(ldap.port, "389ab");
    ASSERT_EQ(set_bmcUsrLdap(&ldap), 0);
    EXPECT_EQ(textAt(at(config(users().get()), {"LDAP"}), {"PORT"}), "389");
    put(ldap.port, "x");
    ASSERT_EQ(set_bmcUsrLdap(&ldap), 0);
    EXPECT_EQ(textAt(at(config(users().get()), {"LDAP"}), {"PORT"}), "0");

    // A port the five digits cannot show is shown empty and kept.
    setLdap("PORT", json_object_new_int(123456));
    ASSERT_EQ(get_bmcUsrLdap(&ldap, 1), 0);
    EXPECT_STREQ(ldap.port, "");
    EXPECT_THAT(log(), HasSubstr("LDAP port 123456 does not fit the page's 5 digits"));
    put(ldap.address, "10.2.2.2");
    ASSERT_EQ(set_bmcUsrLdap(&ldap), 0);
    root = users();
    written = at(config(root.get()), {"LDAP"});
    EXPECT_EQ(textAt(written, {"PORT"}), "123456");
    EXPECT_EQ(textAt(written, {"ADDR"}), "10.2.2.2");
}

TEST_F(UserAccountFixture, ActiveDirectoryPageAndGroups)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    editUsers([](json_object* root) {
        json_object* property = at(config(root), {"ACTIVEDIRECTORY", "PROPERTY"});
        json_object_object_add(property, "VALID", json_object_new_boolean(1));
        // A timeout of 1000 exceeds the page's three digits, so it is shown empty and the held
        // number is written back.
        json_object_object_add(property, "TIMEOUT", json_object_new_int(1000));
    });
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // flags[0] is 0 because VALID is true; flags[2] and flags[3] are set for the two empty
    // controllers.
    EXPECT_EQ(r.actd.flags[0], 0);
    EXPECT_EQ(r.actd.flags[1], 0);
    EXPECT_EQ(r.actd.flags[2], 1);
    EXPECT_EQ(r.actd.flags[3], 1);
    EXPECT_STREQ(r.actd.timeout, "") << "1000 does not fit three digits";
    // Only valid groups are shown.
    EXPECT_STREQ(r.actdGroups[0].name, "BMC Operators");
    EXPECT_STREQ(r.actdGroups[1].name, "");
    EXPECT_STREQ(r.ldapGroups[0].searchBase, "ou=groups,dc=corvane,dc=test");

    // A controller whose flag is set is written empty; a group whose name
    // is cleared is written invalid.
    r.actd.flags[1] = 1;
    put(r.actdGroups[0].name, "");
    put(r.ldapGroups[0].name, "");
    put(r.ldapGroups[3].name, "new-group");
    ASSERT_EQ(writeAll(r), 0);
    Json root = users();
    json_object* property = at(config(root.get()), {"ACTIVEDIRECTORY", "PROPERTY"});
    EXPECT_EQ(textAt(property, {"TIMEOUT"}), "1000");
    EXPECT_EQ(textAt(json_object_array_get_idx(at(property, {"DOMAINCONTROLLER"}), 0), {"ADDR"}), "");
    EXPECT_EQ(textAt(element(root.get(), {"ACTIVEDIRECTORY", "GROUP"}, 0), {"VALID"}), "false");
    EXPECT_EQ(textAt(element(root.get(), {"LDAP", "GROUP"}, 0), {"VALID"}), "false");
    EXPECT_EQ(textAt(element(root.get(), {"LDAP", "GROUP"}, 3), {"VALID"}), "true");
    EXPECT_EQ(textAt(element(root.get(), {"LDAP", "GROUP"}, 3), {"GROUPID"}), "4");

    // Disabled: only VALID changes.
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    r.actd.flags[0] = 1;
    put(r.actd.userDomain, "ignored.test");
    ASSERT_EQ(set_bmcUsrActdProp(&r.actd, 1), 0);
    root = users();
    property = at(config(root.get()), {"ACTIVEDIRECTORY", "PROPERTY"});
    EXPECT_EQ(textAt(property, {"VALID"}), "false");
    EXPECT_EQ(textAt(property, {"USERDOMAIN"}), "corvane.test");
}

// The unused slots get stale domain, search base and privilege texts, which the page must neither
// show nor keep once a group is added there.
TEST_F(UserAccountFixture, GroupAddedToAnUnusedSlotIsWrittenAsThePageGaveIt)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    // Unused slots that still hold texts and a privilege of their own.
    editUsers([](json_object* root) {
        json_object* ad = element(root, {"ACTIVEDIRECTORY", "GROUP"}, 1);
        json_object_object_add(ad, "DOMAIN", json_object_new_string("stale.test"));
        json_object_object_add(ad, "PRIVILEGE", json_object_new_string("OPERATOR"));
        json_object* ldap = element(root, {"LDAP", "GROUP"}, 1);
        json_object_object_add(ldap, "SEARCHBASE", json_object_new_string("ou=stale"));
        json_object_object_add(ldap, "PRIVILEGE", json_object_new_string("USER"));
        json_object_object_add(element(root, {"ACTIVEDIRECTORY", "GROUP"}, 2), "PRIVILEGE",
                               json_object_new_string("USER"));
    });
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    EXPECT_STREQ(r.actdGroups[1].domain, "") << "an unused slot is shown as no group";
    // The slot becoming valid takes all of the page's values: the empty domain or search base and
    // privilege 0, written as ADMINISTRATOR, replace the stale texts, unlike the
    // unchanged-keeps-held rule for slots already in use.
    put(r.actdGroups[1].name, "admins");
    r.actdGroups[1].privilege = 0;
    put(r.ldapGroups[1].name, "ldap-admins");
    put(r.ldapGroups[1].searchBase, "");
    r.ldapGroups[1].privilege = 0;
    ASSERT_EQ(writeAll(r), 0);

    Json root = users();
    json_object* ad = element(root.get(), {"ACTIVEDIRECTORY", "GROUP"}, 1);
    EXPECT_EQ(textAt(ad, {"VALID"}), "true");
    EXPECT_EQ(textAt(ad, {"GROUPNAME"}), "admins");
    EXPECT_EQ(textAt(ad, {"DOMAIN"}), "");
    EXPECT_EQ(textAt(ad, {"PRIVILEGE"}), "ADMINISTRATOR");
    json_object* ldap = element(root.get(), {"LDAP", "GROUP"}, 1);
    EXPECT_EQ(textAt(ldap, {"SEARCHBASE"}), "");
    EXPECT_EQ(textAt(ldap, {"PRIVILEGE"}), "ADMINISTRATOR");
    // An unused slot left alone keeps what the BMC holds.
    EXPECT_EQ(textAt(element(root.get(), {"ACTIVEDIRECTORY", "GROUP"}, 2), {"PRIVILEGE"}), "USER");
}

TEST_F(UserAccountFixture, TextsThePagesCannotShowWholeGoBackAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    const std::string longPassword(25, 'p');
    const std::string searchBase = "ou=" + std::string(70, 's');
    const std::string groupBase = "ou=" + std::string(60, 'g');  // 63 characters: the record shows 62
    editUsers([&](json_object* root) {
        json_object_object_add(element(root, {"USERINFO"}, 0), "PASSWORD",
                               json_object_new_string(longPassword.c_str()));
        json_object_object_add(at(config(root), {"LDAP", "PROPERTY"}), "SEARCHBASE",
                               json_object_new_string(searchBase.c_str()));
        json_object_object_add(element(root, {"LDAP", "GROUP"}, 0), "SEARCHBASE",
                               json_object_new_string(groupBase.c_str()));
    });
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // The page shows the first 19 password characters and the first 62 of each search base.
    // Written back unchanged, each goes back whole; only the changed password of user 1 is
    // replaced.
    EXPECT_EQ(std::string(r.users[0].password), longPassword.substr(0, 19));
    EXPECT_EQ(std::string(r.ldap.searchBase), searchBase.substr(0, 62));
    EXPECT_EQ(std::string(r.ldapGroups[0].searchBase), groupBase.substr(0, 62));
    put(r.users[1].password, "other");
    ASSERT_EQ(writeAll(r), 0);
    Json root = users();
    EXPECT_EQ(userText(root.get(), 0, "PASSWORD"), longPassword);
    EXPECT_EQ(userText(root.get(), 1, "PASSWORD"), "other");
    EXPECT_EQ(textAt(at(config(root.get()), {"LDAP", "PROPERTY"}), {"SEARCHBASE"}), searchBase);
    EXPECT_EQ(textAt(element(root.get(), {"LDAP", "GROUP"}, 0), {"SEARCHBASE"}), groupBase);

    // A record field without its NUL is read within its width.
    std::memset(r.users[3].name, 'n', sizeof r.users[3].name);
    ASSERT_EQ(set_bmcUsrAcct(r.users, 1), 0);
    EXPECT_EQ(userText(users().get(), 3, "USERNAME"), std::string(15, 'n'));
}

// ---- the two-module series ------------------------------------------------------------

TEST_F(UserAccountFixture, TwoModuleLoopWritesEachModuleAndRecordsTheOneThatFailed)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules("dyad"));
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    put(r.users[6].name, "both");
    ASSERT_EQ(writeAll(r), 0);
    // -1 means no module failed.
    EXPECT_EQ(getErrorBmcMod(), -1);
    for (const sim::Module module : {sim::Module::Module0, sim::Module::Module1}) {
        EXPECT_EQ(userText(users(module).get(), 6, "USERNAME"), "both");
    }
    // Writing both modules gives one configuration notice, to the common module.
    EXPECT_EQ(bmc_->configNotices(), std::vector<uint8_t>{0x02}) << "one notice, to the common module";

    // Module 1 refuses the write: module 0 has it, module 1 keeps its own,
    // the failure is reported and attributed to module 1.
    const std::string module1Before = bmc_->document(SECTION_USERACCOUNTCONFIG, sim::Module::Module1);
    // The fault applies to module 1 only, so module 0 gets the write first and the result is -1.
    sim::Fault refused = refuse(0x3E, 0x34, 0);
    refused.module = sim::Module::Module1;
    bmc_->addFault(refused);
    put(r.users[6].name, "only0");
    EXPECT_EQ(writeAll(r), -1);
    EXPECT_THAT(log(), HasSubstr("setBmcBackupData(user_account) error(1)"));
    EXPECT_THAT(log(), HasSubstr("set_bmcUserAccount(LDAP error"));
    EXPECT_EQ(getErrorBmcMod(), 1);
    EXPECT_EQ(userText(users(sim::Module::Module0).get(), 6, "USERNAME"), "only0");
    EXPECT_EQ(bmc_->document(SECTION_USERACCOUNTCONFIG, sim::Module::Module1), module1Before);
    // The partial write still ends with a notice, the second one so far.
    EXPECT_EQ(bmc_->configNotices().size(), 2u);

    // Busy on module 0 only: reported as busy, no module failed.
    bmc_->clearFaults();
    // The same fault, now busy and on module 0. The result is 1, no module is blamed, and module 1
    // is not written either, so it still holds "only0".
    sim::Fault busy = refused;
    busy.module = sim::Module::Module0;
    busy.completionCode = 0x80;
    bmc_->addFault(busy);
    EXPECT_EQ(set_bmcUserAccount(), 1);
    EXPECT_EQ(getErrorBmcMod(), -1);
    EXPECT_EQ(userText(users(sim::Module::Module1).get(), 6, "USERNAME"), "only0");

    // A module that did not answer the probe is skipped.
    bmc_->clearFaults();
    bmc_->setModulePresent(sim::Module::Module1, false);
    int32_t module0 = -1;
    int32_t module1 = -1;
    // Probes the modules again, so the write loop sees module 1 as absent.
    checkBmcModules(&module0, &module1);
    ASSERT_EQ(module1, -1);
    put(r.users[6].name, "skip1");
    // An absent module is skipped without failing the write: module 0 gets "skip1" and module 1
    // keeps "only0".
    EXPECT_EQ(writeAll(r), 0);
    EXPECT_EQ(userText(users(sim::Module::Module0).get(), 6, "USERNAME"), "skip1");
    EXPECT_EQ(userText(users(sim::Module::Module1).get(), 6, "USERNAME"), "only0");

    // No module answers: nothing is written, and that is a failure.
    bmc_->setModulePresent(sim::Module::Module0, false);
    // With neither module present the loop has nothing to write to, which is reported as -1 with
    // no exchange sent.
    checkBmcModules(&module0, &module1);
    bmc_->clearExchanges();
    EXPECT_EQ(set_bmcUserAccount(), -1);
    EXPECT_EQ(writesOf(), 0u);
}

// ---- passwords and the log ------------------------------------------------------------------

class UserSecrets : public UserAccountFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UserSecrets, NoPasswordReachesTheLogInAFullRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules(GetParam()));
    const bool newer = is_JsonFormat() == 1;
    UserRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    ASSERT_NO_FATAL_FAILURE(editAll(r, newer));
    put(r.users[0].password, "Xylophone-Secret");
    ASSERT_EQ(writeAll(r), 0);
    UserRecords back;
    ASSERT_NO_FATAL_FAILURE(readAll(back));
    EXPECT_STREQ(back.users[0].password, "Xylophone-Secret");

    const std::string text = log();
    // The simulated BMC's own passwords, plus the ones the round trip wrote.
    std::vector<std::string> secrets = {"admin123",         "oper123",     "bindpass",
                                        "Xylophone-Secret", kUserPassword, kBindPassword};
    // The Active Directory passwords exist only on the newer layout.
    if (newer) {
        secrets.push_back("adpass");
        secrets.push_back(kAdPassword);
    }
    // Neither as typed nor as the document holds them.
    for (size_t i = 0, count = secrets.size(); i < count; ++i) {
        secrets.push_back(corvane::jsonEscape(secrets[i]));
    }
    for (const std::string& secret : secrets) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // The pieces are logged, with the mask in the passwords' place.
    EXPECT_THAT(text, HasSubstr("\"USERNAME\" : \"admin\" ,\"PASSWORD\" : \"********\""));
    EXPECT_THAT(text, HasSubstr("\"BINDPASSWORD\" : \"********\""));
    if (newer) {
        EXPECT_THAT(text, HasSubstr("\"USERNAME\" : \"binder\" , \"PASSWORD\" : \"********\""));
    }
}

// One profile for each layout, so the log check covers both document shapes.
INSTANTIATE_TEST_SUITE_P(Layouts, UserSecrets, ::testing::Values("standard", "dyad"));

}  // namespace
}  // namespace usertest
