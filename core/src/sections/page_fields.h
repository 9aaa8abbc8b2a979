#pragma once
// The fields of a section's page records that are narrower than the values
// behind them: decimal texts of int32 values (a port in 5 digits, watts in
// 4) and texts cut to a shorter field (a 31-character password in 19).
//
// A getter shows a value only whole: a number with more digits than its
// field is shown empty, never cut into a different, valid-looking number.
// A setter takes a field back only when the page changed it: a field that
// still shows what the getter showed leaves the section's value as it is, so
// the section holder (section.h) writes the BMC's own value back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The decimal text of `value` when it fits `width` - 1 characters, else "".
std::string fittingDecimal(int32_t value, size_t width);

// The value of a decimal text entered on a page: digits only, at most `max`.
std::optional<int32_t> enteredDecimal(std::string_view text, uint32_t max);

// The text of a field of `width` bytes that may lack its NUL.
inline std::string_view fieldText(const char* field, size_t width)
{
    return std::string_view(field, strnlen(field, width));
}

// Shows a value in a page's decimal field; false (the field empty) when the
// value does not fit, for the caller to log.
template <size_t N> bool showDecimal(char (&field)[N], int32_t value)
{
    const std::string shown = fittingDecimal(value, N);
    std::memcpy(field, shown.c_str(), shown.size() + 1);
    return !shown.empty() || N <= 1;
}

// Takes a page's decimal field back into `value` (see above). False, with
// `value` unchanged, when a changed field is not a decimal number of at
// most `max`.
template <size_t N> bool takeDecimal(int32_t& value, const char (&field)[N], uint32_t max)
{
    const std::string_view text = fieldText(field, N);
    if (text == fittingDecimal(value, N)) {
        return true;
    }
    const std::optional<int32_t> entered = enteredDecimal(text, max);
    if (!entered) {
        return false;
    }
    value = *entered;
    return true;
}

// Shows a section's text in a narrower page field: cut to the field's
// width - 1 and terminated.
template <size_t N, size_t M> void showText(char (&field)[N], const char (&from)[M])
{
    const std::string_view text = fieldText(from, M);
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Takes a page's text back into the section's wider field: a text that still
// shows what showText showed leaves the field as it is; another is copied
// (cut to the field and terminated).
template <size_t N, size_t M> void takeText(char (&to)[N], const char (&field)[M])
{
    const std::string_view text = fieldText(field, M);
    const std::string_view current = fieldText(to, N);
    if (text == current.substr(0, std::min(current.size(), M - 1))) {
        return;
    }
    const size_t length = std::min(text.size(), N - 1);
    std::memmove(to, text.data(), length);
    std::memset(to + length, 0, N - length);
}

} // namespace corvane
