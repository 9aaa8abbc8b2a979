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
};

// Runs argv[0] (looked up in PATH when it holds no '/') with the arguments,
// in workDir (the current folder when empty), and waits for its end.
CORVANE_EXPORT ProcessResult runProcess(const std::vector<std::string>& argv,
                                        const std::string& workDir = {});

// True when a process whose command name is `name` runs (scans procRoot,
// normally /proc).
CORVANE_EXPORT bool isProcessRunning(const std::string& name, const std::string& procRoot = "/proc");

} // namespace host
