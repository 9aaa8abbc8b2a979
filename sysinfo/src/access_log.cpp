// The access log of Verscope: lines go to PathName + "/logs/BMC_Access.txt"
// only when the registry value "DebugMode" is "1". Both values are read when
// the library is loaded, not for every line.
#include <cstdarg>

#include "host/log.h"
#include "verscope_internal.h"

namespace verscope {
namespace {

// The log file; empty while the log is off.
std::string& logPath()
{
    return verscopeState().accessLogPath;
}

// Reads the settings when the library is loaded.
const bool g_loaded = [] {
    reloadAccessLog();
    return true;
}();

}  // namespace

void reloadAccessLog()
{
    try {
        logPath() = host::accessLogPathFromRegistry();
    } catch (...) {
        logPath().clear();  // loading always succeeds; the log stays off
    }
}

void accessLog(const char* format, ...)
{
    const std::string& path = logPath();
    if (path.empty()) {
        return;
    }
    va_list args;
    va_start(args, format);
    try {
        host::appendAccessLogLineV(path, format, args);
    } catch (...) {
        // A log line never fails a query.
    }
    va_end(args);
}

}  // namespace verscope
