#pragma once
// Starting an outside program (the archive tools, the BIOS scripts) in a
// working folder and waiting for it; and looking for a running process.
#include <optional>
#include <string>
#include <vector>

#include "host/export.h"

namespace host {

struct ProcessResult {
    bool started = false;  // false: the program could not be started
    int exitStatus = -1;   // exit code; 128 + signal number when killed
    int error = 0;         // errno of a failed start (or of a failed wait)
};

// Runs argv[0] (looked up in PATH when it holds no '/') with the arguments,
// in workDir (the current folder when empty), and waits for its end without
// time-out. A working folder that cannot be entered fails the start. The
// child inherits no descriptor of the host layer (all are close-on-exec).
CORVANE_EXPORT ProcessResult runProcess(const std::vector<std::string>& argv,
                                        const std::string& workDir = {});

// True when a process whose command name is `name` runs: procRoot (normally
// /proc) is scanned for a PID whose comm, or the base name of its cmdline's
// first argument, equals `name` exactly.
CORVANE_EXPORT bool isProcessRunning(const std::string& name, const std::string& procRoot = "/proc");

} // namespace host
