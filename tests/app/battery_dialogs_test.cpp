// The battery dialogs against the simulated battery controller: the menus,
// the pack and controller information with their texts, a battery that is
// missing or does not answer, a profile without a battery controller, and the
// configuration read, checked, written and read back.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../sim/src/battery.h"
#include "../../sim/src/command_table.h"
#include "app_fixture.h"
#include "corvane/identity.h"
#include "dialogs/battery_config_dlg.h"
#include "dialogs/battery_info_dlg.h"
#include "dialogs/battery_menu_dlg.h"

namespace {

using Pack = CBatteryPackInfoDlg;
using Controller = CBatteryControllerDlg;
using Config = CBatteryConfigDlg;

// Starts a simulated controller for the given profile ("standard" unless a test asks for another)
// and then calls initializeCorvane. Tests that need a different battery change its state
// afterwards through withBattery, before they build a dialog.
sim::Bmc& batteryBmc(AppEnvironment& env, const std::string& profile = "standard")
{
    sim::Bmc& bmc = env.simulate(profile);
    initializeCorvane(0);
    return bmc;
}

// Runs `change` on the battery part of the default module's state, inside withModuleState. Changes
// made this way before a dialog's initialise() are what that dialog reads.
void withBattery(sim::Bmc& bmc, const std::function<void(sim::BatteryState&)>& change)
{
    bmc.withModuleState(sim::Module::Default,
                        [&](sim::ModuleState& state) { change(state.ext<sim::BatteryState>()); });
}

// Takes a copy of the battery state inside withModuleState, so a test can check it after the
// callback has returned. For example, configWrites and config after an Apply.
sim::BatteryState battery(sim::Bmc& bmc)
{
    sim::BatteryState copy;
    withBattery(bmc, [&copy](sim::BatteryState& state) { copy = state; });
    return copy;
}

// `pack` counts from zero: 0 is the column headed "Battery Pack1", and 1 is the second pack's
// column.
QString packText(const Pack& dialog, int pack, Pack::Row row)
{
    return dialog.item<QLabel>(Pack::valueId(pack, row))->text();
}

QString controllerText(const Controller& dialog, Controller::Row row)
{
    return dialog.item<QLabel>(Controller::valueId(row))->text();
}

// Expected both when the controller refuses a request and when the profile has no battery
// controller (see withoutBatteryController).
const QString kAccessFailed = QStringLiteral("Failed to access Battery Information.");
// Compared as a whole, so the "\r\n" line breaks and the leading spaces of each reason must match
// the dialog's text exactly.
const QString kNotDisplayed = QStringLiteral("For the following reasons, Battery Configuration can not be "
                                             "displayed.\r\n - The battery is unimplemented.\r\n"
                                             " - There is no response from the battery.");

}  // namespace

// QTest runs each private slot as a test. Each `_data` slot supplies the rows for the slot of the
// same name, and each test builds its own AppEnvironment and simulated controller.
class BatteryDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void menusOpenTheirDialogs();
    void packInformation();
    void packStates_data();
    void packStates();
    void controllerInformation();
    void informationUnavailable_data();
    void informationUnavailable();
    void withoutBatteryController();
    void configurationChangedAndReadBack();
    void configurationChecks_data();
    void configurationChecks();
    void configurationCancelAndFailure();
    void configurationDefaults();
};

// The top menu's two buttons and the information menu's two buttons each record one modal.
// env.modals.shown therefore lists the dialog classes in click order: menu clicks first, then
// information clicks.
void BatteryDialogsTest::menusOpenTheirDialogs()
{
    AppEnvironment env;
    batteryBmc(env);
    CBatteryMenuDlg menu;
    QVERIFY(menu.initialise());
    QCOMPARE(menu.windowTitle(), QStringLiteral("Battery Configuration"));
    menu.button(CBatteryMenuDlg::IDC_INFORMATION)->click();
    menu.button(CBatteryMenuDlg::IDC_CONFIGURATION)->click();
    CBatteryInfoMenuDlg info;
    QVERIFY(info.initialise());
    info.button(CBatteryInfoMenuDlg::IDC_PACK)->click();
    info.button(CBatteryInfoMenuDlg::IDC_CONTROLLER)->click();
    QCOMPARE(env.modals.shown, (std::vector<std::string>{"CBatteryInfoMenuDlg", "CBatteryConfigDlg",
                                                         "CBatteryPackInfoDlg", "CBatteryControllerDlg"}));
    // On failure, the texts of any messages that appeared are joined into the report.
    QVERIFY2(env.messages.shown.empty(), qPrintable(env.messages.texts().join(" | ")));
    menu.button(CBatteryMenuDlg::IDC_RETURN)->click();
    QVERIFY(menu.ended());
}

