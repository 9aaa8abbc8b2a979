// Verscope's logger for exceptions stopped at the C boundary: its access log.
#include "host/boundary.h"
#include "verscope_internal.h"

void corvaneBoundaryLog(const char* function, int line, const char* what) noexcept
{
    try {
        ::verscope::accessLog("%s(%d) : exception stopped at the library boundary: %s", function, line, what);
    } catch (...) {
        // Nothing more can be told when the log itself fails.
    }
}
