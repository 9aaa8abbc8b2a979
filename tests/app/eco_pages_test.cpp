// The ECO pages over the simulated Node Manager and the Pesca power capping
// section: what they show, the range rules of the thresholds Pa and Pn with
// the checks and their messages, absent policies, what they store and write,
// "Default Value", and "ECO Info." with its failures.
#include <QAbstractButton>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../../sim/src/command_table.h"
#include "../../sim/src/node_manager.h"
#include "pages/eco_page.h"
#include "pages/eco_pesca_page.h"
#include "pages/page_base.h"
#include "settings_fixture.h"

using namespace settings_test;
using Eco = CQm3BmcEcoPage;
using Pesca = CQm3BmcEcoPescaPage;

namespace {

// Runs `change` on the Node Manager extension of the simulated BMC's Default module, inside
// `withModuleState`, so every policy and reference edit in these tests goes through the BMC's own
// state access and not a copy.
void withNodeManager(sim::Bmc& bmc, const std::function<void(sim::NodeManagerState&)>& change)
{
    bmc.withModuleState(sim::Module::Default,
                        [&](sim::ModuleState& state) { change(state.ext<sim::NodeManagerState>()); });
}

// Policies 1 (Pa 400 W, 10 s, shutdown) and 2 (Pn 350 W, 20 s) enabled; the
// range is 150 to 450 W (the reference power), 15 cores may be disabled.
void enabledPolicies(sim::NodeManagerState& nm)
{
    // Limits are in watts and correction times in milliseconds, so the 10000 here shows on the
    // page as "10" seconds, as `ecoPageShowsThePolicies` expects.
    nm.policies[1] = sim::NmPolicy{true, 0x50, 0x03, 400, 10000, 0, 60};
    nm.policies[2] = sim::NmPolicy{true, 0x30, 0x01, 350, 20000, 0, 60};
}

// Fields that can be edited are read as a `QLineEdit` and all others as a `QLabel`, so one helper
// serves thresholds and range captions alike; an id that is neither has no fallback.
QString text(const CPageBase& page, int id)
{
    if (const auto* edit = page.item<QLineEdit>(id)) {
        return edit->text();
    }
    return page.item<QLabel>(id)->text();
}

// `setText` only replaces the field's content; the page reads the text back when it is
// deactivated, and that is where the tests look for the checks.
void type(CPageBase& page, int id, const QString& value)
{
    page.item<QLineEdit>(id)->setText(value);
}

// Uses `click()` rather than `setChecked()` so the page's own handlers run and switch the
// dependent rows. It clicks only when the state differs, because a click always toggles and
// calling with the current state would otherwise invert it.
void tick(CPageBase& page, int id, bool on)
{
    auto* box = page.item<QAbstractButton>(id);
    if (box->isChecked() != on) {
        box->click();
    }
}

// In Qt, `isEnabled()` is false when the widget or any of its parents is disabled, so this also
// reports rows that a mode switched off through their container.
bool rowEnabled(const CPageBase& page, int id)
{
    return page.item<QWidget>(id)->isEnabled();
}

// Parses BMC document 82 and returns its "POWERCAPPING" object. With Qt, unparsable JSON or a
// missing key yields an empty object, and lookups on it then read as 0.
QJsonObject powerCapping(sim::Bmc& bmc)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(82)))
        .object()["POWERCAPPING"]
        .toObject();
}

// A Pesca BMC whose reference power is 300 to 1000 W (its section holds Pa
// 420 W with the proactive mode on, Pn 400 W with the alert mode off).
void pescaReference(sim::Bmc& bmc)
{
    // Each reference power is stored as two bytes, low byte first: 0xE8 + 0x03 × 256 = 1000 W and
    // 0x2C + 0x01 × 256 = 300 W.
    withNodeManager(bmc, [](sim::NodeManagerState& nm) {
        nm.referenceData[6] = 0xE8;  // 1000 W
        nm.referenceData[7] = 0x03;
        nm.referenceData[12] = 0x2C;  // 300 W
        nm.referenceData[13] = 0x01;
    });
}

// The warning the pages show when a stored threshold lies outside the reference range. Tests
// compare it to the shown text exactly, so it must match the page's wording character for
// character.
const QString k6269 = QStringLiteral(
    "The reference power consumption information was updated due to the system configuration was "
    "changed, and the Power Threshold value gets out of range, So, the power capping function may not "
    "work as expected.");

}  // namespace

