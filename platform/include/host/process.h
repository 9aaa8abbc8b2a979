#pragma once
// Starting an outside program (the archive tools, the BIOS scripts) in a
// working folder and waiting for it; and looking for a running process.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/export.h"

namespace host {

struct ProcessResult {
    bool started = false;   // false: the program could not be started
    int exitStatus = -1;    // exit code; 128 + signal number when killed
    int error = 0;          // errno of a failed start (or of a failed wait)
    bool timedOut = false;  // it did not end within the time bound and was stopped
};

// The default time bound of runProcess: generous, for packing or unpacking a
// large backup or a slow BIOS tool; it only stops a program that hangs.
constexpr uint32_t kProcessTimeoutMs = 30 * 60 * 1000;
// After SIGTERM a program gets this long (at most as long as its bound) to
// end before SIGKILL.
constexpr uint32_t kProcessKillGraceMs = 5000;

// Runs argv[0] (looked up in PATH when it holds no '/') with the arguments,
// in workDir (the current folder when empty), and waits for its end, at most
// timeoutMs of real time (the steady clock, not the process clock: a virtual
// clock in a test must not cut a real program short). The program runs in a
// process group of its own; when it does not end in time the whole group gets
// SIGTERM, then SIGKILL after the grace period, and the result says
// timedOut (exitStatus tells the signal that ended it). A working folder that
// cannot be entered fails the start. The child inherits no descriptor of the
// host layer (all are close-on-exec).
CORVANE_EXPORT ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir = {},
                                        uint32_t timeoutMs = kProcessTimeoutMs);

// True when a process whose command name is `name` runs: procRoot (normally
// /proc) is scanned for a PID whose comm, or the base name of its cmdline's
// first argument, equals `name` exactly.
CORVANE_EXPORT bool isProcessRunning(const std::string& name, const std::string& procRoot = "/proc");

}  // namespace host
