// Power capping section (82) of the Pesca family: the process-wide copy in
// its holder, its reader and writer, and the power capping page record.
#include <cstring>
#include <optional>
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/extension.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "sections/extension_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {

// The one process-wide copy of the section; the name given here appears in the holder's log lines.
Section<PowerCappingSection> g_power_capping("powercapping(82)");
// The comma expression runs registerStateReset during static initialisation of this translation
// unit, after g_power_capping above is constructed.
const bool g_powerCappingResetRegistered = (registerStateReset(&resetPowerCappingSection), true);

constexpr const char* kSectionName = "power capping";
// The record's fields: watts in four digits, the correction time in three.
constexpr uint32_t kMaxWattsText = 9999;
constexpr uint32_t kMaxSecondsText = 999;

// Takes a page's text back into `value`; false (logged, `value` unchanged)
// when a changed text is not a number of the field's digits.
template <size_t N> bool take(int32_t& value, const char (&field)[N], uint32_t max, const char* key)
{
    // A field the page left as the getter showed it passes without a change: a Pa cap of 12345 is
    // shown as "" in the 5-byte field, "" still compares equal, and the value is kept.
    if (takeDecimal(value, field, max)) {
        return true;
    }
    // The digit count is the field's width minus its NUL; strnlen bounds the print, since the
    // field may lack a NUL.
    writeLogf("set_bmcPowerCapConfigPesca", __LINE__, "%s is not a number of at most %zu digits : \"%.*s\"",
              key, N - 1, static_cast<int>(strnlen(field, N)), field);
    return false;
}

}  // namespace

Section<PowerCappingSection>& powerCappingHolder()
{
    return g_power_capping;
}

