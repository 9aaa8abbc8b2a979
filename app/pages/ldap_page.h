#pragma once
// The "LDAP" page of the settings sheet: LDAP authentication with the server's
// address and port, the search base and the bind domain name and password,
// edited in the LDAP record; on the newer section layout also the five LDAP
// groups, each edited in CQm3BmcLDAPAddEditDlg, in the group records.
#include <optional>

#include "pages/page_base.h"
#include "pages/user_account_page.h"

class CQm3BmcLDAPPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_PROPERTY_GROUP = 9100,
        IDC_ENABLE = 9101,
        IDC_DISABLE = 9102,
        IDC_ADDRESS = 9105,
        IDC_PORT = 9108,
        IDC_SEARCH_BASE = 9112,
        IDC_BIND_DOMAIN = 9115,
        IDC_BIND_PASSWORD = 9119,
        IDC_GROUP_TABLE = 9477,
        IDC_GROUP_NAME_1 = 9460,         // to 9464
        IDC_GROUP_SEARCH_BASE_1 = 9465,  // to 9469
        IDC_GROUP_PRIVILEGE_1 = 9470,
        IDC_GROUP_EDIT_1 = 9478,    // to 9482
        IDC_GROUP_DELETE_1 = 9483,  // to 9487
    };
    // The record's widths less their NUL.
    static constexpr int kAddressLimit = 15;
    static constexpr int kPortDigits = 5;
    static constexpr int kSearchBaseLimit = 62;
    static constexpr int kBindDomainLimit = 62;
    static constexpr int kBindPasswordLimit = 31;

    explicit CQm3BmcLDAPPage(QWidget* parent = nullptr);

    void OnBnClickedAuthentication();
    // Group row 0 to 4.
    void OnBnClickedGroupEdit(int row);
    void OnBnClickedGroupDelete(int row);

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    void refreshGroups();
    bool checkFields();
    void enableRows();

    std::optional<RecordTable> groups_;
    bool jsonFormat_ = false;  // is_JsonFormat: the section has LDAP groups
};
