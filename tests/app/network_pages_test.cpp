// The network, service and standby network pages: what they show of the
// records, which rows each choice switches, the checks of their fields with
// their messages, and what they store.
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "corvane/network.h"
#include "pages/network_page.h"
#include "pages/page_checks.h"
#include "pages/service_page.h"
#include "pages/standby_network_page.h"
#include "settings_fixture.h"

using namespace settings_test;
using Net = CQm3BmcNetworkPage;

namespace {

// Clicks the radio button with this id, so the page reacts to the signals the same way it would
// for a user's click.
void click(CPageBase& page, int id)
{
    page.item<QRadioButton>(id)->click();
}

// Puts text into a single-line field or, when the id is not a line edit, into a multi-line field
// such as the address list. This relies on item() yielding null when the widget behind the id is
// not of the asked type.
void type(CPageBase& page, int id, const QString& text)
{
    if (auto* edit = page.item<QLineEdit>(id)) {
        edit->setText(text);
    } else {
        page.item<QPlainTextEdit>(id)->setPlainText(text);
    }
}

// Reads a line edit first, then a plain text field, then falls back to a label such as the MAC or
// the wildcard note. A label id would yield null from both earlier lookups.
QString text(CPageBase& page, int id)
{
    if (auto* edit = page.item<QLineEdit>(id)) {
        return edit->text();
    }
    if (auto* list = page.item<QPlainTextEdit>(id)) {
        return list->toPlainText();
    }
    return page.item<QLabel>(id)->text();
}

// Asks for a plain QWidget so that any kind of widget can be checked, whether a field, a button, a
// label or a note.
bool enabled(CPageBase& page, int id)
{
    return page.item<QWidget>(id)->isEnabled();
}

// Collects the combo box's entries in the order they were added, so tests can compare whole lists
// and their order.
QStringList comboItems(CPageBase& page, int id)
{
    QStringList items;
    const auto* combo = page.item<QComboBox>(id);
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

}  // namespace

// What a row of the check tables sets before the field.
enum class Setup { Static, AllowedList, DeniedList, SntpOn, Ipv6Static, Ipv6Dynamic };
// Lets QTest::addColumn<Setup> and QFETCH carry the enum through data rows; without it the table
// columns of Setup would not compile.
Q_DECLARE_METATYPE(Setup)

class NetworkPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each slot as one test. A slot ending in _data fills the rows that the slot of
    // the same name runs once per row.
    void ipv4Addresses_data();
    void ipv4Addresses();
    void networkPageShowsTheRecords();
    void networkPageRefuses_data();
    void networkPageRefuses();
    void networkPageAccepts_data();
    void networkPageAccepts();
    void networkPageRows();
    void connectionTypesOfTheServer();
    void timeZonesFollowTheBmcTable();
    void servicePageRules();
    void servicePorts_data();
    void servicePorts();
    void standbyPage();
};

// The rows pin the address rules: exactly four dot-separated parts, each part up to three digits
// and at most 255, no blanks or letters, and "*" only as a whole part and only when the wildcard
// flag is on.
void NetworkPagesTest::ipv4Addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcard");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "192.168.1.1" << false << true;
    QTest::newRow("part over 255") << "10.0.0.256" << false << false;
    // Two dots in a row leave an empty part, and the checker accepts it.
    QTest::newRow("empty part counts as 0") << "10..0.1" << false << true;
    QTest::newRow("two dots") << "10.0.1" << false << false;
    QTest::newRow("four dots") << "10.0.0.1.2" << false << false;
    QTest::newRow("dot first") << ".10.0.1" << false << false;
    QTest::newRow("dot last") << "10.0.1." << false << false;
    QTest::newRow("four digits") << "1000.0.0.1" << false << false;
    QTest::newRow("leading zeros") << "010.000.000.001" << false << true;
    // This text is 16 characters long and its last part has four digits, so the row fails on
    // length as well as on digits.
    QTest::newRow("over 15 characters") << "010.000.000.0001" << false << false;
    QTest::newRow("letter") << "10.0.0.a" << false << false;
    // A trailing blank is refused rather than trimmed.
    QTest::newRow("blank") << "10.0.0.1 " << false << false;
    QTest::newRow("wildcard refused") << "*.1.2.3" << false << false;
    QTest::newRow("wildcard part") << "*.1.2.3" << true << true;
    QTest::newRow("wildcard last") << "10.1.2.*" << true << true;
    // A wildcard is accepted only as the whole part: "1*" and "**" are both refused.
    QTest::newRow("wildcard in a part") << "10.1*.2.3" << true << false;
    QTest::newRow("two wildcards in a part") << "10.**.2.3" << true << false;
    // Empty text is refused even when wildcards are allowed.
    QTest::newRow("empty") << "" << true << false;
}

