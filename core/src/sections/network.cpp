// Network section: the process-wide copies in their holders, reading one from
// the BMC's document and writing it back as a document.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/identity.h"
#include "corvane/network.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "identity/identity_internal.h"
#include "sections/network_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "transfer/json_internal.h"

namespace corvane {

// Nine rows, each pairing a document speed/duplex keyword with the label shown for it. The
// std::array size must equal the number of rows given.
const std::array<ConTypeRow, 9> kConTypeTable = {{
    {"AUTO", "Auto Negotiation"},
    {"10GFULL", "10Gbps Full"},
    {"10GHALF", "10Gbps Half"},
    {"1GFULL", "1Gbps Full"},
    {"1GHALF", "1Gbps Half"},
    {"100MFULL", "100Mbps Full"},
    {"100MHALF", "100Mbps Half"},
    {"10MFULL", "10Mbps Full"},
    {"10MHALF", "10Mbps Half"},
}};

// The std::array size fixes 134 entries. Fewer initializers would leave trailing null pointers, so
// adding or removing a name needs the size changed as well.
const std::array<const char*, 134> kTimeZoneTable = {
    "Midway",        "Samoa",         "Honolulu",     "Anchorage",   "Tijuana",      "Los_Angeles",
    "Vancouver",     "Phoenix",       "Chihuahua",    "Mazatlan",    "Denver",       "Mexico_City",
    "Monterrey",     "Swift_Current", "Costa_Rica",   "Chicago",     "Indianapolis", "Bogota",
    "Lima",          "Detroit",       "New_York",     "Panama",      "Jamaica",      "Caracas",
    "La_Paz",        "Santiago",      "Dominica",     "St_Lucia",    "St_Johns",     "Newfoundland",
    "Nuuk",          "Buenos_Aires",  "Sao_Paulo",    "Noronha",     "Azores",       "Cape_Verde",
    "UTC",           "Casablanca",    "Monrovia",     "Dublin",      "Lisbon",       "London",
    "Reykjavik",     "Amsterdam",     "Berlin",       "Rome",        "Stockholm",    "Vienna",
    "Sarajevo",      "Skopje",        "Warsaw",       "Zagreb",      "Brussels",     "Copenhagen",
    "Madrid",        "Paris",         "Belgrade",     "Bratislava",  "Budapest",     "Ljubljana",
    "Prague",        "Niamey",        "Athens",       "Istanbul",    "Minsk",        "Beirut",
    "Jerusalem",     "Cairo",         "Harare",       "Bucharest",   "Helsinki",     "Kiev",
    "Riga",          "Sofia",         "Tallinn",      "Vilnius",     "Kuwait",       "Riyadh",
    "Nairobi",       "Baghdad",       "Moscow",       "Volgograd",   "Tehran",       "Muscat",
    "Baku",          "Tbilisi",       "Yerevan",      "Kabul",       "Karachi",      "Tashkent",
    "Yekaterinburg", "Kolkata",       "Kathmandu",    "Dhaka",       "Almaty",       "Novosibirsk",
    "Colombo",       "Rangoon",       "Krasnoyarsk",  "Bangkok",     "Ho_Chi_Minh",  "Jakarta",
    "Irkutsk",       "Ulaanbaatar",   "Kuala_Lumpur", "Singapore",   "Perth",        "Taipei",
    "Shanghai",      "Chongqing",     "Hong_Kong",    "Urumqi",      "Seoul",        "Yakutsk",
    "Tokyo",         "Adelaide",      "Darwin",       "Vladivostok", "Canberra",     "Melbourne",
    "Sydney",        "Guam",          "Port_Moresby", "Brisbane",    "Hobart",       "Magadan",
    "Guadalcanal",   "Noumea",        "Auckland",     "Fiji",        "Kamchatka",    "Majuro",
    "Kosrae",        "Tongatapu",
};

namespace {

// The holders of the network section, by section number and BMC module
// (process-wide; see network_internal.h).
std::map<std::pair<int32_t, int32_t>, Section<NetworkSection>> g_network_sections;

// The speed/duplex keywords assumed when the BMC offers no usable list.
constexpr const char* kDefaultConTypes[] = {"AUTO", "100MFULL", "100MHALF", "10MFULL", "10MHALF"};

// Compared with getNetworkKind() by networkHasGuid, and handed to fetchSection by get_bmcNetwork.
constexpr int kSectionLan = 2;

// Resets the whole section to NetworkSection{} before filling the first five list entries. Every
// other field, including conTypeListFromBmc, therefore goes back to its default, so get_bmcNetwork
// must call this before reading any other field.
void useDefaultConTypes(NetworkSection& section)
{
    section = NetworkSection{};
    for (size_t i = 0; i < std::size(kDefaultConTypes); ++i) {
        putText(section.conTypeList[i], kDefaultConTypes[i]);
    }
}

// The && stops at the first failure, so port is not read when VALID fails.
bool readService(Section<NetworkSection>& holder, json_object* services, const char* name, int32_t& valid,
                 int32_t& port)
{
    json_object* service = member(services, name);
    return holder.readFlag(service, "VALID", valid) && holder.readInt(service, "PORT", port);
}

}  // namespace

Section<NetworkSection>& networkHolder()
{
    // One holder per pair of network kind and target module. For example, kind 2 with module 1
    // gets the name network(2, module 1), while module -1 leaves the module out: network(2).
    const int32_t kind = getNetworkKind();
    const int32_t module = targetBmcModule();
    std::string name = "network(" + std::to_string(kind);
    if (module != -1) {
        name += ", module " + std::to_string(module);
    }
    name += ")";
    // try_emplace builds the holder only when the key is new, so later calls reuse the same copy.
    // std::map keeps the returned reference valid across later insertions, until
    // resetNetworkSection clears the map.
    return g_network_sections.try_emplace({kind, module}, std::move(name)).first->second;
}

NetworkSection& networkSection()
{
    return networkHolder().value();
}

void resetNetworkSection()
{
    // Each holder is reset, and then clear destroys them all. References obtained from
    // networkHolder or networkSection must not be kept across this call.
    for (auto& entry : g_network_sections) {
        entry.second.reset();
    }
    g_network_sections.clear();
}

namespace {
// The network holders join the one reset of the core's state.
const bool g_networkResetRegistered = (registerStateReset(&resetNetworkSection), true);
}  // namespace

bool networkHasGuid()
{
    // The GUID key is read and written only under this test, so the reader and the writer agree on
    // whether BASIC carries it.
    return getDeviceKind() == CORVANE_KIND_PESCA && getNetworkKind() == kSectionLan;
}

}  // namespace corvane

