// The watchdog and shutdown-monitoring dialogs: what they show, the checks on
// Apply, the timeout action encoding, what is stored and programmed.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "dialogs/monitoring_common.h"
#include "dialogs/monitoring_menu.h"
#include "dialogs/monitoring_shutdown.h"
#include "dialogs/monitoring_wdt.h"

namespace {

// The dialogs read and write their values under the parameters key; the default subkey holds only
// the range limits.
constexpr const char* kParameters = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters";
constexpr const char* kDefault = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters\\default";

// Stored setting: enabled, timeout 300, interval 45, action 0x21 (NMI at timeout, Reset after),
// pre-timeout 10; the limits 180 - 600 and 30 - 60 feed both the range labels and the Apply
// checks.
void watchdogValues(AppEnvironment& env)
{
    env.setDword(kParameters, "WDTEnable", 1);
    env.setDword(kParameters, "WDTCountValue", 300);
    env.setDword(kParameters, "WDTPollingTime", 45);
    env.setDword(kParameters, "WDTTimeoutAction", 0x21);
    env.setDword(kParameters, "WDTPreTimeoutInterval", 10);
    env.setDword(kDefault, "WDTCountValueMax", 600);
    env.setDword(kDefault, "WDTCountValueMin", 180);
    env.setDword(kDefault, "WDTPollingTimeMax", 60);
    env.setDword(kDefault, "WDTPollingTimeMin", 30);
}

// Shutdown monitoring enabled with timeout 900 and action 0x02, shown as Power off; limits 300 -
// 6000.
void shutdownValues(AppEnvironment& env)
{
    env.setDword(kParameters, "SDMonitorEnable", 1);
    env.setDword(kParameters, "SDCountValue", 900);
    env.setDword(kParameters, "SDTimeoutAction", 0x02);
    env.setDword(kDefault, "SDCountValueMax", 6000);
    env.setDword(kDefault, "SDCountValueMin", 300);
}

}  // namespace

class MonitoringTest : public QObject {
    Q_OBJECT
private slots:
    void actionEncoding();
    void menuOpensBothDialogs();
    void watchdogShowsTheValues();
    void watchdogMissingValuesKeepPresets();
    void watchdogApplyChecks_data();
    void watchdogApplyChecks();
    void watchdogStoresAndProgramsNmiPowerCycle();
    void watchdogCancelStoresNothing();
    void watchdogSwitchedOffSkipsTheChecks();
    void watchdogWithoutDriver();
    void watchdogStoreFailureKeepsTheDialog();
    void shutdownApply_data();
    void shutdownApply();
};

void MonitoringTest::actionEncoding()
{
    using monitoring::decodeAction;
    using monitoring::encodeAction;
    // atTimeout 1 adds 0x20 and afterTimeout fills the low bits: {1, 3} gives 0x20 + 3 = 0x23, and
    // {0, 2} gives 0x02.
    QCOMPARE(encodeAction({1, 3}), 0x23u);
    QCOMPARE(encodeAction({0, 0}), 0x00u);
    QCOMPARE(encodeAction({0, 2}), 0x02u);
    QCOMPARE(decodeAction(0x23).atTimeout, 1);
    QCOMPARE(decodeAction(0x23).afterTimeout, 3);
    // Decoding gives afterTimeout 0 for values of 4 or more, so 0x04 and 0x2F both show index 0,
    // while 0x01 has no 0x20 bit and decodes atTimeout 0.
    QCOMPARE(decodeAction(0x04).afterTimeout, 0);  // 4 or more shows as System
    QCOMPARE(decodeAction(0x2F).afterTimeout, 0);
    QCOMPARE(decodeAction(0x01).atTimeout, 0);
}

void MonitoringTest::menuOpensBothDialogs()
{
    AppEnvironment env;
    env.simulate("pesca");
    CMonitoringMenu menu;
    QVERIFY(menu.initialise());
    // 12142 opens the watchdog dialog and 12143 the shutdown dialog, each as a modal, in click
    // order.
    menu.button(12142)->click();
    menu.button(12143)->click();
    QCOMPARE(env.modals.shown, (std::vector<std::string>{"CMonitoringWdt", "CMonitoringShutdown"}));
}

