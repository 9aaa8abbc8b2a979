// User account section: the process-wide copy in its holder, reading it from
// the BMC's document and writing it back as a document.
//
// The section holds the users' passwords, the LDAP bind password and the
// Active Directory bind password: each document piece is logged with a mask
// in their place, and the texts that held the document are wiped before they
// are let go.
#include <string.h>  // explicit_bzero

#include <string>
#include <vector>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "corvane/user_account.h"
#include "host/boundary.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "sections/user_account_internal.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {

// The holder of the user account section (process-wide; see
// user_account_internal.h).
Section<UserAccountCache> g_user_account("user_account(1)");

// True only when is_JsonFormat returns exactly 1; both the readers and userAccountFragments ask it
// on each call, so a document is written back in the layout it was read in only while this answer
// stays the same between get_bmcUserAccount and set_bmcUserAccount.
bool newerLayout()
{
    return is_JsonFormat() == 1;
}

// The array member `key` of `parent` with at least `needed` elements (the
// first `needed` are used), or nullptr with its log line.
json_object* listOf(json_object* parent, const char* key, const char* what, int needed)
{
    json_object* list = member(parent, key);
    if (list == nullptr) {
        return nullptr;
    }
    if (!json_object_is_type(list, json_type_array)) {
        CORE_LOG("%s is not an array in JSON file.", key);
        return nullptr;
    }
    const size_t length = json_object_array_length(list);
    // The list must hold at least `needed` elements and only that many are used: with needed 12,
    // an array of 10 fails the read, while an array of 14 is read as its first 12 and the last 2
    // are dropped, because the writer always emits exactly kUserCount entries.
    if (length < static_cast<size_t>(needed)) {
        CORE_LOG("Number of %s(%d) is less than %d.", what, static_cast<int>(length), needed);
        return nullptr;
    }
    if (length > static_cast<size_t>(needed)) {
        CORE_LOG("Number of %s(%zu) is more than %d: the first %d are used.", what, length, needed, needed);
    }
    return list;
}

// Element i of a list, or nullptr with its log line.
json_object* elementOf(json_object* list, const char* key, int i)
{
    // listOf has already checked the length, so an index below `needed` is in range; a NULL here
    // comes from an element that is itself JSON null, which json-c holds as a NULL pointer.
    json_object* element = json_object_array_get_idx(list, static_cast<size_t>(i));
    if (element == nullptr) {
        CORE_LOG("Failed to json_object_array_get_idx(%s)[i=%d].", key, i);
    }
    return element;
}

// Fills holder.value().users in array order, and each user's fields in the order listed. The first
// failing read stops everything: earlier users stay filled and the failing user keeps only the
// fields read before the failure, so the caller returns -1 without reaching finishRead.
bool readUsers(Section<UserAccountCache>& holder, json_object* config)
{
    json_object* list = listOf(config, "USERINFO", "user", kUserCount);
    if (list == nullptr) {
        return false;
    }
    for (int i = 0; i < kUserCount; ++i) {
        UserEntry& user = holder.value().users[i];
        json_object* entry = elementOf(list, "USERINFO", i);
        if (entry == nullptr || !holder.readInt(entry, "USERID", user.userId) ||
            !holder.readFlag(entry, "VALID", user.valid) ||
            !holder.readText(entry, "USERNAME", user.userName) ||
            !holder.readText(entry, "PASSWORD", user.password) ||
            !holder.readText(entry, "PRIVILEGE", user.privilege) ||
            !holder.readFlag(entry, "USERKEY", user.userKey)) {
            return false;
        }
    }
    return true;
}

// Reads VALID, ADDR, PORT, SEARCHBASE, BINDDOMAIN and BINDPASSWORD from the LDAP object itself in
// the older layout, or from its PROPERTY member in the newer one. The newer layout also reads
// kGroupCount groups from LDAP.GROUP, a sibling of PROPERTY.
bool readLdap(Section<UserAccountCache>& holder, json_object* config)
{
    UserAccountCache& cache = holder.value();
    json_object* ldap = member(config, "LDAP");
    if (ldap == nullptr) {
        return false;
    }
    // The newer layout keeps the property keys in PROPERTY, beside the groups.
    json_object* property = newerLayout() ? member(ldap, "PROPERTY") : ldap;
    LdapProperty& p = cache.ldap;
    if (!holder.readFlag(property, "VALID", p.valid) || !holder.readText(property, "ADDR", p.address) ||
        !holder.readInt(property, "PORT", p.port) || !holder.readText(property, "SEARCHBASE", p.searchBase) ||
        !holder.readText(property, "BINDDOMAIN", p.bindDomain) ||
        !holder.readText(property, "BINDPASSWORD", p.bindPassword)) {
        return false;
    }
    if (!newerLayout()) {
        return true;  // no LDAP groups: they stay zero
    }
    // The group list hangs off the LDAP object, not off PROPERTY, which matches where
    // userAccountFragments writes " \"GROUP\" : [" after closing PROPERTY.
    json_object* list = listOf(ldap, "GROUP", "group", kGroupCount);
    if (list == nullptr) {
        return false;
    }
    for (int i = 0; i < kGroupCount; ++i) {
        LdapGroup& group = cache.ldapGroups[i];
        json_object* entry = elementOf(list, "GROUP", i);
        if (entry == nullptr || !holder.readInt(entry, "GROUPID", group.groupId) ||
            !holder.readFlag(entry, "VALID", group.valid) ||
            !holder.readText(entry, "GROUPNAME", group.groupName) ||
            !holder.readText(entry, "SEARCHBASE", group.searchBase) ||
            !holder.readText(entry, "PRIVILEGE", group.privilege)) {
            return false;
        }
    }
    return true;
}

