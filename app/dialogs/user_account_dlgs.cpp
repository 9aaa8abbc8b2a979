/*
 * Dialogs that edit one row of the BMC user table, or one row of its Active Directory or LDAP
 * group tables. They write into their record only when OK passes every check. CQm3BmcUserAcAddDlg
 * builds the name, password, confirmation and privilege fields after any leading rows.
 * CQm3BmcUserAcEditDlg puts Enable/Disable radios in front, fills the fields from the record, and
 * through accountEnabled lets OnOK skip the checks for a disabled account. CAccountGroupDlg builds
 * the shared group form from a Layout; the AD and LDAP dialogs supply the second field's check
 * (checkSecond) and its write-back (store). The privilege namespace maps record values to combo
 * positions and texts.
 */
#include "dialogs/user_account_dlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/program_icon.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace privilege {

std::vector<TextId> items()
{
    // The order matches the record values 0, 1 and 2, because OnOK and store save the combo's
    // current index directly as the privilege.
    return {6174, 6175, 6176};
}

TextId text(int32_t privilege)
{
    switch (privilege) {
    case 0:
        return 6174;
    case 1:
        return 6175;
    default:
        // Any value other than 0 or 1, for example -1 or 5, shows the third text.
        return 6176;
    }
}

int choice(int32_t privilege)
{
    // An out-of-range value such as 7 selects position 2, so saving it back stores 2.
    return privilege == 0 || privilege == 1 ? privilege : 2;
}

}  // namespace privilege

namespace {

// Characters a user name may hold besides letters and digits; a password may
// hold any 7-bit character but these.
const QString kNameExtra = QStringLiteral("-_");
// A password may not hold a space, a double quote, an ampersand, a question mark, an equals sign,
// a hash or a backslash.
const QString kPasswordForbidden = QStringLiteral(" \"&?=#\\");
// A group name: letters, digits and these; an Active Directory group domain
// also "."; an LDAP group search base these.
const QString kGroupNameExtra = QStringLiteral("-_");
const QString kGroupDomainExtra = QStringLiteral("-_.");
const QString kSearchBaseExtra = QStringLiteral(",.-_=");

// The BMC keeps these names for itself. The series of the two-module BMC from
// the third generation on has a list of its own.
constexpr int kDyadGenerationWithOwnNames = 3;

QString lineText(const CDialogBase& dialog, int id)
{
    return dialog.item<QLineEdit>(id)->text();
}

void setLineText(const CDialogBase& dialog, int id, const QString& text)
{
    dialog.item<QLineEdit>(id)->setText(text);
}

}  // namespace

// --- the user dialogs ------------------------------------------------------------

CQm3BmcUserAcAddDlg::CQm3BmcUserAcAddDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index,
                                         QWidget* parent)
    : CQm3BmcUserAcAddDlg(users, index, {IDC_NAME, IDC_PASSWORD, IDC_CONFIRM, IDC_PRIVILEGE}, {}, parent)
{}

CQm3BmcUserAcAddDlg::CQm3BmcUserAcAddDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index,
                                         const Fields& fields, const std::vector<form::Row>& leading,
                                         QWidget* parent)
    : CDialogBase(parent), users_(users), index_(index), fields_(fields)
{
    // The title shows the row counted from one: index 0 shows 1.
    setWindowTitle(texts::format(6178, index + 1));
    using namespace form;
    // Leading rows, such as the edit dialog's radios, come before the name field.
    std::vector<Row> rows = leading;
    rows.push_back(edit(0, "CQm3BmcUserAcAddDlg.9072", fields.name).limit(kNameLimit));
    // No typing limit on the masked fields: a longer password pasted in would
    // be cut unseen; it is refused instead.
    rows.push_back(password(0, "CQm3BmcUserAcAddDlg.9073", fields.password));
    rows.push_back(password(0, "CQm3BmcUserAcAddDlg.9076", fields.confirm));
    rows.push_back(combo(0, "CQm3BmcUserAcAddDlg.9079", fields.privilege, privilege::items()));
    form_ = build(*this, {group(0, {}, rows)});
    addButtonRow(
        *this, {control(Kind::Button, IDC_DEFAULT, "CQm3BmcUserAcAddDlg.9067")},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 400);
    button(IDC_OK)->setDefault(true);

    connect(button(IDC_DEFAULT), &QPushButton::clicked, this, &CQm3BmcUserAcAddDlg::OnBnClickedDefault);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CQm3BmcUserAcAddDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    // A free row: nothing of an account that was there before.
    item<QComboBox>(fields_.privilege)->setCurrentIndex(privilege::choice(record().privilege));
    item<QLineEdit>(fields_.name)->setFocus();
}

