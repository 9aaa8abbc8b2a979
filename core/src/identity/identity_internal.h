#pragma once
// Process-wide identity state of the core library (set by initializeCorvane,
// read by every area of the library that branches on the platform). Lives in identity.cpp.
#include <cstdint>

namespace corvane {

extern int32_t g_device_kind;     // 0 before identification; 1-5, -2 unrecognised
extern char g_product_id[48];     // four upper-case hex digits
extern int32_t g_dyad_generation; // 1, 2, 3 on the two-module series
extern int32_t g_network_kind;    // section number of network transfers (2 or 81)

constexpr int32_t kKindDyad = 3;

} // namespace corvane
