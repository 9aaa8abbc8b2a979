/*
 * Implements the shared input checks. The local ones walk the text character by character using
 * 7-bit ASCII classes. The core ones convert the text to Latin-1 and run the core library's check
 * through coreJobs().call(), comparing its result code. Only is_Null signals success with 1; the
 * other core checks signal it with 0.
 */
#include "pages/page_checks.h"

#include <QByteArray>

#include "corvane/input_checks.h"
#include "startup/core_jobs.h"

namespace page_checks {
namespace {

constexpr int kIpv4Length = 15;
constexpr int kPartDigits = 3;
constexpr int kPartMaximum = 255;

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isPrintable(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

}  // namespace

bool isEmpty(const QString& text)
{
    return text.isEmpty();
}

bool isIpv4Address(const QString& text, bool wildcard)
{
    // Length and edge dots are rejected first, so a leading or trailing dot never reaches the
    // loop.
    if (text.isEmpty() || text.size() > kIpv4Length || text.front() == u'.' || text.back() == u'.') {
        return false;
    }
    int dots = 0;
    int digits = 0;
    int value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (++dots > 3) {
                return false;
            }
            // Each part's digit count and value restart at a dot, so "1..2.3" passes with an empty
            // part.
            digits = 0;
            value = 0;
        } else if (c == u'*') {
            // A whole part: at the start or after a dot, before a dot or the end.
            const bool wholePart =
                (i == 0 || text[i - 1] == u'.') && (i + 1 == text.size() || text[i + 1] == u'.');
            if (!wildcard || !wholePart) {
                return false;
            }
        } else if (isDigit(c)) {
            value = value * 10 + (c.unicode() - u'0');
            if (++digits > kPartDigits || value > kPartMaximum) {
                return false;
            }
        } else {
            return false;
        }
    }
    // Fewer than three dots, as in "1.2.3", fails here.
    return dots == 3;
}

bool onlyLettersDigitsAnd(const QString& text, const QString& extra)
{
    for (const QChar c : text) {
        if (!isLetterOrDigit(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool hasForbiddenCharacter(const QString& text, const QString& set)
{
    for (const QChar c : text) {
        // A letter or digit is allowed even when it appears in `set`; only other characters in
        // `set`, and any non-ASCII character, count as forbidden.
        if (!isAscii(c) || (!isLetterOrDigit(c) && set.contains(c))) {
            return true;
        }
    }
    return false;
}

bool hasForbiddenOrNonAscii(const QString& text, const QString& set)
{
    for (const QChar c : text) {
        if (!isAscii(c) || set.contains(c)) {
            return true;
        }
    }
    return false;
}

bool hasForbiddenOrUnprintable(const QString& text, const QString& set)
{
    for (const QChar c : text) {
        if (!isPrintable(c) || set.contains(c)) {
            return true;
        }
    }
    return false;
}

bool allLettersOrDigits(const QString& text)
{
    return onlyLettersDigitsAnd(text, {});
}

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

bool fitsIn(const QString& text, int characters)
{
    return text.size() <= characters;
}

bool coreIsNull(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // call() returns the lambda's result, so `bytes` is still alive while the core reads its
    // pointer.
    return coreJobs().call([&bytes] { return is_Null(bytes.constData()); }) == 1;
}

bool coreIsDigits(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return coreJobs().call([&bytes] { return is_Digit(bytes.constData()); }) == 0;
}

bool coreInRange(const QString& text, int minimum, int maximum)
{
    const QByteArray bytes = text.toLatin1();
    return coreJobs().call([&] { return checkInputRange(bytes.constData(), minimum, maximum); }) == 0;
}

bool coreIsIpv6Address(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return coreJobs().call([&bytes] { return checkIpv6Format(bytes.constData()); }) == 0;
}

bool isPort(const QString& text)
{
    return coreIsDigits(text) && coreInRange(text, 1, 65535);
}

bool isNumberIn(const QString& text, int minimum, int maximum)
{
    // coreIsNull() comes first because coreIsDigits() accepts empty text.
    return !coreIsNull(text) && coreIsDigits(text) && coreInRange(text, minimum, maximum);
}

}  // namespace page_checks
