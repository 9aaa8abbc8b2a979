#pragma once
// Fixture of the user account section tests: the simulated BMC, the core log
// and the document helpers of the network fixture (the section documents
// are edited and read back the same way), with the user section forgotten
// before and after each test; the five page records and the settings
// program's reading and writing order.
#include <cstring>
#include <string>

#include "corvane/user_account.h"
#include "network_fixture.h"
#include "sections/user_account_internal.h"

namespace usertest {

using nettest::at;
using nettest::Json;
using nettest::put;
using nettest::textAt;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

inline json_object* config(json_object* root)
{
    return at(root, {"USERACCOUNTCONFIG"});
}

// Element i of the array at `path` below USERACCOUNTCONFIG.
inline json_object* element(json_object* root, std::initializer_list<const char*> path, size_t i)
{
    json_object* list = at(config(root), path);
    return list != nullptr && json_object_is_type(list, json_type_array) && i < json_object_array_length(list)
               ? json_object_array_get_idx(list, i)
               : nullptr;
}

class UserAccountFixture : public nettest::NetworkFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetworkFixture::SetUp());
        corvane::resetUserAccountSection();
    }
    void TearDown() override
    {
        corvane::resetUserAccountSection();
        NetworkFixture::TearDown();
    }

    Json users(sim::Module module = sim::Module::Default) const
    {
        return parsed(SECTION_USERACCOUNTCONFIG, module);
    }
    void editUsers(const std::function<void(json_object* root)>& change,
                   sim::Module module = sim::Module::Default)
    {
        edit(change, SECTION_USERACCOUNTCONFIG, module);
    }
    void setUsers(const std::string& text) { bmc_->setDocument(SECTION_USERACCOUNTCONFIG, text); }
};

// All five page records of the section.
struct UserRecords {
    UsrAcctRecord users[USR_ACCT_ENTRIES]{};
    UsrLdapRecord ldap{};
    UsrLdapGrpRecord ldapGroups[USR_GROUP_ENTRIES]{};
    UsrActdPropRecord actd{};
    UsrActdGrpRecord actdGroups[USR_GROUP_ENTRIES]{};
};

// Reads in the settings program's order: the users fetch the section, the
// others read the copy; LDAP groups only on the newer layout.
inline void readAll(UserRecords& r)
{
    ASSERT_EQ(get_bmcUsrAcct(r.users), 0);
    ASSERT_EQ(get_bmcUsrActdProp(&r.actd, 0), 0);
    ASSERT_EQ(get_bmcUsrActdGrp(r.actdGroups, 0), 0);
    ASSERT_EQ(get_bmcUsrLdap(&r.ldap, 0), 0);
    if (is_JsonFormat() == 1) {
        ASSERT_EQ(get_bmcUsrLdapGrp(r.ldapGroups, 0), 0);
    }
}

// Writes in the settings program's order; the LDAP setter sends the section.
inline int32_t writeAll(const UserRecords& r)
{
    EXPECT_EQ(set_bmcUsrAcct(r.users, 0), 0);
    EXPECT_EQ(set_bmcUsrActdProp(&r.actd, 0), 0);
    EXPECT_EQ(set_bmcUsrActdGrp(r.actdGroups, 0), 0);
    if (is_JsonFormat() == 1) {
        EXPECT_EQ(set_bmcUsrLdapGrp(r.ldapGroups, 0), 0);
    }
    return set_bmcUsrLdap(&r.ldap);
}

}  // namespace usertest