// Calls the shared check directly, with no page or server involved.
void NetworkPagesTest::ipv4Addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, wildcard);
    QFETCH(bool, accepted);
    QCOMPARE(page_checks::isIpv4Address(text, wildcard), accepted);
}

// Reads the "dyad" profile into the settings state; activate() then fills every widget from those
// records, and the assertions compare each widget with the record values.
void NetworkPagesTest::networkPageShowsTheRecords()
{
    Server server("dyad");
    server.checkModules();
    server.readSettings();
    Net page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("Network0"));
    QCOMPARE(text(page, Net::IDC_MAC), QStringLiteral("00:19:99:3A:00:10"));
    QVERIFY(page.item<QRadioButton>(Net::IDC_DHCP_DISABLE)->isChecked());
    QCOMPARE(text(page, Net::IDC_IP), QStringLiteral("192.168.1.10"));
    QCOMPARE(text(page, Net::IDC_HOST), QStringLiteral("bmc0"));
    QCOMPARE(text(page, Net::IDC_DOMAIN), QStringLiteral("corvane.test"));
    QVERIFY(page.item<QRadioButton>(Net::IDC_IPV6_ENABLE)->isChecked());
    QVERIFY(page.item<QRadioButton>(Net::IDC_IPV6_STATIC)->isChecked());
    QCOMPARE(text(page, Net::IDC_PREFIX), QStringLiteral("64"));
    QCOMPARE(text(page, Net::IDC_LINK_LOCAL), QStringLiteral("fe80::219:99ff:fe3a:10"));
    QVERIFY(page.item<QRadioButton>(Net::IDC_ALLOW_ALL)->isChecked());
    QVERIFY(page.item<QRadioButton>(Net::IDC_SNTP_DISABLE)->isChecked());
    QCOMPARE(text(page, Net::IDC_SNTP_SERVER), QStringLiteral("ntp.corvane.test"));
    QCOMPARE(page.item<QComboBox>(Net::IDC_INTERVAL)->currentText(), QStringLiteral("Daily"));
    QCOMPARE(page.item<QComboBox>(Net::IDC_TIMEZONE)->currentText(), QStringLiteral("(UTC+09:00) Tokyo"));
    // The note names the allowed address list on this profile, because here a wildcard is accepted
    // in the allowed list too; the standard profile's note further down names only the denied
    // list.
    QCOMPARE(text(page, Net::IDC_WILDCARD_NOTE),
             QStringLiteral("*The wildcard (*) can be used in IP Address."));

    // Module 1 has its own records.
    CQm3BmcDyadNetwork1Page module1;
    module1.activate();
    QCOMPARE(module1.caption(), QStringLiteral("Network1"));
    QCOMPARE(text(module1, Net::IDC_IP), QStringLiteral("192.168.1.11"));

    // Without IPv6 and SNTP (a standard server) their groups are not there.
    Server standard("standard");
    standard.readSettings();
    Net plain;
    plain.activate();
    // show() is needed because isVisible() is false for any widget whose window was never shown;
    // without it the check on the access group would fail, whatever the profile.
    plain.show();
    QVERIFY(!plain.item<QGroupBox>(Net::IDC_IPV6_GROUP)->isVisible());
    QVERIFY(!plain.item<QGroupBox>(Net::IDC_SNTP_GROUP)->isVisible());
    QVERIFY(plain.item<QGroupBox>(Net::IDC_ACCESS_GROUP)->isVisible());
    QCOMPARE(text(plain, Net::IDC_WILDCARD_NOTE),
             QStringLiteral("*The wildcard (*) can be used in Denied address."));
}

