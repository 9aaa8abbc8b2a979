// The access log of the transport and system-information libraries.
#include "host/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host/clock.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "host/unique_fd.h"

namespace host {

namespace {
// "DebugMode" is read into a buffer of this size; a longer value is refused.
constexpr size_t kValueBufferSize = 260;
// The longest access log path kept.
constexpr size_t kMaxAccessLogPath = 1024;
// The buffer a formatted access log message is made in.
constexpr size_t kMaxAccessLogMessage = 1024;
}  // namespace

std::string accessLogPathFromRegistry()
{
    RegistryStore store = registry();
    std::array<char, kValueBufferSize> debugMode{};
    if (store.readString(kCorvaneKey, "DebugMode", debugMode) != RegStatus::Ok)
        return {};
    if (std::string_view(debugMode.data()) != "1")
        return {};
    std::string folder;
    if (installFolder(folder) != RegStatus::Ok)
        return {};
    std::string path = joinPath(joinPath(folder, "logs"), "BMC_Access.txt");
    if (path.size() > kMaxAccessLogPath)
        return {};
    return path;
}

std::string formatLocalTime(const char* format)
{
    return formatLocalTime(format, clock().wallTime());
}

std::string formatLocalTime(const char* format, std::time_t when)
{
    std::tm local{};
    if (!format || !localtime_r(&when, &local))
        return {};
    std::array<char, 256> buf{};
    size_t n = std::strftime(buf.data(), buf.size(), format, &local);
    return std::string(buf.data(), n);
}

void appendAccessLogLine(const std::string& path, const std::string& message)
{
    if (path.empty())
        return;
    const std::string line = formatLocalTime("%c") + " : " + message + "\n";
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd)
        return;  // the log is best effort: a missing folder loses the line
    // One write per line, so that lines of several processes do not mix.
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<size_t>(n);
    }
}

void appendAccessLogLineV(const std::string& path, const char* format, va_list args)
{
    if (path.empty() || format == nullptr)
        return;
    std::array<char, kMaxAccessLogMessage> message{};
    std::vsnprintf(message.data(), message.size(), format, args);
    appendAccessLogLine(path, message.data());
}

}  // namespace host
