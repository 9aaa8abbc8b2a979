// The transport's logger for exceptions stopped at the C boundary: the access
// log, like every other transport failure.
#include "host/boundary.h"
#include "transport_internal.h"

void corvaneBoundaryLog(const char* function, int line, const char* what) noexcept
{
    try {
        ::portico::accessLog("%s(%d) : exception stopped at the library boundary: %s", function, line, what);
    } catch (...) {
        // Nothing more can be told when the log itself fails.
    }
}