// Each row names a profile, what to switch before editing, the field id (as int, the column's
// type), the bad value and the start of the expected warning text.
void NetworkPagesTest::networkPageRefuses_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString ip = "IP Address is invalid.";
    QTest::newRow("address over 255")
        << "standard" << Setup::Static << int(Net::IDC_IP) << "10.0.0.256" << ip;
    QTest::newRow("no address") << "standard" << Setup::Static << int(Net::IDC_IP) << "" << ip;
    QTest::newRow("mask") << "standard" << Setup::Static << int(Net::IDC_SUBNET) << "255.255.255"
                          << "Subnet is invalid.";
    QTest::newRow("gateway") << "standard" << Setup::Static << int(Net::IDC_GATEWAY) << "10.0.0.x"
                             << "Default Gateway is invalid.";
    QTest::newRow("dns") << "standard" << Setup::Static << int(Net::IDC_DNS) << "1.2.3.4.5"
                         << "DNS Server is invalid.";
    QTest::newRow("host") << "standard" << Setup::Static << int(Net::IDC_HOST) << "bmc 1"
                          << "Host Name is invalid.";
    QTest::newRow("host not ascii") << "standard" << Setup::Static << int(Net::IDC_HOST) << "bmcé"
                                    << "Host Name is invalid.";
    QTest::newRow("domain") << "standard" << Setup::Static << int(Net::IDC_DOMAIN) << "corvane/test"
                            << "Domain Name is invalid.";
    // A 250-character host name is valid on its own, but together with the domain read from the
    // profile it passes the combined limit of 255.
    QTest::newRow("names together") << "standard" << Setup::Static << int(Net::IDC_HOST) << QString(250, 'h')
                                    << "Host Name and Domain Name should be within total of 255 characters.";
    // On the standard profile a wildcard is refused in the allowed list but accepted in the denied
    // list (see "denied wildcard" in the accepting rows).
    QTest::newRow("allowed wildcard")
        << "standard" << Setup::AllowedList << int(Net::IDC_LIST) << "10.0.0.1,10.0.0.*"
        << "Allowed IP Address is invalid.";
    QTest::newRow("denied") << "standard" << Setup::DeniedList << int(Net::IDC_LIST) << "10.0.0.300"
                            << "Denied IP Address is invalid.";
    // A blank after the comma makes the entry invalid; list entries are not trimmed.
    QTest::newRow("denied blank") << "standard" << Setup::DeniedList << int(Net::IDC_LIST)
                                  << "10.0.0.1, 10.0.0.2"
                                  << "Denied IP Address is invalid.";
    QTest::newRow("empty list") << "standard" << Setup::AllowedList << int(Net::IDC_LIST) << ""
                                << "Allowed IP Address is invalid.";
    // The dyad profile uses one message for either list mode, and accepts the wildcard entry, so
    // only the second entry fails here.
    QTest::newRow("new format list") << "dyad" << Setup::AllowedList << int(Net::IDC_LIST)
                                     << "*.1.2.3,300.1.1.1"
                                     << "Access Limitation Type IP Address is invalid.";
    const QString prefix = "Prefix Length must be specified with digit(0-64).";
    const QString staticAddress = "Static Address is must be specified with IPv6 format.";
    QTest::newRow("ipv6 static address")
        << "dyad" << Setup::Ipv6Static << int(Net::IDC_STATIC) << "2001:db8::g" << staticAddress;
    QTest::newRow("ipv6 no static address")
        << "dyad" << Setup::Ipv6Static << int(Net::IDC_STATIC) << "" << staticAddress;
    // An IPv4-mapped IPv6 address is refused as a static address.
    QTest::newRow("ipv6 mapped ipv4")
        << "dyad" << Setup::Ipv6Static << int(Net::IDC_STATIC) << "::ffff:c000:0280" << staticAddress;
    QTest::newRow("prefix over 64") << "dyad" << Setup::Ipv6Static << int(Net::IDC_PREFIX) << "65" << prefix;
    QTest::newRow("prefix not digits")
        << "dyad" << Setup::Ipv6Static << int(Net::IDC_PREFIX) << "6a" << prefix;
    QTest::newRow("no prefix") << "dyad" << Setup::Ipv6Static << int(Net::IDC_PREFIX) << "" << prefix;
    QTest::newRow("ipv6 gateway") << "dyad" << Setup::Ipv6Static << int(Net::IDC_IPV6_GATEWAY) << "1::2::3"
                                  << "Gateway Address is must be specified with IPv6 format.";
    // A prefix suffix makes the DNS address invalid; only the bare address form is accepted.
    QTest::newRow("ipv6 dns") << "dyad" << Setup::Ipv6Dynamic << int(Net::IDC_IPV6_DNS)
                              << "2001:db8:0:1::53/64"
                              << "DNS Server Address must be specified with IPv6 format.";
    QTest::newRow("sntp server empty") << "dyad" << Setup::SntpOn << int(Net::IDC_SNTP_SERVER) << ""
                                       << "SNTP Server is invalid.";
    QTest::newRow("sntp server") << "dyad" << Setup::SntpOn << int(Net::IDC_SNTP_SERVER) << "ntp:123"
                                 << "SNTP Server is invalid.";
}

