// The command core: every request of the core library, serialised across the
// machine by the named mutex "ASyncMutexForIpmiCommand", with the retry rules
// per completion code, the error record, the module selection of the
// two-module series and IPMB bridging to the Node Manager. Its state (error
// record, module selection and error mask, bridging target and the last
// bridged answer) lives in common/core_state.h.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "host/clock.h"
#include "host/named_mutex.h"
#include "portico/portico.h"

namespace corvane {

namespace {

constexpr const char* kIpmiMutexName = "ASyncMutexForIpmiCommand";
constexpr uint8_t kCcSuccess = 0x00;
constexpr uint8_t kCcNodeBusy = 0xC0;
constexpr uint8_t kCcD5 = 0xD5;
constexpr uint8_t kCcNoMessage = 0x80;
constexpr uint8_t kShortResponseCode = 0x0F;
constexpr uint8_t kBridgedSeqLun = 0xA8;
// The sequence/LUN byte of a bridged answer (response byte 7) in the Get
// Message data.
constexpr size_t kBridgedSeqLunIndex = 4;

// The machine-wide IPMI mutex, opened once per process: opening its lock
// file for every request cost more than the request itself on the kernel
// driver. Threads of this process queue on `threads` first (one NamedMutex
// object belongs to one thread at a time); processes queue on the lock file.
// The lock file is opened again when CORVANE_LOCK_DIR names another folder.
struct ProcessIpmiMutex {
    std::recursive_mutex threads;
    std::unique_ptr<host::NamedMutex> mutex;
    std::string folderSetting;
};

ProcessIpmiMutex& processIpmiMutex()
{
    static ProcessIpmiMutex* const shared = new ProcessIpmiMutex;  // never destroyed: used until exit
    return *shared;
}

// Holds the machine-wide IPMI mutex for its lifetime.
class IpmiLock {
public:
    IpmiLock() : shared_(processIpmiMutex()), threads_(shared_.threads)
    {
        const char* setting = std::getenv("CORVANE_LOCK_DIR");
        const std::string folderSetting = setting ? setting : "";
        if (!shared_.mutex || folderSetting != shared_.folderSetting) {
            shared_.mutex = host::NamedMutex::create(kIpmiMutexName);
            shared_.folderSetting = folderSetting;
        }
        held_ = shared_.mutex && shared_.mutex->wait() == host::WaitResult::Acquired;
    }
    ~IpmiLock()
    {
        if (held_)
            shared_.mutex->release();
    }
    IpmiLock(const IpmiLock&) = delete;
    IpmiLock& operator=(const IpmiLock&) = delete;
    bool held() const { return held_; }

private:
    ProcessIpmiMutex& shared_;
    std::lock_guard<std::recursive_mutex> threads_;
    bool held_ = false;
};

uint32_t requestCode()
{
    const int32_t module = targetBmcModule();
    if (module == 0)
        return IOCTL_IPMI_REQUEST_MODULE0;
    if (module == 1)
        return IOCTL_IPMI_REQUEST_MODULE1;
    return IOCTL_IPMI_REQUEST;
}

// 0xD5 ends the request at once (no error record) for a 5-byte request that
// is an application request, a command 0x40, or has data byte 0x01 first.
bool endsOnD5(const uint8_t* request, uint32_t length)
{
    return length == 5 && (request[0] == 0x18 || request[1] == 0x40 || request[2] == 0x01);
}

// The data bytes of the request into the error record, at most 16; the
// bytes a SecretScope marks are kept as zeros.
void recordRequestData(const uint8_t* request, uint32_t requestLength)
{
    const uint32_t dataLength = std::min<uint32_t>(requestLength - 2, 16);
    const size_t secretFrom = SecretScope::secretFrom(0);
    for (uint32_t i = 0; i < dataLength; ++i)
        g_agent_last_error[4 + i] = 2 + i >= secretFrom ? 0 : request[2 + i];
}

}  // namespace

int32_t targetBmcModule()
{
    return g_bmc_mod != -1 ? g_bmc_mod : g_common_bmc_mod;
}

int bmcCommand(IpmiCommand* command)
{
    if (!command || !command->request || !command->response)
        return -1;
    uint32_t received = 0;
    const int result = _ipmiAccess(command->request, command->requestLength, command->response,
                                   kResponseCapacity, &received);
    command->responseLength = static_cast<uint8_t>(received);
    return result;
}

int _ipmiAccess(const uint8_t* request, uint32_t requestLength, uint8_t* response, uint32_t capacity,
                uint32_t* received)
{
    if (!request || requestLength < 2 || !response || capacity == 0 || !received)
        return -1;
    *received = 0;
    IpmiLock lock;
    if (!lock.held()) {
        CORE_LOG("CreateMutex error.");
        return -1;
    }
    int result = -1;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        putDataLog(request, requestLength, 0);
        recordRequestData(request, requestLength);

        *received = 0;
        const int32_t status =
            ipmiAccess(requestCode(), request, requestLength, response, capacity, received);
        putDataLog(response, *received, 1);
        if (status != 0) {
            CORE_LOG("ipmiAccess error : %d", status);
            result = -1;
            break;
        }
        if (*received < 3) {
            setAgentLastError(AGENT_ERROR_SHORT_RESPONSE, request[0], request[1], kShortResponseCode);
            CORE_LOG("Response size is invalid : %u", *received);
            result = -1;
            break;
        }
        const uint8_t code = response[2];
        if (code == kCcSuccess) {
            result = 0;
            break;
        }
        if (code == kCcNodeBusy) {
            // Every busy answer costs 1000 ms, the tenth too.
            host::clock().sleepMs(kBusyWaitMs);
            if (attempt + 1 < kCommandAttempts)
                continue;
            // Ten busy answers in a row are a failure, not a success.
            setAgentLastError(AGENT_ERROR_COMPLETION_CODE, request[0], request[1], code);
            CORE_LOG("node busy retry over CC:[%X]", code);
            result = -1;
            break;
        }
        if (code == kCcD5 && endsOnD5(request, requestLength)) {
            result = -1;
            break;
        }
        setAgentLastError(AGENT_ERROR_COMPLETION_CODE, request[0], request[1], code);
        result = -1;
        writeLogf("_ipmiAccess", __LINE__, "retry!!! CC:[%X] count:[%d]", code, attempt);
    }
    return result;
}

