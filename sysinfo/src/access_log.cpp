// The access log of Verscope: lines go to PathName + "/logs/BMC_Access.txt"
// only while the registry value "DebugMode" is "1" (read for every line, so a
// change of the switch takes effect at once).
#include <cstdio>

#include "host/log.h"
#include "verscope_internal.h"

namespace verscope {

void accessLog(const char* format, ...)
{
    const std::string path = host::accessLogPathFromRegistry();
    if (path.empty()) {
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    host::appendAccessLogLine(path, message);
}

} // namespace verscope
