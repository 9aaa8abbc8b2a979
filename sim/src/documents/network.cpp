// NETWORKCONFIG: the BMC's LAN (section 2) and, on the Pesca family, the
// standby LAN (section 81). Each module of a two-module profile has its own
// addresses.
//
// TIME.CURTIME is the BMC's clock (read only) and stands first in TIME on a
// line of its own: a restored backup drops that line and must stay valid.
#include <cstdio>

#include "documents.h"

namespace sim::documents {

namespace {

std::string text(const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

json::Value network(const Profile& profile, int module, uint8_t section)
{
    using json::object;
    const bool standby = section == 81;
    // Addresses: the LAN on 192.168.1.x, the standby LAN on 192.168.2.x.
    const int host = 10 + module;
    const int subnet = standby ? 2 : 1;
    const int macTail = (standby ? 0x80 : 0x10) + module;

    json::Value net = json::Value::adopt(json_object_new_object());

    // The link speeds the BMC offers (newer firmware lists them).
    if (profile.jsonFormat || profile.pesca || profile.kind == 4) {
        std::vector<json::Value> types;
        const char* offered[] = {"AUTO", "1GFULL", "100MFULL", "100MHALF", "10MFULL", "10MHALF"};
        for (const char* type : offered) {
            if (!profile.pesca && std::string(type) == "1GFULL")
                continue;
            types.push_back(object({{"CONTYPE", type}}));
        }
        json::add(net, "SUPPORTCONFIG", object({{"MANAGEMENTLANCONTYPE", json::array(types)}}));
    }
    json::add(net, "LANTYPE", object({{"SHAREDLAN", false}}));
    if (profile.kind != 2)
        json::add(net, "DEFAULTVALUE", object({{"IPV4DHCP", true}}));

    json::Value basic = object({
        {"DHCP", false},
        {"IPADDR", text(standby ? "192.168.2.%d" : "192.168.1.%d", host)},
        {"SUBNETMASK", "255.255.255.0"},
        {"GATEWAYADDR", text("192.168.%d.1", subnet)},
        {"DNSADDR", text("192.168.%d.53", subnet)},
        {"HOSTNAME", text(standby ? "bmc-standby%d" : "bmc%d", module)},
        {"DOMAINNAME", "corvane.test"},
        {"DDNS", false},
        {"MACADDR", text("00:19:99:3A:00:%02X", macTail)},
        {"CONTYPE", "AUTO"},
    });
    if (profile.pesca && !standby)
        json::add(basic, "GUID", text("7d3c52a0-1f42-11ef-9a6b-0019993a%04x", macTail));
    json::add(net, "BASIC", basic);

    if (profile.ipv6) {
        json::Value ipv6 = object({
            {"VALID", true},
            {"ADVERTISE", false},
            {"LINKLOCALADDR", text("fe80::219:99ff:fe3a:%x", macTail)},
            {"GLOBALADDR", text("2001:db8:0:1::%x", host)},
            {"STATICADDR", text("2001:db8:0:1::%x", host)},
            {"PREFIXLEN", "64"},
            {"GATEWAYADDR", "2001:db8:0:1::1"},
        });
        // The DNS entry came with the newest firmware.
        if (profile.jsonFormat)
            json::add(ipv6, "DNSADDR", "2001:db8:0:1::53");
        json::add(net, "IPV6", ipv6);
    }
    json::add(net, "ADDRFILTER", object({{"TYPE", "DISABLE"}, {"ADDRLIST", ""}}));
    json::add(net, "TIME",
              object({
                  {"CURTIME", 1767225600},
                  {"NTP", object({
                              {"VALID", false},
                              {"NTPADDR", "ntp.corvane.test"},
                              {"TIMEZONE", "Tokyo"},
                              {"INTERVAL", "DAY"},
                          })},
              }));

    return object({
        {"NETWORKCONFIG", object({
                              {"NETWORK", net},
                              {"SERVICE", object({
                                              {"HTTP", object({{"VALID", true}, {"PORT", 80}})},
                                              {"HTTPS", object({{"VALID", true}, {"PORT", 443}})},
                                              {"SSH", object({{"VALID", false}, {"PORT", 22}})},
                                          })},
                          })},
    });
}

}  // namespace sim::documents
