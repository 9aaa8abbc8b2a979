// The two-module main menu: which CPU/IO module can be reached, the debugger
// tool for the BIOS image, and what is still opened.
#include <fstream>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "corvane/identity.h"
#include "menus/dyad_main_menu_dlg.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"

namespace {

// Registers a handler for each of the four task dialogs the menu can open. Each handler only
// appends a name to opened, so a test can compare which dialogs the menu asked for and in what
// order.
struct Tasks {
    QStringList opened;
    // Registration happens in the constructor and the handlers capture this, so a Tasks must be
    // built before any button is clicked and must outlive every click.
    Tasks()
    {
        DialogRegistry& tasks = dialogRegistry();
        tasks.registerTask(TaskDialog::ReadSettings,
                           [this](QWidget*, const QString&) { opened << "readSettings"; });
        // Only the settings sheet records its caption, so the data table can check the exact
        // caption the menu passes, as in "settingsSheet:Corvane".
        tasks.registerTask(TaskDialog::SettingsSheet, [this](QWidget*, const QString& caption) {
            opened << "settingsSheet:" + caption;
        });
        tasks.registerTask(TaskDialog::DyadBackup,
                           [this](QWidget*, const QString&) { opened << "dyadBackup"; });
        tasks.registerTask(TaskDialog::DyadRestore,
                           [this](QWidget*, const QString&) { opened << "dyadRestore"; });
    }
};

}  // namespace

class DyadMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Dropping the environment after each test function or data row tears down its simulated BMC
    // before the next init().
    void cleanup() { env_.reset(); }
    void setCorvaneChecksTheModules_data();
    void setCorvaneChecksTheModules();
    void backupAndRestore_data();
    void backupAndRestore();
    void backupNeedsTheProgramFolder();

private:
    // Held by pointer so init() can replace the whole environment for every test function and data
    // row.
    std::unique_ptr<AppEnvironment> env_;
};

void DyadMenuTest::init()
{
    // Resetting first destroys the old environment before the new one is built. Plain assignment
    // from make_unique would construct the new one while the old still exists.
    env_.reset();
    env_ = std::make_unique<AppEnvironment>();
    env_->simulate("dyad");
    // Every test body can rely on a dyad BMC that initialisation recognises. The modules start
    // present unless a test switches them off.
    QCOMPARE(initializeCorvane(0), CORVANE_KIND_DYAD);
}

// Whenever at least one module answers, the settings are read and the sheet opens. With neither
// module reachable, only the combined "module0/1" message appears and nothing opens.
void DyadMenuTest::setCorvaneChecksTheModules_data()
{
    QTest::addColumn<bool>("module0");
    QTest::addColumn<bool>("module1");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("opened");
    const QStringList read = {"readSettings", "settingsSheet:Corvane"};
    QTest::newRow("both") << true << true << QStringList{} << read;
    QTest::newRow("module 1 unreachable")
        << true << false << QStringList{"Can not access BMC. (CPU/IO module1)"} << read;
    QTest::newRow("module 0 unreachable")
        << false << true << QStringList{"Can not access BMC. (CPU/IO module0)"} << read;
    QTest::newRow("none") << false << false << QStringList{"Can not access BMC. (CPU/IO module0/1)"}
                          << QStringList{};
}

// Module presence is set before the menu is built. For "module 1 unreachable", expect one message,
// both settings dialogs, module0Status 0 and module1Status -1.
void DyadMenuTest::setCorvaneChecksTheModules()
{
    QFETCH(bool, module0);
    QFETCH(bool, module1);
    env_->bmc().setModulePresent(sim::Module::Module0, module0);
    env_->bmc().setModulePresent(sim::Module::Module1, module1);
    Tasks tasks;
    CDyadMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // The button stays enabled even in the "none" row, so the failure is reported by the click
    // rather than by a disabled button.
    QVERIFY(menu.button(11000)->isEnabled());
    menu.button(11000)->click();
    QTEST(env_->messages.texts(), "messages");
    QTEST(tasks.opened, "opened");
    QCOMPARE(programState().module0Status, module0 ? 0 : -1);
    QCOMPARE(programState().module1Status, module1 ? 0 : -1);
}

