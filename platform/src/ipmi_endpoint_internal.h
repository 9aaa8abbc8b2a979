#pragma once
// Helpers shared by the IPMI endpoint sources of the host layer (not
// exported): the failure report, bounded waits on the steady clock and the
// bounded copy of a response.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host::endpoint_detail {

using SteadyClock = std::chrono::steady_clock;

// Records a failure as the text of ipmiLastError() and writes it to the
// access log as an "[ERROR]" line.
void reportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a line to the access log only (something dropped or answered here
// that is worth knowing when tracing, but not a failure).
void reportNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Milliseconds left until `deadline` (0 when passed), for poll().
int remainingMs(SteadyClock::time_point deadline);

// Copies at most response.size() bytes; `received` is the count copied.
void copyResponse(std::span<const uint8_t> bytes, std::span<uint8_t> response, size_t& received);

// "default", "module 0", "module 1" or "unknown", for log lines.
const char* codeName(uint32_t code);

}  // namespace host::endpoint_detail
