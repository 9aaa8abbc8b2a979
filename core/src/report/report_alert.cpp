// Report section of the mail and SNMP alerts, with the sensor alert tables:
// for each alert item the BMC lists, whether each severity level is sent to
// each receiver.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/alert.h"
#include "corvane/identity.h"
#include "corvane/report.h"
#include "host/boundary.h"
#include "report/report_internal.h"
#include "sections/alert_internal.h"
#include "sections/section_fields.h"

using namespace corvane;
using namespace corvane::report;

namespace {

// The category names of the alert items by event/reading type and sensor
// type; the pair 07,02 is named by platform (categoryName).
struct Category {
    // Matched together with sensorType against the same two fields of an AlertItem; a row applies
    // only when both are equal.
    int32_t readingType;
    int32_t sensorType;
    const char* name;
};
// categoryName searches this table from the top, so if two rows ever shared a pair the first would
// win; an item whose pair is absent gets no name and is left out of the sensor table.
constexpr Category kCategories[] = {
    {0x01, 0x01, "Temperature(Monitoring Threshold)"},
    {0x01, 0x02, "Voltage(Monitoring Threshold)"},
    {0x01, 0x04, "FAN(Speed)"},
    {0x01, 0x0A, "Cooling Device(Monitoring Threshold)"},
    {0x01, 0xF8, "Dust Filter"},
    {0x03, 0x01, "Temperature(Monitoring Abnormal State)"},
    {0x03, 0x0E, "POST Memory Resize"},
    {0x03, 0x15, "Module/Board(Missing)"},
    {0x03, 0xF3, "SMI Timeout"},
    {0x05, 0x02, "Voltage(Monitoring Abnormal State)"},
    {0x07, 0x07, "Processor(Monitoring Abnormal State)"},
    {0x07, 0x0A, "Cooling Device(Monitoring Abnormal State)"},
    {0x07, 0x15, "Module/Board(Monitoring Abnormal State)"},
    {0x09, 0x15, "Module/Board(Monitoring Disabled State)"},
    {0x09, 0x21, "Slot/Connector(Monitoring Disabled State)"},
    {0x0A, 0x07, "Processor(Monitoring Degraded State)"},
    {0x0A, 0x09, "Transition to Power Save"},
    {0x0A, 0x15, "Module/Board(Monitoring Degraded State)"},
    {0x0A, 0x16, "Microcontroller State"},
    {0x0A, 0x21, "Slot/Connector(Monitoring Degraded State)"},
    {0x0B, 0x04, "FAN Redundancy"},
    {0x0B, 0x09, "Power Unit Redundancy"},
    {0x0B, 0x0C, "Memory Redundancy"},
    {0x6F, 0x05, "Physical Security(Chassis Intrusion)"},
    {0x6F, 0x06, "Platform Security Violation Attempt"},
    {0x6F, 0x07, "Processor"},
    {0x6F, 0x08, "Power Supply"},
    {0x6F, 0x09, "Power Unit State"},
    {0x6F, 0x0C, "Memory"},
    {0x6F, 0x0D, "Drive Slot(Bay)"},
    {0x6F, 0x0F, "POST"},
    {0x6F, 0x10, "Event Logging"},
    {0x6F, 0x12, "System Event"},
    {0x6F, 0x13, "Critical Interrupt"},
    {0x6F, 0x14, "Button/Switch"},
    {0x6F, 0x19, "Chip Set"},
    {0x6F, 0x1B, "Cable/Interconnect"},
    {0x6F, 0x1D, "System Boot/Restart Initiated"},
    {0x6F, 0x1E, "Boot Error"},
    {0x6F, 0x1F, "OS Boot"},
    {0x6F, 0x20, "OS Stop/Shutdown"},
    {0x6F, 0x21, "Slot/Connector"},
    {0x6F, 0x22, "System ACPI Power State"},
    {0x6F, 0x23, "Watchdog Timer"},
    {0x6F, 0x25, "Entity Presence Information"},
    {0x6F, 0x29, "Battery"},
    {0x6F, 0x2B, "Version Change"},
    {0x6F, 0xF0, "FRU Hot Swap"},
    {0x6F, 0xFE, "System Specific Power State"},
    {0x72, 0xDC, "Power Capping"},
    {0x73, 0xF6, "Sensor Failure"},
    {0x75, 0xDC, "Management Engine"},
    {0x78, 0xFC, "HA Event"},
};

// Takes the platform-dependent pair first, then does a linear search of kCategories; the empty
// result for an unknown pair is what addSensorTable uses to drop the item.
std::string_view categoryName(const AlertItem& item, bool pesca)
{
    // The pair 0x07,0x02 has no row in kCategories, so without this branch its items would get an
    // empty name and never be printed.
    if (item.readingType == 0x07 && item.sensorType == 0x02) {
        return pesca ? "Voltage(Monitoring Abnormal State)"
                     : "Mezzanine Card Voltage(Monitoring Abnormal State)";
    }
    for (const Category& category : kCategories) {
        if (category.readingType == item.readingType && category.sensorType == item.sensorType) {
            return category.name;
        }
    }
    return {};
}

// The items of the platform's catalogue.
int itemCount()
{
    // The per-table item count: the SNMP level index and every item loop below depend on it, so it
    // must match the number of items the tables were filled with.
    return static_cast<int>(alertCatalogue().size());
}

// Where the SNMP policy level lies: at the start of block 3, after the
// blocks of tables 0 to 2 (a level and n state triples each).
size_t snmpLevelIndex(int items)
{
    // Each block is one level value followed by ALERT_LEVELS states per item. For example, with
    // table number 3, three levels and 10 items, the index is 3 × (1 + 3 × 10) = 93. The mail
    // level is simply index 0, the start of block 0.
    return static_cast<size_t>(ALERT_TABLE_SNMP) * (1 + ALERT_LEVELS * static_cast<size_t>(items));
}

// Each broader policy includes the severities of the narrower ones; any other value, whether unset
// or outside the three constants, prints "Separate setting".
std::string_view levelSummary(int32_t level)
{
    switch (level) {
    case ALERT_POLICY_CRITICAL:
        return "Error";
    case ALERT_POLICY_NONCRITICAL:
        return "Error/Warning";
    case ALERT_POLICY_INFO:
        return "Error/Warning/Information";
    default:
        return "Separate setting";
    }
}

// Indexed by level number, the same index as levelState and levelUnavailable. Each label is
// exactly 13 characters, so the "(Mail Alert):" text starts in the same column on all three lines
// of an item.
constexpr std::string_view kLevelLabels[ALERT_LEVELS] = {" Error       ", " Warning     ", " Information "};
// "Not-Support" is exactly 11 characters, so the longest cell gets no padding and every mail cell
// ends in the same column.
constexpr size_t kMailCellWidth = 11;

// A levelUnavailable value of 1 wins over the state. Otherwise only ALERT_STATE_SENT reads
// "Enable", and every other state, whatever its value, reads "Disable".
std::string_view cell(const AlertItem& item, int level)
{
    if (item.levelUnavailable[level] == 1) {
        return "Not-Support";
    }
    return item.levelState[level] == ALERT_STATE_SENT ? "Enable" : "Disable";
}

// The sensor alert table of the mail receivers (tables 0-2) or of SNMP
// (table 3): the level line, in mail mode a heading of the receivers, then
// three lines per item the BMC lists.
void addSensorTable(SectionText& text, const AlertPolicyTable& table, bool mail)
{
    const bool pesca = getDeviceKind() == CORVANE_KIND_PESCA;
    const int items = itemCount();
    // The mail line shows only the level stored at index 0; the SNMP line reads the slot that
    // snmpLevelIndex computes for the current item count.
    const int32_t level = table.blocks.values[mail ? 0 : snmpLevelIndex(items)];
    text.line(mail ? "Mail Alert Level" : "SNMP Alert Level", levelSummary(level));

    // Mail spans tables 0 to ALERT_TABLE_SNMP - 1, one table per receiver column To1 to To3; SNMP
    // spans only its own table. Names and the no-entry check come from table `first` alone.
    const int first = mail ? 0 : ALERT_TABLE_SNMP;
    const int last = mail ? ALERT_TABLE_SNMP - 1 : ALERT_TABLE_SNMP;
    size_t width = 0;
    // The width counts every named item, including items dropped below for having no entry, so the
    // name column can be wider than any name that is printed.
    for (int i = 0; i < items; ++i) {
        width = std::max(width, categoryName(table.items.items[first][i], pesca).size());
    }
    if (mail) {
        // 26 is the 13-character level label plus the 13-character "(Mail Alert):", so "To1"
        // starts where the first cell does. The 10 spaces after each "ToN" plus its 3 characters
        // make 13, which is an 11-character cell plus ", ", so To2 and To3 line up too.
        text.raw(std::string(width + 26, ' ') + "To1" + std::string(10, ' ') + "To2" + std::string(10, ' ') +
                 "To3\n");
    }
    const std::string_view kind = mail ? "(Mail Alert):" : "(SNMP Alert):";
    for (int i = 0; i < items; ++i) {
        const AlertItem& item = table.items.items[first][i];
        const std::string_view name = categoryName(item, pesca);
        // An item the BMC lists no entry for is not on this server.
        if (name.empty() || item.levelState == nullptr || item.levelState[0] == ALERT_STATE_NO_ENTRY) {
            continue;
        }
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            std::string line(name);
            line.append(width - name.size(), ' ');
            line.append(kLevelLabels[level]);
            line.append(kind);
            for (int t = first; t <= last; ++t) {
                const AlertItem& receiver = table.items.items[t][i];
                // A receiver item without a state array gives an empty cell rather than being
                // skipped, so every line keeps the same number of separators.
                std::string shown(receiver.levelState ? cell(receiver, level) : "");
                // Only mail lines are padded: an SNMP line has a single cell, with nothing after
                // it to align.
                if (mail && shown.size() < kMailCellWidth) {
                    shown.append(kMailCellWidth - shown.size(), ' ');
                }
                // The separator goes before every cell but the first, so each line ends with a
                // cell, not with ", ".
                line.append(t == first ? "" : ", ").append(shown);
            }
            line += '\n';
            text.raw(line);
        }
    }
}

