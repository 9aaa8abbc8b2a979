/*
 * Checks that each section document holds what the system's section readers need for a profile,
 * and round-trips every section through the simulated BMC. traits maps a profile name to its
 * expectations, and checkSection parses one section's JSON text and checks the keys required for
 * that section number, with the traits choosing between layouts. roundTripEverySection reads each
 * section on each module with readSection, passes it to checkSection, adds a member, writes it
 * with writeSection and reads it back. The Json wrapper and the read/write helpers come from
 * sim_client.h.
 */
#pragma once
// What every section document must hold for the section readers of the
// system, per profile, and a read/write round trip of every section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_client.h"

namespace simtest {

// jsonFormat picks the nested LDAP/Active Directory layout and extra SMTP header keys. ipv6
// requires the IPV6 block, and pesca removes SMTP and adds a GUID. kind2 removes
// DEFAULTVALUE/IPV4DHCP, and alertItems is the minimum number of alert policy entries.
struct ProfileTraits {
    bool jsonFormat = false;
    bool ipv6 = false;
    bool pesca = false;
    bool kind2 = false;
    int modules = 1;
    size_t alertItems = 44;
};

// Unknown profiles get the defaults: one module and 44 items. For example, "dyad1" gets 2 modules,
// 19 items, no jsonFormat and no ipv6, and "dyad2" gets ipv6 without jsonFormat; only "standard2"
// sets kind2.
inline ProfileTraits traits(const std::string& profile)
{
    ProfileTraits t;
    if (profile == "dyad" || profile == "dyad1" || profile == "dyad2") {
        t.modules = 2;
        t.alertItems = 19;
        t.jsonFormat = profile == "dyad";
        t.ipv6 = profile != "dyad1";
    }
    if (profile == "pesca") {
        t.pesca = true;
        t.alertItems = 42;
    }
    t.kind2 = profile == "standard2";
    return t;
}

// Paths below `base` that must exist.
inline void expectKeys(const Json& doc, const std::string& base, const std::vector<std::string>& keys)
{
    // Each key is appended to base as given, so base must end in '/' or be empty; a missing key is
    // reported and checking continues.
    for (const std::string& key : keys)
        EXPECT_NE(doc.at(base + key), nullptr) << "missing " << base << key;
}

// An ASSERT in this void helper returns only from the helper, so checkSection goes on after a
// failed array. Only the first atLeast elements are checked for keys.
inline void expectArray(const Json& doc, const std::string& path, size_t atLeast,
                        const std::vector<std::string>& keys)
{
    json_object* array = doc.at(path);
    ASSERT_TRUE(array && json_object_is_type(array, json_type_array)) << path;
    ASSERT_GE(json_object_array_length(array), atLeast) << path;
    for (size_t i = 0; i < atLeast; ++i)
        expectKeys(doc, path + "/" + std::to_string(i) + "/", keys);
}

inline void checkSection(const std::string& profile, uint8_t section, const std::string& text)
{
    SCOPED_TRACE("section " + std::to_string(section));
    const ProfileTraits t = traits(profile);
    // The text must parse; the ASSERT ends this section's checks otherwise.
    Json doc(text);
    ASSERT_NE(doc.root, nullptr) << text;
    switch (section) {
    case 0:
        expectKeys(doc, "BASICCONFIG/",
                   {"SEL/FULLBEHAVIOR", "ACCESSLOG/CONTROL", "ACCESSLOG/HTTP", "ACCESSLOG/HTTPS",
                    "ACCESSLOG/TELNET", "ACCESSLOG/SSH", "POWEROPTION/ACLINK", "POWEROPTION/DELAYTIME",
                    "MANAGEMENT/VALID", "MANAGEMENT/PASSWORD", "MANAGEMENT/RCVALID",
                    "MANAGEMENT/REDIRVALID"});
        break;
    case 1: {
        const std::string u = "USERACCOUNTCONFIG/";
        expectArray(doc, u + "USERINFO", 12,
                    {"USERID", "VALID", "USERNAME", "PASSWORD", "PRIVILEGE", "USERKEY"});
        const std::vector<std::string> ldapKeys = {"VALID",      "ADDR",       "PORT",
                                                   "SEARCHBASE", "BINDDOMAIN", "BINDPASSWORD"};
        // Only the jsonFormat layout nests LDAP under PROPERTY and has LDAP groups and an Active
        // Directory user and password; the other layout must not have them.
        if (t.jsonFormat) {
            expectKeys(doc, u + "LDAP/PROPERTY/", ldapKeys);
            expectArray(doc, u + "LDAP/GROUP", 5,
                        {"GROUPID", "VALID", "GROUPNAME", "SEARCHBASE", "PRIVILEGE"});
            expectKeys(doc, u + "ACTIVEDIRECTORY/PROPERTY/", {"USERNAME", "PASSWORD"});
        } else {
            expectKeys(doc, u + "LDAP/", ldapKeys);
            EXPECT_EQ(doc.at(u + "LDAP/GROUP"), nullptr);
            EXPECT_EQ(doc.at(u + "ACTIVEDIRECTORY/PROPERTY/USERNAME"), nullptr);
        }
        // These keys and arrays are required in both layouts.
        expectKeys(doc, u + "ACTIVEDIRECTORY/PROPERTY/", {"VALID", "USERDOMAIN", "TIMEOUT"});
        expectArray(doc, u + "ACTIVEDIRECTORY/PROPERTY/DOMAINCONTROLLER", 3, {"ADDR"});
        expectArray(doc, u + "ACTIVEDIRECTORY/GROUP", 5,
                    {"GROUPID", "VALID", "GROUPNAME", "DOMAIN", "PRIVILEGE"});
        break;
    }
    case 2:
    // Section 81 shares the network checks; a GUID is required only in Pesca's section 2.
    case 81: {
        const std::string n = "NETWORKCONFIG/NETWORK/";
        expectKeys(doc, n,
                   {"LANTYPE/SHAREDLAN", "BASIC/DHCP", "BASIC/IPADDR", "BASIC/SUBNETMASK",
                    "BASIC/GATEWAYADDR", "BASIC/DNSADDR", "BASIC/HOSTNAME", "BASIC/DOMAINNAME", "BASIC/DDNS",
                    "BASIC/MACADDR", "BASIC/CONTYPE", "ADDRFILTER/TYPE", "ADDRFILTER/ADDRLIST",
                    "TIME/CURTIME", "TIME/NTP/VALID", "TIME/NTP/NTPADDR", "TIME/NTP/TIMEZONE",
                    "TIME/NTP/INTERVAL"});
        EXPECT_EQ(doc.at(n + "BASIC/GUID") != nullptr, t.pesca && section == 2);
        EXPECT_EQ(doc.at(n + "DEFAULTVALUE/IPV4DHCP") != nullptr, !t.kind2);
        if (t.ipv6) {
            expectKeys(doc, n + "IPV6/",
                       {"VALID", "ADVERTISE", "LINKLOCALADDR", "GLOBALADDR", "STATICADDR", "PREFIXLEN",
                        "GATEWAYADDR"});
        } else {
            EXPECT_EQ(doc.at(n + "IPV6"), nullptr);
        }
        // This list is optional but may hold at most 20 entries.
        if (json_object* list = doc.at(n + "SUPPORTCONFIG/MANAGEMENTLANCONTYPE")) {
            EXPECT_LE(json_object_array_length(list), 20u);
        }
        for (const char* service : {"HTTP", "HTTPS", "SSH"})
            expectKeys(doc, std::string("NETWORKCONFIG/SERVICE/") + service + "/", {"VALID", "PORT"});
        // The restore of a backup drops the line with "CURTIME" : and the rest
        // must stay a document.
        std::string filtered;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line =
                text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
            if (line.find("\"CURTIME\" :") == std::string::npos)
                filtered += line;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        EXPECT_LT(filtered.size(), text.size());
        Json stillDocument(filtered);
        EXPECT_NE(stillDocument.root, nullptr);
        break;
    }
    case 3: {
        const std::string a = "ALERTCONFIG/";
        // Pesca must have no SMTP block at all, while every profile needs the SNMP block below.
        if (t.pesca) {
            EXPECT_EQ(doc.at(a + "SMTP"), nullptr);
        } else {
            expectKeys(doc, a + "SMTP/",
                       {"VALID", "TIMEOUT", "HEADER/FROM", "HEADER/REPLYTO", "HEADER/SUBJECT", "SERVER/ADDR",
                        "SERVER/PORT", "SERVER/SMTPAUTH", "SERVER/AUTHMD5VALID", "SERVER/AUTHLOGINVALID",
                        "SERVER/AUTHPLAINVALID", "SERVER/USERNAME", "SERVER/PASSWORD", "POLICY/TYPE"});
            expectArray(doc, a + "SMTP/HEADER/TO", 3, {"VALID", "ADDR"});
            if (t.jsonFormat)
                expectKeys(doc, a + "SMTP/HEADER/", {"SUBJECTSEVERITY", "XPRIORITY", "DATEFORMAT"});
            // At least alertItems policy entries: 44 by default, 19 for the two-module profiles
            // and 42 for Pesca. The first policy string must be exactly 9 characters for SMTP and
            // 7 for SNMP.
            expectArray(doc, a + "SMTP/POLICY/INDIVIDUALENTRY", t.alertItems, {"POLICY"});
            EXPECT_EQ(strlen(json_object_get_string(doc.at(a + "SMTP/POLICY/INDIVIDUALENTRY/0/POLICY"))), 9u);
        }
        expectKeys(
            doc, a + "SNMP/",
            {"VALID", "NAME", "COMMUNITY", "ACKNOWLEDGE", "PROCESS", "RETRY", "TIMEOUT", "POLICY/TYPE"});
        EXPECT_LE(strlen(json_object_get_string(doc.at(a + "SNMP/NAME"))), 16u);
        expectArray(doc, a + "SNMP/DST", 3, {"VALID", "ADDR"});
        expectArray(doc, a + "SNMP/POLICY/INDIVIDUALENTRY", t.alertItems, {"POLICY"});
        EXPECT_EQ(strlen(json_object_get_string(doc.at(a + "SNMP/POLICY/INDIVIDUALENTRY/0/POLICY"))), 7u);
        break;
    }
    case 4:
        expectKeys(doc, "OPERATIONCONFIG/",
                   {"REMOTEKVM/ENCRYPT", "REMOTEKVM/PORT", "REMOTEKVM/PORTENC", "REMOTEKVM/CURSORMODE",
                    "REMOTEKVM/COORDINATEMODE", "REMOTEKVM/KBTYPE", "REMOTEMEDIA/ENCRYPT", "REMOTEMEDIA/PORT",
                    "REMOTEMEDIA/PORTENC"});
        break;
    case 6:
        // Sections 6 and 8 only need their top-level key.
        expectKeys(doc, "", {"ECOCONFIG"});
        break;
    case 8:
        expectKeys(doc, "", {"BATTERYCONFIG"});
        break;
    case 80:
        // The same eight keys are required in each of the three slots.
        for (const char* slot :
             {"EXTENDEDCONFIG_CURRENT/", "EXTENDEDCONFIG_NEXT/", "EXTENDEDCONFIG_DEFAULT/"})
            expectKeys(doc, slot,
                       {"SPAREMEMORYCONFIGMODE", "SPAREPCIECONFIGMODE", "BATTERYBACKUPUNITONPCI",
                        "MASTERCLKSELLECTION", "FAILINGUNITREMOVALMODE", "DEGRADEDSERVERBOOTPOLICY",
                        "FRB2MONITORING", "PERIODICDIAGNOSIS"});
        break;
    case 82:
        expectKeys(doc, "POWERCAPPING/",
                   {"CURRENTPOWERVALUE", "PROACTIVEMODE", "PAPOWERCAPVALUE", "ALERTMODESUPPORT", "ALERTMODE",
                    "PNPOWERCAPVALUE", "CORRECTIONTIMELIMIT"});
        break;
    default:
        // Any section number not listed above is a failure.
        ADD_FAILURE() << "unexpected section";
    }
}

// Reads every section of every module, checks it, writes it back with one
// member added and reads the written text back unchanged.
inline void roundTripEverySection(const Transact& tx, const std::string& profile)
{
    const ProfileTraits t = traits(profile);
    const uint32_t codes[] = {kModule0, kModule1};
    for (int module = 0; module < t.modules; ++module) {
        // A one-module profile goes through kDefault, and a two-module profile goes through the
        // Module0 and Module1 codes in turn.
        const uint32_t code = t.modules == 2 ? codes[module] : kDefault;
        for (uint8_t section : sim::profileSections(profile)) {
            SCOPED_TRACE(profile + " module " + std::to_string(module) + " section " +
                         std::to_string(section));
            ReadOutcome read = readSection(tx, section, code);
            ASSERT_TRUE(read.ok);
            checkSection(profile, section, read.text);

            Json doc(read.text);
            // Only the first top-level member is visited, because of the break. ROUNDTRIP is added
            // only if that member is an object, with value section + 1000 * module; section 81 on
            // module 1 gives 1081.
            json_object_object_foreach(doc.root, key, value)
            {
                (void)key;
                if (json_object_is_type(value, json_type_object))
                    json_object_object_add(value, "ROUNDTRIP", json_object_new_int(section + 1000 * module));
                break;
            }
            // The read-back must equal this spaced json-c text byte for byte, so the BMC has to
            // store written text exactly as sent.
            const std::string written = json_object_to_json_string_ext(doc.root, JSON_C_TO_STRING_SPACED);
            WriteOutcome write = writeSection(tx, section, written, code);
            // 0 is the state a completed write ends in; the fault tests show a failed one ending
            // in 2.
            ASSERT_EQ(write.finalState, 0);
            EXPECT_EQ(readSection(tx, section, code).text, written);
        }
    }
}

}  // namespace simtest