// QtTest runs the private slots in declaration order. Each slot with a `_data` companion runs once
// per row that the companion adds.
class EcoPagesTest : public QObject {
    Q_OBJECT
private slots:
    void ecoPageShowsThePolicies();
    void thresholdRules_data();
    void thresholdRules();
    void refusedPageStoresNothing();
    void storedThresholdOutOfRangeWarns();
    void absentPolicies();
    void noBootTimeConfiguration();
    void defaultValue();
    void ecoInfo();
    void sheetHoldsTheEcoPage();
    void pescaPageChecks_data();
    void pescaPageChecks();
    void pescaValuesWrittenAndReadBack();
    void pescaWithoutAlertMode();
    void pescaEcoInfo();
};

void EcoPagesTest::ecoPageShowsThePolicies()
{
    Server server("standard");
    withNodeManager(server.bmc(), enabledPolicies);
    // Settings are read only after the Node Manager has been changed, so the page shows the
    // policies set just above.
    server.readSettings();
    Eco page;
    page.activate();
    // Both stored thresholds lie inside the reference range, so activating the page raises no
    // warning.
    QVERIFY(server.env.messages.shown.empty());
    QCOMPARE(page.caption(), QStringLiteral("ECO"));
    QVERIFY(page.item<QAbstractButton>(Eco::IDC_AGGRESSIVE)->isChecked());
    QCOMPARE(text(page, Eco::IDC_PA), QStringLiteral("400"));
    QCOMPARE(text(page, Eco::IDC_PA_TIME), QStringLiteral("10"));
    QVERIFY(page.item<QAbstractButton>(Eco::IDC_SHUTDOWN)->isChecked());
    QVERIFY(page.item<QAbstractButton>(Eco::IDC_NON_AGGRESSIVE)->isChecked());
    QCOMPARE(text(page, Eco::IDC_PN), QStringLiteral("350"));
    QCOMPARE(text(page, Eco::IDC_PN_TIME), QStringLiteral("20"));
    QVERIFY(!page.item<QAbstractButton>(Eco::IDC_SAFE)->isChecked());
    QVERIFY(!page.item<QAbstractButton>(Eco::IDC_BOOT)->isChecked());
    QVERIFY(page.item<QRadioButton>(Eco::IDC_POWER_SAVING)->isChecked());
    QCOMPARE(text(page, Eco::IDC_CORES), QStringLiteral("0"));
    QCOMPARE(text(page, Eco::IDC_CORES_RANGE), QStringLiteral("(0 - 15)"));
    QCOMPARE(text(page, Eco::IDC_PA_TIME_RANGE), QStringLiteral("(1 - 600)"));
    // Each threshold's range follows the other's value.
    QCOMPARE(text(page, Eco::IDC_PA_RANGE), QStringLiteral("(350 - 450)"));
    QCOMPARE(text(page, Eco::IDC_PN_RANGE), QStringLiteral("(150 - 400)"));

    // Each mode switches its own rows.
    QVERIFY(rowEnabled(page, Eco::IDC_PA) && rowEnabled(page, Eco::IDC_SHUTDOWN));
    // Boot Time Configuration is off in `enabledPolicies`, so the cores field and the performance
    // choice start disabled.
    QVERIFY(!rowEnabled(page, Eco::IDC_CORES) && !rowEnabled(page, Eco::IDC_PERFORMANCE));
    tick(page, Eco::IDC_AGGRESSIVE, false);
    tick(page, Eco::IDC_BOOT, true);
    for (int id : {int(Eco::IDC_PA), int(Eco::IDC_PA_TIME), int(Eco::IDC_SHUTDOWN)}) {
        QVERIFY(!rowEnabled(page, id));
    }
    QVERIFY(rowEnabled(page, Eco::IDC_PN) && rowEnabled(page, Eco::IDC_CORES));
    QVERIFY(rowEnabled(page, Eco::IDC_POWER_SAVING));
    QCOMPARE(text(page, Eco::IDC_PN_RANGE), QStringLiteral("(150 - 450)"));

    // The information icons explain the modes, sooner and longer than other tips.
    const struct {
        int icon;
        const char* starts;
    } tips[] = {{Eco::IDC_INFO_AGGRESSIVE, "Aggressive Mode brings"},
                {Eco::IDC_INFO_NON_AGGRESSIVE, "Non-Aggressive Mode brings"},
                {Eco::IDC_INFO_SAFE, "Safe Power Capping function"},
                {Eco::IDC_INFO_BOOT, "Boot Time Configuration can"}};
    for (const auto& tip : tips) {
        auto* icon = page.item<QLabel>(tip.icon);
        const auto* info = icon->findChild<eco_pages::InfoTip*>();
        QVERIFY(info != nullptr);
        QVERIFY2(info->text().startsWith(QString::fromLatin1(tip.starts)), qPrintable(info->text()));
        // 30000 ms keeps the tip open and a 100 ms delay opens it; the rich text is laid out 400
        // pixels wide.
        QCOMPARE(icon->toolTipDuration(), 30000);
        QCOMPARE(info->delay().interval(), 100);
        QVERIFY(info->richText().contains(QStringLiteral("width=\"400\"")));
    }
}

