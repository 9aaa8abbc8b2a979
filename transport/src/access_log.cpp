// The transport library's access log: lines are appended only when the
// registry value "DebugMode" is exactly "1" (read at load).
#include <cstdarg>

#include "host/log.h"
#include "transport_internal.h"

namespace portico {
namespace {

// Longest log path kept (a longer one leaves the log off).
constexpr size_t kMaxAccessLogPath = 1024;

// Reads the settings when the library is loaded.
const bool g_loaded = [] {
    reloadAccessLog();
    return true;
}();

}  // namespace

void reloadAccessLog()
{
    TransportState& s = transportState();
    s.accessLogEnabled = false;
    s.accessLogPath.clear();
    try {
        std::string path = host::accessLogPathFromRegistry();
        if (!path.empty() && path.size() <= kMaxAccessLogPath) {
            s.accessLogPath = std::move(path);
            s.accessLogEnabled = true;
        }
    } catch (...) {
        // Loading always succeeds; the log stays off.
    }
}

bool accessLogEnabled()
{
    return transportState().accessLogEnabled;
}
const std::string& accessLogPath()
{
    return transportState().accessLogPath;
}

void accessLog(const char* format, ...)
{
    const TransportState& s = transportState();
    if (!s.accessLogEnabled)
        return;
    va_list args;
    va_start(args, format);
    try {
        host::appendAccessLogLineV(s.accessLogPath, format, args);
    } catch (...) {
        // A log line never fails a request.
    }
    va_end(args);
}

}  // namespace portico
