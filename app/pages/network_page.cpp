/*
 * Edits one module's network records through a form built from a static description. OnInitDialog
 * asks the platform, through coreJobs().call, whether IPv6, SNTP and the new access-list format
 * apply, then showRecords copies the module's NetworkBuffers (prop, ipv6, tmset) into the fields.
 * Each radio group's click handler ends in enableRows, which enables rows from the current
 * choices. On leaving, OnKillActive runs checkFields and, only if every field passes, storeRecords
 * writes the fields back into the same buffers. The flags ipv6_, sntp_ and newFormat_ are set in
 * OnInitDialog and read by show, check and store, so OnInitDialog must run first.
 */
#include "pages/network_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "corvane/identity.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"

namespace {

// The time zones in the order of the BMC's table (BMC_TIME_ZONE_COUNT).
constexpr TextId kTimeZones[] = {
    // clang-format off
    "TimeZone.Midway", "TimeZone.Samoa", "TimeZone.Honolulu", "TimeZone.Anchorage",
    "TimeZone.Tijuana", "TimeZone.Los_Angeles", "TimeZone.Vancouver", "TimeZone.Phoenix",
    "TimeZone.Chihuahua", "TimeZone.Mazatlan", "TimeZone.Denver", "TimeZone.Mexico_City",
    "TimeZone.Monterrey", "TimeZone.Swift_Current", "TimeZone.Costa_Rica", "TimeZone.Chicago",
    "TimeZone.Indianapolis", "TimeZone.Bogota", "TimeZone.Lima", "TimeZone.Detroit",
    "TimeZone.New_York", "TimeZone.Panama", "TimeZone.Jamaica", "TimeZone.Caracas",
    "TimeZone.La_Paz", "TimeZone.Santiago", "TimeZone.Dominica", "TimeZone.St_Lucia",
    "TimeZone.St_Johns", "TimeZone.Newfoundland", "TimeZone.Nuuk", "TimeZone.Buenos_Aires",
    "TimeZone.Sao_Paulo", "TimeZone.Noronha", "TimeZone.Azores", "TimeZone.Cape_Verde",
    "TimeZone.UTC", "TimeZone.Casablanca", "TimeZone.Monrovia", "TimeZone.Dublin",
    "TimeZone.Lisbon", "TimeZone.London", "TimeZone.Reykjavik", "TimeZone.Amsterdam",
    "TimeZone.Berlin", "TimeZone.Rome", "TimeZone.Stockholm", "TimeZone.Vienna",
    "TimeZone.Sarajevo", "TimeZone.Skopje", "TimeZone.Warsaw", "TimeZone.Zagreb",
    "TimeZone.Brussels", "TimeZone.Copenhagen", "TimeZone.Madrid", "TimeZone.Paris",
    "TimeZone.Belgrade", "TimeZone.Bratislava", "TimeZone.Budapest", "TimeZone.Ljubljana",
    "TimeZone.Prague", "TimeZone.Niamey", "TimeZone.Athens", "TimeZone.Istanbul",
    "TimeZone.Minsk", "TimeZone.Beirut", "TimeZone.Jerusalem", "TimeZone.Cairo",
    "TimeZone.Harare", "TimeZone.Bucharest", "TimeZone.Helsinki", "TimeZone.Kiev",
    "TimeZone.Riga", "TimeZone.Sofia", "TimeZone.Tallinn", "TimeZone.Vilnius",
    "TimeZone.Kuwait", "TimeZone.Riyadh", "TimeZone.Nairobi", "TimeZone.Baghdad",
    "TimeZone.Moscow", "TimeZone.Volgograd", "TimeZone.Tehran", "TimeZone.Muscat",
    "TimeZone.Baku", "TimeZone.Tbilisi", "TimeZone.Yerevan", "TimeZone.Kabul",
    "TimeZone.Karachi", "TimeZone.Tashkent", "TimeZone.Yekaterinburg", "TimeZone.Kolkata",
    "TimeZone.Kathmandu", "TimeZone.Dhaka", "TimeZone.Almaty", "TimeZone.Novosibirsk",
    "TimeZone.Colombo", "TimeZone.Rangoon", "TimeZone.Krasnoyarsk", "TimeZone.Bangkok",
    "TimeZone.Ho_Chi_Minh", "TimeZone.Jakarta", "TimeZone.Irkutsk", "TimeZone.Ulaanbaatar",
    "TimeZone.Kuala_Lumpur", "TimeZone.Singapore", "TimeZone.Perth", "TimeZone.Taipei",
    "TimeZone.Shanghai", "TimeZone.Chongqing", "TimeZone.Hong_Kong", "TimeZone.Urumqi",
    "TimeZone.Seoul", "TimeZone.Yakutsk", "TimeZone.Tokyo", "TimeZone.Adelaide",
    "TimeZone.Darwin", "TimeZone.Vladivostok", "TimeZone.Canberra", "TimeZone.Melbourne",
    "TimeZone.Sydney", "TimeZone.Guam", "TimeZone.Port_Moresby", "TimeZone.Brisbane",
    "TimeZone.Hobart", "TimeZone.Magadan", "TimeZone.Guadalcanal", "TimeZone.Noumea",
    "TimeZone.Auckland", "TimeZone.Fiji", "TimeZone.Kamchatka", "TimeZone.Majuro",
    "TimeZone.Kosrae", "TimeZone.Tongatapu",
    // clang-format on
};
// Ties the name table to the BMC's zone count, so the combo's item count equals
// BMC_TIME_ZONE_COUNT, the bound showRecords checks the zone index against. Adding or removing a
// name without changing the constant stops the build.
static_assert(std::size(kTimeZones) == BMC_TIME_ZONE_COUNT, "one name per zone of the BMC's table");

using Page = CQm3BmcNetworkPage;

// Fields wide enough for their longest text.
constexpr int kIpv4Width = 180;
// kIpv6Width fits 39 characters, the longest IPv6 text (eight groups of four hex digits and seven
// colons), which is also the limit of the IPv6 edits.
constexpr int kIpv6Width = 280;
// Lines of text the access list shows; the constructor turns this into a fixed pixel height.
constexpr int kListLines = 4;
// The prefix range is used both by the check and by the message it shows, so the two always agree.
constexpr int kPrefixMinimum = 0;
constexpr int kPrefixMaximum = 64;

// Keeps the table's order, so a combo index is the BMC's own zone index and is stored unchanged.
std::vector<TextId> timeZoneItems()
{
    return {std::begin(kTimeZones), std::end(kTimeZones)};
}

// Module 1 always has its own caption. Otherwise the series flags decide, dyad before pesca: with
// both flags at 1 the caption is T(6228).
QString pageCaption(int module)
{
    if (module == 1) {
        return T("CQm3BmcDyadNetwork1Page.Caption");
    }
    if (appFlags().dyadSeries == 1) {
        return T(6228);
    }
    return appFlags().pescaSeries == 1 ? T(6281) : T("CQm3BmcNetworkPage.Caption");
}

form::Description description()
{
    using namespace form;
    // Builds an Enable/Disable pair; the enable id comes first, so it is the id the handlers
    // compare chosen() with.
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    return {
        note(Page::IDC_NOTE, "CQm3BmcNetworkPage.1906"),
        group(Page::IDC_LAN_GROUP, "CQm3BmcNetworkPage.1363",
              {
                  combo(Page::IDC_CONTYPE_LABEL, "CQm3BmcNetworkPage.1365", Page::IDC_CONTYPE).width(180),
                  display(Page::IDC_MAC_LABEL, "CQm3BmcNetworkPage.1367", Page::IDC_MAC,
                          "CQm3BmcNetworkPage.1231"),
                  radios(Page::IDC_DHCP_LABEL, "CQm3BmcNetworkPage.1368",
                         enableDisable(Page::IDC_DHCP_ENABLE, Page::IDC_DHCP_DISABLE)),
                  edit(Page::IDC_IP_LABEL, "CQm3BmcNetworkPage.1371", Page::IDC_IP)
                      .limit(15)
                      .width(180)
                      .required(),
                  edit(Page::IDC_SUBNET_LABEL, "CQm3BmcNetworkPage.1373", Page::IDC_SUBNET)
                      .limit(15)
                      .width(180)
                      .required(),
                  edit(Page::IDC_GATEWAY_LABEL, "CQm3BmcNetworkPage.1375", Page::IDC_GATEWAY)
                      .limit(15)
                      .width(180),
                  radios(Page::IDC_DDNS_LABEL, "CQm3BmcNetworkPage.1377",
                         enableDisable(Page::IDC_DDNS_ENABLE, Page::IDC_DDNS_DISABLE)),
                  edit(Page::IDC_DNS_LABEL, "CQm3BmcNetworkPage.1380", Page::IDC_DNS)
                      .limit(15)
                      .width(kIpv4Width),
                  edit(Page::IDC_HOST_LABEL, "CQm3BmcNetworkPage.1382", Page::IDC_HOST).limit(255),
                  edit(Page::IDC_DOMAIN_LABEL, "CQm3BmcNetworkPage.1384", Page::IDC_DOMAIN).limit(255),
              }),
        group(Page::IDC_IPV6_GROUP, "CQm3BmcNetworkPage.1951",
              {
                  radios(Page::IDC_IPV6_LABEL, "CQm3BmcNetworkPage.1952",
                         enableDisable(Page::IDC_IPV6_ENABLE, Page::IDC_IPV6_DISABLE)),
                  radios(Page::IDC_IPV6_MODE_LABEL, "CQm3BmcNetworkPage.1955",
                         {{Page::IDC_IPV6_DYNAMIC, "CQm3BmcNetworkPage.1956"},
                          {Page::IDC_IPV6_STATIC, "CQm3BmcNetworkPage.1957"}}),
                  display(Page::IDC_LINK_LOCAL_LABEL, "CQm3BmcNetworkPage.1958", Page::IDC_LINK_LOCAL),
                  display(Page::IDC_GLOBAL_LABEL, "CQm3BmcNetworkPage.1960", Page::IDC_GLOBAL),
                  edit(Page::IDC_STATIC_LABEL, "CQm3BmcNetworkPage.1962", Page::IDC_STATIC)
                      .limit(39)
                      .width(kIpv6Width),
                  edit(Page::IDC_PREFIX_LABEL, "CQm3BmcNetworkPage.1965", Page::IDC_PREFIX)
                      .limit(3)
                      .width(60)
                      .withNote(0, "CQm3BmcNetworkPage.Range1971"),
                  edit(Page::IDC_IPV6_GATEWAY_LABEL, "CQm3BmcNetworkPage.1968", Page::IDC_IPV6_GATEWAY)
                      .limit(39),
                  edit(Page::IDC_IPV6_DNS_LABEL, "CQm3BmcNetworkPage.1972", Page::IDC_IPV6_DNS)
                      .limit(39)
                      .width(kIpv6Width),
              }),
        group(Page::IDC_ACCESS_GROUP, "CQm3BmcNetworkPage.1386",
              {
                  radios(Page::IDC_ACCESS_LABEL, "CQm3BmcNetworkPage.1387",
                         {{Page::IDC_ALLOW_ALL, "CQm3BmcNetworkPage.1233"},
                          {Page::IDC_ALLOWED, "CQm3BmcNetworkPage.1234"},
                          {Page::IDC_DENIED, "CQm3BmcNetworkPage.1235"}}),
                  multiLineEdit(Page::IDC_LIST_LABEL, "CQm3BmcNetworkPage.1388", Page::IDC_LIST),
                  noteLine(Page::IDC_LIST_NOTE, "CQm3BmcNetworkPage.1389"),
                  noteLine(Page::IDC_WILDCARD_NOTE, "CQm3BmcNetworkPage.1390"),
              }),
        group(
            Page::IDC_SNTP_GROUP, "CQm3BmcNetworkPage.1391",
            {
                radios(Page::IDC_SNTP_LABEL, "CQm3BmcNetworkPage.1392",
                       enableDisable(Page::IDC_SNTP_ENABLE, Page::IDC_SNTP_DISABLE)),
                edit(Page::IDC_SNTP_SERVER_LABEL, "CQm3BmcNetworkPage.1393", Page::IDC_SNTP_SERVER).limit(47),
                noteLine(Page::IDC_SNTP_NOTE, "CQm3BmcNetworkPage.1394"),
                combo(Page::IDC_INTERVAL_LABEL, "CQm3BmcNetworkPage.1395", Page::IDC_INTERVAL,
                      {"CQm3BmcNetworkPage.Hourly", "CQm3BmcNetworkPage.Daily", "CQm3BmcNetworkPage.Weekly",
                       "CQm3BmcNetworkPage.Monthly"})
                    .width(180),
                combo(Page::IDC_TIMEZONE_LABEL, "CQm3BmcNetworkPage.1397", Page::IDC_TIMEZONE,
                      timeZoneItems()),
            }),
    };
}

}  // namespace