void EcoPagesTest::thresholdRules_data()
{
    // Both modes are on unless a column says otherwise; the range is 150 to
    // 450 W; correction times 1 to 600 s; 0 to 15 cores.
    QTest::addColumn<bool>("aggressive");
    QTest::addColumn<bool>("nonAggressive");
    QTest::addColumn<QString>("pa");
    QTest::addColumn<QString>("pn");
    QTest::addColumn<QString>("paTime");
    QTest::addColumn<QString>("cores");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    // `%1` is filled with the range the check actually used, which moves with the other threshold.
    // For example, with Pn 301 the Pa message reads "(301 - 450)".
    const QString pa = "Power Threshold(Pa) must be specified with half-size numeric %1 [W].";
    const QString pn = "Power Threshold(Pn) must be specified with half-size numeric %1 [W].";
    const QString time = "Correction time limit must be specified with half-size numeric (1 - 600).";
    const QString cores = "Disable CPU Cores must be specified with half-size numeric (0 - 15).";
    // One case a line.
    // clang-format off
    QTest::newRow("both within") << true << true << "450" << "150" << "600" << "15" << "";
    QTest::newRow("Pa equal to Pn") << true << true << "300" << "300" << "1" << "0" << "";
    // Pa must not be below Pn while both modes are on: Pn 301 raises Pa's lower bound to 301, so
    // 300 is refused.
    QTest::newRow("Pa below Pn") << true << true << "300" << "301" << "10" << "0" << pa.arg("(301 - 450)");
    QTest::newRow("Pa above the range") << true << true << "451" << "150" << "10" << "0" << pa.arg("(150 - 450)");
    // With Non-Aggressive Mode off, Pn 100 is neither checked nor used as a bound, so Pa falls
    // back to 150 to 450 and 149 is refused on the reference bound.
    QTest::newRow("Pa alone below the range")
        << true << false << "149" << "100" << "10" << "0" << pa.arg("(150 - 450)");
    // A letter O in place of a zero is not a digit, and the empty and signed rows show that
    // anything other than plain digits is refused.
    QTest::newRow("Pa not digits") << true << true << "4O0" << "300" << "10" << "0" << pa.arg("(300 - 450)");
    QTest::newRow("Pa empty") << true << true << "" << "300" << "10" << "0" << pa.arg("(300 - 450)");
    QTest::newRow("Pa signed") << true << false << "+400" << "300" << "10" << "0" << pa.arg("(150 - 450)");
    // Pn's range is 150 up to Pa (400), so 149 fails on the lower bound.
    QTest::newRow("Pn below the range") << true << true << "400" << "149" << "10" << "0" << pn.arg("(150 - 400)");
    QTest::newRow("Pn alone up to U") << false << true << "200" << "450" << "10" << "0" << "";
    QTest::newRow("Pn alone above U") << false << true << "200" << "451" << "10" << "0" << pn.arg("(150 - 450)");
    // With both modes off, Pa, Pn and the correction time are not validated at all; only the cores
    // field, ticked on in every row, is still checked.
    QTest::newRow("mode off: not checked") << false << false << "x" << "" << "0" << "0" << "";
    QTest::newRow("correction time 0") << true << true << "400" << "300" << "0" << "0" << time;
    QTest::newRow("correction time 601") << true << true << "400" << "300" << "601" << "0" << time;
    QTest::newRow("correction time empty") << true << true << "400" << "300" << "" << "0" << time;
    // 15 is the last core that may be disabled, so 16 is refused, and an empty cores field is
    // refused the same way.
    QTest::newRow("cores beyond the CPU") << true << true << "400" << "300" << "10" << "16" << cores;
    QTest::newRow("cores empty") << true << true << "400" << "300" << "10" << "" << cores;
    // clang-format on
}

