#pragma once
/*
 * Input checks of the settings pages: small text checks run on what the user
 * typed before anything is sent to the BMC. They hold no state and touch no
 * device. Each answers 0 for acceptable and 1 for refused, except is_Null,
 * which answers 1 for an empty text. A null text is refused by every check
 * (is_Null counts it as empty). Texts are read only up to their NUL.
 */
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

/* 1 when the text is empty, else 0. */
CORVANE_EXPORT int32_t is_Null(const char* text);
/* 1 when some character is not a decimal digit, else 0 (0 for the empty
 * text). */
CORVANE_EXPORT int32_t is_Digit(const char* text);
/* 1 when the text's decimal value lies outside [minimum, maximum], else 0.
 * The value is read as atoi reads it (leading blanks, a sign, the leading
 * digits; no digits is 0), but a value beyond the int32 range stays beyond
 * it rather than wrapping into the range. */
CORVANE_EXPORT int32_t checkInputRange(const char* text, int32_t minimum, int32_t maximum);
/* 1 when the character is not a hexadecimal digit (0-9, a-f, A-F), else 0. */
CORVANE_EXPORT int32_t is_HexChar(char character);
/* 0 when the text is an acceptable IPv6 address (up to eight groups of at
 * most four hexadecimal digits, at most one "::"), else 1. IPv4-mapped forms
 * ("::ffff:..."), prefix lengths, zone indexes, texts longer than 39
 * characters and a single colon at either end are refused. */
CORVANE_EXPORT int32_t checkIpv6Format(const char* text);

CORVANE_EXTERN_C_END