// The position in the list is the speed index stored in conTypeIndex: index 1 is "1GFULL" for the
// pesca family but "100MFULL" otherwise.
std::vector<TextId> defaultConnectionTypes(bool pescaFamily)
{
    if (pescaFamily) {
        return {"ConType.AUTO",     "ConType.1GFULL",  "ConType.1GHALF", "ConType.100MFULL",
                "ConType.100MHALF", "ConType.10MFULL", "ConType.10MHALF"};
    }
    return {"ConType.AUTO", "ConType.100MFULL", "ConType.100MHALF", "ConType.10MFULL", "ConType.10MHALF"};
}

// Clears first, so refilling on a second showRecords does not add the items twice.
void fillConnectionTypes(QComboBox* types, const BmcNetProp& prop, bool pescaFamily)
{
    types->clear();
    if (prop.defaultConTypes == 1) {
        for (TextId type : defaultConnectionTypes(pescaFamily)) {
            types->addItem(T(type));
        }
    } else {
        for (const BmcConType& type : prop.conTypes) {
            // Entries of the BMC's list whose keyword is empty are not offered.
            if (type.keyword[0] != '\0') {
                types->addItem(recordText(type.display));
            }
        }
    }
    // An index outside the list leaves no selection; storeRecords writes the index back only when
    // it is 0 or more, so the record keeps its value.
    types->setCurrentIndex(prop.conTypeIndex >= 0 && prop.conTypeIndex < types->count() ? prop.conTypeIndex
                                                                                        : -1);
}

