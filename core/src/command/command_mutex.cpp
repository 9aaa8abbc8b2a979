// Named mutex helpers for callers that need a lock of their own (the core
// library itself does not use them).
#include <memory>

#include "command/command_internal.h"
#include "corvane/command.h"
#include "host/boundary.h"
#include "host/named_mutex.h"

// The handle owns its host mutex through the unique_ptr, so deleting the handle in bmc_FreeMutex
// or finish also destroys the host mutex object.
struct CorvaneMutex {
    std::unique_ptr<host::NamedMutex> mutex;
};

namespace {
// bmc_LockMutex waits up to this many times, so one call can block for ten times timeoutMs (for
// example 500 ms gives up to 5 s) before it returns -1.
constexpr int kLockAttempts = 10;
}

extern "C" {

CORVANE_EXPORT int32_t bmc_CreateMutex(CorvaneMutexHandle* handle, const char* name)
try {
    if (!handle || !name) {
        CORE_LOG("CreateMutex error.");
        return -1;
    }
    *handle = nullptr;
    try {
        auto mutex = host::NamedMutex::create(name);
        if (!mutex) {
            CORE_LOG("CreateMutex error.");
            return -1;
        }
        *handle = new CorvaneMutex{std::move(mutex)};
        return 0;
    } catch (...) {
        CORE_LOG("CreateMutex error.");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t bmc_LockMutex(CorvaneMutexHandle handle, uint32_t timeoutMs)
try {
    if (!handle) {
        CORE_LOG("MutexHandle argument is null !!");
        return -1;
    }
    // A timeout and a failed wait both fall through to the next attempt; only Acquired ends the
    // loop early with 0.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        switch (handle->mutex->wait(timeoutMs)) {
        case host::WaitResult::Acquired:
            return 0;
        case host::WaitResult::Timeout:
            CORE_LOG("WaitForSingleObject() is timeout!! (time=[%lu]ms)",
                     static_cast<unsigned long>(timeoutMs));
            break;
        case host::WaitResult::Failed:
            CORE_LOG("WaitForSingleObject() error! (errcd=[%d])", handle->mutex->lastError());
            break;
        }
    }
    CORE_LOG("bmc_LockMutex retry over!");
    return -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t bmc_UnlockMutex(CorvaneMutexHandle handle)
try {
    if (!handle) {
        CORE_LOG("MutexHandle argument is null !!");
        return -1;
    }
    return handle->mutex->release() ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t bmc_FreeMutex(CorvaneMutexHandle handle)
try {
    if (!handle) {
        CORE_LOG("MutexHandle argument is null !!");
        return -1;
    }
    delete handle;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void finish(CorvaneMutexHandle handle)
try {
    // Unlike bmc_FreeMutex, a null handle here is ignored without a log line.
    if (handle)
        delete handle;
}
CORVANE_BOUNDARY_VOID

}  // extern "C"
