// The mail and SNMP alert pages and the alert tests, against the simulated
// BMC: the severity tables of each platform, the alert level rules, the
// enabling rules and the checks of the fields, a page edit written and read
// back, and test alerts followed to their outcome, refused by a busy BMC, or
// left while the status dialog still asks.
#include <functional>

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "../../sim/src/alert_tests.h"
#include "../../sim/src/command_table.h"
#include "corvane/alert.h"
#include "dialogs/alert_test_dlgs.h"
#include "dialogs/test_status_dlg.h"
#include "menus/menu_routines.h"
#include "pages/bmc_tab_page.h"
#include "pages/mail_page.h"
#include "pages/severity_table.h"
#include "pages/snmp_page.h"
#include "settings_fixture.h"

using namespace settings_test;
using Mail = CQm3BmcMailPage;
using Snmp = CQm3BmcSnmpPage;
using Status = CTestStatusDlg;

// What a row of a table does to the page before it is left or tested.
using PageSetup = std::function<void(CPageBase&)>;
// Registers the std::function type with Qt's meta-type system, which QTest::addColumn<PageSetup>
// and QFETCH need so that each data row can carry its own lambda that edits the page.
Q_DECLARE_METATYPE(PageSetup)

namespace {

// Waits for the core's job queue to go idle and only then delivers posted events, so anything a
// finished job posted is handled before the test reads the widgets. Calling them the other way
// round could leave a just-finished answer undelivered.
void settle()
{
    coreJobs().waitForIdle();
    QCoreApplication::sendPostedEvents();
}

// Sets the line edit's text directly with setText: no key presses are simulated, and the page's
// field checks run only later, when it is deactivated or a test is started.
void type(CPageBase& page, int id, const QString& text)
{
    page.item<QLineEdit>(id)->setText(text);
}

// Clicks a radio, or sets a check box as a click does.
void click(CPageBase& page, int id)
{
    // QAbstractButton::click emits the clicked signal as a user's click does, so a radio becomes
    // selected and a check box flips its state.
    page.item<QAbstractButton>(id)->click();
}

// Clicks only when the state differs, so the box ends in the wanted state whatever it was before,
// and the page sees the same signals as from a real click. Calling tick twice with the same value
// clicks at most once.
void tick(CPageBase& page, int id, bool on)
{
    auto* box = page.item<QAbstractButton>(id);
    if (box->isChecked() != on) {
        box->click();
    }
}

// Finds the combo by the object name that is its id in decimal, for example id 1195 is looked up
// as "1195", and returns its item texts in list order.
QStringList comboItems(const QWidget& owner, int id)
{
    QStringList items;
    const auto* combo = owner.findChild<QComboBox*>(QString::number(id));
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The server read as "Set Corvane" reads it.
void readAll(Server& server)
{
    // The dyad series must have its modules checked before the settings are read. Every test that
    // reads expects the read to leave alertStatus at 0.
    if (appFlags().dyadSeries == 1) {
        server.checkModules();
    }
    server.readSettings();
    QCOMPARE(settingsState().alertStatus, 0);
}

// The data bytes of the requests the BMC received with netfn and command.
std::vector<std::vector<uint8_t>> requests(sim::Bmc& bmc, uint8_t netfn, uint8_t command)
{
    // Keeps the data bytes of every exchange whose first byte is the netfn shifted left by two and
    // whose second byte is the command. For example netfn 0x3E matches a first byte of 0xF8, and
    // netfn 0x04 matches 0x10. Requests shorter than two bytes are skipped.
    std::vector<std::vector<uint8_t>> found;
    for (const sim::Exchange& exchange : bmc.exchanges()) {
        if (exchange.request.size() >= 2 && exchange.request[0] == (netfn << 2) &&
            exchange.request[1] == command) {
            found.emplace_back(exchange.request.begin() + 2, exchange.request.end());
        }
    }
    return found;
}

// The BMC's alert section.
QJsonObject alertConfig(sim::Bmc& bmc)
{
    // Parses document 3 as JSON and returns its "ALERTCONFIG" object. If the key is missing, Qt's
    // toObject gives an empty object rather than failing.
    return QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(3)))
        .object()["ALERTCONFIG"]
        .toObject();
}

void setAlertConfig(sim::Bmc& bmc, const QJsonObject& config)
{
    // The new document 3 holds only the "ALERTCONFIG" key, so any other top-level keys it had
    // before are replaced along with it.
    QJsonObject root;
    root["ALERTCONFIG"] = config;
    bmc.setDocument(3, QJsonDocument(root).toJson().toStdString());
}

QString entry(const QJsonObject& protocol, int index)
{
    // Reads POLICY.INDIVIDUALENTRY[index].POLICY of a protocol section. An index past the end of
    // the array yields an empty string through Qt's undefined values.
    return protocol["POLICY"].toObject()["INDIVIDUALENTRY"].toArray()[index].toObject()["POLICY"].toString();
}

// What a status dialog showed while the test ran and at its end.
struct StatusRun {
    // Set once the status dialog's driver runs; it stays false if the dialog never opens.
    bool opened = false;
    // Starts true and is ANDed with "Close disabled" before every tick, so a single tick with
    // Close enabled turns it false for good.
    bool closeDisabledWhileAsking = true;
    // The dialog's own count of queries, read once polling has ended or the 20-tick bound is
    // reached.
    int polls = 0;
    QString outcome;
    bool closeEnabledAtTheEnd = false;
};

// Drives the status dialog tick by tick (each tick one query on the worker)
// until it stops asking.
void followStatus(AppEnvironment& env, StatusRun& run)
{
    // The driver captures run by reference, so run must outlive the dialog's showing. Returning
    // IDCANCEL becomes the dialog's modal result once the test has been followed to its end.
    env.modals.drivers["CTestStatusDlg"] = [&run](CDialogBase& dialog) {
        auto& status = static_cast<Status&>(dialog);
        run.opened = true;
        // The bound of 20 ticks keeps a dialog that never stops asking from looping forever. Each
        // tick fires the poll timer at once and then settles, so the query's answer is handled
        // before polling() is asked again.
        for (int tick = 0; tick < 20 && status.polling(); ++tick) {
            run.closeDisabledWhileAsking =
                run.closeDisabledWhileAsking && !status.button(Status::IDC_CLOSE)->isEnabled();
            status.pollTimer().refreshNow();
            settle();
        }
        // Read after the loop so that the final count, label text and Close state reflect the last
        // answer handled.
        run.polls = status.polls();
        run.outcome = status.item<QLabel>(Status::IDC_STATUS)->text();
        run.closeEnabledAtTheEnd = status.button(Status::IDC_CLOSE)->isEnabled();
        return IDCANCEL;
    };
}