void MonitoringTest::watchdogShowsTheValues()
{
    AppEnvironment env;
    env.simulate("pesca");
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    // 0x21 decodes to NMI at timeout and Reset after; the range labels take their limits from the
    // default subkey.
    QVERIFY(dialog.item<QCheckBox>(12126)->isChecked());
    QCOMPARE(dialog.item<QLineEdit>(12129)->text(), QStringLiteral("300"));
    QCOMPARE(dialog.item<QLineEdit>(12130)->text(), QStringLiteral("45"));
    QCOMPARE(dialog.item<QLabel>(12139)->text(), QStringLiteral("(180 - 600)"));
    QCOMPARE(dialog.item<QLabel>(12140)->text(), QStringLiteral("(30 - 60)"));
    QCOMPARE(dialog.item<QComboBox>(12127)->currentText(), QStringLiteral("NMI"));
    QCOMPARE(dialog.item<QComboBox>(12128)->currentText(), QStringLiteral("Reset"));
    QVERIFY(dialog.item<QLineEdit>(12129)->isEnabled());
    // Typing is limited to as many characters as the maximum has digits.
    QLineEdit* timeout = dialog.item<QLineEdit>(12129);
    timeout->clear();
    // The maximum 600 has three digits, so only "123" of "12345" is kept.
    QTest::keyClicks(timeout, QStringLiteral("12345"));
    QCOMPARE(timeout->text(), QStringLiteral("123"));
    // The check box switches the other fields.
    dialog.item<QCheckBox>(12126)->click();
    // Unchecking disables the timeout, the interval and both action lists.
    for (int id : {12129, 12130, 12127, 12128}) {
        QVERIFY(!dialog.item<QWidget>(id)->isEnabled());
    }
}

void MonitoringTest::watchdogMissingValuesKeepPresets()
{
    AppEnvironment env;
    env.simulate("pesca");
    env.setDword(kParameters, "WDTEnable", 1);
    env.setDword(kParameters, "WDTCountValue", 240);  // WDTPollingTime missing: the rest keep presets
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    // With no limits stored, the presets 60 - 600 and 30 - 60 show, the interval reads 0, and both
    // action lists show their entry for 0, None and System.
    QCOMPARE(dialog.item<QLineEdit>(12129)->text(), QStringLiteral("240"));
    QCOMPARE(dialog.item<QLineEdit>(12130)->text(), QStringLiteral("0"));
    QCOMPARE(dialog.item<QLabel>(12139)->text(), QStringLiteral("(60 - 600)"));
    QCOMPARE(dialog.item<QLabel>(12140)->text(), QStringLiteral("(30 - 60)"));
    QCOMPARE(dialog.item<QComboBox>(12127)->currentText(), QStringLiteral("None"));
    QCOMPARE(dialog.item<QComboBox>(12128)->currentText(), QStringLiteral("System"));
}

void MonitoringTest::watchdogApplyChecks_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message");
    // Each bad value gets one warning naming the range from the default subkey, e.g. 179 and 601
    // against 180 - 600; values at either limit pass and reach the confirmation instead.
    const QString timeoutRange = QStringLiteral("Timeout must be specified with digit (180 - 600).");
    const QString intervalRange = QStringLiteral("Interval must be specified with digit (30 - 60).");
    QTest::newRow("timeout empty") << ""
                                   << "45" << timeoutRange;
    QTest::newRow("timeout not digits") << "3a0"
                                        << "45" << timeoutRange;
    QTest::newRow("timeout below") << "179"
                                   << "45" << timeoutRange;
    QTest::newRow("timeout above") << "601"
                                   << "45" << timeoutRange;
    QTest::newRow("timeout at maximum") << "600"
                                        << "45"
                                        << "Apply Configuration?";
    QTest::newRow("timeout at minimum") << "180"
                                        << "45"
                                        << "Apply Configuration?";
    QTest::newRow("interval empty") << "300"
                                    << "" << intervalRange;
    QTest::newRow("interval signed") << "300"
                                     << "-45" << intervalRange;
    QTest::newRow("interval above") << "300"
                                    << "61" << intervalRange;
    QTest::newRow("interval at maximum") << "300"
                                         << "60"
                                         << "Apply Configuration?";
}

