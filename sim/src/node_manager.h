#pragma once
// The simulated Node Manager's state (one per BMC module, kept in
// ModuleState::ext<NodeManagerState>()), and the BMC's own answers that belong
// to power management: management engine health, reference power
// consumption and CPU core counts. Tests reach it through
// Bmc::withModuleState to shape the Node Manager for a case.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// Node Manager completion codes.
namespace nmcc {
constexpr uint8_t kInvalidPolicyId = 0x80;
constexpr uint8_t kInvalidDomainId = 0x81;
constexpr uint8_t kUnknownTriggerType = 0x82;
constexpr uint8_t kPowerLimitOutOfRange = 0x84;
constexpr uint8_t kCorrectionTimeOutOfRange = 0x85;
constexpr uint8_t kInvalidMode = 0x88;
constexpr uint8_t kPeriodOutOfRange = 0x89;
}  // namespace nmcc

// Policy trigger types (low nibble of the trigger byte).
namespace trigger {
constexpr uint8_t kPowerLimit = 0x00;
constexpr uint8_t kMissingReading = 0x02;
constexpr uint8_t kBootTime = 0x04;
}  // namespace trigger

struct NmPolicy {
    bool enabled = false;
    uint8_t trigger = 0;  // trigger byte as set (add bit, correction bits, type)
    uint8_t actions = 0;  // exception actions
    uint16_t limit = 0;   // watts; boot time: (cores x 2) + mode
    uint32_t correctionMs = 0;
    uint16_t triggerLimit = 0;
    uint16_t periodS = 0;  // statistics reporting period
};

// What the Node Manager allows for one trigger type.
struct NmCapabilities {
    uint16_t maxPower = 0;
    uint16_t minPower = 0;
    uint32_t minCorrectionMs = 0;
    uint32_t maxCorrectionMs = 0;
    uint16_t minPeriodS = 1;
    uint16_t maxPeriodS = 0;
};

struct NmStatistics {
    uint16_t current = 0;
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    uint16_t average = 0;
};

struct NodeManagerState {
    NodeManagerState();

    // Domain 0 policies by ID; a missing ID answers Get Policy with 0x80.
    std::map<uint8_t, NmPolicy> policies;
    bool globalControl = true;
    bool domainControl = true;
    // Capabilities by trigger type; a trigger type without entry is not
    // supported (0x82). Unset: the profile decides about boot time.
    std::map<uint8_t, NmCapabilities> capabilities;
    std::optional<bool> bootTimeSupported;
    // Statistics by mode: 0x01 power, 0x1D CPU throttling, 0x1E memory throttling.
    std::map<uint8_t, NmStatistics> statistics;
    int clears = 0;  // configuration clear requests received
    // Answer every request of this Node Manager command with this code.
    std::map<uint8_t, uint8_t> failCommand;
    // Product ID low byte in Get Device ID: 0x01 means no memory throttling.
    uint8_t productIdLow = 0x0B;

    // The BMC's side.
    uint8_t meHealth = 0x00;                     // 0x3E/0xC7 event data
    std::vector<uint8_t> referenceData;          // 0x3E/0x2E 0x0D answer data
    std::vector<int> coresPerSocket = {16, 16};  // 0x3E/0x0D answers, by socket
};

}  // namespace sim
