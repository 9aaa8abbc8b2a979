// The standard main menu, its BMC sub-menu and the about box: title and
// versions, their failures, the battery rule, the buttons and confirmations.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "corvane/identity.h"
#include "host/system_info.h"
#include "menus/about_dlg.h"
#include "menus/bmc_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"

namespace {

// Records which task dialog opened, with its caption.
struct TaskLog {
    // Each entry is the task's name, followed by ":" and the caption when the caller passed a
    // non-empty one, e.g. "biosSheet:BIOS Configuration"; the tests compare the whole list, so
    // both the order and the number of openings count.
    QStringList opened;
    void registerAll()
    {
        // The handlers capture this, so the TaskLog has to stay alive for as long as the menu
        // under test can open a task; registering a task again replaces whatever handler the
        // registry held for it.
        const auto record = [this](TaskDialog task, const char* name) {
            dialogRegistry().registerTask(task, [this, name](QWidget*, const QString& caption) {
                opened << (caption.isEmpty() ? QString::fromLatin1(name)
                                             : QString::fromLatin1(name) + ":" + caption);
            });
        };
        record(TaskDialog::ReadSettings, "readSettings");
        record(TaskDialog::SettingsSheet, "settingsSheet");
        record(TaskDialog::BiosSheet, "biosSheet");
        record(TaskDialog::BatteryMenu, "batteryMenu");
        record(TaskDialog::Backup, "backup");
        record(TaskDialog::Restore, "restore");
        record(TaskDialog::ResetInitialise, "resetInitialise");
    }
};

// Builds a fault that answers requests with this netfn and command with completion code 0xC1 and
// has times set to -1; the callers add it to the simulated BMC before the request it should break.
sim::Fault failAlways(uint8_t netfn, uint8_t command)
{
    sim::Fault fault;
    fault.netfn = netfn;
    fault.command = command;
    fault.action = sim::Fault::Action::CompletionCode;
    fault.completionCode = 0xC1;
    fault.times = -1;
    return fault;
}

// The identified standard BMC, as start-up leaves it.
sim::Bmc& standardBmc(AppEnvironment& env, const std::string& profile = "standard")
{
    sim::Bmc& bmc = env.simulate(profile);
    initializeCorvane(0);
    // sdrProbeState -2 is the value the backup button's probe overwrites (0 when it succeeds, -1
    // when it fails, see backupRunsTheSdrProbe), and ecoAllowed starts at 1 so that a failing
    // probe can be seen clearing it.
    appFlags().sdrProbeState = -2;
    appFlags().ecoAllowed = 1;
    return bmc;
}

}  // namespace

class MainMenuTest : public QObject {
    Q_OBJECT
private slots:
    void showsTitleAndVersions();
    void versionFailureWarnsAndMenuStaysUsable_data();
    void versionFailureWarnsAndMenuStaysUsable();
    void noBatteryControllerLeavesNoGap_data();
    void noBatteryControllerLeavesNoGap();
    void taskButtonsOpenTheRegisteredDialogs();
    void biosConfigurationChecksTheArea();
    void initialisationAsksFirst();
    void backupRunsTheSdrProbe();
    void bmcMenuButtons();
    void settingsSheetOnlyAfterAGoodRead();
    void aboutShowsTheTitle();
};

void MainMenuTest::showsTitleAndVersions()
{
    AppEnvironment env;
    standardBmc(env);
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // With every version readable no box appears, and each label carries its prefix plus the
    // value; the battery model read from the BMC is 1, which keeps battery button 1020 visible and
    // the battery wording in button 1280.
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(menu.windowTitle(), QStringLiteral("Corvane ") + QString::fromLatin1(host::fileVersion()));
    QCOMPARE(menu.item<QLabel>(1017)->text(), QStringLiteral("BMC Firmware Version 02.15"));
    QCOMPARE(menu.item<QLabel>(1277)->text(), QStringLiteral("Boot Firmware Version 00.03"));
    QCOMPARE(menu.item<QLabel>(1018)->text(), QStringLiteral("SDR 2.15"));
    QCOMPARE(menu.item<QLabel>(1019)->text(), QStringLiteral("BIOS Version 1.2.3"));
    QVERIFY(env.logHas("getBiosVersion success"));
    QVERIFY(env.logHas("getBmcFwRevision success"));
    QVERIFY(env.logHas("getSdrVersion success"));
    QCOMPARE(appFlags().batteryModel, 1);
    QVERIFY(!menu.item<QPushButton>(1020)->isHidden());
    QCOMPARE(menu.button(1280)->text(), QStringLiteral("BMC/Battery Configuration Initialization"));
}

