// The access log of Verscope: lines go to PathName + "/logs/BMC_Access.txt"
// only while the registry value "DebugMode" is "1" (read for every line, so a
// change of the switch takes effect at once).
#include <cstdarg>

#include "host/log.h"
#include "verscope_internal.h"

namespace verscope {

void accessLog(const char* format, ...)
{
    const std::string path = host::accessLogPathFromRegistry();
    va_list args;
    va_start(args, format);
    host::appendAccessLogLineV(path, format, args);
    va_end(args);
}

} // namespace verscope
