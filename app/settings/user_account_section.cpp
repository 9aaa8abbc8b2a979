// The user account section: the BMC's users, Active Directory and LDAP. One
// read fills the five records (the users' getter fetches the section, the
// others take the rest of it); one write sends them back, the LDAP setter
// sending the section (on the two-module series to each module).
#include <string>

#include "corvane/identity.h"
#include "corvane/user_account.h"
#include "pages/active_directory_page.h"
#include "pages/ldap_page.h"
#include "pages/user_account_page.h"
#include "resources/texts.h"
#include "settings/settings_sections.h"

namespace {

bool jsonFormat()
{
    return is_JsonFormat() == 1;
}

SectionResult readUsers()
{
    UserAccountBuffers& users = settingsState().users;
    const int32_t result = get_bmcUsrAcct(users.accounts);
    if (result == 0) {
        get_bmcUsrActdProp(&users.activeDirectory, 0);
        get_bmcUsrActdGrp(users.activeDirectoryGroups, 0);
        get_bmcUsrLdap(&users.ldap, 0);
        if (jsonFormat()) {
            get_bmcUsrLdapGrp(users.ldapGroups, 0);
        }
    }
    return SectionResult::of(result, "get_bmcUsrAcct");
}

SectionResult writeUsers()
{
    const UserAccountBuffers& users = settingsState().users;
    // The first setter that fails decides; the section is not sent with a
    // part the core refused.
    struct Step {
        const char* call;
        int32_t result;
    };
    Step step{"set_bmcUsrAcct", set_bmcUsrAcct(users.accounts, 0)};
    if (step.result == 0) {
        step = {"set_bmcUsrActdProp", set_bmcUsrActdProp(&users.activeDirectory, 0)};
    }
    if (step.result == 0) {
        step = {"set_bmcUsrActdGrp", set_bmcUsrActdGrp(users.activeDirectoryGroups, 0)};
    }
    if (step.result == 0 && jsonFormat()) {
        step = {"set_bmcUsrLdapGrp", set_bmcUsrLdapGrp(users.ldapGroups, 0)};
    }
    if (step.result == 0) {
        step = {"set_bmcUsrLdap", set_bmcUsrLdap(&users.ldap)};
    }
    return SectionResult::of(step.result, step.call);
}

template <class Page> std::function<CPageBase*(QWidget*)> make()
{
    return [](QWidget* parent) -> CPageBase* { return new Page(parent); };
}

}  // namespace

SettingsSection userAccountSection()
{
    SettingsSection section;
    section.name = "user accounts";
    section.status = &SettingsState::userStatus;
    section.read = readUsers;
    section.write = writeUsers;
    section.item = [](const std::string& module) {
        return module.empty() ? T(6200) : texts::format(6220, module.c_str());
    };
    section.pages = {
        {page_order::kUserAccount, "CQm3BmcUserAcPage", {}, make<CQm3BmcUserAcPage>()},
        {page_order::kActiveDirectory, "CQm3BmcADPage", {}, make<CQm3BmcADPage>()},
        {page_order::kLdap, "CQm3BmcLDAPPage", {}, make<CQm3BmcLDAPPage>()},
    };
    return section;
}