void CQm3BmcUserAcAddDlg::OnBnClickedDefault()
{
    for (int id : {fields_.name, fields_.password, fields_.confirm}) {
        setLineText(*this, id, {});
    }
    // Default puts the privilege at position 0, then calls applyEnableState so each row's enabled
    // state still follows the current choice.
    item<QComboBox>(fields_.privilege)->setCurrentIndex(0);
    applyEnableState();
}

bool CQm3BmcUserAcAddDlg::refuse(int fieldId, const QString& message)
{
    messageBox(this, message, MsgIcon::Warning);
    // Returns false, so each check can end with return refuse(...); focus goes to the field that
    // was refused.
    item<QWidget>(fieldId)->setFocus();
    return false;
}

std::vector<QString> CQm3BmcUserAcAddDlg::reservedNames() const
{
    // The generation is asked on the worker each time the list is built. Any value below 3,
    // including 0 or a negative one, selects the first list.
    const int32_t generation = coreJobs().call([] { return is_DyadSeries(); });
    std::vector<QString> names;
    if (generation < kDyadGenerationWithOwnNames) {
        names = {QStringLiteral("null"), QStringLiteral("root"), QStringLiteral("QLX"),
                 appFlags().pescaSeries == 1 ? QStringLiteral("Maintenance")
                                             : QStringLiteral("AccessByEM-Lyra")};
    } else {
        names = {QStringLiteral("null"), QStringLiteral("QLX"), QStringLiteral("UdnsejicEbtAiup")};
    }
    if (appFlags().dyadSeries == 1) {
        // "eng" is added to either list when the dyadSeries flag is 1.
        names.push_back(QStringLiteral("eng"));
    }
    return names;
}

bool CQm3BmcUserAcAddDlg::checkFields()
{
    using namespace page_checks;
    const QString name = lineText(*this, fields_.name);
    if (isEmpty(name) || !fitsIn(name, kNameLimit) || !onlyLettersDigitsAnd(name, kNameExtra)) {
        return refuse(fields_.name, T(6179));
    }
    // front() is reached only with a non-empty name, since an empty one was refused above.
    if (name.front() == u'-') {
        return refuse(fields_.name, T(6182));
    }
    for (size_t i = 0; i < users_.size(); ++i) {
        // The name is compared with every other row, enabled or not, and the row being edited is
        // skipped, so keeping an unchanged name does not clash. The comparison is exact and
        // case-sensitive.
        if (static_cast<int>(i) != index_ && recordText(users_[i].name) == name) {
            return refuse(fields_.name, T(6183));
        }
    }
    for (const QString& reserved : reservedNames()) {
        // Case-sensitive: "Root" is not refused.
        if (name == reserved) {
            return refuse(fields_.name, T(6184));
        }
    }
    const QString password = lineText(*this, fields_.password);
    if (isEmpty(password) || !fitsIn(password, kPasswordLimit) ||
        hasForbiddenOrNonAscii(password, kPasswordForbidden)) {
        return refuse(fields_.password, T(6180));
    }
    if (lineText(*this, fields_.confirm) != password) {
        // Checked only once the password itself has passed; a mismatch puts focus on the
        // confirmation field.
        return refuse(fields_.confirm, T(6181));
    }
    return true;
}

void CQm3BmcUserAcAddDlg::OnOK()
{
    UsrAcctRecord& account = record();
    if (!accountEnabled()) {
        // The account is switched off as it stands: its name, password and
        // privilege stay as they are.
        account.state = 1;
        EndDialog(IDOK);
        return;
    }
    if (!checkFields()) {
        return;
    }
    // Checked: letters, digits and 7-bit characters that fit their fields.
    account.state = 0;
    // Nothing is written until every check has passed, so a refused OK leaves the record as it
    // was.
    setRecordText(account.name, lineText(*this, fields_.name));
    setRecordText(account.password, lineText(*this, fields_.password));
    // The combo position is stored as the privilege value 0, 1 or 2.
    account.privilege = item<QComboBox>(fields_.privilege)->currentIndex();
    EndDialog(IDOK);
}