// Reads the profile, keeps a byte copy of the module 0 network record, switches the rows the setup
// needs, writes the bad value, then expects deactivate() to refuse with one warning and leave the
// record unchanged.
void NetworkPagesTest::networkPageRefuses()
{
    QFETCH(QString, profile);
    QFETCH(Setup, setup);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Server server(profile.toStdString());
    server.checkModules();
    server.readSettings();
    const BmcNetProp before = settingsState().network[0].prop;
    Net page;
    page.activate();
    // DHCP is switched off for every row so the address fields are enabled and checked; with DHCP
    // on they are not asked for (see networkPageRows and the standby test).
    click(page, Net::IDC_DHCP_DISABLE);
    switch (setup) {
    case Setup::AllowedList:
        click(page, Net::IDC_ALLOWED);
        break;
    case Setup::DeniedList:
        click(page, Net::IDC_DENIED);
        break;
    case Setup::SntpOn:
        click(page, Net::IDC_SNTP_ENABLE);
        break;
    case Setup::Ipv6Static:
        click(page, Net::IDC_IPV6_ENABLE);
        click(page, Net::IDC_IPV6_STATIC);
        break;
    case Setup::Ipv6Dynamic:
        click(page, Net::IDC_IPV6_ENABLE);
        click(page, Net::IDC_IPV6_DYNAMIC);
        break;
    // Setup::Static needs nothing beyond DHCP off and falls here.
    default:
        break;
    }
    type(page, field, value);
    // deactivate() runs the checks and returns false when a field is refused, which keeps the page
    // open.
    QVERIFY(!page.deactivate());
    // Exactly one message: the page stops at the first refused field instead of listing every
    // problem.
    QCOMPARE(server.env.messages.shown.size(), size_t(1));
    QVERIFY2(server.env.messages.texts().front().startsWith(message),
             qPrintable(server.env.messages.texts().front()));
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    // Nothing was stored.
    QCOMPARE(std::memcmp(&before, &settingsState().network[0].prop, sizeof(before)), 0);
}

// Same layout as the refusing rows without a message column: every row must pass with no message
// at all.
void NetworkPagesTest::networkPageAccepts_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty part") << "standard" << Setup::Static << int(Net::IDC_IP) << "10..0.1";
    QTest::newRow("empty gateway") << "standard" << Setup::Static << int(Net::IDC_GATEWAY) << "";
    QTest::newRow("empty dns") << "standard" << Setup::Static << int(Net::IDC_DNS) << "";
    // This row is singled out by its tag in the test: DHCP is switched on and the IP field emptied
    // before the list is typed.
    QTest::newRow("dhcp without address")
        << "standard" << Setup::AllowedList << int(Net::IDC_LIST) << "10.0.0.1";
    QTest::newRow("denied wildcard") << "standard" << Setup::DeniedList << int(Net::IDC_LIST)
                                     << "10.0.0.1,*.1.2.3";
    QTest::newRow("new format allowed wildcard")
        << "dyad" << Setup::AllowedList << int(Net::IDC_LIST) << "*.1.2.3";
    QTest::newRow("sntp server") << "dyad" << Setup::SntpOn << int(Net::IDC_SNTP_SERVER)
                                 << "ntp-2.corvane_test";
    QTest::newRow("ipv6 static") << "dyad" << Setup::Ipv6Static << int(Net::IDC_STATIC) << "fe80::1";
    QTest::newRow("ipv6 unspecified") << "dyad" << Setup::Ipv6Static << int(Net::IDC_IPV6_GATEWAY) << "::";
    QTest::newRow("prefix 0") << "dyad" << Setup::Ipv6Static << int(Net::IDC_PREFIX) << "0";
    QTest::newRow("dynamic keeps the static fields")
        << "dyad" << Setup::Ipv6Dynamic << int(Net::IDC_STATIC) << "not checked";
}

