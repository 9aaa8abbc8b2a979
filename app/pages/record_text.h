#pragma once
// Texts of the core library's records (fixed character arrays of the BMC's
// 8-bit texts) to and from the pages' fields. Latin-1 carries every byte
// unchanged both ways, so a value the page shows and the user leaves goes
// back exactly as the BMC gave it.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include <QByteArray>
#include <QString>

// The text of a field, up to its NUL or its end.
template <std::size_t N> QString recordText(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(::strnlen(field, N)));
}

// Stores a text into a field, NUL-terminated; a longer text is cut at N - 1
// characters (the pages' fields take no more than that).
template <std::size_t N> void setRecordText(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), length);
}

// Stores a text into a field that holds N characters without a NUL when full
// (the IPv6 prefix length).
template <std::size_t N> void setRecordChars(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), N);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), length);
}
