// The user account, Active Directory and LDAP pages and their dialogs: what
// they show of the records, the checks of every field with their messages
// (nothing stored on a refusal), what they store, and the section written by
// Apply and read back by the next "Set Corvane", in both section layouts.
#include <cstring>
#include <memory>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "corvane/command.h"
#include "dialogs/user_account_dlgs.h"
#include "menus/menu_routines.h"
#include "pages/active_directory_page.h"
#include "pages/bmc_tab_page.h"
#include "pages/ldap_page.h"
#include "pages/user_account_page.h"
#include "settings_fixture.h"

using namespace settings_test;
using Users = CQm3BmcUserAcPage;
using AddDlg = CQm3BmcUserAcAddDlg;
using EditDlg = CQm3BmcUserAcEditDlg;
using AD = CQm3BmcADPage;
using Ldap = CQm3BmcLDAPPage;

namespace {

// Finds the first page of the sheet whose type is Page through qobject_cast, makes it the active
// page and returns it. It returns nullptr if no page has that type or setActivePage refuses the
// switch. Callers dereference the result directly, so both must succeed.
template <class Page> Page* pageOf(CQmBmcTabPage& sheet)
{
    for (size_t i = 0; i < sheet.pages().size(); ++i) {
        if (auto* page = qobject_cast<Page*>(sheet.pages()[i])) {
            return sheet.setActivePage(static_cast<int>(i)) ? page : nullptr;
        }
    }
    return nullptr;
}

// The helpers type, text, click, enabled and setCombo find a child widget by its object name,
// which is the control id in decimal. findChild's result is used without a null check, so the id
// must exist with the requested widget type, or the test crashes.
void type(const QWidget& host, int id, const QString& text)
{
    host.findChild<QLineEdit*>(QString::number(id))->setText(text);
}

QString text(const QWidget& host, int id)
{
    return host.findChild<QLineEdit*>(QString::number(id))->text();
}

void click(const QWidget& host, int id)
{
    host.findChild<QAbstractButton*>(QString::number(id))->click();
}

bool enabled(const QWidget& host, int id)
{
    return host.findChild<QWidget*>(QString::number(id))->isEnabled();
}

void setCombo(const QWidget& host, int id, int index)
{
    host.findChild<QComboBox*>(QString::number(id))->setCurrentIndex(index);
}

// Resets the record to its value-initialised state first, so every field not set here is zero.
// strcpy checks no length, so name and password must fit the record's arrays with their
// terminator.
void setRecord(UsrAcctRecord& record, const char* name, const char* password, int32_t privilege)
{
    record = UsrAcctRecord{};
    std::strcpy(record.name, name);
    std::strcpy(record.password, password);
    record.privilege = privilege;
}

// Parses the document the simulated BMC holds under number 1 for the module and returns its
// USERACCOUNTCONFIG object. Invalid JSON or a missing key gives an empty object, so the checks on
// it fail instead of crashing.
QJsonObject userSection(sim::Bmc& bmc, sim::Module module = sim::Module::Default)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(1, module)));
    return document.object()["USERACCOUNTCONFIG"].toObject();
}

// Returns the whole file, or an empty string if it cannot be opened. Because of that, the caller
// checks separately that the core log is not empty, so the password searches do not pass merely
// because nothing was read.
std::string fileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

class UserAccountPagesTest : public QObject {
    Q_OBJECT
private slots:
    void userListRows();
    void usersAddedEditedDeletedAndReadBack();
    void userDialogChecks_data();
    void userDialogChecks();
    void userDialogDefaultAndEnableState();
    void directoriesWrittenAndReadBack_data();
    void directoriesWrittenAndReadBack();
    void activeDirectoryChecks_data();
    void activeDirectoryChecks();
    void ldapChecks_data();
    void ldapChecks();
    void groupDialogChecks_data();
    void groupDialogChecks();
    void groupRowsAndDefaultValues();
};

