// User account section: the page records. The getters fill a record from the
// process-wide copy (after reading the section when asked to refresh); the
// setters put a record back into the copy (and write the section when asked
// to send).
//
// What a getter shows is computed by one function per record, which the
// setter uses too: a field that still holds what was shown leaves the copy
// as it is. So a text the record could not show whole (a 70-character search
// base in a 63-byte field), a number of more digits than its text, or a
// privilege text the pages do not know goes back as the BMC holds it, and
// what a page changed is taken.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/identity.h"
#include "corvane/user_account.h"
#include "host/boundary.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "sections/user_account_internal.h"

namespace corvane {
namespace {

static_assert(sizeof(UsrAcctRecord) == 44 && offsetof(UsrAcctRecord, state) == 36);
static_assert(sizeof(UsrLdapRecord) == 184 && offsetof(UsrLdapRecord, state) == 180);
static_assert(sizeof(UsrLdapGrpRecord) == 324 && offsetof(UsrLdapGrpRecord, privilege) == 320);
static_assert(sizeof(UsrActdPropRecord) == 520 && offsetof(UsrActdPropRecord, flags) == 504);
static_assert(sizeof(UsrActdGrpRecord) == 516 && offsetof(UsrActdGrpRecord, privilege) == 512);

// Characters of a cached text a page shows where its record field is wider
// than the text the library fills in.
constexpr size_t kLdapSearchBaseShown = 62;

bool newerLayout()
{
    return is_JsonFormat() == 1;
}

template <size_t N> void takePrivilege(char (&to)[N], int32_t page, int32_t shown)
{
    if (page != shown) {
        putText(to, privilegeText(page));
    }
}

template <size_t M> void takeNumber(int32_t& to, const char (&page)[M], const char (&shown)[M])
{
    if (textOf(page) != textOf(shown)) {
        to = decimalOf(page);
    }
}

// ---- what each page shows -------------------------------------------------

void showUsers(const UserAccountCache& c, UsrAcctRecord* records)
{
    for (int i = 0; i < kUserCount; ++i) {
        const UserEntry& u = c.users[i];
        UsrAcctRecord& r = records[i];
        r = UsrAcctRecord{};
        r.state = u.valid == 1 ? 0 : 1;
        copyField(r.name, u.userName);
        copyField(r.password, u.password);
        r.privilege = privilegeIndex(u.privilege, sizeof u.privilege);
    }
}

void showLdap(const UserAccountCache& c, UsrLdapRecord& r)
{
    const LdapProperty& p = c.ldap;
    r = UsrLdapRecord{};
    r.state = p.valid == 1 ? 0 : 1;
    copyField(r.address, p.address);
    showDecimal(r.port, p.port);
    copyField(r.searchBase, p.searchBase);
    copyField(r.bindDomain, p.bindDomain);
    copyField(r.bindPassword, p.bindPassword);
}

void showLdapGroups(const UserAccountCache& c, UsrLdapGrpRecord* records)
{
    for (int i = 0; i < kGroupCount; ++i) {
        const LdapGroup& g = c.ldapGroups[i];
        UsrLdapGrpRecord& r = records[i];
        r = UsrLdapGrpRecord{};
        if (g.valid != 1) {
            continue;  // shown as no group
        }
        copyField(r.name, g.groupName);
        copyText(r.searchBase, textOf(g.searchBase), kLdapSearchBaseShown);
        r.privilege = privilegeIndex(g.privilege, sizeof g.privilege);
    }
}

void showActdProperty(const UserAccountCache& c, UsrActdPropRecord& r)
{
    const ActdProperty& p = c.actd;
    r = UsrActdPropRecord{};
    r.flags[0] = p.valid == 1 ? 0 : 1;
    if (newerLayout()) {
        copyField(r.bindUserName, p.userName);
        copyField(r.bindPassword, p.password);
    }
    copyField(r.userDomain, p.userDomain);
    showDecimal(r.timeout, p.timeout);
    for (int i = 0; i < kDomainControllerCount; ++i) {
        copyField(r.domainController[i], p.domainController[i]);
        r.flags[i + 1] = r.domainController[i][0] == '\0' ? 1 : 0;
    }
}

void showActdGroups(const UserAccountCache& c, UsrActdGrpRecord* records)
{
    for (int i = 0; i < kGroupCount; ++i) {
        const ActdGroup& g = c.actdGroups[i];
        UsrActdGrpRecord& r = records[i];
        r = UsrActdGrpRecord{};
        if (g.valid != 1) {
            continue;
        }
        copyField(r.name, g.groupName);
        copyField(r.domain, g.domain);
        r.privilege = privilegeIndex(g.privilege, sizeof g.privilege);
    }
}

}  // namespace
}  // namespace corvane

