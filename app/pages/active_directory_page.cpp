/*
 * Edits the Active Directory page. It covers the property record (switch, bind user and password,
 * user domain, timeout and three domain controllers) and the group records shown in a RecordTable.
 * The constructor builds the form from description(), sets up the group table, and connects the
 * switch, the controller checks and the row buttons. OnInitDialog reads whether the JSON layout is
 * in use; that flag decides whether the bind-user rows are shown, checked and stored, and then the
 * record is loaded. Leaving the page runs checkFields and, only if it passes, storeProperty. Group
 * edits and deletes write the group records directly and then refresh the table.
 */
#include "pages/active_directory_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/user_account_dlgs.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcADPage;

// Characters the bind user may not hold (besides those beyond 7-bit ASCII).
const QString kUserForbidden = QStringLiteral(" ,;:|=+*?<>@\"/\\[]'#");
// Characters allowed in the user domain besides letters and digits.
const QString kUserDomainExtra = QStringLiteral(".-_");

// Wide enough for "255.255.255.255"; the long check box captions beside
// leave no more room in the sheet.
constexpr int kAddressWidth = 160;

// Both accessors return references into the shared settings state, so every store on this page
// changes that state directly.
UsrActdPropRecord& propertyRecord()
{
    return settingsState().users.activeDirectory;
}

UsrActdGrpRecord (&groupRecords())[USR_GROUP_ENTRIES]
{
    return settingsState().users.activeDirectoryGroups;
}

// Controller n, from 0 to 2, maps to consecutive IDs; for example, n = 2 gives check 9133 and edit
// 9139.
int controllerCheck(int n)
{
    return Page::IDC_CONTROLLER_CHECK_1 + n;
}

int controllerEdit(int n)
{
    return Page::IDC_CONTROLLER_1 + n;
}

form::Description description()
{
    using namespace form;
    return {
        group(Page::IDC_PROPERTY_GROUP, "CQm3BmcADPage.Group",
              {
                  radios(0, "CQm3BmcADPage.Authentication",
                         {{Page::IDC_ENABLE, "Common.Enable"}, {Page::IDC_DISABLE, "Common.Disable"}}),
                  edit(0, "CQm3BmcADPage.9257", Page::IDC_USER).limit(Page::kUserLimit),
                  // No typing limit on the masked field: a longer password is
                  // refused rather than cut unseen.
                  password(0, "CQm3BmcADPage.9493", Page::IDC_PASSWORD),
                  edit(0, "CQm3BmcADPage.9126", Page::IDC_USER_DOMAIN).limit(Page::kUserDomainLimit),
                  edit(0, "CQm3BmcADPage.9129", Page::IDC_TIMEOUT)
                      .limit(Page::kTimeoutDigits)
                      .width(60)
                      .withNote(0, "CQm3BmcADPage.Range9129"),
                  checkedEdit(controllerCheck(0), "CQm3BmcADPage.9131", controllerEdit(0))
                      .limit(15)
                      .width(kAddressWidth),
                  checkedEdit(controllerCheck(1), "CQm3BmcADPage.9132", controllerEdit(1))
                      .limit(15)
                      .width(kAddressWidth),
                  checkedEdit(controllerCheck(2), "CQm3BmcADPage.9133", controllerEdit(2))
                      .limit(15)
                      .width(kAddressWidth),
              }),
    };
}

}  // namespace

CQm3BmcADPage::CQm3BmcADPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcADPage.Caption"));
    buildForm(description());
    groups_.emplace(*this, RecordTable::Layout{
                               IDC_GROUP_TABLE,
                               "CQm3BmcADPage.GroupTable",
                               {{"CQm3BmcADPage.GroupName", IDC_GROUP_NAME_1, {}},
                                {"CQm3BmcADPage.GroupDomain", IDC_GROUP_DOMAIN_1, {}},
                                {"CQm3BmcUserAcPage.Privilege", IDC_GROUP_PRIVILEGE_1, privilege::items()}},
                               USR_GROUP_ENTRIES,
                               IDC_GROUP_EDIT_1,
                               IDC_GROUP_DELETE_1});
    connect(form().choice(IDC_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAuthentication(); });
    for (int n = 0; n < kControllers; ++n) {
        connect(item<QCheckBox>(controllerCheck(n)), &QCheckBox::toggled, this, [this] { enableRows(); });
    }
    for (int row = 0; row < groups_->rows(); ++row) {
        connect(groups_->editButton(row), &QPushButton::clicked, this,
                [this, row] { OnBnClickedGroupEdit(row); });
        connect(groups_->deleteButton(row), &QPushButton::clicked, this,
                [this, row] { OnBnClickedGroupDelete(row); });
    }
}