void EcoPagesTest::thresholdRules()
{
    QFETCH(bool, aggressive);
    QFETCH(bool, nonAggressive);
    QFETCH(QString, refusal);
    Server server("standard");
    server.readSettings();
    Eco page;
    page.activate();
    // The mode and boot boxes are set before any values are typed, so the checks run against the
    // rows those boxes enable. Boot is always on so that the cores field is always validated.
    tick(page, Eco::IDC_AGGRESSIVE, aggressive);
    tick(page, Eco::IDC_NON_AGGRESSIVE, nonAggressive);
    tick(page, Eco::IDC_BOOT, true);
    QFETCH(QString, pa);
    QFETCH(QString, pn);
    QFETCH(QString, paTime);
    QFETCH(QString, cores);
    type(page, Eco::IDC_PA, pa);
    type(page, Eco::IDC_PN, pn);
    type(page, Eco::IDC_PA_TIME, paTime);
    type(page, Eco::IDC_CORES, cores);
    // `deactivate()` returns false when a check refuses the page. The second comparison proves
    // that exactly one message, the first failing rule's, is shown.
    QCOMPARE(page.deactivate(), refusal.isEmpty());
    QCOMPARE(server.env.messages.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
}

void EcoPagesTest::refusedPageStoresNothing()
{
    Server server("standard");
    withNodeManager(server.bmc(), enabledPolicies);
    server.readSettings();
    // A copy of the record taken before editing, so the `memcmp` below can prove that a refused
    // page leaves every byte unchanged.
    const NodeManagerPowerInfo before = settingsState().nodeManagerPower;
    Eco page;
    page.activate();
    type(page, Eco::IDC_PA, "420");
    // Pa 420 is inside 350 to 450, so the refusal comes only from Pn's correction time, which is
    // above 600.
    type(page, Eco::IDC_PN_TIME, "700");
    tick(page, Eco::IDC_SHUTDOWN, false);
    QVERIFY(!page.deactivate());
    QCOMPARE(std::memcmp(&before, &settingsState().nodeManagerPower, sizeof(before)), 0);

    // Right, the fields go into the record; the write creates what it says.
    type(page, Eco::IDC_PN_TIME, "30");
    tick(page, Eco::IDC_BOOT, true);
    page.item<QRadioButton>(Eco::IDC_PERFORMANCE)->click();
    type(page, Eco::IDC_CORES, "3");
    // All values are within range now, so the page accepts and copies them into `nodeManagerPower`
    // as text and flags.
    QVERIFY(page.deactivate());
    const NodeManagerPowerInfo& power = settingsState().nodeManagerPower;
    QCOMPARE(QString::fromLatin1(power.paLimit), QStringLiteral("420"));
    QCOMPARE(QString::fromLatin1(power.pnTime), QStringLiteral("30"));
    QCOMPARE(power.paShutdown, 0);
    QCOMPARE(power.bootState, 0);
    QCOMPARE(power.bootMode, 0);
    QCOMPARE(QString::fromLatin1(power.bootCores), QStringLiteral("3"));
    WriteSettingsJob write;
    // The write runs on the core job queue, like the application's own writes, before the
    // simulated BMC is inspected.
    coreJobs().call([&write] { write.run(); });
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) {
        QCOMPARE(nm.policies[1].limit, uint16_t{420});
        // Unticking shutdown changes policy 1's action byte from the 0x03 set in `enabledPolicies`
        // to 0x01.
        QCOMPARE(nm.policies[1].actions, uint8_t{0x01});
        QCOMPARE(nm.policies[2].correctionMs, uint32_t{30000});
        QVERIFY(nm.policies[3].enabled);
        // Switching boot on creates policy 3 at the Node Manager. For 3 cores the test expects a
        // limit of 3 × 2 + 1 = 7.
        QCOMPARE(nm.policies[3].limit, uint16_t{3 * 2 + 1});
    });
}

void EcoPagesTest::storedThresholdOutOfRangeWarns()
{
    Server server("standard");
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) {
        enabledPolicies(nm);
        // 500 W exceeds the reference maximum of 450 W, so the stored Pa lies outside the range
        // the page allows.
        nm.policies[1].limit = 500;  // above the reference power now
    });
    server.readSettings();
    Eco page;
    page.activate();
    QCOMPARE(server.env.messages.texts(), QStringList{k6269});
    // `shown[0]` is the first and only message, since nothing was shown before the page was
    // activated.
    QCOMPARE(server.env.messages.shown[0].icon, MsgIcon::Warning);
    page.activate();  // shown again: no second warning
    QCOMPARE(server.env.messages.shown.size(), size_t{1});
}

