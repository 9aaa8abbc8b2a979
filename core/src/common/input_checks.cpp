// Input checks of the settings pages. Every scan stops at the text's NUL.
#include "corvane/input_checks.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/boundary.h"

namespace {

// The longest IPv6 text: eight groups of four digits and seven colons.
constexpr size_t kIpv6MaxLength = 39;
constexpr int kIpv6Groups = 8;
constexpr size_t kGroupDigits = 4;

bool hexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" {

CORVANE_EXPORT int32_t is_Null(const char* text)
try {
    return text == nullptr || text[0] == '\0' ? 1 : 0;
}
CORVANE_BOUNDARY(1)

CORVANE_EXPORT int32_t is_Digit(const char* text)
try {
    if (text == nullptr) {
        return 1;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return 1;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(1)

CORVANE_EXPORT int32_t checkInputRange(const char* text, int32_t minimum, int32_t maximum)
try {
    if (text == nullptr) {
        return 1;
    }
    // strtoll reads as atoi does, and a value past its range saturates
    // instead of wrapping into the bounds ("4294967297" is not 1).
    const long long value = std::strtoll(text, nullptr, 10);
    return value < minimum || value > maximum ? 1 : 0;
}
CORVANE_BOUNDARY(1)

CORVANE_EXPORT int32_t is_HexChar(char character)
try {
    return hexDigit(character) ? 0 : 1;
}
CORVANE_BOUNDARY(1)

CORVANE_EXPORT int32_t checkIpv6Format(const char* text)
try {
    if (text == nullptr) {
        return 1;
    }
    const size_t length = strnlen(text, kIpv6MaxLength + 1);
    if (length == 0 || length > kIpv6MaxLength) {
        return 1;  // no address is empty or that long
    }
    const std::string_view t(text, length);
    if (t == "::") {
        return 0;
    }
    // IPv4-mapped forms are not accepted, in either case.
    char upper[kIpv6MaxLength + 1] = {};
    for (size_t i = 0; i < length; ++i) {
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    }
    if (std::string_view(upper, length).find("::FFFF") != std::string_view::npos) {
        return 1;
    }
    // A colon at either end belongs to a "::"; a single one leaves an empty
    // group that is no address (":1:2:3:4:5:6:7", "1:").
    if ((t.front() == ':' && (length < 2 || t[1] != ':')) ||
        (t.back() == ':' && (length < 2 || t[length - 2] != ':'))) {
        return 1;
    }

    // Group by group. An empty group stands for a "::": a leading "::"
    // counts two groups, one after a group counts one.
    int groups = 0;
    bool doubleColon = false;
    size_t at = 0;
    for (;;) {
        if (groups == kIpv6Groups) {
            return 1;  // a ninth group
        }
        size_t digits = 0;
        while (at < length && t[at] != ':') {
            if (++digits > kGroupDigits || !hexDigit(t[at])) {
                return 1;
            }
            ++at;
        }
        ++groups;
        if (at == length) {
            break;
        }
        ++at;  // the ':'
        if (at < length && t[at] == ':') {
            if (doubleColon) {
                return 1;  // a second "::"
            }
            doubleColon = true;
        }
    }
    return doubleColon || groups == kIpv6Groups ? 0 : 1;
}
CORVANE_BOUNDARY(1)

}  // extern "C"