CQm3BmcUserAcEditDlg::CQm3BmcUserAcEditDlg(std::span<UsrAcctRecord, USR_ACCT_ENTRIES> users, int index,
                                           QWidget* parent)
    : CQm3BmcUserAcAddDlg(users, index, {IDC_NAME, IDC_PASSWORD, IDC_CONFIRM, IDC_PRIVILEGE},
                          {form::radios(0, "CQm3BmcUserAcEditDlg.User",
                                        {{IDC_ENABLE, "Common.Enable"}, {IDC_DISABLE, "Common.Disable"}})},
                          parent)
{
    // idClicked comes only from clicks, not from setChecked, so OnInitDialog calls
    // applyEnableState itself after choosing the radio.
    connect(controls().choice(IDC_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedUser(); });
}

void CQm3BmcUserAcEditDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    const UsrAcctRecord& account = record();
    // State 0 shows Enable; any other state shows Disable.
    item<QAbstractButton>(account.state == 0 ? IDC_ENABLE : IDC_DISABLE)->setChecked(true);
    setLineText(*this, IDC_NAME, recordText(account.name));
    setLineText(*this, IDC_PASSWORD, recordText(account.password));
    // The stored password fills both fields, so OK on an unchanged row passes the confirmation
    // check.
    setLineText(*this, IDC_CONFIRM, recordText(account.password));
    item<QComboBox>(IDC_PRIVILEGE)->setCurrentIndex(privilege::choice(account.privilege));
    applyEnableState();
    item<QLineEdit>(IDC_NAME)->setFocus();
}

void CQm3BmcUserAcEditDlg::OnBnClickedUser()
{
    applyEnableState();
}

bool CQm3BmcUserAcEditDlg::accountEnabled() const
{
    // True only while the Enable radio is the checked one.
    return controls().choice(IDC_ENABLE)->checkedId() == IDC_ENABLE;
}

void CQm3BmcUserAcEditDlg::applyEnableState()
{
    const bool enabled = accountEnabled();
    for (int id : {IDC_NAME, IDC_PASSWORD, IDC_CONFIRM, IDC_PRIVILEGE}) {
        // Disabled rows keep their text. For a disabled account OnOK writes only the state, so
        // that text is not saved.
        controls().setRowEnabled(id, enabled);
    }
}

// --- the group dialogs -----------------------------------------------------------