void EcoPagesTest::absentPolicies()
{
    Server server("standard");
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) {
        // Erasing policies 1 and 3 leaves policy 2 from the standard server, which still supplies
        // Pn.
        nm.policies.erase(1);
        nm.policies.erase(3);
    });
    server.readSettings();
    // Missing policies do not make `ecoStatus` an error; the test expects 0 and not the -1 seen
    // when the reference power cannot be read.
    QCOMPARE(settingsState().ecoStatus, 0);
    Eco page;
    page.activate();
    QVERIFY(server.env.messages.shown.empty());
    QVERIFY(!page.item<QAbstractButton>(Eco::IDC_AGGRESSIVE)->isChecked());
    QVERIFY(!page.item<QAbstractButton>(Eco::IDC_SHUTDOWN)->isChecked());
    QVERIFY(!page.item<QAbstractButton>(Eco::IDC_BOOT)->isChecked());
    for (int id : {int(Eco::IDC_PA), int(Eco::IDC_PA_TIME), int(Eco::IDC_CORES)}) {
        QCOMPARE(text(page, id), QString());  // not the record's "-1"
        QVERIFY(!rowEnabled(page, id));
    }
    // Pn 350 comes from the standard server's own policy 2, because `enabledPolicies` is not
    // applied in this test.
    QCOMPARE(text(page, Eco::IDC_PN), QStringLiteral("350"));

    // Left as they are, both stay absent at the Node Manager.
    QVERIFY(page.deactivate());
    // -1 in `paShutdown` marks policy 1 as absent in the record, and the write below creates
    // neither absent policy.
    QCOMPARE(settingsState().nodeManagerPower.paShutdown, -1);
    WriteSettingsJob write;
    coreJobs().call([&write] { write.run(); });
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) {
        QVERIFY(nm.policies.count(1) == 0);
        QVERIFY(nm.policies.count(3) == 0);
    });

    // Switched on with its values, policy 1 is created.
    tick(page, Eco::IDC_AGGRESSIVE, true);
    // Switching Aggressive Mode on with the empty Pa field is refused by the Pa threshold check,
    // so Pa has to be filled in first.
    QVERIFY(!page.deactivate());
    QVERIFY(server.env.messages.texts().back().startsWith("Power Threshold(Pa) must be"));
    type(page, Eco::IDC_PA, "380");
    type(page, Eco::IDC_PA_TIME, "5");
    QVERIFY(page.deactivate());
    // The same job object is run a second time; the write picks up the newly accepted record.
    coreJobs().call([&write] { write.run(); });
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) {
        QVERIFY(nm.policies.count(1) == 1);
        QVERIFY(nm.policies[1].enabled);
        QCOMPARE(nm.policies[1].limit, uint16_t{380});
        // 5 seconds typed on the page is written as 5000 ms.
        QCOMPARE(nm.policies[1].correctionMs, uint32_t{5000});
    });
}

void EcoPagesTest::noBootTimeConfiguration()
{
    Server server("standard");
    withNodeManager(server.bmc(), [](sim::NodeManagerState& nm) { nm.bootTimeSupported = false; });
    server.readSettings();
    QCOMPARE(settingsState().bootTimeConfigSupported, 0);
    Eco page;
    page.activate();
    // `show()` is needed because Qt's `isVisible()` stays false until the top-level widget is
    // shown, whatever the group's own state.
    page.show();
    QVERIFY(!page.item<QGroupBox>(Eco::IDC_BOOT_GROUP)->isVisible());
    QVERIFY(page.item<QGroupBox>(Eco::IDC_SAFE_GROUP)->isVisible());
    QVERIFY(page.deactivate());
    // With the boot group hidden, the cores text is stored empty rather than as any default.
    QCOMPARE(QString::fromLatin1(settingsState().nodeManagerPower.bootCores), QString());
}

