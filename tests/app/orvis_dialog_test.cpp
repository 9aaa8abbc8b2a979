// "Set Orvis Management": the key checks, the default value, the account
// created on the BMC, a failure.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../sim/src/users.h"
#include "app_fixture.h"
#include "corvane/identity.h"
#include "dialogs/orvis_mng_dlg.h"
#include "menus/brevon_main_menu_dlg.h"
#include "startup/app_state.h"

namespace {

// Copies the slot for user `id` out of the simulated BMC's user table inside the `withModuleState`
// callback, so the test keeps a snapshot it can inspect after the callback returns.
sim::SimUser simUser(sim::Bmc& bmc, uint8_t id)
{
    sim::SimUser copy;
    bmc.withModuleState(sim::Module::Default,
                        [&](sim::ModuleState& state) { copy = state.ext<sim::UserTable>().users[id]; });
    return copy;
}

}  // namespace

class OrvisDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { env_.reset(); }
    void menuPreparesTheAccountAndOpensTheDialog();
    void keyChecks_data();
    void keyChecks();
    void seventeenCharactersAreCutTo16();
    void defaultValueCreatesTheAccount();
    void failureIsReportedAndTheDialogCloses();

private:
    // A new application environment for each test function, built in `init` and dropped in
    // `cleanup`, so simulated BMC users, recorded messages and shown modals never carry over from
    // one test to the next.
    std::unique_ptr<AppEnvironment> env_;
};

// The old environment is dropped before the new one is made, so only one simulated BMC exists at a
// time. The account record is then prepared with user id 10 and name "QLX", which the dialog tests
// expect to find on the BMC.
void OrvisDialogTest::init()
{
    env_.reset();
    env_ = std::make_unique<AppEnvironment>();
    env_->simulate("brevon");
    QCOMPARE(initializeCorvane(0), CORVANE_KIND_BREVON);
    clear_OrvisMng(&programState().orvisAccount, 10, 1, "QLX");
}

void OrvisDialogTest::menuPreparesTheAccountAndOpensTheDialog()
{
    // Emptying the record first proves that the id 10 and the name "QLX" checked below come from
    // the menu's own `initialise`, not from `init`.
    programState().orvisAccount = OrvisMngAccount{};
    CBrevonMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QCOMPARE(QString::fromLatin1(programState().orvisAccount.userName), QStringLiteral("QLX"));
    QCOMPARE(programState().orvisAccount.userId, 10);
    // Button 301 opens exactly one modal, the Orvis dialog, and nothing else.
    menu.button(301)->click();
    QCOMPARE(env_->modals.shown, std::vector<std::string>{"COrvisMngDlg"});
}

void OrvisDialogTest::keyChecks_data()
{
    // Each row is a key that must be refused with one warning. The empty key has its own message,
    // while a symbol, a blank and a full-width letter all get the half-size message.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Enter Authentication Key.";
    const QString halfSize =
        QStringLiteral("Authentication Key must be specified with half-size alphanumeric characters.");
    QTest::newRow("symbol") << "ab-c" << halfSize;
    QTest::newRow("blank") << "ab c" << halfSize;
    // The third character is a full-width letter, so it is refused even though it is a letter.
    QTest::newRow("full-size letter") << QString::fromUtf8("abｃ") << halfSize;
}

void OrvisDialogTest::keyChecks()
{
    QFETCH(QString, key);
    COrvisMngDlg dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(305)->setText(key);
    // Recorded exchanges are cleared just before OK, so the last check proves that a refused key
    // sends no request to the BMC.
    env_->bmc().clearExchanges();
    dialog.button(1)->click();
    QCOMPARE(env_->messages.shown.size(), size_t{1});
    QTEST(env_->messages.shown[0].text, "message");
    QCOMPARE(env_->messages.shown[0].icon, MsgIcon::Warning);
    // A refused key keeps the dialog open so the user can correct it.
    QVERIFY(!dialog.ended());
    QVERIFY(env_->bmc().exchanges().empty());
}

void OrvisDialogTest::seventeenCharactersAreCutTo16()
{
    COrvisMngDlg dialog;
    QVERIFY(dialog.initialise());
    QLineEdit* key = dialog.item<QLineEdit>(305);
    // The edit itself allows at most 16 characters and masks what is typed.
    QCOMPARE(key->maxLength(), 16);
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    // Even past the edit's own limit, only the first 16 characters count:
    // the seventeenth (not a letter) is neither checked nor stored.
    key->setMaxLength(32);
    key->setText(QStringLiteral("ABCDEFGHIJKLMNOP!"));
    dialog.button(1)->click();
    QVERIFY(env_->messages.shown.empty());
    QVERIFY(dialog.ended());
    // Only the 16 letters reach the password of BMC user 10, and no message is shown.
    QCOMPARE(simUser(env_->bmc(), 10).password, std::string("ABCDEFGHIJKLMNOP"));
}

void OrvisDialogTest::defaultValueCreatesTheAccount()
{
    COrvisMngDlg dialog;
    QVERIFY(dialog.initialise());
    // Button 306 fills the key field with the default key.
    dialog.button(306)->click();
    QCOMPARE(dialog.item<QLineEdit>(305)->text(), QStringLiteral("holvi"));
    dialog.button(1)->click();
    QVERIFY(env_->messages.shown.empty());
    QCOMPARE(dialog.endResult(), IDOK);
    // OK sets up slot 10 with the name "QLX", the key as password, and the user enabled, while
    // slot 1 stays disabled.
    const sim::SimUser agent = simUser(env_->bmc(), 10);
    QCOMPARE(agent.name, std::string("QLX"));
    QCOMPARE(agent.password, std::string("holvi"));
    QVERIFY(agent.enabled);
    QVERIFY(!simUser(env_->bmc(), 1).enabled);
    // The key is not kept in the program once it has been handed over.
    QCOMPARE(QString::fromLatin1(programState().orvisAccount.password), QString());
}

void OrvisDialogTest::failureIsReportedAndTheDialogCloses()
{
    // The fault makes the BMC answer this netfn and command with a non-zero completion code, so
    // the dialog's request fails whatever key is entered.
    sim::Fault fault;
    fault.netfn = 0x06;
    fault.command = 0x43;
    fault.completionCode = 0xD4;
    fault.times = -1;
    env_->bmc().addFault(fault);
    COrvisMngDlg dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(305)->setText(QStringLiteral("Secret12"));
    dialog.button(1)->click();
    // A failure gives exactly one message, and the dialog still ends instead of staying open for
    // another try.
    QCOMPARE(env_->messages.texts(), QStringList{"Failed to apply Set Orvis Management."});
    QVERIFY(dialog.ended());
}

REGISTER_APP_TEST(OrvisDialogTest);
#include "orvis_dialog_test.moc"