int _ipmbAccess(IpmiCommand* command)
{
    if (!command || !command->request || command->requestLength < 2)
        return -1;
    int result = -1;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        CORE_LOG("_ipmbAccess()");
        putDataLog(command->request, command->requestLength, 0);

        uint8_t flags = 0;
        if (get_GetMessageFlag(&flags) != 0 || clear_MessageFlag(&flags) != 0)
            return -1;

        int32_t sent;
        {
            // Send Message goes straight to the transport: it is sent under
            // the machine-wide lock like every other request.
            IpmiLock lock;
            if (!lock.held()) {
                CORE_LOG("CreateMutex error.");
                return -1;
            }
            sent = ipmbAccess_SendMsg(command->request, command->requestLength, g_ipmb_slave_address,
                                      g_ipmb_channel);
        }
        if (sent == -1)
            return -1;
        if (sent != 0) {
            result = sent;
            continue;
        }

        host::clock().sleepMs(kIpmbWaitMs);
        const uint8_t getMessage[2] = {0x18, 0x33};
        sendRequest(getMessage, g_ipmb_response);
        // No message (0x80), an answer too short to hold the bridged
        // completion code, or the answer to another sequence number: the
        // attempt failed.
        const std::optional<uint8_t> bridged = bridgedCompletionCode();  // empty unless whole
        if (!bridged || (*g_ipmb_response.data())[kBridgedSeqLunIndex] != kBridgedSeqLun) {
            result = -1;
            continue;
        }
        if (*bridged != kCcSuccess && *bridged != kCcNoMessage) {
            result = 0;
            continue;
        }
        if (get_GetMessageFlag(&flags) != 0 || clear_MessageFlag(&flags) != 0)
            return -1;
        CORE_LOG("_ipmbAccess() OK");
        return 0;
    }
    return result;
}

