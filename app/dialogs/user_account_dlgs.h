#pragma once
// The dialogs of the user account pages: a BMC user added to a free row
// (CQm3BmcUserAcAddDlg) or edited (CQm3BmcUserAcEditDlg), an Active Directory
// group (CQm3BmcADAddEditDlg) and an LDAP group (CQm3BmcLDAPAddEditDlg).
// Each edits one entry of the records it is given, in place, and only when
// every check of its fields passed: a refused field keeps the dialog open with
// its message and leaves the records as they were.
#include <span>
#include <vector>

#include "corvane/user_account.h"
#include "dialogs/dialog_base.h"
#include "pages/form.h"

// The privilege combos and the privilege texts of the lists: 0 administrator,
// 1 operator, any other value user.
namespace privilege {
std::vector<TextId> items();
TextId text(int32_t privilege);
// The combo entry of a record's privilege.
int choice(int32_t privilege);
}  // namespace privilege

// The two user dialogs. The Add dialog takes a free row; the Edit dialog a
// used one, with the account's Enable / Disable choice in addition.
class CQm3BmcUserAcAddDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_DEFAULT = 9067,
        IDC_NAME = 9072,
        IDC_PASSWORD = 9073,
        IDC_CONFIRM = 9076,
        IDC_PRIVILEGE = 9079,
    };
    // The record's widths less their NUL.
    static constexpr int kNameLimit = 15;
    static constexpr int kPasswordLimit = 19;

    // `index` is the row of `users` (0 to 11) the dialog edits.
    CQm3BmcUserAcAddDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index,
                        QWidget* parent = nullptr);

    void OnBnClickedDefault();

protected:
    // The controls one dialog names differently from the other.
    struct Fields {
        int name;
        int password;
        int confirm;
        int privilege;
    };
    CQm3BmcUserAcAddDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index, const Fields& fields,
                        const std::vector<form::Row>& leading, QWidget* parent);

    void OnInitDialog() override;
    void OnOK() override;

    // The Edit dialog: whether the account stays enabled, and the fields
    // switched as the choice says.
    virtual bool accountEnabled() const { return true; }
    virtual void applyEnableState() {}

    UsrAcctRecord& record() { return users_[static_cast<size_t>(index_)]; }
    const Fields& fields() const { return fields_; }
    form::Form& controls() { return form_; }
    const form::Form& controls() const { return form_; }

private:
    // The checks in their order; false after the message of the first that
    // failed.
    bool checkFields();
    std::vector<QString> reservedNames() const;
    bool refuse(int fieldId, const QString& message);

    std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users_;
    int index_;
    Fields fields_;
    form::Form form_;
};

class CQm3BmcUserAcEditDlg : public CQm3BmcUserAcAddDlg {
    Q_OBJECT
public:
    enum : int {
        IDC_ENABLE = 9085,
        IDC_DISABLE = 9086,
        IDC_NAME = 9088,
        IDC_PASSWORD = 9091,
        IDC_CONFIRM = 9094,
        IDC_PRIVILEGE = 9097,
    };

    CQm3BmcUserAcEditDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index,
                         QWidget* parent = nullptr);

    void OnBnClickedUser();

protected:
    void OnInitDialog() override;
    bool accountEnabled() const override;
    void applyEnableState() override;
};

// What the two group dialogs share: a group name, a second text (the domain
// or the search base) and a privilege, checked and stored by the dialog.
class CAccountGroupDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_OK = 1, IDC_CANCEL = 2 };
    static constexpr int kNameLimit = 255;

    void OnBnClickedDefault();

protected:
    struct Layout {
        int nameId;
        TextId nameLabel;
        int secondId;
        TextId secondLabel;
        int secondLimit;
        int privilegeId;
        TextId privilegeLabel;
        int defaultId;
    };
    CAccountGroupDlg(int index, const Layout& layout, QWidget* parent);

    void OnOK() override;
    // Shows the group's texts and privilege.
    void showGroup(const QString& name, const QString& second, int32_t privilege);
    // The check of the second text: false after its message.
    virtual bool checkSecond(const QString& text) = 0;
    virtual void store(const QString& name, const QString& second, int32_t privilege) = 0;

    bool refuse(int fieldId, const QString& message);
    const Layout& layout() const { return layout_; }

private:
    Layout layout_;
};

class CQm3BmcADAddEditDlg : public CAccountGroupDlg {
    Q_OBJECT
public:
    enum : int { IDC_NAME = 9178, IDC_DOMAIN = 9181, IDC_PRIVILEGE = 9184, IDC_DEFAULT = 9187 };
    static constexpr int kDomainLimit = 255;

    CQm3BmcADAddEditDlg(std::span<UsrActdGrpRecord, USR_GROUP_ENTRIES> groups, int index,
                        QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool checkSecond(const QString& text) override;
    void store(const QString& name, const QString& second, int32_t privilege) override;

private:
    UsrActdGrpRecord& group_;
};

class CQm3BmcLDAPAddEditDlg : public CAccountGroupDlg {
    Q_OBJECT
public:
    enum : int { IDC_NAME = 9494, IDC_SEARCH_BASE = 9497, IDC_PRIVILEGE = 9499, IDC_DEFAULT = 9500 };
    // The record holds 63 characters.
    static constexpr int kSearchBaseLimit = 63;

    CQm3BmcLDAPAddEditDlg(std::span<UsrLdapGrpRecord, USR_GROUP_ENTRIES> groups, int index,
                          QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool checkSecond(const QString& text) override;
    void store(const QString& name, const QString& second, int32_t privilege) override;

private:
    UsrLdapGrpRecord& group_;
};