using namespace corvane;

extern "C" int32_t get_bmcNetwork(void)
try {
    CORE_LOG_BANNER();
    try {
        Section<NetworkSection>& holder = networkHolder();
        // Which holder is used depends on the network kind and the module selected at call time,
        // so both must stay the same between a read and the matching write.
        NetworkSection& section = holder.startRead();

        json_object* root = nullptr;
        // The section number is getNetworkKind() narrowed to uint8_t. A nonzero fetch result is
        // returned unchanged.
        const int32_t read = fetchSection(holder, static_cast<uint8_t>(getNetworkKind()), "network",
                                          kSectionLan, __func__, __LINE__, root);
        if (read != 0) {
            return read;
        }
        json_object* network = member(member(root, "NETWORKCONFIG"), "NETWORK");
        if (network == nullptr) {
            return -1;
        }

        // The speed/duplex keywords the BMC offers.
        bool listMissing = true;
        json_object* conTypes = member(member(network, "SUPPORTCONFIG"), "MANAGEMENTLANCONTYPE");
        // A list is taken only from an array of at most kConTypeListSize entries. A longer array,
        // a value that is no array, or a missing key falls back to the defaults.
        if (conTypes != nullptr && json_object_is_type(conTypes, json_type_array)) {
            const int count = static_cast<int>(json_object_array_length(conTypes));
            if (count > kConTypeListSize) {
                CORE_LOG("Number of Connect Type(%d) is more than %d.", count, kConTypeListSize);
            } else {
                // An empty array leaves listMissing false, so the defaults are not loaded and
                // conTypeListFromBmc is not set.
                listMissing = false;
                for (int i = 0; i < count; ++i) {
                    json_object* entry = json_object_array_get_idx(conTypes, i);
                    if (entry == nullptr) {
                        CORE_LOG("Failed to json_object_array_get_idx(%s)[cnt=%d, i=%d].", "CONTYPE", count,
                                 i);
                        listMissing = true;
                        break;
                    }
                    // One failing entry discards the whole list: the defaults replace even the
                    // entries already read, and the flag set for them is cleared too.
                    if (!holder.readText(entry, "CONTYPE", section.conTypeList[i])) {
                        listMissing = true;
                        break;
                    }
                    section.conTypeListFromBmc = 1;
                }
            }
        }
        // This must stay before the reads below, because useDefaultConTypes clears the whole
        // section.
        if (listMissing) {
            useDefaultConTypes(section);
        }

        if (!holder.readFlag(member(network, "LANTYPE"), "SHAREDLAN", section.sharedLan)) {
            return -1;
        }
        // This device kind takes a DHCP default of 1 without looking at DEFAULTVALUE. Elsewhere
        // DEFAULTVALUE is optional, and a failed IPV4DHCP read is ignored.
        if (getDeviceKind() == CORVANE_KIND_STANDARD2) {
            section.defaultIpv4Dhcp = 1;
        } else if (json_object* defaults = member(network, "DEFAULTVALUE")) {
            CORE_LOG("Get %s success.", "DEFAULTVALUE");
            holder.readFlag(defaults, "IPV4DHCP", section.defaultIpv4Dhcp);
        }

        json_object* basic = member(network, "BASIC");
        if (!holder.readFlag(basic, "DHCP", section.dhcp) ||
            !holder.readText(basic, "IPADDR", section.ipAddress) ||
            !holder.readText(basic, "SUBNETMASK", section.subnetMask) ||
            !holder.readText(basic, "GATEWAYADDR", section.gateway) ||
            !holder.readText(basic, "DNSADDR", section.dnsServer) ||
            !holder.readText(basic, "HOSTNAME", section.hostName) ||
            !holder.readText(basic, "DOMAINNAME", section.domainName) ||
            !holder.readFlag(basic, "DDNS", section.ddns) ||
            !holder.readText(basic, "MACADDR", section.macAddress) ||
            !holder.readText(basic, "CONTYPE", section.conType)) {
            return -1;
        }
        if (networkHasGuid() && !holder.readText(basic, "GUID", section.guid)) {
            return -1;
        }

        // The IPv6 object is read only when is_Ipv6() returns 1. set_bmcNetwork writes it under
        // the same test, so the document written back matches what was read only if that answer is
        // unchanged.
        if (is_Ipv6() == 1) {
            json_object* ipv6 = member(network, "IPV6");
            if (!holder.readFlag(ipv6, "VALID", section.ipv6Valid) ||
                !holder.readFlag(ipv6, "ADVERTISE", section.ipv6Advertise) ||
                !holder.readText(ipv6, "LINKLOCALADDR", section.ipv6LinkLocal) ||
                !holder.readText(ipv6, "GLOBALADDR", section.ipv6Global) ||
                !holder.readText(ipv6, "STATICADDR", section.ipv6StaticAddress) ||
                !holder.readNumberText(ipv6, "PREFIXLEN", section.ipv6PrefixLength) ||
                !holder.readText(ipv6, "GATEWAYADDR", section.ipv6Gateway)) {
                return -1;
            }
            // The DNS entry is optional.
            if (holder.readText(ipv6, "DNSADDR", section.ipv6Dns)) {
                // Lets set_bmcNetwork write DNSADDR back only when the document carried it.
                section.ipv6DnsPresent = 1;
            }
        }

        json_object* filter = member(network, "ADDRFILTER");
        if (!holder.readText(filter, "TYPE", section.filterType) ||
            !holder.readText(filter, "ADDRLIST", section.filterList)) {
            return -1;
        }
        json_object* time = member(network, "TIME");
        // CURTIME is required here, although the TIME object that set_bmcNetwork writes carries
        // NTP only.
        if (!holder.readInt(time, "CURTIME", section.currentTime)) {
            return -1;
        }
        json_object* ntp = member(time, "NTP");
        if (!holder.readFlag(ntp, "VALID", section.ntpValid) ||
            !holder.readText(ntp, "NTPADDR", section.ntpServer) ||
            !holder.readText(ntp, "TIMEZONE", section.timeZone) ||
            !holder.readText(ntp, "INTERVAL", section.ntpInterval)) {
            return -1;
        }
        // SERVICE sits under NETWORKCONFIG beside NETWORK, not inside NETWORK.
        json_object* services = member(member(root, "NETWORKCONFIG"), "SERVICE");
        if (!readService(holder, services, "HTTP", section.httpValid, section.httpPort) ||
            !readService(holder, services, "HTTPS", section.httpsValid, section.httpsPort) ||
            !readService(holder, services, "SSH", section.sshValid, section.sshPort)) {
            return -1;
        }
        // Reached only after every required field was read; each early return above skips it.
        holder.finishRead();
        return 0;
    } catch (...) {
        CORE_LOG("get_bmcNetwork unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcNetwork(void)
try {
    CORE_LOG_BANNER();
    try {
        const Section<NetworkSection>& holder = networkHolder();
        if (!holder.writable(__func__, __LINE__)) {
            return -1;
        }
        const NetworkSection& s = holder.value();
        DocumentBuffer document;
        if (!document.allocate()) {
            CORE_LOG("set_bmcNetwork malloc error");
            return -1;
        }
        // Each piece is logged and appended on its own.
        std::vector<std::string> pieces;
        // The pieces must be joined in this order, because each opens or closes braces the others
        // rely on. For example, the " } , " piece closes BASIC after the optional GUID.
        pieces.push_back(
            format("{ \"NETWORKCONFIG\" : { \"NETWORK\" : { \"LANTYPE\" : { \"SHAREDLAN\" : %s } , ",
                   jsonBool(s.sharedLan)));
        pieces.push_back(format(
            "\"BASIC\" : { \"DHCP\" : %s , \"IPADDR\" : \"%s\" , \"SUBNETMASK\" : \"%s\" , "
            "\"GATEWAYADDR\" : \"%s\" , \"DNSADDR\" : \"%s\" , \"HOSTNAME\" : \"%s\" , "
            "\"DOMAINNAME\" : \"%s\" , \"DDNS\" : %s , \"MACADDR\" : \"%s\" , \"CONTYPE\" : \"%s\"",
            jsonBool(s.dhcp), QTEXT(s.ipAddress), QTEXT(s.subnetMask), QTEXT(s.gateway), QTEXT(s.dnsServer),
            QTEXT(s.hostName), QTEXT(s.domainName), jsonBool(s.ddns), QTEXT(s.macAddress), QTEXT(s.conType)));
        if (networkHasGuid()) {
            pieces.push_back(format(" , \"GUID\" : \"%s\"", QTEXT(s.guid)));
        }
        pieces.push_back(" } , ");
        if (is_Ipv6() == 1) {
            // The link-local and global addresses are written back exactly as they were read.
            pieces.push_back(
                format("\"IPV6\" : { \"VALID\" : %s , \"ADVERTISE\" : %s ,  \"STATICADDR\" : \"%s\" , "
                       "\"PREFIXLEN\" : \"%s\" ,  \"GATEWAYADDR\" : \"%s\" , \"LINKLOCALADDR\" : \"%s\" ,  "
                       "\"GLOBALADDR\" : \"%s\"",
                       jsonBool(s.ipv6Valid), jsonBool(s.ipv6Advertise), QTEXT(s.ipv6StaticAddress),
                       QTEXT(s.ipv6PrefixLength), QTEXT(s.ipv6Gateway), QTEXT(s.ipv6LinkLocal),
                       QTEXT(s.ipv6Global)));
            if (s.ipv6DnsPresent == 1) {
                pieces.push_back(format(" , \"DNSADDR\" : \"%s\"", QTEXT(s.ipv6Dns)));
            }
            pieces.push_back(" } , ");
        }
        pieces.push_back(format("\"ADDRFILTER\" : { \"TYPE\" : \"%s\" , \"ADDRLIST\" : \"%s\" } , ",
                                QTEXT(s.filterType), QTEXT(s.filterList)));
        // The closing braces end NTP, TIME and NETWORK, leaving NETWORKCONFIG open for SERVICE.
        pieces.push_back(
            format("\"TIME\" : { \"NTP\" : { \"VALID\" : %s , \"NTPADDR\" : \"%s\" , \"TIMEZONE\" : \"%s\" , "
                   "\"INTERVAL\" : \"%s\" } } } , ",
                   jsonBool(s.ntpValid), QTEXT(s.ntpServer), QTEXT(s.timeZone), QTEXT(s.ntpInterval)));
        // The last four braces end SSH, SERVICE, NETWORKCONFIG and the root object.
        pieces.push_back(format(
            "\"SERVICE\" : { \"HTTP\" : { \"VALID\" : %s , \"PORT\" : %s }  , \"HTTPS\" : { \"VALID\" : %s , "
            "\"PORT\" : %s } , \"SSH\" : { \"VALID\" : %s , \"PORT\" : %s } } } }",
            jsonBool(s.httpValid), holder.number(s.httpPort).c_str(), jsonBool(s.httpsValid),
            holder.number(s.httpsPort).c_str(), jsonBool(s.sshValid), holder.number(s.sshPort).c_str()));
        // The first piece that fails to append ends the write with -1, before anything is sent.
        for (const std::string& piece : pieces) {
            if (!document.appendLogged(__func__, __LINE__, piece)) {
                return -1;
            }
        }

        // Sent to the section number of the current network kind, the same number the read used.
        const int32_t result = setBmcBackupData(static_cast<uint8_t>(getNetworkKind()), document.text());
        if (result != 0) {
            CORE_LOG("setBmcBackupData error");
        }
        if (getDeviceKind() == CORVANE_KIND_DYAD) {
            // Network settings are per module: the notice goes to the module
            // the caller selected, which stays selected. It follows every
            // write, as for the other sections; its own failure is kept for
            // getResultBmcFlag and does not change the result.
            setCorvaneFlag(NOTICE_NETWORK);
        }
        return result;
    } catch (...) {
        CORE_LOG("set_bmcNetwork unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)
