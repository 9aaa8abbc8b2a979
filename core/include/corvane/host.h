#pragma once
// Host settings: DWORD values of the registry store, the host watchdog, the
// administrator check and the single-instance guard.
//
// The system's own key "SOFTWARE\VYR\CORVANE" holds "PathName" (installation
// folder, without trailing separator) and "DebugMode" ("1" turns on the access
// logging of Verscope and Portico); the system only reads it. The watchdog
// and shutdown-monitoring values of the RAS service live below
// "SYSTEM\CurrentControlSet\Services\VYRRAS\Parameters" (and its "default"
// subkey for the limits).
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// One DWORD value to read: `value` is filled, the two texts name it.
typedef struct RegistryRecord {
    uint32_t value;
    const char* keyPath;  // below HKEY_LOCAL_MACHINE
    const char* valueName;
} RegistryRecord;

// The watchdog settings, in the order of the values of the same names.
typedef struct WdtSettings {
    int32_t WDTEnable;              // 1 arms the watchdog, anything else disarms it
    int32_t WDTTimeoutAction;       // timer actions byte (timeout action, pre-timeout interrupt)
    int32_t WDTPreTimeoutInterval;  // pre-timeout interval in seconds
    int32_t WDTPollingTime;
    int32_t WDTCountValue;  // countdown in seconds (at most 6553)
    int32_t WDTCountValueMin;
    int32_t WDTCountValueMax;
    int32_t WDTPollingTimeMin;
    int32_t WDTPollingTimeMax;
} WdtSettings;

// Opaque handle of the single-instance guard.
typedef struct CorvaneInstanceGuard* CorvaneInstanceHandle;

// Reads the records in order and stops at the first value that cannot be
// read; that record and the later ones keep what they held.
// 0 all read; 1 stopped at a failure (or bad arguments).
CORVANE_EXPORT int32_t getRegstory(RegistryRecord* records, int32_t count);

// Writes one DWORD value into an existing key (the key is not created).
// 0 written; 1 failure.
CORVANE_EXPORT int32_t setRegstory(const char* keyPath, const char* valueName, const uint32_t* value);

// 0 when the watchdog device opens; 1 when it does not.
CORVANE_EXPORT int32_t checkWDTDriver(void);

// Programs the watchdog: Set Watchdog Timer with the settings and, when armed,
// Reset Watchdog Timer to start the countdown. 0 done; 1 failure (also for
// values that do not fit their bytes: nothing is sent then).
CORVANE_EXPORT int32_t setWDTDriver(WdtSettings settings);

// 0 when the calling user is an administrator; -1 otherwise.
CORVANE_EXPORT int32_t checkAdmin(void);

// Takes the named single-instance guard: its handle, or null when another
// instance holds it (or it cannot be created). The caller keeps the handle
// for its lifetime and gives it back with releaseMultiStart.
CORVANE_EXPORT CorvaneInstanceHandle checkMultiStart(const char* name);

// Releases a guard taken by checkMultiStart (null is ignored).
CORVANE_EXPORT void releaseMultiStart(CorvaneInstanceHandle handle);

CORVANE_EXTERN_C_END