// The public constructor edits module 0.
CQm3BmcNetworkPage::CQm3BmcNetworkPage(QWidget* parent) : CQm3BmcNetworkPage(0, parent) {}

CQm3BmcNetworkPage::CQm3BmcNetworkPage(int module, QWidget* parent) : CPageBase(parent), module_(module)
{
    setCaption(pageCaption(module));
    buildForm(description());
    // Each radio group is found by its first id; the IPv6 mode group shares OnBnClickedIpv6, since
    // enableRows handles both IPv6 choices.
    connect(form().choice(IDC_DHCP_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedDhcp(); });
    connect(form().choice(IDC_IPV6_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedIpv6(); });
    connect(form().choice(IDC_IPV6_DYNAMIC), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedIpv6(); });
    connect(form().choice(IDC_ALLOW_ALL), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAccessLimitation(); });
    connect(form().choice(IDC_SNTP_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedSntp(); });
    auto* list = item<QPlainTextEdit>(IDC_LIST);
    // Four lines of the current font plus both frame edges and 8 pixels of margin.
    list->setFixedHeight(list->fontMetrics().lineSpacing() * kListLines + 2 * list->frameWidth() + 8);
    // QPlainTextEdit has no length limit of its own, so every change goes through limitList.
    connect(list, &QPlainTextEdit::textChanged, this, &CQm3BmcNetworkPage::limitList);
}

