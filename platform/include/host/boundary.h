#pragma once
// The C boundary: no exception leaves an exported function.
//
// Every exported function's body is a function-try-block closed by one of the
// two macros below:
//
//   CORVANE_EXPORT int32_t getThing(Thing* out)
//   try {
//       ...
//   }
//   CORVANE_BOUNDARY(-1)
//
// An exception that reaches the boundary (an allocation that failed, a
// library call that threw) is logged by the library's own boundary logger and
// the function answers its failure result instead of unwinding into a C
// caller. Each library defines `corvaneBoundaryLog` once (hidden, so every
// library keeps its own); scripts/check-boundary.sh proves with clang-tidy
// that nothing escapes.
#include <exception>

// Logs that `what` was stopped at the boundary of `function` (the handler's
// source line) in the library's log. Never throws.
void corvaneBoundaryLog(const char* function, int line, const char* what) noexcept;

namespace host {

// Called from the boundary's catch handler: names the exception being
// handled and hands it to the library's logger.
inline void boundaryEscape(const char* function, int line) noexcept
{
    try {
        throw;
    } catch (const std::exception& error) {
        corvaneBoundaryLog(function, line, error.what());
    } catch (...) {
        corvaneBoundaryLog(function, line, "an exception of unknown type");
    }
}

}  // namespace host

#define CORVANE_BOUNDARY(failure)                                                                            \
    catch (...)                                                                                              \
    {                                                                                                        \
        ::host::boundaryEscape(__func__, __LINE__);                                                          \
        return failure;                                                                                      \
    }

#define CORVANE_BOUNDARY_VOID                                                                                \
    catch (...)                                                                                              \
    {                                                                                                        \
        ::host::boundaryEscape(__func__, __LINE__);                                                          \
    }
