// The core library's log: "%Y/%m/%d %H:%M:%S : function(line) : message"
// lines appended to the file set by setLogFilePath, rotated at 10000 lines to
// a copy with ".old" appended. The file stays open between lines (opening and
// closing it per line cost more than a request to the kernel driver): each
// line is one append write, so lines of several processes do not mix, and the
// path is looked up for every line so that a log removed or replaced by
// someone else is followed. Its state
// (common/core_state.h) is read and written under logMutex(): lines may come
// from the program's user-interface thread and its worker.
//
// Secrets never reach it: what a SecretScope marks is dumped as "**" and a
// secret document piece as its length only; Set User Password always hides
// its password bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/command.h"
#include "host/boundary.h"
#include "host/clock.h"
#include "host/log.h"
#include "host/unique_fd.h"

namespace corvane {
namespace {

constexpr int kRotateLines = 10000;
constexpr size_t kMaxMessage = 2048;
constexpr int kCopyPiece = 300;

// The secret bytes of the dumps of this thread (SecretScope).
thread_local size_t t_secretRequestFrom = SecretScope::kNothing;
thread_local size_t t_secretAnswerFrom = SecretScope::kNothing;
thread_local int t_secretScopes = 0;

// Set User Password (netfn 0x06, command 0x47) carries a password from
// request byte 4 on.
size_t knownSecretFrom(const uint8_t* bytes, uint32_t length, int direction)
{
    const bool password =
        direction == 0 && bytes && length > 4 && (bytes[0] >> 2) == 0x06 && bytes[1] == 0x47;
    return password ? 4 : SecretScope::kNothing;
}

// The open log file, under logMutex().
struct OpenLog {
    host::UniqueFd fd;
    std::string path;  // what fd was opened for
    dev_t device = 0;  // the file fd writes to
    ino_t inode = 0;
    std::time_t stampedAt = -1;
    std::string stampText;

    // True when fd is open on `wanted` and the path still names the file fd
    // writes to (a log removed or replaced by someone else is followed).
    bool current(const char* wanted) const
    {
        if (!fd || path != wanted)
            return false;
        struct stat byPath {};
        return ::stat(wanted, &byPath) == 0 && byPath.st_dev == device && byPath.st_ino == inode;
    }

    bool reopen(const char* wanted, int extraFlags)
    {
        fd.reset(::open(wanted, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | extraFlags, 0666));
        path = wanted;
        struct stat opened {};
        if (fd && ::fstat(fd.get(), &opened) != 0)
            fd.reset();
        device = opened.st_dev;
        inode = opened.st_ino;
        return static_cast<bool>(fd);
    }

    void append(const std::string& line)
    {
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;  // the log is best effort: a full disc loses the line
            done += static_cast<size_t>(n);
        }
    }

    // The time text of `now`, formatted once per second.
    const std::string& stamp(std::time_t now)
    {
        if (now != stampedAt) {
            stampText.clear();
            try {
                stampText = host::formatLocalTime("%Y/%m/%d %H:%M:%S", now);
            } catch (...) {
            }
            stampedAt = now;
        }
        return stampText;
    }
};

OpenLog& openLog()
{
    static OpenLog* const log = new OpenLog;  // never destroyed: lines may come until exit
    return *log;
}

int backupLogLocked()
{
    std::FILE* in = std::fopen(g_log_file_path, "r");
    if (!in)
        return -1;
    const std::string oldPath = std::string(g_log_file_path) + ".old";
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
    g_log_line_count = 0;
    return 0;
}

}  // namespace

SecretScope::SecretScope(size_t requestFrom, size_t answerFrom)
    : previousRequestFrom_(t_secretRequestFrom), previousAnswerFrom_(t_secretAnswerFrom)
{
    t_secretRequestFrom = std::min(t_secretRequestFrom, requestFrom);
    t_secretAnswerFrom = std::min(t_secretAnswerFrom, answerFrom);
    ++t_secretScopes;
}

SecretScope::~SecretScope()
{
    t_secretRequestFrom = previousRequestFrom_;
    t_secretAnswerFrom = previousAnswerFrom_;
    --t_secretScopes;
}

bool SecretScope::active()
{
    return t_secretScopes > 0;
}

size_t SecretScope::secretFrom(int direction)
{
    return direction == 0 ? t_secretRequestFrom : t_secretAnswerFrom;
}

void writeLog(const char* function, int line, const char* message)
{
    std::lock_guard lock(logMutex());
    if (g_log_file_path[0] == '\0')
        return;
    OpenLog& log = openLog();
    const std::time_t now = host::clock().wallTime();
    if (g_log_line_count >= kRotateLines) {
        backupLogLocked();
        // A fresh file starts the count again, even when the copy failed.
        if (log.reopen(g_log_file_path, O_TRUNC))
            g_log_line_count = 0;
    } else if (!log.current(g_log_file_path)) {
        log.reopen(g_log_file_path, 0);
    }
    if (!log.fd)
        return;
    const std::string_view name = function ? function : "";
    const std::string_view body = std::string_view(message ? message : "").substr(0, kMaxMessage);
    std::string text;
    text.reserve(log.stamp(now).size() + name.size() + body.size() + 24);
    text.append(log.stamp(now))
        .append(" : ")
        .append(name)
        .append("(")
        .append(std::to_string(line))
        .append(") : ");
    text.append(body).append("\n");
    log.append(text);
    ++g_log_line_count;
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
    std::lock_guard lock(logMutex());
    if (!g_data_log_enabled || g_log_file_path[0] == '\0')
        return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = direction == 0 ? "    Input size  = " : "    Output size = ";
    text.reserve(text.size() + 5 + 3 * size_t{length});
    const auto appendHex = [&text](uint8_t value) {
        text += kHex[value >> 4];
        text += kHex[value & 0x0F];
        text += ' ';
    };
    appendHex(static_cast<uint8_t>(length & 0xFFu));
    text += ": ";
    const size_t secretFrom =
        std::min(SecretScope::secretFrom(direction), knownSecretFrom(bytes, length, direction));
    for (uint32_t i = 0; bytes && i < length; ++i) {
        if (i >= secretFrom)
            text += "** ";
        else
            appendHex(bytes[i]);
    }
    writeLog("putDataLog", __LINE__, text.c_str());
}

void setDataLogEnabled(bool enabled)
{
    std::lock_guard lock(logMutex());
    g_data_log_enabled = enabled;
}

void logDocumentPiece(const char* function, int line, std::string_view piece)
{
    if (SecretScope::active()) {
        writeLogf(function, line, "<secret: %zu bytes>", piece.size());
        return;
    }
    writeLogf(function, line, "%.*s", static_cast<int>(std::min(piece.size(), kMaxMessage)), piece.data());
}

}  // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_EXPORT int32_t getLineCount(const char* path)
try {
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
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setLogFilePath(const char* path)
try {
    // A path that does not fit is refused, not cut.
    if (!path || std::strlen(path) > kMaxLogPath) {
        CORE_LOG("setLogFilePath invalid path");
        return -1;
    }
    const int32_t lines = getLineCount(path);
    std::lock_guard lock(logMutex());
    std::snprintf(g_log_file_path, sizeof g_log_file_path, "%s", path);
    g_log_line_count = lines;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t backup_log(void)
try {
    std::lock_guard lock(logMutex());
    return backupLogLocked();
}
CORVANE_BOUNDARY(-1)

}  // extern "C"