// Passes module 1, so buffers() selects the second entry of settingsState().network.
CQm3BmcDyadNetwork1Page::CQm3BmcDyadNetwork1Page(QWidget* parent) : CQm3BmcNetworkPage(1, parent) {}

NetworkBuffers& CQm3BmcNetworkPage::buffers() const
{
    // module_ is 0 or 1, as set by the constructors.
    return settingsState().network[module_];
}

void CQm3BmcNetworkPage::OnInitDialog()
{
    struct Platform {
        int32_t ipv6;
        int32_t sntp;
        int32_t newFormat;
    };
    // All three platform queries are made in one call, returning a plain struct.
    const Platform platform = coreJobs().call([] {
        return Platform{is_Ipv6(), getSntp_Support(), is_NetworkAlNewFormat()};
    });
    ipv6_ = platform.ipv6 == 1;
    // SNTP is shown when getSntp_Support returns 0, while the IPv6 and format flags are on for 1.
    sntp_ = platform.sntp == 0;
    newFormat_ = platform.newFormat == 1;
    // A hidden group is also skipped by showRecords, checkFields and storeRecords through the same
    // flags, so its record is left as read.
    form().group(IDC_IPV6_GROUP)->setVisible(ipv6_);
    form().group(IDC_SNTP_GROUP)->setVisible(sntp_);
    // With the new format the wildcard note gets its own text, matching the wider wildcard check
    // in checkFields.
    if (newFormat_) {
        setFieldText(IDC_WILDCARD_NOTE, T(6310));
    }
    showRecords();
}