// Unlike the refusing test this does not switch DHCP off first, so the DHCP state comes from the
// profile's records unless the row's tag asks for DHCP.
void NetworkPagesTest::networkPageAccepts()
{
    QFETCH(QString, profile);
    QFETCH(Setup, setup);
    QFETCH(int, field);
    QFETCH(QString, value);
    Server server(profile.toStdString());
    server.checkModules();
    server.readSettings();
    Net page;
    page.activate();
    // Matching on the data tag lets one row add steps that its Setup value cannot express.
    if (QString(QTest::currentDataTag()) == "dhcp without address") {
        click(page, Net::IDC_DHCP_ENABLE);
        type(page, Net::IDC_IP, {});
    }
    switch (setup) {
    case Setup::AllowedList:
        click(page, Net::IDC_ALLOWED);
        break;
    case Setup::DeniedList:
        click(page, Net::IDC_DENIED);
        break;
    case Setup::SntpOn:
        click(page, Net::IDC_SNTP_ENABLE);
        break;
    case Setup::Ipv6Static:
        click(page, Net::IDC_IPV6_ENABLE);
        click(page, Net::IDC_IPV6_STATIC);
        break;
    case Setup::Ipv6Dynamic:
        click(page, Net::IDC_IPV6_ENABLE);
        click(page, Net::IDC_IPV6_DYNAMIC);
        break;
    default:
        break;
    }
    type(page, field, value);
    // On failure, every shown message is joined with "|" to explain why the page refused.
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    // Checked apart from the result, so that a message shown on a page that still closes also
    // fails the row.
    QVERIFY(server.env.messages.shown.empty());
    const NetworkBuffers& records = settingsState().network[0];
    if (field == Net::IDC_GATEWAY) {
        QCOMPARE(QString::fromLatin1(records.prop.gateway), QStringLiteral("0.0.0.0"));
    } else if (field == Net::IDC_LIST) {
        QCOMPARE(QString::fromLatin1(records.prop.filterList), value);
        // The stored filter mode is 1 for the allowed list and 2 for the denied list.
        QCOMPARE(records.prop.filterMode, setup == Setup::AllowedList ? 1 : 2);
    } else if (field == Net::IDC_SNTP_SERVER) {
        QCOMPARE(QString::fromLatin1(records.tmset.ntpServer), value);
        // Switching SNTP on stores ntpOff as 0 along with the server name.
        QCOMPARE(records.tmset.ntpOff, 0);
    } else if (field == Net::IDC_IP) {
        QCOMPARE(QString::fromLatin1(records.prop.ipAddress), value);
    } else if (field == Net::IDC_STATIC) {
        QCOMPARE(QString::fromLatin1(records.ipv6.staticAddress), value);
        // Static IPv6 mode stores advertiseOff as 1 and dynamic mode as 0. In dynamic mode the
        // static address is stored as typed, even though it was never checked.
        QCOMPARE(records.ipv6.advertiseOff, setup == Setup::Ipv6Static ? 1 : 0);
    } else if (field == Net::IDC_PREFIX) {
        // Reads only the first character of the prefix buffer, which is enough for the
        // single-digit row "0".
        QCOMPARE(QString::fromLatin1(records.ipv6.prefixLength, 1), value);
    }
}

// Walks through each choice on one dyad page and checks which fields it turns on or off, then
// checks what is stored after the last state.
void NetworkPagesTest::networkPageRows()
{
    Server server("dyad");
    server.checkModules();
    server.readSettings();
    Net page;
    page.activate();

    // DHCP: the addresses, or dynamic DNS.
    QVERIFY(enabled(page, Net::IDC_IP));
    // Dynamic DNS can only be chosen while DHCP is on.
    QVERIFY(!enabled(page, Net::IDC_DDNS_ENABLE));
    click(page, Net::IDC_DHCP_ENABLE);
    for (int id : {int(Net::IDC_IP), int(Net::IDC_IP_LABEL), int(Net::IDC_SUBNET), int(Net::IDC_GATEWAY)}) {
        QVERIFY(!enabled(page, id));
    }
    QVERIFY(enabled(page, Net::IDC_DDNS_ENABLE));
    click(page, Net::IDC_DDNS_ENABLE);
    // Turning DHCP back off turns dynamic DNS off again, so a hidden DDNS choice is not stored
    // (ddnsOff is 1 at the end).
    click(page, Net::IDC_DHCP_DISABLE);
    QVERIFY(enabled(page, Net::IDC_SUBNET));
    QVERIFY(!enabled(page, Net::IDC_DDNS_ENABLE));
    QVERIFY(page.item<QRadioButton>(Net::IDC_DDNS_DISABLE)->isChecked());

    // Access limitation: the list with its notes.
    QVERIFY(!enabled(page, Net::IDC_LIST));
    click(page, Net::IDC_DENIED);
    QVERIFY(enabled(page, Net::IDC_LIST));
    QVERIFY(enabled(page, Net::IDC_WILDCARD_NOTE));
    click(page, Net::IDC_ALLOW_ALL);
    // Going back to allow-all disables the list notes along with the list.
    QVERIFY(!enabled(page, Net::IDC_LIST_NOTE));

    // SNTP.
    QVERIFY(!enabled(page, Net::IDC_SNTP_SERVER));
    click(page, Net::IDC_SNTP_ENABLE);
    for (int id : {int(Net::IDC_SNTP_SERVER), int(Net::IDC_INTERVAL), int(Net::IDC_TIMEZONE)}) {
        QVERIFY(enabled(page, id));
    }

    // IPv6: the mode, then dynamic or static fields.
    QVERIFY(enabled(page, Net::IDC_STATIC));
    QVERIFY(!enabled(page, Net::IDC_GLOBAL));
    click(page, Net::IDC_IPV6_DYNAMIC);
    QVERIFY(!enabled(page, Net::IDC_STATIC));
    QVERIFY(!enabled(page, Net::IDC_PREFIX));
    QVERIFY(enabled(page, Net::IDC_GLOBAL));
    QVERIFY(enabled(page, Net::IDC_IPV6_DNS));
    // Turning IPv6 off disables the mode buttons and every IPv6 field, whichever mode was picked
    // before.
    click(page, Net::IDC_IPV6_DISABLE);
    for (int id : {int(Net::IDC_IPV6_DYNAMIC), int(Net::IDC_LINK_LOCAL), int(Net::IDC_GLOBAL),
                   int(Net::IDC_STATIC), int(Net::IDC_IPV6_DNS)}) {
        QVERIFY(!enabled(page, id));
    }
    QVERIFY(page.deactivate());
    // With IPv6 off, ipv6Off is stored as 1 while advertiseOff stays 0 from the dynamic mode
    // picked before it.
    QCOMPARE(settingsState().network[0].ipv6.ipv6Off, 1);
    QCOMPARE(settingsState().network[0].ipv6.advertiseOff, 0);
    QCOMPARE(settingsState().network[0].prop.ddnsOff, 1);
}

