// The "Control" page: the boot device of the next start, on every module of
// the two-module series.
#include "command/command_internal.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/maintenance.h"
#include "corvane/misc.h"
#include "host/boundary.h"

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcCtrl(int32_t* index)
try {
    CORE_LOG_BANNER();
    if (index == nullptr) {
        CORE_LOG("get_bmcCtrl invalid argument");
        return -1;
    }
    const int32_t device = getBoot_Device();
    if (device == -1) {
        CORE_LOG("getBoot_Device error");
        return -1;
    }
    *index = device;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcCtrl(const int32_t* index)
try {
    CORE_LOG_BANNER();
    if (index == nullptr || *index < CORVANE_BOOT_NO_CHANGE || *index > CORVANE_BOOT_FD) {
        CORE_LOG("set_bmcCtrl invalid argument : %d", index == nullptr ? -1 : *index);
        return -1;
    }
    if (getDeviceKind() != CORVANE_KIND_DYAD) {
        if (setBoot_Device(*index) == -1) {
            CORE_LOG("setBoot_Device error");
            return -1;
        }
        return 0;
    }
    // Each alive module in turn. The failed-module record is not cleared
    // first: it still holds the failures of the sections written before.
    int32_t result = 0;
    bool ran = false;
    for (int32_t module = 0; module < 2; ++module) {
        if (isBmcActive(module) != 0) {
            continue;
        }
        ran = true;
        setBmcModule(module);
        if (setBoot_Device(*index) == -1) {
            CORE_LOG("setBoot_Device error(%d)", module);
            setErrorBmcMod(module);
            result = -1;
        }
    }
    clearBmcModule();
    if (!ran) {
        CORE_LOG("no CPU/IO module is active");
        return -1;
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
