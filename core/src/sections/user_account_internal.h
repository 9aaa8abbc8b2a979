#pragma once
// The process-wide copy of the user account section (not exported): the
// `UserAccountCache` in its section holder (section.h), one for the whole
// process. get_bmcUserAccount clears and fills it from the BMC the requests
// go to; the page getters and setters share it; set_bmcUserAccount writes it
// whole, on the two-module series to each module in turn. Texts are
// NUL-terminated within their width.
#include <cstdint>

#include "sections/section.h"

namespace corvane {

constexpr int kUserCount = 12;
constexpr int kGroupCount = 5;
constexpr int kDomainControllerCount = 3;

struct UserEntry {
    int32_t userId;      // USERID: the BMC's user number, written back as read
    int32_t valid;       // VALID
    char userName[16];   // USERNAME
    char password[20];   // PASSWORD
    char privilege[16];  // PRIVILEGE: "ADMINISTRATOR", "OPERATOR", "USER"
    int32_t userKey;     // USERKEY: 0 once the account's name changed
};

struct LdapProperty {
    int32_t valid;
    char address[16];       // ADDR
    int32_t port;           // PORT
    char searchBase[64];    // SEARCHBASE
    char bindDomain[64];    // BINDDOMAIN
    char bindPassword[32];  // BINDPASSWORD
};

struct LdapGroup {
    int32_t groupId;  // GROUPID, written back as read
    int32_t valid;
    char groupName[256];
    char searchBase[64];
    char privilege[16];
};

struct ActdProperty {
    int32_t valid;
    char userName[65];                                  // USERNAME: the bind user (newer layout only)
    char password[128];                                 // PASSWORD: its password (newer layout only)
    char userDomain[256];                               // USERDOMAIN
    int32_t timeout;                                    // TIMEOUT, seconds
    char domainController[kDomainControllerCount][16];  // DOMAINCONTROLLER[n].ADDR
};

struct ActdGroup {
    int32_t groupId;
    int32_t valid;
    char groupName[256];
    char domain[256];
    char privilege[16];
};

struct UserAccountCache {
    UserEntry users[kUserCount];
    LdapProperty ldap;
    LdapGroup ldapGroups[kGroupCount];  // newer layout only; zero otherwise
    ActdProperty actd;
    ActdGroup actdGroups[kGroupCount];
};

// The holder of the section and its copy.
Section<UserAccountCache>& userAccountHolder();
UserAccountCache& userAccountCache();
// Forgets the section read: nothing is loaded afterwards (tests, and the
// reset of the library's process-wide state).
void resetUserAccountSection();

// Privilege texts and page indexes: "USER" 2, "OPERATOR" 1, anything else 0;
// 2 "USER", 1 "OPERATOR", anything else "ADMINISTRATOR".
int32_t privilegeIndex(const char* text, size_t width);
const char* privilegeText(int32_t index);

}  // namespace corvane