void CQm3BmcNetworkPage::showRecords()
{
    const NetworkBuffers& records = buffers();
    const BmcNetProp& prop = records.prop;

    fillConnectionTypes(item<QComboBox>(IDC_CONTYPE), prop, appFlags().pescaSeries == 1);

    // With an empty MAC address the field keeps the text it already has.
    if (prop.macAddress[0] != '\0') {
        setFieldText(IDC_MAC, recordText(prop.macAddress));
    }
    // staticIp 0 means DHCP; storeRecords writes 0 back for the enable choice.
    choose(prop.staticIp == 0 ? IDC_DHCP_ENABLE : IDC_DHCP_DISABLE);
    setFieldText(IDC_IP, recordText(prop.ipAddress));
    setFieldText(IDC_SUBNET, recordText(prop.subnetMask));
    setFieldText(IDC_GATEWAY, recordText(prop.gateway));
    choose(prop.ddnsOff == 0 ? IDC_DDNS_ENABLE : IDC_DDNS_DISABLE);
    setFieldText(IDC_DNS, recordText(prop.dnsServer));
    setFieldText(IDC_HOST, recordText(prop.hostName));
    setFieldText(IDC_DOMAIN, recordText(prop.domainName));

    if (ipv6_) {
        const BmcNetIPv6Prop& ipv6 = records.ipv6;
        choose(ipv6.ipv6Off == 0 ? IDC_IPV6_ENABLE : IDC_IPV6_DISABLE);
        choose(ipv6.advertiseOff == 0 ? IDC_IPV6_DYNAMIC : IDC_IPV6_STATIC);
        setFieldText(IDC_LINK_LOCAL, recordText(ipv6.linkLocal));
        setFieldText(IDC_GLOBAL, recordText(ipv6.global));
        setFieldText(IDC_STATIC, recordText(ipv6.staticAddress));
        setFieldText(IDC_PREFIX, recordText(ipv6.prefixLength));
        setFieldText(IDC_IPV6_GATEWAY, recordText(ipv6.gateway));
        setFieldText(IDC_IPV6_DNS, recordText(ipv6.dns));
        // A BMC without an IPv6 DNS entry has nothing to edit there.
        form().setRowVisible(IDC_IPV6_DNS, ipv6.dnsAbsent == 0);
    }

    // filterMode 1 is the allowed list, 2 the denied list, any other value allow-all; storeRecords
    // writes 0 for allow-all, so an unknown mode becomes 0 on leaving.
    switch (prop.filterMode) {
    case 1:
        choose(IDC_ALLOWED);
        break;
    case 2:
        choose(IDC_DENIED);
        break;
    default:
        choose(IDC_ALLOW_ALL);
        break;
    }
    // The list is shown whatever the mode, so switching to a list mode reveals the stored
    // addresses.
    setFieldText(IDC_LIST, recordText(prop.filterList));

    if (sntp_) {
        const BmcNetTmset& tmset = records.tmset;
        choose(tmset.ntpOff == 0 ? IDC_SNTP_ENABLE : IDC_SNTP_DISABLE);
        setFieldText(IDC_SNTP_SERVER, recordText(tmset.ntpServer));
        // An interval outside 0 to 3 shows as index 3; since storeRecords writes the shown index,
        // a value of 7 is stored as 3.
        setComboIndex(IDC_INTERVAL,
                      tmset.intervalIndex >= 0 && tmset.intervalIndex <= 3 ? tmset.intervalIndex : 3);
        // A zone that is not in the table shows no choice and stays as it is.
        setComboIndex(IDC_TIMEZONE, tmset.timeZoneIndex >= 0 && tmset.timeZoneIndex < BMC_TIME_ZONE_COUNT
                                        ? tmset.timeZoneIndex
                                        : -1);
    }
    // Runs after every choice is set, as enableRows reads the choices.
    enableRows();
}

