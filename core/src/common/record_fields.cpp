// Decimal and text fields of the core library's fixed-size records.
#include "common/record_fields.h"

#include <algorithm>
#include <cstdio>

namespace corvane {

void putNumber(std::span<char> field, uint64_t value)
{
    if (field.empty()) {
        return;
    }
    // The largest value is field.size()-1 nines, one byte being kept for the NUL: a 4-byte field
    // caps 12345 at 999.
    uint64_t largest = 0;
    for (size_t digit = 1; digit < field.size(); ++digit) {
        largest = largest * 10 + 9;
    }
    std::snprintf(field.data(), field.size(), "%llu",
                  static_cast<unsigned long long>(std::min(value, largest)));
}

void putText(std::span<char> field, const char* text)
{
    if (field.empty()) {
        return;
    }
    // snprintf cuts the text to size()-1 characters and always terminates it.
    std::snprintf(field.data(), field.size(), "%s", text);
}

std::optional<uint32_t> parseDecimal(std::span<const char> field, uint32_t max)
{
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : field) {
        // A NUL ends the number; a NUL before any digit gives no value.
        if (c == '\0') {
            if (digits == 0) {
                return std::nullopt;
            }
            return value <= max ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        // The check after each digit keeps value from overflowing: with max 255, "256" fails at
        // its third digit.
        if (value > max) {
            return std::nullopt;
        }
    }
    return std::nullopt;  // not terminated within the field
}

}  // namespace corvane