void EcoPagesTest::defaultValue()
{
    {
        Server server("standard");
        withNodeManager(server.bmc(), enabledPolicies);
        server.readSettings();
        Eco page;
        // Before `activate()` the page has loaded no settings, so "Default Value" leaves the
        // fields empty.
        page.defaultValues();  // not shown yet: nothing changes
        QCOMPARE(text(page, Eco::IDC_PA), QString());
        page.activate();
        page.defaultValues();
        // The defaults are the reference bounds, Pa at U (450) and Pn at L (150), with 10 s
        // correction times.
        QCOMPARE(text(page, Eco::IDC_PA), QStringLiteral("450"));
        QCOMPARE(text(page, Eco::IDC_PN), QStringLiteral("150"));
        QCOMPARE(text(page, Eco::IDC_PA_TIME), QStringLiteral("10"));
        QCOMPARE(text(page, Eco::IDC_PN_TIME), QStringLiteral("10"));
        // Pa at U and Pn at L: each leaves the other its whole range.
        QCOMPARE(text(page, Eco::IDC_PA_RANGE), QStringLiteral("(150 - 450)"));
        QCOMPARE(text(page, Eco::IDC_PN_RANGE), QStringLiteral("(150 - 450)"));
        QVERIFY(page.deactivate());
    }
    // The Pesca server reads its thresholds from section data and not from Node Manager policies.
    // Its defaults follow the same rule: Pa at U (1000) and Pn at L (300).
    Server pesca("pesca", "0700");
    pescaReference(pesca.bmc());
    pesca.readSettings();
    Pesca capping;
    capping.activate();
    capping.defaultValues();
    QCOMPARE(text(capping, Pesca::IDC_PA), QStringLiteral("1000"));
    QCOMPARE(text(capping, Pesca::IDC_PN), QStringLiteral("300"));
    QCOMPARE(text(capping, Pesca::IDC_TIME), QStringLiteral("10"));
}

void EcoPagesTest::ecoInfo()
{
    Server server("standard");
    server.readSettings();
    Eco page;
    page.activate();
    page.item<QPushButton>(Eco::IDC_ECO_INFO)->click();
    // While memory throttling is supported, the button opens the dialog variant that includes it;
    // clearing the flag in the settings state selects the plain dialog.
    QCOMPARE(server.env.modals.shown, std::vector<std::string>{"CQm3BmcEcoInfoMemThrDlg"});
    settingsState().memoryThrottlingSupported = 0;
    page.item<QPushButton>(Eco::IDC_ECO_INFO)->click();
    QCOMPARE(server.env.modals.shown.back(), std::string("CQm3BmcEcoInfoDlg"));

    // The management engine's health cannot be read: no statistics, no dialog.
    server.bmc().addFault(answer(0x3E, 0xC7, 0xC1));
    page.item<QPushButton>(Eco::IDC_ECO_INFO)->click();
    QCOMPARE(server.env.modals.shown.size(), size_t{2});
    QCOMPARE(server.env.messages.texts(),
             QStringList{"The Management Engine information could not be obtained."});
    QCOMPARE(server.env.messages.shown[0].icon, MsgIcon::Warning);
    // The log text is matched exactly as the code writes it.
    QVERIFY(server.env.logHas("get_NodeManagerStatus eroor"));
}

void EcoPagesTest::sheetHoldsTheEcoPage()
{
    // Lists the classes of registered settings pages whose `shown` predicate is absent or returns
    // true, keeping only names containing "Eco". At most one ECO page is expected at a time.
    const auto classes = [] {
        QStringList names;
        for (const SettingsPageEntry& entry : dialogRegistry().pages()) {
            if (!entry.shown || entry.shown()) {
                names << QString::fromStdString(entry.className);
            }
        }
        return names.filter("Eco");
    };
    {
        Server server("standard");
        server.readSettings();
        QCOMPARE(classes(), QStringList{"CQm3BmcEcoPage"});
        // Without the Node Manager there is no ECO page.
        appFlags().nodeManagerSupported = 0;
        QCOMPARE(classes(), QStringList{});
    }
    {
        Server server("standard");
        // When the reference power cannot be read, `ecoStatus` becomes -1 and the ECO page is left
        // out of the sheet.
        server.bmc().addFault(answer(0x3E, 0x2E, 0xC1));  // no reference power
        server.readSettings();
        QCOMPARE(settingsState().ecoStatus, -1);
        QCOMPARE(classes(), QStringList{});
    }
    {
        Server server("pesca", "0700");
        server.readSettings();
        // A Pesca server shows the Pesca variant in place of the Node Manager page.
        QCOMPARE(classes(), QStringList{"CQm3BmcEcoPescaPage"});
    }
}

