// ALERTCONFIG (section 3): mail (SMTP) and SNMP alerts with their per-sensor
// individual entries. The Pesca family has no mail alerting (no SMTP object).
// The entries follow the platform's catalogue of alert items, each
// "SS_RR_digits" (sensor type, event/reading type, level digits): three
// digits (receiver masks per level) for mail, one (level mask) for SNMP.
#include <cstdio>
#include <utility>

#include "documents.h"

namespace sim::documents {

namespace {

using Pair = std::pair<uint8_t, uint8_t>;  // reading type, sensor type

// Each list is built once, on first call. The two-module test comes first, so a two-module profile
// gets the dyad list even if it is also flagged Pesca. Each pair is stored as reading type, then
// sensor type.
const std::vector<Pair>& catalogue(const Profile& profile)
{
    static const std::vector<Pair> standard = {
        {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x04}, {0x01, 0x0A}, {0x01, 0xF8}, {0x03, 0x01}, {0x03, 0x0E},
        {0x03, 0x15}, {0x03, 0xF3}, {0x05, 0x02}, {0x07, 0x02}, {0x07, 0x0A}, {0x0A, 0x09}, {0x0A, 0x16},
        {0x0B, 0x09}, {0x6F, 0x05}, {0x6F, 0x06}, {0x6F, 0x07}, {0x6F, 0x08}, {0x6F, 0x09}, {0x6F, 0x0C},
        {0x6F, 0x0D}, {0x6F, 0x0F}, {0x6F, 0x10}, {0x6F, 0x12}, {0x6F, 0x13}, {0x6F, 0x14}, {0x6F, 0x19},
        {0x6F, 0x1B}, {0x6F, 0x1D}, {0x6F, 0x1E}, {0x6F, 0x1F}, {0x6F, 0x20}, {0x6F, 0x21}, {0x6F, 0x22},
        {0x6F, 0x23}, {0x6F, 0x25}, {0x6F, 0x29}, {0x6F, 0x2B}, {0x6F, 0xF0}, {0x6F, 0xFE}, {0x72, 0xDC},
        {0x73, 0xF6}, {0x75, 0xDC},
    };
    static const std::vector<Pair> pesca = {
        {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x04}, {0x03, 0x0E}, {0x03, 0xF3}, {0x07, 0x15}, {0x07, 0x02},
        {0x07, 0x07}, {0x09, 0x15}, {0x09, 0x21}, {0x0A, 0x07}, {0x0A, 0x15}, {0x0A, 0x16}, {0x0A, 0x21},
        {0x0B, 0x04}, {0x0B, 0x09}, {0x0B, 0x0C}, {0x6F, 0x06}, {0x6F, 0x07}, {0x6F, 0x08}, {0x6F, 0x09},
        {0x6F, 0x0C}, {0x6F, 0x0D}, {0x6F, 0x0F}, {0x6F, 0x10}, {0x6F, 0x12}, {0x6F, 0x13}, {0x6F, 0x14},
        {0x6F, 0x19}, {0x6F, 0x1D}, {0x6F, 0x1E}, {0x6F, 0x1F}, {0x6F, 0x20}, {0x6F, 0x21}, {0x6F, 0x22},
        {0x6F, 0x23}, {0x6F, 0x25}, {0x6F, 0x29}, {0x6F, 0xFE}, {0x72, 0xDC}, {0x73, 0xF6}, {0x75, 0xDC},
    };
    static const std::vector<Pair> dyad = {
        {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x04}, {0x6F, 0x07}, {0x6F, 0x08}, {0x6F, 0x09}, {0x6F, 0x0C},
        {0x6F, 0x0F}, {0x6F, 0x10}, {0x6F, 0x12}, {0x6F, 0x13}, {0x6F, 0x14}, {0x6F, 0x1D}, {0x6F, 0x1E},
        {0x6F, 0x21}, {0x6F, 0x22}, {0x6F, 0x23}, {0x73, 0xF6}, {0x78, 0xFC},
    };
    if (profile.modules == 2)
        return dyad;
    if (profile.pesca)
        return pesca;
    return standard;
}

// Returns one POLICY object per catalogue item, in catalogue order, so mail and SNMP both get the
// same number of entries for a profile.
std::vector<json::Value> entries(const Profile& profile, bool mail)
{
    std::vector<json::Value> result;
    const auto& items = catalogue(profile);
    for (size_t i = 0; i < items.size(); ++i) {
        char text[16];
        // The text puts the sensor type (second) before the reading type (first). In the standard
        // list, item 0 {0x01, 0x01} gives "01_01_133" and item 1 {0x01, 0x02} gives "02_01_033".
        // Items 0, 3, 6 and so on take "133".
        if (mail) {
            // Level 2 to receiver 1, levels 1 and 0 to receivers 1 and 2.
            std::snprintf(text, sizeof text, "%02X_%02X_%s", items[i].second, items[i].first,
                          i % 3 == 0 ? "133" : "033");
        } else {
            // Errors and warnings.
            std::snprintf(text, sizeof text, "%02X_%02X_%c", items[i].second, items[i].first,
                          i % 4 == 0 ? '7' : '6');
        }
        // The longest text, such as "F8_01_133", is nine characters plus the terminator, which
        // fits the 16-byte buffer.
        result.push_back(json::object({{"POLICY", text}}));
    }
    return result;
}

// Both mail receivers and SNMP destinations use this VALID/ADDR shape; the unused slots are
// invalid with an empty address.
json::Value destination(bool valid, const char* address)
{
    return json::object({{"VALID", valid}, {"ADDR", address}});
}

}  // namespace

// The module argument is ignored, so both modules of a two-module profile get the same document.
json::Value alert(const Profile& profile, int)
{
    using json::object;
    json::Value config = json::Value::adopt(json_object_new_object());
    // SUPPORTCONFIG is added only for the newer layouts, and it is added before SMTP and SNMP.
    if (profile.jsonFormat)
        json::add(config, "SUPPORTCONFIG", object({{"SMTPADDRIPV6", true}}));
    // Leaving out SMTP for Pesca means its document holds only SNMP, plus SUPPORTCONFIG when
    // jsonFormat is set.
    if (!profile.pesca) {
        json::Value header = object({
            {"TO", json::array({
                       destination(true, "admin@corvane.test"),
                       destination(false, ""),
                       destination(false, ""),
                   })},
            {"FROM", "bmc@corvane.test"},
            {"REPLYTO", "noreply@corvane.test"},
            {"SUBJECT", "BMC alert"},
        });
        // These three header fields appear only in the newer layouts; older layouts keep just the
        // addresses and the subject.
        if (profile.jsonFormat) {
            json::add(header, "SUBJECTSEVERITY", true);
            json::add(header, "XPRIORITY", false);
            json::add(header, "DATEFORMAT", "YYYYMMDD");
        }
        // SMTP is present but VALID is false, so mail alerting starts off even though its three
        // receiver slots and per-sensor entries are filled in.
        json::add(config, "SMTP",
                  object({
                      {"VALID", false},
                      {"TIMEOUT", 30},
                      {"HEADER", header},
                      {"SERVER", object({
                                     {"ADDR", "smtp.corvane.test"},
                                     {"PORT", 25},
                                     {"SMTPAUTH", false},
                                     {"AUTHMD5VALID", true},
                                     {"AUTHLOGINVALID", true},
                                     {"AUTHPLAINVALID", false},
                                     {"USERNAME", ""},
                                     {"PASSWORD", ""},
                                 })},
                      {"POLICY", object({
                                     {"TYPE", "CRITICAL"},
                                     {"INDIVIDUALENTRY", json::array(entries(profile, true))},
                                 })},
                  }));
    }
    // SNMP is added for every profile and starts enabled with one valid destination. In the SNMP
    // entries, item 0 of the standard list gives "01_01_7", and items 0, 4, 8 and so on take '7',
    // while the rest take '6'.
    json::add(config, "SNMP",
              object({
                  {"VALID", true},
                  {"NAME", "CORVANESRV01"},
                  {"COMMUNITY", "public"},
                  {"ACKNOWLEDGE", false},
                  {"PROCESS", "ALL"},
                  {"RETRY", 3},
                  {"TIMEOUT", 6},
                  {"DST", json::array({
                              destination(true, "192.168.1.200"),
                              destination(false, ""),
                              destination(false, ""),
                          })},
                  {"POLICY", object({
                                 {"TYPE", "NONCRITICAL"},
                                 {"INDIVIDUALENTRY", json::array(entries(profile, false))},
                             })},
              }));
    // The whole configuration sits under the single ALERTCONFIG key.
    return object({{"ALERTCONFIG", config}});
}

}  // namespace sim::documents
