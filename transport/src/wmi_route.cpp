// The instrumentation route: one IPMI request as one call of the method
// "RequestResponseEx" of the Microsoft_IPMI class in namespace root\WMI.
// Every request reconnects (locator, connection, class object, instance
// query); only the route choice is remembered between requests.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/boundary.h"
#include "portico/portico.h"
#include "transport_internal.h"
#include "wmi_provider.h"

using portico::accessLog;
using namespace portico::wmi;

// Owns the namespace connection behind the opaque C handle; porticoReleaseServices deletes it
// along with the connection.
struct PorticoWmiServices {
    std::unique_ptr<Services> services;
};

// Owns the "ResponseData" value handed out by executionIpmiCommand, until porticoReleaseVariant
// deletes it.
struct PorticoVariant {
    Value value;
};

namespace portico {
namespace {

constexpr const char* kNamespace = "root\\WMI";
constexpr const char* kClassName = "Microsoft_IPMI";
constexpr const char* kMethodName = "RequestResponseEx";
// The responder address is always this fixed value, whatever address the request was meant for.
constexpr uint8_t kResponderAddress = 0x20;
// The five 32-bit values that end the "Data" parameter, sent unchanged.
constexpr uint32_t kDataTrailer[5] = {1, 10000000, 10000000, 5000000, 30};

// Reinterprets the HRESULT's bits as unsigned for the %lx logs; kClassNotRegistered, for example,
// is logged as 80040154.
unsigned long hex(HRESULT hr)
{
    return static_cast<unsigned long>(static_cast<uint32_t>(hr));
}

// Returns null when either the handle pointer or the handle it points to is null, so callers need
// only one null check.
Services* servicesOf(PorticoWmiServices** services)
{
    return (services && *services) ? (*services)->services.get() : nullptr;
}

}  // namespace

uint8_t lastCompletionCode()
{
    // Stays 0 until a method call's completion code is read, and returns to 0 with
    // resetTransportState.
    return transportState().lastCompletionCode;
}

// WMI object-path escaping of an instance name: the name split at every
// backslash, empty pieces dropped, the pieces joined with two backslashes.
std::string escapeInstanceName(const std::string& name)
{
    std::string escaped;
    size_t start = 0;
    // Using <= runs the loop once more after the last backslash, so the piece after it is kept;
    // for "a\b\" the result is "a", two backslashes, then "b".
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start) {
            if (!escaped.empty())
                escaped += "\\\\";
            escaped.append(name, start, end - start);
        }
        // When no backslash is left, end equals size, start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return escaped;
}

std::string instancePath(const std::string& instanceName)
{
    // The namespace keeps its single backslash here; only the instance name is escaped.
    return std::string("\\\\.\\") + kNamespace + ":" + kClassName + ".InstanceName=\"" +
           escapeInstanceName(instanceName) + "\"";
}

// "Data": the request data, zero fill up to a multiple of 4, and the trailer.
std::vector<uint8_t> dataParameter(const uint8_t* request, uint32_t requestLength)
{
    // Needs requestLength of at least 2, which createParameter checks before calling.
    const size_t dataLength = requestLength - 2;
    // Rounds up to a multiple of 4: with requestLength 7, dataLength is 5 and padded is 8, so the
    // vector holds 8 + 20 = 28 bytes.
    const size_t padded = (dataLength + 3) / 4 * 4;
    std::vector<uint8_t> data(padded + sizeof kDataTrailer, 0);
    std::copy(request + 2, request + requestLength, data.begin());
    size_t at = padded;
    for (uint32_t value : kDataTrailer) {
        for (int shift = 0; shift < 32; shift += 8)
            data[at++] = static_cast<uint8_t>(value >> shift);
    }
    return data;
}

}  // namespace portico

using namespace portico;

