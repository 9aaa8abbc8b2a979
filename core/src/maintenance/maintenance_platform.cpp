// Platform settings the BMC keeps outside the configuration sections: PEF
// on or off, the boot device of the next start, and the management agent's
// addresses in the BMC's non-volatile memory.
#include <algorithm>
#include <array>

#include "command/command_internal.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"
#include "maintenance/parameters.h"

namespace corvane {
namespace {

// PEF configuration parameter 1, PEF control: bit 0 = PEF enabled.
constexpr uint8_t kPefControl = 1;
// Bit 0 of the control byte. getPEF_Enable returns 0 when it is set.
constexpr uint8_t kPefEnabled = 0x01;

// System Boot Options parameters.
constexpr uint8_t kBootFlagValidBitClearing = 3;
constexpr uint8_t kBootFlags = 5;
// setBootDeviceLocked sets this bit in parameter 3 before it writes the boot flags.
constexpr uint8_t kKeepValidOnChassisControl = 0x08;  // parameter 3
constexpr uint8_t kBootFlagsValid = 0x80;             // boot flags data byte 1
constexpr uint8_t kDeviceSelectorMask = 0x3C;         // boot flags data byte 2

// Device selector bits of the boot device indexes 0 to 7.
constexpr std::array<uint8_t, 8> kSelectors = {0x00, 0x04, 0x08, 0x14, 0x1C, 0x20, 0x24, 0x3C};

// Index 0, negative indexes and indexes of 8 or more all give selector 0x00. Example: index 3
// gives 0x14.
uint8_t selectorOf(int32_t index)
{
    return index >= 1 && index < static_cast<int32_t>(kSelectors.size())
               ? kSelectors[static_cast<size_t>(index)]
               : 0x00;
}

// The search starts at 1, so selector 0x00 and any value not in the table map to index 0. Example:
// 0x14 gives 3.
int32_t indexOf(uint8_t selector)
{
    for (size_t i = 1; i < kSelectors.size(); ++i) {
        if (kSelectors[i] == selector) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

// Agent addresses: OEM netfn 0x30, read 0xEC / write 0xEB, 8 bytes at 0x0010.
constexpr uint8_t kNetFnOem30 = 0x30;
constexpr uint8_t kCmdNvramWrite = 0xEB;
constexpr uint8_t kCmdNvramRead = 0xEC;
constexpr uint8_t kAgentOffsetLow = 0x10;
constexpr uint8_t kAgentOffsetHigh = 0x00;
constexpr uint8_t kAgentLength = 8;
constexpr size_t kAgentFirstByte = 1;  // the values, in the read answer's data (response byte 4)

// Runs inside withSetInProgress, which releases the flag after any -1 returned here. Both
// parameters are read, modified and written back, so bits this code does not own keep their
// values.
int setBootDeviceLocked(int32_t index)
{
    uint8_t clearing = 0;
    if (params::getParameter(params::kBootOptions, kBootFlagValidBitClearing,
                             std::span<uint8_t>(&clearing, 1)) != 0) {
        writeLog("setBoot_Device", __LINE__, "Failed to get BMC boot flag valid bit clearing");
        return -1;
    }
    clearing |= kKeepValidOnChassisControl;
    if (params::setParameter(params::kBootOptions, kBootFlagValidBitClearing,
                             std::span<const uint8_t>(&clearing, 1)) != 0) {
        writeLog("setBoot_Device", __LINE__, "Failed to set BMC boot flag valid bit clearing");
        return -1;
    }
    // Reads the five boot flag data bytes that follow the two header bytes (dataStart 2).
    std::array<uint8_t, 5> flags{};
    if (params::getParameter(params::kBootOptions, kBootFlags, flags) != 0) {
        writeLog("setBoot_Device", __LINE__, "Failed to get boot flags");
        return -1;
    }
    // Index 0 takes the override back; the persistent bit and the other
    // bits of bytes 1 and 2, and bytes 3 to 5, keep their values.
    flags[0] = index != 0 ? static_cast<uint8_t>(flags[0] | kBootFlagsValid)
                          : static_cast<uint8_t>(flags[0] & ~kBootFlagsValid);
    // Example: byte 0x47 with index 3 gives (0x47 & ~0x3C) | 0x14 = 0x43 | 0x14 = 0x57.
    flags[1] = static_cast<uint8_t>((flags[1] & ~kDeviceSelectorMask) | selectorOf(index));
    if (params::setParameter(params::kBootOptions, kBootFlags, flags) != 0) {
        writeLog("setBoot_Device", __LINE__, "Failed to set boot flags");
        return -1;
    }
    return 0;
}

}  // namespace
}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t getPEF_Enable(void)
try {
    CORE_LOG_BANNER();
    uint8_t control = 0;
    if (params::getParameter(params::kPef, kPefControl, std::span<uint8_t>(&control, 1)) != 0) {
        CORE_LOG("Get PEF Configuration Parameters error");
        return -1;
    }
    // Inverted result: 0 when PEF is enabled, 1 when disabled, -1 when the read failed.
    return (control & kPefEnabled) != 0 ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setPEF_Enable(uint8_t enable)
try {
    CORE_LOG_BANNER();
    // The read-modify-write runs while the set-in-progress flag is held. The result is the
    // lambda's, or -1 if the release fails.
    return params::withSetInProgress(params::kPef, __func__, [enable]() {
        uint8_t control = 0;
        if (params::getParameter(params::kPef, kPefControl, std::span<uint8_t>(&control, 1)) != 0) {
            writeLog("setPEF_Enable", __LINE__, "Failed to get PEF control");
            return -1;
        }
        // Only 1 enables. Any other value, 2 included, clears the bit.
        control = enable == 1 ? static_cast<uint8_t>(control | kPefEnabled)
                              : static_cast<uint8_t>(control & ~kPefEnabled);
        if (params::setParameter(params::kPef, kPefControl, std::span<const uint8_t>(&control, 1)) != 0) {
            writeLog("setPEF_Enable", __LINE__, "Failed to set PEF control");
            return -1;
        }
        return 0;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBoot_Device(void)
try {
    CORE_LOG_BANNER();
    // Only bytes 1 and 2 are read; getParameter accepts an answer that is longer than out.
    std::array<uint8_t, 2> flags{};  // boot flags data bytes 1 and 2
    if (params::getParameter(params::kBootOptions, kBootFlags, flags) != 0) {
        CORE_LOG("Get System Boot Options error");
        return -1;
    }
    // Example: byte 0x57 masked gives 0x14, which is index 3. A selector not in the table reads as
    // 0.
    return indexOf(static_cast<uint8_t>(flags[1] & kDeviceSelectorMask));
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBoot_Device(int32_t index)
try {
    CORE_LOG_BANNER();
    // index is passed on unchecked; selectorOf decides what an out-of-range value writes.
    return params::withSetInProgress(params::kBootOptions, __func__,
                                     [index]() { return setBootDeviceLocked(index); });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getNvram_AgentIp(uint8_t first[4], uint8_t second[4])
try {
    CORE_LOG_BANNER();
    if (first == nullptr || second == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // Request: offset low byte, offset high byte, then the count of bytes to read.
    const std::array<uint8_t, 3> request = {kAgentOffsetLow, kAgentOffsetHigh, kAgentLength};
    Response response;
    // Needs 9 data bytes: the one before the values plus the 8 values.
    const auto data = directRequest(kNetFnOem30, kCmdNvramRead, request, response) == 0
                          ? response.data(kAgentFirstByte + kAgentLength)
                          : std::nullopt;
    if (!data) {
        CORE_LOG("Read Agent IP error");
        return -1;
    }
    // Values 0 to 3 go to first, values 4 to 7 to second.
    for (size_t i = 0; i < 4; ++i) {
        first[i] = (*data)[kAgentFirstByte + i];
        second[i] = (*data)[kAgentFirstByte + 4 + i];
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setNvram_AgentIp(const uint8_t first[4], const uint8_t second[4])
try {
    CORE_LOG_BANNER();
    if (first == nullptr || second == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // 10 bytes: the two offset bytes, then the 8 address bytes copied in below.
    std::array<uint8_t, 2 + kAgentLength> request = {kAgentOffsetLow, kAgentOffsetHigh};
    std::copy_n(first, 4, request.begin() + 2);
    std::copy_n(second, 4, request.begin() + 6);
    Response response;
    // Only the request status is checked; the answer's data is not read.
    if (directRequest(kNetFnOem30, kCmdNvramWrite, request, response) != 0) {
        CORE_LOG("Write Agent IP error");
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
