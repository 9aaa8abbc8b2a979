#pragma once
// Internal operations of the command core, shared by every source of the core
// library (not exported). Answers are read through command/response.h; the
// process-wide state lives in common/core_state.h.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "command/response.h"

namespace corvane {

// The command record every core function fills before a request.
struct IpmiCommand {
    const uint8_t* request = nullptr;  // netfn<<2|LUN, command, data
    uint8_t* response = nullptr;       // at least kResponseCapacity bytes
    uint8_t requestLength = 0;
    uint8_t responseLength = 0;  // out: bytes received
};

// One serialised request with retries; 0 success, -1 failure.
int bmcCommand(IpmiCommand* command);
// The request itself under the machine-wide mutex "ASyncMutexForIpmiCommand".
int _ipmiAccess(const uint8_t* request, uint32_t requestLength, uint8_t* response, uint32_t capacity,
                uint32_t* received);
// One bridged request to the controller at the bridging target; the answer
// is left in ipmbResponse() and read with bridgedData().
int _ipmbAccess(IpmiCommand* command);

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

// Log of the core library.
void writeLog(const char* function, int line, const char* message);
void writeLogf(const char* function, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void putDataLog(const uint8_t* bytes, uint32_t length, int direction);
void setDataLogEnabled(bool enabled);

// Marks what this thread moves and logs while the scope lives as secret:
// the dumps of requests and answers (putDataLog) show "**" for request bytes
// from `requestFrom` on and answer bytes from `answerFrom` on (the error
// record keeps zeros there), and document pieces (logDocumentPiece) show a
// mask instead of their text. The default covers every data byte. Scopes
// nest; while several live, each byte masked by any of them stays masked.
class SecretScope {
public:
    static constexpr size_t kNothing = SIZE_MAX;
    explicit SecretScope(size_t requestFrom = 2, size_t answerFrom = 3);
    ~SecretScope();
    SecretScope(const SecretScope&) = delete;
    SecretScope& operator=(const SecretScope&) = delete;

    // True while any scope lives in this thread.
    static bool active();
    // The first secret byte of a request (direction 0) or an answer
    // (direction 1) in this thread; kNothing when none is secret.
    static size_t secretFrom(int direction);

private:
    size_t previousRequestFrom_;
    size_t previousAnswerFrom_;
};

// A piece of a document for the log (a section writer's fragment): its text,
// or, while a SecretScope lives, "<secret: N bytes>" in its place.
void logDocumentPiece(const char* function, int line, std::string_view piece);

// Waits of the command core (the virtual clock records them in tests).
constexpr uint32_t kBusyWaitMs = 1000;  // after a 0xC0 answer
constexpr uint32_t kIpmbWaitMs = 50;    // before Get Message
constexpr int kCommandAttempts = 10;

}  // namespace corvane

// One log line under the calling function's name and source line.
#define CORE_LOG(...) ::corvane::writeLogf(__func__, __LINE__, __VA_ARGS__)
// The entry banner: "***** name() *****".
#define CORE_LOG_BANNER() ::corvane::writeLogf(__func__, __LINE__, "***** %s() *****", __func__)
// A document piece under the calling function's name (see logDocumentPiece).
#define CORE_LOG_PIECE(piece) ::corvane::logDocumentPiece(__func__, __LINE__, (piece))