// Checks where the connection-type entries come from: the BMC's own list when it sends one,
// otherwise the page's built-in list, which is longer on the Pesca family.
void NetworkPagesTest::connectionTypesOfTheServer()
{
    // The BMC's own list, in the order of the table of speeds.
    {
        Server server("pesca");
        server.readSettings();
        Net page;
        page.activate();
        QCOMPARE(comboItems(page, Net::IDC_CONTYPE),
                 (QStringList{"Auto Negotiation", "1Gbps Full", "100Mbps Full", "100Mbps Half", "10Mbps Full",
                              "10Mbps Half"}));
        // The record's connection type selects the first entry, Auto Negotiation.
        QCOMPARE(page.item<QComboBox>(Net::IDC_CONTYPE)->currentIndex(), 0);
    }
    // No list from the BMC: the page's own, as the core maps the index on
    // this server (on the Pesca family with the 1 Gbps entries).
    for (const char* profile : {"standard", "pesca"}) {
        Server server(profile);
        // Edits the BMC's document 2 as JSON. QJsonObject::toObject() returns copies, so each
        // changed level has to be written back into its parent, innermost first, down to the root.
        QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(server.bmc().document(2)));
        QJsonObject root = document.object();
        QJsonObject config = root["NETWORKCONFIG"].toObject();
        QJsonObject network = config["NETWORK"].toObject();
        // Removing SUPPORTCONFIG takes away the BMC's list, so the page must use its built-in one.
        network.remove("SUPPORTCONFIG");
        QJsonObject basic = network["BASIC"].toObject();
        basic["CONTYPE"] = "100MFULL";
        network["BASIC"] = basic;
        config["NETWORK"] = network;
        root["NETWORKCONFIG"] = config;
        server.bmc().setDocument(2, QJsonDocument(root).toJson().toStdString());
        server.readSettings();
        Net page;
        page.activate();
        const bool pesca = std::string(profile) == "pesca";
        // The built-in list has 7 entries on Pesca and 5 elsewhere, and "100MFULL" still has to
        // select "100Mbps Full" in both lists.
        QCOMPARE(comboItems(page, Net::IDC_CONTYPE).size(), pesca ? 7 : 5);
        QCOMPARE(page.item<QComboBox>(Net::IDC_CONTYPE)->currentText(), QStringLiteral("100Mbps Full"));
        // Picks the last entry of either list, which must be stored and sent as "10MHALF".
        page.item<QComboBox>(Net::IDC_CONTYPE)->setCurrentIndex(pesca ? 6 : 4);
        QVERIFY(page.deactivate());
        // Sends the stored prop record through the core job queue, so the change reaches the BMC's
        // document before it is searched.
        coreJobs().call([] { return set_bmcNetProp(&settingsState().network[0].prop, 1); });
        // Searching with the quotes matches the whole JSON string value, not a longer one that
        // contains it.
        QVERIFY2(server.bmc().document(2).find("\"10MHALF\"") != std::string::npos, profile);
    }
}