void UserAccountPagesTest::userListRows()
{
    Server server("standard");
    server.readSettings();
    // This is a reference into settingsState(), not a copy. The edits below change what the page
    // reads on activate(), and the dialogs store into the same array the later checks read.
    UsrAcctRecord(&accounts)[USR_ACCT_ENTRIES] = settingsState().users.accounts;
    accounts[1].state = 1;      // the BMC holds the operator disabled
    accounts[0].privilege = 7;  // a value without a name of its own
    Users page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("User Account"));
    QCOMPARE(text(page, Users::IDC_NAME_1), QStringLiteral("admin"));
    // Privilege 7, set above, is shown as "User".
    QCOMPARE(text(page, Users::IDC_PRIVILEGE_1), QStringLiteral("User"));
    QVERIFY(enabled(page, Users::IDC_EDIT_1));
    QVERIFY(enabled(page, Users::IDC_DELETE_1));
    // The disabled account's row stays open: its Edit dialog is where it is
    // enabled again.
    QCOMPARE(text(page, Users::IDC_NAME_1 + 1), QStringLiteral("operator"));
    QVERIFY(enabled(page, Users::IDC_EDIT_1 + 1));
    QVERIFY(enabled(page, Users::IDC_DELETE_1 + 1));
    // A free row (the BMC holds it disabled too) takes a new user; there is
    // nothing to delete.
    for (int row = 2; row < USR_ACCT_ENTRIES; ++row) {
        QCOMPARE(text(page, Users::IDC_NAME_1 + row), QString());
        QCOMPARE(text(page, Users::IDC_PRIVILEGE_1 + row), QString());
        QVERIFY(enabled(page, Users::IDC_EDIT_1 + row));
        QVERIFY(!enabled(page, Users::IDC_DELETE_1 + row));
    }

    // Edit opens the Edit dialog for a used row, the Add dialog for a free one.
    click(page, Users::IDC_EDIT_1);
    // Row index 5 is free, so this click opens the Add dialog. Neither dialog has a driver yet;
    // the check below shows the unattended dialogs stored nothing.
    click(page, Users::IDC_EDIT_1 + 5);
    QCOMPARE(server.env.modals.shown,
             (std::vector<std::string>{"CQm3BmcUserAcEditDlg", "CQm3BmcUserAcAddDlg"}));
    QCOMPARE(accounts[0].privilege, 7);  // Cancel stored nothing

    // Switching the account off in the Edit dialog keeps its name and
    // password; switching it on again takes the dialog's fields.
    server.env.modals.drivers["CQm3BmcUserAcEditDlg"] = [](CDialogBase& dialog) {
        // Disable is clicked first and the name typed afterwards. The stored name is still "admin"
        // below, so text typed while switched off is not stored.
        click(dialog, EditDlg::IDC_DISABLE);
        type(dialog, EditDlg::IDC_NAME, "ignored");
        dialog.button(EditDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    click(page, Users::IDC_EDIT_1);
    // State 1 is the disabled state, as set for the operator row above. The Edit button stays
    // enabled, which is how the account is switched on again.
    QCOMPARE(accounts[0].state, 1);
    QCOMPARE(QString::fromLatin1(accounts[0].name), QStringLiteral("admin"));
    QCOMPARE(QString::fromLatin1(accounts[0].password), QStringLiteral("admin123"));
    QVERIFY(enabled(page, Users::IDC_EDIT_1));
    bool openedDisabled = false;
    // Records whether the dialog opened with Disable already checked, that is, whether it read
    // state 1 back from the record.
    server.env.modals.drivers["CQm3BmcUserAcEditDlg"] = [&openedDisabled](CDialogBase& dialog) {
        openedDisabled = dialog.item<QAbstractButton>(EditDlg::IDC_DISABLE)->isChecked();
        click(dialog, EditDlg::IDC_ENABLE);
        type(dialog, EditDlg::IDC_PASSWORD, "secret-2");
        type(dialog, EditDlg::IDC_CONFIRM, "secret-2");
        dialog.button(EditDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    click(page, Users::IDC_EDIT_1);
    QVERIFY(openedDisabled);
    // Switching on stores state 0 and the new password. The name, which this driver never types,
    // stays "admin".
    QCOMPARE(accounts[0].state, 0);
    QCOMPARE(QString::fromLatin1(accounts[0].name), QStringLiteral("admin"));
    QCOMPARE(QString::fromLatin1(accounts[0].password), QStringLiteral("secret-2"));
    QVERIFY(server.env.messages.shown.empty());
}

void UserAccountPagesTest::usersAddedEditedDeletedAndReadBack()
{
    Server server("standard");
    const std::string coreLog = server.env.stage() + "/logs/BMC_Access.txt";
    // Points the core library's log file into the stage directory through coreJobs().call, so the
    // test can later read that file and search it for passwords.
    coreJobs().call([&coreLog] { return setLogFilePath(coreLog.c_str()); });
    // Quote, percent conversion and other 7-bit characters the checks allow.
    const QString newPassword = QStringLiteral("n3w'pa$s%d~`!");

    // The Add driver fills in "alice" and newPassword in both password fields and picks privilege
    // index 1. The written section shows that index as OPERATOR.
    server.env.modals.drivers["CQm3BmcUserAcAddDlg"] = [&](CDialogBase& dialog) {
        type(dialog, AddDlg::IDC_NAME, "alice");
        type(dialog, AddDlg::IDC_PASSWORD, newPassword);
        type(dialog, AddDlg::IDC_CONFIRM, newPassword);
        setCombo(dialog, AddDlg::IDC_PRIVILEGE, 1);
        dialog.button(AddDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    QString editShownPassword;
    // The Edit driver records what the Confirm field shows on opening, renames the user to "chief"
    // and picks index 2, written as USER. The password fields are left as they opened, so the
    // stored password stays "admin123".
    server.env.modals.drivers["CQm3BmcUserAcEditDlg"] = [&](CDialogBase& dialog) {
        editShownPassword = text(dialog, EditDlg::IDC_CONFIRM);
        type(dialog, EditDlg::IDC_NAME, "chief");
        setCombo(dialog, EditDlg::IDC_PRIVILEGE, 2);
        dialog.button(EditDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    QString nameAfterCancel;
    // The order of clicks matters. Row index 2 is free, so its Edit opens Add. Row 0's Edit opens
    // Edit. The two Delete clicks on row index 1 take the answers in order: Cancel leaves
    // "operator" shown, and OK frees the row. Apply then writes the section.
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        Users* page = pageOf<Users>(sheet);
        click(*page, Users::IDC_EDIT_1 + 2);  // free row 3: Add
        click(*page, Users::IDC_EDIT_1);      // user 1: Edit
        server.env.messages.answers = {IDCANCEL, IDOK};
        click(*page, Users::IDC_DELETE_1 + 1);
        nameAfterCancel = text(*page, Users::IDC_NAME_1 + 1);
        click(*page, Users::IDC_DELETE_1 + 1);
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    // runSettings opens the sheet that the CQmBmcTabPage driver above works through.
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(editShownPassword, QStringLiteral("admin123"));
    QCOMPARE(nameAfterCancel, QStringLiteral("operator"));
    // Both delete questions come before the Apply question, in the order they were asked.
    QCOMPARE(server.env.messages.texts(),
             (QStringList{"Delete selected user?", "Delete selected user?", "Apply Configuration?"}));
    const MessageRequest& deleteQuestion = server.env.messages.shown.front();
    QCOMPARE(deleteQuestion.icon, MsgIcon::Question);
    QCOMPARE(deleteQuestion.buttons, MsgButtons::OkCancel);
    // The delete question is an OK/Cancel question with Cancel as its default button.
    QVERIFY(deleteQuestion.defaultCancel);

    // USERINFO holds one entry per account row, used or free, in row order. Entry 1 is the deleted
    // operator and entry 2 the new user in the third row.
    const QJsonArray users = userSection(server.bmc())["USERINFO"].toArray();
    QCOMPARE(users.size(), qsizetype(USR_ACCT_ENTRIES));
    const QJsonObject chief = users[0].toObject();
    QCOMPARE(chief["USERNAME"].toString(), QStringLiteral("chief"));
    QCOMPARE(chief["PASSWORD"].toString(), QStringLiteral("admin123"));
    QCOMPARE(chief["PRIVILEGE"].toString(), QStringLiteral("USER"));
    // VALID is true for the used row and false for the row freed by Delete, whose name and
    // password are written empty.
    QCOMPARE(chief["VALID"].toBool(), true);
    QCOMPARE(chief["USERKEY"].toBool(), false);  // renamed
    const QJsonObject deleted = users[1].toObject();
    QCOMPARE(deleted["USERNAME"].toString(), QString());
    QCOMPARE(deleted["PASSWORD"].toString(), QString());
    QCOMPARE(deleted["VALID"].toBool(), false);
    const QJsonObject alice = users[2].toObject();
    QCOMPARE(alice["USERID"].toInt(), 4);  // the BMC's number, as read
    QCOMPARE(alice["USERNAME"].toString(), QStringLiteral("alice"));
    QCOMPARE(alice["PASSWORD"].toString(), newPassword);
    QCOMPARE(alice["PRIVILEGE"].toString(), QStringLiteral("OPERATOR"));
    QCOMPARE(alice["VALID"].toBool(), true);
    // No password reaches a log.
    for (const std::string& log : {server.env.logText(), fileText(coreLog)}) {
        QVERIFY(log.find(newPassword.toStdString()) == std::string::npos);
        QVERIFY(log.find("admin123") == std::string::npos);
    }
    // Makes sure the core log was really written, so the search above ran over real content.
    QVERIFY(!fileText(coreLog).empty());

    // The next "Set Corvane" shows what was written.
    QStringList shown;
    // Starts true so the check below fails if the driver never runs.
    bool deleteOfFreedRow = true;
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        Users* page = pageOf<Users>(sheet);
        // Reads name and privilege of the first three rows. The expected list pairs them row by
        // row, with the freed row empty.
        for (int row = 0; row < 3; ++row) {
            shown << text(*page, Users::IDC_NAME_1 + row) << text(*page, Users::IDC_PRIVILEGE_1 + row);
        }
        deleteOfFreedRow = enabled(*page, Users::IDC_DELETE_1 + 1);
        // Ends the second sheet without clicking Apply.
        return IDCANCEL;
    };
    menus::runSettings(nullptr, T(5369));
    // The written values read back as display names: USER is shown as "User" and OPERATOR as
    // "Operator".
    QCOMPARE(shown, (QStringList{"chief", "User", "", "", "alice", "Operator"}));
    // The freed row's Delete is disabled again, as for any free row in userListRows.
    QVERIFY(!deleteOfFreedRow);
}

// Each row gives a profile, an index into the records userDialogChecks sets up, the three field
// texts, and the start of the one warning expected. Which names are reserved depends on the
// profile. For example, "root" is reserved by standard, pesca and dyad1 but free for dyad.
// "Maintenance" is free for standard but reserved by pesca.
void UserAccountPagesTest::userDialogChecks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("row");  // 2 holds "carol", 4 "erin", the others are free
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");  // null: as the password
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString badName = "User Name must be specified";
    const QString minusFirst = "\"-(minus sign)\" can not be specified at the head of User Name.";
    const QString same = "The same user name is already present.";
    const QString reserved = "Specified user name is reserved by BMC. Input other name.";
    const QString badPassword = "Password must be specified with ASCII characters";
    const QString pw = "Secret-1";
    // The helper passes QString() for confirm, a null string. userDialogChecks tells it apart from
    // an empty one with isNull() and then types the password into Confirm.
    const auto row = [&](const char* tag, const char* profile, int index, const QString& name,
                         const QString& password, const QString& message) {
        QTest::newRow(tag) << profile << index << name << password << QString() << message;
    };
    row("user 3 keeps its own name", "standard", 2, "carol", pw, "");
    row("user 3 takes user 5's name", "standard", 2, "erin", pw, same);
    row("free row takes user 5's name", "standard", 7, "erin", pw, same);
    row("letters digits minus underscore", "standard", 7, "a-dmin_9", pw, "");
    row("empty name", "standard", 7, "", pw, badName);
    row("blank in the name", "standard", 7, "al ice", pw, badName);
    row("period in the name", "standard", 7, "al.ice", pw, badName);
    row("name beyond 7-bit", "standard", 7, "alicé", pw, badName);
    row("minus first", "standard", 7, "-admin", pw, minusFirst);
    row("minus first and a blank", "standard", 7, "-ad min", pw, badName);
    for (const char* name : {"null", "root", "QLX", "AccessByEM-Lyra"}) {
        row(qPrintable(QStringLiteral("standard reserves %1").arg(name)), "standard", 7, name, pw, reserved);
    }
    row("standard: Maintenance is free", "standard", 7, "Maintenance", pw, "");
    row("standard: eng is free", "standard", 7, "eng", pw, "");
    row("pesca reserves Maintenance", "pesca", 7, "Maintenance", pw, reserved);
    row("pesca reserves root", "pesca", 7, "root", pw, reserved);
    row("pesca: AccessByEM-Lyra is free", "pesca", 7, "AccessByEM-Lyra", pw, "");
    row("first generation reserves root", "dyad1", 7, "root", pw, reserved);
    row("first generation reserves eng", "dyad1", 7, "eng", pw, reserved);
    row("first generation reserves AccessByEM-Lyra", "dyad1", 7, "AccessByEM-Lyra", pw, reserved);
    row("third generation: root is free", "dyad", 7, "root", pw, "");
    row("third generation reserves its own", "dyad", 7, "UdnsejicEbtAiup", pw, reserved);
    row("third generation reserves eng", "dyad", 7, "eng", pw, reserved);
    row("third generation reserves QLX", "dyad", 7, "QLX", pw, reserved);
    row("empty password", "standard", 7, "alice", "", badPassword);
    for (const char* bad : {"pass word", "pass\"word", "pass\\word", "a&b", "a?b", "a=b", "a#b"}) {
        row(qPrintable(QStringLiteral("password with %1").arg(bad)), "standard", 7, "alice", bad,
            badPassword);
    }
    row("password beyond 7-bit", "standard", 7, "alice", "pässwort", badPassword);
    // The password limit is 19 characters. A 19-character password is accepted, and a 20-character
    // one is refused with a warning rather than shortened.
    row("19-character password", "standard", 7, "alice", QString(19, 'p'), "");
    row("20-character password is not cut", "standard", 7, "alice", QString(20, 'p'), badPassword);
    row("quote and percent kept", "standard", 7, "alice", "it's%s|<>", "");
    // Added directly because this row needs a confirmation that differs from the password.
    QTest::newRow("confirmation differs") << "standard" << 7 << "alice" << pw << "Secret-2"
                                          << "Password and Confirm Password do not match.";
    // Both name and password are bad here, and only the name's warning is expected. So the name is
    // checked first. The empty confirm is not null, so Confirm is typed empty.
    QTest::newRow("name checked before password") << "standard" << 7 << "-alice"
                                                  << ""
                                                  << "" << minusFirst;
}

void UserAccountPagesTest::userDialogChecks()
{
    QFETCH(QString, profile);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    // The profile chosen here decides which names the dialog treats as reserved.
    Server server(profile.toStdString());
    // These records are local and independent of settingsState(). Rows 0, 2 and 4 are used, so
    // index 2 or 4 opens an Edit dialog and any other index an Add dialog.
    UsrAcctRecord users[USR_ACCT_ENTRIES]{};
    setRecord(users[0], "admin", "admin123", 0);
    setRecord(users[2], "carol", "carol-pw", 1);
    setRecord(users[4], "erin", "erin-pw", 2);
    // A byte copy of the records, compared after a refused OK to prove nothing was written.
    UsrAcctRecord before[USR_ACCT_ENTRIES];
    std::memcpy(before, users, sizeof(users));

    // A unique_ptr<AddDlg> can hold the EditDlg made below only because EditDlg derives from
    // AddDlg. The four ids start as AddDlg's and are switched to EditDlg's ids for a used row.
    std::unique_ptr<AddDlg> dialog;
    int nameId = AddDlg::IDC_NAME;
    int passwordId = AddDlg::IDC_PASSWORD;
    int confirmId = AddDlg::IDC_CONFIRM;
    int privilegeId = AddDlg::IDC_PRIVILEGE;
    if (users[row].name[0] != '\0') {
        dialog = std::make_unique<EditDlg>(users, row);
        nameId = EditDlg::IDC_NAME;
        passwordId = EditDlg::IDC_PASSWORD;
        confirmId = EditDlg::IDC_CONFIRM;
        privilegeId = EditDlg::IDC_PRIVILEGE;
    } else {
        dialog = std::make_unique<AddDlg>(users, row);
    }
    QVERIFY(dialog->initialise());
    // The title counts rows from 1. For example, index 7 gives "User No.8".
    QCOMPARE(dialog->windowTitle(), QStringLiteral("User No.%1").arg(row + 1));
    type(*dialog, nameId, name);
    type(*dialog, passwordId, password);
    type(*dialog, confirmId, confirm.isNull() ? password : confirm);
    setCombo(*dialog, privilegeId, 1);
    // OK is found with AddDlg's id for both dialog types.
    dialog->button(AddDlg::IDC_OK)->click();

    // On acceptance the dialog has ended with IDOK. The row holds the typed name and password,
    // state 0, and privilege 1 from the combo index set above.
    if (message.isEmpty()) {
        QVERIFY2(server.env.messages.shown.empty(), qPrintable(server.env.messages.texts().join('|')));
        QVERIFY(dialog->ended());
        QCOMPARE(dialog->endResult(), IDOK);
        QCOMPARE(QString::fromLatin1(users[row].name), name);
        QCOMPARE(QString::fromLatin1(users[row].password), password);
        QCOMPARE(users[row].state, 0);
        QCOMPARE(users[row].privilege, 1);
        return;
    }
    // A refusal shows exactly one warning, whose text starts with the expected one, since longer
    // texts may follow. The dialog stays open and the records are unchanged byte for byte.
    QCOMPARE(server.env.messages.shown.size(), size_t(1));
    QVERIFY2(server.env.messages.texts().front().startsWith(message),
             qPrintable(server.env.messages.texts().front()));
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    QVERIFY(!dialog->ended());
    QCOMPARE(std::memcmp(before, users, sizeof(users)), 0);
}

void UserAccountPagesTest::userDialogDefaultAndEnableState()
{
    Server server("standard");
    UsrAcctRecord users[USR_ACCT_ENTRIES]{};
    // Privilege 1 in the record selects combo index 1 when the dialog opens, and the account
    // starts enabled.
    setRecord(users[0], "admin", "admin123", 1);

    EditDlg edit(users, 0);
    QVERIFY(edit.initialise());
    QCOMPARE(text(edit, EditDlg::IDC_NAME), QStringLiteral("admin"));
    QCOMPARE(edit.item<QComboBox>(EditDlg::IDC_PRIVILEGE)->currentIndex(), 1);
    QVERIFY(edit.item<QAbstractButton>(EditDlg::IDC_ENABLE)->isChecked());
    for (int id : {EditDlg::IDC_PASSWORD, EditDlg::IDC_CONFIRM}) {
        QCOMPARE(edit.item<QLineEdit>(id)->echoMode(), QLineEdit::Password);
    }
    // Disable switches off the name, password, confirm and privilege fields.
    click(edit, EditDlg::IDC_DISABLE);
    for (int id : {EditDlg::IDC_NAME, EditDlg::IDC_PASSWORD, EditDlg::IDC_CONFIRM, EditDlg::IDC_PRIVILEGE}) {
        QVERIFY(!enabled(edit, id));
    }
    // Default empties the fields and keeps the fields switched as chosen.
    click(edit, EditDlg::IDC_DEFAULT);
    QCOMPARE(text(edit, EditDlg::IDC_NAME), QString());
    QCOMPARE(text(edit, EditDlg::IDC_PASSWORD), QString());
    QCOMPARE(edit.item<QComboBox>(EditDlg::IDC_PRIVILEGE)->currentIndex(), 0);
    QVERIFY(!enabled(edit, EditDlg::IDC_NAME));
    // Default changed the texts but not the switch. Enable then turns the fields back on.
    click(edit, EditDlg::IDC_ENABLE);
    QVERIFY(enabled(edit, EditDlg::IDC_NAME));
    // Cancel stores nothing.
    edit.button(EditDlg::IDC_CANCEL)->click();
    // Cancel came after Default emptied the name, yet the record still holds "admin".
    QCOMPARE(QString::fromLatin1(users[0].name), QStringLiteral("admin"));

    // Row index 3 is free in these records, so the Add dialog is used. Its name field takes at
    // most 15 characters.
    AddDlg add(users, 3);
    QVERIFY(add.initialise());
    for (int id : {AddDlg::IDC_PASSWORD, AddDlg::IDC_CONFIRM}) {
        QCOMPARE(add.item<QLineEdit>(id)->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(add.item<QLineEdit>(AddDlg::IDC_NAME)->maxLength(), 15);
    type(add, AddDlg::IDC_NAME, "bob");
    setCombo(add, AddDlg::IDC_PRIVILEGE, 2);
    // Default empties the typed name and returns the privilege to index 0, which reads
    // "Administrator".
    click(add, AddDlg::IDC_DEFAULT);
    QCOMPARE(text(add, AddDlg::IDC_NAME), QString());
    QCOMPARE(add.item<QComboBox>(AddDlg::IDC_PRIVILEGE)->currentIndex(), 0);
    QCOMPARE(add.item<QComboBox>(AddDlg::IDC_PRIVILEGE)->currentText(), QStringLiteral("Administrator"));
}

// The two profiles differ in section layout. dyad uses the newer one, with an AD bind user and
// password and LDAP group rows. standard uses the older one without them.
void UserAccountPagesTest::directoriesWrittenAndReadBack_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("newerLayout");
    QTest::newRow("newer layout") << "dyad" << true;
    QTest::newRow("older layout") << "standard" << false;
}

void UserAccountPagesTest::directoriesWrittenAndReadBack()
{
    QFETCH(QString, profile);
    QFETCH(bool, newerLayout);
    Server server(profile.toStdString());
    // The newer layout writes the section to two modules. Both are checked after Apply.
    server.checkModules();
    // Quotes and a backslash are allowed in this password and go as they are.
    const QString bindPassword = QStringLiteral("pa\"ss\\wo'rd");
    // The LDAP bind password holds a blank, a quote and dollar signs, which ldapChecks accepts. It
    // must be written and read back as typed.
    const QString ldapPassword = QStringLiteral("b'nd pa$$");

    // The group dialog drivers fill in a name, a domain or search base, and a privilege. Index 0
    // is written as ADMINISTRATOR and index 1 as OPERATOR.
    server.env.modals.drivers["CQm3BmcADAddEditDlg"] = [](CDialogBase& dialog) {
        type(dialog, CQm3BmcADAddEditDlg::IDC_NAME, "Domain-Admins");
        type(dialog, CQm3BmcADAddEditDlg::IDC_DOMAIN, "corp.test");
        setCombo(dialog, CQm3BmcADAddEditDlg::IDC_PRIVILEGE, 0);
        dialog.button(CAccountGroupDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    server.env.modals.drivers["CQm3BmcLDAPAddEditDlg"] = [](CDialogBase& dialog) {
        type(dialog, CQm3BmcLDAPAddEditDlg::IDC_NAME, "ldap-ops");
        type(dialog, CQm3BmcLDAPAddEditDlg::IDC_SEARCH_BASE, "ou=ops,dc=corp");
        setCombo(dialog, CQm3BmcLDAPAddEditDlg::IDC_PRIVILEGE, 1);
        dialog.button(CAccountGroupDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    bool userRowShown = false;
    bool ldapGroupsShown = false;
    // Records whether the AD user field and the LDAP group table are visible, then fills in both
    // pages. The bind user and password and the LDAP group edit are used only when newerLayout is
    // true, the case in which these controls are expected to be visible.
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        AD* ad = pageOf<AD>(sheet);
        userRowShown = ad->item<QLineEdit>(AD::IDC_USER)->isVisibleTo(ad);
        click(*ad, AD::IDC_ENABLE);
        if (newerLayout) {
            type(*ad, AD::IDC_USER, "bind-user");
            type(*ad, AD::IDC_PASSWORD, bindPassword);
        }
        type(*ad, AD::IDC_USER_DOMAIN, "corp.test");
        type(*ad, AD::IDC_TIMEOUT, "90");
        // Controller 1 is unticked and controller 2 ticked with an address, so the written list
        // starts with an empty ADDR.
        ad->item<QCheckBox>(AD::IDC_CONTROLLER_CHECK_1)->setChecked(false);
        ad->item<QCheckBox>(AD::IDC_CONTROLLER_CHECK_1 + 1)->setChecked(true);
        type(*ad, AD::IDC_CONTROLLER_1 + 1, "10.0.0.2");
        // Edits the second AD group row through the group dialog driver above.
        click(*ad, AD::IDC_GROUP_EDIT_1 + 1);

        Ldap* ldap = pageOf<Ldap>(sheet);
        ldapGroupsShown = ldap->item<QGroupBox>(Ldap::IDC_GROUP_TABLE)->isVisibleTo(ldap);
        click(*ldap, Ldap::IDC_ENABLE);
        type(*ldap, Ldap::IDC_ADDRESS, "10.0.0.9");
        type(*ldap, Ldap::IDC_PORT, "636");
        type(*ldap, Ldap::IDC_SEARCH_BASE, "dc=corp,dc=test");
        type(*ldap, Ldap::IDC_BIND_DOMAIN, "cn=svc,dc=corp");
        type(*ldap, Ldap::IDC_BIND_PASSWORD, ldapPassword);
        if (newerLayout) {
            click(*ldap, Ldap::IDC_GROUP_EDIT_1 + 1);
        }
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    menus::runSettings(nullptr, T(5369));
    // The only box is the Apply question, so no check on either page refused the typed values.
    QCOMPARE(server.env.messages.texts(), QStringList{"Apply Configuration?"});
    QCOMPARE(userRowShown, newerLayout);
    QCOMPARE(ldapGroupsShown, newerLayout);

    // On the two-module series both modules get the section.
    const std::vector<sim::Module> modules =
        newerLayout ? std::vector<sim::Module>{sim::Module::Module0, sim::Module::Module1}
                    : std::vector<sim::Module>{sim::Module::Default};
    // Each listed module must hold the whole section. The older layout keeps the LDAP fields at
    // the top of its object. The newer one puts them under PROPERTY, with a GROUP array beside it.
    for (sim::Module module : modules) {
        const QJsonObject section = userSection(server.bmc(), module);
        const QJsonObject ad = section["ACTIVEDIRECTORY"].toObject();
        const QJsonObject property = ad["PROPERTY"].toObject();
        QCOMPARE(property["VALID"].toBool(), true);
        QCOMPARE(property["USERDOMAIN"].toString(), QStringLiteral("corp.test"));
        QCOMPARE(property["TIMEOUT"].toInt(), 90);
        const QJsonArray controllers = property["DOMAINCONTROLLER"].toArray();
        QCOMPARE(controllers[0].toObject()["ADDR"].toString(), QString());
        QCOMPARE(controllers[1].toObject()["ADDR"].toString(), QStringLiteral("10.0.0.2"));
        QCOMPARE(property.contains("PASSWORD"), newerLayout);
        if (newerLayout) {
            QCOMPARE(property["USERNAME"].toString(), QStringLiteral("bind-user"));
            QCOMPARE(property["PASSWORD"].toString(), bindPassword);
        }
        const QJsonArray adGroups = ad["GROUP"].toArray();
        // The first AD group still holds "BMC Operators" as read from the simulated BMC, since
        // only the second row was edited.
        QCOMPARE(adGroups[0].toObject()["GROUPNAME"].toString(), QStringLiteral("BMC Operators"));
        const QJsonObject adGroup = adGroups[1].toObject();
        QCOMPARE(adGroup["VALID"].toBool(), true);
        QCOMPARE(adGroup["GROUPNAME"].toString(), QStringLiteral("Domain-Admins"));
        QCOMPARE(adGroup["DOMAIN"].toString(), QStringLiteral("corp.test"));
        QCOMPARE(adGroup["PRIVILEGE"].toString(), QStringLiteral("ADMINISTRATOR"));

        const QJsonObject ldapSection = section["LDAP"].toObject();
        QCOMPARE(ldapSection.contains("GROUP"), newerLayout);
        const QJsonObject ldap = newerLayout ? ldapSection["PROPERTY"].toObject() : ldapSection;
        QCOMPARE(ldap["VALID"].toBool(), true);
        QCOMPARE(ldap["ADDR"].toString(), QStringLiteral("10.0.0.9"));
        QCOMPARE(ldap["PORT"].toInt(), 636);
        QCOMPARE(ldap["BINDPASSWORD"].toString(), ldapPassword);
        if (newerLayout) {
            const QJsonObject ldapGroup = ldapSection["GROUP"].toArray()[1].toObject();
            QCOMPARE(ldapGroup["VALID"].toBool(), true);
            QCOMPARE(ldapGroup["GROUPNAME"].toString(), QStringLiteral("ldap-ops"));
            QCOMPARE(ldapGroup["SEARCHBASE"].toString(), QStringLiteral("ou=ops,dc=corp"));
            QCOMPARE(ldapGroup["PRIVILEGE"].toString(), QStringLiteral("OPERATOR"));
        }
    }

    // Read back by the next "Set Corvane".
    QString shownPassword;
    QString shownGroup;
    QString shownLdapGroup;
    // The second run reads back the AD password, the second AD group as name/domain/privilege, and
    // the second LDAP group name, then cancels.
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        AD* ad = pageOf<AD>(sheet);
        shownPassword = text(*ad, AD::IDC_PASSWORD);
        shownGroup = text(*ad, AD::IDC_GROUP_NAME_1 + 1) + '/' + text(*ad, AD::IDC_GROUP_DOMAIN_1 + 1) + '/' +
                     text(*ad, AD::IDC_GROUP_PRIVILEGE_1 + 1);
        Ldap* ldap = pageOf<Ldap>(sheet);
        shownLdapGroup = text(*ldap, Ldap::IDC_GROUP_NAME_1 + 1);
        return IDCANCEL;
    };
    menus::runSettings(nullptr, T(5369));
    // On the older layout the bind password and the LDAP group are not read back, so those fields
    // show empty.
    QCOMPARE(shownPassword, newerLayout ? bindPassword : QString());
    QCOMPARE(shownGroup, QStringLiteral("Domain-Admins/corp.test/Administrator"));
    QCOMPARE(shownLdapGroup, newerLayout ? QStringLiteral("ldap-ops") : QString());
}

// controllers has one entry per controller. "off" leaves its tick box clear. Any other text ticks
// it and is typed as the address, so an empty text means ticked without an address.
void UserAccountPagesTest::activeDirectoryChecks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QStringList>("controllers");  // "off": not ticked
    QTest::addColumn<QString>("message");          // empty: accepted
    const QStringList one = {"10.0.0.1", "off", "off"};
    const QString badUser = "Authentication User must be specified";
    const QString badPassword = "Authentication Password must be specified";
    const QString badDomain = "User Domain Name must be specified";
    const QString badTimeout = "Timeout must be specified with half-size numeric(15-300).";
    const auto row = [&](const char* tag, const QString& user, const QString& password, const QString& domain,
                         const QString& timeout, const QStringList& controllers, const QString& message) {
        QTest::newRow(tag) << user << password << domain << timeout << controllers << message;
    };
    row("all fine", "bind", "secret", "corp.test", "120", one, "");
    // With no bind user, a 3-character password passes. With one, a 5-character password is
    // refused. The upper limit lies between 127 characters (accepted) and 128 (refused), without
    // truncation.
    row("no bind user: the password is not asked for", "", "abc", "corp.test", "120", one, "");
    row("five-character password", "bind", "abcde", "corp.test", "120", one, badPassword);
    row("quotes and backslash kept", "bind", "pa\"ss\\wo'rd", "corp.test", "120", one, "");
    row("127-character password", "bind", QString(127, 'x'), "corp.test", "120", one, "");
    row("128-character password is not cut", "bind", QString(128, 'x'), "corp.test", "120", one, badPassword);
    row("blank in the password", "bind", "sec ret1", "corp.test", "120", one, badPassword);
    row("password beyond 7-bit", "bind", "sécret1", "corp.test", "120", one, badPassword);
    for (const char* user : {"bind@corp", "dom\\bind", "a/b", "it's", "bind user", "bïnd"}) {
        row(qPrintable(QStringLiteral("user %1").arg(user)), user, "secret", "corp.test", "120", one,
            badUser);
    }
    // Both user and password are bad, and the user warning comes first.
    row("user checked before password", "a:b", "abc", "corp.test", "120", one, badUser);
    row("empty domain", "", "", "", "120", one, badDomain);
    row("blank in the domain", "", "", "corp test", "120", one, badDomain);
    row("domain characters", "", "", "corp_1-x.test", "120", one, "");
    // The timeout must be digits from 15 to 300. So 14, 301, an empty text and "9a" are refused,
    // while 15 and 300 are accepted.
    for (const char* timeout : {"14", "301", "", "9a"}) {
        row(qPrintable(QStringLiteral("timeout '%1'").arg(timeout)), "", "", "corp.test", timeout, one,
            badTimeout);
    }
    row("timeout 15", "", "", "corp.test", "15", one, "");
    row("timeout 300", "", "", "corp.test", "300", one, "");
    row("no controller", "", "", "corp.test", "120", {"off", "off", "off"},
        "Domain Controller Server must be Enable at least one.");
    row("ticked controller without address", "", "", "corp.test", "120", {"", "10.0.0.2", "off"},
        "Domain Controller Server Address1 is invalid.");
    row("third controller", "", "", "corp.test", "120", {"off", "10.0.0.2", "10.0.0.256"},
        "Domain Controller Server Address3 is invalid.");
}

void UserAccountPagesTest::activeDirectoryChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, domain);
    QFETCH(QString, timeout);
    QFETCH(QStringList, controllers);
    QFETCH(QString, message);
    // dyad gives the newer layout, where the bind user and password fields exist. readSettings
    // fills settingsState(), so the page opens showing the stored password "adpass".
    Server server("dyad");
    server.checkModules();
    server.readSettings();
    // A copy of the record before any edit, compared byte for byte after a refusal.
    const UsrActdPropRecord before = settingsState().users.activeDirectory;
    AD page;
    page.activate();
    QCOMPARE(page.item<QLineEdit>(AD::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    QCOMPARE(text(page, AD::IDC_PASSWORD), QStringLiteral("adpass"));
    // Enable is clicked so the page is checked and stored as switched on; flags[0] must then be 0.
    click(page, AD::IDC_ENABLE);
    type(page, AD::IDC_USER, user);
    type(page, AD::IDC_PASSWORD, password);
    type(page, AD::IDC_USER_DOMAIN, domain);
    type(page, AD::IDC_TIMEOUT, timeout);
    // Each tick box enables its own address field, which is checked before typing. An unticked
    // controller gets an empty address.
    for (int n = 0; n < 3; ++n) {
        const bool ticked = controllers[n] != "off";
        page.item<QCheckBox>(AD::IDC_CONTROLLER_CHECK_1 + n)->setChecked(ticked);
        QCOMPARE(enabled(page, AD::IDC_CONTROLLER_1 + n), ticked);
        type(page, AD::IDC_CONTROLLER_1 + n, ticked ? controllers[n] : QString());
    }
    const UsrActdPropRecord& record = settingsState().users.activeDirectory;
    // deactivate() runs the checks. False means a refusal with one warning and an unchanged
    // record.
    if (!message.isEmpty()) {
        QVERIFY(!page.deactivate());
        QCOMPARE(server.env.messages.shown.size(), size_t(1));
        QVERIFY2(server.env.messages.texts().front().startsWith(message),
                 qPrintable(server.env.messages.texts().front()));
        QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
        QCOMPARE(std::memcmp(&before, &record, sizeof(before)), 0);
        return;
    }
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    // flags[0] 0 is the switch on. flags[n + 1] is 0 for a ticked controller and 1 for an unticked
    // one, whose address is stored empty.
    QCOMPARE(record.flags[0], 0);
    QCOMPARE(QString::fromLatin1(record.bindUserName), user);
    QCOMPARE(QString::fromLatin1(record.bindPassword), password);
    QCOMPARE(QString::fromLatin1(record.userDomain), domain);
    QCOMPARE(QString::fromLatin1(record.timeout), timeout);
    for (int n = 0; n < 3; ++n) {
        const bool ticked = controllers[n] != "off";
        QCOMPARE(record.flags[n + 1], ticked ? 0 : 1);
        QCOMPARE(QString::fromLatin1(record.domainController[n]), ticked ? controllers[n] : QString());
    }
}

// The port must be digits from 1 to 65535. The bind password must be 7-bit and free of double
// quote, hash, backslash and tab. It may hold blanks and single quotes and up to 31 characters,
// and 32 is refused, not shortened.
void UserAccountPagesTest::ldapChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("searchBase");
    QTest::addColumn<QString>("bindDomain");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString a = "10.0.0.9";
    const QString sb = "dc=corp,dc=test";
    const QString bd = "cn=svc,dc=corp";
    const QString badPort = "Port must be specified with half-size numeric(1-65535).";
    const QString badPassword = "Bind Password must be specified";
    const auto row = [&](const char* tag, const QString& address, const QString& port,
                         const QString& searchBase, const QString& bindDomain, const QString& password,
                         const QString& message) {
        QTest::newRow(tag) << address << port << searchBase << bindDomain << password << message;
    };
    row("all fine", a, "389", sb, bd, "secret", "");
    row("address over 255", "10.0.0.256", "389", sb, bd, "secret", "IP Address is invalid.");
    row("no address", "", "389", sb, bd, "secret", "IP Address is invalid.");
    for (const char* port : {"0", "65536", "", "8a"}) {
        row(qPrintable(QStringLiteral("port '%1'").arg(port)), a, port, sb, bd, "secret", badPort);
    }
    row("port 65535", a, "65535", sb, bd, "secret", "");
    row("empty search base", a, "389", "", bd, "secret", "Search Base must be specified");
    row("semicolon in the search base", a, "389", "dc=corp;dc=test", bd, "secret",
        "Search Base must be specified");
    row("blank in the bind domain", a, "389", sb, "cn=svc dc", "secret",
        "Bind Domain Name must be specified");
    // A 62-character search base is accepted here. The LDAP group dialog takes 63.
    row("62-character search base", a, "389", QString(62, 's'), bd, "secret", "");
    for (const char* bad : {"", "a\"b", "a#b", "a\\b", "a\tb", "pässe"}) {
        row(qPrintable(QStringLiteral("password '%1'").arg(bad)), a, "389", sb, bd, bad, badPassword);
    }
    row("blank and quote kept", a, "389", sb, bd, "b'nd pa$$", "");
    row("31-character password", a, "389", sb, bd, QString(31, 'p'), "");
    row("32-character password is not cut", a, "389", sb, bd, QString(32, 'p'), badPassword);
}

void UserAccountPagesTest::ldapChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, searchBase);
    QFETCH(QString, bindDomain);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // standard is the older layout. Its LDAP record is read switched off, so the address field
    // starts disabled until Enable.
    Server server("standard");
    server.readSettings();
    const UsrLdapRecord before = settingsState().users.ldap;
    Ldap page;
    page.activate();
    QCOMPARE(page.item<QLineEdit>(Ldap::IDC_BIND_PASSWORD)->echoMode(), QLineEdit::Password);
    // Read disabled: the fields wait for the switch.
    QVERIFY(!enabled(page, Ldap::IDC_ADDRESS));
    click(page, Ldap::IDC_ENABLE);
    QVERIFY(enabled(page, Ldap::IDC_ADDRESS));
    type(page, Ldap::IDC_ADDRESS, address);
    type(page, Ldap::IDC_PORT, port);
    type(page, Ldap::IDC_SEARCH_BASE, searchBase);
    type(page, Ldap::IDC_BIND_DOMAIN, bindDomain);
    type(page, Ldap::IDC_BIND_PASSWORD, password);
    const UsrLdapRecord& record = settingsState().users.ldap;
    if (!message.isEmpty()) {
        QVERIFY(!page.deactivate());
        QCOMPARE(server.env.messages.shown.size(), size_t(1));
        QVERIFY2(server.env.messages.texts().front().startsWith(message),
                 qPrintable(server.env.messages.texts().front()));
        QCOMPARE(std::memcmp(&before, &record, sizeof(before)), 0);
        return;
    }
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    // state 0 marks LDAP as switched on after Enable.
    QCOMPARE(record.state, 0);
    QCOMPARE(QString::fromLatin1(record.address), address);
    QCOMPARE(QString::fromLatin1(record.port), port);
    QCOMPARE(QString::fromLatin1(record.searchBase), searchBase);
    QCOMPARE(QString::fromLatin1(record.bindDomain), bindDomain);
    QCOMPARE(QString::fromLatin1(record.bindPassword), password);
}

// second is the domain for an AD group and the search base for an LDAP group. An AD group may have
// no domain, but an LDAP group must have a search base.
void UserAccountPagesTest::groupDialogChecks_data()
{
    QTest::addColumn<bool>("activeDirectory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("second");   // the domain, or the search base
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString badName = "Group Name must be specified";
    QTest::newRow("ad group") << true << "Domain-Admins_2"
                              << "corp.test"
                              << "";
    QTest::newRow("ad group without domain") << true << "admins"
                                             << ""
                                             << "";
    QTest::newRow("ad empty name") << true << ""
                                   << "corp.test" << badName;
    QTest::newRow("ad blank in the name") << true << "Domain Admins"
                                          << "corp.test" << badName;
    QTest::newRow("ad period in the name") << true << "ops.team"
                                           << "corp.test" << badName;
    QTest::newRow("ad 255-character name") << true << QString(255, 'g') << ""
                                           << "";
    QTest::newRow("ad blank in the domain") << true << "admins"
                                            << "corp test"
                                            << "Group Domain must be specified";
    QTest::newRow("ldap group") << false << "ldap-ops"
                                << "ou=ops,dc=corp"
                                << "";
    // A 63-character group search base is accepted, one more than the LDAP page row in
    // ldapChecks_data.
    QTest::newRow("ldap 63-character search base") << false << "ops" << QString(63, 'b') << "";
    QTest::newRow("ldap empty search base") << false << "ops"
                                            << ""
                                            << "Group Search Base must be specified";
    QTest::newRow("ldap semicolon in the search base") << false << "ops"
                                                       << "ou=ops;dc"
                                                       << "Group Search Base must be specified";
    // Name and search base are both bad, and only the name warning is expected.
    QTest::newRow("ldap name checked first") << false << "o p s"
                                             << "" << badName;
}

void UserAccountPagesTest::groupDialogChecks()
{
    QFETCH(bool, activeDirectory);
    QFETCH(QString, name);
    QFETCH(QString, second);
    QFETCH(QString, message);
    Server server("dyad");
    // Local arrays in which only index 2 holds "old". The dialog opens as an edit of that name,
    // and a refusal shows as the name staying.
    UsrActdGrpRecord adGroups[USR_GROUP_ENTRIES]{};
    UsrLdapGrpRecord ldapGroups[USR_GROUP_ENTRIES]{};
    std::strcpy(adGroups[2].name, "old");
    std::strcpy(ldapGroups[2].name, "old");
    // Both dialog types are held as CAccountGroupDlg. Their OK button is found with the base
    // class's id.
    std::unique_ptr<CAccountGroupDlg> dialog;
    int nameId = 0;
    int secondId = 0;
    int privilegeId = 0;
    if (activeDirectory) {
        dialog = std::make_unique<CQm3BmcADAddEditDlg>(adGroups, 2);
        nameId = CQm3BmcADAddEditDlg::IDC_NAME;
        secondId = CQm3BmcADAddEditDlg::IDC_DOMAIN;
        privilegeId = CQm3BmcADAddEditDlg::IDC_PRIVILEGE;
    } else {
        dialog = std::make_unique<CQm3BmcLDAPAddEditDlg>(ldapGroups, 2);
        nameId = CQm3BmcLDAPAddEditDlg::IDC_NAME;
        secondId = CQm3BmcLDAPAddEditDlg::IDC_SEARCH_BASE;
        privilegeId = CQm3BmcLDAPAddEditDlg::IDC_PRIVILEGE;
    }
    QVERIFY(dialog->initialise());
    // Index 2 gives the title "Group No.3".
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Group No.3"));
    QCOMPARE(text(*dialog, nameId), QStringLiteral("old"));
    type(*dialog, nameId, name);
    type(*dialog, secondId, second);
    // Privilege index 2 is stored as the value 2 in either record type.
    setCombo(*dialog, privilegeId, 2);
    dialog->button(CAccountGroupDlg::IDC_OK)->click();
    // Read right after OK. After a refusal the name must still be "old".
    const QString storedName = QString::fromLatin1(activeDirectory ? adGroups[2].name : ldapGroups[2].name);
    if (!message.isEmpty()) {
        QVERIFY(!dialog->ended());
        QCOMPARE(server.env.messages.shown.size(), size_t(1));
        QVERIFY2(server.env.messages.texts().front().startsWith(message),
                 qPrintable(server.env.messages.texts().front()));
        QCOMPARE(storedName, QStringLiteral("old"));
        return;
    }
    QVERIFY(dialog->ended());
    QCOMPARE(storedName, name);
    QCOMPARE(activeDirectory ? QString::fromLatin1(adGroups[2].domain)
                             : QString::fromLatin1(ldapGroups[2].searchBase),
             second);
    QCOMPARE(activeDirectory ? adGroups[2].privilege : ldapGroups[2].privilege, 2);
}

void UserAccountPagesTest::groupRowsAndDefaultValues()
{
    Server server("dyad");
    server.checkModules();
    server.readSettings();
    AD ad;
    ad.activate();
    // The first AD group shows what the simulated BMC holds for dyad: "BMC Operators" with
    // Operator. The second row is empty, so its Delete is disabled.
    QCOMPARE(text(ad, AD::IDC_GROUP_NAME_1), QStringLiteral("BMC Operators"));
    QCOMPARE(text(ad, AD::IDC_GROUP_PRIVILEGE_1), QStringLiteral("Operator"));
    QVERIFY(!enabled(ad, AD::IDC_GROUP_DELETE_1 + 1));
    // Read disabled: every field of the group box but the switch is off.
    QVERIFY(!enabled(ad, AD::IDC_USER_DOMAIN));
    QVERIFY(!enabled(ad, AD::IDC_CONTROLLER_CHECK_1));
    QVERIFY(!enabled(ad, AD::IDC_CONTROLLER_1));
    // After Enable, only the first controller's address turns on, following its tick box.
    click(ad, AD::IDC_ENABLE);
    QVERIFY(enabled(ad, AD::IDC_CONTROLLER_1));
    QVERIFY(!enabled(ad, AD::IDC_CONTROLLER_1 + 1));

    // Delete asks first, Cancel preselected.
    server.env.messages.answers = {IDCANCEL};
    click(ad, AD::IDC_GROUP_DELETE_1);
    QCOMPARE(server.env.messages.texts(), QStringList{"Delete selected group?"});
    QVERIFY(server.env.messages.shown.front().defaultCancel);
    QCOMPARE(QString::fromLatin1(settingsState().users.activeDirectoryGroups[0].name),
             QStringLiteral("BMC Operators"));
    // The answers list held only Cancel. This second Delete goes through and empties the first
    // group in settingsState() and on the page, and disables its Delete.
    click(ad, AD::IDC_GROUP_DELETE_1);
    QCOMPARE(settingsState().users.activeDirectoryGroups[0].name[0], '\0');
    QCOMPARE(text(ad, AD::IDC_GROUP_NAME_1), QString());
    QVERIFY(!enabled(ad, AD::IDC_GROUP_DELETE_1));

    // Switched off, the property keeps what it held; only the flag changes.
    type(ad, AD::IDC_USER_DOMAIN, "not checked");
    click(ad, AD::IDC_DISABLE);
    // deactivate() succeeds although "not checked" contains a blank. The switched-off page stores
    // the flag 1 and leaves the user domain as read.
    QVERIFY(ad.deactivate());
    QCOMPARE(settingsState().users.activeDirectory.flags[0], 1);
    QCOMPARE(QString::fromLatin1(settingsState().users.activeDirectory.userDomain),
             QStringLiteral("corvane.test"));

    // "Default Value".
    ad.defaultValues();
    // Default Value empties the user, password, domain and controller fields and sets the timeout
    // to 120.
    QCOMPARE(text(ad, AD::IDC_USER), QString());
    QCOMPARE(text(ad, AD::IDC_PASSWORD), QString());
    QCOMPARE(text(ad, AD::IDC_USER_DOMAIN), QString());
    QCOMPARE(text(ad, AD::IDC_TIMEOUT), QStringLiteral("120"));
    QCOMPARE(text(ad, AD::IDC_CONTROLLER_1), QString());

    Ldap ldap;
    ldap.activate();
    // The LDAP page shows the first group as read for dyad before its defaults are applied.
    QCOMPARE(text(ldap, Ldap::IDC_GROUP_NAME_1), QStringLiteral("bmc-admins"));
    QCOMPARE(text(ldap, Ldap::IDC_GROUP_SEARCH_BASE_1), QStringLiteral("ou=groups,dc=corvane,dc=test"));
    ldap.defaultValues();
    QCOMPARE(text(ldap, Ldap::IDC_ADDRESS), QStringLiteral("0.0.0.0"));
    QCOMPARE(text(ldap, Ldap::IDC_PORT), QStringLiteral("636"));
    QCOMPARE(text(ldap, Ldap::IDC_SEARCH_BASE), QString());
    QCOMPARE(text(ldap, Ldap::IDC_BIND_DOMAIN), QString());
    QCOMPARE(text(ldap, Ldap::IDC_BIND_PASSWORD), QString());
}

REGISTER_APP_TEST(UserAccountPagesTest);
#include "user_account_pages_test.moc"
