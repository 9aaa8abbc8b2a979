// The core library's logger for exceptions stopped at the C boundary.
#include "command/command_internal.h"
#include "host/boundary.h"

void corvaneBoundaryLog(const char* function, int line, const char* what) noexcept
{
    try {
        ::corvane::writeLogf(function, line, "exception stopped at the library boundary: %s", what);
    } catch (...) {
        // Nothing more can be told when the log itself fails.
    }
}
