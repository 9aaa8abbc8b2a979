#pragma once
// The program's texts, chosen by the user's language. The language is set once
// at start-up from the user's locale (host::userLcid()).
//
// A text is named by a TextId, made by the compiler from a string id or a
// template key of the table (resources/text_table.h):
//
//     T(6000)                   string 6000, "Corvane"
//     T("CMainMenuDlg.1284")    the caption of control 1284 of CMainMenuDlg
//     texts::format(6210, "1")  string 6210 with its "%s" filled
//
// The conversion happens at compile time: an id or key that is not in the table
// stops the build (with "text_id_not_in_the_table" in the message), and a value
// known only at run time cannot become a TextId. Code that passes texts around
// takes a TextId parameter; callers still write the number.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QByteArray>
#include <QString>

#include "resources/text_table.h"

namespace texts {

// Reached only while the compiler looks for an id that the table does not
// hold; it has no definition, so such a look-up cannot compile.
void text_id_not_in_the_table();

namespace detail {

// The key of a string-table entry is its number in decimal.
constexpr bool keyIsNumber(const char* key, int number)
{
    if (number <= 0) {
        return false;
    }
    char digits[12] = {};
    int count = 0;
    for (int rest = number; rest > 0; rest /= 10) {
        digits[count++] = static_cast<char>('0' + rest % 10);
    }
    int i = 0;
    for (; key[i] != '\0'; ++i) {
        if (i >= count || key[i] != digits[count - 1 - i]) {
            return false;
        }
    }
    return i == count;
}

constexpr bool keyIs(const char* key, std::string_view wanted)
{
    return std::string_view(key) == wanted;
}

}  // namespace detail

class TextId {
public:
    // No text (an optional caption left out).
    constexpr TextId() = default;
    // A string id of the table, checked by the compiler.
    consteval TextId(int number) : index_(indexOf(number)) {}
    // A template key of the table, checked by the compiler.
    consteval TextId(const char* key) : index_(indexOf(std::string_view(key))) {}

    constexpr bool valid() const { return index_ >= 0; }
    constexpr int index() const { return index_; }
    constexpr const TextEntry& entry() const { return kTextTable[index_]; }
    constexpr bool operator==(const TextId&) const = default;

private:
    friend std::optional<TextId> find(std::string_view key);
    struct Index {
        int value;
    };
    constexpr explicit TextId(Index index) : index_(index.value) {}

    template <class Key> static consteval int indexOf(Key key)
    {
        for (int i = 0; i < static_cast<int>(std::size(kTextTable)); ++i) {
            bool match = false;
            if constexpr (std::is_same_v<Key, int>) {
                match = detail::keyIsNumber(kTextTable[i].key, key);
            } else {
                match = detail::keyIs(kTextTable[i].key, key);
            }
            if (match) {
                return i;
            }
        }
        text_id_not_in_the_table();
        return -1;
    }

    int index_ = -1;
};

constexpr uint32_t kLcidEnglish = 0x0409;
constexpr uint32_t kLcidJapanese = 0x0411;

// 0x0411 gives Japanese, anything else English.
void setLanguage(uint32_t lcid);
uint32_t language();
bool japanese();

// The text in the current language (empty for an id without text).
QString text(TextId id);
// The text as the table holds it (UTF-8) in the current language.
const char* raw(TextId id);

// The whole table, and a look-up by key at run time (tests and tools).
std::span<const TextEntry> table();
std::optional<TextId> find(std::string_view key);
bool has(const char* key);

// The printf conversions of a text in order ("%s", "%d", "%02x"); "%%" is a
// percent sign, not a conversion.
std::vector<std::string> conversions(std::string_view text);

// printf-style formatting of a text with its arguments (UTF-8 texts for "%s").
// A call whose number of arguments differs from the text's conversions is not
// formatted: the text is shown as it stands and the mismatch is logged, so a
// wrong call can never read arguments that are not there.
QString formatText(TextId id, std::size_t argumentCount, ...);
template <class... Args> QString format(TextId id, Args... args)
{
    static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>)&&...),
                  "texts::format takes numbers and C strings (UTF-8), as printf does");
    return formatText(id, sizeof...(Args), args...);
}

// A text as a message box shows it: the resources' "\r\n" line breaks become
// "\n".
QString forDisplay(const QString& text);

}  // namespace texts

using texts::TextId;

// Short form used by the dialogs: T(6000), T("CMainMenuDlg.1284").
inline QString T(TextId id)
{
    return texts::text(id);
}