// Checks the first pack's values as the standard profile reports them, each with its unit text
// ("mAh", "mV", "Hours", "Times").
void BatteryDialogsTest::packInformation()
{
    AppEnvironment env;
    batteryBmc(env);
    Pack dialog;
    QVERIFY(dialog.initialise());
    QCOMPARE(dialog.item<QLabel>(Pack::IDC_HEADING_PACK1)->text(), QStringLiteral("Battery Pack1"));
    const std::pair<Pack::Row, QString> pack1[] = {
        {Pack::Status, "Normal"},
        {Pack::ChargeStatus, "Fully Charged"},
        {Pack::Replacement, "No Need"},
        {Pack::RemainingCharge, "2500 mAh"},
        {Pack::FullChargeCapacity, "2500 mAh"},
        {Pack::RatedCapacity, "2600 mAh"},
        {Pack::Voltage, "12600 mV"},
        {Pack::Current, "0 mA"},
        {Pack::ManufacturerName, "VYRPOWER"},
        {Pack::ModelName, "BP-26"},
        {Pack::BatteryType, "LI-ION"},
        {Pack::WorkingHours, "8760 Hours"},
        {Pack::RechargedCount, "42 Times"},
        {Pack::FullChargedCount, "12 Times"},
    };
    for (const auto& [row, text] : pack1) {
        QCOMPARE(packText(dialog, 0, row), text);
    }
    // The second pack differs from the first: it is charging, with 2000 mAh left and 350 mA
    // flowing.
    QCOMPARE(packText(dialog, 1, Pack::ChargeStatus), QStringLiteral("Charging"));
    QCOMPARE(packText(dialog, 1, Pack::RemainingCharge), QStringLiteral("2000 mAh"));
    QCOMPARE(packText(dialog, 1, Pack::Current), QStringLiteral("350 mA"));
    // Pack 2's column starts at the same place in every row.
    const int left = dialog.item<QLabel>(Pack::IDC_HEADING_PACK2)->geometry().left();
    for (int row = 0; row < Pack::RowCount; ++row) {
        QCOMPARE(dialog.item<QLabel>(Pack::valueId(1, Pack::Row(row)))->geometry().left(), left);
    }
}

// Each row writes two status bytes and a connected flag into the second pack. It also gives the
// Status, ChargeStatus and Replacement texts the dialog should show for them.
void BatteryDialogsTest::packStates_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("status1");
    QTest::addColumn<int>("status2");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("warning, discharging") << true << 0x40 << 0x80 << "Warning"
                                          << "Discharging(80%)"
                                          << "No Need";
    QTest::newRow("error, needs replacing") << true << 0x80 << 0x02 << "Error"
                                            << "Charging"
                                            << "Need";
    QTest::newRow("no charge state") << true << 0x00 << 0x00 << "Normal"
                                     << "Unknown"
                                     << "No Need";
    // The status bytes are non-zero here, yet every text but Status is expected empty, so a pack
    // that is not connected shows nothing from its status bytes.
    QTest::newRow("not mounted") << false << 0x00 << 0x01 << "Not Mounted"
                                 << ""
                                 << "";
}

