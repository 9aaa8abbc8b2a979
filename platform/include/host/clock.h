#pragma once
// Clock and sleep. Production sleeps for real; tests install a VirtualClock
// that advances at once and records every wait, so that a 30-second reset or a
// 90-poll completion wait costs no real time and can be asserted.
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "host/export.h"

namespace host {

class CORVANE_EXPORT Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepMs(uint32_t ms) = 0;
    // Monotonic milliseconds since an arbitrary start.
    virtual uint64_t nowMs() = 0;
    // Wall-clock time for log lines.
    virtual std::time_t wallTime() = 0;
};

class CORVANE_EXPORT SystemClock final : public Clock {
public:
    void sleepMs(uint32_t ms) override;
    uint64_t nowMs() override;
    std::time_t wallTime() override;
};

// Advances at once; thread-safe. nowMs() starts at 0 and moves only by the
// waits; wallTime() is wallStart plus the whole seconds waited.
class CORVANE_EXPORT VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::time_t wallStart = 1767225600 /* 2026-01-01 */);
    void sleepMs(uint32_t ms) override;
    uint64_t nowMs() override;
    std::time_t wallTime() override;
    // Every wait in order.
    std::vector<uint32_t> waits() const;
    uint64_t totalWaitedMs() const;
    void clearWaits();

private:
    mutable std::mutex mutex_;
    uint64_t now_ = 0;
    std::time_t wallStart_;
    std::vector<uint32_t> waits_;
};

// The process's clock: the system clock unless a test installed another.
CORVANE_EXPORT Clock& clock();
// Installs a clock (not owned; nullptr restores the system clock).
CORVANE_EXPORT void setClock(Clock* clock);

// Installs a virtual clock for the lifetime of the object; the clock that was
// installed before comes back when it ends (scopes nest).
class CORVANE_EXPORT ScopedVirtualClock {
public:
    ScopedVirtualClock();
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& operator*() { return clock_; }
    VirtualClock* operator->() { return &clock_; }

private:
    VirtualClock clock_;
    Clock* previous_ = nullptr;
};

}  // namespace host
