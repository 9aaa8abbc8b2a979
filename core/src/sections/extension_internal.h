#pragma once
// The process-wide copies of the Pesca family's extended functionality
// section (80) and power capping section (82), each in its section holder
// (section.h).
#include <array>
#include <cstdint>

#include "corvane/extension.h"
#include "sections/section.h"

namespace corvane {

// The eight settings of a slot, in the order of the document.
enum ExtensionKey {
    kSpareMemoryMode,
    kSparePcieMode,
    kBatteryBackupUnit,
    kMasterClock,
    kFailingUnitRemoval,
    kDegradedBootPolicy,
    kFrb2Monitoring,
    kPeriodicDiagnosis,
    kExtensionKeys
};
extern const std::array<const char*, kExtensionKeys> kExtensionKeyNames;

struct ExtensionSection {
    int32_t slots[CORVANE_EXT_SLOTS][kExtensionKeys];  // CURRENT, NEXT, DEFAULT
};

struct PowerCappingSection {
    int32_t currentPower;      // watts, the BMC's reading (written back as read)
    int32_t proactiveMode;     // 1 on
    int32_t paPowerCap;        // watts
    int32_t alertModeSupport;  // 1: the BMC offers the alert mode
    int32_t alertMode;         // 1 on
    int32_t pnPowerCap;        // watts
    int32_t correctionTime;    // seconds
};

Section<ExtensionSection>& extensionHolder();
Section<PowerCappingSection>& powerCappingHolder();
void resetExtensionSection();
void resetPowerCappingSection();

// True on the Pesca family; otherwise logs under the caller's name that the
// section does not exist there.
bool pescaSection(const char* function, int line, const char* section);

}  // namespace corvane
