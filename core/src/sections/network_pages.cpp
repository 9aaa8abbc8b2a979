// Network section: the page records. The getters fill a record from the
// process-wide copy (after reading the section when asked to refresh); the
// setters put a record back into the copy (and write the section when asked
// to send).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/identity.h"
#include "corvane/network.h"
#include "host/boundary.h"
#include "sections/network_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"

namespace corvane {
namespace {

// The speed/duplex lists a page offers of its own when the BMC offers none.
constexpr const char* kPageConTypesPesca[] = {"AUTO",     "1GFULL",  "1GHALF", "100MFULL",
                                              "100MHALF", "10MFULL", "10MHALF"};
constexpr const char* kPageConTypes[] = {"AUTO", "100MFULL", "100MHALF", "10MFULL", "10MHALF"};

// Chooses the list by device kind, and conTypeIndex means a position in it whenever
// defaultConTypes is set, so the getter and the setter must pick the same list. For example, index
// 1 is "1GFULL" on a Pesca and "100MFULL" elsewhere.
std::span<const char* const> pageConTypes()
{
    if (getDeviceKind() == CORVANE_KIND_PESCA) {
        return kPageConTypesPesca;
    }
    return kPageConTypes;
}

// The getter compares only the first three entries and gives index 3 for anything else. The setter
// writes "MONTH" for any index outside 0..2, so an unknown interval read from the BMC is written
// back as "MONTH".
constexpr const char* kIntervals[] = {"HOUR", "DAY", "WEEK", "MONTH"};

// Searches the table linearly with an exact, case-sensitive match. It returns nullptr for a
// keyword the table lacks, and callers then fall back to a blank display or nullptr.
const ConTypeRow* conTypeRow(std::string_view keyword)
{
    for (const auto& row : kConTypeTable) {
        if (keyword == row.keyword) {
            return &row;
        }
    }
    return nullptr;
}

// Stops at the first empty entry, so keywords after a gap in the BMC's list are never seen. Each
// entry is read only within kConTypeWidth bytes.
bool inBmcList(const NetworkSection& section, std::string_view keyword)
{
    for (const auto& entry : section.conTypeList) {
        if (entry[0] == '\0') {
            break;
        }
        if (textOf(entry, kConTypeWidth) == keyword) {
            return true;
        }
    }
    return false;
}

// Copies a decimal text that is a number (the prefix length) whole: it may
// fill its field without a NUL ("128" in three bytes); one that does not fit
// leaves the field empty.
template <size_t N, size_t M> void copyNumberText(char (&to)[N], const char (&from)[M])
{
    const std::string_view text = textOf(from, M);
    // The field is cleared before the copy, so a shorter text, or one refused as too long, leaves
    // no bytes of the old value behind.
    std::memset(to, 0, N);
    if (text.size() <= N) {
        std::memcpy(to, text.data(), text.size());
    }
}

}  // namespace
}  // namespace corvane

using namespace corvane;