// The second pack (index 1) is changed before initialise(), because the expected texts come from
// what the dialog reads when it is set up.
void BatteryDialogsTest::packStates()
{
    QFETCH(bool, connected);
    QFETCH(int, status1);
    QFETCH(int, status2);
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    withBattery(bmc, [&](sim::BatteryState& state) {
        state.packs[1].connected = connected;
        state.packs[1].status1 = static_cast<uint8_t>(status1);
        state.packs[1].status2 = static_cast<uint8_t>(status2);
    });
    Pack dialog;
    QVERIFY(dialog.initialise());
    QTEST(packText(dialog, 1, Pack::Status), "status");
    QTEST(packText(dialog, 1, Pack::ChargeStatus), "charge");
    QTEST(packText(dialog, 1, Pack::Replacement), "replacement");
    if (!connected) {
        // Nothing else of a pack that is not there.
        for (int row = Pack::ChargeStatus; row < Pack::RowCount; ++row) {
            QCOMPARE(packText(dialog, 1, Pack::Row(row)), QString());
        }
    }
    // The first pack keeps its "Normal" status whatever is done to the second.
    QCOMPARE(packText(dialog, 0, Pack::Status), QStringLiteral("Normal"));
}

// Reads the controller dialog's rows against the standard profile. It also checks that opening it
// raised no message.
void BatteryDialogsTest::controllerInformation()
{
    AppEnvironment env;
    batteryBmc(env);
    Controller dialog;
    QVERIFY(dialog.initialise());
    const std::pair<Controller::Row, QString> rows[] = {
        {Controller::ManufacturerName, "VYRPOWER"},
        {Controller::DeviceName, "BCU-2000"},
        {Controller::FirmwareRevision, "01.23"},
        {Controller::BatteryType, "LI-ION"},
        {Controller::ApproxTimeCurrent, "2:5"},
        {Controller::ApproxTimeMaximum, "-"},
        {Controller::RatedCapacity, "2600 mAh"},
        {Controller::RatedPower, "1200"},
        {Controller::PeakVa, "1500"},
        {Controller::ChargePower, "800"},
    };
    for (const auto& [row, text] : rows) {
        QCOMPARE(controllerText(dialog, row), text);
    }
    QVERIFY(env.messages.shown.empty());
}

// Per row, either the selector is marked as not available, or requests for it are refused with
// completion code 0xC1. A missing answer gives kNotDisplayed and a refused one gives
// kAccessFailed, for both the pack and the controller dialog.
void BatteryDialogsTest::informationUnavailable_data()
{
    QTest::addColumn<bool>("packDialog");
    QTest::addColumn<bool>("notAvailable");  // else a refused request
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("message");
    QTest::newRow("pack missing") << true << true << 0x59 << kNotDisplayed;
    QTest::newRow("pack refused") << true << false << 0x50 << kAccessFailed;
    QTest::newRow("controller missing") << false << true << 0x11 << kNotDisplayed;
    QTest::newRow("controller refused") << false << false << 0x00 << kAccessFailed;
}

void BatteryDialogsTest::informationUnavailable()
{
    QFETCH(bool, packDialog);
    QFETCH(bool, notAvailable);
    QFETCH(int, selector);
    QFETCH(QString, message);
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    // The selector is changed before the menu opens the dialog, so the dialog's first read meets
    // it.
    withBattery(bmc, [&](sim::BatteryState& state) {
        if (notAvailable) {
            state.notAvailable.insert(static_cast<uint8_t>(selector));
        } else {
            state.failSelector[static_cast<uint8_t>(selector)] = 0xC1;
        }
    });
    CBatteryInfoMenuDlg menu;
    QVERIFY(menu.initialise());
    // The information menu opens the dialog. The failure must show as one warning and no modal.
    menu.button(packDialog ? CBatteryInfoMenuDlg::IDC_PACK : CBatteryInfoMenuDlg::IDC_CONTROLLER)->click();
    QCOMPARE(env.messages.texts(), QStringList{message});
    QCOMPARE(env.messages.shown[0].icon, MsgIcon::Warning);
    QVERIFY(env.modals.shown.empty());  // the dialog ended before it was shown
}