// Clicks OK in whichever test dialog opens, noting its receivers.
void confirmTest(AppEnvironment& env, QStringList& receivers)
{
    // Tells the two dialogs apart by whether the mail dialog's receiver combo exists; otherwise
    // the SNMP dialog's address combo is listed. Both dialogs are confirmed through the button
    // with the mail dialog's IDC_OK id, and the dialog's endResult becomes the modal result.
    const auto ok = [&receivers](CDialogBase& dialog) {
        const int list = dialog.item<QComboBox>(CQm3BmcMailAlertTestDlg::IDC_TO) != nullptr
                             ? int(CQm3BmcMailAlertTestDlg::IDC_TO)
                             : int(CQm3BmcSnmpAlertTestDlg::IDC_ADDRESS);
        receivers = comboItems(dialog, list);
        dialog.button(CQm3BmcMailAlertTestDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    // The same lambda is installed under both class names, so a test needs no knowledge of which
    // dialog the clicked page opens.
    env.modals.drivers["CQm3BmcMailAlertTestDlg"] = ok;
    env.modals.drivers["CQm3BmcSnmpAlertTestDlg"] = ok;
}

// The SNMP page's own computer name is no plain name ("CORVANE-SRV01"):
// tables that are not about it give the page one it takes.
void plainComputerName(CPageBase& page)
{
    // Without this, the check of the SNMP page's computer name would refuse the page before any of
    // the later fields in the row were checked.
    type(page, Snmp::IDC_COMPUTER_NAME, "CORVANE01");
}

// Scans the sheet's pages in order and returns the first one that qobject_cast accepts as Page,
// writing its position if index is given. When no page matches it returns nullptr and leaves
// *index untouched.
template <class Page> Page* pageOf(const CQmBmcTabPage& sheet, int* index = nullptr)
{
    for (size_t i = 0; i < sheet.pages().size(); ++i) {
        if (auto* page = qobject_cast<Page*>(sheet.pages()[i])) {
            if (index != nullptr) {
                *index = static_cast<int>(i);
            }
            return page;
        }
    }
    return nullptr;
}

// These texts are compared exactly with the status label or with the shown messages, so any change
// to the page's wording must be made here too.
const QString kCannotStart = QStringLiteral("Please check configuration and other.");
const QString kBusy =
    QStringLiteral("Test is not available while server is executing other command. Please wait.");
const QString kUnexpected = QStringLiteral("The error which wasn't expected occurred.");
const QString kSent =
    QStringLiteral("The test alert is sent. Please, confirm the reception at the alert receiver.");
const QString kFailed = QStringLiteral("Failed to send the test alert.");

}  // namespace

// Each slot is one test function; QtTest feeds the rows of a slot ending in "_data" to the slot of
// the same name without the suffix.
class AlertPagesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void severityTableOfEachPlatform_data();
    void severityTableOfEachPlatform();
    void severityStatesAsRead();
    void alertLevelRules();
    void enablingRules();
    void mailChecks_data();
    void mailChecks();
    void snmpChecks_data();
    void snmpChecks();
    void defaultValues();
    void editWrittenAndReadBack();
    void alertTestNeedsReceiver_data();
    void alertTestNeedsReceiver();
    void testFollowedToItsOutcome_data();
    void testFollowedToItsOutcome();
    void testThatCannotStart_data();
    void testThatCannotStart();
    void statusDialogClosedWhileAsking();
    void statusDialogGivesUpOnEndlessTest();
};

void AlertPagesTest::cleanup()
{
    // QtTest runs cleanup after every test function, so a job a test left queued is finished
    // before the next test creates its server.
    settle();
}

void AlertPagesTest::severityTableOfEachPlatform_data()
{
    // Each row names a platform profile, a severity table, the row count expected, one row to
    // inspect, its item name and the levels it offers.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("table");  // 0 the mail page (To:1), 3 the SNMP page
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    // Position 0 is Error, 1 Warning and 2 Information; a letter at its position means that level
    // is offered, "-" that it is not. For example, "-WI" offers Warning and Information but no
    // Error.
    QTest::addColumn<QString>("offered");  // Error, Warning, Information: the letter or "-"
    // The standard profile has 44 rows; the rows cover all-offered items, items without Error,
    // without Warning, and without Information.
    QTest::newRow("standard temperature") << "standard" << 0 << 44 << 0 << "Temperature(Monitoring Threshold)"
                                          << "EWI";
    QTest::newRow("standard memory resize") << "standard" << 0 << 44 << 6 << "POST Memory Resize"
                                            << "-WI";
    QTest::newRow("standard mezzanine")
        << "standard" << 0 << 44 << 10 << "Mezzanine Card Voltage (Monitoring Abnormal State)"
        << "E-I";
    QTest::newRow("standard watchdog") << "standard" << 0 << 44 << 35 << "Watchdog Timer"
                                       << "E-I";
    QTest::newRow("standard power capping") << "standard" << 0 << 44 << 41 << "Power Capping"
                                            << "EW-";
    QTest::newRow("standard snmp management engine") << "standard" << 3 << 44 << 43 << "Management Engine"
                                                     << "E-I";
    // The dyad profile has only 19 rows and offers different levels for the same item name; for
    // example, Temperature has no Error here but all three on the standard profile.
    QTest::newRow("dyad temperature") << "dyad" << 0 << 19 << 0 << "Temperature(Monitoring Threshold)"
                                      << "-WI";
    QTest::newRow("dyad power unit") << "dyad" << 0 << 19 << 5 << "Power Unit State"
                                     << "--I";
    QTest::newRow("dyad ha event") << "dyad" << 0 << 19 << 18 << "HA Event"
                                   << "EWI";
    // The pesca profile is checked on the SNMP table only, with 42 rows.
    QTest::newRow("pesca voltage") << "pesca" << 3 << 42 << 6 << "Voltage(Monitoring Abnormal State)"
                                   << "EWI";
    QTest::newRow("pesca watchdog") << "pesca" << 3 << 42 << 35 << "Watchdog Timer"
                                    << "-W-";
    QTest::newRow("pesca power capping") << "pesca" << 3 << 42 << 39 << "Power Capping"
                                         << "-W-";
}

void AlertPagesTest::severityTableOfEachPlatform()
{
    QFETCH(QString, profile);
    QFETCH(int, table);
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, offered);
    Server server(profile.toStdString());
    readAll(server);
    std::unique_ptr<CPageBase> page;
    CSeverityTable* severities = nullptr;
    // The page is allocated with new and owned by the unique_ptr; severities points into that
    // page, so it stays valid only while page lives.
    if (table == ALERT_TABLE_SNMP) {
        auto* snmp = new Snmp;
        severities = &snmp->severityTable();
        page.reset(snmp);
    } else {
        auto* mail = new Mail;
        severities = &mail->severityTable();
        page.reset(mail);
    }
    page->activate();
    QCOMPARE(severities->rows(), rows);
    QCOMPARE(severities->itemName(row), name);
    // Turns each letter into a boolean by comparing it with "EWI" at the same position. For "E-I"
    // at level 1, '-' is compared with 'W', giving false, so Warning must not be offered.
    const QString levels = QStringLiteral("EWI");
    // The mail page offers the same levels to each receiver.
    const std::vector<int> tables =
        table == ALERT_TABLE_SNMP ? std::vector<int>{3} : std::vector<int>{0, 1, 2};
    for (int shown : tables) {
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            QCOMPARE(severities->offered(shown, row, level), offered[level] == levels[level]);
        }
    }
}

