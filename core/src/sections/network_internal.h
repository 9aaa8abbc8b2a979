#pragma once
// The process-wide copies of the network section (not exported). They live in
// network.cpp, each in its section holder (section.h): one per section number
// (LAN 2, standby 81) and per BMC module of the two-module series, chosen by
// the network kind and the module that requests go to. A read of the standby
// network therefore never stands in for the LAN when the LAN is written, nor
// module 1 for module 0. get_bmcNetwork clears and fills the copy; all network
// pages share it. Texts are NUL-terminated within their width.
#include <array>
#include <cstdint>
#include <string_view>

#include "sections/section.h"

namespace corvane {

constexpr int kConTypeListSize = 20;
constexpr int kConTypeWidth = 16;
// The IPv6 prefix length: up to three digits ("128") and the NUL.
constexpr int kPrefixLengthWidth = 4;

struct NetworkSection {
    int32_t sharedLan;
    char conTypeList[kConTypeListSize][kConTypeWidth];
    int32_t defaultIpv4Dhcp;
    int32_t dhcp;
    char ipAddress[16];
    char subnetMask[16];
    char gateway[16];
    char dnsServer[16];
    char hostName[256];
    char domainName[256];
    int32_t ddns;
    char macAddress[18];
    char conType[kConTypeWidth];
    char guid[48];
    int32_t conTypeListFromBmc;
    int32_t ipv6Valid;
    int32_t ipv6Advertise;
    int32_t ipv6DnsPresent;
    char ipv6StaticAddress[40];
    char ipv6PrefixLength[kPrefixLengthWidth];
    char ipv6Gateway[40];
    char ipv6LinkLocal[47];
    char ipv6Global[47];
    char ipv6Dns[40];
    char filterType[15];
    char filterList[256];
    int32_t currentTime;
    int32_t ntpValid;
    char ntpServer[48];
    char timeZone[16];
    char ntpInterval[16];
    int32_t httpValid;
    int32_t httpPort;
    int32_t httpsValid;
    int32_t httpsPort;
    int32_t sshValid;
    int32_t sshPort;
};

// The holder of the network section the accessors work on now, and its copy.
Section<NetworkSection>& networkHolder();
NetworkSection& networkSection();
// Forgets every network section read: nothing is loaded afterwards (tests,
// and the reset of the library's process-wide state).
void resetNetworkSection();

// Speed/duplex keywords and their display texts, in table order.
struct ConTypeRow {
    const char* keyword;
    const char* display;
};
extern const std::array<ConTypeRow, 9> kConTypeTable;

// The 134 time-zone names; the index is the position.
extern const std::array<const char*, 134> kTimeZoneTable;

// Whether GUID belongs to the section: the Pesca family's LAN only.
bool networkHasGuid();

}  // namespace corvane