void EcoPagesTest::pescaPageChecks_data()
{
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("pa");
    QTest::addColumn<QString>("pn");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("refusal");
    const QString pa = "Power Threshold(Pa) must be specified with half-size numeric %1 [W].";
    const QString pn = "Power Threshold(Pn) must be specified with half-size numeric %1 [W].";
    const QString time = "Correction time limit must be specified with half-size numeric (1 - 600).";
    // One case a line.
    // clang-format off
    QTest::newRow("within the range") << false << "800" << "700" << "60" << "";
    QTest::newRow("Pa up to U") << false << "1000" << "700" << "60" << "";
    // Without alert mode, Pa's range is the whole reference range: 300 to 1000.
    QTest::newRow("Pa above U") << false << "1001" << "700" << "60" << pa.arg("(300 - 1000)");
    QTest::newRow("Pa below L") << false << "299" << "700" << "60" << pa.arg("(300 - 1000)");
    QTest::newRow("alert off: Pn not checked") << false << "800" << "9999" << "0" << "";
    // With alert mode on, Pn raises Pa's lower bound, so Pa 800 against Pn 801 is refused with the
    // range "(801 - 1000)".
    QTest::newRow("alert: Pa below Pn") << true << "800" << "801" << "60" << pa.arg("(801 - 1000)");
    // Pn's range is L up to Pa, here 300 to 800, so 299 is refused.
    QTest::newRow("alert: Pn below L") << true << "800" << "299" << "60" << pn.arg("(300 - 800)");
    QTest::newRow("alert: Pn equal to Pa") << true << "800" << "800" << "60" << "";
    QTest::newRow("alert: time 0") << true << "800" << "700" << "0" << time;
    QTest::newRow("alert: time 601") << true << "800" << "700" << "601" << time;
    // clang-format on
}