void CQm3BmcADPage::OnInitDialog()
{
    // Only a result of exactly 1 counts as the newer layout. The flag must be set before
    // showProperty, which reads it.
    jsonFormat_ = coreJobs().call([] { return is_JsonFormat(); }) == 1;
    // The older section layout has no bind user.
    form().setRowVisible(IDC_USER, jsonFormat_);
    form().setRowVisible(IDC_PASSWORD, jsonFormat_);
    showProperty();
    refreshGroups();
    showTextStarts(*this);
}

void CQm3BmcADPage::showProperty()
{
    const UsrActdPropRecord& record = propertyRecord();
    // A flags[0] of 0 means enabled and any other value disabled. flags[1] to flags[3] use the
    // same rule, where 0 means the controller is in use.
    choose(record.flags[0] == 0 ? IDC_ENABLE : IDC_DISABLE);
    if (jsonFormat_) {
        setFieldText(IDC_USER, recordText(record.bindUserName));
        setFieldText(IDC_PASSWORD, recordText(record.bindPassword));
    }
    setFieldText(IDC_USER_DOMAIN, recordText(record.userDomain));
    setFieldText(IDC_TIMEOUT, recordText(record.timeout));
    for (int n = 0; n < kControllers; ++n) {
        setChecked(controllerCheck(n), record.flags[n + 1] == 0);
        setFieldText(controllerEdit(n), recordText(record.domainController[n]));
    }
    // Runs after the radios and checks are set, so the enabled state follows the loaded values.
    enableRows();
}

void CQm3BmcADPage::enableRows()
{
    // With authentication off every row is disabled. A controller address is enabled only when
    // authentication is on and its own box is ticked.
    const bool enabled = chosen(IDC_ENABLE) == IDC_ENABLE;
    for (int id : {int(IDC_USER), int(IDC_PASSWORD), int(IDC_USER_DOMAIN), int(IDC_TIMEOUT)}) {
        form().setRowEnabled(id, enabled);
    }
    for (int n = 0; n < kControllers; ++n) {
        item<QCheckBox>(controllerCheck(n))->setEnabled(enabled);
        item<QLineEdit>(controllerEdit(n))->setEnabled(enabled && isChecked(controllerCheck(n)));
    }
}

void CQm3BmcADPage::OnBnClickedAuthentication()
{
    enableRows();
}

void CQm3BmcADPage::refreshGroups()
{
    groups_->showGroups(groupRecords(), &UsrActdGrpRecord::domain);
}

void CQm3BmcADPage::OnBnClickedGroupEdit(int row)
{
    CQm3BmcADAddEditDlg dialog(groupRecords(), row, this);
    dialog.DoModal();
    refreshGroups();
}

