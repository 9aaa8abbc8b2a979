#pragma once
// The "Network" page of the settings sheet: the management LAN (connection
// type, DHCP, IPv4 addresses, dynamic DNS, DNS server, host and domain name),
// IPv6, the access limitation and SNTP, edited in the network records of
// module 0 (the one LAN of other servers); CQm3BmcDyadNetwork1Page edits
// those of CPU/IO module 1 on the two-module series.
#include <vector>

#include "pages/page_base.h"

#include "corvane/network.h"

class QComboBox;

struct NetworkBuffers;

class CQm3BmcNetworkPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_NOTE = 1906,
        IDC_LAN_GROUP = 1363,
        IDC_CONTYPE_LABEL = 1365,
        IDC_CONTYPE = 1366,
        IDC_MAC_LABEL = 1367,
        IDC_MAC = 1231,
        IDC_DHCP_LABEL = 1368,
        IDC_DHCP_ENABLE = 1369,
        IDC_DHCP_DISABLE = 1370,
        IDC_IP_LABEL = 1371,
        IDC_IP = 1372,
        IDC_SUBNET_LABEL = 1373,
        IDC_SUBNET = 1374,
        IDC_GATEWAY_LABEL = 1375,
        IDC_GATEWAY = 1376,
        IDC_DDNS_LABEL = 1377,
        IDC_DDNS_ENABLE = 1378,
        IDC_DDNS_DISABLE = 1379,
        IDC_DNS_LABEL = 1380,
        IDC_DNS = 1381,
        IDC_HOST_LABEL = 1382,
        IDC_HOST = 1383,
        IDC_DOMAIN_LABEL = 1384,
        IDC_DOMAIN = 1385,
        IDC_IPV6_GROUP = 1951,
        IDC_IPV6_LABEL = 1952,
        IDC_IPV6_ENABLE = 1953,
        IDC_IPV6_DISABLE = 1954,
        IDC_IPV6_MODE_LABEL = 1955,
        IDC_IPV6_DYNAMIC = 1956,
        IDC_IPV6_STATIC = 1957,
        IDC_LINK_LOCAL_LABEL = 1958,
        IDC_LINK_LOCAL = 1959,
        IDC_GLOBAL_LABEL = 1960,
        IDC_GLOBAL = 1961,
        IDC_STATIC_LABEL = 1962,
        IDC_STATIC = 1964,
        IDC_PREFIX_LABEL = 1965,
        IDC_PREFIX = 1971,
        IDC_IPV6_GATEWAY_LABEL = 1968,
        IDC_IPV6_GATEWAY = 1970,
        IDC_IPV6_DNS_LABEL = 1972,
        IDC_IPV6_DNS = 1974,
        IDC_ACCESS_GROUP = 1386,
        IDC_ACCESS_LABEL = 1387,
        IDC_ALLOW_ALL = 1233,
        IDC_ALLOWED = 1234,
        IDC_DENIED = 1235,
        IDC_LIST_LABEL = 1388,
        IDC_LIST = 1172,
        IDC_LIST_NOTE = 1389,
        IDC_WILDCARD_NOTE = 1390,
        IDC_SNTP_GROUP = 1391,
        IDC_SNTP_LABEL = 1392,
        IDC_SNTP_ENABLE = 1236,
        IDC_SNTP_DISABLE = 1237,
        IDC_SNTP_SERVER_LABEL = 1393,
        IDC_SNTP_SERVER = 1164,
        IDC_SNTP_NOTE = 1394,
        IDC_INTERVAL_LABEL = 1395,
        IDC_INTERVAL = 1238,
        IDC_TIMEZONE_LABEL = 1397,
        IDC_TIMEZONE = 1239,
    };
    // Characters of the address list (the record's field less its NUL).
    static constexpr int kListLimit = 255;
    // Host name and domain name together.
    static constexpr int kNamesLimit = 255;

    explicit CQm3BmcNetworkPage(QWidget* parent = nullptr);

    void OnBnClickedDhcp();
    void OnBnClickedIpv6();
    void OnBnClickedAccessLimitation();
    void OnBnClickedSntp();

protected:
    // module 0 or 1: whose network records the page edits.
    CQm3BmcNetworkPage(int module, QWidget* parent);

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    NetworkBuffers& buffers() const;
    void showRecords();
    bool checkFields();
    void storeRecords();
    // Enables the rows as the choices on the page say.
    void enableRows();
    void limitList();

    int module_ = 0;
    bool ipv6_ = false;       // is_Ipv6: the IPv6 group is on the page
    bool sntp_ = false;       // getSntp_Support: the SNTP group is on the page
    bool newFormat_ = false;  // is_NetworkAlNewFormat: wildcards in allowed addresses too
};

class CQm3BmcDyadNetwork1Page : public CQm3BmcNetworkPage {
    Q_OBJECT
public:
    explicit CQm3BmcDyadNetwork1Page(QWidget* parent = nullptr);
};

// The link speeds a network page offers when the BMC names none: the list
// the core library maps the speed index to on this server.
std::vector<TextId> defaultConnectionTypes(bool pescaFamily);
// Fills a page's connection-type list from the record (the BMC's own speed
// list, or the default one) and selects the record's index, or nothing when
// the index is not in the list.
void fillConnectionTypes(QComboBox* types, const BmcNetProp& prop, bool pescaFamily);