void AlertPagesTest::severityStatesAsRead()
{
    // The BMC's SMTP policy is switched to separate settings and one entry is removed before the
    // read, so the page must show both the stored states and an item the BMC knows nothing about.
    Server server("standard");
    // Separate settings show the BMC's entries as they are; one item has none.
    QJsonObject config = alertConfig(server.bmc());
    QJsonObject smtp = config["SMTP"].toObject();
    QJsonObject policy = smtp["POLICY"].toObject();
    policy["TYPE"] = "INDIVIDUAL";
    QJsonArray entries = policy["INDIVIDUALENTRY"].toArray();
    // Removing index 2 shifts the later entries up, leaving row 2 with no entry of its own.
    entries.removeAt(2);  // FAN(Speed)
    policy["INDIVIDUALENTRY"] = entries;
    smtp["POLICY"] = policy;
    config["SMTP"] = smtp;
    setAlertConfig(server.bmc(), config);
    readAll(server);

    Mail page;
    page.activate();
    CSeverityTable& table = page.severityTable();
    // A policy TYPE of "INDIVIDUAL" is shown as the fourth level, "Separate Setting".
    QCOMPARE(page.item<QComboBox>(Mail::IDC_ALERT_LEVEL)->currentText(), QStringLiteral("Separate Setting"));
    // Row 0 "133": information to receiver 1, warnings and errors to 1 and 2.
    const auto levels = [&table](int receiver, int row) {
        QString sent;
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            sent += table.isChecked(receiver, row, level) ? QStringLiteral("EWI")[level] : QChar('-');
        }
        return sent;
    };
    QCOMPARE(levels(0, 0), QStringLiteral("EWI"));
    QCOMPARE(levels(1, 0), QStringLiteral("EW-"));
    QCOMPARE(levels(2, 0), QStringLiteral("---"));
    // Row 1 "033".
    QCOMPARE(levels(0, 1), QStringLiteral("EW-"));
    // Under Separate Setting, even an unsent level (Information of row 1 for To:1) stays editable.
    QVERIFY(table.isEditable(0, 1, 2));
    // The item the BMC has no entry for offers no choice and keeps its state.
    QVERIFY(!table.hasEntry(0, 2));
    QVERIFY(!table.isEditable(0, 2, 0));
    QVERIFY(!table.setChecked(0, 2, 0, true));

    // Each receiver's boxes on their own tab.
    auto* tabs = page.findChild<QTabBar*>(QStringLiteral("severityTabs"));
    // Tab index 2 carries the label "To:3"; choosing it makes table 2 the shown table, so tab and
    // receiver indices match.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(2), QStringLiteral("To:3"));
    tabs->setCurrentIndex(2);
    QCOMPARE(table.shownTable(), 2);

    // Sends warnings of row 0 to To:3, whose row 0 read as "---". The page must accept
    // deactivation and write Warning as sent while Error stays not sent.
    QVERIFY(table.setChecked(2, 0, 1, true));
    QVERIFY(page.deactivate());
    const AlertItemTable& items = settingsState().alerts.table;
    QCOMPARE(items.items[2][0].levelState[1], ALERT_STATE_SENT);
    QCOMPARE(items.items[2][0].levelState[0], ALERT_STATE_NOT_SENT);
    // The row without a BMC entry keeps ALERT_STATE_NO_ENTRY at every level for every receiver,
    // even after deactivation writes the table.
    for (int receiver = 0; receiver < 3; ++receiver) {
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            QCOMPARE(items.items[receiver][2].levelState[level], ALERT_STATE_NO_ENTRY);
        }
    }
    // A separate setting read from the BMC is kept as the individual policy for the first
    // protocol.
    QCOMPARE(alertPolicyLevel(settingsState().alerts, 0), ALERT_POLICY_INDIVIDUAL);
}

void AlertPagesTest::alertLevelRules()
{
    Server server("standard");
    readAll(server);
    Mail page;
    page.activate();
    CSeverityTable& table = page.severityTable();
    auto* level = page.item<QComboBox>(Mail::IDC_ALERT_LEVEL);
    // The combo's four entries are indexed 0 to 3; indices 0 to 2 cover errors, errors and
    // warnings, and all three levels.
    QCOMPARE(comboItems(page, Mail::IDC_ALERT_LEVEL),
             (QStringList{"Error", "Error/Warning", "Error/Warning/Information", "Separate Setting"}));
    // The BMC's "CRITICAL": errors only, in every row of every receiver,
    // whatever the entries said; no box can be changed.
    QCOMPARE(level->currentIndex(), 0);
    // Visits only the boxes that the platform offers, across all three receiver tables, and runs
    // the check on each.
    const auto everyBox = [&table](const std::function<void(int, int, int)>& check) {
        for (int receiver = 0; receiver < 3; ++receiver) {
            for (int row = 0; row < table.rows(); ++row) {
                for (int severity = 0; severity < ALERT_LEVELS; ++severity) {
                    if (table.offered(receiver, row, severity)) {
                        check(receiver, row, severity);
                    }
                }
            }
        }
    };
    // For combo index entry, an offered box is checked exactly when its level is at or below
    // entry. For entry 1, Error (0) and Warning (1) are checked and Information (2) is not; no box
    // is editable.
    for (int entry : {0, 1, 2}) {
        level->setCurrentIndex(entry);
        everyBox([&](int receiver, int row, int severity) {
            QCOMPARE(table.isChecked(receiver, row, severity), severity <= entry);
            QVERIFY(!table.isEditable(receiver, row, severity));
        });
    }
    // "Separate Setting" frees the boxes as they are.
    level->setCurrentIndex(3);
    everyBox([&](int receiver, int row, int severity) {
        QVERIFY(table.isChecked(receiver, row, severity));
        QVERIFY(table.isEditable(receiver, row, severity));
    });
    // Stops errors of row 3 to To:2; after deactivation, only that level becomes not sent while
    // Warning stays sent.
    QVERIFY(table.setChecked(1, 3, 0, false));
    QVERIFY(page.deactivate());
    const AlertBuffers& alerts = settingsState().alerts;
    QCOMPARE(alerts.table.items[1][3].levelState[0], ALERT_STATE_NOT_SENT);
    QCOMPARE(alerts.table.items[1][3].levelState[1], ALERT_STATE_SENT);
    QCOMPARE(alertPolicyLevel(settingsState().alerts, 0), ALERT_POLICY_INDIVIDUAL);

    // The SNMP page: the BMC's "NONCRITICAL" is errors and warnings.
    Snmp snmp;
    snmp.activate();
    // The SNMP page has a single table, index 3; "NONCRITICAL" selects index 1, which checks
    // Warning, leaves Information unchecked, and locks even the Error box.
    QCOMPARE(snmp.item<QComboBox>(Snmp::IDC_ALERT_LEVEL)->currentIndex(), 1);
    QVERIFY(snmp.severityTable().isChecked(3, 0, 1));
    QVERIFY(!snmp.severityTable().isChecked(3, 0, 2));
    QVERIFY(!snmp.severityTable().isEditable(3, 0, 0));
}