// Any exception in the body is caught by the inner handler, which logs it and returns -1.
extern "C" int32_t get_bmcNetProp(BmcNetProp* prop, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (prop == nullptr) {
        CORE_LOG("get_bmcNetProp invalid argument");
        return -1;
    }
    try {
        // whenAsked decides from refresh whether to re-read the section. A non-zero result is
        // returned before the record is touched, so a failed read leaves the caller's record as it
        // was.
        if (const int32_t result =
                whenAsked(refresh, get_bmcNetwork, __func__, __LINE__, "get_bmcNetwork(property) error");
            result != 0) {
            return result;
        }
        const NetworkSection& s = networkSection();
        *prop = BmcNetProp{};
        // Shared-LAN support is asked for separately from the section. A -1 here fails the call
        // after the record has already been zeroed.
        const int32_t support = getShLan_Support();
        if (support == -1) {
            CORE_LOG("getShLan_Support() error");
            return -1;
        }
        prop->sharedLanSupport = support;
        prop->sharedLan = s.sharedLan == 1 ? 1 : 0;

        // There are three cases. If the BMC sent no list, the page's own list applies and
        // defaultConTypes tells the setter so. A conType missing from that list leaves
        // conTypeIndex at 0 from the zeroed record, which is "AUTO".
        if (s.conTypeListFromBmc == 0) {
            prop->defaultConTypes = 1;
            const auto list = pageConTypes();
            for (size_t i = 0; i < list.size(); ++i) {
                if (fieldEquals(s.conType, list[i])) {
                    prop->conTypeIndex = static_cast<int32_t>(i);
                    break;
                }
            }
        } else if (s.sharedLan != 1) {
            // The table's rows the BMC offers, in table order.
            int entries = 0;
            // Offered rows are packed from entry 0 in table order. If the BMC lists only "AUTO"
            // and "10MHALF", they land in entries 0 and 1. If none match, conTypes[0].keyword
            // stays empty, which the setter reads as "no choice offered".
            for (const auto& row : kConTypeTable) {
                if (!inBmcList(s, row.keyword)) {
                    continue;
                }
                putText(prop->conTypes[entries].display, row.display);
                putText(prop->conTypes[entries].keyword, row.keyword);
                if (fieldEquals(s.conType, row.keyword)) {
                    prop->conTypeIndex = entries;
                }
                ++entries;
            }
        } else {
            // Shared LAN: the current setting is the only choice.
            const ConTypeRow* row = conTypeRow(textOf(s.conType, sizeof s.conType));
            // The one entry is the current keyword, and conTypeIndex stays 0 so it points to it. A
            // keyword that is not in the table gets the display " ".
            copyField(prop->conTypes[0].keyword, s.conType);
            putText(prop->conTypes[0].display, row != nullptr ? row->display : " ");
        }

        // The section stores 1 for DHCP on and DDNS on, while the record holds the opposite sense
        // ("static", "off"). Any value other than 1 counts as off.
        prop->defaultStaticIp = s.defaultIpv4Dhcp == 1 ? 0 : 1;
        prop->staticIp = s.dhcp == 1 ? 0 : 1;
        prop->ddnsOff = s.ddns == 1 ? 0 : 1;
        copyField(prop->ipAddress, s.ipAddress);
        copyField(prop->subnetMask, s.subnetMask);
        copyField(prop->gateway, s.gateway);
        copyField(prop->dnsServer, s.dnsServer);
        copyField(prop->hostName, s.hostName);
        copyField(prop->domainName, s.domainName);
        copyField(prop->macAddress, s.macAddress);
        copyField(prop->guid, s.guid);
        copyField(prop->filterList, s.filterList);
        // ALLOW maps to 1, DENY to 2, and anything else to 0. The setter maps 0 to "DISABLE", 1 to
        // "ALLOW" and every other value to "DENY".
        if (fieldEquals(s.filterType, "ALLOW")) {
            prop->filterMode = 1;
        } else if (fieldEquals(s.filterType, "DENY")) {
            prop->filterMode = 2;
        } else {
            prop->filterMode = 0;
        }
        return 0;
    } catch (...) {
        CORE_LOG("get_bmcNetProp unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcNetProp(const BmcNetProp* prop, int32_t send)
try {
    CORE_LOG_BANNER();
    if (prop == nullptr) {
        CORE_LOG("set_bmcNetProp invalid argument");
        return -1;
    }
    // Edits the process-wide copy in place and reads nothing itself, so fields the record does not
    // carry keep whatever the last get_bmcNetwork left.
    NetworkSection& s = networkSection();

    // The speed/duplex choice first: an index outside the offered list is
    // refused before anything changes.
    const char* conType = nullptr;
    // The index is checked against the same list pageConTypes gave the getter, so a record from
    // that getter on the same device passes.
    if (prop->defaultConTypes != 0) {
        const auto list = pageConTypes();
        if (prop->conTypeIndex < 0 || static_cast<size_t>(prop->conTypeIndex) >= list.size()) {
            CORE_LOG("set_bmcNetProp conTypeIndex out of range : %d", prop->conTypeIndex);
            return -1;
        }
        conType = list[prop->conTypeIndex];
    } else if (prop->sharedLan != 1 && prop->conTypes[0].keyword[0] == '\0') {
        // The BMC's list holds no keyword the page knows, so the page offered
        // no choice: the BMC's setting stays and the rest is saved.
        CORE_LOG("set_bmcNetProp no speed/duplex choice offered : connection type %s kept",
                 std::string(textOf(s.conType, sizeof s.conType)).c_str());
    } else if (prop->sharedLan != 1) {
        // The index must lie inside the array and name an entry the getter filled. After a getter
        // that filled two entries, index 2 is refused.
        if (prop->conTypeIndex < 0 || prop->conTypeIndex >= BMC_CONTYPE_ENTRIES ||
            prop->conTypes[prop->conTypeIndex].keyword[0] == '\0') {
            CORE_LOG("set_bmcNetProp conTypeIndex out of range : %d", prop->conTypeIndex);
            return -1;
        }
        conType = prop->conTypes[prop->conTypeIndex].keyword;
    }

    // The record's sharedLan is taken only when the record's sharedLanSupport is 0; otherwise the
    // copy keeps its own value.
    if (prop->sharedLanSupport == 0) {
        s.sharedLan = prop->sharedLan == 1 ? 1 : 0;
    }
    // conType stays nullptr for a shared LAN (judged by the record's sharedLan) and when no choice
    // was offered. In both cases the copy's connection type is left unchanged.
    if (conType != nullptr) {
        putText(s.conType, conType);
    }
    copyField(s.macAddress, prop->macAddress);
    // With DHCP chosen, only the flag changes: the copy's address, mask and gateway keep their
    // last values.
    if (prop->staticIp == 1) {
        s.dhcp = 0;
        copyField(s.ipAddress, prop->ipAddress);
        copyField(s.subnetMask, prop->subnetMask);
        copyField(s.gateway, prop->gateway);
    } else {
        s.dhcp = 1;
    }
    s.ddns = prop->ddnsOff == 0 ? 1 : 0;
    copyField(s.dnsServer, prop->dnsServer);
    copyField(s.hostName, prop->hostName);
    copyField(s.domainName, prop->domainName);
    copyField(s.guid, prop->guid);
    copyField(s.filterList, prop->filterList);
    putText(s.filterType, prop->filterMode == 0 ? "DISABLE" : prop->filterMode == 1 ? "ALLOW" : "DENY");
    // Only send == 1 writes the section. Any other value just stores into the copy and returns 0.
    return send == 1 ? set_bmcNetwork() : 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcNetIPv6Prop(BmcNetIPv6Prop* prop, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (prop == nullptr) {
        CORE_LOG("get_bmcNetIPv6Prop invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcNetwork, __func__, __LINE__, "get_bmcNetwork(IPv6) error");
        result != 0) {
        return result;
    }
    const NetworkSection& s = networkSection();
    *prop = BmcNetIPv6Prop{};
    // Inverts the stored flags: ipv6Valid 1 gives ipv6Off 0, and any other value gives 1.
    prop->ipv6Off = s.ipv6Valid == 1 ? 0 : 1;
    prop->advertiseOff = s.ipv6Advertise == 1 ? 0 : 1;
    copyField(prop->staticAddress, s.ipv6StaticAddress);
    // The prefix length is copied whole or not at all (see copyNumberText), never cut to a shorter
    // number.
    copyNumberText(prop->prefixLength, s.ipv6PrefixLength);
    copyField(prop->gateway, s.ipv6Gateway);
    copyField(prop->linkLocal, s.ipv6LinkLocal);
    copyField(prop->global, s.ipv6Global);
    // When the BMC reports no IPv6 DNS, dns stays empty from the zeroed record and dnsAbsent says
    // why.
    if (s.ipv6DnsPresent == 1) {
        copyField(prop->dns, s.ipv6Dns);
    } else {
        prop->dnsAbsent = 1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcNetIPv6Prop(const BmcNetIPv6Prop* prop, int32_t send)
try {
    CORE_LOG_BANNER();
    if (prop == nullptr) {
        CORE_LOG("set_bmcNetIPv6Prop invalid argument");
        return -1;
    }
    NetworkSection& s = networkSection();
    s.ipv6Valid = prop->ipv6Off == 0 ? 1 : 0;
    s.ipv6Advertise = prop->advertiseOff == 0 ? 1 : 0;
    copyField(s.ipv6StaticAddress, prop->staticAddress);
    copyField(s.ipv6PrefixLength, prop->prefixLength);
    copyField(s.ipv6Gateway, prop->gateway);
    copyField(s.ipv6LinkLocal, prop->linkLocal);
    copyField(s.ipv6Global, prop->global);
    // With dnsAbsent set, the copy's IPv6 DNS text is kept as it was, not cleared.
    if (prop->dnsAbsent == 0) {
        copyField(s.ipv6Dns, prop->dns);
    }
    return send == 1 ? set_bmcNetwork() : 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcNetTmset(BmcNetTmset* tmset, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (tmset == nullptr) {
        CORE_LOG("get_bmcNetTmset invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcNetwork, __func__, __LINE__, "get_bmcNetwork(sntp) error");
        result != 0) {
        return result;
    }
    const NetworkSection& s = networkSection();
    *tmset = BmcNetTmset{};
    tmset->ntpOff = s.ntpValid == 1 ? 0 : 1;
    copyField(tmset->ntpServer, s.ntpServer);
    // Index 3 stands both for "MONTH" and for any text matching none of the first three intervals.
    tmset->intervalIndex = 3;
    for (int i = 0; i < 3; ++i) {
        if (fieldEquals(s.ntpInterval, kIntervals[i])) {
            tmset->intervalIndex = i;
            break;
        }
    }
    // BMC_TIME_ZONE_COUNT marks a zone name not found among the kTimeZoneTable entries.
    tmset->timeZoneIndex = BMC_TIME_ZONE_COUNT;
    for (size_t i = 0; i < kTimeZoneTable.size(); ++i) {
        if (fieldEquals(s.timeZone, kTimeZoneTable[i])) {
            tmset->timeZoneIndex = static_cast<int32_t>(i);
            break;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcNetTmset(const BmcNetTmset* tmset, int32_t send)
try {
    CORE_LOG_BANNER();
    if (tmset == nullptr) {
        CORE_LOG("set_bmcNetTmset invalid argument");
        return -1;
    }
    // BMC_TIME_ZONE_COUNT is what the getter gives for a zone outside the
    // table: written back, it leaves the zone as it is. Anything else outside
    // the table is refused before anything changes.
    if (tmset->timeZoneIndex < 0 || tmset->timeZoneIndex > BMC_TIME_ZONE_COUNT) {
        CORE_LOG("set_bmcNetTmset timeZoneIndex out of range : %d", tmset->timeZoneIndex);
        return -1;
    }
    NetworkSection& s = networkSection();
    s.ntpValid = tmset->ntpOff == 0 ? 1 : 0;
    copyField(s.ntpServer, tmset->ntpServer);
    const int32_t interval = tmset->intervalIndex;
    // Any index other than 0, 1 or 2 becomes "MONTH". For example, both -1 and 7 write "MONTH".
    putText(s.ntpInterval, interval >= 0 && interval <= 2 ? kIntervals[interval] : kIntervals[3]);
    // Index BMC_TIME_ZONE_COUNT skips the write, so a zone the table does not know survives a
    // get/set round trip.
    if (tmset->timeZoneIndex < BMC_TIME_ZONE_COUNT) {
        putText(s.timeZone, kTimeZoneTable[tmset->timeZoneIndex]);
    }
    return send == 1 ? set_bmcNetwork() : 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcNetSrvc(BmcNetSrvc* srvc, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (srvc == nullptr) {
        CORE_LOG("get_bmcNetSrvc invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcNetwork, __func__, __LINE__, "get_bmcNetwork(service) error");
        result != 0) {
        return result;
    }
    const NetworkSection& s = networkSection();
    *srvc = BmcNetSrvc{};
    // Ports are held as integers in the copy and reach the record as decimal text through
    // showNumberText, which also receives the holder and a label for the field.
    showNumberText(srvc->httpPort, s.httpPort, networkHolder(), "HTTP port");
    showNumberText(srvc->httpsPort, s.httpsPort, networkHolder(), "HTTPS port");
    showNumberText(srvc->sshPort, s.sshPort, networkHolder(), "SSH port");
    srvc->httpOff = s.httpValid == 1 ? 0 : 1;
    srvc->httpsOff = s.httpsValid == 1 ? 0 : 1;
    srvc->sshOff = s.sshValid == 1 ? 0 : 1;
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcNetSrvc(const BmcNetSrvc* srvc, int32_t send)
try {
    CORE_LOG_BANNER();
    if (srvc == nullptr) {
        CORE_LOG("set_bmcNetSrvc invalid argument");
        return -1;
    }
    NetworkSection& s = networkSection();
    // Each port text is taken back on its own, unlike the operation pages, which take a port pair
    // together or not at all.
    takeNumberText(s.httpPort, srvc->httpPort);
    takeNumberText(s.httpsPort, srvc->httpsPort);
    takeNumberText(s.sshPort, srvc->sshPort);
    // A zero off-flag enables the service, and any non-zero value disables it.
    s.httpValid = srvc->httpOff == 0 ? 1 : 0;
    s.httpsValid = srvc->httpsOff == 0 ? 1 : 0;
    s.sshValid = srvc->sshOff == 0 ? 1 : 0;
    return send == 1 ? set_bmcNetwork() : 0;
}
CORVANE_BOUNDARY(-1)

extern "C" const char* get_bmcTimeZoneName(int32_t index)
try {
    // The returned pointer is into a static table, so it stays valid for the life of the process.
    // It is nullptr outside 0..BMC_TIME_ZONE_COUNT-1.
    if (index < 0 || index >= BMC_TIME_ZONE_COUNT) {
        return nullptr;
    }
    return kTimeZoneTable[index];
}
CORVANE_BOUNDARY(nullptr)

extern "C" const char* get_bmcConTypeDisplay(const char* keyword)
try {
    if (keyword == nullptr) {
        return nullptr;
    }
    // Returns nullptr both for a null keyword and for one the table does not hold; the match is
    // exact and case-sensitive.
    const ConTypeRow* row = conTypeRow(keyword);
    return row != nullptr ? row->display : nullptr;
}
CORVANE_BOUNDARY(nullptr)