void MainMenuTest::versionFailureWarnsAndMenuStaysUsable_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("logLine");
    // Each row names the part to break, the single warning expected, the label that then keeps
    // only its prefix, and the log line of the failed call; the SDR label falls back to "SDR
    // Version" with no value, unlike the success form "SDR 2.15".
    QTest::newRow("BIOS") << "bios"
                          << "BIOS Version could not be collected." << 1019 << "BIOS Version "
                          << "getBiosVersion -1";
    QTest::newRow("firmware") << "firmware"
                              << "BMC Firmware Version could not be collected." << 1017
                              << "BMC Firmware Version "
                              << "getBmcFwRevision 7 18 01 c1";
    QTest::newRow("SDR") << "sdr"
                         << "SDR Version could not be collected." << 1018 << "SDR Version"
                         << "getSdrVersion 7 28 22 c1";
}

void MainMenuTest::versionFailureWarnsAndMenuStaysUsable()
{
    QFETCH(QString, failing);
    QFETCH(int, label);
    AppEnvironment env;
    sim::Bmc& bmc = standardBmc(env);
    // The BIOS version comes from the host's system information, so it is broken by emptying that
    // optional; the other two are broken with faults on the simulated BMC.
    if (failing == "bios") {
        env.systemInfo.biosVersion.reset();
    } else if (failing == "firmware") {
        bmc.addFault(failAlways(0x06, 0x01));
    } else {
        bmc.addFault(failAlways(0x0A, 0x22));
    }
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QCOMPARE(env.messages.shown.size(), size_t{1});
    QTEST(env.messages.shown[0].text, "warning");
    QCOMPARE(env.messages.shown[0].caption, QStringLiteral("Corvane"));
    QCOMPARE(env.messages.shown[0].icon, MsgIcon::Warning);
    QTEST(menu.item<QLabel>(label)->text(), "shown");
    QFETCH(QString, logLine);
    QVERIFY2(env.logHas(logLine), env.logText().c_str());
    // A failed firmware read also leaves the boot firmware label with its prefix only.
    if (failing == "firmware") {
        QCOMPARE(menu.item<QLabel>(1277)->text(), QStringLiteral("Boot Firmware Version "));
    }
    // Still usable.
    QVERIFY(!menu.ended());
    // Opening the BMC sub-menu after the warning shows that the failure neither ended nor blocked
    // the menu.
    menu.button(1284)->click();
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CBMCMenuDlg"});
}

void MainMenuTest::noBatteryControllerLeavesNoGap_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::newRow("English") << false;
    QTest::newRow("Japanese") << true;
}

void MainMenuTest::noBatteryControllerLeavesNoGap()
{
    QFETCH(bool, japanese);
    AppEnvironment env;
    // The fault on this request leaves batteryModel at 0, which hides the battery button; the
    // language is set before both dialogs are built so that their captions and sizes are made the
    // same way.
    standardBmc(env).addFault(failAlways(0x3E, 0xAA));
    texts::setLanguage(japanese ? texts::kLcidJapanese : texts::kLcidEnglish);
    // reference is never initialised, so it keeps the template's geometry and serves as the
    // measure of where each button should move to.
    CMainMenuDlg reference;  // the template as it is
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(appFlags().batteryModel, 0);
    QVERIFY(menu.button(1020)->isHidden());
    // Each button below takes the place of the one above.
    const int order[] = {1020, 1282, 1283, 1280, 1};
    // With order {1020, 1282, 1283, 1280, 1}, i = 1 checks that 1282 now sits where 1020 was in
    // the template, i = 2 that 1283 takes 1282's place, and so on down to button 1 taking 1280's
    // place.
    for (int i = 1; i < 5; ++i) {
        QCOMPARE(menu.button(order[i])->geometry(), reference.button(order[i - 1])->geometry());
    }
    // step is the template's row pitch; button 1281 is now directly above 1282 at that same pitch,
    // and the dialog is one step shorter, so the hidden row leaves no gap.
    const int step = reference.button(1282)->y() - reference.button(1020)->y();
    QCOMPARE(menu.button(1282)->y() - menu.button(1281)->y(), step);
    QCOMPARE(menu.height(), reference.height() - step);
    // Without a battery controller button 1280 switches to text 6246, whose wording is checked in
    // both languages.
    QCOMPARE(menu.button(1280)->text(), T(6246));
    QCOMPARE(menu.button(1280)->text(),
             japanese ? QString::fromUtf8("Corvane の初期化") : QStringLiteral("Corvane Initialization"));
}