extern "C" {

CORVANE_EXPORT void porticoReleaseServices(PorticoWmiServices* services)
try {
    delete services;
}
CORVANE_BOUNDARY_VOID
CORVANE_EXPORT void porticoReleaseVariant(PorticoVariant* value)
try {
    delete value;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t searchMSIpmiDriver(PorticoWmiServices** services)
try {
    if (!services)
        return -1;
    *services = nullptr;
    try {
        Provider& p = provider();
        // A second call in the process fails harmlessly: the result is ignored.
        (void)p.coInitializeSecurity();

        std::unique_ptr<Locator> locator;
        HRESULT hr = p.createLocator(locator);
        if (failed(hr) || !locator) {
            // A success code with no locator is logged as kPointer. The absent platform provider
            // fails here, giving -10.
            accessLog("[ERROR] CoCreateInstance() : %lx", hex(failed(hr) ? hr : kPointer));
            return -10;
        }
        std::unique_ptr<Services> connection;
        hr = locator->connectServer(kNamespace, connection);
        if (failed(hr) || !connection) {
            accessLog("[ERROR] ConnectServer() : %lx", hex(failed(hr) ? hr : kPointer));
            return -11;
        }
        std::shared_ptr<ClassObject> classObject;
        hr = connection->getObject(kClassName, classObject);
        if (failed(hr) || !classObject) {
            accessLog("[ERROR] GetObject() : %lx", hex(failed(hr) ? hr : kPointer));
            return -12;
        }
        // The class object outlives the returned handle; createParameter uses it for the next
        // request, and a later successful search replaces it.
        transportState().classObject = std::move(classObject);
        *services = new PorticoWmiServices{std::move(connection)};
        return 0;
    } catch (...) {
        return -10;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getInstanceName(PorticoWmiServices** services, PorticoBstr* path)
try {
    Services* connection = servicesOf(services);
    if (!connection || !path)
        return -13;
    *path = nullptr;
    try {
        std::unique_ptr<Enumerator> enumerator;
        HRESULT hr =
            connection->execQuery("WQL", std::string("SELECT * FROM ") + kClassName, kQueryFlags, enumerator);
        if (failed(hr) || !enumerator) {
            accessLog("[ERROR] ExecQuery() : %lx", hex(failed(hr) ? hr : kPointer));
            return -13;
        }
        std::unique_ptr<Object> instance;
        // Only the first instance is used; an empty enumeration returns kFalse with no object and
        // ends up as -20.
        hr = enumerator->next(instance);
        if (failed(hr) || !instance) {
            accessLog("[ERROR] pEnumerator->Next() : %lx", hex(hr));
            return -20;
        }
        Value name;
        hr = instance->get("InstanceName", name);
        if (failed(hr) || name.type != Value::Type::Text) {
            accessLog("[ERROR] pClassInstance->Get() : %lx", hex(failed(hr) ? hr : kTypeMismatch));
            return -21;
        }
        const std::string full = instancePath(name.text);
        // The caller owns this copy and must free it with free, as wmiRoute does.
        char* copy = static_cast<char*>(std::malloc(full.size() + 1));
        if (!copy)
            return -21;
        std::memcpy(copy, full.c_str(), full.size() + 1);
        *path = copy;
        return 0;
    } catch (...) {
        return -13;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t createParameter(const uint8_t* request, uint32_t requestLength)
try {
    // In-parameters left by an earlier request are dropped first, so none can carry into this one.
    transportState().inParameters.reset();
    if (!request || requestLength < 2)
        return -17;
    try {
        // Needs the class object stored by a successful searchMSIpmiDriver, and fails with -16
        // without it.
        if (!transportState().classObject) {
            accessLog("[ERROR] GetMethod() : %lx", hex(kPointer));
            return -16;
        }
        HRESULT hr = transportState().classObject->getMethod(kMethodName, transportState().inParameters);
        if (failed(hr) || !transportState().inParameters) {
            accessLog("[ERROR] GetMethod() : %lx", hex(failed(hr) ? hr : kPointer));
            return -16;
        }
        const uint32_t dataLength = requestLength - 2;
        const uint32_t padded = (dataLength + 3) / 4 * 4;
        const auto put = [](const char* name, const Value& value) {
            HRESULT r = transportState().inParameters->put(name, value);
            if (failed(r))
                accessLog("[ERROR] CreateParameter Put() : %lx", hex(r));
            return r;
        };
        // The LUN bits of the request are not passed.
        if (failed(put("NetworkFunction", Value::makeUI1(static_cast<uint8_t>(request[0] >> 2)))) ||
            failed(put("Lun", Value::makeUI1(0))) ||
            failed(put("ResponderAddress", Value::makeUI1(kResponderAddress))) ||
            failed(put("Command", Value::makeUI1(request[1]))) ||
            failed(put("RequestDataSize", Value::makeI4(static_cast<int32_t>(dataLength)))))
            return -17;
        // With requestLength 7, RequestDataSize is 5 and DataSize is 28, the padded data plus the
        // 20 trailer bytes.
        hr = transportState().inParameters->put(
            "DataSize", Value::makeI4(static_cast<int32_t>(padded + sizeof kDataTrailer)));
        if (failed(hr))
            return hr;
        if (failed(put("Data", Value::makeBytes(dataParameter(request, requestLength)))))
            return -17;
        return 0;
    } catch (...) {
        return -17;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t executionIpmiCommand(PorticoVariant** responseData, PorticoWmiServices** services,
                                            PorticoBstr path)
try {
    Services* connection = servicesOf(services);
    if (!responseData || !connection || !path) {
        transportState().inParameters.reset();
        return -18;
    }
    *responseData = nullptr;
    try {
        // Moving the in-parameters out means each set is used by one call only, even when the call
        // fails.
        std::unique_ptr<Object> inParameters = std::move(transportState().inParameters);
        std::unique_ptr<Object> outParameters;
        HRESULT hr = connection->execMethod(path, kMethodName, 0, inParameters.get(), outParameters);
        if (failed(hr) || !outParameters) {
            accessLog("[ERROR] ExecMethod() : %lx", hex(failed(hr) ? hr : kPointer));
            return -18;
        }
        // A completion code that cannot be read must not leave the previous
        // request's code in place: the call fails as an unreadable response.
        Value code;
        hr = outParameters->get("CompletionCode", code);
        if (failed(hr) || (code.type != Value::Type::UI1 && code.type != Value::Type::I4)) {
            accessLog("[ERROR] ExecMethod Get() : %lx", hex(failed(hr) ? hr : kTypeMismatch));
            return -19;
        }
        // An I4 completion code keeps only its low byte.
        transportState().lastCompletionCode =
            code.type == Value::Type::UI1 ? code.ui1 : static_cast<uint8_t>(code.i4);
        Value data;
        hr = outParameters->get("ResponseData", data);
        if (failed(hr) || data.type != Value::Type::ByteArray) {
            accessLog("[ERROR] ExecMethod Get() : %lx", hex(failed(hr) ? hr : kTypeMismatch));
            return -19;
        }
        *responseData = new PorticoVariant{std::move(data)};
        return 0;
    } catch (...) {
        return -19;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t bmc_Access2(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                                   uint32_t capacity, uint32_t* responseLength, PorticoWmiServices** services,
                                   PorticoBstr path)
try {
    if (!response || !responseLength)
        return 1;
    // A failed parameter build returns 1, not the negative code of createParameter.
    if (createParameter(request, requestLength) != 0) {
        transportState().inParameters.reset();
        return 1;
    }
    PorticoVariant* received = nullptr;
    const int32_t result = executionIpmiCommand(&received, services, path);
    if (result != 0)
        return result;
    std::unique_ptr<PorticoVariant> owned(received);
    // Byte 0 and 1 from the request, the elements of "ResponseData" from
    // byte 2 on (it starts with the completion code), never past capacity.
    const std::vector<uint8_t>& bytes = owned->value.bytes;
    // With 4 response bytes and capacity 10, total and kept are 6; with capacity 4, kept is 4 and
    // the last two bytes are dropped.
    const size_t total = bytes.size() + 2;
    const size_t kept = std::min<size_t>(total, capacity);
    if (kept > 0)
        response[0] = request[0];
    if (kept > 1)
        response[1] = request[1];
    for (size_t i = 2; i < kept; ++i)
        response[i] = bytes[i - 2];
    // Byte 2 is overwritten with the stored completion code whenever capacity exceeds 2, even when
    // kept is 2.
    if (capacity > 2)
        response[2] = transportState().lastCompletionCode;
    *responseLength = static_cast<uint32_t>(kept);
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t msIpmiAccess(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                                    uint32_t capacity, uint32_t* responseLength,
                                    PorticoWmiServices** services, PorticoBstr path)
try {
    // Passes every argument and the result straight through to bmc_Access2.
    return bmc_Access2(request, requestLength, response, capacity, responseLength, services, path);
}
CORVANE_BOUNDARY(-1)

}  // extern "C"