// The time zone combo must hold exactly the BMC table's zones, in table order, each shown as the
// translation of "TimeZone." followed by the zone's table name.
void NetworkPagesTest::timeZonesFollowTheBmcTable()
{
    Server server("dyad");
    server.checkModules();
    server.readSettings();
    Net page;
    page.activate();
    const QStringList zones = comboItems(page, Net::IDC_TIMEZONE);
    QCOMPARE(zones.size(), BMC_TIME_ZONE_COUNT);
    QCOMPARE(zones.mid(0, 3), (QStringList{"(UTC-11:00) Midway", "(UTC-11:00) Samoa", "(UTC-10:00) Hawaii"}));
    for (int i = 0; i < BMC_TIME_ZONE_COUNT; ++i) {
        const std::string key = std::string("TimeZone.") + get_bmcTimeZoneName(i);
        // A zone name with no translation key fails with that key as the message.
        const auto id = texts::find(key);
        QVERIFY2(id.has_value(), key.c_str());
        QCOMPARE(zones[i], T(*id));
    }
    // A zone the table does not know shows no choice and stays as it was.
    settingsState().network[0].tmset.timeZoneIndex = BMC_TIME_ZONE_COUNT;
    Net unknown;
    unknown.activate();
    // No entry is selected for an index outside the table.
    QCOMPARE(unknown.item<QComboBox>(Net::IDC_TIMEZONE)->currentIndex(), -1);
    QVERIFY(unknown.deactivate());
    // Closing the page writes no index back, so the unknown value is kept instead of being changed
    // to -1 or to a valid zone.
    QCOMPARE(settingsState().network[0].tmset.timeZoneIndex, BMC_TIME_ZONE_COUNT);
}

// Uses the standard profile with HTTP and HTTPS turned off in the records before the page reads
// them, so their port fields start disabled.
void NetworkPagesTest::servicePageRules()
{
    using Srv = CQm3BmcServicePage;
    Server server("standard");
    server.readSettings();
    NetworkBuffers& records = settingsState().network[0];
    records.srvc.httpOff = 1;
    records.srvc.httpsOff = 1;
    Srv page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("Service"));
    QVERIFY(!enabled(page, Srv::IDC_HTTP_PORT));
    QVERIFY(!enabled(page, Srv::IDC_HTTPS_PORT));
    QVERIFY(!enabled(page, Srv::IDC_SSH_PORT));

    // HTTP does not run alone: it brings HTTPS along.
    click(page, Srv::IDC_HTTP_ENABLE);
    QVERIFY(page.item<QRadioButton>(Srv::IDC_HTTPS_ENABLE)->isChecked());
    QVERIFY(enabled(page, Srv::IDC_HTTP_PORT));
    QVERIFY(enabled(page, Srv::IDC_HTTPS_PORT));
    // and HTTPS off takes HTTP with it.
    click(page, Srv::IDC_HTTPS_DISABLE);
    QVERIFY(page.item<QRadioButton>(Srv::IDC_HTTP_DISABLE)->isChecked());
    QVERIFY(!enabled(page, Srv::IDC_HTTP_PORT));
    click(page, Srv::IDC_SSH_ENABLE);
    QVERIFY(enabled(page, Srv::IDC_SSH_PORT));
    type(page, Srv::IDC_SSH_PORT, "2222");
    QVERIFY(page.deactivate());
    QCOMPARE(records.srvc.sshOff, 0);
    QCOMPARE(QString::fromLatin1(records.srvc.sshPort), QStringLiteral("2222"));
    // After the two linked clicks both services end up off, and only the SSH change is stored.
    QCOMPARE(records.srvc.httpOff, 1);
    QCOMPARE(records.srvc.httpsOff, 1);
}

// Each row lists the running services, the three ports to type and the one expected message, where
// an empty message means the page closes with no message.
void NetworkPagesTest::servicePorts_data()
{
    QTest::addColumn<QString>("services");   // which run: "h" HTTP, "s" HTTPS, "x" SSH
    QTest::addColumn<QStringList>("ports");  // HTTP, HTTPS, SSH
    QTest::addColumn<QString>("message");    // empty: accepted
    const QString conflict = "Ports are confliction. Input different port number.";
    QTest::newRow("all fine") << "hsx" << QStringList{"80", "443", "22"} << "";
    QTest::newRow("highest port") << "hsx" << QStringList{"65535", "443", "22"} << "";
    QTest::newRow("http 0") << "hs" << QStringList{"0", "443", "22"}
                            << "HTTP Port must be specified with half-size numeric(1-65535).";
    QTest::newRow("https 70000") << "hs" << QStringList{"80", "70000", "22"}
                                 << "HTTPS Port must be specified with half-size numeric(1-65535).";
    QTest::newRow("ssh letters") << "x" << QStringList{"80", "443", "22a"}
                                 << "SSH Port must be specified with half-size numeric(1-65535).";
    QTest::newRow("ssh empty") << "x" << QStringList{"80", "443", ""}
                               << "SSH Port must be specified with half-size numeric(1-65535).";
    QTest::newRow("http and ssh on 22") << "hsx" << QStringList{"22", "443", "22"} << conflict;
    // HTTPS on "0443" and SSH on "443" count as the same port, so ports are compared as numbers,
    // not as text. HTTP is stopped in this row, so its port 80 does not matter.
    QTest::newRow("one port written two ways") << "sx" << QStringList{"80", "0443", "443"} << conflict;
    // With every service stopped, invalid ports are not checked, and the page closes with no
    // message.
    QTest::newRow("a stopped service is not checked") << "" << QStringList{"abc", "", "0"} << "";
}

