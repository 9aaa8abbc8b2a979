/*
 * Edits the LDAP authentication record and the LDAP group table held in the shared settings state.
 * The constructor builds the form and a RecordTable of USR_GROUP_ENTRIES rows, and wires the
 * authentication radios and each row's Edit and Delete buttons. OnInitDialog copies the record
 * into the fields, and OnKillActive validates them through checkFields before writing them back.
 * OnDefaultValue resets the fields only. Group rows are changed in place in the settings array, by
 * the add/edit dialog or by deletion, and the table is then redrawn from those records.
 */
#include "pages/ldap_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/user_account_dlgs.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcLDAPPage;

// Search base and bind domain: letters, digits and these. The bind password:
// printable 7-bit characters but these.
const QString kDistinguishedNameExtra = QStringLiteral(",.-_=");
const QString kBindPasswordForbidden = QStringLiteral("\"#\\");

// The distinguished names are long texts.
constexpr int kNameWidth = 300;

// A reference into the shared settings state, so writes here change the record other pages and
// saving see.
UsrLdapRecord& ldap()
{
    return settingsState().users.ldap;
}

// Returns a reference to the array itself, so its length USR_GROUP_ENTRIES stays part of the type
// for callers.
UsrLdapGrpRecord (&groupRecords())[USR_GROUP_ENTRIES]
{
    return settingsState().users.ldapGroups;
}

form::Description description()
{
    using namespace form;
    return {
        group(Page::IDC_PROPERTY_GROUP, "CQm3BmcLDAPPage.Group",
              {
                  radios(0, "CQm3BmcLDAPPage.Authentication",
                         {{Page::IDC_ENABLE, "Common.Enable"}, {Page::IDC_DISABLE, "Common.Disable"}}),
                  edit(0, "CQm3BmcLDAPPage.9105", Page::IDC_ADDRESS).limit(Page::kAddressLimit).width(180),
                  edit(0, "CQm3BmcLDAPPage.9108", Page::IDC_PORT)
                      .limit(Page::kPortDigits)
                      .width(80)
                      .withNote(0, "CQm3BmcLDAPPage.Range9108"),
                  edit(0, "CQm3BmcLDAPPage.9112", Page::IDC_SEARCH_BASE)
                      .limit(Page::kSearchBaseLimit)
                      .width(kNameWidth),
                  edit(0, "CQm3BmcLDAPPage.9115", Page::IDC_BIND_DOMAIN)
                      .limit(Page::kBindDomainLimit)
                      .width(kNameWidth),
                  // No typing limit on the masked field: a longer password is
                  // refused rather than cut unseen.
                  password(0, "CQm3BmcLDAPPage.9119", Page::IDC_BIND_PASSWORD),
              }),
    };
}

}  // namespace

CQm3BmcLDAPPage::CQm3BmcLDAPPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcLDAPPage.Caption"));
    buildForm(description());
    // The three columns show a group's name, search base and privilege; only the privilege column
    // is given items, from privilege::items().
    groups_.emplace(*this, RecordTable::Layout{
                               IDC_GROUP_TABLE,
                               "CQm3BmcLDAPPage.GroupTable",
                               {{"CQm3BmcLDAPPage.GroupName", IDC_GROUP_NAME_1, {}},
                                {"CQm3BmcLDAPPage.GroupSearchBase", IDC_GROUP_SEARCH_BASE_1, {}},
                                {"CQm3BmcUserAcPage.Privilege", IDC_GROUP_PRIVILEGE_1, privilege::items()}},
                               USR_GROUP_ENTRIES,
                               IDC_GROUP_EDIT_1,
                               IDC_GROUP_DELETE_1});
    // Both radios share one button group, so this single connection fires for Enable and Disable
    // alike.
    connect(form().choice(IDC_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAuthentication(); });
    // The row index is captured by value, so each button acts on its own row of the group array.
    for (int row = 0; row < groups_->rows(); ++row) {
        connect(groups_->editButton(row), &QPushButton::clicked, this,
                [this, row] { OnBnClickedGroupEdit(row); });
        connect(groups_->deleteButton(row), &QPushButton::clicked, this,
                [this, row] { OnBnClickedGroupDelete(row); });
    }
}

void CQm3BmcLDAPPage::OnInitDialog()
{
    // The result of is_JsonFormat, run through coreJobs(), is kept in jsonFormat_; only the value
    // 1 counts as the JSON layout.
    jsonFormat_ = coreJobs().call([] { return is_JsonFormat(); }) == 1;
    // The older section layout has no LDAP groups.
    groups_->box()->setVisible(jsonFormat_);

    const UsrLdapRecord& record = ldap();
    // State 0 means enabled; any other value shows as disabled.
    choose(record.state == 0 ? IDC_ENABLE : IDC_DISABLE);
    setFieldText(IDC_ADDRESS, recordText(record.address));
    setFieldText(IDC_PORT, recordText(record.port));
    setFieldText(IDC_SEARCH_BASE, recordText(record.searchBase));
    setFieldText(IDC_BIND_DOMAIN, recordText(record.bindDomain));
    setFieldText(IDC_BIND_PASSWORD, recordText(record.bindPassword));
    // Called after the radios are set, so the rows' enabled state follows the loaded value.
    enableRows();
    refreshGroups();
    showTextStarts(*this);
}