// chosen(first id) gives the id of the checked button of that group, so each comparison below asks
// which button is on.
void CQm3BmcNetworkPage::enableRows()
{
    const bool dhcp = chosen(IDC_DHCP_ENABLE) == IDC_DHCP_ENABLE;
    for (int field : {IDC_IP, IDC_SUBNET, IDC_GATEWAY}) {
        form().setRowEnabled(field, !dhcp);
    }
    // Dynamic DNS can be changed only with DHCP; the IPv4 address rows only without it.
    form().setRowEnabled(IDC_DDNS_ENABLE, dhcp);

    const bool list = chosen(IDC_ALLOW_ALL) != IDC_ALLOW_ALL;
    for (int field : {IDC_LIST, IDC_LIST_NOTE, IDC_WILDCARD_NOTE}) {
        form().setRowEnabled(field, list);
    }

    const bool sntp = chosen(IDC_SNTP_ENABLE) == IDC_SNTP_ENABLE;
    for (int field : {IDC_SNTP_SERVER, IDC_SNTP_NOTE, IDC_INTERVAL, IDC_TIMEZONE}) {
        form().setRowEnabled(field, sntp);
    }

    const bool ipv6 = chosen(IDC_IPV6_ENABLE) == IDC_IPV6_ENABLE;
    const bool dynamic = chosen(IDC_IPV6_DYNAMIC) == IDC_IPV6_DYNAMIC;
    // IDC_IPV6_DYNAMIC names the mode radios' row, which follows the IPv6 switch.
    for (int field : {IDC_IPV6_DYNAMIC, IDC_LINK_LOCAL, IDC_IPV6_DNS}) {
        form().setRowEnabled(field, ipv6);
    }
    // With IPv6 enabled and static mode, Global is disabled and static address, prefix and gateway
    // are enabled; with IPv6 off all of them are disabled.
    form().setRowEnabled(IDC_GLOBAL, ipv6 && dynamic);
    for (int field : {IDC_STATIC, IDC_PREFIX, IDC_IPV6_GATEWAY}) {
        form().setRowEnabled(field, ipv6 && !dynamic);
    }
}

void CQm3BmcNetworkPage::OnBnClickedDhcp()
{
    // Turning DHCP off also turns DDNS off before enableRows disables its row, so the stored
    // ddnsOff is 1; turning DHCP on again leaves DDNS off.
    if (chosen(IDC_DHCP_ENABLE) == IDC_DHCP_DISABLE) {
        choose(IDC_DDNS_DISABLE);
    }
    enableRows();
}

void CQm3BmcNetworkPage::OnBnClickedIpv6()
{
    enableRows();
}

void CQm3BmcNetworkPage::OnBnClickedAccessLimitation()
{
    enableRows();
}

void CQm3BmcNetworkPage::OnBnClickedSntp()
{
    enableRows();
}

void CQm3BmcNetworkPage::limitList()
{
    // The list edit takes no more than the record holds, as a single-line
    // edit's limit does.
    auto* list = item<QPlainTextEdit>(IDC_LIST);
    const QString text = list->toPlainText();
    if (text.size() <= kListLimit) {
        return;
    }
    // setPlainText emits textChanged again; blocking signals keeps this from calling limitList
    // anew.
    const QSignalBlocker quiet(list);
    // Pasting 300 characters keeps the first 255; the cursor goes to the end, as setPlainText
    // moves it to the start.
    list->setPlainText(text.left(kListLimit));
    list->moveCursor(QTextCursor::End);
}