CAccountGroupDlg::CAccountGroupDlg(int index, const Layout& layout, QWidget* parent)
    : CDialogBase(parent), layout_(layout)
{
    // The title numbers the group from one, as the user dialog numbers its row.
    setWindowTitle(texts::format(6194, index + 1));
    using namespace form;
    build(*this,
          {group(0, {},
                 {
                     edit(0, layout.nameLabel, layout.nameId).limit(kNameLimit).width(300),
                     edit(0, layout.secondLabel, layout.secondId).limit(layout.secondLimit).width(300),
                     combo(0, layout.privilegeLabel, layout.privilegeId, privilege::items()).width(180),
                 })});
    addButtonRow(
        *this, {control(Kind::Button, layout.defaultId, "CQm3BmcUserAcAddDlg.9067")},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 440);
    button(IDC_OK)->setDefault(true);

    connect(button(layout.defaultId), &QPushButton::clicked, this, &CAccountGroupDlg::OnBnClickedDefault);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Called by each group dialog's OnInitDialog with its record's texts.
void CAccountGroupDlg::showGroup(const QString& name, const QString& second, int32_t privilege)
{
    setWindowIcon(programIcon());
    setLineText(*this, layout_.nameId, name);
    setLineText(*this, layout_.secondId, second);
    item<QComboBox>(layout_.privilegeId)->setCurrentIndex(privilege::choice(privilege));
    for (int id : {layout_.nameId, layout_.secondId}) {
        // Puts the cursor at the start, so a long value shows its beginning.
        item<QLineEdit>(id)->setCursorPosition(0);
    }
    item<QLineEdit>(layout_.nameId)->setFocus();
}

void CAccountGroupDlg::OnBnClickedDefault()
{
    setLineText(*this, layout_.nameId, {});
    setLineText(*this, layout_.secondId, {});
    // Clears only the form; the record changes only when OK passes.
    item<QComboBox>(layout_.privilegeId)->setCurrentIndex(0);
}

bool CAccountGroupDlg::refuse(int fieldId, const QString& message)
{
    messageBox(this, message, MsgIcon::Warning);
    item<QWidget>(fieldId)->setFocus();
    return false;
}

void CAccountGroupDlg::OnOK()
{
    using namespace page_checks;
    const QString name = lineText(*this, layout_.nameId);
    // The name rule is the same for AD and LDAP groups: letters, digits, '-' and '_', within
    // kNameLimit.
    if (isEmpty(name) || !fitsIn(name, kNameLimit) || !onlyLettersDigitsAnd(name, kGroupNameExtra)) {
        refuse(layout_.nameId, T(6195));
        return;
    }
    const QString second = lineText(*this, layout_.secondId);
    // checkSecond shows its own warning and sets focus before returning false.
    if (!checkSecond(second)) {
        return;
    }
    // store is the subclass's write into its group record, reached only after both fields have
    // passed.
    store(name, second, item<QComboBox>(layout_.privilegeId)->currentIndex());
    EndDialog(IDOK);
}

CQm3BmcADAddEditDlg::CQm3BmcADAddEditDlg(std::span<UsrActdGrpRecord, USR_GROUP_ENTRIES> groups, int index,
                                         QWidget* parent)
    : CAccountGroupDlg(index,
                       {IDC_NAME, "CQm3BmcADAddEditDlg.9178", IDC_DOMAIN, "CQm3BmcADAddEditDlg.9181",
                        kDomainLimit, IDC_PRIVILEGE, "CQm3BmcADAddEditDlg.Privilege", IDC_DEFAULT},
                       parent),
      group_(groups[static_cast<size_t>(index)])
{}

void CQm3BmcADAddEditDlg::OnInitDialog()
{
    showGroup(recordText(group_.name), recordText(group_.domain), group_.privilege);
}

bool CQm3BmcADAddEditDlg::checkSecond(const QString& text)
{
    // The domain may stay empty.
    if (!page_checks::fitsIn(text, kDomainLimit) ||
        !page_checks::onlyLettersDigitsAnd(text, kGroupDomainExtra)) {
        return refuse(IDC_DOMAIN, T(6196));
    }
    return true;
}

void CQm3BmcADAddEditDlg::store(const QString& name, const QString& second, int32_t privilege)
{
    setRecordText(group_.name, name);
    setRecordText(group_.domain, second);
    group_.privilege = privilege;
}

CQm3BmcLDAPAddEditDlg::CQm3BmcLDAPAddEditDlg(std::span<UsrLdapGrpRecord, USR_GROUP_ENTRIES> groups, int index,
                                             QWidget* parent)
    : CAccountGroupDlg(index,
                       {IDC_NAME, "CQm3BmcLDAPAddEditDlg.9494", IDC_SEARCH_BASE, "CQm3BmcLDAPAddEditDlg.9497",
                        kSearchBaseLimit, IDC_PRIVILEGE, "CQm3BmcLDAPAddEditDlg.9499", IDC_DEFAULT},
                       parent),
      group_(groups[static_cast<size_t>(index)])
{}

void CQm3BmcLDAPAddEditDlg::OnInitDialog()
{
    showGroup(recordText(group_.name), recordText(group_.searchBase), group_.privilege);
}

bool CQm3BmcLDAPAddEditDlg::checkSecond(const QString& text)
{
    using namespace page_checks;
    // The search base is required, and may also hold ',' and '='.
    if (isEmpty(text) || !fitsIn(text, kSearchBaseLimit) || !onlyLettersDigitsAnd(text, kSearchBaseExtra)) {
        return refuse(IDC_SEARCH_BASE, T(6305));
    }
    return true;
}

void CQm3BmcLDAPAddEditDlg::store(const QString& name, const QString& second, int32_t privilege)
{
    setRecordText(group_.name, name);
    // The search base takes the place of the AD domain as the second field.
    setRecordText(group_.searchBase, second);
    group_.privilege = privilege;
}
