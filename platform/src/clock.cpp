/*
 * Supplies the process clock. The system clock really sleeps and reads the steady clock. A virtual
 * clock moves forward at once when asked to sleep and records each wait for tests to inspect.
 * clock() returns whatever setClock installed, else the system clock, and ScopedVirtualClock
 * installs its own virtual clock until it ends.
 */
#include "host/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace host {

void SystemClock::sleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t SystemClock::nowMs()
{
    // Milliseconds of the steady clock, which never jumps when the wall time is changed, so only
    // differences between readings mean anything.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::time_t SystemClock::wallTime()
{
    return std::time(nullptr);
}

VirtualClock::VirtualClock(std::time_t wallStart) : wallStart_(wallStart) {}

void VirtualClock::sleepMs(uint32_t ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Sleeping costs no real time: a 5000 ms wait simply moves now_ on by 5000.
    now_ += ms;
    waits_.push_back(ms);
}

uint64_t VirtualClock::nowMs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

std::time_t VirtualClock::wallTime()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Wall time advances in whole seconds: after waits totalling 2500 ms it is wallStart_ + 2.
    return wallStart_ + static_cast<std::time_t>(now_ / 1000);
}

std::vector<uint32_t> VirtualClock::waits() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
}

uint64_t VirtualClock::totalWaitedMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t total = 0;
    for (uint32_t w : waits_)
        total += w;
    return total;
}

void VirtualClock::clearWaits()
{
    std::lock_guard<std::mutex> lock(mutex_);
    waits_.clear();
}

namespace {

SystemClock& systemClock()
{
    static SystemClock instance;
    return instance;
}

// The clock a test installed; nullptr means the system clock.
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

Clock& clock()
{
    Clock* installed = installedClock.load(std::memory_order_acquire);
    return installed ? *installed : systemClock();
}

void setClock(Clock* clock)
{
    installedClock.store(clock, std::memory_order_release);
}

// Remembers the clock that was installed before, so that scopes nest.
ScopedVirtualClock::ScopedVirtualClock() : previous_(installedClock.load(std::memory_order_acquire))
{
    setClock(&clock_);
}

ScopedVirtualClock::~ScopedVirtualClock()
{
    setClock(previous_);
}

}  // namespace host
