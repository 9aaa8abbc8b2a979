// The installer library links nothing of the system and has no log: an
// exception stopped at its C boundary is reported on standard error, which
// the installer keeps.
#include <cstdio>

#include "host/boundary.h"

void corvaneBoundaryLog(const char* function, int line, const char* what) noexcept
{
    std::fprintf(stderr, "corvanesetup: %s(%d): exception stopped at the library boundary: %s\n", function,
                 line, what);
}
