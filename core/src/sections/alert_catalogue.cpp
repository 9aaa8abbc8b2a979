// Alert items: the three catalogues (standard, Pesca, two-module) of the
// sensor type and event/reading type pairs the alert pages show, the rules of
// which severity levels each item offers on which platform kind, and the
// form of the BMC's individual entries.
#include <array>
#include <cstring>

#include "command/command_internal.h"
#include "corvane/alert.h"
#include "corvane/identity.h"
#include "host/boundary.h"
#include "sections/alert_internal.h"

namespace corvane {
namespace {

// Catalogues in page order (reading type, sensor type).
constexpr std::array<AlertCatalogueItem, ALERT_ITEMS_STANDARD> kStandardItems = {{
    {0x01, 0x01},  // Temperature(Monitoring Threshold)
    {0x01, 0x02},  // Voltage(Monitoring Threshold)
    {0x01, 0x04},  // FAN(Speed)
    {0x01, 0x0A},  // Cooling Device(Monitoring Threshold)
    {0x01, 0xF8},  // Dust Filter
    {0x03, 0x01},  // Temperature(Monitoring Abnormal State)
    {0x03, 0x0E},  // POST Memory Resize
    {0x03, 0x15},  // Module/Board(Missing)
    {0x03, 0xF3},  // SMI Timeout
    {0x05, 0x02},  // Voltage(Monitoring Abnormal State)
    {0x07, 0x02},  // Mezzanine Card Voltage (Monitoring Abnormal State)
    {0x07, 0x0A},  // Cooling Device(Monitoring Abnormal State)
    {0x0A, 0x09},  // Transition to Power Save
    {0x0A, 0x16},  // Microcontroller State
    {0x0B, 0x09},  // Power Unit Redundancy
    {0x6F, 0x05},  // Physical Security(Chassis Intrusion)
    {0x6F, 0x06},  // Platform Security Violation Attempt
    {0x6F, 0x07},  // Processor
    {0x6F, 0x08},  // Power Supply
    {0x6F, 0x09},  // Power Unit State
    {0x6F, 0x0C},  // Memory
    {0x6F, 0x0D},  // Drive Slot(Bay)
    {0x6F, 0x0F},  // POST
    {0x6F, 0x10},  // Event Logging
    {0x6F, 0x12},  // System Event
    {0x6F, 0x13},  // Critical Interrupt
    {0x6F, 0x14},  // Button/Switch
    {0x6F, 0x19},  // Chip Set
    {0x6F, 0x1B},  // Cable/Interconnect
    {0x6F, 0x1D},  // System Boot/Restart Initiated
    {0x6F, 0x1E},  // Boot Error
    {0x6F, 0x1F},  // OS Boot
    {0x6F, 0x20},  // OS Stop/Shutdown
    {0x6F, 0x21},  // Slot/Connector
    {0x6F, 0x22},  // System ACPI Power State
    {0x6F, 0x23},  // Watchdog Timer
    {0x6F, 0x25},  // Entity Presence Information
    {0x6F, 0x29},  // Battery
    {0x6F, 0x2B},  // Version Change
    {0x6F, 0xF0},  // FRU Hot Swap
    {0x6F, 0xFE},  // System Specific Power State
    {0x72, 0xDC},  // Power Capping
    {0x73, 0xF6},  // Sensor Failure
    {0x75, 0xDC},  // Management Engine
}};

constexpr std::array<AlertCatalogueItem, ALERT_ITEMS_PESCA> kPescaItems = {{
    {0x01, 0x01},  // Temperature(Monitoring Threshold)
    {0x01, 0x02},  // Voltage(Monitoring Threshold)
    {0x01, 0x04},  // FAN(Speed)
    {0x03, 0x0E},  // POST Memory Resize
    {0x03, 0xF3},  // SMI Timeout
    {0x07, 0x15},  // Module/Board(Monitoring Abnormal State)
    {0x07, 0x02},  // Voltage(Monitoring Abnormal State)
    {0x07, 0x07},  // Processor(Monitoring Abnormal State)
    {0x09, 0x15},  // Module/Board(Monitoring Disabled State)
    {0x09, 0x21},  // Slot/Connector(Monitoring Disabled State)
    {0x0A, 0x07},  // Processor(Monitoring Degraded State)
    {0x0A, 0x15},  // Module/Board(Monitoring Degraded State)
    {0x0A, 0x16},  // Microcontroller State
    {0x0A, 0x21},  // Slot/Connector(Monitoring Degraded State)
    {0x0B, 0x04},  // FAN Redundancy
    {0x0B, 0x09},  // Power Unit Redundancy
    {0x0B, 0x0C},  // Memory Redundancy
    {0x6F, 0x06},  // Platform Security Violation Attempt
    {0x6F, 0x07},  // Processor
    {0x6F, 0x08},  // Power Supply
    {0x6F, 0x09},  // Power Unit State
    {0x6F, 0x0C},  // Memory
    {0x6F, 0x0D},  // Drive Slot(Bay)
    {0x6F, 0x0F},  // POST
    {0x6F, 0x10},  // Event Logging
    {0x6F, 0x12},  // System Event
    {0x6F, 0x13},  // Critical Interrupt
    {0x6F, 0x14},  // Button/Switch
    {0x6F, 0x19},  // Chip Set
    {0x6F, 0x1D},  // System Boot/Restart Initiated
    {0x6F, 0x1E},  // Boot Error
    {0x6F, 0x1F},  // OS Boot
    {0x6F, 0x20},  // OS Stop/Shutdown
    {0x6F, 0x21},  // Slot/Connector
    {0x6F, 0x22},  // System ACPI Power State
    {0x6F, 0x23},  // Watchdog Timer
    {0x6F, 0x25},  // Entity Presence Information
    {0x6F, 0x29},  // Battery
    {0x6F, 0xFE},  // System Specific Power State
    {0x72, 0xDC},  // Power Capping
    {0x73, 0xF6},  // Sensor Failure
    {0x75, 0xDC},  // Management Engine
}};

constexpr std::array<AlertCatalogueItem, ALERT_ITEMS_DYAD> kDyadItems = {{
    {0x01, 0x01},  // Temperature(Monitoring Threshold)
    {0x01, 0x02},  // Voltage(Monitoring Threshold)
    {0x01, 0x04},  // FAN(Speed)
    {0x6F, 0x07},  // Processor
    {0x6F, 0x08},  // Power Supply
    {0x6F, 0x09},  // Power Unit State
    {0x6F, 0x0C},  // Memory
    {0x6F, 0x0F},  // POST
    {0x6F, 0x10},  // Event Logging
    {0x6F, 0x12},  // System Event
    {0x6F, 0x13},  // Critical Interrupt
    {0x6F, 0x14},  // Button/Switch
    {0x6F, 0x1D},  // System Boot/Restart Initiated
    {0x6F, 0x1E},  // Boot Error
    {0x6F, 0x21},  // Slot/Connector
    {0x6F, 0x22},  // System ACPI Power State
    {0x6F, 0x23},  // Watchdog Timer
    {0x73, 0xF6},  // Sensor Failure
    {0x78, 0xFC},  // HA Event
}};

// Platform kinds of the level rules.
constexpr uint8_t kD = 1;  // two-module series
constexpr uint8_t kP = 2;  // Pesca family
constexpr uint8_t kS = 4;  // every other kind
constexpr uint8_t kAll = kD | kP | kS;

// The kinds on which level 0 (error), 1 (warning), 2 (information) of an
// item is not offered.
struct LevelRule {
    uint8_t readingType;
    uint8_t sensorType;
    uint8_t notOffered[ALERT_LEVELS];
};

constexpr LevelRule kLevelRules[] = {
    {0x01, 0x01, {kD, 0, 0}},
    {0x01, 0x02, {kD, 0, 0}},
    {0x01, 0x04, {kD, 0, 0}},
    {0x01, 0x0A, {0, 0, 0}},
    {0x01, 0xF8, {0, 0, 0}},
    {0x07, 0x07, {0, 0, 0}},
    {0x07, 0x0A, {0, 0, 0}},
    {0x09, 0x21, {0, 0, 0}},
    {0x0A, 0x21, {0, 0, 0}},
    {0x0B, 0x09, {0, 0, 0}},
    {0x0B, 0x0C, {0, 0, 0}},
    {0x78, 0xFC, {0, 0, 0}},
    {0x03, 0x01, {0, kAll, 0}},
    {0x03, 0x15, {0, kAll, 0}},
    {0x05, 0x02, {0, kAll, 0}},
    {0x07, 0x15, {0, kAll, 0}},
    {0x0B, 0x04, {0, kAll, 0}},
    {0x03, 0x0E, {kAll, 0, 0}},
    {0x03, 0xF3, {0, kD | kS, 0}},
    {0x07, 0x02, {0, kD | kS, 0}},
    {0x6F, 0x13, {0, kD | kS, 0}},
    {0x6F, 0x19, {0, kD | kS, 0}},
    {0x75, 0xDC, {0, kD | kS, 0}},
    {0x09, 0x15, {kAll, kAll, 0}},
    {0x0A, 0x07, {kAll, kAll, 0}},
    {0x0A, 0x09, {kAll, kAll, 0}},
    {0x0A, 0x15, {kAll, kAll, 0}},
    {0x6F, 0x05, {kAll, kAll, 0}},
    {0x6F, 0x06, {kAll, kAll, 0}},
    {0x6F, 0x14, {kAll, kAll, 0}},
    {0x6F, 0x1B, {kAll, kAll, 0}},
    {0x6F, 0x1D, {kAll, kAll, 0}},
    {0x6F, 0x1E, {kAll, kAll, 0}},
    {0x6F, 0x22, {kAll, kAll, 0}},
    {0x6F, 0x2B, {kAll, kAll, 0}},
    {0x6F, 0xF0, {kAll, kAll, 0}},
    {0x0A, 0x16, {kD | kS, kD | kS, 0}},
    {0x6F, 0x25, {kD | kS, kD | kS, 0}},
    {0x6F, 0xFE, {kD | kS, kD | kS, 0}},
    {0x6F, 0x07, {kD, kS, 0}},
    {0x6F, 0x0C, {kD, kS, 0}},
    {0x73, 0xF6, {kD, kS, 0}},
    {0x6F, 0x08, {kD | kS, 0, 0}},
    {0x6F, 0x29, {kD | kS, 0, 0}},
    {0x6F, 0x09, {kD, kD, 0}},
    {0x6F, 0x21, {kD, kD, 0}},
    {0x6F, 0x0D, {0, kP, 0}},
    {0x6F, 0x0F, {kD | kP, kP | kS, 0}},
    {0x6F, 0x10, {kAll, kD | kP, 0}},
    {0x6F, 0x12, {kD | kS, kAll, 0}},
    {0x6F, 0x1F, {kAll, kD | kS, 0}},
    {0x6F, 0x20, {kP, kAll, 0}},
    {0x6F, 0x23, {kD | kP, kS, kP}},
    {0x72, 0xDC, {kP, 0, kAll}},
};

uint8_t kindBit()
{
    switch (getDeviceKind()) {
    case CORVANE_KIND_DYAD:
        return kD;
    case CORVANE_KIND_PESCA:
        return kP;
    default:
        return kS;
    }
}

const LevelRule* levelRule(int32_t readingType, int32_t sensorType)
{
    for (const LevelRule& rule : kLevelRules) {
        if (rule.readingType == readingType && rule.sensorType == sensorType) {
            return &rule;
        }
    }
    return nullptr;
}

// Fills the four tables from a catalogue: the state pointers into the
// caller's policy blocks, one block (a level and n triples) per table.
void fillTables(AlertItemTable* table, AlertPolicyBlock* blocks,
                std::span<const AlertCatalogueItem> catalogue, const char* caller)
{
    if (table == nullptr || blocks == nullptr) {
        writeLogf(caller, __LINE__, "%s invalid argument", caller);
        return;
    }
    const size_t n = catalogue.size();
    for (size_t t = 0; t < ALERT_TABLES; ++t) {
        int32_t* block = blocks->values + t * (1 + ALERT_LEVELS * n);
        for (size_t i = 0; i < ALERT_ITEMS_MAX; ++i) {
            AlertItem& item = table->items[t][i];
            if (i >= n) {
                item = AlertItem{};
                continue;
            }
            item.readingType = catalogue[i].readingType;
            item.sensorType = catalogue[i].sensorType;
            item.levelState = block + 1 + ALERT_LEVELS * i;
        }
    }
}

// One or two hexadecimal digits from `at`; the next position, or npos.
size_t hexByte(std::string_view text, size_t at, uint8_t& value)
{
    value = 0;
    size_t digits = 0;
    while (at + digits < text.size() && digits < 2) {
        const char c = text[at + digits];
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else {
            break;
        }
        value = static_cast<uint8_t>(value * 16 + v);
        ++digits;
    }
    return digits == 0 ? std::string_view::npos : at + digits;
}

}  // namespace

std::span<const AlertCatalogueItem> alertCatalogue()
{
    switch (getDeviceKind()) {
    case CORVANE_KIND_DYAD:
        return kDyadItems;
    case CORVANE_KIND_PESCA:
        return kPescaItems;
    default:
        return kStandardItems;
    }
}

std::optional<AlertEntryKey> parseAlertEntry(std::string_view entry)
{
    AlertEntryKey key{};
    size_t at = hexByte(entry, 0, key.sensorType);
    if (at == std::string_view::npos || at >= entry.size() || entry[at] != '_') {
        return std::nullopt;
    }
    at = hexByte(entry, at + 1, key.readingType);
    if (at == std::string_view::npos || at >= entry.size() || entry[at] != '_') {
        return std::nullopt;
    }
    key.digitsAt = at + 1;
    return key;
}

int32_t alertPolicyLevel(std::string_view type)
{
    if (type == "INFO") {
        return ALERT_POLICY_INFO;
    }
    if (type == "NONCRITICAL") {
        return ALERT_POLICY_NONCRITICAL;
    }
    if (type == "CRITICAL") {
        return ALERT_POLICY_CRITICAL;
    }
    return ALERT_POLICY_INDIVIDUAL;
}

const char* alertPolicyType(int32_t level)
{
    switch (level) {
    case ALERT_POLICY_INFO:
        return "INFO";
    case ALERT_POLICY_NONCRITICAL:
        return "NONCRITICAL";
    case ALERT_POLICY_CRITICAL:
        return "CRITICAL";
    default:
        return "INDIVIDUAL";
    }
}

}  // namespace corvane

