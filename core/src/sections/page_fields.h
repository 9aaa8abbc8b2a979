#pragma once
// Moving texts and numbers between a section's copy and the fixed-size
// fields of its page records. Every copy is bounded by both fields and
// leaves the target terminated.
#include <algorithm>
#include <cstddef>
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

template <size_t N>
std::string_view textOf(const char (&field)[N])
{
    return textOf(field, N);
}

// Copies a text (bounded by its source width) into a field: cut to the
// field's width - 1 and terminated.
template <size_t N, size_t M>
void copyField(char (&to)[N], const char (&from)[M])
{
    const std::string_view text = textOf(from, M);
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

// Copies a NUL-terminated text (a table entry) into a field, cut to the
// field's width - 1.
template <size_t N>
void copyName(char (&to)[N], const char* from)
{
    const size_t length = strnlen(from, N - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

template <size_t N>
bool fieldEquals(const char (&field)[N], std::string_view text)
{
    return textOf(field, N) == text;
}

// The decimal text a page field of `width` bytes shows for a number, or
// empty when it has more characters than the field holds with its NUL (a
// number out of any valid range is shown empty rather than cut into a
// different, valid-looking one).
inline std::string numberText(int32_t value, size_t width)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    return length > 0 && static_cast<size_t>(length) < width ? std::string(text) : std::string();
}

// Fills a page's number text; a number that does not fit is shown empty and
// logged with the BMC's own number (`holder` is the section's Section<T>).
template <size_t N, class Holder>
void showNumber(char (&text)[N], const int32_t& value, const Holder& holder, const char* what)
{
    const std::string shown = numberText(value, N);
    if (shown.empty()) {
        writeLogf(__func__, __LINE__,
                  "%s %s does not fit the page's %zu digits: shown empty, kept as the BMC holds it.", what,
                  holder.number(value).c_str(), N - 1);
    }
    std::memcpy(text, shown.c_str(), shown.size() + 1);
}

// A decimal page text as atoi reads it: its leading digits (0 when none).
template <size_t N>
int32_t numberOf(const char (&text)[N])
{
    char local[N + 1] = {};
    std::memcpy(local, text, N);
    return static_cast<int32_t>(std::strtol(local, nullptr, 10));
}

// Takes a number back from its page text: a text still showing what
// numberText showed leaves the number as it is (so a number shown empty
// keeps the BMC's value).
template <size_t N>
void takeNumber(int32_t& value, const char (&text)[N])
{
    if (textOf(text, N) != numberText(value, N)) {
        value = numberOf(text);
    }
}

} // namespace corvane