void AlertPagesTest::enablingRules()
{
    Server server("standard");
    readAll(server);
    Mail mail;
    mail.activate();
    const auto enabled = [](CPageBase& page, int id) { return page.item<QWidget>(id)->isEnabled(); };
    // A receiver's box enables its address and mark; the box stays usable.
    QVERIFY(enabled(mail, Mail::IDC_TO1));
    QVERIFY(!enabled(mail, Mail::IDC_TO2));
    // The required-field mark is looked up by object name and follows its receiver's check box,
    // just as the address field does.
    QVERIFY(!mail.findChild<QWidget*>(QStringLiteral("1195.required"))->isEnabled());
    tick(mail, Mail::IDC_TO2_CHECK, true);
    QVERIFY(enabled(mail, Mail::IDC_TO2));
    QVERIFY(mail.findChild<QWidget*>(QStringLiteral("1195.required"))->isEnabled());
    tick(mail, Mail::IDC_TO1_CHECK, false);
    QVERIFY(!enabled(mail, Mail::IDC_TO1));
    // Unticking To:1 disables only its address field; the check box itself must stay enabled so it
    // can be ticked again.
    QVERIFY(enabled(mail, Mail::IDC_TO1_CHECK));
    // Authentication: methods, user name and the masked password.
    QVERIFY(!enabled(mail, Mail::IDC_LOGIN));
    QVERIFY(!enabled(mail, Mail::IDC_PASSWORD));
    // Clicking the enable radio turns on the three method boxes, the user name and the password
    // together.
    click(mail, Mail::IDC_AUTH_ENABLE);
    for (int id : {int(Mail::IDC_CRAM_MD5), int(Mail::IDC_LOGIN), int(Mail::IDC_PLAIN),
                   int(Mail::IDC_USER_NAME), int(Mail::IDC_PASSWORD)}) {
        QVERIFY(enabled(mail, id));
    }
    QCOMPARE(mail.item<QLineEdit>(Mail::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    // The older layout has no subject option, X-Priority or date format.
    QVERIFY(!enabled(mail, Mail::IDC_DATE_FORMAT));

    Snmp snmp;
    snmp.activate();
    // Acknowledge: retry count and timeout with their arrows.
    QVERIFY(!enabled(snmp, Snmp::IDC_RETRY));
    QVERIFY(!enabled(snmp, Snmp::IDC_TIMEOUT_SPIN));
    // Acknowledgement enables both the retry field and the timeout spin box.
    click(snmp, Snmp::IDC_ACK_ENABLE);
    QVERIFY(enabled(snmp, Snmp::IDC_RETRY));
    QVERIFY(enabled(snmp, Snmp::IDC_TIMEOUT_SPIN));
    // The arrows step within the range.
    type(snmp, Snmp::IDC_RETRY, "7");
    auto arrows = snmp.item<QWidget>(Snmp::IDC_RETRY_SPIN)->findChildren<QToolButton*>();
    QCOMPARE(arrows.size(), 2);
    arrows[0]->click();
    QCOMPARE(snmp.item<QLineEdit>(Snmp::IDC_RETRY)->text(), QStringLiteral("7"));
    arrows[1]->click();
    QCOMPARE(snmp.item<QLineEdit>(Snmp::IDC_RETRY)->text(), QStringLiteral("6"));
    QVERIFY(enabled(snmp, Snmp::IDC_PRIMARY));
    QVERIFY(!enabled(snmp, Snmp::IDC_TERTIARY));
    // The tertiary address field follows its check box, while the primary one is enabled by what
    // was read.
    tick(snmp, Snmp::IDC_TERTIARY_CHECK, true);
    QVERIFY(enabled(snmp, Snmp::IDC_TERTIARY));
}

void AlertPagesTest::mailChecks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<PageSetup>("setup");
    // An empty message means the page must accept deactivation and show no message; otherwise the
    // single shown message must begin with this text.
    QTest::addColumn<QString>("message");  // empty: accepted
    const auto alertOn = [](CPageBase& p) { click(p, Mail::IDC_ALERT_ENABLE); };
    const auto authOn = [](CPageBase& p) {
        click(p, Mail::IDC_AUTH_ENABLE);
        type(p, Mail::IDC_USER_NAME, "admin");
        type(p, Mail::IDC_PASSWORD, "secret");
    };
    const QString to1 = "To:1 must be specified";
    // The setup also makes the timeout and the From address invalid, yet only the receiver message
    // is expected, so the receiver check must come before the field checks.
    QTest::newRow("no receiver comes first") << "standard" << PageSetup([=](CPageBase& p) {
        alertOn(p);
        tick(p, Mail::IDC_TO1_CHECK, false);
        type(p, Mail::IDC_TIMEOUT, "x");
        type(p, Mail::IDC_FROM, "a b");
    }) << "Mail Alert is \"Enable\". Please set \"To\" address at least one.";
    // With the alert as read (not enabled), a page without any receiver is still accepted.
    QTest::newRow("no receiver, alert off")
        << "standard" << PageSetup([](CPageBase& p) { tick(p, Mail::IDC_TO1_CHECK, false); }) << "";
    const QString responseTime = "Response time of SMTP server must be specified";
    // The response time is accepted only as a number from 30 to 600 inclusive: 29, 601, an empty
    // field and "3a" are refused, while 30 and 600 pass.
    for (const char* timeout : {"29", "601", "", "3a"}) {
        QTest::addRow("response time \"%s\"", timeout)
            << "standard" << PageSetup([timeout](CPageBase& p) { type(p, Mail::IDC_TIMEOUT, timeout); })
            << responseTime;
    }
    for (const char* timeout : {"30", "600"}) {
        QTest::addRow("response time %s", timeout)
            << "standard" << PageSetup([timeout](CPageBase& p) { type(p, Mail::IDC_TIMEOUT, timeout); })
            << "";
    }
    QTest::newRow("ticked receiver without address")
        << "standard" << PageSetup([](CPageBase& p) { tick(p, Mail::IDC_TO2_CHECK, true); })
        << "To:2 must be specified";
    // A blank or a non-ASCII character in a ticked receiver's address is refused with that
    // receiver's message.
    QTest::newRow("receiver with a blank")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_TO1, "ad min@corvane.test"); })
        << to1;
    QTest::newRow("receiver not ascii")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_TO1, "admün@corvane.test"); }) << to1;
    // An unticked receiver's address is not checked at all, even when it is not an address.
    QTest::newRow("unticked receiver is not checked")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_TO3, "not an address"); }) << "";
    QTest::newRow("from") << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_FROM, "bmc<1>"); })
                          << "From must be specified";
    QTest::newRow("reply-to") << "standard"
                              << PageSetup([](CPageBase& p) { type(p, Mail::IDC_REPLY_TO, "a,b"); })
                              << "Reply-To must be specified";
    // A double quote in the subject is refused on both layouts; a single quote passes on the older
    // (standard) layout but is refused on the newer (dyad) one, whose message lists it.
    QTest::newRow("subject quote, older layout")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SUBJECT, "Alert \"now\""); })
        << "Subject must be specified with half-size alphanumeric characters, except for \"+\", \" "
           "\"(quotation "
           "marks)\", \"?\" , \"=\", \"<\", \">\", \"#\" and \"\\(backslash)\".";
    QTest::newRow("subject single quote, older layout")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SUBJECT, "BMC's alert"); }) << "";
    QTest::newRow("subject single quote, newer layout")
        << "dyad" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SUBJECT, "BMC's alert"); })
        << "Subject must be specified with half-size alphanumeric characters, except for \"+\", \" "
           "\"(quotation "
           "marks)\", \"?\" , \"=\", \"<\", \">\", \"#\", \"\\(backslash)\" and \" '(single quotation "
           "marks)\".";
    // An empty server is refused even with the alert off, and the message depends on the layout:
    // only dyad's mentions IPv6.
    QTest::newRow("no server") << "standard"
                               << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SMTP_SERVER, ""); })
                               << "SMTP server must be specified with half-size";
    QTest::newRow("no server, IPv6 capable")
        << "dyad" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SMTP_SERVER, ""); })
        << "SMTP server must be specified with alphanumeric characters and \"-(minus sign)\", "
           "\"_(underscore)\", "
           "\".(period)\" or IPv6 format.";
    // A server given with a port is refused only while the alert is enabled; with the alert off it
    // passes.
    QTest::newRow("server with a port, alert on") << "standard" << PageSetup([=](CPageBase& p) {
        alertOn(p);
        type(p, Mail::IDC_SMTP_SERVER, "smtp:25");
    }) << "SMTP server must be specified with half-size";
    QTest::newRow("server with a port, alert off")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SMTP_SERVER, "smtp:25"); }) << "";
    // An IPv6 server passes on dyad but is refused on the standard profile.
    QTest::newRow("IPv6 server") << "dyad" << PageSetup([=](CPageBase& p) {
        alertOn(p);
        type(p, Mail::IDC_SMTP_SERVER, "2001:db8::25");
    }) << "";
    QTest::newRow("IPv6 server where the BMC takes none") << "standard" << PageSetup([=](CPageBase& p) {
        alertOn(p);
        type(p, Mail::IDC_SMTP_SERVER, "2001:db8::25");
    }) << "SMTP server must be specified with half-size";
    // The port must be a number from 1 to 65535: 0, 65536, an empty field and "2 5" are all
    // refused.
    for (const char* port : {"0", "65536", "", "2 5"}) {
        QTest::addRow("port \"%s\"", port)
            << "standard" << PageSetup([port](CPageBase& p) { type(p, Mail::IDC_SMTP_PORT, port); })
            << "SMTP port must be specified with half-size numeric(1-65535).";
    }
    // With authentication enabled, unticking all three methods is refused.
    QTest::newRow("authentication without method") << "standard" << PageSetup([=](CPageBase& p) {
        authOn(p);
        for (int id : {int(Mail::IDC_CRAM_MD5), int(Mail::IDC_LOGIN), int(Mail::IDC_PLAIN)}) {
            tick(p, id, false);
        }
    }) << "SMTP Authentication is \"Enable\". Please set an authentication methods at least one.";
    QTest::newRow("user name with a blank")
        << "standard" << PageSetup([=](CPageBase& p) {
               authOn(p);
               type(p, Mail::IDC_USER_NAME, "ad min");
           })
        << "User name must be specified with half-size alphanumeric characters, except for \" (space)\", \" "
           "\"(quotation marks)\", \"?\" , \"=\", \"<\", \">\", \"#\" and \"\\(backslash)\".";
    QTest::newRow("user name quote, newer layout")
        << "dyad" << PageSetup([=](CPageBase& p) {
               authOn(p);
               type(p, Mail::IDC_USER_NAME, "o'neil");
           })
        << "User name must be specified with half-size alphanumeric characters, except for \" (space)\", \" "
           "\"(quotation marks)\", \"?\" , \"=\", \"<\", \">\", \"#\", \"\\(backslash)\" and \" '(single "
           "quotation "
           "marks)\".";
    // An empty password and one containing '#' are both refused, while dyad accepts a single
    // quote, an ampersand and a dollar sign.
    QTest::newRow("no password") << "standard" << PageSetup([=](CPageBase& p) {
        authOn(p);
        type(p, Mail::IDC_PASSWORD, "");
    }) << "Password must be specified";
    QTest::newRow("password with a hash") << "standard" << PageSetup([=](CPageBase& p) {
        authOn(p);
        type(p, Mail::IDC_PASSWORD, "pass#1");
    }) << "Password must be specified";
    QTest::newRow("password with a single quote") << "dyad" << PageSetup([=](CPageBase& p) {
        authOn(p);
        type(p, Mail::IDC_PASSWORD, "it's&$1");
    }) << "";
    // While authentication is off, the user name is not checked, so even one containing a blank
    // passes.
    QTest::newRow("authentication off: no credentials asked")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Mail::IDC_USER_NAME, "a b"); }) << "";
}

