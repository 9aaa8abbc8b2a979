#pragma once
// The input checks that the settings pages share. Each says whether a text is
// acceptable; texts are what the user typed, and only 7-bit ASCII letters and
// digits count as letters and digits (the BMC takes nothing else where these
// checks apply).
//
// The checks of the core library (is_Null, is_Digit, checkInputRange,
// checkIpv6Format) are reached through the functions at the end, on the core
// worker as every call into the core library is.
#include <QString>

namespace page_checks {

// The text has no characters.
bool isEmpty(const QString& text);
// A dotted IPv4 address: exactly three dots, none first or last; parts of at
// most three digits and at most 255 (an empty part counts as 0); with
// `wildcard`, "*" as a whole part; at most 15 characters.
bool isIpv4Address(const QString& text, bool wildcard);
// Every character is a letter, a digit or one of `extra`.
bool onlyLettersDigitsAnd(const QString& text, const QString& extra);
// Some character that is not a letter or digit is in `set`, or some
// character is not 7-bit ASCII.
bool hasForbiddenCharacter(const QString& text, const QString& set);
// Some character is in `set` or is not 7-bit ASCII.
bool hasForbiddenOrNonAscii(const QString& text, const QString& set);
// Some character is in `set` or is not printable (7-bit ASCII 0x20..0x7E).
bool hasForbiddenOrUnprintable(const QString& text, const QString& set);
// Every character is a letter or digit.
bool allLettersOrDigits(const QString& text);
// Every character is a digit.
bool allDigits(const QString& text);
// The text has at most `characters` characters: it fits a record's field of
// `characters` + 1 bytes without being cut (a password cut to fit would be
// another password).
bool fitsIn(const QString& text, int characters);

// --- the core library's checks ----------------------------------------------

// is_Null: the text is empty.
bool coreIsNull(const QString& text);
// is_Digit: every character is a decimal digit (the empty text too).
bool coreIsDigits(const QString& text);
// checkInputRange: the decimal value of the text lies in [minimum, maximum].
bool coreInRange(const QString& text, int minimum, int maximum);
// checkIpv6Format: the text is an acceptable IPv6 address.
bool coreIsIpv6Address(const QString& text);

// A port as the service pages take it: digits only, 1 to 65535.
bool isPort(const QString& text);
// A decimal number as the pages take it: not empty, digits only, and within
// [minimum, maximum] (a port, a delay in seconds).
bool isNumberIn(const QString& text, int minimum, int maximum);

}  // namespace page_checks
