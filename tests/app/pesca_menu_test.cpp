// The Pesca main menu: versions, the Monitoring button and the layout
// without it, its buttons.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "corvane/identity.h"
#include "menus/pesca_main_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"

class PescaMenuTest : public QObject {
    Q_OBJECT
private slots:
    void versionsAndMonitoring();
    void noMonitoringClosesTheGap_data();
    void noMonitoringClosesTheGap();
    void sharedButtons();
};

void PescaMenuTest::versionsAndMonitoring()
{
    // With this simulated BMC the menu starts without any message and shows the firmware, SDR and
    // BIOS version labels.
    AppEnvironment env;
    env.simulate("pesca", "0700");
    QCOMPARE(initializeCorvane(0), CORVANE_KIND_PESCA);
    CPescaMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(menu.item<QLabel>(12004)->text(), QStringLiteral("BMC Firmware Version 04.02"));
    QCOMPARE(menu.item<QLabel>(12006)->text(), QStringLiteral("SDR 4.02"));
    QCOMPARE(menu.item<QLabel>(12007)->text(), QStringLiteral("BIOS Version 1.2.3"));
    // `OnInitDialog` leaves a line in the program log, written as "name(number)" in the log's own
    // format.
    QVERIFY(env.logText().find(" : CPescaMainMenuDlg::OnInitDialog(") != std::string::npos);
    // Button 12141 is Monitoring; it is visible here and opens the monitoring menu.
    QVERIFY(!menu.button(12141)->isHidden());
    menu.button(12141)->click();
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CMonitoringMenu"});
}

void PescaMenuTest::noMonitoringClosesTheGap_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::newRow("English") << false;
    QTest::newRow("Japanese") << true;
}

void PescaMenuTest::noMonitoringClosesTheGap()
{
    QFETCH(bool, japanese);
    AppEnvironment env;
    env.simulate("pesca", "060C");
    QCOMPARE(initializeCorvane(0), CORVANE_KIND_PESCA);
    // This simulated BMC reports no monitoring, so the menu must hide the Monitoring button.
    QCOMPARE(is_Monitoring(), 0);
    texts::setLanguage(japanese ? texts::kLcidJapanese : texts::kLcidEnglish);
    // `reference` is never initialised, so its positions serve as the layout template with the
    // Monitoring button still in place.
    CPescaMainMenuDlg reference;
    CPescaMainMenuDlg menu;
    QVERIFY(menu.initialise());
    QVERIFY(menu.button(12141)->isHidden());
    // Button 1 takes the hidden button's exact geometry. The group box and the dialog height then
    // move up by the same distance, the one between the two buttons in the template.
    QCOMPARE(menu.button(1)->geometry(), reference.button(12141)->geometry());
    const int shift = reference.button(1)->y() - reference.button(12141)->y();
    QCOMPARE(menu.item<QGroupBox>(12000)->y(), reference.item<QGroupBox>(12000)->y() - shift);
    QCOMPARE(menu.height(), reference.height() - shift);
    // The shift is the template's own distance, which differs in Japanese.
    QCOMPARE(shift, japanese ? 40 : 38);
}

void PescaMenuTest::sharedButtons()
{
    AppEnvironment env;
    env.simulate("pesca", "071B");
    initializeCorvane(0);
    QStringList opened;
    // Stub task dialogs record what was opened instead of showing anything.
    dialogRegistry().registerTask(TaskDialog::BiosSheet,
                                  [&opened](QWidget*, const QString& caption) { opened << caption; });
    dialogRegistry().registerTask(TaskDialog::ResetInitialise,
                                  [&opened](QWidget*, const QString&) { opened << "resetInitialise"; });
    CPescaMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // 12001 opens the BMC menu as a modal, 12002 opens the BIOS sheet under the caption "BIOS
    // Configuration", and 12003 starts the reset task.
    menu.button(12001)->click();
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CBMCMenuDlg"});
    menu.button(12002)->click();
    programState().maintenanceMode.clearSel = 1;
    menu.button(12003)->click();
    QCOMPARE(opened, (QStringList{"BIOS Configuration", "resetInitialise"}));
    // The reset button leaves `clearSel` at 0 and `initialise` at 1 in the maintenance state.
    QCOMPARE(programState().maintenanceMode.clearSel, 0);
    QCOMPARE(programState().maintenanceMode.initialise, 1);
}

REGISTER_APP_TEST(PescaMenuTest);
#include "pesca_menu_test.moc"
