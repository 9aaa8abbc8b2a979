#pragma once
// The simulated battery controller's state (one per BMC module, kept in
// ModuleState::ext<BatteryState>()). Only the standard profiles carry a
// battery controller; on the others its commands answer 0xC1. Tests reach the
// state through Bmc::withModuleState.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace sim {

struct BatteryPackModel {
    bool connected = true;
    uint8_t status1 = 0x00;  // bit 6 warning, bit 7 error (replace)
    uint8_t status2 = 0x01;  // bit 0/1/3 charging, bit 2 fully charged, bit 7 discharge state
    uint16_t capacity = 0;   // full charge capacity
    uint16_t chargePercent = 0;
    uint32_t voltage = 0;  // mV
    int32_t current = 0;   // mA, negative while discharging
    uint16_t serial = 0;
    uint16_t date = 0;                     // (year - 1980) << 9 | month << 5 | day
    std::map<uint8_t, uint16_t> numbers;   // pack 1 selectors 0x5B, 0x5E, 0x62, 0x63
    std::map<uint8_t, std::string> texts;  // pack 1 selectors 0x5F, 0x60, 0x61
};

struct BatteryState {
    BatteryState();

    // Configuration (0xAC / 0xAB): flags, shutdown delay, battery off delay,
    // byte 4, boot timeout.
    std::array<uint8_t, 7> config{};
    // Controller information.
    uint8_t firmware[2] = {0x01, 0x23};
    std::array<uint16_t, 5> power{};           // three charge values, then the values at data bytes 9 and 11
    uint16_t ratedCapacity = 0;                // 0x0C
    std::map<uint8_t, std::string> texts;      // 0x10, 0x11, 0x12
    std::array<uint16_t, 2> runTimeMinutes{};  // 0xAD; 0xFFFF unknown
    std::array<BatteryPackModel, 2> packs;

    // Selectors answered "not available" (0xCE), and selectors that fail
    // with a completion code.
    std::set<uint8_t> notAvailable;
    std::map<uint8_t, uint8_t> failSelector;
    int configWrites = 0;
};

}  // namespace sim
