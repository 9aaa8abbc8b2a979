#pragma once
// The access log of the transport and system-information libraries: only
// when the registry value "DebugMode" is exactly "1", lines of the local time
// ("%c"), " : " and the message are appended to
// PathName + "/logs/BMC_Access.txt".
#include <cstdarg>
#include <ctime>
#include <string>

#include "host/export.h"

namespace host {

// Reads "DebugMode" from the registry store and the installation folder
// (installFolder of host/registry.h); empty when logging is off or the
// folder cannot be read.
CORVANE_EXPORT std::string accessLogPathFromRegistry();

// Appends one line to `path` (nothing when empty), opened and closed per line.
CORVANE_EXPORT void appendAccessLogLine(const std::string& path, const std::string& message);

// appendAccessLogLine of a printf-style message, formatted into at most 1023
// bytes (a longer one is cut); nothing is formatted when `path` is empty.
CORVANE_EXPORT void appendAccessLogLineV(const std::string& path, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Formats the local time of the process clock with strftime.
CORVANE_EXPORT std::string formatLocalTime(const char* format);
// Formats `when` as local time with strftime.
CORVANE_EXPORT std::string formatLocalTime(const char* format, std::time_t when);

}  // namespace host