void MonitoringTest::watchdogApplyChecks()
{
    QFETCH(QString, timeout);
    QFETCH(QString, interval);
    QFETCH(QString, message);
    AppEnvironment env;
    env.simulate("pesca");
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(12129)->setText(timeout);
    dialog.item<QLineEdit>(12130)->setText(interval);
    // The confirmation is answered Cancel, so even rows that pass store nothing: the stored
    // timeout stays 300 and the dialog stays open.
    env.messages.answers = {IDCANCEL};
    dialog.button(1)->click();
    QCOMPARE(env.messages.texts(), QStringList{message});
    const MessageRequest& box = env.messages.shown.front();
    QCOMPARE(box.caption, QStringLiteral("Corvane"));
    if (message == "Apply Configuration?") {
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        // The question has Cancel as its default button.
        QVERIFY(box.defaultCancel);
    } else {
        QCOMPARE(box.icon, MsgIcon::Warning);
    }
    QVERIFY(!dialog.ended());
    QCOMPARE(env.dword(kParameters, "WDTCountValue"), std::optional<uint32_t>(300));
}

void MonitoringTest::watchdogStoresAndProgramsNmiPowerCycle()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("pesca");
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(12129)->setText(QStringLiteral("600"));
    dialog.item<QLineEdit>(12130)->setText(QStringLiteral("30"));
    // Index 1 of the at-timeout list and index 3 of the after list encode to 0x20 + 3 = 0x23,
    // stored as WDTTimeoutAction.
    dialog.item<QComboBox>(12127)->setCurrentIndex(1);  // NMI
    dialog.item<QComboBox>(12128)->setCurrentIndex(3);  // Power cycle
    // No answer is queued, and the dialog ends with IDOK after storing, so the confirmation goes
    // on as OK.
    dialog.button(1)->click();
    QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
    QVERIFY(dialog.ended());
    QCOMPARE(dialog.endResult(), IDOK);
    QCOMPARE(env.dword(kParameters, "WDTEnable"), std::optional<uint32_t>(1));
    QCOMPARE(env.dword(kParameters, "WDTCountValue"), std::optional<uint32_t>(600));
    QCOMPARE(env.dword(kParameters, "WDTPollingTime"), std::optional<uint32_t>(30));
    QCOMPARE(env.dword(kParameters, "WDTTimeoutAction"), std::optional<uint32_t>(0x23));
    // The driver: timer use SMS/OS, actions 0x23, pre-timeout 10 s, 6000 x 100 ms, then started.
    const sim::WatchdogRecord watchdog = bmc.watchdog();
    QVERIFY(watchdog.settings.has_value());
    // The timeout 600 s becomes 6000 units of 100 ms = 0x1770, sent low byte first as 0x70, 0x17;
    // the pre-timeout byte comes from the stored WDTPreTimeoutInterval, which the dialog does not
    // show.
    const std::array<uint8_t, 6> expected = {0x04, 0x23, 0x0A, 0x3E, 0x70, 0x17};
    QCOMPARE(*watchdog.settings, expected);
    QCOMPARE(watchdog.resets, 1);
}

void MonitoringTest::watchdogCancelStoresNothing()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("pesca");
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(12129)->setText(QStringLiteral("500"));
    env.messages.answers = {IDCANCEL};
    // Cancel on the confirmation leaves the registry and the simulated BMC untouched; only button
    // 2 then ends the dialog, with IDCANCEL.
    dialog.button(1)->click();
    QVERIFY(!dialog.ended());
    QCOMPARE(env.dword(kParameters, "WDTCountValue"), std::optional<uint32_t>(300));
    QVERIFY(!bmc.watchdog().settings.has_value());
    dialog.button(2)->click();
    QVERIFY(dialog.ended());
    QCOMPARE(dialog.endResult(), IDCANCEL);
}

void MonitoringTest::watchdogSwitchedOffSkipsTheChecks()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("pesca");
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QCheckBox>(12126)->setChecked(false);
    // With the box unchecked the out-of-range "9" passes without a warning; only WDTEnable 0 is
    // stored, and the BMC gets a disarmed setting with action and count 0 and is never started.
    dialog.item<QLineEdit>(12129)->setText(QStringLiteral("9"));  // not checked, not stored
    dialog.button(1)->click();
    QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
    QVERIFY(dialog.ended());
    QCOMPARE(env.dword(kParameters, "WDTEnable"), std::optional<uint32_t>(0));
    QCOMPARE(env.dword(kParameters, "WDTCountValue"), std::optional<uint32_t>(300));
    const std::array<uint8_t, 6> disarmed = {0x04, 0x00, 0x00, 0x3E, 0x00, 0x00};
    QCOMPARE(*bmc.watchdog().settings, disarmed);
    QCOMPARE(bmc.watchdog().resets, 0);
}

