// The records of the BIOS settings page: the settings of blocks 0, 1 and 2
// read into page values, the values of one block written to block 1, and
// the whole write under the area's lock.
#include "bios/bios_internal.h"
#include "command/command_internal.h"
#include "corvane/bios.h"
#include "corvane/identity.h"
#include "host/boundary.h"

namespace corvane::bios {
namespace {

// get_biosBasic stores this in basic[3] when standby power saving is not offered. writeBasic then
// skips that byte, so a row that was read can be written back unchanged.
constexpr int32_t kNotOffered = -2;  // standby power saving element of a BMC without it

// set_biosBasic; `wrote` tells whether block 1 took a byte before a failure.
int32_t writeBasic(const int32_t basic[4], bool& wrote)
{
    // wrote becomes true only after the POST end byte is accepted; the standby byte is written
    // second.
    wrote = false;
    if (basic == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // Indexes 1 and 2 are swapped relative to the parameter order (memory error is basic[2], CLI
    // setup is basic[1]), matching get_biosBasic's call. A failure returns -1, not the setter's
    // code.
    int32_t result = setBios_PostEndCtrl(basic[0], basic[2], basic[1]);
    if (result != 0) {
        CORE_LOG("setBios_PostEndCtrl Error : %d", result);
        return -1;
    }
    wrote = true;
    // For example, {0, 1, 0, -2} writes only the POST end byte and returns 0.
    if (basic[3] == kNotOffered) {
        return 0;
    }
    result = setBios_StandbyPwSv(basic[3]);
    if (result != 0) {
        CORE_LOG("setBios_StandbyPwSv Error : %d", result);
        return -1;
    }
    return 0;
}

}  // namespace
}  // namespace corvane::bios

using namespace corvane;
using namespace corvane::bios;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_biosBasic(int32_t basic[3][4])
try {
    CORE_LOG_BANNER();
    if (basic == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // Each row is zeroed before it is read. Rows after a failing block keep whatever the caller
    // put there.
    for (uint8_t block = 0; block < kBlockCount; ++block) {
        int32_t* values = basic[block];
        values[0] = values[1] = values[2] = values[3] = 0;
        if (getBios_PostEndCtrl(block, &values[0], &values[2], &values[1]) != 0) {
            CORE_LOG("getBios_PostEndCtrl(%d) Error", block);
            return -1;
        }
        // Not offered (1) shows as -2; a query that got no usable answer
        // (-1) is a failure, not "not offered".
        const int32_t support = getStandbyPwSv_Support();
        // getStandbyPwSv_Support takes no block, so the same question is asked once for each
        // block.
        if (support < 0) {
            CORE_LOG("getStandbyPwSv_Support(%d) Error", block);
            return -1;
        }
        if (support != 0) {
            values[3] = kNotOffered;
            continue;
        }
        // The result is 0 for enabled, 1 for any other byte, and -1 when the read fails.
        const int32_t standby = getBios_StandbyPwSv(block);
        if (standby < 0) {
            CORE_LOG("getBios_StandbyPwSv(%d) Error", block);
            return -1;
        }
        values[3] = standby;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_biosBasic(const int32_t basic[4])
try {
    CORE_LOG_BANNER();
    bool wrote = false;
    // This writes without taking the area lock and discards wrote; apply_biosSettings is the path
    // that holds the lock.
    return bios::writeBasic(basic, wrote);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_biosSrlPort(int32_t serial[3][6])
try {
    CORE_LOG_BANNER();
    if (serial == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // Each row holds port A's enabled, base address and interrupt values in [0..2], and port B's
    // in [3..5].
    for (uint8_t block = 0; block < kBlockCount; ++block) {
        int32_t* values = serial[block];
        for (int i = 0; i < 6; ++i) {
            values[i] = 0;
        }
        if (getBios_SerialConf(block, kOffsetSerialA, &values[0], &values[1], &values[2]) != 0) {
            CORE_LOG("getBios_SerialConf A(%d) Error", block);
            return -1;
        }
        if (getBios_SerialConf(block, kOffsetSerialB, &values[3], &values[4], &values[5]) != 0) {
            CORE_LOG("getBios_SerialConf B(%d) Error", block);
            return -1;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_biosSrlPort(const int32_t serial[6])
try {
    CORE_LOG_BANNER();
    if (serial == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    int32_t result = setBios_SerialConf(kOffsetSerialA, serial[0], serial[1], serial[2]);
    if (result != 0) {
        CORE_LOG("setBios_SerialConf A Error : %d", result);
        return -1;
    }
    // When port B fails, port A's byte stays written.
    result = setBios_SerialConf(kOffsetSerialB, serial[3], serial[4], serial[5]);
    if (result != 0) {
        CORE_LOG("setBios_SerialConf B Error : %d", result);
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_biosConsRedir(int32_t console[3][8])
try {
    CORE_LOG_BANNER();
    if (console == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    for (uint8_t block = 0; block < kBlockCount; ++block) {
        for (int i = 0; i < 8; ++i) {
            console[block][i] = 0;
        }
        // getBios_RedrctConf fills all eight entries of the row in its own order.
        if (getBios_RedrctConf(block, console[block]) != 0) {
            CORE_LOG("getBios_RedrctConf(%d) Error", block);
            return -1;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_biosConsRedir(const int32_t console[8])
try {
    CORE_LOG_BANNER();
    if (console == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // A nonzero result from setBios_RedrctConf is reported as -1.
    const int32_t result = setBios_RedrctConf(console);
    if (result != 0) {
        CORE_LOG("setBios_RedrctConf Error : %d", result);
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t apply_biosSettings(const int32_t basic[4], const int32_t serial[6],
                                          const int32_t console[8])
try {
    CORE_LOG_BANNER();
    // The arguments are checked before the lock is tried, so a bad call takes nothing.
    if (basic == nullptr || serial == nullptr || console == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    uint8_t flags = 0;
    const int32_t caught = catch_biosInProg(&flags);
    if (caught != 0) {
        // 1 means another writer holds the lock; any other nonzero value becomes -1. In neither
        // case is the lock ours, so it is not released.
        return caught == 1 ? 1 : -1;
    }
    // From here on the lock is ours and is released on every path. Once
    // block 1 took a byte (also when the basic settings failed half-way, at
    // their second byte) the changed bit tells the BIOS so.
    bool wrote = false;
    int32_t result = -1;
    // When writeBasic throws, the lock is released with what had been written, and the exception
    // is then passed on to the boundary.
    try {
        result = bios::writeBasic(basic, wrote);
    } catch (...) {
        release_biosInProg(flags, wrote ? 1 : 0);
        throw;
    }
    // The changed flag is fixed at this point. The serial and console writes run only when the
    // basic write succeeded, and by then wrote is already true.
    const int32_t changed = wrote ? 1 : 0;
    // The steps are chained, so a failure skips the later writes while the release below still
    // runs.
    if (result == 0) {
        result = set_biosSrlPort(serial);
    }
    if (result == 0) {
        result = set_biosConsRedir(console);
    }
    // A failed release makes the whole call -1, even when every write succeeded.
    if (release_biosInProg(flags, changed) != 0) {
        CORE_LOG("release_biosInProg Error");
        return -1;
    }
    return result == 0 ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