void AlertPagesTest::mailChecks()
{
    QFETCH(QString, profile);
    QFETCH(PageSetup, setup);
    QFETCH(QString, message);
    Server server(profile.toStdString());
    readAll(server);
    // Copied after the read and before the page is touched, so it holds exactly what a refused
    // page must leave behind.
    const AlertBuffers before = settingsState().alerts;
    Mail page;
    page.activate();
    setup(page);
    // deactivate returns true exactly when the row expects no message.
    QCOMPARE(page.deactivate(), message.isEmpty());
    if (message.isEmpty()) {
        // On failure, QVERIFY2 prints every shown message joined with '|'.
        QVERIFY2(server.env.messages.shown.empty(), qPrintable(server.env.messages.texts().join('|')));
        return;
    }
    QCOMPARE(server.env.messages.shown.size(), size_t(1));
    QVERIFY2(server.env.messages.texts().front().startsWith(message),
             qPrintable(server.env.messages.texts().front()));
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    // A refused page shows exactly one warning, under the caption from T(6000).
    QCOMPARE(server.env.messages.shown.front().caption, T(6000));
    // A refused page changes nothing.
    const AlertBuffers& after = settingsState().alerts;
    // The mail, SMTP and block buffers are compared byte for byte with the copy, so a refused page
    // must write nothing to any of them.
    QCOMPARE(std::memcmp(&before.mail, &after.mail, sizeof before.mail), 0);
    QCOMPARE(std::memcmp(&before.smtp, &after.smtp, sizeof before.smtp), 0);
    QCOMPARE(std::memcmp(&before.blocks, &after.blocks, sizeof before.blocks), 0);
}

void AlertPagesTest::snmpChecks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<PageSetup>("setup");
    QTest::addColumn<QString>("message");  // empty: accepted
    const auto acknowledge = [](CPageBase& p) { click(p, Snmp::IDC_ACK_ENABLE); };
    // The computer name as read is no plain name, and retry 9 is out of range under
    // acknowledgement, yet only the receiver message is expected: the receiver check comes first.
    QTest::newRow("no receiver comes first") << "standard" << PageSetup([](CPageBase& p) {
        tick(p, Snmp::IDC_PRIMARY_CHECK, false);
        click(p, Snmp::IDC_ACK_ENABLE);
        type(p, Snmp::IDC_RETRY, "9");
    }) << "SNMP Alert is \"Enable\". Please set \"Receiver\" address at least one.";
    QTest::newRow("computer name with a hyphen")
        << "standard" << PageSetup([](CPageBase& p) { type(p, Snmp::IDC_COMPUTER_NAME, "SRV-01"); })
        << "Computer Name must be specified with half-size alphanumeric characters.";
    // With the alert disabled, neither the computer name nor the community is checked.
    QTest::newRow("names not checked, alert off") << "standard" << PageSetup([](CPageBase& p) {
        click(p, Snmp::IDC_ALERT_DISABLE);
        type(p, Snmp::IDC_COMPUTER_NAME, "SRV-01");
        type(p, Snmp::IDC_COMMUNITY, "pub lic");
    }) << "";
    // The standard layout refuses a hyphen in the community name; dyad accepts hyphens and
    // underscores but refuses a period, with a message of its own.
    QTest::newRow("community with a hyphen, older layout") << "standard" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        type(p, Snmp::IDC_COMMUNITY, "pub-lic");
    }) << "Community Name must be specified with half-size alphanumeric characters.";
    QTest::newRow("community with a hyphen, newer layout") << "dyad" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        type(p, Snmp::IDC_COMMUNITY, "pub-lic_1");
    }) << "";
    QTest::newRow("community with a period, newer layout") << "dyad" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        type(p, Snmp::IDC_COMMUNITY, "pub.lic");
    }) << "Community Name must be specified with  alphanumeric characters";
    const QString retry = "Alert Retry Count must be specified with half-size numeric (0-7 time).";
    const QString timeout = "Alert Timeout must be specified with half-size numeric (3-30 sec).";
    // With acknowledgement on, the retry count must be 0 to 7: 8, an empty field and "x" are
    // refused, and 0 passes.
    for (const char* value : {"8", "", "x"}) {
        QTest::addRow("retry \"%s\"", value) << "standard" << PageSetup([=](CPageBase& p) {
            plainComputerName(p);
            acknowledge(p);
            type(p, Snmp::IDC_RETRY, value);
        }) << retry;
    }
    QTest::newRow("retry 0") << "standard" << PageSetup([=](CPageBase& p) {
        plainComputerName(p);
        acknowledge(p);
        type(p, Snmp::IDC_RETRY, "0");
    }) << "";
    // Without acknowledgement, the retry count is not checked, so 9 passes.
    QTest::newRow("retry not asked without acknowledge") << "standard" << PageSetup([=](CPageBase& p) {
        plainComputerName(p);
        type(p, Snmp::IDC_RETRY, "9");
    }) << "";
    // With acknowledgement on, the timeout must be 3 to 30: 2, 31 and an empty field are refused,
    // and 30 passes.
    for (const char* value : {"2", "31", ""}) {
        QTest::addRow("timeout \"%s\"", value) << "standard" << PageSetup([=](CPageBase& p) {
            plainComputerName(p);
            acknowledge(p);
            type(p, Snmp::IDC_TIMEOUT, value);
        }) << timeout;
    }
    QTest::newRow("timeout 30") << "standard" << PageSetup([=](CPageBase& p) {
        plainComputerName(p);
        acknowledge(p);
        type(p, Snmp::IDC_TIMEOUT, "30");
    }) << "";
    // An octet of 256 makes the primary address invalid.
    QTest::newRow("primary address") << "standard" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        type(p, Snmp::IDC_PRIMARY, "10.0.0.256");
    }) << "Alert for Primary IP Address must be specified";
    QTest::newRow("secondary without address") << "standard" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        tick(p, Snmp::IDC_SECONDARY_CHECK, true);
    }) << "Alert for Secondary IP Address must be specified";
    // A ticked tertiary receiver needs a full address; a wildcard octet is refused.
    QTest::newRow("tertiary wildcard") << "standard" << PageSetup([](CPageBase& p) {
        plainComputerName(p);
        tick(p, Snmp::IDC_TERTIARY_CHECK, true);
        type(p, Snmp::IDC_TERTIARY, "10.0.0.*");
    }) << "Alert for Tertiary IP Address must be specified";
}

