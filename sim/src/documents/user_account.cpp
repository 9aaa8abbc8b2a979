// USERACCOUNTCONFIG (section 1): 12 local users, LDAP and Active Directory.
// The newer layout (JSON-format profiles) has LDAP.PROPERTY with LDAP groups
// and the bind user in the Active Directory property; the older one has the
// LDAP keys directly in LDAP.
#include "documents.h"

namespace sim::documents {

// Every profile gets the same users and Active Directory groups. Only the LDAP layout and two
// Active Directory property keys depend on jsonFormat. The module argument is ignored.
json::Value userAccount(const Profile& profile, int)
{
    using json::object;
    std::vector<json::Value> users;
    // USERID runs from 2 to 13 (i + 2). Index 0 is the valid administrator and the only user with
    // USERKEY true, and index 1 is the valid operator. The other ten are invalid, with an empty
    // name and password and USER privilege.
    for (int i = 0; i < 12; ++i) {
        const bool admin = i == 0;
        const bool operatorUser = i == 1;
        users.push_back(object({
            {"USERID", i + 2},
            {"VALID", admin || operatorUser},
            {"USERNAME", admin          ? "admin"
                         : operatorUser ? "operator"
                                        : ""},
            {"PASSWORD", admin          ? "admin123"
                         : operatorUser ? "oper123"
                                        : ""},
            {"PRIVILEGE", admin          ? "ADMINISTRATOR"
                          : operatorUser ? "OPERATOR"
                                         : "USER"},
            {"USERKEY", admin},
        }));
    }

    json::Value ldapProperty = object({
        {"VALID", false},
        {"ADDR", "192.168.1.20"},
        {"PORT", 389},
        {"SEARCHBASE", "dc=corvane,dc=test"},
        {"BINDDOMAIN", "cn=bmc,dc=corvane,dc=test"},
        {"BINDPASSWORD", "bindpass"},
    });
    // In the older layout the property keys stand directly in LDAP. For JSON-format profiles this
    // value is replaced below by a PROPERTY and GROUP pair.
    json::Value ldap = ldapProperty;
    if (profile.jsonFormat) {
        std::vector<json::Value> groups;
        // There are five LDAP groups with GROUPID 1 to 5. Only group 1 is valid and named. Every
        // group carries ADMINISTRATOR, including the empty ones.
        for (int i = 0; i < 5; ++i) {
            groups.push_back(object({
                {"GROUPID", i + 1},
                {"VALID", i == 0},
                {"GROUPNAME", i == 0 ? "bmc-admins" : ""},
                {"SEARCHBASE", i == 0 ? "ou=groups,dc=corvane,dc=test" : ""},
                {"PRIVILEGE", "ADMINISTRATOR"},
            }));
        }
        ldap = object({{"PROPERTY", ldapProperty}, {"GROUP", json::array(groups)}});
    }

    // Keys are added in order: VALID, then the bind USERNAME and PASSWORD (JSON-format profiles
    // only), then domain, time-out and three domain-controller slots. Only the first slot has an
    // address.
    json::Value adProperty = object({{"VALID", false}});
    if (profile.jsonFormat) {
        json::add(adProperty, "USERNAME", "bmcbind");
        json::add(adProperty, "PASSWORD", "adpass");
    }
    json::add(adProperty, "USERDOMAIN", "corvane.test");
    json::add(adProperty, "TIMEOUT", 120);
    json::add(adProperty, "DOMAINCONTROLLER",
              json::array({
                  object({{"ADDR", "192.168.1.30"}}),
                  object({{"ADDR", ""}}),
                  object({{"ADDR", ""}}),
              }));
    std::vector<json::Value> adGroups;
    // There are five Active Directory groups with GROUPID 1 to 5. Only group 1 is valid, and every
    // group carries OPERATOR.
    for (int i = 0; i < 5; ++i) {
        adGroups.push_back(object({
            {"GROUPID", i + 1},
            {"VALID", i == 0},
            {"GROUPNAME", i == 0 ? "BMC Operators" : ""},
            {"DOMAIN", i == 0 ? "corvane.test" : ""},
            {"PRIVILEGE", "OPERATOR"},
        }));
    }

    // LDAP holds either the flat property keys or PROPERTY plus GROUP. ACTIVEDIRECTORY always has
    // both PROPERTY and GROUP.
    return object({
        {"USERACCOUNTCONFIG", object({
                                  {"USERINFO", json::array(users)},
                                  {"LDAP", ldap},
                                  {"ACTIVEDIRECTORY", object({
                                                          {"PROPERTY", adProperty},
                                                          {"GROUP", json::array(adGroups)},
                                                      })},
                              })},
    });
}

}  // namespace sim::documents
