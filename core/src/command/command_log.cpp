// The core library's log: "%Y/%m/%d %H:%M:%S : function(line) : message"
// lines appended to the file set by setLogFilePath, opened and closed per
// line, rotated at 10000 lines to a copy with ".old" appended.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "command/command_internal.h"
#include "corvane/command.h"
#include "host/log.h"

namespace corvane {
namespace {

constexpr size_t kMaxLogPath = 256;
constexpr int kRotateLines = 10000;
constexpr size_t kMaxMessage = 2048;
constexpr int kCopyPiece = 300;

// Log state of the process: the path (empty until setLogFilePath), the
// number of lines in the file, and whether requests are dumped.
struct LogState {
    char path[kMaxLogPath + 1] = {};
    int lineCount = 0;
    bool dataLogEnabled = false;
};

LogState g_log;
// Lines may come from the program's user-interface thread and its worker.
std::recursive_mutex g_logMutex;

int backupLogLocked()
{
    std::FILE* in = std::fopen(g_log.path, "r");
    if (!in)
        return -1;
    const std::string oldPath = std::string(g_log.path) + ".old";
    std::FILE* out = std::fopen(oldPath.c_str(), "w");
    if (!out) {
        std::fclose(in);
        return -1;
    }
    char piece[kCopyPiece];
    while (std::fgets(piece, sizeof piece, in))
        std::fputs(piece, out);
    std::fclose(out);
    std::fclose(in);
    g_log.lineCount = 0;
    return 0;
}

} // namespace

void writeLog(const char* function, int line, const char* message)
{
    std::lock_guard lock(g_logMutex);
    if (g_log.path[0] == '\0')
        return;
    std::FILE* file = nullptr;
    if (g_log.lineCount >= kRotateLines) {
        backupLogLocked();
        file = std::fopen(g_log.path, "w");
        // A fresh file starts the count again, even when the copy failed.
        if (file)
            g_log.lineCount = 0;
    } else {
        file = std::fopen(g_log.path, "a");
    }
    if (!file)
        return;
    std::string time;
    try {
        time = host::formatLocalTime("%Y/%m/%d %H:%M:%S");
    } catch (...) {
    }
    std::fprintf(file, "%s : %s(%d) : %.*s\n", time.c_str(), function ? function : "", line,
                 static_cast<int>(kMaxMessage), message ? message : "");
    std::fclose(file);
    ++g_log.lineCount;
}

void writeLogf(const char* function, int line, const char* format, ...)
{
    char message[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    writeLog(function, line, message);
}

void putDataLog(const uint8_t* bytes, uint32_t length, int direction)
{
    if (!g_log.dataLogEnabled)
        return;
    std::string text = direction == 0 ? "    Input size  = " : "    Output size = ";
    char piece[8];
    std::snprintf(piece, sizeof piece, "%02X : ", length & 0xFFu);
    text += piece;
    // Set User Password (netfn 0x06, command 0x47) carries a password from
    // request byte 4 on: those bytes never reach the log.
    const bool secret = direction == 0 && bytes && length > 4 && (bytes[0] >> 2) == 0x06 && bytes[1] == 0x47;
    for (uint32_t i = 0; bytes && i < length; ++i) {
        if (secret && i >= 4) {
            text += "** ";
            continue;
        }
        std::snprintf(piece, sizeof piece, "%02X ", bytes[i]);
        text += piece;
    }
    writeLog("putDataLog", __LINE__, text.c_str());
}

void setDataLogEnabled(bool enabled) { g_log.dataLogEnabled = enabled; }

void resetLogState()
{
    std::lock_guard lock(g_logMutex);
    g_log = LogState{};
}

} // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_EXPORT int32_t getLineCount(const char* path)
{
    if (!path)
        return 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    int32_t lines = 0;
    int last = '\n';
    char piece[kCopyPiece];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            if (piece[i] == '\n')
                ++lines;
        }
        last = piece[got - 1];
    }
    std::fclose(file);
    // A last line without its newline counts too.
    if (last != '\n')
        ++lines;
    return lines;
}

CORVANE_EXPORT int32_t setLogFilePath(const char* path)
{
    // A path that does not fit is refused, not cut.
    if (!path || std::strlen(path) > kMaxLogPath) {
        CORE_LOG("setLogFilePath invalid path");
        return -1;
    }
    const int32_t lines = getLineCount(path);
    std::lock_guard lock(g_logMutex);
    std::snprintf(g_log.path, sizeof g_log.path, "%s", path);
    g_log.lineCount = lines;
    return 0;
}

CORVANE_EXPORT int32_t backup_log(void)
{
    std::lock_guard lock(g_logMutex);
    return backupLogLocked();
}

} // extern "C"