int runOnModules(const std::function<int()>& operation)
{
    if (g_device_kind != CORVANE_KIND_DYAD)
        return operation();
    setErrorBmcMod(-1);
    int result = 0;
    bool ran = false;
    for (int module = 0; module < 2; ++module) {
        if (isBmcActive(module) != 0)
            continue;
        ran = true;
        setBmcModule(module);
        const int status = operation();
        if (status == -1) {
            setErrorBmcMod(module);
            result = -1;
        } else if (status != 0 && result == 0) {
            result = status;
        }
    }
    clearBmcModule();
    if (!ran) {
        CORE_LOG("no CPU/IO module is active");
        return -1;
    }
    return result;
}

}  // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_EXPORT void setAgentLastError(uint8_t kind, uint8_t netfnLun, uint8_t command, uint8_t completionCode)
try {
    g_agent_last_error[0] = kind;
    g_agent_last_error[1] = netfnLun;
    g_agent_last_error[2] = command;
    g_agent_last_error[3] = completionCode;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void getAgentLastError(uint8_t* buffer)
try {
    if (buffer)
        std::memcpy(buffer, g_agent_last_error.data(), g_agent_last_error.size());
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void setErrorBmcMod(int32_t module)
try {
    if (module == -1)
        g_error_bmc_mod = 0;
    else if (module == 0 || module == 1)
        g_error_bmc_mod |= 1 << module;
    else
        CORE_LOG("setErrorBmcMod invalid argument : %d", module);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t getErrorBmcMod(void)
try {
    const int32_t result = g_error_bmc_mod - 1;
    g_error_bmc_mod = 0;
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void setBmcModule(int32_t module)
try {
    if (module < -1 || module > 1) {
        CORE_LOG("setBmcModule invalid argument : %d", module);
        return;
    }
    g_bmc_mod = module;
    CORE_LOG("setBmcModule : %d", module);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void clearBmcModule(void)
try {
    setBmcModule(-1);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t isBmcActive(int32_t module)
try {
    return module != 0 ? g_bmc_active[1] : g_bmc_active[0];
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void checkBmcModules(int32_t* module0, int32_t* module1)
try {
    CORE_LOG_BANNER();
    g_common_bmc_mod = -1;
    for (int module = 0; module < 2; ++module) {
        setBmcModule(module);
        // A module is alive when it gives a whole Get Device ID answer.
        Response deviceId;
        requestDeviceId(deviceId);
        g_bmc_active[module] = deviceIdData(deviceId) ? 0 : -1;
        if (g_bmc_active[module] != 0)
            CORE_LOG("module %d : Get Device ID error", module);
    }
    if (g_bmc_active[0] == 0 && g_bmc_active[1] == 0) {
        setBmcModule(0);
        const uint8_t commonModule[2] = {0xF0, 0x17};
        Response response;
        sendRequest(commonModule, response);
        if (const auto data = response.data(1))
            g_common_bmc_mod = (*data)[0] == 1 ? 0 : 1;
        else
            g_bmc_active[0] = -1;
    }
    if (g_common_bmc_mod == -1) {
        if (g_bmc_active[0] == 0)
            g_common_bmc_mod = 0;
        else if (g_bmc_active[1] == 0)
            g_common_bmc_mod = 1;
    }
    if (module0)
        *module0 = g_bmc_active[0];
    if (module1)
        *module1 = g_bmc_active[1];
    CORE_LOG("g_common_bmc_mod is %d", g_common_bmc_mod);
    clearBmcModule();
}
CORVANE_BOUNDARY_VOID

}  // extern "C"