void MainMenuTest::taskButtonsOpenTheRegisteredDialogs()
{
    AppEnvironment env;
    standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // All five task buttons must be enabled after a good start-up; only the battery button is
    // clicked here, and it passes no caption.
    for (int id : {1281, 1020, 1282, 1283, 1280}) {
        QVERIFY(menu.button(id)->isEnabled());
    }
    menu.button(1020)->click();
    QCOMPARE(tasks.opened, QStringList{"batteryMenu"});
}

void MainMenuTest::biosConfigurationChecksTheArea()
{
    AppEnvironment env;
    sim::Bmc& bmc = standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // The BIOS button checks the BIOS area first; when that check passes the sheet opens with the
    // caption "BIOS Configuration".
    menu.button(1281)->click();
    QCOMPARE(tasks.opened, QStringList{"biosSheet:BIOS Configuration"});
    QVERIFY(env.messages.shown.empty());

    // Once that check fails the second click opens no sheet, so the log keeps its one entry, and a
    // single warning asks for a reboot instead.
    bmc.addFault(failAlways(0x3E, 0x22));
    menu.button(1281)->click();
    QCOMPARE(tasks.opened.size(), 1);
    QCOMPARE(env.messages.texts(),
             QStringList{"Failed to initialize BIOS. Please reboot this server to initialize again."});
    QCOMPARE(env.messages.shown[0].icon, MsgIcon::Warning);
}

void MainMenuTest::initialisationAsksFirst()
{
    AppEnvironment env;
    standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // clearSel is set beforehand to show that the initialisation button sets it to 0 and
    // initialise to 1 before asking, so both flags change even when the question is cancelled.
    programState().maintenanceMode.clearSel = 1;

    env.messages.answers = {IDCANCEL};
    menu.button(1280)->click();
    QVERIFY(tasks.opened.isEmpty());
    QCOMPARE(programState().maintenanceMode.initialise, 1);
    QCOMPARE(programState().maintenanceMode.clearSel, 0);
    const MessageRequest& box = env.messages.shown.at(0);
    QCOMPARE(box.text, QStringLiteral("All of parameters will be restored to the default settings.\r\n"
                                      "Do you really initialize the configurations?"));
    QCOMPARE(box.buttons, MsgButtons::OkCancel);
    QCOMPARE(box.icon, MsgIcon::Question);

    // The recorder has no answers left, and the task dialog opens, so the question goes on as OK
    // here.
    menu.button(1280)->click();  // answered OK
    QCOMPARE(tasks.opened, QStringList{"resetInitialise"});
}

void MainMenuTest::backupRunsTheSdrProbe()
{
    AppEnvironment env;
    standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QCOMPARE(appFlags().sdrProbeState, -2);
    // Clicking backup replaces sdrProbeState -2 with the probe's result; a successful probe leaves
    // ecoAllowed at 1.
    menu.button(1282)->click();
    QCOMPARE(appFlags().sdrProbeState, 0);  // the simulator has the Node Manager's record
    QCOMPARE(appFlags().ecoAllowed, 1);
    // Restore opens its task after backup's, so the log lists them in click order.
    menu.button(1283)->click();
    QCOMPARE(tasks.opened, (QStringList{"backup", "restore"}));

    // A probe that fails withdraws the ECO settings.
    appFlags().sdrProbeState = -2;
    // The state is put back to -2 before the next click, so the -1 seen after it can only come
    // from this probe, whose SDR request now fails; the failure also drops ecoAllowed to 0.
    env.bmc().addFault(failAlways(0x0A, 0x20));
    menu.button(1282)->click();
    QCOMPARE(appFlags().sdrProbeState, -1);
    QCOMPARE(appFlags().ecoAllowed, 0);
}

