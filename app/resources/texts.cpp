/*
 * Keeps the current language and looks texts up in the compile-time table
 * (resources/text_table.h). A TextId's entry yields the English or Japanese UTF-8 string, and a
 * missing id yields an empty one. Run-time look-up by key scans the table. formatText counts a
 * text's printf conversions and fills it only when the caller's value count matches. The language
 * lives in one atomic that setLanguage writes and every look-up reads.
 */
#include "resources/texts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "startup/program_log.h"

namespace texts {
namespace {

// Two entries with one key would make the second unreachable. The keys are
// sorted and neighbours compared: the table is too long for comparing every
// pair within the compiler's evaluation limit.
consteval bool keysAreUnique()
{
    std::array<std::string_view, std::size(kTextTable)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = kTextTable[i].key;
    }
    // Sorting puts equal keys side by side, e.g. "6000", "6210", "6000" become "6000", "6000",
    // "6210", where adjacent_find stops at the first pair.
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}
static_assert(keysAreUnique(), "a key appears twice in the text table");

// Starts as English, so texts fetched before setLanguage runs come out in English.
std::atomic<uint32_t> g_language{kLcidEnglish};

}  // namespace

void setLanguage(uint32_t lcid)
{
    // Only two values are ever stored: 0x0407, for example, is stored as 0x0409.
    g_language = lcid == kLcidJapanese ? kLcidJapanese : kLcidEnglish;
}

uint32_t language()
{
    return g_language;
}

bool japanese()
{
    return g_language == kLcidJapanese;
}

const char* raw(TextId id)
{
    // A default TextId has index -1; returning here keeps entry() from indexing the table at -1.
    if (!id.valid()) {
        return "";
    }
    return japanese() ? id.entry().ja : id.entry().en;
}

QString text(TextId id)
{
    return QString::fromUtf8(raw(id));
}

std::span<const TextEntry> table()
{
    return kTextTable;
}

std::optional<TextId> find(std::string_view key)
{
    // The static_assert above makes the first match the only one.
    for (int i = 0; i < static_cast<int>(std::size(kTextTable)); ++i) {
        if (key == kTextTable[i].key) {
            // The consteval constructors cannot take a key known only at run time, so the private
            // Index constructor wraps the found position.
            return TextId(TextId::Index{i});
        }
    }
    return std::nullopt;
}

bool has(const char* key)
{
    return key != nullptr && find(key).has_value();
}

std::vector<std::string> conversions(std::string_view text)
{
    // A conversion: '%', flags, width, precision, length, then its letter.
    constexpr std::string_view kFlags = "-+ #0";
    constexpr std::string_view kLengths = "hlLqjzt";
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        const size_t start = i++;
        // For "%%" the second '%' is skipped by the loop's own ++i and nothing is recorded.
        if (i < text.size() && text[i] == '%') {
            continue;
        }
        while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos)
            ++i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '*'))
            ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '*'))
                ++i;
        }
        while (i < text.size() && kLengths.find(text[i]) != std::string_view::npos)
            ++i;
        // A '%' at the end, or before a character that is no conversion, is
        // kept as it stands so that a comparison still sees it.
        const size_t end = i < text.size() ? i + 1 : text.size();
        out.emplace_back(text.substr(start, end - start));
        // The loop's ++i then resumes right after the conversion letter.
        i = end - 1;
    }
    return out;
}

QString formatText(TextId id, std::size_t argumentCount, ...)
{
    const char* pattern = raw(id);
    // Only the pattern of the current language is counted.
    const size_t expected = conversions(pattern).size();
    if (expected != argumentCount) {
        APP_LOG("text %s takes %zu values, %zu given", id.valid() ? id.entry().key : "(none)", expected,
                argumentCount);
        // The pattern comes back unfilled, with its "%s" and the like visible.
        return QString::fromUtf8(pattern);
    }
    va_list args;
    va_start(args, argumentCount);
    va_list copy;
    // The measuring call consumes the list it is given, so it works on a copy and the real write
    // still starts at the first value.
    va_copy(copy, args);
    // With a null buffer and size 0, vsnprintf returns the length the output needs without its
    // terminator, or a negative value on an error.
    const int needed = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    // One extra byte holds the terminator; when needed is 0 or negative the single '\0' makes the
    // result an empty QString.
    std::vector<char> buffer(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
    if (needed > 0) {
        std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
    }
    va_end(args);
    return QString::fromUtf8(buffer.data());
}

QString forDisplay(const QString& value)
{
    QString result = value;
    // Only "\r\n" pairs change; a lone '\r' stays.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

}  // namespace texts