void CQm3BmcLDAPPage::enableRows()
{
    // Rows are enabled only when the Enable radio is the chosen one.
    const bool enabled = chosen(IDC_ENABLE) == IDC_ENABLE;
    for (int id : {int(IDC_ADDRESS), int(IDC_PORT), int(IDC_SEARCH_BASE), int(IDC_BIND_DOMAIN),
                   int(IDC_BIND_PASSWORD)}) {
        form().setRowEnabled(id, enabled);
    }
}

void CQm3BmcLDAPPage::OnBnClickedAuthentication()
{
    enableRows();
}

void CQm3BmcLDAPPage::refreshGroups()
{
    groups_->showGroups(groupRecords(), &UsrLdapGrpRecord::searchBase);
}

void CQm3BmcLDAPPage::OnBnClickedGroupEdit(int row)
{
    // The dialog works on the whole group array at the given row; the table is redrawn after it
    // closes, whatever button closed it.
    CQm3BmcLDAPAddEditDlg dialog(groupRecords(), row, this);
    dialog.DoModal();
    refreshGroups();
}

void CQm3BmcLDAPPage::OnBnClickedGroupDelete(int row)
{
    if (messageBox(this, T(6189), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    // OK clears the row by resetting it to a default-constructed record; Cancel leaves it
    // unchanged.
    groupRecords()[row] = UsrLdapGrpRecord{};
    refreshGroups();
}

// Checks the fields in page order and refuses the first one that fails; with authentication
// disabled nothing is checked.
bool CQm3BmcLDAPPage::checkFields()
{
    using namespace page_checks;
    if (chosen(IDC_ENABLE) != IDC_ENABLE) {
        return true;
    }
    if (!isIpv4Address(fieldText(IDC_ADDRESS), false)) {
        return refuse(IDC_ADDRESS, T(6004));
    }
    const QString port = fieldText(IDC_PORT);
    // The port must be present, at most kPortDigits characters long and pass isPort.
    if (coreIsNull(port) || !fitsIn(port, kPortDigits) || !isPort(port)) {
        return refuse(IDC_PORT, T(6185));
    }
    const QString searchBase = fieldText(IDC_SEARCH_BASE);
    if (isEmpty(searchBase) || !fitsIn(searchBase, kSearchBaseLimit) ||
        !onlyLettersDigitsAnd(searchBase, kDistinguishedNameExtra)) {
        return refuse(IDC_SEARCH_BASE, T(6186));
    }
    const QString bindDomain = fieldText(IDC_BIND_DOMAIN);
    if (isEmpty(bindDomain) || !fitsIn(bindDomain, kBindDomainLimit) ||
        !onlyLettersDigitsAnd(bindDomain, kDistinguishedNameExtra)) {
        return refuse(IDC_BIND_DOMAIN, T(6187));
    }
    const QString password = fieldText(IDC_BIND_PASSWORD);
    // The password must be present, at most kBindPasswordLimit characters, and free of the
    // forbidden and unprintable characters.
    if (isEmpty(password) || !fitsIn(password, kBindPasswordLimit) ||
        hasForbiddenOrUnprintable(password, kBindPasswordForbidden)) {
        return refuse(IDC_BIND_PASSWORD, T(6188));
    }
    return true;
}

bool CQm3BmcLDAPPage::OnKillActive()
{
    // A failed check returns false before anything is written to the record.
    if (!checkFields()) {
        return false;
    }
    UsrLdapRecord& record = ldap();
    if (chosen(IDC_ENABLE) != IDC_ENABLE) {
        // Switched off: the BMC keeps its other values.
        record.state = 1;
        return true;
    }
    record.state = 0;
    setRecordText(record.address, fieldText(IDC_ADDRESS));
    setRecordText(record.port, fieldText(IDC_PORT));
    setRecordText(record.searchBase, fieldText(IDC_SEARCH_BASE));
    setRecordText(record.bindDomain, fieldText(IDC_BIND_DOMAIN));
    setRecordText(record.bindPassword, fieldText(IDC_BIND_PASSWORD));
    return true;
}

void CQm3BmcLDAPPage::OnDefaultValue()
{
    // Only the fields change, e.g. the port becomes 636; the radios stay as they are, and the
    // record changes only through OnKillActive.
    setFieldText(IDC_ADDRESS, QStringLiteral("0.0.0.0"));
    setFieldText(IDC_PORT, QStringLiteral("636"));
    setFieldText(IDC_SEARCH_BASE, {});
    setFieldText(IDC_BIND_DOMAIN, {});
    setFieldText(IDC_BIND_PASSWORD, {});
    enableRows();
}