void AlertPagesTest::snmpChecks()
{
    QFETCH(QString, profile);
    QFETCH(PageSetup, setup);
    QFETCH(QString, message);
    Server server(profile.toStdString());
    readAll(server);
    const AltSnmpRecord before = settingsState().alerts.snmp;
    Snmp page;
    page.activate();
    setup(page);
    QCOMPARE(page.deactivate(), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY2(server.env.messages.shown.empty(), qPrintable(server.env.messages.texts().join('|')));
        return;
    }
    QCOMPARE(server.env.messages.shown.size(), size_t(1));
    QVERIFY2(server.env.messages.texts().front().startsWith(message),
             qPrintable(server.env.messages.texts().front()));
    // A refused SNMP page must leave its record byte for byte as it was read.
    QCOMPARE(std::memcmp(&before, &settingsState().alerts.snmp, sizeof before), 0);
}

void AlertPagesTest::defaultValues()
{
    Server server("standard");
    readAll(server);
    Mail mail;
    Snmp snmp;
    // Pages not shown keep what was read.
    mail.defaultValues();
    mail.activate();
    QCOMPARE(mail.item<QLineEdit>(Mail::IDC_SMTP_SERVER)->text(), QStringLiteral("smtp.corvane.test"));
    // Now the shown page takes the defaults. The SNMP page is activated before its defaults are
    // set, so both pages are checked in their shown state.
    mail.defaultValues();
    snmp.activate();
    snmp.defaultValues();
    const auto text = [](CPageBase& page, int id) { return page.item<QLineEdit>(id)->text(); };
    QCOMPARE(text(mail, Mail::IDC_TIMEOUT), QStringLiteral("30"));
    for (int id : {int(Mail::IDC_TO1), int(Mail::IDC_TO2), int(Mail::IDC_TO3), int(Mail::IDC_FROM),
                   int(Mail::IDC_REPLY_TO), int(Mail::IDC_SUBJECT), int(Mail::IDC_USER_NAME),
                   int(Mail::IDC_PASSWORD)}) {
        QVERIFY(text(mail, id).isEmpty());
    }
    QCOMPARE(text(mail, Mail::IDC_SMTP_SERVER), QStringLiteral("0.0.0.0"));
    QCOMPARE(text(mail, Mail::IDC_SMTP_PORT), QStringLiteral("25"));
    QVERIFY(text(snmp, Snmp::IDC_COMPUTER_NAME).isEmpty());
    QCOMPARE(text(snmp, Snmp::IDC_COMMUNITY), QStringLiteral("tamrix"));
    for (int id : {int(Snmp::IDC_PRIMARY), int(Snmp::IDC_SECONDARY), int(Snmp::IDC_TERTIARY)}) {
        QCOMPARE(text(snmp, id), QStringLiteral("0.0.0.0"));
    }
}

void AlertPagesTest::editWrittenAndReadBack()
{
    Server server("dyad");
    // Only the module check is done here; no settings are read before runSettings is called.
    server.checkModules();
    constexpr int kHaEvent = 18;
    // A password with the characters the BMC takes, quote and ampersand too.
    const QString password = QStringLiteral("it's&$1");
    // The driver makes every edit inside the sheet and then applies it. Pages are found by type,
    // not position, so their order in the sheet does not matter.
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        int mailIndex = -1;
        int snmpIndex = -1;
        auto* mail = pageOf<Mail>(sheet, &mailIndex);
        auto* snmp = pageOf<Snmp>(sheet, &snmpIndex);
        sheet.setActivePage(mailIndex);
        type(*mail, Mail::IDC_SUBJECT, "Weekly check");
        tick(*mail, Mail::IDC_TO2_CHECK, true);
        type(*mail, Mail::IDC_TO2, "ops@corvane.test");
        click(*mail, Mail::IDC_AUTH_ENABLE);
        type(*mail, Mail::IDC_USER_NAME, "mailer");
        type(*mail, Mail::IDC_PASSWORD, password);
        // Date format index 1 is written to the BMC as "DDMMYYYY".
        mail->item<QComboBox>(Mail::IDC_DATE_FORMAT)->setCurrentIndex(1);
        // ALERT_POLICY_INDIVIDUAL is used as the combo index here and is compared with
        // currentIndex when the page is read back.
        mail->item<QComboBox>(Mail::IDC_ALERT_LEVEL)->setCurrentIndex(ALERT_POLICY_INDIVIDUAL);
        // No errors of the last item ("HA Event") to To:1.
        mail->severityTable().setChecked(0, kHaEvent, 0, false);
        sheet.setActivePage(snmpIndex);
        type(*snmp, Snmp::IDC_COMPUTER_NAME, "CORVANE02");
        click(*snmp, Snmp::IDC_ACK_ENABLE);
        type(*snmp, Snmp::IDC_RETRY, "5");
        type(*snmp, Snmp::IDC_TIMEOUT, "12");
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    menus::runSettings(nullptr, T(5369));
    // The only message expected is the apply confirmation, so nothing on either page may have been
    // refused.
    QCOMPARE(server.env.messages.texts(), QStringList{"Apply Configuration?"});

    const QJsonObject config = alertConfig(server.bmc());
    const QJsonObject smtp = config["SMTP"].toObject();
    const QJsonObject header = smtp["HEADER"].toObject();
    const QJsonObject smtpServer = smtp["SERVER"].toObject();
    QCOMPARE(header["SUBJECT"].toString(), QStringLiteral("Weekly check"));
    QCOMPARE(header["DATEFORMAT"].toString(), QStringLiteral("DDMMYYYY"));
    // TO index 1 is To:2; ticking its box marks the entry VALID along with its address.
    QCOMPARE(header["TO"].toArray()[1].toObject()["ADDR"].toString(), QStringLiteral("ops@corvane.test"));
    QVERIFY(header["TO"].toArray()[1].toObject()["VALID"].toBool());
    QVERIFY(smtpServer["SMTPAUTH"].toBool());
    QCOMPARE(smtpServer["USERNAME"].toString(), QStringLiteral("mailer"));
    // The password must reach the BMC unchanged, quote and ampersand included.
    QCOMPARE(smtpServer["PASSWORD"].toString(), password);
    QCOMPARE(smtp["POLICY"].toObject()["TYPE"].toString(), QStringLiteral("INDIVIDUAL"));
    // Its errors to receivers 2 and 3 only, and no warnings or information:
    // the level was "Error" before it became a separate setting.
    QCOMPARE(entry(smtp, kHaEvent), QStringLiteral("FC_78_006"));
    const QJsonObject snmp = config["SNMP"].toObject();
    QCOMPARE(snmp["NAME"].toString(), QStringLiteral("CORVANE02"));
    QVERIFY(snmp["ACKNOWLEDGE"].toBool());
    QCOMPARE(snmp["RETRY"].toInt(), 5);
    QCOMPARE(snmp["TIMEOUT"].toInt(), 12);
    // No password reaches the program's log.
    QVERIFY(!QString::fromStdString(server.env.logText()).contains(password));

    // The next "Set Corvane" shows what was written.
    QString shownPassword;
    QString shownSubject;
    bool to2 = false;
    int level = -1;
    bool errorToFirst = true;
    // This driver replaces the editing one and returns IDCANCEL, so the second run only reads the
    // pages and writes nothing.
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        int index = -1;
        auto* mail = pageOf<Mail>(sheet, &index);
        sheet.setActivePage(index);
        shownPassword = mail->item<QLineEdit>(Mail::IDC_PASSWORD)->text();
        shownSubject = mail->item<QLineEdit>(Mail::IDC_SUBJECT)->text();
        to2 = mail->item<QAbstractButton>(Mail::IDC_TO2_CHECK)->isChecked();
        level = mail->item<QComboBox>(Mail::IDC_ALERT_LEVEL)->currentIndex();
        errorToFirst = mail->severityTable().isChecked(0, kHaEvent, 0);
        return IDCANCEL;
    };
    menus::runSettings(nullptr, T(5369));
    // Every value must come back from the BMC as written: password, subject, To:2 ticked, the
    // separate setting, and HA Event's error kept off for To:1.
    QCOMPARE(shownPassword, password);
    QCOMPARE(shownSubject, QStringLiteral("Weekly check"));
    QVERIFY(to2);
    QCOMPARE(level, ALERT_POLICY_INDIVIDUAL);
    QVERIFY(!errorToFirst);
}

