// ipmiAccess: the route choice made once per process and the driver route on
// the host's IPMI endpoint.
#include <cstdlib>
#include <memory>
#include <span>

#include "host/boundary.h"
#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "portico/portico.h"
#include "transport_internal.h"
#include "wmi_provider.h"

namespace portico {
namespace {

// The driver route: the endpoint opened per request (3 attempts), the
// request sent with 3 attempts; every failed attempt is followed by a 500 ms
// wait, the last one too.
int32_t driverRoute(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> response,
                    uint32_t* responseLength)
{
    // The endpoint is fetched once, and the same object opens each connection and supplies the
    // text logged when opening or sending fails.
    host::IpmiEndpoint& endpoint = host::ipmiEndpoint();
    // A null connection means the open failed; it is kept outside the loop so the check after it
    // sees the last attempt's result.
    std::unique_ptr<host::IpmiConnection> connection;
    for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
        connection = endpoint.open();
        if (connection)
            break;
        host::clock().sleepMs(kDeviceRetryWaitMs);
    }
    if (!connection) {
        accessLog("[ERROR] IPMI device open failed : %s", endpoint.describe().c_str());
        return -2;
    }
    // All three send attempts reuse the one open connection; it is not reopened between failed
    // transacts.
    for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
        size_t received = 0;
        if (connection->transact(code, request, response, received)) {
            *responseLength = static_cast<uint32_t>(received);
            return 0;
        }
        host::clock().sleepMs(kDeviceRetryWaitMs);
    }
    accessLog("[ERROR] IPMI request failed : %s", endpoint.describe().c_str());
    return -3;
}

// The instrumentation route: reconnect, find the instance, call the method.
int32_t wmiRoute(const uint8_t* request, uint32_t requestLength, uint8_t* response, uint32_t capacity,
                 uint32_t* responseLength)
{
    wmi::Provider& provider = wmi::provider();
    // Each exit path below undoes this coInitialize and releases the services handle, so no exit
    // leaves either open.
    provider.coInitialize();
    PorticoWmiServices* services = nullptr;
    if (searchMSIpmiDriver(&services) != 0) {
        provider.coUninitialize();
        // After a failed search the handle is the nullptr that searchMSIpmiDriver stored, so this
        // delete does nothing.
        porticoReleaseServices(services);
        return -2;
    }
    PorticoBstr path = nullptr;
    if (getInstanceName(&services, &path) != 0) {
        accessLog("(*pNamespace)->Release()");
        porticoReleaseServices(services);
        services = nullptr;
        provider.coUninitialize();
        return -2;
    }
    const int32_t result =
        msIpmiAccess(request, requestLength, response, capacity, responseLength, &services, path);
    provider.coUninitialize();
    porticoReleaseServices(services);
    // The instance path from getInstanceName is allocated with malloc, so it is freed here with
    // free.
    std::free(path);
    // Any nonzero result of msIpmiAccess, whether 1 from bmc_Access2 or one of its negative codes,
    // is reported as -3.
    return result != 0 ? -3 : 0;
}

}  // namespace

}  // namespace portico

using namespace portico;

extern "C" CORVANE_EXPORT int32_t ipmiAccess(uint32_t code, const uint8_t* request, uint32_t requestLength,
                                             uint8_t* response, uint32_t capacity, uint32_t* responseLength)
try {
    // A request needs at least its network function and command byte.
    if (!request || !response || !responseLength || requestLength < 2 || capacity == 0)
        return -1;
    *responseLength = 0;
    try {
        // The probe runs only while routeProbed is 0: on the first request of the process, or
        // after resetTransportState clears the flag.
        if (!routeState().routeProbed) {
            wmi::Provider& provider = wmi::provider();
            provider.coInitialize();
            PorticoWmiServices* services = nullptr;
            const int32_t probe = searchMSIpmiDriver(&services);
            // The probe's connection is not kept; each request on the instrumentation route
            // reconnects.
            porticoReleaseServices(services);
            // The flag is set whatever the probe returned, so a failed probe is not retried and
            // the driver route serves the rest of the process.
            routeState().routeProbed = 1;
            if (probe == 0)
                routeState().useWmiRoute = 1;
            provider.coUninitialize();
        }
        if (routeState().useWmiRoute)
            return wmiRoute(request, requestLength, response, capacity, responseLength);
        return driverRoute(code, std::span<const uint8_t>(request, requestLength),
                           std::span<uint8_t>(response, capacity), responseLength);
    } catch (...) {
        // Exceptions thrown while probing or routing are reported as -3, the same code as a failed
        // request.
        return -3;
    }
}
CORVANE_BOUNDARY(-1)