void DyadMenuTest::backupAndRestore_data()
{
    // Module 0 stays present in every row; only module 1 and the debugger tool vary. In "neither"
    // the two reasons are joined by \r\n into one box text.
    QTest::addColumn<bool>("module1");
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("all there") << true << true << QStringList{};
    QTest::newRow("module 1 unreachable")
        << false << true << QStringList{"Can not access BMC. (CPU/IO module1)"};
    QTest::newRow("no debugger") << true << false << QStringList{"Cannot get information to access BIOS."};
    QTest::newRow("neither")
        << false << false
        << QStringList{"Can not access BMC. (CPU/IO module1)\r\nCannot get information to access BIOS."};
}

void DyadMenuTest::backupAndRestore()
{
    QFETCH(bool, module1);
    QFETCH(bool, debugger);
    env_->bmc().setModulePresent(sim::Module::Module1, module1);
    const std::string tools = env_->stage() + "/dbg";
    // The registry entry names the tool through %CORVANE_TEST_TOOLS%, set just before, so the menu
    // must expand the variable to find dbg.exe.
    if (debugger) {
        QDir().mkpath(QString::fromStdString(tools));
        std::ofstream(tools + "/dbg.exe") << "tool";
        ::setenv("CORVANE_TEST_TOOLS", tools.c_str(), 1);
        std::ofstream(env_->registryPath(), std::ios::app)
            << "[SOFTWARE\\VYR\\dyadseries]\n\"dbgPath\"=\"%CORVANE_TEST_TOOLS%/dbg.exe\"\n";
    }
    Tasks tasks;
    CDyadMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // Both buttons report the same messages for a row, and each still opens its own dialog even
    // when a message was shown first.
    for (int id : {11001, 11002}) {
        // Cleared before each click so each button is checked on its own.
        env_->messages.shown.clear();
        tasks.opened.clear();
        menu.button(id)->click();
        QTEST(env_->messages.texts(), "messages");
        QCOMPARE(tasks.opened, QStringList{id == 11001 ? "dyadBackup" : "dyadRestore"});
    }
    const ProgramState& state = programState();
    // With tools "<stage>/dbg", the state holds "<stage>/dbg/" with a trailing slash; without the
    // tool it is empty.
    QCOMPARE(state.dbgDirectory, debugger ? tools + "/" : std::string());
    QCOMPARE(state.programFolder, env_->stage());
    QCOMPARE(state.tempFolder, env_->stage() + "/temp");
    QVERIFY(env_->logHas(debugger ? QString::fromStdString("File exists(" + tools + "/dbg.exe)")
                                  : QStringLiteral("File not found()")));
}

void DyadMenuTest::backupNeedsTheProgramFolder()
{
    // Both modules are off while the registry is still intact, so the first click gives both
    // reasons.
    env_->bmc().setModulePresent(sim::Module::Module0, false);
    env_->bmc().setModulePresent(sim::Module::Module1, false);
    Tasks tasks;
    CDyadMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // Nothing reachable at all: neither a BMC nor the BIOS tool.
    menu.button(11001)->click();
    QCOMPARE(env_->messages.texts(),
             QStringList{"Cannot execute. \r\n(Failed to access registry/Failed to access BMC)"});
    // The program folder cannot be read.
    env_->messages.shown.clear();
    env_->writeRegistry(false);
    // The modules are still off, yet the message names only the registry. No dialog opens after
    // either click.
    menu.button(11002)->click();
    QCOMPARE(env_->messages.texts(), QStringList{"Cannot execute. \r\n(Failed to access registry)"});
    QVERIFY(tasks.opened.isEmpty());
}

REGISTER_APP_TEST(DyadMenuTest);
#include "dyad_menu_test.moc"