void resetPowerCappingSection()
{
    // Clears the holder so that it is not loaded; the state reset registered above calls this.
    g_power_capping.reset();
}

}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcPowerCappingPesca(void)
try {
    CORE_LOG_BANNER();
    Section<PowerCappingSection>& holder = powerCappingHolder();
    // The read starts before the family check, so a refused or failed call also leaves the section
    // cleared and not writable.
    PowerCappingSection& s = holder.startRead();
    if (!pescaSection(__func__, __LINE__, kSectionName)) {
        return -1;
    }
    json_object* root = nullptr;
    // The parsed tree stays in the holder, so that readInt can remember each member for the write.
    const int32_t read = fetchSection(holder, SECTION_POWERCAPPING, "powercapping", SECTION_POWERCAPPING,
                                      __func__, __LINE__, root);
    if (read != 0) {
        return read;
    }
    json_object* capping = object_get(root, "POWERCAPPING");
    // Any missing member returns before finishRead, so a half-filled copy stays unwritable.
    if (capping == nullptr || !holder.readInt(capping, "CURRENTPOWERVALUE", s.currentPower) ||
        !holder.readInt(capping, "PROACTIVEMODE", s.proactiveMode) ||
        !holder.readInt(capping, "PAPOWERCAPVALUE", s.paPowerCap) ||
        !holder.readInt(capping, "ALERTMODESUPPORT", s.alertModeSupport) ||
        !holder.readInt(capping, "ALERTMODE", s.alertMode) ||
        !holder.readInt(capping, "PNPOWERCAPVALUE", s.pnPowerCap) ||
        !holder.readInt(capping, "CORRECTIONTIMELIMIT", s.correctionTime)) {
        return -1;
    }
    // Only a read with every field present marks the section loaded and keeps the record as read.
    holder.finishRead();
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcPowerCappingPesca(void)
try {
    CORE_LOG_BANNER();
    const Section<PowerCappingSection>& holder = powerCappingHolder();
    // Refuses a section that was never read or whose last read failed, so a zeroed record never
    // reaches the BMC.
    if (!pescaSection(__func__, __LINE__, kSectionName) || !holder.writable(__func__, __LINE__)) {
        return -1;
    }
    const PowerCappingSection& s = holder.value();
    DocumentBuffer document;
    if (!document.allocate()) {
        CORE_LOG("set_bmcPowerCappingPesca malloc error");
        return -1;
    }
    // holder.number writes the BMC's own number for every field still equal to what was read, and
    // the decimal value otherwise.
    const std::string piece =
        format(" { \"POWERCAPPING\" : { \"CURRENTPOWERVALUE\" : %s , \"PROACTIVEMODE\" : %s , "
               "\"PAPOWERCAPVALUE\" : %s , "
               "\"ALERTMODESUPPORT\" : %s , \"ALERTMODE\" : %s , \"PNPOWERCAPVALUE\" : %s , "
               "\"CORRECTIONTIMELIMIT\" : %s } }",
               holder.number(s.currentPower).c_str(), holder.number(s.proactiveMode).c_str(),
               holder.number(s.paPowerCap).c_str(), holder.number(s.alertModeSupport).c_str(),
               holder.number(s.alertMode).c_str(), holder.number(s.pnPowerCap).c_str(),
               holder.number(s.correctionTime).c_str());
    // The piece holds no password, so it is logged as it is.
    if (!document.appendLogged(__func__, __LINE__, piece)) {
        return -1;
    }
    // Sent directly, once, with setBmcBackupData rather than through sendSection.
    const int32_t result = setBmcBackupData(SECTION_POWERCAPPING, document.text());
    if (result != 0) {
        CORE_LOG("setBmcBackupData(powercapping) error");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcPowerCapConfigPesca(PowerCapRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcPowerCapConfigPesca invalid argument");
        return -1;
    }
    // Every call fetches the section from the BMC again, so the record shows the BMC's current
    // values.
    const int32_t read = get_bmcPowerCappingPesca();
    if (read != 0) {
        CORE_LOG("get_bmcPowerCappingPesca error");
        return read;
    }
    const PowerCappingSection& s = powerCappingHolder().value();
    *record = PowerCapRecord{};
    showNumberText(record->currentPower, s.currentPower, powerCappingHolder(), "CURRENTPOWERVALUE");
    showNumberText(record->paThreshold, s.paPowerCap, powerCappingHolder(), "PAPOWERCAPVALUE");
    showNumberText(record->pnThreshold, s.pnPowerCap, powerCappingHolder(), "PNPOWERCAPVALUE");
    showNumberText(record->correctionTime, s.correctionTime, powerCappingHolder(), "CORRECTIONTIMELIMIT");
    // The page flags are inverted: mode 1 (on) shows as flag 0, and any other mode shows as 1.
    record->flags[0] = s.proactiveMode == 1 ? 0 : 1;
    record->flags[1] = s.alertMode == 1 ? 0 : 1;
    // Copied unchanged; the setter ignores this flag and checks the section's own copy instead.
    record->flags[2] = s.alertModeSupport;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcPowerCapConfigPesca(const PowerCapRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcPowerCapConfigPesca invalid argument");
        return -1;
    }
    Section<PowerCappingSection>& holder = powerCappingHolder();
    if (!pescaSection(__func__, __LINE__, kSectionName) || !holder.writable(__func__, __LINE__)) {
        return -1;
    }
    PowerCappingSection& s = holder.value();
    // The texts first: one that is no number changes nothing.
    PowerCappingSection next = s;
    if (!take(next.paPowerCap, record->paThreshold, kMaxWattsText, "PAPOWERCAPVALUE")) {
        return -1;
    }
    // The inverse of the getter: flag 0 sets mode 1, and any other flag value sets 0.
    next.proactiveMode = record->flags[0] == 0 ? 1 : 0;
    // The alert mode, Pn and the correction time only where the BMC offers
    // the alert mode (the record's flag [2] is the getter's copy of that).
    if (s.alertModeSupport == 1) {
        if (!take(next.pnPowerCap, record->pnThreshold, kMaxWattsText, "PNPOWERCAPVALUE") ||
            !take(next.correctionTime, record->correctionTime, kMaxSecondsText, "CORRECTIONTIMELIMIT")) {
            return -1;
        }
        next.alertMode = record->flags[1] == 0 ? 1 : 0;
    }
    // Committed only after every take succeeded.
    s = next;
    // Writes the whole section; fields equal to what was read go back as the BMC wrote them.
    const int32_t result = set_bmcPowerCappingPesca();
    if (result != 0) {
        CORE_LOG("set_bmcPowerCappingPesca error");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
