// Host settings: registry DWORD values, the host watchdog, the administrator
// check and the single-instance guard. None of these keeps state.
#include <array>
#include <cerrno>
#include <memory>

#include "command/command_internal.h"
#include "corvane/host.h"
#include "host/boundary.h"
#include "host/devices.h"
#include "host/ipmi_endpoint.h"
#include "host/named_mutex.h"
#include "host/registry.h"
#include "host/system_info.h"

// The guard behind the opaque handle of checkMultiStart.
struct CorvaneInstanceGuard {
    // The mutex lives exactly as long as the guard; releaseMultiStart deletes the guard and the
    // mutex with it.
    std::unique_ptr<host::NamedMutex> mutex;
};

namespace corvane {
namespace {

// The six data bytes of Set Watchdog Timer.
constexpr uint8_t kTimerUseSmsOs = 0x04;
// Together with the SMS/OS timer use, this byte makes up the data sent as is to disarm the
// watchdog.
constexpr uint8_t kClearAllExpirationFlags = 0x3E;
// The countdown travels in 100 ms units in 16 bits.
constexpr int32_t kMaxCountdownSeconds = 0xFFFF / 10;

}  // namespace
}  // namespace corvane

using namespace corvane;

// Records are filled in order, and the first failure returns 1. Earlier records then keep their
// new values and later ones are untouched; a count of 0 or less returns 0.
extern "C" int32_t getRegstory(RegistryRecord* records, int32_t count)
try {
    CORE_LOG_BANNER();
    try {
        // A null array is accepted only when count is not positive, since the loop then never
        // touches it.
        if (count > 0 && records == nullptr) {
            CORE_LOG("getRegistory() error. invalid argument");
            return 1;
        }
        const host::RegistryStore store = host::registry();
        for (int32_t i = 0; i < count; ++i) {
            RegistryRecord& record = records[i];
            if (record.keyPath == nullptr || record.valueName == nullptr) {
                CORE_LOG("getRegistory() error. invalid argument");
                return 1;
            }
            // The key is checked before the value is read, so the log tells a failed open from a
            // failed read.
            const host::RegStatus opened = store.keyExists(record.keyPath);
            if (opened != host::RegStatus::Ok) {
                CORE_LOG("getRegistory() error. [RegOpenKeyEx=%d]", host::regErrorCode(opened));
                return 1;
            }
            uint32_t value = 0;
            const host::RegStatus read = store.readDword(record.keyPath, record.valueName, value);
            if (read != host::RegStatus::Ok) {
                CORE_LOG("getRegistory() error. [RegQueryValueEx=%d]", host::regErrorCode(read));
                return 1;
            }
            // The value is stored only after a successful read.
            record.value = value;
            CORE_LOG("getRegstory() ValueName:[%s] value:[%d]", record.valueName, static_cast<int>(value));
        }
        return 0;
    } catch (...) {
        CORE_LOG("getRegistory() error. unexpected failure");
        return 1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t setRegstory(const char* keyPath, const char* valueName, const uint32_t* value)
try {
    CORE_LOG_BANNER();
    try {
        if (keyPath == nullptr || valueName == nullptr || value == nullptr) {
            CORE_LOG("setRegistory() error. invalid argument");
            return 1;
        }
        host::RegistryStore store = host::registry();
        const host::RegStatus opened = store.keyExists(keyPath);
        if (opened != host::RegStatus::Ok) {
            CORE_LOG("setRegistory() error. [RegOpenKeyEx=%d]", host::regErrorCode(opened));
            return 1;
        }
        // The key was found to exist first, so a missing key fails with 1 before anything is
        // written.
        const host::RegStatus written = store.writeDword(keyPath, valueName, *value);
        if (written != host::RegStatus::Ok) {
            CORE_LOG("setRegistory() error. [RegSetValueEx=%d]", host::regErrorCode(written));
            return 1;
        }
        CORE_LOG("setRegistory() key:[%s] value:[%d]", valueName, static_cast<int>(*value));
        return 0;
    } catch (...) {
        CORE_LOG("setRegistory() error. unexpected failure");
        return 1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t checkWDTDriver(void)
try {
    CORE_LOG_BANNER();
    try {
        // The opened device is only tested for presence here.
        if (!host::WatchdogDevice::open()) {
            CORE_LOG("CreateFile() error : \\\\.\\WDTDEV");
            CORE_LOG("checkWDTDriver : %s", host::ipmiLastError().c_str());
            return 1;
        }
        return 0;
    } catch (...) {
        CORE_LOG("CreateFile() error : \\\\.\\WDTDEV");
        return 1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t setWDTDriver(WdtSettings settings)
try {
    CORE_LOG_BANNER();
    try {
        // Only a value of exactly 1 arms the timer. Any other value skips the checks below and
        // sends the disarming data with a zero action, interval and countdown.
        const bool arm = settings.WDTEnable == 1;
        // Values that do not fit their bytes would program a different timer
        // (6554 seconds would wrap to 0.4 s): refuse them and send nothing.
        if (arm && (settings.WDTTimeoutAction < 0 || settings.WDTTimeoutAction > 0xFF ||
                    settings.WDTPreTimeoutInterval < 0 || settings.WDTPreTimeoutInterval > 0xFF ||
                    settings.WDTCountValue < 0 || settings.WDTCountValue > kMaxCountdownSeconds)) {
            CORE_LOG("setWDTDriver invalid argument : action=%d interval=%d count=%d",
                     settings.WDTTimeoutAction, settings.WDTPreTimeoutInterval, settings.WDTCountValue);
            return 1;
        }
        auto device = host::WatchdogDevice::open();
        if (!device) {
            CORE_LOG("CreateFile error [INVALID_HANDLE_VALUE]");
            CORE_LOG("setWDTDriver : %s", host::ipmiLastError().c_str());
            return 1;
        }
        std::array<uint8_t, 6> data{kTimerUseSmsOs, 0, 0, kClearAllExpirationFlags, 0, 0};
        if (arm) {
            // The bound checked above keeps this within 16 bits: 6553 s gives 65530. 30 s gives
            // 300, sent as 0x2C then 0x01.
            const auto countdown = static_cast<uint16_t>(settings.WDTCountValue * 10);
            data[1] = static_cast<uint8_t>(settings.WDTTimeoutAction);
            data[2] = static_cast<uint8_t>(settings.WDTPreTimeoutInterval);
            data[4] = static_cast<uint8_t>(countdown & 0xFF);
            data[5] = static_cast<uint8_t>(countdown >> 8);
        }
        CORE_LOG("[Debug] Set Data : [0] = %02x [1] = %02x [2] = %02x [3] = %02x [4] = %02x [5] = %02x",
                 data[0], data[1], data[2], data[3], data[4], data[5]);
        // The timer is set before it is reset; a failed set returns before resetTimer is reached.
        const host::WatchdogCall set = device->setTimer(std::span<const uint8_t, 6>(data));
        CORE_LOG("[Debug] [IOCTL_SET_WATCHDOG_TIMER] Data : [0] = %02x [1] = %02x [2] = %02x "
                 "[3] = %02x [4] = %02x [5] = %02x",
                 data[0], data[1], data[2], data[3], data[4], data[5]);
        CORE_LOG("[Debug] [IOCTL_SET_WATCHDOG_TIMER] bReturn = %02x cbBytesReturned = %02x", set.ok ? 1 : 0,
                 set.bytesReturned);
        if (!set.ok) {
            CORE_LOG("DeviceIoControl error [IOCTL_SET_WATCHDOG_TIMER] bReturn = %d %d", 0, set.error);
            CORE_LOG("setWDTDriver : %s", set.failure.c_str());
            return 1;
        }
        // The reset is sent only when arming; a disarm ends after the set.
        if (arm) {
            // Starts the countdown.
            const host::WatchdogCall reset = device->resetTimer();
            if (!reset.ok) {
                CORE_LOG("DeviceIoControl error [IOCTL_RESET_WATCHDOG_TIMER] bReturn = %d", 0);
                CORE_LOG("setWDTDriver : %s", reset.failure.c_str());
                return 1;
            }
            CORE_LOG("[Debug] [IOCTL_RESET_WATCHDOG_TIMER] Success! bReturn = %02x cbBytesReturned = %02x", 1,
                     reset.bytesReturned);
        }
        return 0;
    } catch (...) {
        CORE_LOG("setWDTDriver unexpected failure");
        return 1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t checkAdmin(void)
try {
    CORE_LOG_BANNER();
    try {
        // errno is cleared first so that a plain "no" logs 0 rather than a stale error number.
        errno = 0;
        const bool admin = host::isAdministrator();
        const int error = errno;  // the check's own error number; 0 when it just said no
        if (!admin) {
            CORE_LOG("Not admin user(GetLastError %d).", error);
            return -1;
        }
        return 0;
    } catch (...) {
        CORE_LOG("checkAdmin unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" CorvaneInstanceHandle checkMultiStart(const char* name)
try {
    CORE_LOG_BANNER();
    if (name == nullptr) {
        return nullptr;
    }
    try {
        bool alreadyExists = false;
        auto mutex = host::NamedMutex::createExclusive(name, &alreadyExists);
        // A null result means this call got no exclusive mutex, and the caller gets no guard.
        if (!mutex) {
            // Another instance holds it, or the lock cannot be created.
            return nullptr;
        }
        // The caller owns the guard until releaseMultiStart.
        return new CorvaneInstanceGuard{std::move(mutex)};
    } catch (...) {
        return nullptr;
    }
}
CORVANE_BOUNDARY(nullptr)

extern "C" void releaseMultiStart(CorvaneInstanceHandle handle)
try {
    // Deleting a null handle does nothing, so releasing a failed checkMultiStart result is
    // harmless.
    delete handle;
}
CORVANE_BOUNDARY_VOID
