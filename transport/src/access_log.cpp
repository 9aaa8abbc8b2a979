// The transport library's access log: lines are appended only when the
// registry value "DebugMode" is exactly "1" (read at load).
#include <cstdarg>

#include "host/log.h"
#include "transport_internal.h"

namespace portico {
namespace {

// Longest log path kept (a longer one leaves the log off).
constexpr size_t kMaxAccessLogPath = 1024;

struct AccessLogState {
    bool enabled = false;
    std::string path;
};

AccessLogState& state()
{
    static AccessLogState s;
    return s;
}

// Reads the settings when the library is loaded.
const bool g_loaded = [] {
    reloadAccessLog();
    return true;
}();

} // namespace

void reloadAccessLog()
{
    AccessLogState& s = state();
    s.enabled = false;
    s.path.clear();
    try {
        std::string path = host::accessLogPathFromRegistry();
        if (!path.empty() && path.size() <= kMaxAccessLogPath) {
            s.path = std::move(path);
            s.enabled = true;
        }
    } catch (...) {
        // Loading always succeeds; the log stays off.
    }
}

bool accessLogEnabled() { return state().enabled; }
const std::string& accessLogPath() { return state().path; }

void accessLog(const char* format, ...)
{
    const AccessLogState& s = state();
    if (!s.enabled)
        return;
    va_list args;
    va_start(args, format);
    try {
        host::appendAccessLogLineV(s.path, format, args);
    } catch (...) {
        // A log line never fails a request.
    }
    va_end(args);
}

} // namespace portico
