/*
 * Writes the program log one line at a time, reopening the file for each line and rotating it once
 * the tracked line count passes the limit. Until initialise runs, the relative default paths and a
 * count of zero apply. initialise points the paths below the installation folder and takes the
 * count from the existing file. One mutex guards the paths, the count and each write. APP_LOG
 * reaches write through writef and names the caller with logFunctionName.
 */
#include "startup/program_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "host/clock.h"
#include "host/registry.h"
#include "host/system_info.h"

namespace {

// With more than 9999 counted lines, the next write copies the log to the backup and starts the
// log anew.
constexpr int kRotateAfter = 9999;      // more lines than this: rotate
constexpr size_t kLineBuffer = 300;     // the counting buffer: a longer line counts as several
constexpr size_t kPathBuffer = 300;     // "PathName" buffer
constexpr size_t kMessageLimit = 2048;  // one formatted message

// Counts fgets reads of at most 299 characters, so a 700-character line counts as three; a missing
// log counts as zero.
int countLines(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    int count = 0;
    char buffer[kLineBuffer];
    while (std::fgets(buffer, sizeof(buffer), file) != nullptr) {
        ++count;
    }
    std::fclose(file);
    return count;
}

// Copies the log over its backup; false when either file does not open.
bool copyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
        std::fwrite(buffer, 1, n, out);
    }
    std::fclose(in);
    std::fclose(out);
    return true;
}

}  // namespace

ProgramLog& programLog()
{
    static ProgramLog log;
    return log;
}

void ProgramLog::initialise()
{
    std::string folder;
    host::installFolder(folder);  // empty when it cannot be read
    std::lock_guard lock(mutex_);
    if (folder.empty()) {
        logPath_ = "logs/Corvane.txt";
        backupPath_ = "logs/Corvane.bak";
    } else {
        logPath_ = host::joinPath(folder, "logs/Corvane.txt");
        backupPath_ = host::joinPath(folder, "logs/Corvane.bak");
    }
    // Taking the count from the existing file lets rotation include lines written by earlier runs.
    lineCount_ = countLines(logPath_);
}

int ProgramLog::write(const char* function, int line, const char* message)
{
    std::lock_guard lock(mutex_);
    FILE* file = nullptr;
    if (lineCount_ > kRotateAfter) {
        // The backup holds only the latest rotated log, and the rotation goes on even when the
        // copy fails.
        copyFile(logPath_, backupPath_);
        file = std::fopen(logPath_.c_str(), "w");
        // The line written now is not counted.
        lineCount_ = 0;
    } else {
        file = std::fopen(logPath_.c_str(), "a");
        ++lineCount_;
    }
    if (file == nullptr) {
        return 0;
    }
    const std::time_t now = host::clock().wallTime();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[kPathBuffer];
    std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", &local);
    // A null function or message is written as empty.
    std::fprintf(file, "%s : %s(%d) : %s\n", stamp, function != nullptr ? function : "", line,
                 message != nullptr ? message : "");
    std::fclose(file);
    return 0;
}

int ProgramLog::writef(const char* function, int line, const char* format, ...)
{
    char message[kMessageLimit];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters, and vsnprintf always ends the buffer with a
    // terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    return write(function, line, message);
}

std::string ProgramLog::logPath() const
{
    std::lock_guard lock(mutex_);
    return logPath_;
}

std::string ProgramLog::backupPath() const
{
    std::lock_guard lock(mutex_);
    return backupPath_;
}

int ProgramLog::lineCount() const
{
    std::lock_guard lock(mutex_);
    return lineCount_;
}

std::string logFunctionName(const char* prettyFunction)
{
    // "virtual bool CMainMenuDlg::OnInitDialog()" -> "CMainMenuDlg::OnInitDialog"
    std::string text = prettyFunction != nullptr ? prettyFunction : "";
    const size_t open = text.find('(');
    if (open != std::string::npos) {
        text.erase(open);
    }
    const size_t space = text.rfind(' ');
    if (space != std::string::npos) {
        text.erase(0, space + 1);
    }
    // For 'char *Foo::name()', the space cut leaves '*Foo::name'; this loop strips the '*'.
    while (!text.empty() && (text.front() == '*' || text.front() == '&')) {
        text.erase(0, 1);
    }
    return text;
}
