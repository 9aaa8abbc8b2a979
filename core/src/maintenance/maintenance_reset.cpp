// Resetting the BMC and returning its configuration to defaults: both leave
// the BMC restarting, so each waits for it to answer Get Device ID again.
#include <array>
#include <span>

#include "command/command_internal.h"
#include "corvane/identity.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"
#include "host/clock.h"
#include "identity/identity_internal.h"

namespace corvane {
namespace {

constexpr uint32_t kRestartWaitMs = 30000;  // the BMC restarts
constexpr int kDeviceIdPolls = 30;
constexpr uint32_t kPollIntervalMs = 1000;

// A request whose answer carries no data we read; 0 or -1.
int sendCommand(uint8_t netfn, uint8_t command, std::span<const uint8_t> data)
{
    Response response;
    return directRequest(netfn, command, data, response) == 0 ? 0 : -1;
}

// Waits for the restarting BMC: 30 s, then Get Device ID up to 30 times,
// 1 s apart, all on the host clock. 0 at the first answer; -1 with
// `retryOverLine` logged under `caller` when none came.
int waitForBmc(const char* caller, const char* retryOverLine)
{
    host::clock().sleepMs(kRestartWaitMs);
    for (int poll = 1; poll <= kDeviceIdPolls; ++poll) {
        uint8_t deviceId = 0;
        if (getDeviceID(&deviceId) == 0) {
            return 0;
        }
        if (poll < kDeviceIdPolls) {
            host::clock().sleepMs(kPollIntervalMs);
        }
    }
    writeLog(caller, __LINE__, retryOverLine);
    return -1;
}

}  // namespace
}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t reset_Bmc(void)
try {
    int result;
    if (g_device_kind == CORVANE_KIND_PESCA) {
        CORE_LOG("***** Send BMC Request *****");
        // OEM netfn 0x36, command 0x37: the Pesca BMC's own reset request.
        constexpr std::array<uint8_t, 3> kResetRequest = {0x00, 0x00, 0x07};
        result = sendCommand(0x36, 0x37, kResetRequest);
    } else {
        CORE_LOG("***** Warm Reset *****");
        result = sendCommand(0x06, 0x03, {});
    }
    if (result != 0) {
        return -1;
    }
    CORE_LOG("Reset Success");
    return waitForBmc(__func__, "Warm Reset getDeviceID retry over");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t clear_Corvane(void)
try {
    CORE_LOG("***** Clear Corvane *****");
    // OEM netfn 0x3E, command 0x05: "VYR", then clear (1) the configuration (2).
    constexpr std::array<uint8_t, 5> kClearConfiguration = {'V', 'Y', 'R', 0x01, 0x02};
    if (sendCommand(0x3E, 0x05, kClearConfiguration) != 0) {
        return -1;
    }
    CORE_LOG("Clear Corvane Success");
    return waitForBmc(__func__, "Clear Corvane getDeviceID retry over");
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
