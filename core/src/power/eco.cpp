// ECO: the Node Manager power policies, statistics and capabilities, the
// reference power consumption and the CPU core count.
#include "corvane/eco.h"

#include <cstring>
#include <optional>

#include "host/boundary.h"
#include "power/eco_internal.h"

using namespace corvane;
using namespace corvane::eco;

namespace {

// Node Manager commands.
constexpr uint8_t kCmdPolicyControl = 0xC0;
// Node Manager commands go through nodeManagerRequest, which reports the Node Manager's own
// completion code separately from its result.
constexpr uint8_t kCmdSetPolicy = 0xC1;
constexpr uint8_t kCmdGetPolicy = 0xC2;
constexpr uint8_t kCmdResetStatistics = 0xC7;
constexpr uint8_t kCmdGetStatistics = 0xC8;
constexpr uint8_t kCmdGetCapabilities = 0xC9;
constexpr uint8_t kCmdClear = 0xDF;

// Maker-specific BMC commands.
constexpr uint8_t kCmdMeHealth = 0xC7;
// Maker-specific commands sent with directRequest to kNetfnOem.
constexpr uint8_t kCmdReferencePower = 0x2E;
constexpr uint8_t kCmdCpuCore = 0x0D;

// The Node Manager answers Get Policy with this code for a policy it does not have.
constexpr uint8_t kPolicyAbsent = 0x80;

// Trigger bytes of Get Capabilities.
constexpr uint8_t kCapPowerLimit = 0x10;
// get_MaxStatReportPeriod maps kind 0 to 0x10, kind 1 to 0x14 and kind 2 to 0x12.
constexpr uint8_t kCapBootTime = 0x14;
constexpr uint8_t kCapMissingReading = 0x12;

// Bit 4 of policy byte 0: set means enabled. The info structs use the reverse, state 0 for enabled
// and 1 for disabled.
constexpr uint8_t kPolicyEnabledBit = 0x10;

// The capabilities of one trigger: 0 or the failure, after the request.
int getCapabilities(uint8_t trigger, uint8_t* completionCode)
{
    // The first byte is always 0x00; the trigger is the second.
    const std::array<uint8_t, 2> data = {0x00, trigger};
    return nodeManagerRequest(kCmdGetCapabilities, data, completionCode);
}

bool bootTimeSupported()
{
    // get_MaxStatReportPeriod(1) returns 1 when the Node Manager refuses the boot-time trigger and
    // -1 on a failure; any other value counts as support.
    const int period = get_MaxStatReportPeriod(1);
    return period != 1 && period != -1;
}

// What reading and writing the power policies start with: the Node Manager
// must answer, whether it has the boot-time policy, and the reference power
// consumption. 0, or the failure to return.
int policyStart(bool& bootTime, PowerConsumptionInfo& reference)
{
    // The health check fails with -1. A failure of the reference read is returned as
    // getPower_ConsumptionInfo gave it.
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    bootTime = bootTimeSupported();
    return getPower_ConsumptionInfo(&reference);
}

// What set_NodeManagerPowerInfo sends for one policy.
struct PolicyPlan {
    // Copied from the caller's absent flag: 0 there means present.
    bool present = false;  // the Node Manager has it: disable first
    bool write = false;    // Set Node Manager Policy follows
    // Selects kPolicyEnabledBit in byte 0 of Set Node Manager Policy.
    bool enable = false;
    uint8_t trigger = 0;
    uint8_t actions = 0;
    uint16_t limit = 0;
    uint32_t correctionMs = 0;
    uint16_t triggerLimit = 0;
    // The kind passed to get_MaxStatReportPeriod, whose result fills the last two request bytes.
    int periodKind = 0;
};

// Correction times are at most 999 s, i.e. 999000 ms on the wire.
constexpr uint32_t kMaxSeconds = 999;         // three digits of the record
// 127 × 2 + 1 = 255, the largest value of the byte that carries cores and mode.
constexpr uint32_t kMaxCoresToDisable = 127;  // (cores x 2) + 1 fits the byte

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t check_NodeManagerAccessInfo(void)
try {
    CORE_LOG_BANNER();
    Response response;
    // The request's result is ignored; only whether the answer holds a data byte decides.
    directRequest(kNetfnOem, kCmdMeHealth, {}, response);
    const auto data = response.data(1);
    if (!data) {
        CORE_LOG("ME FW Health request error.");
        return -1;
    }
    const uint8_t health = (*data)[0];
    CORE_LOG("ME FW Health EventData:[%02x]", health);
    // Only the health values 0x00, 0x01 and 0x07 let the Node Manager commands proceed.
    return (health == 0x00 || health == 0x01 || health == 0x07) ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_MemThrInfo(void)
try {
    CORE_LOG_BANNER();
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    // A bridged request to netfn App command 0x01; the answer is read back through bridgedData and
    // bridgedCompletionCode.
    if (bridgedRequest(kNetfnApp, 0x01, {}) != 0) {
        CORE_LOG("NM Get Device ID error.");
        return -1;
    }
    // Byte 11 counting the completion code (response byte 9) as byte 1: the
    // product ID's low byte, bridged data byte 9.
    constexpr size_t kProductLowIndex = 9;
    const auto data = bridgedData(kProductLowIndex + 1);
    if (data) {
        CORE_LOG("NM Get Device ID Byte11:[%02x]", (*data)[kProductLowIndex]);
    } else {
        CORE_LOG("NM Get Device ID Response Data size is invalid.");
    }
    // Support needs a zero bridged completion code, a long enough answer and a product ID low byte
    // other than 0x01.
    if (bridgedCompletionCode() == 0x00 && data && (*data)[kProductLowIndex] != 0x01) {
        CORE_LOG("***** Memory Throttling Support *****");
        return 0;
    }
    CORE_LOG("***** Memory Throttling Not Support *****");
    return -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_MaxStatReportPeriod(int32_t kind)
try {
    CORE_LOG_BANNER();
    uint8_t trigger = kCapPowerLimit;
    if (kind == 1) {
        trigger = kCapBootTime;
    } else if (kind == 2) {
        trigger = kCapMissingReading;
    } else if (kind != 0) {
        CORE_LOG("invalid policy kind : %d", kind);
        return -1;
    }
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    uint8_t completion = 0;
    if (getCapabilities(trigger, &completion) != 0) {
        CORE_LOG("Get Node Manager Capabilities error.");
        return -1;
    }
    CORE_LOG("Get Node Manager Capabilities Completion Code:[%02x]", completion);
    if (completion != 0) {
        // Only kind 1 turns a refusal into 1, which bootTimeSupported reads as "not supported";
        // kinds 0 and 2 fail with -1.
        if (kind == 1) {
            CORE_LOG("***** Boot time Config Not Support *****");
            return 1;
        }
        return -1;
    }
    const auto capabilities = nodeManagerData(17);
    if (!capabilities) {
        CORE_LOG("Get Node Manager Capabilities Response Data size is invalid.");
        return -1;
    }
    // The LE16 at data bytes 15-16 is returned as a non-negative int, never below 0.
    return capabilities->le16(15);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_NodeManagerStatus(NodeManagerStatus* status)
try {
    if (status == nullptr) {
        return -1;
    }
    // Cleared first, so an early -1 leaves every field empty.
    std::memset(status, 0, sizeof(*status));
    CORE_LOG("***** get_bmcEcoStatus() *****");
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    // Checked once; when unsupported, the memory group sends no request.
    const bool memory = check_MemThrInfo() == 0;

    struct Group {
        uint8_t mode;
        char* current;
        char* maximum;
        char* minimum;
        char* average;
    };
    // The statistics mode byte per group: 0x01 for power, 0x1D for CPU and 0x1E for memory.
    const std::array<Group, 3> groups = {{
        {0x01, status->powerCurrent, status->powerMaximum, status->powerMinimum, status->powerAverage},
        {0x1D, status->cpuCurrent, status->cpuMaximum, status->cpuMinimum, status->cpuAverage},
        {0x1E, status->memoryCurrent, status->memoryMaximum, status->memoryMinimum, status->memoryAverage},
    }};
    // All twelve fields are written with the size of powerCurrent.
    constexpr size_t kField = sizeof(status->powerCurrent);
    for (const Group& group : groups) {
        // A value is printed as a number; no value prints "0", so "not available" looks like a
        // zero reading.
        const auto put = [&](char* field, std::optional<uint16_t> value) {
            if (value) {
                putNumber(std::span<char>(field, kField), *value);
            } else {
                putText(std::span<char>(field, kField), "0");
            }
        };
        if (group.mode == 0x1E && !memory) {
            put(group.current, std::nullopt);
            put(group.maximum, std::nullopt);
            put(group.minimum, std::nullopt);
            put(group.average, std::nullopt);
            continue;
        }
        const std::array<uint8_t, 3> data = {group.mode, 0x00, 0x00};
        uint8_t completion = 0;
        // A failed request ends the whole call with -1, leaving earlier groups filled.
        if (nodeManagerRequest(kCmdGetStatistics, data, &completion) != 0) {
            CORE_LOG("Get Node Manager Statistics error.");
            return -1;
        }
        CORE_LOG("Get Node Manager Statistics Completion Code:[%02x]", completion);
        // A nonzero completion code is no failure here: that group's four fields read "0".
        if (completion == 0) {
            const auto statistics = nodeManagerData(8);
            if (!statistics) {
                CORE_LOG("Get Node Manager Statistics Response Data size is invalid.");
                return -1;
            }
            // The answer order is current (bytes 0-1), minimum (2-3), maximum (4-5) and average
            // (6-7).
            put(group.current, statistics->le16(0));
            put(group.maximum, statistics->le16(4));
            put(group.minimum, statistics->le16(2));
            put(group.average, statistics->le16(6));
        } else {
            put(group.current, std::nullopt);
            put(group.maximum, std::nullopt);
            put(group.minimum, std::nullopt);
            put(group.average, std::nullopt);
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t reset_NodeManagerStat(int32_t kind)
try {
    CORE_LOG_BANNER();
    uint8_t mode = 0;
    // Unlike the statistics read, power resets use mode 0x00.
    switch (kind) {
    case 0:
        mode = 0x00;
        break;
    case 1:
        mode = 0x1D;
        break;
    case 2:
        mode = 0x1E;
        break;
    default:
        CORE_LOG("invalid statistics kind : %d", kind);
        return -1;
    }
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    const std::array<uint8_t, 3> data = {mode, 0x00, 0x00};
    uint8_t completion = 0;
    if (nodeManagerRequest(kCmdResetStatistics, data, &completion) != 0) {
        CORE_LOG("Reset Node Manager Statistics error.");
        return -1;
    }
    CORE_LOG("Reset Node Manager Statistics Completion Code:[%02x]", completion);
    // Any nonzero Node Manager completion code is a failure.
    return completion == 0 ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_NodeManagerPowerInfo(NodeManagerPowerInfo* info)
try {
    if (info == nullptr) {
        return -1;
    }
    // Cleared first, so skipped policies keep zero states and zero absent flags.
    std::memset(info, 0, sizeof(*info));
    CORE_LOG_BANNER();
    bool bootTime = false;
    PowerConsumptionInfo reference;
    const int started = policyStart(bootTime, reference);
    if (started != 0) {
        return started;
    }

    for (uint8_t policy = 1; policy <= 4; ++policy) {
        // Policy 3 exists only with boot-time support, and policy 4 only when the reference power
        // clears its not-applicable flag; the set path skips the same ones.
        if ((policy == 3 && !bootTime) || (policy == 4 && reference.safeNotApplicable != 0)) {
            continue;
        }
        if (policy == 3) {
            // The core count is read only on the policy 3 pass, and its failure ends the whole
            // read.
            info->cpuCores = get_CpuCore();
            if (info->cpuCores == -1) {
                return -1;
            }
        }
        const std::array<uint8_t, 2> data = {0x00, policy};
        uint8_t completion = 0;
        if (nodeManagerRequest(kCmdGetPolicy, data, &completion) != 0) {
            CORE_LOG("Get Node Manager Policy error.");
            return -1;
        }
        CORE_LOG("Get Node Manager Policy Completion Code:[%02x]", completion);
        // 0x80 is accepted as "no such policy"; any other nonzero code fails.
        if (completion != 0 && completion != kPolicyAbsent) {
            return -1;
        }
        const bool absent = completion == kPolicyAbsent;
        // A present policy's answer holds its bytes 0-8; an absent one has none.
        const auto policyData = absent ? std::nullopt : nodeManagerData(9);
        if (!absent && !policyData) {
            CORE_LOG("Get Node Manager Policy Response Data size is invalid.");
            return -1;
        }
        // With no policy data every byte reads 0, so an absent policy gets state 1 (disabled).
        const auto byte = [&](size_t index) { return policyData ? (*policyData)[index] : uint8_t{0}; };
        const int32_t state = (byte(0) & kPolicyEnabledBit) ? 0 : 1;
        const uint8_t actions = byte(2);
        const uint16_t limit = policyData ? policyData->le16(3) : 0;
        // Bytes 5-8 carry the correction time in ms, truncated to whole seconds, e.g. 30500 gives
        // 30.
        const uint32_t seconds = (policyData ? policyData->le32(5) : 0) / 1000;
        switch (policy) {
        case 1:
            if (absent) {
                info->paState = 1;
                info->paShutdown = -1;
                // set_NodeManagerPowerInfo cannot parse these "-1" texts, so an absent policy
                // comes back valid only if the caller replaces them or leaves the policy disabled.
                putText(info->paLimit, "-1");
                putText(info->paTime, "-1");
                info->paAbsent = 1;
            } else {
                info->paState = state;
                // Bit 1 of the actions byte; the set path sets it when paShutdown is 1.
                info->paShutdown = (actions >> 1) & 0x01;
                putNumber(info->paLimit, limit);
                putNumber(info->paTime, seconds);
            }
            break;
        case 2:
            if (absent) {
                info->pnState = 1;
                putText(info->pnLimit, "-1");
                putText(info->pnTime, "-1");
                info->pnAbsent = 1;
            } else {
                info->pnState = state;
                putNumber(info->pnLimit, limit);
                putNumber(info->pnTime, seconds);
            }
            break;
        case 3:
            if (absent) {
                info->bootState = 1;
                info->bootMode = -1;
                putText(info->bootCores, "-1");
                info->bootAbsent = 1;
            } else {
                // Byte 3 is the low byte of the limit that the set path builds as cores × 2 + mode
                // bit, e.g. 0x0B gives mode 0 and 5 cores.
                const uint8_t boot = byte(3);
                info->bootState = state;
                info->bootMode = (boot & 0x01) ? 0 : 1;
                putNumber(info->bootCores, boot >> 1);
            }
            break;
        default:
            if (absent) {
                info->safeState = 1;
                info->safeAbsent = 1;
            } else {
                info->safeState = state;
            }
            break;
        }
    }
    // The range fields come last, and their result becomes the call's result.
    return get_EcoSettingRange(info);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_NodeManagerPowerInfo(const NodeManagerPowerInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    bool bootTime = false;
    PowerConsumptionInfo reference;
    const int started = policyStart(bootTime, reference);
    if (started != 0) {
        return started;
    }

    // Everything that will be sent is checked before the first policy is
    // touched, so that a bad value or a bad "eco_config.ini" leaves the Node
    // Manager as it was instead of with some policies disabled.
    std::array<PolicyPlan, 4> plans{};
    for (uint8_t policy = 1; policy <= 4; ++policy) {
        PolicyPlan& plan = plans[policy - 1];
        const int32_t absent = policy == 1   ? info->paAbsent
                               : policy == 2 ? info->pnAbsent
                               : policy == 3 ? info->bootAbsent
                                             : info->safeAbsent;
        const int32_t state = policy == 1   ? info->paState
                              : policy == 2 ? info->pnState
                              : policy == 3 ? info->bootState
                                            : info->safeState;
        // A skipped policy keeps its default plan, so the sending loop neither disables nor writes
        // it.
        if ((policy == 3 && !bootTime) || (policy == 4 && reference.safeNotApplicable != 0)) {
            continue;
        }
        plan.present = absent == 0;
        plan.enable = state == 0;
        // Only a present policy meant to be disabled is not rewritten: the sending loop just
        // disables it. Every other case writes, e.g. absent with state 1 creates the policy
        // disabled.
        plan.write = !(plan.present && state == 1);
        if (!plan.write) {
            continue;
        }
        bool valid = true;
        switch (policy) {
        case 1:
        case 2: {
            const auto limit = parseDecimal(policy == 1 ? info->paLimit : info->pnLimit, 0xFFFF);
            const auto seconds = parseDecimal(policy == 1 ? info->paTime : info->pnTime, kMaxSeconds);
            valid = limit && seconds;
            if (valid) {
                // Policy 1 uses trigger 0x50 and policy 2 uses 0x30; actions bit 0 is always set,
                // and bit 1 only for policy 1 with paShutdown 1.
                plan.trigger = policy == 1 ? 0x50 : 0x30;
                plan.actions = 0x01;
                if (policy == 1 && info->paShutdown == 1) {
                    plan.actions |= 0x02;
                }
                plan.limit = static_cast<uint16_t>(*limit);
                // Seconds go out as ms, e.g. "60" becomes 60000.
                plan.correctionMs = *seconds * 1000;
                plan.periodKind = 0;
            }
            break;
        }
        case 3: {
            const auto cores = parseDecimal(info->bootCores, kMaxCoresToDisable);
            valid = cores && (info->bootMode == 0 || info->bootMode == 1);
            if (valid) {
                plan.trigger = 0x14;
                plan.actions = 0x00;
                // E.g. 5 cores with mode 0 gives 11; mode 1 gives 10.
                plan.limit = static_cast<uint16_t>(*cores * 2 + (info->bootMode == 0 ? 1 : 0));
                plan.periodKind = 1;
            }
            break;
        }
        default: {
            EcoConfigValue config;
            // Policy 4 takes its values from the ECO configuration; failing to read it ends the
            // call before any policy is touched.
            if (get_EcoConfigValue(&config) != 0) {
                CORE_LOG("get_EcoConfigValue error.");
                return -1;
            }
            // Target and trigger limits must fit 16 bits; the correction time must only be
            // non-negative.
            valid = config.targetLimitMprt >= 0 && config.targetLimitMprt <= 0xFFFF &&
                    config.triggerLimitMprt >= 0 && config.triggerLimitMprt <= 0xFFFF &&
                    config.crtTimeLimitMprt >= 0;
            if (valid) {
                plan.trigger = 0x52;
                plan.actions = 0x00;
                plan.limit = static_cast<uint16_t>(config.targetLimitMprt);
                plan.correctionMs = static_cast<uint32_t>(config.crtTimeLimitMprt);
                plan.triggerLimit = static_cast<uint16_t>(config.triggerLimitMprt);
                plan.periodKind = 2;
            }
            break;
        }
        }
        if (!valid) {
            if (!plan.present && !plan.enable) {
                // An absent policy left disabled still holds the "-1" of the
                // read; creating it would write that as a limit. It stays absent.
                CORE_LOG("Policy %d is absent and stays disabled.", policy);
                plan.write = false;
                continue;
            }
            CORE_LOG("Invalid value of policy %d.", policy);
            return -1;
        }
    }

    for (uint8_t policy = 1; policy <= 4; ++policy) {
        const PolicyPlan& plan = plans[policy - 1];
        // Every present policy is disabled first, including the ones rewritten below;
        // set_NodeManagerPolicy takes the zero-based index.
        if (plan.present && set_NodeManagerPolicy(policy - 1, 0) != 0) {
            return -1;
        }
        if (!plan.write) {
            continue;
        }
        // Fetched again for each written policy, by its periodKind.
        const int period = get_MaxStatReportPeriod(plan.periodKind);
        if (period == -1) {
            return -1;
        }
        // Layout: the enable bit, policy ID, trigger, actions, limit (LE), correction ms (LE, four
        // bytes), trigger limit (LE) and the period's low two bytes; e.g. 60000 ms goes out as
        // 0x60, 0xEA, 0x00, 0x00.
        const std::array<uint8_t, 14> data = {
            static_cast<uint8_t>(plan.enable ? kPolicyEnabledBit : 0x00),
            policy,
            plan.trigger,
            plan.actions,
            static_cast<uint8_t>(plan.limit & 0xFF),
            static_cast<uint8_t>(plan.limit >> 8),
            static_cast<uint8_t>(plan.correctionMs & 0xFF),
            static_cast<uint8_t>((plan.correctionMs >> 8) & 0xFF),
            static_cast<uint8_t>((plan.correctionMs >> 16) & 0xFF),
            static_cast<uint8_t>(plan.correctionMs >> 24),
            static_cast<uint8_t>(plan.triggerLimit & 0xFF),
            static_cast<uint8_t>(plan.triggerLimit >> 8),
            static_cast<uint8_t>(period & 0xFF),
            static_cast<uint8_t>((period >> 8) & 0xFF),
        };
        uint8_t completion = 0;
        if (nodeManagerRequest(kCmdSetPolicy, data, &completion) != 0) {
            CORE_LOG("Set Node Manager Policy error.");
            return -1;
        }
        CORE_LOG("Set Node Manager Policy Completion Code:[%02x]", completion);
        // A refusal stops the walk; earlier policies have by then been disabled or written.
        if (completion != 0) {
            return -1;
        }
    }
    // Policy control with flags 0x01 and then 0x03, both for policy byte 0, runs only after every
    // policy was sent.
    if (set_NodeManagerPolicy(0, 1) != 0 || set_NodeManagerPolicy(0, 2) != 0) {
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_NodeManagerPolicy(int32_t index, int32_t action)
try {
    CORE_LOG_BANNER();
    uint8_t flags = 0;
    uint8_t policy = 0;
    if (action == 1) {
        flags = 0x01;
    } else if (action == 2) {
        flags = 0x03;
    } else if (action == 0 && index >= 0 && index <= 3) {
        flags = 0x04;
        policy = static_cast<uint8_t>(index + 1);
    } else {
        CORE_LOG("invalid argument : index %d action %d", index, action);
        return -1;
    }
    const std::array<uint8_t, 3> data = {flags, 0x00, policy};
    uint8_t completion = 0;
    if (nodeManagerRequest(kCmdPolicyControl, data, &completion) != 0) {
        CORE_LOG("Enable/Disable Node Manager Policy Control error.");
        return -1;
    }
    CORE_LOG("Enable/Disable Node Manager Policy Control Completion Code:[%02x]", completion);
    return completion == 0 ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t clear_NodeManager(void)
try {
    CORE_LOG_BANNER();
    // The single data byte of the clear request is always 0x02.
    const std::array<uint8_t, 1> data = {0x02};
    uint8_t completion = 0;
    // Every failure is -1: a refused clear is no success, and the -2 of a
    // refused Send Message would pass a caller that tests for -1.
    if (nodeManagerRequest(kCmdClear, data, &completion) != 0 || completion != 0) {
        CORE_LOG("clear_NodeManager error.");
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_EcoSettingRange(NodeManagerPowerInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    uint8_t completion = 0;
    // Every failure is -1, the -2 of a refused Send Message too: the policy
    // read returns this result, and its callers take only -1 for a failure.
    if (getCapabilities(kCapPowerLimit, &completion) != 0 || completion != 0) {
        CORE_LOG("get_EcoSettingRange(Get Node Manager Capabilities) error.");
        return -1;
    }
    // Thirteen bytes: maximum power at 1-2, minimum power at 3-4, minimum correction ms at 5-8 and
    // maximum correction ms at 9-12.
    const auto capabilities = nodeManagerData(13);
    if (!capabilities) {
        CORE_LOG("get_EcoSettingRange(Get Node Manager Capabilities) Response Data size is invalid.");
        return -1;
    }
    const uint16_t maxPower = capabilities->le16(1);
    const uint16_t minPower = capabilities->le16(3);
    const uint32_t minMs = capabilities->le32(5);
    const uint32_t maxMs = capabilities->le32(9);

    PowerConsumptionInfo reference;
    const int referenceResult = getPower_ConsumptionInfo(&reference);
    if (referenceResult != 0) {
        CORE_LOG("get_EcoSettingRange error");
        return referenceResult;
    }
    // A reference that cannot be parsed counts as 0, so the upper limit then becomes 0 and the
    // lower falls back to minPower.
    const uint32_t refUpper = parseDecimal(reference.refUpper, 0xFFFF).value_or(0);
    const uint32_t refLower = parseDecimal(reference.refLower, 0xFFFF).value_or(0);
    // The upper limit is the smaller of the reference and the Node Manager maximum; the lower
    // limit is the larger of the reference and the minimum.
    putNumber(info->upperLimit, refUpper < maxPower ? refUpper : maxPower);
    putNumber(info->lowerLimit, refLower >= minPower ? refLower : minPower);
    // The minimum rounds up and the maximum rounds down, e.g. 1500 ms gives 2 s and 1 s; the
    // 64-bit sum keeps +999 from wrapping.
    putNumber(info->minTime, (static_cast<uint64_t>(minMs) + 999) / 1000);
    putNumber(info->maxTime, maxMs / 1000);
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getPower_ConsumptionInfo(PowerConsumptionInfo* info)
try {
    if (info == nullptr) {
        return -1;
    }
    std::memset(info, 0, sizeof(*info));
    CORE_LOG_BANNER();
    // A fixed request; only the answer varies.
    const std::array<uint8_t, 4> data = {0x0D, 0x01, 0x00, 0x0D};
    Response response;
    if (directRequest(kNetfnOem, kCmdReferencePower, data, response) != 0) {
        CORE_LOG("getPower_ConsumptionInfo error.");
        return -1;
    }
    // Fourteen data bytes are required; a fifteenth is optional.
    const auto reference = response.data(14);
    if (!reference) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    putNumber(info->refUpper, reference->le16(6));
    // The two middle values are read out of order: refValue2 from bytes 10-11 and refValue3 from
    // bytes 8-9.
    putNumber(info->refValue2, reference->le16(10));
    putNumber(info->refValue3, reference->le16(8));
    putNumber(info->refLower, reference->le16(12));
    // Without byte 14 the flag is 0, so policy 4 counts as applicable.
    info->safeNotApplicable = reference->size() >= 15 ? ((*reference)[14] & 0x01) : 0;
    // Only the low four bits of data byte 2 are kept.
    info->rangeCheckFlags = (*reference)[2] & 0x0F;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcEcoRefer(PowerConsumptionInfo* info)
try {
    CORE_LOG_BANNER();
    // Only adds its own banner before the same read.
    return getPower_ConsumptionInfo(info);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_CpuCore(void)
try {
    CORE_LOG_BANNER();
    uint32_t smallest = 0;
    for (uint8_t index : {10, 18, 26, 34}) {
        const std::array<uint8_t, 2> data = {0x00, index};
        Response response;
        // The result is ignored; an answer shorter than three data bytes just skips this index.
        directRequest(kNetfnOem, kCmdCpuCore, data, response);
        // Data bytes from the third on hold the count as decimal text.
        const auto answer = response.data(3);
        if (!answer) {
            continue;
        }
        uint64_t value = 0;
        // Digits are read from data byte 2 up to the first non-digit; stopping above 0xFFFF keeps
        // the value from growing further.
        for (size_t at = 2; at < answer->size(); ++at) {
            const uint8_t c = (*answer)[at];
            if (c < '0' || c > '9') {
                break;
            }
            value = value * 10 + (c - '0');
            if (value > 0xFFFF) {
                break;
            }
        }
        // Zero, unparsable and oversized counts are ignored; the smallest remaining count wins.
        if (value != 0 && value <= 0xFFFF && (smallest == 0 || value < smallest)) {
            smallest = static_cast<uint32_t>(value);
        }
    }
    if (smallest == 0) {
        CORE_LOG("CPU core count not available.");
        return -1;
    }
    // One less than the smallest count, e.g. answers of 16 and 12 give 11; no usable answer gives
    // -1.
    return static_cast<int>(smallest) - 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
