#pragma once
// The "Active Directory" page of the settings sheet: Active Directory
// authentication (on the newer section layout with the bind user and its
// password), the user domain, the timeout and up to three domain controllers,
// edited in the Active Directory property record; and the five groups, each
// edited in CQm3BmcADAddEditDlg, in the group records.
#include <optional>

#include "pages/page_base.h"
#include "pages/user_account_page.h"

class CQm3BmcADPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_PROPERTY_GROUP = 9120,
        IDC_ENABLE = 9122,
        IDC_DISABLE = 9123,
        IDC_USER = 9257,
        IDC_PASSWORD = 9493,
        IDC_USER_DOMAIN = 9126,
        IDC_TIMEOUT = 9129,
        IDC_CONTROLLER_CHECK_1 = 9131,  // to 9133
        IDC_CONTROLLER_1 = 9137,        // to 9139
        IDC_GROUP_TABLE = 9165,
        IDC_GROUP_NAME_1 = 9141,    // to 9145
        IDC_GROUP_DOMAIN_1 = 9146,  // to 9150
        IDC_GROUP_PRIVILEGE_1 = 9151,
        IDC_GROUP_EDIT_1 = 9166,    // to 9170
        IDC_GROUP_DELETE_1 = 9171,  // to 9175
    };
    // The record's widths less their NUL.
    static constexpr int kUserLimit = 64;
    static constexpr int kPasswordLimit = 127;
    static constexpr int kPasswordLeast = 6;
    static constexpr int kUserDomainLimit = 255;
    static constexpr int kTimeoutDigits = 3;
    static constexpr int kTimeoutMinimum = 15;
    static constexpr int kTimeoutMaximum = 300;
    static constexpr int kControllers = 3;

    explicit CQm3BmcADPage(QWidget* parent = nullptr);

    void OnBnClickedAuthentication();
    // Group row 0 to 4.
    void OnBnClickedGroupEdit(int row);
    void OnBnClickedGroupDelete(int row);

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    void showProperty();
    void refreshGroups();
    bool checkFields();
    void storeProperty();
    void enableRows();

    std::optional<RecordTable> groups_;
    bool jsonFormat_ = false;  // is_JsonFormat: the bind user and password are on the page
};