using namespace corvane;

extern "C" void init_compPolicyAlert(AlertItemTable* table, AlertPolicyBlock* blocks)
try {
    fillTables(table, blocks, kStandardItems, __func__);
}
CORVANE_BOUNDARY_VOID

extern "C" void init_compPolicyAlert_pesca(AlertItemTable* table, AlertPolicyBlock* blocks)
try {
    fillTables(table, blocks, kPescaItems, __func__);
}
CORVANE_BOUNDARY_VOID

extern "C" void init_compPolicyAlert_dyad(AlertItemTable* table, AlertPolicyBlock* blocks)
try {
    fillTables(table, blocks, kDyadItems, __func__);
}
CORVANE_BOUNDARY_VOID

extern "C" void init_compAlertSensorItem(AlertItemTable* table, int32_t n)
try {
    if (table == nullptr) {
        CORE_LOG("init_compAlertSensorItem invalid argument");
        return;
    }
    const int32_t count = n < 0 ? 0 : (n > ALERT_ITEMS_MAX ? ALERT_ITEMS_MAX : n);
    const uint8_t kind = kindBit();
    for (auto& items : table->items) {
        for (int32_t i = 0; i < count; ++i) {
            AlertItem& item = items[i];
            const LevelRule* rule = levelRule(item.readingType, item.sensorType);
            if (rule == nullptr) {
                continue;
            }
            for (int j = 0; j < ALERT_LEVELS; ++j) {
                item.levelUnavailable[j] = (rule->notOffered[j] & kind) != 0 ? 1 : 0;
            }
        }
    }
}
CORVANE_BOUNDARY_VOID
