#pragma once
// Moving texts and numbers between a section's copy and its page records:
// every copy is bounded by both fields and leaves its target terminated; a
// field may arrive from a caller without its NUL and is read only within its
// width.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "command/command_internal.h"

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
// field's width - 1 and terminated.
template <size_t N> void copyText(char (&to)[N], std::string_view text, size_t limit = N - 1)
{
    const size_t length = std::min({text.size(), N - 1, limit});
    if (length > 0) {
        std::memmove(to, text.data(), length);
    }
    to[length] = '\0';
}

// Copies a field into a field of any width (bounded by both, terminated).
template <size_t N, size_t M> void copyField(char (&to)[N], const char (&from)[M])
{
    copyText(to, textOf(from));
}

// Copies a NUL-terminated text (a table entry) into a field, cut to the
// field's width - 1.
template <size_t N> void copyName(char (&to)[N], const char* from)
{
    copyText(to, std::string_view(from, strnlen(from, N - 1)));
}

template <size_t N> bool fieldEquals(const char (&field)[N], std::string_view text)
{
    return textOf(field) == text;
}

// The decimal text of a number for a page field of `width` bytes, or empty
// when it does not fit (a value shown empty rather than cut into a
// different, valid-looking one).
inline std::string numberText(int32_t value, size_t width)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    return length > 0 && static_cast<size_t>(length) < width ? std::string(text) : std::string();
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

// Fills a page's decimal text with a number of the section (`holder`, its
// Section<T>); one that does not fit is shown empty and logged with the
// BMC's own number.
template <size_t N, class Holder>
void showNumberText(char (&text)[N], const int32_t& value, const Holder& holder, const char* what)
{
    const std::string shown = numberText(value, N);
    if (shown.empty()) {
        writeLogf(__func__, __LINE__, "%s %s does not fit the page's %zu digits: shown empty, kept as the BMC holds it.",
                  what, holder.number(value).c_str(), N - 1);
    }
    copyText(text, shown);
}

// Takes a number back from its page text: a text still showing what
// showNumberText showed leaves the number as it is (so a number shown empty
// keeps the BMC's value).
template <size_t N> void takeNumberText(int32_t& value, const char (&text)[N])
{
    if (textOf(text) != numberText(value, N)) {
        value = decimalOf(text);
    }
}

} // namespace corvane
