// Decimal texts of the section page records.
#include "sections/page_fields.h"

#include <cstdio>

namespace corvane {

// The width counts the terminating NUL: with width 5, 1234 (length 4) fits, while 12345 (length 5)
// gives "", so a caller never shows a cut-down number.
std::string fittingDecimal(int32_t value, size_t width)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    return length > 0 && static_cast<size_t>(length) < width ? std::string(text) : std::string();
}

std::optional<int32_t> enteredDecimal(std::string_view text, uint32_t max)
{
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so the value stays at most max (a uint32) before the next
        // multiply and the uint64 cannot overflow; a sign or space is refused as a non-digit.
        if (value > max) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(value);
}

} // namespace corvane