// The item tables and the states they point to, filled from the section.
bool readSensorTables(AlertPolicyTable& table, bool mail, bool initialise)
{
    const int items = itemCount();
    // The getter receives the address of the same slot that addSensorTable later reads the level
    // from. The mail and initialise flags are passed as 1 or 0, and only a return of 0 counts as
    // success.
    int32_t* level = &table.blocks.values[mail ? 0 : snmpLevelIndex(items)];
    return get_bmcAltSensor(&table.items, level, mail ? 1 : 0, 0, initialise ? 1 : 0) == 0;
}

void addMailPart(SectionText& text, const AltMailRecord& mail, const AltSmtpRecord& smtp)
{
    // 32 bytes hold the longest label built here, "Mail Address3" (13 characters plus the
    // terminator).
    char label[32];
    text.header("[Mail Alert]");
    // flags[0] is the overall switch; flags[1] to flags[3] belong to receivers To1 to To3 and are
    // printed next to to[0] to to[2].
    text.line("Mail Alert", word(Words::State, mail.flags[0]));
    text.line("Response time of SMTP server (seconds)", textOf(mail.timeout));
    for (int i = 0; i < 3; ++i) {
        std::snprintf(label, sizeof label, "To%d", i + 1);
        text.line(label, word(Words::State, mail.flags[i + 1]));
        std::snprintf(label, sizeof label, "Mail Address%d", i + 1);
        text.line(label, textOf(mail.to[i]));
    }
    text.line("From", textOf(mail.from));
    text.line("Reply-To", textOf(mail.replyTo));
    text.line("Subject", textOf(mail.subject));
    text.line("SMTP Server", textOf(smtp.server));
    text.line("SMTP Port", textOf(smtp.port));
    text.line("SMTP Authentication", word(Words::State, smtp.flags[0]));
    text.line("CRAM-MD5 (SMTP Authentication)", word(Words::State, smtp.flags[1]));
    text.line("LOGIN (SMTP Authentication)", word(Words::State, smtp.flags[2]));
    text.line("PLAIN (SMTP Authentication)", word(Words::State, smtp.flags[3]));
    text.line("SMTP User Name", textOf(smtp.userName));
}