void MainMenuTest::bmcMenuButtons()
{
    AppEnvironment env;
    standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CBMCMenuDlg menu;
    QVERIFY(menu.initialise());
    MaintenanceMode& mode = programState().maintenanceMode;
    // initialise starts at 1; clearing the SEL with OK sets clearSel to 1, leaves initialise at 1
    // and opens the reset/initialise task, while the reset answered Cancel sets both flags to 0
    // and opens nothing, so only one task is logged.
    mode.initialise = 1;
    // Answers are used in order: OK for the SEL question from 9228, Cancel for the reset question
    // from 9231.
    env.messages.answers = {IDOK, IDCANCEL};
    menu.button(9228)->click();
    QCOMPARE(mode.clearSel, 1);
    QCOMPARE(mode.initialise, 1);
    menu.button(9231)->click();
    QCOMPARE(mode.clearSel, 0);
    QCOMPARE(mode.initialise, 0);
    QCOMPARE(env.messages.texts(),
             (QStringList{"Do you really clear SEL of BMC?",
                          "It will take a few minutes to restart BMC.\r\nDo you really reset BMC?"}));
    QCOMPARE(tasks.opened, QStringList{"resetInitialise"});  // the reset was cancelled
    QCOMPARE(menu.windowTitle(), QStringLiteral("Corvane"));
}

void MainMenuTest::settingsSheetOnlyAfterAGoodRead()
{
    AppEnvironment env;
    standardBmc(env);
    TaskLog tasks;
    tasks.registerAll();
    CBMCMenuDlg menu;
    QVERIFY(menu.initialise());
    // settingsAborted is already 1 before the click, yet the sheet opens, so a value left from
    // before does not block it; only the read the button starts decides.
    programState().settingsAborted = 1;
    menu.button(9227)->click();
    QCOMPARE(tasks.opened, (QStringList{"readSettings", "settingsSheet:Corvane"}));

    tasks.opened.clear();
    // This handler replaces the TaskLog's one for ReadSettings and marks the read as aborted, so
    // the second click opens the read but never the settings sheet.
    dialogRegistry().registerTask(TaskDialog::ReadSettings, [&tasks](QWidget*, const QString&) {
        tasks.opened << "readSettings";
        programState().settingsAborted = 1;
    });
    menu.button(9227)->click();
    QCOMPARE(tasks.opened, QStringList{"readSettings"});
}

void MainMenuTest::aboutShowsTheTitle()
{
    AppEnvironment env;
    standardBmc(env);
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // The driver runs in place of the modal loop and returns 7 only when the title field holds
    // "Corvane " plus the file version, so a result of 7 proves the title.
    env.modals.drivers["CAboutDlg"] = [](CDialogBase& about) {
        const QString title = about.item<QLineEdit>(CAboutDlg::IDC_TITLE)->text();
        return title == QStringLiteral("Corvane ") + QString::fromLatin1(host::fileVersion()) ? 7 : 0;
    };
    // The About entry is the last action of the menu; triggering it opens CAboutDlg as a modal.
    const QList<QAction*> actions = menu.actions();
    QVERIFY(!actions.isEmpty());
    QCOMPARE(actions.back()->text(), QStringLiteral("&About Corvane ..."));
    actions.back()->trigger();
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CAboutDlg"});
    // A CAboutDlg shown directly goes through the same driver, which is how its title field gets
    // read.
    CAboutDlg about;
    QCOMPARE(about.DoModal(), 7);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Version"));
}

REGISTER_APP_TEST(MainMenuTest);
#include "main_menu_test.moc"