void AlertPagesTest::alertTestNeedsReceiver_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<PageSetup>("setup");
    const PageSetup nothing = [](CPageBase&) {};
    // Each row leaves the page without either a receiver or its second requirement: the SMTP
    // server for mail, the community name for SNMP.
    QTest::newRow("mail: no receiver")
        << true << PageSetup([](CPageBase& p) { tick(p, Mail::IDC_TO1_CHECK, false); });
    QTest::newRow("mail: a receiver without address")
        << true << PageSetup([](CPageBase& p) { tick(p, Mail::IDC_TO3_CHECK, true); });
    QTest::newRow("mail: no server") << true
                                     << PageSetup([](CPageBase& p) { type(p, Mail::IDC_SMTP_SERVER, ""); });
    QTest::newRow("snmp: no receiver")
        << false << PageSetup([](CPageBase& p) { tick(p, Snmp::IDC_PRIMARY_CHECK, false); });
    QTest::newRow("snmp: no community")
        << false << PageSetup([](CPageBase& p) { type(p, Snmp::IDC_COMMUNITY, ""); });
}

void AlertPagesTest::alertTestNeedsReceiver()
{
    QFETCH(bool, mail);
    QFETCH(PageSetup, setup);
    Server server("standard");
    readAll(server);
    std::unique_ptr<CPageBase> page(mail ? static_cast<CPageBase*>(new Mail) : new Snmp);
    page->activate();
    setup(*page);
    click(*page, mail ? int(Mail::IDC_ALERT_TEST) : int(Snmp::IDC_ALERT_TEST));
    // The texts contain CRLF, and exactly one message is expected.
    QCOMPARE(
        server.env.messages.texts(),
        QStringList{mail ? "Cannot execute Alert Test.\r\nIt is necessary to set the alert receiver and SMTP "
                           "Server."
                         : "Cannot execute Alert Test.\r\nIt is necessary to set the alert receiver and "
                           "Community Name."});
    // No dialog opens: neither the test dialog nor the status dialog is shown.
    QVERIFY(server.env.modals.shown.empty());
}

void AlertPagesTest::testFollowedToItsOutcome_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<PageSetup>("setup");
    // The receivers column is the list the test dialog shows; the start and status columns hold
    // the data bytes after netfn and command.
    QTest::addColumn<QStringList>("receivers");  // the test dialog's list
    QTest::addColumn<QByteArray>("start");       // the data bytes of the start
    QTest::addColumn<QByteArray>("status");      // ... and of each status query
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("log");
    const PageSetup asRead = [](CPageBase&) {};
    QTest::newRow("mail to To:1, sent")
        << true << asRead << QStringList{"admin@corvane.test"} << QByteArray("\x01") << QByteArray("\x41")
        << kSent << "getAlertTestStatus success";
    // The first listed receiver is the lowest enabled one: To:2 here, whose
    // entry the BMC holds disabled, so the mail finds nobody.
    QTest::newRow("mail to To:2 only, no acknowledgement") << true << PageSetup([](CPageBase& p) {
        tick(p, Mail::IDC_TO1_CHECK, false);
        tick(p, Mail::IDC_TO2_CHECK, true);
        type(p, Mail::IDC_TO2, "ops@corvane.test");
    }) << QStringList{"ops@corvane.test"} << QByteArray("\x02")
                                                           << QByteArray("\x42") << kFailed
                                                           << "getAlertTestStatus no response";
    // The explicit length 3 makes the array hold exactly these bytes; without a length,
    // QByteArray's constructor stops at the first zero byte.
    QTest::newRow("snmp to the primary receiver, sent")
        << false << asRead << QStringList{"192.168.1.200"} << QByteArray("\x02\x01\x82", 3)
        << QByteArray("\x02\x41\x82", 3) << kSent << "getAlertTestStatus success";
    QTest::newRow("snmp to the tertiary receiver, destination 3") << false << PageSetup([](CPageBase& p) {
        tick(p, Snmp::IDC_PRIMARY_CHECK, false);
        tick(p, Snmp::IDC_TERTIARY_CHECK, true);
        type(p, Snmp::IDC_TERTIARY, "192.168.1.203");
    }) << QStringList{"192.168.1.203"} << QByteArray("\x02\x03\x82", 3)
                                                                  << QByteArray("\x02\x43\x82", 3) << kFailed
                                                                  << "getAlertTestStatus no response";
}

void AlertPagesTest::testFollowedToItsOutcome()
{
    QFETCH(bool, mail);
    QFETCH(PageSetup, setup);
    QFETCH(QStringList, receivers);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, status);
    QFETCH(QString, outcome);
    QFETCH(QString, log);
    Server server("standard");
    readAll(server);
    // Cleared after the read so that only the alert test's requests are counted below.
    server.bmc().clearExchanges();
    std::unique_ptr<CPageBase> page(mail ? static_cast<CPageBase*>(new Mail) : new Snmp);
    page->activate();
    setup(*page);
    QStringList listed;
    // Both drivers are installed before the click that opens the dialogs.
    confirmTest(server.env, listed);
    StatusRun run;
    followStatus(server.env, run);
    click(*page, mail ? int(Mail::IDC_ALERT_TEST) : int(Snmp::IDC_ALERT_TEST));

    const std::string dialog = mail ? "CQm3BmcMailAlertTestDlg" : "CQm3BmcSnmpAlertTestDlg";
    // The test dialog must open first and the status dialog second, with nothing else in between.
    QCOMPARE(server.env.modals.shown, (std::vector<std::string>{dialog, "CTestStatusDlg"}));
    QCOMPARE(listed, receivers);
    QVERIFY(server.env.logHas(mail ? "test_alertMail success" : "alertTest success"));
    // The simulated BMC answers "in progress" twice, then the outcome.
    QCOMPARE(run.polls, 3);
    QVERIFY(run.closeDisabledWhileAsking);
    QCOMPARE(run.outcome, outcome);
    QVERIFY(run.closeEnabledAtTheEnd);
    QVERIFY(server.env.logHas(log));
    QVERIFY(server.env.messages.shown.empty());

    const auto sent = requests(server.bmc(), mail ? 0x3E : 0x04, mail ? 0x52 : 0x16);
    // Four requests: one start and three status queries, matching the three polls. Each status
    // query must carry the same data bytes.
    QCOMPARE(sent.size(), size_t(4));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent[0].data()), qsizetype(sent[0].size())), start);
    for (size_t i = 1; i < sent.size(); ++i) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent[i].data()), qsizetype(sent[i].size())),
                 status);
    }
}