void MonitoringTest::watchdogWithoutDriver()
{
    AppEnvironment env;
    env.noBmc();
    watchdogValues(env);
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    // Without a BMC the Apply stops before the confirmation with one message about the driver, and
    // the dialog stays open.
    dialog.button(1)->click();
    QCOMPARE(env.messages.texts(),
             QStringList{
                 "It is not can be set for the driver needed to monitoring configuration is not working."});
    QVERIFY(!dialog.ended());
}

void MonitoringTest::watchdogStoreFailureKeepsTheDialog()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("pesca");
    // No key of the RAS service: the values cannot be written.
    CMonitoringWdt dialog;
    QVERIFY(dialog.initialise());
    // Nothing was written under the parameters key, so the store after the confirmation fails; the
    // failure ends the Apply before the BMC is programmed and keeps the dialog open.
    dialog.item<QCheckBox>(12126)->setChecked(true);
    dialog.item<QLineEdit>(12129)->setText(QStringLiteral("300"));
    dialog.item<QLineEdit>(12130)->setText(QStringLiteral("30"));
    dialog.button(1)->click();
    QCOMPARE(env.messages.texts(), (QStringList{"Apply Configuration?", "Failed to apply configuration."}));
    QVERIFY(!dialog.ended());
    QVERIFY(!bmc.watchdog().settings.has_value());
}

void MonitoringTest::shutdownApply_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<uint>("stored");
    // Against the limits 300 - 6000, 6000 passes and is stored, while 6001, 299 and empty each
    // give the range warning and leave the stored 900.
    const QString range = QStringLiteral("Timeout must be specified with digit (300 - 6000).");
    QTest::newRow("at maximum") << "6000" << QStringList{"Apply Configuration?"} << 6000u;
    QTest::newRow("one more") << "6001" << QStringList{range} << 900u;
    QTest::newRow("below") << "299" << QStringList{range} << 900u;
    QTest::newRow("empty") << "" << QStringList{range} << 900u;
}

void MonitoringTest::shutdownApply()
{
    QFETCH(QString, timeout);
    QFETCH(uint, stored);
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("pesca");
    shutdownValues(env);
    CMonitoringShutdown dialog;
    QVERIFY(dialog.initialise());
    QVERIFY(dialog.item<QCheckBox>(12115)->isChecked());
    QCOMPARE(dialog.item<QLabel>(12124)->text(), QStringLiteral("(300 - 6000)"));
    QCOMPARE(dialog.item<QComboBox>(12117)->currentText(), QStringLiteral("Power off"));
    dialog.item<QLineEdit>(12118)->setText(timeout);
    // Index 1 of the at-timeout list adds 0x20 to the stored 0x02, so a passing Apply stores 0x22.
    dialog.item<QComboBox>(12116)->setCurrentIndex(1);
    // Exchanges are cleared just before Apply so that the check at the end sees only what Apply
    // sent; in every row the shutdown dialog sends nothing to the BMC.
    bmc.clearExchanges();
    dialog.button(1)->click();
    QTEST(env.messages.texts(), "messages");
    // stored doubles as the pass flag: only the 6000 row ends the dialog and writes the action and
    // enable values.
    QCOMPARE(env.dword(kParameters, "SDCountValue"), std::optional<uint32_t>(stored));
    if (stored == 6000u) {
        QVERIFY(dialog.ended());
        QCOMPARE(env.dword(kParameters, "SDTimeoutAction"), std::optional<uint32_t>(0x22));
        QCOMPARE(env.dword(kParameters, "SDMonitorEnable"), std::optional<uint32_t>(1));
    }
    // Shutdown monitoring does not touch the watchdog.
    QVERIFY(bmc.exchanges().empty());
}

REGISTER_APP_TEST(MonitoringTest);
#include "monitoring_test.moc"
