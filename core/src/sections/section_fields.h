#pragma once
// Moving texts and numbers between a section's copy and its page records:
// every copy is bounded by both fields and leaves its target terminated; a
// field may arrive from a caller without its NUL and is read only within its
// width. A table entry (a NUL-terminated keyword) goes into a field with
// putText (common/record_fields.h).
//
// Page fields are often narrower than the values behind them: decimal texts
// of int32 values (a port in 5 digits, watts in 4) and texts cut to a shorter
// field (a 31-character password in 19). A getter shows a number only whole:
// one with more digits than its field is shown empty, never cut into a
// different, valid-looking number. A setter takes a field back only when the
// page changed it: a field that still shows what the getter showed leaves the
// section's value as it is, so the section holder (section.h) writes the
// BMC's own value back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "common/record_fields.h"

namespace corvane {

// The text of a field of `width` bytes that may lack its NUL.
inline std::string_view textOf(const char* field, size_t width)
{
    return std::string_view(field, strnlen(field, width));
}

template <size_t N> std::string_view textOf(const char (&field)[N])
{
    return textOf(field, N);
}

// A text (of at most `limit` characters) copied into a field: cut to the
// field's width - 1 and terminated; the rest of the field is cleared, so no
// part of an earlier text (a password) stays behind it.
template <size_t N> void copyText(char (&to)[N], std::string_view text, size_t limit = N - 1)
{
    const size_t length = std::min({text.size(), N - 1, limit});
    if (length > 0) {
        std::memmove(to, text.data(), length);
    }
    std::memset(to + length, 0, N - length);
}

// Copies a field into a field of any width (bounded by both, terminated).
template <size_t N, size_t M> void copyField(char (&to)[N], const char (&from)[M])
{
    copyText(to, textOf(from));
}

template <size_t N> bool fieldEquals(const char (&field)[N], std::string_view text)
{
    return textOf(field) == text;
}

// The decimal text of a number for a page field of `width` bytes, or empty
// when it does not fit.
inline std::string numberText(int32_t value, size_t width)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    return length > 0 && static_cast<size_t>(length) < width ? std::string(text) : std::string();
}

// Shows a number in a page's decimal field; false (the field empty) when it
// does not fit.
template <size_t N> bool showDecimal(char (&field)[N], int32_t value)
{
    const std::string shown = numberText(value, N);
    copyText(field, shown);
    return !shown.empty() || N <= 1;
}

// Logs, under the caller's name, a number of the section (`holder`, its
// Section<T>) that a page's decimal field of N bytes shows empty because it
// does not fit, with the BMC's own number.
template <size_t N, class Holder>
void logHiddenNumber(const char (&)[N], const int32_t& value, const Holder& holder, const char* what,
                     const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    if (numberText(value, N).empty()) {
        writeLogf(function, line,
                  "%s %s does not fit the page's %zu digits: shown empty, kept as the BMC holds it.", what,
                  holder.number(value).c_str(), N - 1);
    }
}

// Shows a number of the section in a page's decimal field; one that does not
// fit is shown empty and logged (logHiddenNumber).
template <size_t N, class Holder>
void showNumberText(char (&text)[N], const int32_t& value, const Holder& holder, const char* what,
                    const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    showDecimal(text, value);
    logHiddenNumber(text, value, holder, what, function, line);
}

// Takes a page's decimal field back into `value`: a field that still shows
// what showDecimal showed leaves it as it is. False, with `value` unchanged,
// when a changed field is not a decimal number of at most `max`.
template <size_t N> bool takeDecimal(int32_t& value, const char (&field)[N], uint32_t max)
{
    if (textOf(field) == numberText(value, N)) {
        return true;
    }
    const std::optional<uint32_t> entered =
        parseDecimal(std::span<const char>(field, N), std::min<uint32_t>(max, INT32_MAX));
    if (!entered) {
        return false;
    }
    value = static_cast<int32_t>(*entered);
    return true;
}

// A decimal page text as atoi reads it (leading blanks, a sign, the leading
// digits; 0 when none), held within the int32 range.
template <size_t M> int32_t decimalOf(const char (&text)[M])
{
    char local[M + 1] = {};
    std::memcpy(local, text, strnlen(text, M));
    const long value = std::strtol(local, nullptr, 10);
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// Takes a number back from its page text as atoi reads it, for the pages
// that take any text: a text still showing what showDecimal showed leaves
// the number as it is (so a number shown empty keeps the BMC's value).
template <size_t N> void takeNumberText(int32_t& value, const char (&text)[N])
{
    if (textOf(text) != numberText(value, N)) {
        value = decimalOf(text);
    }
}

// Takes a page's text back into the section's field when the page changed
// it: compared with what copyField showed of the section's field (cut to the
// page's width); a changed text is copied (cut to the field, terminated).
template <size_t N, size_t M> void takeText(char (&to)[N], const char (&page)[M])
{
    const std::string_view current = textOf(to);
    if (textOf(page) != current.substr(0, std::min(current.size(), M - 1))) {
        copyText(to, textOf(page));
    }
}

// The same, compared with the text the getter showed, kept by the caller
// (for pages that show a field otherwise than copyField does).
template <size_t N, size_t M> void takeText(char (&to)[N], const char (&page)[M], const char (&shown)[M])
{
    if (textOf(page) != textOf(shown)) {
        copyText(to, textOf(page));
    }
}

}  // namespace corvane
