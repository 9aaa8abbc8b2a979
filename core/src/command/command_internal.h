#pragma once
// Internal operations of the command core, shared by every source of the core
// library (not exported).
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <span>

namespace corvane {

// The command record every core function fills before a request.
struct IpmiCommand {
    const uint8_t* request = nullptr;  // netfn<<2|LUN, command, data
    uint8_t* response = nullptr;       // at least kResponseCapacity bytes
    uint8_t requestLength = 0;
    uint8_t responseLength = 0;        // out: bytes received
};

constexpr uint32_t kResponseCapacity = 127;

// One serialised request with retries; 0 success, -1 failure.
int bmcCommand(IpmiCommand* command);
// The request itself under the machine-wide mutex "ASyncMutexForIpmiCommand".
int _ipmiAccess(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                uint32_t capacity, uint32_t* received);
// One bridged request to the Node Manager; response left in ipmbResponse().
int _ipmbAccess(IpmiCommand* command);

// bmcCommand of `request` (at most 255 bytes) with `response` zeroed first:
// bytes past the received ones read as 0. 0 or -1; `received` is the length.
int bmcRequest(std::span<const uint8_t> request, std::span<uint8_t, kResponseCapacity> response,
               uint8_t& received);

// The module pattern of a set operation. On the two-module series the
// operation runs on each alive module in turn (module 0, then 1; modules that
// did not answer the last checkBmcModules are skipped) with that module
// selected; a module whose run fails (-1) is marked in the error mask
// (getErrorBmcMod); the selection is cleared afterwards. On other device
// kinds the operation runs once without module selection. The result is -1
// when any run failed or no module was alive, else 1 when any run found the
// BMC busy, else 0. The caller sends the configuration-written notice
// (setCorvaneFlag) afterwards where its section needs one.
int runOnModules(const std::function<int()>& operation);

// The module the next request goes to: the selected one, else the common
// module of the two-module series; -1 for the one BMC of other device kinds.
int32_t targetBmcModule();

// Bridging target and the shared buffer of the last bridged response.
extern uint8_t g_ipmb_slave_address;
extern uint8_t g_ipmb_channel;
uint8_t* ipmbResponse();  // 127 bytes

// Log of the core library.
void writeLog(const char* function, int line, const char* message);
void writeLogf(const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void putDataLog(const uint8_t* bytes, uint32_t length, int direction);
void setDataLogEnabled(bool enabled);

// Waits of the command core (the virtual clock records them in tests).
constexpr uint32_t kBusyWaitMs = 1000;      // after a 0xC0 answer
constexpr uint32_t kIpmbWaitMs = 50;        // before Get Message
constexpr int kCommandAttempts = 10;

// Forgets module selection, error record, error mask and log state (tests).
void resetCommandState();

} // namespace corvane

// One log line under the calling function's name and source line.
#define CORE_LOG(...) ::corvane::writeLogf(__func__, __LINE__, __VA_ARGS__)
// The entry banner: "***** name() *****".
#define CORE_LOG_BANNER() ::corvane::writeLogf(__func__, __LINE__, "***** %s() *****", __func__)
