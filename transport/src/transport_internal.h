#pragma once
// Process-wide state of the transport library and its access log (not
// exported), all of it in TransportState. Callers must not issue two requests
// at once: the core library serialises every request with its machine-wide
// mutex.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "wmi_provider.h"

namespace portico {

// Route choice, made by the first ipmiAccess of the process.
struct RouteState {
    int routeProbed = 0;
    int useWmiRoute = 0;
};
RouteState& routeState();

// Capacity of the message functions' shared response buffer.
constexpr uint32_t kWorkCapacity = 127;

struct TransportState {
    RouteState route;
    // The instrumentation route: the class object of the last successful
    // probe, the in-parameters of the current request shared by its steps,
    // and the completion code of the last method call.
    std::shared_ptr<wmi::ClassObject> classObject;
    std::unique_ptr<wmi::Object> inParameters;
    uint8_t lastCompletionCode = 0;
    // The response of the last message function, overwritten by each call.
    std::array<uint8_t, kWorkCapacity> workOutput{};
    uint32_t workOutputLength = 0;
    // The access log: on with its path, or off with an empty one.
    bool accessLogEnabled = false;
    std::string accessLogPath;
};
TransportState& transportState();
// Forgets everything: the route choice, the class object, the last answers,
// and reads the access log settings again (tests).
void resetTransportState();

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

}  // namespace portico
