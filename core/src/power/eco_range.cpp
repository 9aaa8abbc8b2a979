// ECO: the range rules of the power thresholds the user entered.
//   Pa (policy 1) lies in [Pn, U] while policy 2 is enabled, else in [L, U];
//   Pn (policy 2) lies in [L, Pa] while policy 1 is enabled, else in [L, U].
#include <optional>

#include "corvane/eco.h"
#include "host/boundary.h"
#include "power/eco_internal.h"

using namespace corvane;
using namespace corvane::eco;

namespace {

struct Thresholds {
    bool paEnabled;
    bool pnEnabled;
    std::optional<uint32_t> pa;
    std::optional<uint32_t> pn;
    std::optional<uint32_t> lower;
    std::optional<uint32_t> upper;
};

// A threshold that is not a number lies outside every range.
bool within(std::optional<uint32_t> value, std::optional<uint32_t> low, std::optional<uint32_t> high)
{
    return value && low && high && *value >= *low && *value <= *high;
}

int checkThresholds(const Thresholds& t)
{
    if (t.paEnabled && !within(t.pa, t.pnEnabled ? t.pn : t.lower, t.upper)) {
        CORE_LOG("Out of range.(Power Threshold(Pa))");
        return -1;
    }
    if (t.pnEnabled && !within(t.pn, t.lower, t.paEnabled ? t.pa : t.upper)) {
        CORE_LOG("Out of range.(Power Threshold(Pn))");
        return -1;
    }
    return 0;
}

constexpr uint32_t kMaxWatts = 99999;

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t check_EcoValueRange(const NodeManagerPowerInfo* info,
                                           const PowerConsumptionInfo* reference)
try {
    CORE_LOG_BANNER();
    if (info == nullptr || reference == nullptr) {
        return -1;
    }
    if (reference->rangeCheckFlags == 0) {
        return 0;
    }
    return checkThresholds({
        info->paState == 0,
        info->pnState == 0,
        parseDecimal(info->paLimit, kMaxWatts),
        parseDecimal(info->pnLimit, kMaxWatts),
        parseDecimal(info->lowerLimit, kMaxWatts),
        parseDecimal(info->upperLimit, kMaxWatts),
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_EcoValueRangePesca(const PowerCapRecord* record,
                                                const PowerConsumptionInfo* reference)
try {
    CORE_LOG_BANNER();
    if (record == nullptr || reference == nullptr) {
        return -1;
    }
    // The bounds are the reference power values themselves.
    return checkThresholds({
        record->flags[0] == 0,
        record->flags[2] == 1 && record->flags[1] == 0,
        parseDecimal(record->paThreshold, kMaxWatts),
        parseDecimal(record->pnThreshold, kMaxWatts),
        parseDecimal(reference->refLower, kMaxWatts),
        parseDecimal(reference->refUpper, kMaxWatts),
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