// Checks run in page order and stop at the first bad field, which refuse() reports; so with two
// bad fields only the upper one is named.
bool CQm3BmcNetworkPage::checkFields()
{
    using namespace page_checks;
    // 1. and 2. The IPv4 addresses. The address fields can be changed only
    // without DHCP; with DHCP they keep what the BMC has.
    if (chosen(IDC_DHCP_ENABLE) == IDC_DHCP_DISABLE) {
        if (!isIpv4Address(fieldText(IDC_IP), false)) {
            return refuse(IDC_IP, T(6004));
        }
        if (!isIpv4Address(fieldText(IDC_SUBNET), false)) {
            return refuse(IDC_SUBNET, T(6005));
        }
        const QString gateway = fieldText(IDC_GATEWAY);
        if (!isEmpty(gateway) && !isIpv4Address(gateway, false)) {
            return refuse(IDC_GATEWAY, T(6006));
        }
    }
    // The DNS server is checked whether or not DHCP is on, as its row is always enabled.
    const QString dns = fieldText(IDC_DNS);
    if (!isEmpty(dns) && !isIpv4Address(dns, false)) {
        return refuse(IDC_DNS, T(6007));
    }

    // 3. Host and domain name.
    const QString host = fieldText(IDC_HOST);
    const QString domain = fieldText(IDC_DOMAIN);
    if (!isEmpty(host) && !onlyLettersDigitsAnd(host, QStringLiteral("-_"))) {
        return refuse(IDC_HOST, T(6008));
    }
    if (!isEmpty(domain) && !onlyLettersDigitsAnd(domain, QStringLiteral("-_."))) {
        return refuse(IDC_DOMAIN, T(6009));
    }
    // The limit is on the sum: a 200-character host with a 60-character domain gives 260 and is
    // refused on the host field.
    if (host.size() + domain.size() > kNamesLimit) {
        return refuse(IDC_HOST, T(6013));
    }

    // 4. IPv6: the static address with its prefix length and gateway, and the
    // DNS server, while their fields can be edited.
    if (ipv6_ && chosen(IDC_IPV6_ENABLE) == IDC_IPV6_ENABLE) {
        // A null text fails before the address test.
        const auto ipv6Address = [](const QString& text) {
            return !coreIsNull(text) && coreIsIpv6Address(text);
        };
        if (chosen(IDC_IPV6_DYNAMIC) == IDC_IPV6_STATIC) {
            if (!ipv6Address(fieldText(IDC_STATIC))) {
                return refuse(IDC_STATIC, T(6294));
            }
            const QString prefix = fieldText(IDC_PREFIX);
            if (coreIsNull(prefix) || !coreIsDigits(prefix) ||
                !coreInRange(prefix, kPrefixMinimum, kPrefixMaximum)) {
                // The message carries the same bounds as the test, 0 and 64.
                return refuse(IDC_PREFIX, texts::format(6295, kPrefixMinimum, kPrefixMaximum));
            }
            if (!ipv6Address(fieldText(IDC_IPV6_GATEWAY))) {
                return refuse(IDC_IPV6_GATEWAY, T(6296));
            }
        }
        // The IPv6 DNS server is checked in both modes, but only when the BMC has the entry, as
        // its row is hidden otherwise.
        if (buffers().ipv6.dnsAbsent == 0 && !ipv6Address(fieldText(IDC_IPV6_DNS))) {
            return refuse(IDC_IPV6_DNS, T(6297));
        }
    }

    // 5. The access limitation list.
    const int access = chosen(IDC_ALLOW_ALL);
    if (access == IDC_ALLOWED || access == IDC_DENIED) {
        // Wildcards are accepted in a denied list always, and in an allowed list only with the new
        // format.
        const bool wildcard = access == IDC_DENIED || newFormat_;
        // Each comma-separated entry must be an address; the first bad one refuses the whole list.
        for (const QString& address : fieldText(IDC_LIST).split(QLatin1Char(','))) {
            if (!isIpv4Address(address, wildcard)) {
                // The new format has one message for both list modes; the old one names the mode.
                if (newFormat_) {
                    return refuse(IDC_LIST, T(6301));
                }
                return refuse(IDC_LIST, access == IDC_ALLOWED ? T(6010) : T(6011));
            }
        }
    }

    // 6. The SNTP server.
    if (sntp_ && chosen(IDC_SNTP_ENABLE) == IDC_SNTP_ENABLE) {
        const QString server = fieldText(IDC_SNTP_SERVER);
        // The server must be non-empty and use only letters, digits, '-', '_' and '.', so a dotted
        // IPv4 address passes as well.
        if (isEmpty(server) || !onlyLettersDigitsAnd(server, QStringLiteral("-_."))) {
            return refuse(IDC_SNTP_SERVER, T(6012));
        }
    }
    return true;
}