// The "pesca" profile has no battery controller. Both information dialogs and the configuration
// dialog fail, and none of them is shown.
void BatteryDialogsTest::withoutBatteryController()
{
    AppEnvironment env;
    batteryBmc(env, "pesca");
    CBatteryInfoMenuDlg info;
    QVERIFY(info.initialise());
    info.button(CBatteryInfoMenuDlg::IDC_PACK)->click();
    info.button(CBatteryInfoMenuDlg::IDC_CONTROLLER)->click();
    Config config;
    // The configuration dialog reports failure from initialise() itself, unlike the two
    // information dialogs, which are opened through menu buttons.
    QVERIFY(!config.initialise());
    // One identical message per attempt: two button clicks plus the configuration dialog.
    QCOMPARE(env.messages.texts(), QStringList(3, kAccessFailed));
    QVERIFY(env.modals.shown.empty());
}

// The standard profile starts with shutdown enabled, boot disabled and delays 30, 300 and 600. The
// boot timeout field is disabled while boot is disabled.
void BatteryDialogsTest::configurationChangedAndReadBack()
{
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    {
        Config dialog;
        QVERIFY(dialog.initialise());
        QVERIFY(dialog.item<QAbstractButton>(Config::IDC_SHUTDOWN_ENABLE)->isChecked());
        QVERIFY(dialog.item<QAbstractButton>(Config::IDC_BOOT_DISABLE)->isChecked());
        QCOMPARE(dialog.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)->text(), QStringLiteral("30"));
        QCOMPARE(dialog.item<QLineEdit>(Config::IDC_BATTERY_OFF_DELAY)->text(), QStringLiteral("300"));
        QCOMPARE(dialog.item<QLineEdit>(Config::IDC_BOOT_TIMEOUT)->text(), QStringLiteral("600"));
        QVERIFY(dialog.item<QWidget>(Config::IDC_SHUTDOWN_DELAY)->isEnabled());
        QVERIFY(!dialog.item<QWidget>(Config::IDC_BOOT_TIMEOUT)->isEnabled());

        dialog.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)
            ->setText(QStringLiteral("0"));  // the least is accepted
        dialog.item<QLineEdit>(Config::IDC_BATTERY_OFF_DELAY)->setText(QStringLiteral("3600"));
        // Enabling boot is what makes the timeout field editable, so it must be clicked before the
        // new timeout is typed.
        dialog.item<QAbstractButton>(Config::IDC_BOOT_ENABLE)->click();
        QVERIFY(dialog.item<QWidget>(Config::IDC_BOOT_TIMEOUT)->isEnabled());
        dialog.item<QLineEdit>(Config::IDC_BOOT_TIMEOUT)->setText(QStringLiteral("1200"));
        // No answer is queued, and the dialog still ends with IDOK after one write. So the
        // confirmation, though its default button is Cancel, goes through here.
        dialog.button(Config::IDC_APPLY)->click();
        QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
        QVERIFY(env.messages.shown[0].defaultCancel);
        QVERIFY(dialog.ended());
        QCOMPARE(dialog.endResult(), IDOK);
    }
    const sim::BatteryState written = battery(bmc);
    QCOMPARE(written.configWrites, 1);
    // Values are stored low byte first. Delay 0 gives 0x00. 3600 is 0x0E10, giving 0x10, 0x0E.
    // 1200 is 0x04B0, giving 0xB0, 0x04.
    QCOMPARE(written.config, (std::array<uint8_t, 7>{0x03, 0, 0x10, 0x0E, 0x00, 0xB0, 0x04}));

    // A fresh dialog shows the written values, so reading back decodes the same layout that Apply
    // encoded.
    Config again;
    QVERIFY(again.initialise());
    QVERIFY(again.item<QAbstractButton>(Config::IDC_BOOT_ENABLE)->isChecked());
    QCOMPARE(again.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)->text(), QStringLiteral("0"));
    QCOMPARE(again.item<QLineEdit>(Config::IDC_BATTERY_OFF_DELAY)->text(), QStringLiteral("3600"));
    QCOMPARE(again.item<QLineEdit>(Config::IDC_BOOT_TIMEOUT)->text(), QStringLiteral("1200"));
}