void EcoPagesTest::pescaPageChecks()
{
    QFETCH(bool, alert);
    QFETCH(QString, refusal);
    Server server("pesca", "0700");
    pescaReference(server.bmc());
    server.readSettings();
    Pesca page;
    page.activate();
    QVERIFY(server.env.messages.shown.empty());
    QCOMPARE(page.caption(), QStringLiteral("ECO"));
    tick(page, Pesca::IDC_ALERT, alert);
    // The alert box enables the Pn and correction time rows together.
    QCOMPARE(rowEnabled(page, Pesca::IDC_PN), alert);
    QCOMPARE(rowEnabled(page, Pesca::IDC_TIME), alert);
    QFETCH(QString, pa);
    QFETCH(QString, pn);
    QFETCH(QString, time);
    type(page, Pesca::IDC_PA, pa);
    type(page, Pesca::IDC_PN, pn);
    type(page, Pesca::IDC_TIME, time);
    QCOMPARE(page.deactivate(), refusal.isEmpty());
    QCOMPARE(server.env.messages.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
}

void EcoPagesTest::pescaValuesWrittenAndReadBack()
{
    Server server("pesca", "0700");
    pescaReference(server.bmc());
    server.readSettings();
    {
        Pesca page;
        page.activate();
        QVERIFY(page.item<QAbstractButton>(Pesca::IDC_PROACTIVE)->isChecked());
        QVERIFY(!page.item<QAbstractButton>(Pesca::IDC_ALERT)->isChecked());
        QCOMPARE(text(page, Pesca::IDC_PA), QStringLiteral("420"));
        QCOMPARE(text(page, Pesca::IDC_PA_RANGE), QStringLiteral("(300 - 1000)"));
        // Pn's upper bound follows Pa (420) even while alert mode is off.
        QCOMPARE(text(page, Pesca::IDC_PN_RANGE), QStringLiteral("(300 - 420)"));
        QCOMPARE(text(page, Pesca::IDC_TIME_RANGE), QStringLiteral("(1 - 600)"));
        QVERIFY(text(page, Pesca::IDC_PROACTIVE_NOTE).startsWith("*This mode is available"));
        tick(page, Pesca::IDC_ALERT, true);
        type(page, Pesca::IDC_PA, "900");
        type(page, Pesca::IDC_PN, "500");
        type(page, Pesca::IDC_TIME, "120");
        // A scope ends the first page before the write, so the read-back below uses a new page.
        QVERIFY(page.deactivate());
    }
    WriteSettingsJob write;
    coreJobs().call([&write] { write.run(); });
    const QJsonObject written = powerCapping(server.bmc());
    QCOMPARE(written["PAPOWERCAPVALUE"].toInt(), 900);
    QCOMPARE(written["ALERTMODE"].toInt(), 1);
    QCOMPARE(written["PNPOWERCAPVALUE"].toInt(), 500);
    QCOMPARE(written["CORRECTIONTIMELIMIT"].toInt(), 120);
    // CURRENTPOWERVALUE is not typed on the page, yet the written section still carries 412.
    QCOMPARE(written["CURRENTPOWERVALUE"].toInt(), 412);

    // The section cache is cleared so that the second read takes the values the write just stored
    // at the BMC.
    clearSectionData();
    server.readSettings();
    Pesca again;
    again.activate();
    QVERIFY(again.item<QAbstractButton>(Pesca::IDC_ALERT)->isChecked());
    QCOMPARE(text(again, Pesca::IDC_PA), QStringLiteral("900"));
    QCOMPARE(text(again, Pesca::IDC_PN), QStringLiteral("500"));
    QCOMPARE(text(again, Pesca::IDC_TIME), QStringLiteral("120"));
    // With alert mode now on, the stored Pn (500) becomes Pa's lower bound.
    QCOMPARE(text(again, Pesca::IDC_PA_RANGE), QStringLiteral("(500 - 1000)"));
}

void EcoPagesTest::pescaWithoutAlertMode()
{
    {
        Server server("pesca", "0700");
        pescaReference(server.bmc());
        // This document leaves proactive mode off, says alert mode is unsupported, and holds Pa
        // 1200 above U and Pn 250 below L.
        server.bmc().setDocument(82, R"({ "POWERCAPPING" : { "CURRENTPOWERVALUE" : 412, "PROACTIVEMODE" : 0,
        "PAPOWERCAPVALUE" : 1200, "ALERTMODESUPPORT" : 0, "ALERTMODE" : 1, "PNPOWERCAPVALUE" : 250,
        "CORRECTIONTIMELIMIT" : 0 } })");
        server.readSettings();
        Pesca page;
        page.activate();
        // Proactive mode off: the stored 1200 W is no concern.
        QVERIFY(server.env.messages.shown.empty());
        // Because ALERTMODESUPPORT is 0, the alert box cannot be changed.
        QVERIFY(!page.item<QWidget>(Pesca::IDC_ALERT)->isEnabled());
        QVERIFY(!rowEnabled(page, Pesca::IDC_PN));
        // Pn counts for nothing: Pa's range is the whole reference range.
        QCOMPARE(text(page, Pesca::IDC_PA_RANGE), QStringLiteral("(300 - 1000)"));
        tick(page, Pesca::IDC_PROACTIVE, true);
        // Turning proactive mode on brings the stored 1200 W under the Pa check, so the page is
        // refused until Pa is changed.
        QVERIFY(!page.deactivate());  // 1200 W is above the range
        type(page, Pesca::IDC_PA, "600");
        QVERIFY(page.deactivate());
        WriteSettingsJob write;
        coreJobs().call([&write] { write.run(); });
        const QJsonObject written = powerCapping(server.bmc());
        QCOMPARE(written["PROACTIVEMODE"].toInt(), 1);
        QCOMPARE(written["PAPOWERCAPVALUE"].toInt(), 600);
        // The alert mode's values go back as read.
        QCOMPARE(written["ALERTMODE"].toInt(), 1);
        QCOMPARE(written["PNPOWERCAPVALUE"].toInt(), 250);
        // The Pn and time values are written back unchecked, even though 250 is below L and 0 is
        // below the 1 s minimum.
        QCOMPARE(written["CORRECTIONTIMELIMIT"].toInt(), 0);
    }

    // A stored threshold outside the reference range is warned about.
    Server outside("pesca", "0700");  // 420 W proactive, reference 150 to 400 W
    withNodeManager(outside.bmc(), [](sim::NodeManagerState& nm) {
        // Only the maximum is lowered, to 0x90 + 0x01 × 256 = 400 W, so the section's Pa 420 with
        // proactive mode on exceeds it.
        nm.referenceData[6] = 0x90;  // 400 W
        nm.referenceData[7] = 0x01;
    });
    outside.readSettings();
    Pesca warned;
    warned.activate();
    QCOMPARE(outside.env.messages.texts(), QStringList{k6269});
}

void EcoPagesTest::pescaEcoInfo()
{
    Server server("pesca", "0700");
    pescaReference(server.bmc());
    server.readSettings();
    Pesca page;
    page.activate();
    page.item<QPushButton>(Pesca::IDC_ECO_INFO)->click();
    QCOMPARE(server.env.modals.shown, std::vector<std::string>{"CQm3BmcEcoInfoPescaDlg"});

    // Section 82 cannot be read.
    server.bmc().addFault(failedReads());
    page.item<QPushButton>(Pesca::IDC_ECO_INFO)->click();
    QCOMPARE(server.env.modals.shown.size(), size_t{1});
    QCOMPARE(server.env.messages.texts(), QStringList{"Failed to access BMC.\r\n- ECO"});
    QCOMPARE(server.env.messages.shown[0].icon, MsgIcon::Warning);
    QVERIFY(server.env.logHas("get_bmcPowerCapConfigPesca eroor"));
}

REGISTER_APP_TEST(EcoPagesTest);
#include "eco_pages_test.moc"
