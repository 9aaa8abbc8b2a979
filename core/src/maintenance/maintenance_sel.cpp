// Clearing the BMC's event log (SEL): a reservation, then Clear SEL to start
// the erasure, then reservations and Clear SEL asking for the erasure's
// progress until it completed.
#include <array>

#include "command/command_internal.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"
#include "host/clock.h"

namespace corvane {
namespace {

constexpr uint8_t kNetFnStorage = 0x0A;
constexpr uint8_t kCmdReserveSel = 0x42;
constexpr uint8_t kCmdClearSel = 0x47;
constexpr uint8_t kActionInitiate = 0xAA;
constexpr uint8_t kActionGetStatus = 0x00;
constexpr uint8_t kErasureInProgress = 0x00;
constexpr uint8_t kErasureCompleted = 0x01;
constexpr uint8_t kCcReservationCancelled = 0xC5;
constexpr int kAttemptsPerPass = 20;
constexpr uint32_t kProgressWaitMs = 1000;

// Reserve SEL: the reservation ID (response bytes 3 and 4). 0 or -1; an
// answer without the ID is no reservation.
int reserveSel(std::array<uint8_t, 2>& reservation)
{
    Response response;
    if (directRequest(kNetFnStorage, kCmdReserveSel, {}, response) != 0) {
        return -1;
    }
    const auto data = response.data(2);
    if (!data) {
        CORE_LOG("Reserve SEL answer too short (%zu bytes)", response.length());
        return -1;
    }
    reservation = {(*data)[0], (*data)[1]};
    return 0;
}

enum class Clear { Done, Cancelled, Failed };

// Clear SEL with the reservation and action; on Done, *progress is the
// erasure progress byte (response byte 3), or -1 when the answer holds none.
Clear clearSel(const std::array<uint8_t, 2>& reservation, uint8_t action, int* progress)
{
    const std::array<uint8_t, 6> request = {reservation[0], reservation[1], 'C', 'L', 'R', action};
    Response response;
    if (directRequest(kNetFnStorage, kCmdClearSel, request, response) != 0) {
        return response.completionCode() == kCcReservationCancelled ? Clear::Cancelled : Clear::Failed;
    }
    const auto data = response.data(1);
    *progress = data ? (*data)[0] : -1;
    return Clear::Done;
}

// One pass of up to 20 attempts, each with a new reservation: the
// initiating pass ends at the first Clear SEL taken, the checking pass when
// the erasure completed. 0 or -1.
int32_t clearPass(uint8_t action)
{
    for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
        std::array<uint8_t, 2> reservation{};
        if (reserveSel(reservation) != 0) {
            writeLog("clear_BmcSel", __LINE__, "Reserve SEL error");
            return -1;
        }
        int progress = -1;
        const Clear clear = clearSel(reservation, action, &progress);
        if (clear == Clear::Cancelled) {
            // Another SEL user reserved in between.
            writeLogf("clear_BmcSel", __LINE__, "Clear SEL retry count:[%d]", attempt);
            continue;
        }
        if (clear == Clear::Failed) {
            writeLog("clear_BmcSel", __LINE__, "Clear SEL error");
            return -1;
        }
        if (action == kActionInitiate) {
            writeLog("clear_BmcSel", __LINE__, "Clear SEL Success");
            return 0;
        }
        if (progress == kErasureCompleted) {
            writeLog("clear_BmcSel", __LINE__, "Clear SEL progress Success");
            return 0;
        }
        // Still erasing, or an answer we cannot read (also one without its
        // progress byte): never taken for completed.
        writeLog("clear_BmcSel", __LINE__,
                 progress == kErasureInProgress ? "Clear SEL progress retry" : "Clear SEL progress invalid");
        host::clock().sleepMs(kProgressWaitMs);
        writeLogf("clear_BmcSel", __LINE__, "Clear SEL retry count:[%d]", attempt);
    }
    return -1;
}

}  // namespace
}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t clear_BmcSel(void)
try {
    CORE_LOG_BANNER();
    if (clearPass(kActionInitiate) != 0) {
        return -1;
    }
    return clearPass(kActionGetStatus);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