// Each row sets both switches and all three fields, then Applies. A non-empty message means a
// failed check with no write. Otherwise `written` holds the seven config bytes expected after one
// write.
void BatteryDialogsTest::configurationChecks_data()
{
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<QString>("shutdownDelay");
    QTest::addColumn<QString>("batteryOffDelay");
    QTest::addColumn<bool>("boot");
    QTest::addColumn<QString>("bootTimeout");
    QTest::addColumn<QString>("message");  // empty: written
    QTest::addColumn<QByteArray>("written");
    const QString delay =
        QStringLiteral("Shutdown delay time must be specified with half-size digit(0-255).");
    const QString off =
        QStringLiteral("Battery turn off delay time must be specified with half-size digit(0-3600).");
    const QString timeout =
        QStringLiteral("Boot timeout after DC-ON must be specified with half-size digit(0-3600).");
    // The shutdown delay must be plain digits from 0 to 255. 256, an empty field, "1a" and a
    // leading "+" are all refused with the same message.
    QTest::newRow("delay 256") << true << "256"
                               << "300" << false << "600" << delay << QByteArray();
    QTest::newRow("delay empty") << true << ""
                                 << "300" << false << "600" << delay << QByteArray();
    QTest::newRow("delay not digits") << true << "1a"
                                      << "300" << false << "600" << delay << QByteArray();
    QTest::newRow("delay signed") << true << "+5"
                                  << "300" << false << "600" << delay << QByteArray();
    QTest::newRow("battery off 3601") << true << "30"
                                      << "3601" << false << "600" << off << QByteArray();
    // The boot timeout is only checked because boot is switched on in this row.
    QTest::newRow("boot timeout 3601") << true << "30"
                                       << "300" << true << "3601" << timeout << QByteArray();
    // Across the rows, the first byte follows the two switches: 0x00 when both are off, 0x01 with
    // shutdown only, 0x03 with both on. Here 255 gives 0xFF, 300 (0x012C) gives 0x2C, 0x01, and
    // 600 (0x0258) gives 0x58, 0x02.
    QTest::newRow("delay 255") << true << "255"
                               << "300" << false << "600" << QString()
                               << QByteArray("\x01\xFF\x2C\x01\x00\x58\x02", 7);
    // Fields switched off are not checked; what they hold is written only
    // when it is a number within range, else the value read stays.
    QTest::newRow("switched off, garbage kept out")
        << false << "abc"
        << "99999" << false << "x" << QString() << QByteArray("\x00\x1E\x2C\x01\x00\x58\x02", 7);
    // 45 is 0x2D and 700 is 0x02BC, giving 0xBC, 0x02, even though both switches are off.
    QTest::newRow("switched off, valid number taken")
        << false << "45"
        << "300" << false << "700" << QString() << QByteArray("\x00\x2D\x2C\x01\x00\xBC\x02", 7);
}

void BatteryDialogsTest::configurationChecks()
{
    QFETCH(bool, shutdown);
    QFETCH(QString, shutdownDelay);
    QFETCH(QString, batteryOffDelay);
    QFETCH(bool, boot);
    QFETCH(QString, bootTimeout);
    QFETCH(QString, message);
    QFETCH(QByteArray, written);
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    Config dialog;
    QVERIFY(dialog.initialise());
    // Both radio buttons are clicked explicitly, so the row decides each switch whatever the
    // profile read.
    dialog.item<QAbstractButton>(shutdown ? Config::IDC_SHUTDOWN_ENABLE : Config::IDC_SHUTDOWN_DISABLE)
        ->click();
    dialog.item<QAbstractButton>(boot ? Config::IDC_BOOT_ENABLE : Config::IDC_BOOT_DISABLE)->click();
    dialog.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)->setText(shutdownDelay);
    dialog.item<QLineEdit>(Config::IDC_BATTERY_OFF_DELAY)->setText(batteryOffDelay);
    dialog.item<QLineEdit>(Config::IDC_BOOT_TIMEOUT)->setText(bootTimeout);
    dialog.button(Config::IDC_APPLY)->click();
    const sim::BatteryState after = battery(bmc);
    // A failed check shows a warning, leaves the dialog open and writes nothing to the controller.
    if (!message.isEmpty()) {
        QCOMPARE(env.messages.texts(), QStringList{message});
        QCOMPARE(env.messages.shown[0].icon, MsgIcon::Warning);
        QVERIFY(!dialog.ended());
        QCOMPARE(after.configWrites, 0);
        return;
    }
    QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
    QCOMPARE(after.configWrites, 1);
    // The seven config bytes are compared as raw bytes against the row's expectation.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(after.config.data()), 7), written);
}