using namespace corvane;

extern "C" int32_t get_bmcUsrAcct(UsrAcctRecord records[USR_ACCT_ENTRIES])
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("get_bmcUsrAcct invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(1, get_bmcUserAccount, __func__, __LINE__, "get_bmcUserAccount(User Account) error");
        result != 0) {
        return result;
    }
    showUsers(userAccountCache(), records);
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcUsrAcct(const UsrAcctRecord records[USR_ACCT_ENTRIES], int32_t send)
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("set_bmcUsrAcct invalid argument");
        return -1;
    }
    UserAccountCache& c = userAccountCache();
    UsrAcctRecord shown[USR_ACCT_ENTRIES];
    showUsers(c, shown);
    for (int i = 0; i < kUserCount; ++i) {
        UserEntry& u = c.users[i];
        const UsrAcctRecord& r = records[i];
        // A renamed account loses its key.
        if (textOf(r.name) != textOf(u.userName)) {
            u.userKey = 0;
        }
        u.valid = r.state == 0 ? 1 : 0;
        takeText(u.userName, r.name, shown[i].name);
        takeText(u.password, r.password, shown[i].password);
        takePrivilege(u.privilege, r.privilege, shown[i].privilege);
    }
    return whenAsked(send, set_bmcUserAccount, __func__, __LINE__, "set_bmcUserAccount(User Account) error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcUsrLdap(UsrLdapRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcUsrLdap invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcUserAccount, __func__, __LINE__, "get_bmcUserAccount(LDAP) error");
        result != 0) {
        return result;
    }
    const UserAccountCache& c = userAccountCache();
    showLdap(c, *record);
    logHiddenNumber(record->port, c.ldap.port, userAccountHolder(), "LDAP port");
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcUsrLdap(const UsrLdapRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcUsrLdap invalid argument");
        return -1;
    }
    UserAccountCache& c = userAccountCache();
    LdapProperty& p = c.ldap;
    if (record->state == 0) {
        UsrLdapRecord shown;
        showLdap(c, shown);
        p.valid = 1;
        takeText(p.address, record->address, shown.address);
        takeNumber(p.port, record->port, shown.port);
        takeText(p.searchBase, record->searchBase, shown.searchBase);
        takeText(p.bindDomain, record->bindDomain, shown.bindDomain);
        takeText(p.bindPassword, record->bindPassword, shown.bindPassword);
    } else {
        p.valid = 0;  // the other LDAP values stay as they are
    }
    return whenAsked(1, set_bmcUserAccount, __func__, __LINE__, "set_bmcUserAccount(LDAP error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcUsrLdapGrp(UsrLdapGrpRecord records[USR_GROUP_ENTRIES], int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("get_bmcUsrLdapGrp invalid argument");
        return -1;
    }
    if (const int32_t result = whenAsked(refresh, get_bmcUserAccount, __func__, __LINE__,
                                         "get_bmcUserAccount(LDAP Group) error");
        result != 0) {
        return result;
    }
    showLdapGroups(userAccountCache(), records);
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcUsrLdapGrp(const UsrLdapGrpRecord records[USR_GROUP_ENTRIES], int32_t send)
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("set_bmcUsrLdapGrp invalid argument");
        return -1;
    }
    UserAccountCache& c = userAccountCache();
    UsrLdapGrpRecord shown[USR_GROUP_ENTRIES];
    showLdapGroups(c, shown);
    for (int i = 0; i < kGroupCount; ++i) {
        LdapGroup& g = c.ldapGroups[i];
        const UsrLdapGrpRecord& r = records[i];
        // A group added where the getter showed none: the slot's old texts
        // and privilege are not the page's, all of the record is taken (an
        // empty text or privilege 0 would equal the empty record shown and
        // keep them).
        const bool added = g.valid != 1 && !textOf(r.name).empty();
        g.valid = textOf(r.name).empty() ? 0 : 1;
        if (added) {
            copyText(g.groupName, textOf(r.name));
            copyText(g.searchBase, textOf(r.searchBase));
            putText(g.privilege, privilegeText(r.privilege));
            continue;
        }
        takeText(g.groupName, r.name, shown[i].name);
        takeText(g.searchBase, r.searchBase, shown[i].searchBase);
        takePrivilege(g.privilege, r.privilege, shown[i].privilege);
    }
    return whenAsked(send, set_bmcUserAccount, __func__, __LINE__, "set_bmcUserAccount(LDAP Group) error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcUsrActdProp(UsrActdPropRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcUsrActdProp invalid argument");
        return -1;
    }
    if (const int32_t result = whenAsked(refresh, get_bmcUserAccount, __func__, __LINE__,
                                         "get_bmcUserAccount(Actd Property) error");
        result != 0) {
        return result;
    }
    const UserAccountCache& c = userAccountCache();
    showActdProperty(c, *record);
    logHiddenNumber(record->timeout, c.actd.timeout, userAccountHolder(), "Active Directory timeout");
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcUsrActdProp(const UsrActdPropRecord* record, int32_t send)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcUsrActdProp invalid argument");
        return -1;
    }
    UserAccountCache& c = userAccountCache();
    ActdProperty& p = c.actd;
    if (record->flags[0] == 0) {
        UsrActdPropRecord shown;
        showActdProperty(c, shown);
        p.valid = 1;
        if (newerLayout()) {
            takeText(p.userName, record->bindUserName, shown.bindUserName);
            takeText(p.password, record->bindPassword, shown.bindPassword);
        }
        takeText(p.userDomain, record->userDomain, shown.userDomain);
        takeNumber(p.timeout, record->timeout, shown.timeout);
        for (int i = 0; i < kDomainControllerCount; ++i) {
            if (record->flags[i + 1] != 0) {
                p.domainController[i][0] = '\0';  // not set
            } else {
                takeText(p.domainController[i], record->domainController[i], shown.domainController[i]);
            }
        }
    } else {
        p.valid = 0;
    }
    return whenAsked(send, set_bmcUserAccount, __func__, __LINE__,
                     "set_bmcUserAccount(Active Directory Property) error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcUsrActdGrp(UsrActdGrpRecord records[USR_GROUP_ENTRIES], int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("get_bmcUsrActdGrp invalid argument");
        return -1;
    }
    if (const int32_t result = whenAsked(refresh, get_bmcUserAccount, __func__, __LINE__,
                                         "get_bmcUserAccount(Actd Group) error");
        result != 0) {
        return result;
    }
    showActdGroups(userAccountCache(), records);
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcUsrActdGrp(const UsrActdGrpRecord records[USR_GROUP_ENTRIES], int32_t send)
try {
    CORE_LOG_BANNER();
    if (records == nullptr) {
        CORE_LOG("set_bmcUsrActdGrp invalid argument");
        return -1;
    }
    UserAccountCache& c = userAccountCache();
    UsrActdGrpRecord shown[USR_GROUP_ENTRIES];
    showActdGroups(c, shown);
    for (int i = 0; i < kGroupCount; ++i) {
        ActdGroup& g = c.actdGroups[i];
        const UsrActdGrpRecord& r = records[i];
        // A group added where the getter showed none: the slot's old texts
        // and privilege are not the page's, all of the record is taken (an
        // empty text or privilege 0 would equal the empty record shown and
        // keep them).
        const bool added = g.valid != 1 && !textOf(r.name).empty();
        g.valid = textOf(r.name).empty() ? 0 : 1;
        if (added) {
            copyText(g.groupName, textOf(r.name));
            copyText(g.domain, textOf(r.domain));
            putText(g.privilege, privilegeText(r.privilege));
            continue;
        }
        takeText(g.groupName, r.name, shown[i].name);
        takeText(g.domain, r.domain, shown[i].domain);
        takePrivilege(g.privilege, r.privilege, shown[i].privilege);
    }
    return whenAsked(send, set_bmcUserAccount, __func__, __LINE__,
                     "set_bmcUserAccount(Active Directory Group) error");
}
CORVANE_BOUNDARY(-1)
