#pragma once
// Decimal and text fields of the fixed-size records the core library fills
// for its callers (ECO, battery and section records).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvane {

// Decimal text of a value in a field. A value with more digits than the
// field holds is stored as the largest value that fits, never cut into
// another number.
void putNumber(std::span<char> field, uint64_t value);
// A text cut to the field, terminated.
void putText(std::span<char> field, const char* text);
// The value of a field that holds only decimal digits (at least one, within
// the field, terminated) and is at most `max`.
std::optional<uint32_t> parseDecimal(std::span<const char> field, uint32_t max);

}  // namespace corvane
