#pragma once
// The program's texts in English and Japanese, in one table keyed by the
// string ids of the resources (6000, 5460, ...) and, for the captions of
// dialog templates, by "<dialog class>.<control id or name>". The language is
// chosen once at start-up from the user's locale (host::userLcid()).
#include <cstdint>

#include <QString>

namespace texts {

constexpr uint32_t kLcidEnglish = 0x0409;
constexpr uint32_t kLcidJapanese = 0x0411;

// 0x0411 gives Japanese, anything else English.
void setLanguage(uint32_t lcid);
uint32_t language();
bool japanese();

// The text of a string id or template key in the current language. A key
// that is not in the table yields "#<key>" so that a missing text shows.
QString text(int id);
QString text(const char* key);
// Whether the table holds the key (tests).
bool has(const char* key);

// printf-style formatting of a text ("%s", "%d") with UTF-8 arguments.
QString format(int id, ...);

// A text as a message box shows it: the resources' "\r\n" line breaks become
// "\n".
QString forDisplay(const QString& text);

} // namespace texts

// Short forms used by the dialogs.
inline QString T(int id) { return texts::text(id); }
inline QString T(const char* key) { return texts::text(key); }
