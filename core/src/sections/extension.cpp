// Extended functionality section (80) of the Pesca family: the process-wide
// copy of its three slots in its holder, its reader and writer (NEXT slot
// only), and the four page records of the "Extended Functionality" pages.
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/extension.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "sections/extension_internal.h"
#include "sections/section_document.h"
#include "transfer/json_internal.h"

namespace corvane {

const std::array<const char*, kExtensionKeys> kExtensionKeyNames = {
    "SPAREMEMORYCONFIGMODE",  "SPAREPCIECONFIGMODE",      "BATTERYBACKUPUNITONPCI", "MASTERCLKSELLECTION",
    "FAILINGUNITREMOVALMODE", "DEGRADEDSERVERBOOTPOLICY", "FRB2MONITORING",         "PERIODICDIAGNOSIS",
};

namespace {

// The one process-wide copy of all three slots. The page getters and setters below read and change
// it through slots(), and only get_bmcExtension fills it from the BMC's document.
Section<ExtensionSection> g_extension("extension(80)");
// The comma expression lets the registration call run as a static initializer, so the reset is
// hooked up before any entry point is used.
const bool g_extensionResetRegistered = (registerStateReset(&resetExtensionSection), true);

// Slot object names, indexed by slot position. get_bmcExtension reads slot i from kSlotNames[i]
// into slots[i], so this order must match the CORVANE_EXT_* slot indexes.
constexpr const char* kSlotNames[CORVANE_EXT_SLOTS] = {"EXTENDEDCONFIG_CURRENT", "EXTENDEDCONFIG_NEXT",
                                                       "EXTENDEDCONFIG_DEFAULT"};

// The keys of the fault-handling and configuration triples, in record order.
constexpr ExtensionKey kFaultKeys[3] = {kDegradedBootPolicy, kFailingUnitRemoval, kFrb2Monitoring};
constexpr ExtensionKey kConfigKeys[3] = {kMasterClock, kSpareMemoryMode, kSparePcieMode};

// A setting that is on (1) shows as 0 ("Enable", "Boot"), anything else as
// 1; a page's 1 ("Disable", "Not-Boot") stores 0, anything else 1.
int32_t shownInverted(int32_t value)
{
    // Worked example: stored 1 shows 0, while stored 0 and stored 2 both show 1. A getter
    // therefore cannot tell 0 from other numbers.
    return value == 1 ? 0 : 1;
}
int32_t storedInverted(int32_t element)
{
    // Worked round trip: page 0 stores 1 and then shows 0; page 1 stores 0 and then shows 1. Any
    // page value other than 1 stores 1.
    return element == 1 ? 0 : 1;
}

// Returns a reference to the holder's whole slots-by-keys array. It makes no read or writable
// check of its own; only set_bmcExtension asks holder.writable before sending.
int32_t (&slots())[CORVANE_EXT_SLOTS][kExtensionKeys]
{
    return g_extension.value().slots;
}

}  // namespace

Section<ExtensionSection>& extensionHolder()
{
    return g_extension;
}

void resetExtensionSection()
{
    g_extension.reset();
}

// Callers pass their own __func__ and __LINE__, so a refusal is logged under the public entry
// point, with the section text and the numeric device kind.
bool pescaSection(const char* function, int line, const char* section)
{
    if (getDeviceKind() == CORVANE_KIND_PESCA) {
        return true;
    }
    writeLogf(function, line,
              "The %s section exists on the Pesca family only (device kind %d): nothing is sent.", section,
              getDeviceKind());
    return false;
}

}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcExtension(void)
try {
    CORE_LOG_BANNER();
    Section<ExtensionSection>& holder = extensionHolder();
    // startRead comes before the family check. Every failure below returns before finishRead,
    // which is reached only after every key of every slot was read.
    ExtensionSection& s = holder.startRead();
    if (!pescaSection(__func__, __LINE__, "extended functionality")) {
        return -1;
    }
    json_object* root = nullptr;
    // The fetched document carries all three slots, each as an object named from kSlotNames. A
    // nonzero fetch result goes back to the caller unchanged.
    const int32_t read = fetchSection(holder, SECTION_EXTENDEDCONFIG_NEXT, "extension",
                                      SECTION_EXTENDEDCONFIG_NEXT, __func__, __LINE__, root);
    if (read != 0) {
        return read;
    }
    // A missing slot object or key fails the whole read with -1, so a partly filled copy is not
    // finished here.
    for (int slot = 0; slot < CORVANE_EXT_SLOTS; ++slot) {
        json_object* object = object_get(root, kSlotNames[slot]);
        if (object == nullptr) {
            return -1;
        }
        for (int key = 0; key < kExtensionKeys; ++key) {
            if (!holder.readInt(object, kExtensionKeyNames[key], s.slots[slot][key])) {
                return -1;
            }
        }
    }
    holder.finishRead();
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcExtension(void)
try {
    CORE_LOG_BANNER();
    const Section<ExtensionSection>& holder = extensionHolder();
    // The || short-circuits, so a device outside the family is refused and logged before
    // writability is asked.
    if (!pescaSection(__func__, __LINE__, "extended functionality") || !holder.writable(__func__, __LINE__)) {
        return -1;
    }
    // Only the NEXT slot is sent. CURRENT and DEFAULT are never part of the written document.
    const int32_t(&next)[kExtensionKeys] = holder.value().slots[CORVANE_EXT_NEXT];
    DocumentBuffer document;
    if (!document.allocate()) {
        CORE_LOG("set_bmcExtension malloc error");
        return -1;
    }
    std::string piece = " { \"EXTENDEDCONFIG_NEXT\" : {";
    // The first key gets no leading comma. The result reads like { "EXTENDEDCONFIG_NEXT" : {
    // "SPAREMEMORYCONFIGMODE" : 0 , "SPAREPCIECONFIGMODE" : 1 , ... } }, with each value as
    // holder.number formats it.
    for (int key = 0; key < kExtensionKeys; ++key) {
        piece += format("%s \"%s\" : %s", key == 0 ? "" : " ,", kExtensionKeyNames[key],
                        holder.number(next[key]).c_str());
    }
    piece += " } }";
    if (!document.appendLogged(__func__, __LINE__, piece)) {
        return -1;
    }
    // setBmcBackupData's result is returned as it is; a failure is only logged here.
    const int32_t result = setBmcBackupData(SECTION_EXTENDEDCONFIG_NEXT, document.text());
    if (result != 0) {
        CORE_LOG("setBmcBackupData(extension) error");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcExtCool(int32_t cooling[CORVANE_EXT_SLOTS])
try {
    CORE_LOG_BANNER();
    if (cooling == nullptr) {
        CORE_LOG("get_bmcExtCool invalid argument");
        return -1;
    }
    // Passes 1 where the other page getters pass the caller's refresh flag.
    if (const int32_t result =
            whenAsked(1, get_bmcExtension, __func__, __LINE__, "get_bmcExtension(Cool) error");
        result != 0) {
        return result;
    }
    for (int slot = 0; slot < CORVANE_EXT_SLOTS; ++slot) {
        // The battery backup unit value of each slot is copied as stored, without inversion.
        cooling[slot] = slots()[slot][kBatteryBackupUnit];
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcExtCool(const int32_t* next, int32_t send)
try {
    CORE_LOG_BANNER();
    // A null pointer returns -1 before pescaSection runs, so nothing is logged for it.
    if (next == nullptr || !pescaSection(__func__, __LINE__, "extended functionality")) {
        return -1;
    }
    // The copy changes before whenAsked runs, so the new value stays in NEXT whatever
    // set_bmcExtension returns.
    slots()[CORVANE_EXT_NEXT][kBatteryBackupUnit] = *next;
    return whenAsked(send, set_bmcExtension, __func__, __LINE__, "set_bmcExtension(Cool) error");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcExtFault(int32_t fault[CORVANE_EXT_SLOTS][3], int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (fault == nullptr) {
        CORE_LOG("get_bmcExtFault invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcExtension, __func__, __LINE__, "get_bmcExtension(Fault) error");
        result != 0) {
        return result;
    }
    for (int slot = 0; slot < CORVANE_EXT_SLOTS; ++slot) {
        for (int i = 0; i < 3; ++i) {
            // Record column i comes from kFaultKeys[i], not from document order: column 0 is the
            // degraded boot policy, 1 the failing unit removal and 2 FRB2 monitoring.
            fault[slot][i] = shownInverted(slots()[slot][kFaultKeys[i]]);
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcExtFault(const int32_t next[3], int32_t send)
try {
    CORE_LOG_BANNER();
    if (next == nullptr || !pescaSection(__func__, __LINE__, "extended functionality")) {
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        slots()[CORVANE_EXT_NEXT][kFaultKeys[i]] = storedInverted(next[i]);
    }
    return whenAsked(send, set_bmcExtension, __func__, __LINE__, "set_bmcExtension(Fault) error");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcExtDiagnostics(int32_t diagnostics[CORVANE_EXT_SLOTS], int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (diagnostics == nullptr) {
        CORE_LOG("get_bmcExtDiagnostics invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcExtension, __func__, __LINE__, "get_bmcExtension(Diagnostics) error");
        result != 0) {
        return result;
    }
    for (int slot = 0; slot < CORVANE_EXT_SLOTS; ++slot) {
        diagnostics[slot] = shownInverted(slots()[slot][kPeriodicDiagnosis]);
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcExtDiagnostics(const int32_t* next, int32_t send)
try {
    CORE_LOG_BANNER();
    if (next == nullptr || !pescaSection(__func__, __LINE__, "extended functionality")) {
        return -1;
    }
    // Stored through the same inversion as the fault settings, so a page 0 becomes 1 in the NEXT
    // slot.
    slots()[CORVANE_EXT_NEXT][kPeriodicDiagnosis] = storedInverted(*next);
    return whenAsked(send, set_bmcExtension, __func__, __LINE__, "set_bmcExtension(Diagnostics) error");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcExtConfig(int32_t config[CORVANE_EXT_SLOTS][3], int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (config == nullptr) {
        CORE_LOG("get_bmcExtConfig invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcExtension, __func__, __LINE__, "get_bmcExtension(Config) error");
        result != 0) {
        return result;
    }
    for (int slot = 0; slot < CORVANE_EXT_SLOTS; ++slot) {
        for (int i = 0; i < 3; ++i) {
            // Configuration values pass through unconverted, in kConfigKeys order: master clock,
            // spare memory mode, spare PCIe mode.
            config[slot][i] = slots()[slot][kConfigKeys[i]];
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcExtConfig(const int32_t next[3])
try {
    CORE_LOG_BANNER();
    if (next == nullptr || !pescaSection(__func__, __LINE__, "extended functionality")) {
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        slots()[CORVANE_EXT_NEXT][kConfigKeys[i]] = next[i];
    }
    // This setter takes no send flag and passes 1 to whenAsked.
    return whenAsked(1, set_bmcExtension, __func__, __LINE__, "set_bmcExtension(Config) error");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