void addSnmpPart(SectionText& text, const AltSnmpRecord& snmp)
{
    // The position in this list is the receiver index used for destinationState and destination.
    static constexpr const char* kReceivers[3] = {"Primary", "Secondary", "Tertiary"};
    text.header("[SNMP Alert]");
    text.line("SNMP Alert", word(Words::State, snmp.flags[0]));
    text.line("Computer Name", textOf(snmp.name));
    text.line("Community Name", textOf(snmp.community));
    // The record keeps acknowledge in flags[1] and process in flags[2], the reverse of the order
    // in which they are printed.
    text.line("Alert Process", word(Words::AlertProcess, snmp.flags[2]));
    text.line("Alert Acknowledge", word(Words::State, snmp.flags[1]));
    text.line("Alert Retry Count (times)", textOf(snmp.retry));
    text.line("Alert Timeout (seconds)", textOf(snmp.timeout));
    for (int i = 0; i < 3; ++i) {
        text.line(std::string(kReceivers[i]) + " Alert Receiver",
                  word(Words::State, snmp.destinationState[i]));
        text.line(std::string(kReceivers[i]) + " IP Address", textOf(snmp.destination[i]));
    }
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT void output_sensor_data(const AlertPolicyTable* table, FILE* file, int32_t mail)
try {
    // A null table prints nothing at all, not even an empty table.
    if (!table) {
        return;
    }
    SectionText text;
    // Only a mail value of exactly 1 selects the mail table; any other value prints the SNMP
    // table.
    addSensorTable(text, *table, mail == 1);
    put_Data(text.text().c_str(), file);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t get_bmcOutputDataAlert(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Alert";
    const int32_t kind = getDeviceKind();
    // The policy table is allocated on the heap and owned by the unique_ptr, so it is released on
    // every return path.
    auto table = std::make_unique<AlertPolicyTable>();
    // The SMTP record carries the SMTP password: never printed, wiped.
    Wiped<AltMailRecord> mail;
    Wiped<AltSmtpRecord> smtp;
    AltSnmpRecord snmp{};
    bool read = false;
    // On Pesca the tables are initialised by the Pesca variant, and the SNMP sensor read is the
    // first sensor read, so it is the one that passes initialise true.
    if (kind == CORVANE_KIND_PESCA) {
        // No mail alerting on the Pesca family.
        init_compPolicyAlert_pesca(&table->items, &table->blocks);
        // && stops at the first getter that fails, so later records are never read after a
        // failure.
        read = get_bmcAltSnmp(&snmp, 1) == 0 && readSensorTables(*table, false, true);
    } else {
        if (kind == CORVANE_KIND_DYAD) {
            init_compPolicyAlert_dyad(&table->items, &table->blocks);
        } else {
            init_compPolicyAlert(&table->items, &table->blocks);
        }
        // Order: mail record, SMTP record, mail sensor tables, SNMP record, then SNMP sensor
        // tables. In each branch only the first sensor-table read passes initialise true.
        read = get_bmcAltMail(mail.get()) == 0 && get_bmcAltSmtp(smtp.get(), 0) == 0 &&
               readSensorTables(*table, true, true) && get_bmcAltSnmp(&snmp, 0) == 0 &&
               readSensorTables(*table, false, false);
    }
    // Any failed read replaces the whole section with the banner and the failed line and returns
    // kSectionFailed, so no partial alert data is printed.
    if (!read) {
        CORE_LOG("Alert error.");
        return putFailedSection(file, kTitle);
    }
    SectionText text;
    // Off Pesca, mail is printed before SNMP; on Pesca the mail records were never read, so
    // neither the mail part nor the mail table appears.
    if (kind != CORVANE_KIND_PESCA) {
        addMailPart(text, *mail, *smtp);
        addSensorTable(text, *table, true);
    }
    addSnmpPart(text, snmp);
    addSensorTable(text, *table, false);
    // putSection always returns 0, so reaching this point means success.
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXTERN_C_END