void AlertPagesTest::testThatCannotStart_data()
{
    QTest::addColumn<bool>("mail");
    // The value -1 stands for a BMC that does not answer the start at all.
    QTest::addColumn<int>("answer");  // the start's completion code; -1 no answer at all
    QTest::addColumn<QString>("why");
    // Codes 0x81 and 0x82 mean the BMC is busy; every other code, and no answer, gives the
    // unexpected-error text.
    QTest::newRow("snmp 0x81") << false << 0x81 << kBusy;
    QTest::newRow("snmp 0x82") << false << 0x82 << kBusy;
    QTest::newRow("snmp 0xC1") << false << 0xC1 << kUnexpected;
    QTest::newRow("snmp no answer") << false << -1 << kUnexpected;
    QTest::newRow("mail 0x81") << true << 0x81 << kBusy;
    QTest::newRow("mail 0xC9") << true << 0xC9 << kUnexpected;
}

void AlertPagesTest::testThatCannotStart()
{
    QFETCH(bool, mail);
    QFETCH(int, answer);
    QFETCH(QString, why);
    Server server("standard");
    readAll(server);
    // Every start request answered so (the core retries most codes).
    sim::Fault fault =
        settings_test::answer(mail ? 0x3E : 0x04, mail ? 0x52 : 0x16, static_cast<uint8_t>(answer));
    // static_cast<uint8_t>(-1) gives 0xFF, but the action is switched to NoAnswer, so that code is
    // never sent.
    if (answer < 0) {
        fault.action = sim::Fault::Action::NoAnswer;
    }
    server.bmc().addFault(fault);
    std::unique_ptr<CPageBase> page(mail ? static_cast<CPageBase*>(new Mail) : new Snmp);
    page->activate();
    QStringList listed;
    confirmTest(server.env, listed);
    click(*page, mail ? int(Mail::IDC_ALERT_TEST) : int(Snmp::IDC_ALERT_TEST));

    // No status dialog: the user is told why, then what to check.
    QCOMPARE(server.env.modals.shown.size(), size_t(1));
    QCOMPARE(server.env.messages.texts(), (QStringList{why, kCannotStart}));
    QCOMPARE(server.env.messages.shown[0].icon, MsgIcon::Warning);
    if (mail) {
        QVERIFY(server.env.logHas("test_alertMail error"));
    } else if (answer > 0) {
        // The code is printed in lowercase hex with %02x; for example 0xC1 gives "alertTest -1 10
        // 16 c1". The no-answer row checks no such line.
        QVERIFY(server.env.logHas(QString::asprintf("alertTest -1 10 16 %02x", answer)));
    }
}

void AlertPagesTest::statusDialogClosedWhileAsking()
{
    Server server("standard");
    readAll(server);
    // Starts an SNMP test for destination 1 on the worker, so the dialogs below have a test to ask
    // about.
    QCOMPARE(coreJobs().call([] { return alertTest(1); }), 0);

    // Closed with the window's own close while an answer is on its way: the
    // queries stop and the answer is not shown.
    {
        Status dialog(AlertTestKind::Snmp, 1);
        QVERIFY(dialog.initialise());
        QVERIFY(dialog.pollTimer().active());
        QCOMPARE(dialog.pollTimer().intervalMs(), 500);
        QVERIFY(!dialog.button(Status::IDC_CLOSE)->isEnabled());
        // refreshNow returns true here, so a query is under way when Escape closes the dialog.
        QVERIFY(dialog.pollTimer().refreshNow());
        QTest::keyClick(&dialog, Qt::Key_Escape);  // as the window's own close
        QVERIFY(dialog.ended());
        QVERIFY(!dialog.polling());
        QVERIFY(!dialog.pollTimer().active());
        // Lets the query's answer arrive; the closed dialog must count no poll and leave its label
        // empty.
        settle();
        QCOMPARE(dialog.polls(), 0);
        QVERIFY(dialog.item<QLabel>(Status::IDC_STATUS)->text().isEmpty());
    }
    // Gone while an answer is on its way: nothing is delivered to it.
    {
        // Allocated with new so it can be deleted while its query is still pending; settle then
        // must deliver nothing to it.
        auto* dialog = new Status(AlertTestKind::Snmp, 1);
        QVERIFY(dialog->initialise());
        QVERIFY(dialog->pollTimer().refreshNow());
        delete dialog;
        settle();
    }
    // No success line is logged and no message is shown, so neither dialog took the late answer.
    QVERIFY(!server.env.logHas("getAlertTestStatus success"));
    QVERIFY(server.env.messages.shown.empty());
}

void AlertPagesTest::statusDialogGivesUpOnEndlessTest()
{
    Server server("standard");
    readAll(server);
    QCOMPARE(coreJobs().call([] { return test_alertMail(1); }), 0);
    // The BMC never finishes the test.
    server.bmc().withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        // Leaves the BMC answering "in progress" for ten times the dialog's limit, so the limit,
        // not the BMC, ends the test.
        state.ext<sim::AlertTests>().mail[1].pollsLeft = Status::kMaxPolls * 10;
    });
    Status dialog(AlertTestKind::Mail, 1);
    QVERIFY(dialog.initialise());
    // Ticks 1 to kMaxPolls − 1 make kMaxPolls − 1 polls; the dialog must still be polling with
    // Close disabled.
    for (int tick = 1; tick < Status::kMaxPolls; ++tick) {
        dialog.pollTimer().refreshNow();
        settle();
    }
    // Up to the last query the test is followed with "Close" disabled.
    QVERIFY(dialog.polling());
    QVERIFY(!dialog.button(Status::IDC_CLOSE)->isEnabled());
    // This poll is number kMaxPolls: polling stops, the timer ends, the label shows the failure
    // text and Close becomes enabled.
    dialog.pollTimer().refreshNow();
    settle();
    QVERIFY(!dialog.polling());
    QVERIFY(!dialog.pollTimer().active());
    QCOMPARE(dialog.polls(), Status::kMaxPolls);
    QCOMPARE(dialog.item<QLabel>(Status::IDC_STATUS)->text(), kFailed);
    QVERIFY(dialog.button(Status::IDC_CLOSE)->isEnabled());
    QVERIFY(
        server.env.logHas(QStringLiteral("getAlertTestStatus timeout (%1 polls)").arg(Status::kMaxPolls)));
    // An answer asked for after the end is not taken.
    dialog.pollTimer().refreshNow();
    settle();
    QCOMPARE(dialog.polls(), Status::kMaxPolls);
}

REGISTER_APP_TEST(AlertPagesTest);
#include "alert_pages_test.moc"