// Reads VALID, then USERNAME and PASSWORD in the newer layout only, then USERDOMAIN and TIMEOUT,
// then the three DOMAINCONTROLLER addresses from ACTIVEDIRECTORY.PROPERTY, and last the
// kGroupCount groups from ACTIVEDIRECTORY.GROUP. This is the same order and nesting the writer
// emits.
bool readActiveDirectory(Section<UserAccountCache>& holder, json_object* config)
{
    UserAccountCache& cache = holder.value();
    json_object* directory = member(config, "ACTIVEDIRECTORY");
    json_object* property = member(directory, "PROPERTY");
    ActdProperty& p = cache.actd;
    if (!holder.readFlag(property, "VALID", p.valid)) {
        return false;
    }
    if (newerLayout() && (!holder.readText(property, "USERNAME", p.userName) ||
                          !holder.readText(property, "PASSWORD", p.password))) {
        return false;
    }
    if (!holder.readText(property, "USERDOMAIN", p.userDomain) ||
        !holder.readInt(property, "TIMEOUT", p.timeout)) {
        return false;
    }
    // The controller list sits inside PROPERTY, while the group list below sits beside PROPERTY in
    // ACTIVEDIRECTORY. Each controller element gives one ADDR into domainController[i].
    json_object* controllers =
        listOf(property, "DOMAINCONTROLLER", "Domain Controller", kDomainControllerCount);
    if (controllers == nullptr) {
        return false;
    }
    for (int i = 0; i < kDomainControllerCount; ++i) {
        json_object* entry = elementOf(controllers, "DOMAINCONTROLLER", i);
        if (entry == nullptr || !holder.readText(entry, "ADDR", p.domainController[i])) {
            return false;
        }
    }
    json_object* list = listOf(directory, "GROUP", "group", kGroupCount);
    if (list == nullptr) {
        return false;
    }
    for (int i = 0; i < kGroupCount; ++i) {
        ActdGroup& group = cache.actdGroups[i];
        json_object* entry = elementOf(list, "GROUP", i);
        if (entry == nullptr || !holder.readInt(entry, "GROUPID", group.groupId) ||
            !holder.readFlag(entry, "VALID", group.valid) ||
            !holder.readText(entry, "GROUPNAME", group.groupName) ||
            !holder.readText(entry, "DOMAIN", group.domain) ||
            !holder.readText(entry, "PRIVILEGE", group.privilege)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Section<UserAccountCache>& userAccountHolder()
{
    return g_user_account;
}

UserAccountCache& userAccountCache()
{
    return g_user_account.value();
}

void resetUserAccountSection()
{
    g_user_account.reset();
}

namespace {
// The holder joins the one reset of the core's state.
const bool g_userAccountResetRegistered = (registerStateReset(&resetUserAccountSection), true);
}  // namespace

// Exact, case-sensitive comparison within `width` bytes, so a 16-byte field with no NUL is read
// whole. For example, "OPERATOR" gives 1, but "operator", "ADMINISTRATOR" and an empty field all
// give 0.
int32_t privilegeIndex(const char* text, size_t width)
{
    const std::string_view privilege = textOf(text, width);
    if (privilege == "USER") {
        return 2;
    }
    if (privilege == "OPERATOR") {
        return 1;
    }
    return 0;
}

// Any index other than 1 or 2 (for example -1 or 7) gives "ADMINISTRATOR". A round trip keeps only
// the three known texts: "SUPERVISOR" becomes 0 and then "ADMINISTRATOR". For this reason the page
// setters write a privilege back only when its index differs from the one shown.
const char* privilegeText(int32_t index)
{
    if (index == 2) {
        return "USER";
    }
    if (index == 1) {
        return "OPERATOR";
    }
    return "ADMINISTRATOR";
}

}  // namespace corvane

using namespace corvane;

// The steps run in this order: startRead, fetchSection, the USERACCOUNTCONFIG member, then users,
// LDAP and Active Directory, with finishRead only after all three readers succeed. A nonzero
// fetchSection result is passed back unchanged; a missing member or any failing field gives -1;
// full success gives 0.
extern "C" int32_t get_bmcUserAccount(void)
try {
    CORE_LOG_BANNER();
    try {
        Section<UserAccountCache>& holder = userAccountHolder();
        holder.startRead();

        // The received text is wiped before it is freed (fetchSection).
        json_object* root = nullptr;
        const int32_t read = fetchSection(holder, SECTION_USERACCOUNTCONFIG, "user_account",
                                          SECTION_USERACCOUNTCONFIG, __func__, __LINE__, root);
        if (read != 0) {
            return read;
        }
        json_object* config = member(root, "USERACCOUNTCONFIG");
        if (config == nullptr || !readUsers(holder, config) || !readLdap(holder, config) ||
            !readActiveDirectory(holder, config)) {
            return -1;
        }
        holder.finishRead();
        return 0;
    } catch (...) {
        CORE_LOG("get_bmcUserAccount unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

namespace {

// Builds the whole document as an ordered list of fragments whose concatenation is one JSON
// object. Each fragment is a callable that takes forLog, so it can be rendered once for sending
// and once for the log, with the secrets put in through QSECRET. The nesting must match the
// readers, and the separators depend on position: with kGroupCount 5, elements 0 to 3 end in " ,"
// and element 4 ends in nothing.
std::vector<Fragment> userAccountFragments(const Section<UserAccountCache>& holder)
{
    const UserAccountCache& c = holder.value();
    std::vector<Fragment> fragments;
    // Opens the root, USERACCOUNTCONFIG and the USERINFO array. The last fragment, " ] } } }",
    // closes the Active Directory GROUP array, ACTIVEDIRECTORY, USERACCOUNTCONFIG and the root.
    addFragment(fragments, [](bool) { return std::string(" { \"USERACCOUNTCONFIG\" : { \"USERINFO\" : ["); });
    for (int i = 0; i < kUserCount; ++i) {
        const UserEntry& u = c.users[i];
        addFragment(fragments, [&](bool forLog) {
            return format(
                " { \"USERID\" : %s , \"VALID\" : %s , \"USERNAME\" : \"%s\" ,\"PASSWORD\" : \"%s\" , "
                "\"PRIVILEGE\" : \"%s\" , \"USERKEY\" : %s }%s",
                QNUMBER(u.userId), jsonBool(u.valid), QTEXT(u.userName), QSECRET(u.password),
                QTEXT(u.privilege), jsonBool(u.userKey), i + 1 < kUserCount ? " ," : "");
        });
    }
    const LdapProperty& l = c.ldap;
    // Each LDAP fragment begins with " ] ," to close USERINFO. The older layout writes the LDAP
    // keys flat and no groups, so ldapGroups are not written; the newer one nests them in PROPERTY
    // and adds GROUP, then closes LDAP with " ] } ,".
    if (!newerLayout()) {
        addFragment(fragments, [&](bool forLog) {
            return format(
                " ] , \"LDAP\" : { \"VALID\" : %s , \"ADDR\" : \"%s\" , \"PORT\" : %s , \"SEARCHBASE\" : "
                "\"%s\" , \"BINDDOMAIN\" : \"%s\" , \"BINDPASSWORD\" : \"%s\" } ,",
                jsonBool(l.valid), QTEXT(l.address), QNUMBER(l.port), QTEXT(l.searchBase),
                QTEXT(l.bindDomain), QSECRET(l.bindPassword));
        });
    } else {
        addFragment(fragments, [&](bool forLog) {
            return format(
                " ] , \"LDAP\" : { \"PROPERTY\" : { \"VALID\" : %s , \"ADDR\" : \"%s\" , \"PORT\" : %s , "
                "\"SEARCHBASE\" : \"%s\" , \"BINDDOMAIN\" : \"%s\" , \"BINDPASSWORD\" : \"%s\" } ,",
                jsonBool(l.valid), QTEXT(l.address), QNUMBER(l.port), QTEXT(l.searchBase),
                QTEXT(l.bindDomain), QSECRET(l.bindPassword));
        });
        addFragment(fragments, [](bool) { return std::string(" \"GROUP\" : ["); });
        for (int i = 0; i < kGroupCount; ++i) {
            const LdapGroup& g = c.ldapGroups[i];
            addFragment(fragments, [&](bool) {
                return format(
                    " { \"GROUPID\" : %s , \"VALID\" : %s , \"GROUPNAME\" : \"%s\" , \"SEARCHBASE\" : "
                    "\"%s\" , \"PRIVILEGE\" : \"%s\" }%s",
                    QNUMBER(g.groupId), jsonBool(g.valid), QTEXT(g.groupName), QTEXT(g.searchBase),
                    QTEXT(g.privilege), i + 1 < kGroupCount ? " ," : "");
            });
        }
        addFragment(fragments, [](bool) { return std::string(" ] } ,"); });
    }
    const ActdProperty& a = c.actd;
    // Only the newer layout writes the Active Directory bind USERNAME and PASSWORD, which matches
    // readActiveDirectory reading them only then. Both branches end PROPERTY with " } ," so the
    // shared GROUP array follows.
    if (newerLayout()) {
        addFragment(fragments, [&](bool forLog) {
            return format(
                " \"ACTIVEDIRECTORY\" : { \"PROPERTY\" : { \"VALID\" : %s , \"USERNAME\" : \"%s\" , "
                "\"PASSWORD\" : \"%s\" , \"USERDOMAIN\" : \"%s\" , \"TIMEOUT\" : %s , "
                "\"DOMAINCONTROLLER\" : [ { \"ADDR\" : \"%s\" } , { \"ADDR\" : \"%s\" } , "
                "{ \"ADDR\" : \"%s\" } ] } ,",
                jsonBool(a.valid), QTEXT(a.userName), QSECRET(a.password), QTEXT(a.userDomain),
                QNUMBER(a.timeout), QTEXT(a.domainController[0]), QTEXT(a.domainController[1]),
                QTEXT(a.domainController[2]));
        });
    } else {
        addFragment(fragments, [&](bool) {
            return format(
                " \"ACTIVEDIRECTORY\" : { \"PROPERTY\" : { \"VALID\" : %s , \"USERDOMAIN\" : \"%s\" , "
                "\"TIMEOUT\" : %s , \"DOMAINCONTROLLER\" : [ { \"ADDR\" : \"%s\" } , "
                "{ \"ADDR\" : \"%s\" } , { \"ADDR\" : \"%s\" } ] } ,",
                jsonBool(a.valid), QTEXT(a.userDomain), QNUMBER(a.timeout), QTEXT(a.domainController[0]),
                QTEXT(a.domainController[1]), QTEXT(a.domainController[2]));
        });
    }
    addFragment(fragments, [](bool) { return std::string(" \"GROUP\" : ["); });
    for (int i = 0; i < kGroupCount; ++i) {
        const ActdGroup& g = c.actdGroups[i];
        addFragment(fragments, [&](bool) {
            return format(
                " { \"GROUPID\" : %s , \"VALID\" : %s , \"GROUPNAME\" : \"%s\" , \"DOMAIN\" : \"%s\" , "
                "\"PRIVILEGE\" : \"%s\" }%s",
                QNUMBER(g.groupId), jsonBool(g.valid), QTEXT(g.groupName), QTEXT(g.domain),
                QTEXT(g.privilege), i + 1 < kGroupCount ? " ," : "");
        });
    }
    addFragment(fragments, [](bool) { return std::string(" ] } } }"); });
    return fragments;
}

}  // namespace

// Nothing is sent when the holder is not writable, the buffer cannot be allocated, or a fragment
// cannot be appended; each of these returns -1. Otherwise the result of sendSection is returned as
// it is.
extern "C" int32_t set_bmcUserAccount(void)
try {
    CORE_LOG_BANNER();
    try {
        if (getDeviceKind() == CORVANE_KIND_DYAD) {
            setErrorBmcMod(-1);
        }
        const Section<UserAccountCache>& holder = userAccountHolder();
        // This check runs before any allocation or formatting, so a refused write builds no
        // document holding the passwords.
        if (!holder.writable(__func__, __LINE__)) {
            return -1;
        }
        DocumentBuffer document;
        if (!document.allocate()) {
            CORE_LOG("set_bmcUserAccount malloc error");
            return -1;
        }
        // The fragments are built from the copy as it stands now, so any page setters called
        // before this point are all included in the one document sent.
        std::vector<Fragment> fragments = userAccountFragments(holder);
        if (!appendFragments(document, fragments, __func__, __LINE__)) {
            return -1;
        }

        return sendSection(SECTION_USERACCOUNTCONFIG, document, "setBmcBackupData(user_account)",
                           NOTICE_USERACCOUNT, __func__, __LINE__);
    } catch (...) {
        CORE_LOG("set_bmcUserAccount unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)