void CQm3BmcADPage::OnBnClickedGroupDelete(int row)
{
    if (messageBox(this, T(6189), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    // A deleted row is reset to a value-initialised record rather than having later rows shifted
    // up, so each group keeps its row index.
    groupRecords()[row] = UsrActdGrpRecord{};
    refreshGroups();
}

// Checks run in page order and stop at the first failure, which refuse reports on that control.
bool CQm3BmcADPage::checkFields()
{
    using namespace page_checks;
    // Nothing is asked of a switched-off authentication.
    if (chosen(IDC_ENABLE) != IDC_ENABLE) {
        return true;
    }
    // 1. The bind user and its password (newer layout), when a user is given.
    if (jsonFormat_ && !isEmpty(fieldText(IDC_USER))) {
        const QString user = fieldText(IDC_USER);
        if (!fitsIn(user, kUserLimit) || hasForbiddenOrNonAscii(user, kUserForbidden)) {
            return refuse(IDC_USER, T(6303));
        }
        const QString password = fieldText(IDC_PASSWORD);
        // The password must be 6 to 127 characters with no blank and no character beyond 7-bit
        // ASCII.
        if (password.size() < kPasswordLeast || !fitsIn(password, kPasswordLimit) ||
            hasForbiddenOrNonAscii(password, QStringLiteral(" "))) {
            return refuse(IDC_PASSWORD, T(6304));
        }
    }
    // 2. The user domain.
    const QString domain = fieldText(IDC_USER_DOMAIN);
    if (isEmpty(domain) || !fitsIn(domain, kUserDomainLimit) ||
        !onlyLettersDigitsAnd(domain, kUserDomainExtra)) {
        return refuse(IDC_USER_DOMAIN, T(6190));
    }
    // 3. The timeout.
    const QString timeout = fieldText(IDC_TIMEOUT);
    // The timeout must be at most three digits and lie between 15 and 300; for example, "120"
    // passes, while "10" is below the minimum.
    if (coreIsNull(timeout) || !fitsIn(timeout, kTimeoutDigits) || !coreIsDigits(timeout) ||
        !coreInRange(timeout, kTimeoutMinimum, kTimeoutMaximum)) {
        return refuse(IDC_TIMEOUT, T(6191));
    }
    // 4. At least one domain controller, each one ticked with its address.
    bool anyController = false;
    for (int n = 0; n < kControllers; ++n) {
        anyController = anyController || isChecked(controllerCheck(n));
    }
    if (!anyController) {
        return refuse(controllerCheck(0), T(6192));
    }
    for (int n = 0; n < kControllers; ++n) {
        if (isChecked(controllerCheck(n)) && !isIpv4Address(fieldText(controllerEdit(n)), false)) {
            // Message 6193 takes the one-based controller number, so a bad third address reports
            // 3.
            return refuse(controllerEdit(n), texts::format(6193, n + 1));
        }
    }
    return true;
}

void CQm3BmcADPage::storeProperty()
{
    UsrActdPropRecord& record = propertyRecord();
    if (chosen(IDC_ENABLE) != IDC_ENABLE) {
        // Switched off: the BMC keeps its other values.
        record.flags[0] = 1;
        return;
    }
    record.flags[0] = 0;
    // The bind fields are written only on the newer layout, the same condition under which they
    // are shown and checked.
    if (jsonFormat_) {
        setRecordText(record.bindUserName, fieldText(IDC_USER));
        setRecordText(record.bindPassword, fieldText(IDC_PASSWORD));
    }
    setRecordText(record.userDomain, fieldText(IDC_USER_DOMAIN));
    setRecordText(record.timeout, fieldText(IDC_TIMEOUT));
    for (int n = 0; n < kControllers; ++n) {
        const bool used = isChecked(controllerCheck(n));
        // An unticked controller is stored with flag 1 and an empty address, so its earlier
        // address does not stay in the record.
        record.flags[n + 1] = used ? 0 : 1;
        setRecordText(record.domainController[n], used ? fieldText(controllerEdit(n)) : QString());
    }
}

// Returning false keeps the sheet on this page. Storing only after checking means a refused page
// leaves its record untouched.
bool CQm3BmcADPage::OnKillActive()
{
    if (!checkFields()) {
        return false;
    }
    storeProperty();
    return true;
}

// Clears the texts and puts 120 in the timeout, but leaves the enable radios and controller checks
// as they are; enableRows then reapplies the enabled state to match.
void CQm3BmcADPage::OnDefaultValue()
{
    setFieldText(IDC_USER, {});
    setFieldText(IDC_PASSWORD, {});
    setFieldText(IDC_USER_DOMAIN, {});
    setFieldText(IDC_TIMEOUT, QStringLiteral("120"));
    for (int n = 0; n < kControllers; ++n) {
        setFieldText(controllerEdit(n), {});
    }
    enableRows();
}
