#pragma once
// Named mutexes shared by every process of the machine: one lock file per
// name in a machine-wide folder (CORVANE_LOCK_DIR, else /run/lock/corvane,
// else /tmp/corvane-locks), locked with flock. A holder that dies releases it,
// as an abandoned Windows mutex is released. A folder created here gets mode
// 01777 so that every user's processes can share it.
//
// Every NamedMutex object has its own open lock file, so two objects of one
// process exclude each other as two processes do; one object belongs to one
// thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/unique_fd.h"

namespace host {

enum class WaitResult { Acquired, Timeout, Failed };

class CORVANE_EXPORT NamedMutex {
public:
    // Creates or opens the mutex (not owned). nullptr when the lock file
    // cannot be created (logged by the caller). Names may hold any character;
    // they are encoded into a safe file name.
    static std::unique_ptr<NamedMutex> create(std::string_view name);
    // Creates the mutex and takes it at once without waiting, for
    // single-instance checks: nullptr with *alreadyExists = true when another
    // holder (another process, or another NamedMutex of this process) has it.
    static std::unique_ptr<NamedMutex> createExclusive(std::string_view name, bool* alreadyExists);

    ~NamedMutex();  // releases if held, closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits for ownership; no time-out when timeoutMs is empty. A timed wait
    // tries every few milliseconds against the steady clock (a real wait
    // between processes, not the process clock). The holder may wait again
    // (Acquired at once); each wait then needs its own release.
    WaitResult wait(std::optional<uint32_t> timeoutMs = std::nullopt);
    // False when this object does not hold the mutex.
    bool release();
    bool held() const { return held_; }
    // errno of the last failed wait.
    int lastError() const { return lastError_; }

    static std::string lockFolder();

private:
    NamedMutex(UniqueFd fd, std::string path);
    UniqueFd fd_;
    std::string path_;
    bool held_ = false;
    unsigned depth_ = 0;
    int lastError_ = 0;
};

}  // namespace host