// Called only after checkFields passes. The IPv4 fields are written even under DHCP, where they
// still hold what showRecords put there.
void CQm3BmcNetworkPage::storeRecords()
{
    NetworkBuffers& records = buffers();
    BmcNetProp& prop = records.prop;
    const int type = comboIndex(IDC_CONTYPE);
    // A -1 (no selection) keeps the record's index, see fillConnectionTypes.
    if (type >= 0) {
        prop.conTypeIndex = type;
    }
    prop.staticIp = chosen(IDC_DHCP_ENABLE) == IDC_DHCP_ENABLE ? 0 : 1;
    setRecordText(prop.ipAddress, fieldText(IDC_IP));
    setRecordText(prop.subnetMask, fieldText(IDC_SUBNET));
    const QString gateway = fieldText(IDC_GATEWAY);
    setRecordText(prop.gateway, gateway.isEmpty() ? QStringLiteral("0.0.0.0") : gateway);
    prop.ddnsOff = chosen(IDC_DDNS_ENABLE) == IDC_DDNS_ENABLE ? 0 : 1;
    setRecordText(prop.dnsServer, fieldText(IDC_DNS));
    setRecordText(prop.hostName, fieldText(IDC_HOST));
    setRecordText(prop.domainName, fieldText(IDC_DOMAIN));
    switch (chosen(IDC_ALLOW_ALL)) {
    case IDC_ALLOWED:
        prop.filterMode = 1;
        break;
    case IDC_DENIED:
        prop.filterMode = 2;
        break;
    default:
        prop.filterMode = 0;
        break;
    }
    setRecordText(prop.filterList, fieldText(IDC_LIST));

    if (ipv6_) {
        BmcNetIPv6Prop& ipv6 = records.ipv6;
        ipv6.ipv6Off = chosen(IDC_IPV6_ENABLE) == IDC_IPV6_ENABLE ? 0 : 1;
        ipv6.advertiseOff = chosen(IDC_IPV6_DYNAMIC) == IDC_IPV6_DYNAMIC ? 0 : 1;
        setRecordText(ipv6.staticAddress, fieldText(IDC_STATIC));
        setRecordChars(ipv6.prefixLength, fieldText(IDC_PREFIX));
        setRecordText(ipv6.gateway, fieldText(IDC_IPV6_GATEWAY));
        // An absent DNS entry is left untouched, matching its hidden row.
        if (ipv6.dnsAbsent == 0) {
            setRecordText(ipv6.dns, fieldText(IDC_IPV6_DNS));
        }
    }
    if (sntp_) {
        BmcNetTmset& tmset = records.tmset;
        tmset.ntpOff = chosen(IDC_SNTP_ENABLE) == IDC_SNTP_ENABLE ? 0 : 1;
        setRecordText(tmset.ntpServer, fieldText(IDC_SNTP_SERVER));
        // The interval is always one of the four items, since showRecords never leaves it
        // unselected.
        tmset.intervalIndex = comboIndex(IDC_INTERVAL);
        const int zone = comboIndex(IDC_TIMEZONE);
        // A zone that showed no choice keeps the record's value.
        if (zone >= 0) {
            tmset.timeZoneIndex = zone;
        }
    }
}

bool CQm3BmcNetworkPage::OnKillActive()
{
    // Returning false keeps the page active so the refused field can be corrected; nothing is
    // stored.
    if (!checkFields()) {
        return false;
    }
    storeRecords();
    return true;
}

// Only the text fields and the DHCP choice are reset; DDNS, IPv6, access and SNTP choices stay.
// Nothing reaches the buffers until OnKillActive stores it.
void CQm3BmcNetworkPage::OnDefaultValue()
{
    // The BMC's own default of DHCP; the texts of the page.
    choose(buffers().prop.defaultStaticIp == 0 ? IDC_DHCP_ENABLE : IDC_DHCP_DISABLE);
    // The pesca series has its own default address.
    setFieldText(IDC_IP, appFlags().pescaSeries == 1 ? QStringLiteral("192.168.1.100")
                                                     : QStringLiteral("192.168.1.1"));
    setFieldText(IDC_SUBNET, QStringLiteral("255.255.255.0"));
    setFieldText(IDC_GATEWAY, QStringLiteral("0.0.0.0"));
    setFieldText(IDC_DNS, QStringLiteral("0.0.0.0"));
    setFieldText(IDC_HOST, {});
    setFieldText(IDC_DOMAIN, {});
    setFieldText(IDC_LIST, {});
    if (sntp_) {
        setFieldText(IDC_SNTP_SERVER, QStringLiteral("0.0.0.0"));
    }
    if (ipv6_) {
        setFieldText(IDC_STATIC, QStringLiteral("0::0"));
        setFieldText(IDC_PREFIX, QStringLiteral("64"));
        setFieldText(IDC_IPV6_GATEWAY, QStringLiteral("0::0"));
        setFieldText(IDC_IPV6_DNS, QStringLiteral("0::0"));
    }
    // Rows follow the new DHCP choice, which may have changed above.
    enableRows();
}
