#pragma once
// Process-wide state of the transport library and its access log (not
// exported). Callers must not issue two requests at once: the core library
// serialises every request with its machine-wide mutex.
#include <cstdint>
#include <string>

#include "wmi_provider.h"

namespace portico {

// Route choice, made by the first ipmiAccess of the process.
struct RouteState {
    int routeProbed = 0;
    int useWmiRoute = 0;
};
RouteState& routeState();
// Forgets the route choice and the class object (tests only).
void resetRouteState();

// The completion code of the last instrumentation method call.
uint8_t lastCompletionCode();

// The access log: on when the registry value "DebugMode" is exactly "1";
// read when the library is loaded, and again by reloadAccessLog (tests).
void reloadAccessLog();
bool accessLogEnabled();
const std::string& accessLogPath();
void accessLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Waits between the attempts of a device open or request.
constexpr uint32_t kDeviceRetryWaitMs = 500;
constexpr int kDeviceAttempts = 3;

} // namespace portico