// Sets each service's run state, types all three ports, and checks the page's result and its full
// message list against the row.
void NetworkPagesTest::servicePorts()
{
    using Srv = CQm3BmcServicePage;
    QFETCH(QString, services);
    QFETCH(QStringList, ports);
    QFETCH(QString, message);
    Server server("standard");
    server.readSettings();
    Srv page;
    page.activate();
    // HTTPS is set before HTTP because of the linked buttons: disabling HTTPS after HTTP would
    // also uncheck HTTP, while enabling HTTP after a disabled HTTPS turns HTTPS back on.
    click(page, services.contains('s') ? Srv::IDC_HTTPS_ENABLE : Srv::IDC_HTTPS_DISABLE);
    click(page, services.contains('h') ? Srv::IDC_HTTP_ENABLE : Srv::IDC_HTTP_DISABLE);
    click(page, services.contains('x') ? Srv::IDC_SSH_ENABLE : Srv::IDC_SSH_DISABLE);
    // Ports are typed even into disabled fields. setText works on disabled widgets, which is how
    // the stopped-service row puts invalid values in place.
    type(page, Srv::IDC_HTTP_PORT, ports[0]);
    type(page, Srv::IDC_HTTPS_PORT, ports[1]);
    type(page, Srv::IDC_SSH_PORT, ports[2]);
    QCOMPARE(page.deactivate(), message.isEmpty());
    // Compares the whole message list, so any extra or missing message fails the row.
    QCOMPARE(server.env.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

// Uses the Pesca profile, whose standby records the page shows. standbyStatus is expected to be 0
// after reading.
void NetworkPagesTest::standbyPage()
{
    using Standby = CQm3BmcNetworkStandbyPage;
    Server server("pesca");
    server.readSettings();
    QCOMPARE(settingsState().standbyStatus, 0);
    Standby page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("Network(Standby)"));
    QCOMPARE(text(page, Standby::IDC_IP), QStringLiteral("192.168.2.10"));
    QCOMPARE(text(page, Standby::IDC_MAC), QStringLiteral("00:19:99:3A:00:80"));
    QVERIFY(page.item<QRadioButton>(Standby::IDC_DHCP_DISABLE)->isChecked());

    // A mask with three parts is refused by the same check as the main page's subnet field.
    type(page, Standby::IDC_SUBNET, "255.255.0");
    QVERIFY(!page.deactivate());
    QVERIFY(server.env.messages.texts().front().startsWith("Subnet is invalid."));
    type(page, Standby::IDC_SUBNET, "255.255.0.0");
    type(page, Standby::IDC_GATEWAY, "");
    QVERIFY(page.deactivate());
    QCOMPARE(QString::fromLatin1(settingsState().standby.prop.gateway), QStringLiteral("0.0.0.0"));
    QCOMPARE(QString::fromLatin1(settingsState().standby.prop.subnetMask), QStringLiteral("255.255.0.0"));

    // With DHCP the addresses are not asked for.
    click(page, Standby::IDC_DHCP_ENABLE);
    QVERIFY(!enabled(page, Standby::IDC_IP));
    // The IP field is disabled with DHCP on, and emptying it still lets the page close.
    type(page, Standby::IDC_IP, "");
    QVERIFY(page.deactivate());
    // DHCP stores staticIp as 0.
    QCOMPARE(settingsState().standby.prop.staticIp, 0);

    // defaultValues() fills the widgets with the BMC's defaults, replacing what the records
    // showed.
    page.defaultValues();
    QCOMPARE(text(page, Standby::IDC_IP), QStringLiteral("192.168.1.101"));
    // The BMC's default is DHCP.
    QVERIFY(page.item<QRadioButton>(Standby::IDC_DHCP_ENABLE)->isChecked());
}

REGISTER_APP_TEST(NetworkPagesTest);
#include "network_pages_test.moc"