// A confirmation answered Cancel, and a write that fails, both leave the dialog open.
void BatteryDialogsTest::configurationCancelAndFailure()
{
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    Config dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)->setText(QStringLiteral("60"));
    // One answer is queued: the first confirmation gets Cancel, so nothing is written.
    env.messages.answers = {IDCANCEL};
    dialog.button(Config::IDC_APPLY)->click();
    QCOMPARE(battery(bmc).configWrites, 0);
    QVERIFY(!dialog.ended());

    // Every request with this netfn and command is answered with completion code 0xC1. This makes
    // the second Apply fail after its confirmation.
    sim::Fault fault;
    fault.netfn = 0x3E;
    fault.command = 0xAB;
    fault.completionCode = 0xC1;
    fault.times = -1;
    bmc.addFault(fault);
    dialog.button(Config::IDC_APPLY)->click();
    // The question appears once per Apply, and only the second one is followed by the failure
    // message.
    QCOMPARE(env.messages.texts(), (QStringList{"Apply Configuration?", "Apply Configuration?",
                                                "Failed to apply Battery Information."}));
    QVERIFY(!dialog.ended());
    // A failed write leaves the dialog's config as read: "30", not the "60" typed.
    QCOMPARE(QString::fromLatin1(dialog.config().shutdownDelay),
             QStringLiteral("30"));  // still what was read
}

// Stored config with first byte 0x02 shows shutdown disabled and its delay field disabled.
// "Default" then restores enabled shutdown, disabled boot and 30, 300 and 600 in the fields only.
void BatteryDialogsTest::configurationDefaults()
{
    AppEnvironment env;
    sim::Bmc& bmc = batteryBmc(env);
    withBattery(bmc,
                [](sim::BatteryState& state) { state.config = {0x02, 5, 0x10, 0x00, 0x00, 0x20, 0x00}; });
    Config dialog;
    QVERIFY(dialog.initialise());
    QVERIFY(dialog.item<QAbstractButton>(Config::IDC_SHUTDOWN_DISABLE)->isChecked());
    QVERIFY(!dialog.item<QWidget>(Config::IDC_SHUTDOWN_DELAY)->isEnabled());
    dialog.button(Config::IDC_DEFAULT)->click();
    QVERIFY(dialog.item<QAbstractButton>(Config::IDC_SHUTDOWN_ENABLE)->isChecked());
    QVERIFY(dialog.item<QWidget>(Config::IDC_SHUTDOWN_DELAY)->isEnabled());
    QVERIFY(dialog.item<QAbstractButton>(Config::IDC_BOOT_DISABLE)->isChecked());
    QCOMPARE(dialog.item<QLineEdit>(Config::IDC_SHUTDOWN_DELAY)->text(), QStringLiteral("30"));
    QCOMPARE(dialog.item<QLineEdit>(Config::IDC_BATTERY_OFF_DELAY)->text(), QStringLiteral("300"));
    QCOMPARE(dialog.item<QLineEdit>(Config::IDC_BOOT_TIMEOUT)->text(), QStringLiteral("600"));
    // "Default" changes only the dialog's fields; nothing is written until Apply.
    QCOMPARE(battery(bmc).configWrites, 0);
}

REGISTER_APP_TEST(BatteryDialogsTest);
#include "battery_dialogs_test.moc"
