#pragma once
// The holder of a configuration section between reading it from the BMC and
// writing it back.
//
// A section's record `T` (a flat struct of int32 fields and char arrays) is
// what the page getters and setters move to and from the page records. The
// holder adds what a write needs to be safe:
//   - a "loaded" state: only a read that succeeded makes the section
//     writable; a section that was never read, or whose last read failed, is
//     refused with -1 and a log line, so a zeroed or half-filled copy never
//     reaches the BMC (it would wipe the BMC's settings);
//   - the document as read (the parsed json-c tree), and for every field the
//     member it was read from, plus a copy of the record as read: a field that
//     still holds what was read from it is written back with the BMC's own
//     value, so a text cut to its field (a 300-character host name in a
//     256-byte field) or a number out of its field's range (a port 123456
//     in a 5-digit page text) goes back to the BMC as it was, never shortened
//     into a different, valid-looking value.
//
// How a section uses it:
//
//   Section<UserAccountCache>& holder = ...;      // one per section (and per
//                                                 // BMC the section lives on)
//   // reading (get_bmcXxx):
//   UserAccountCache& cache = holder.startRead(); // cleared, not loaded
//   json_object* root = nullptr;                  // fetched, parsed and kept
//   if (fetchSection(holder, ..., root) != 0) ... // (section_document.h)
//   if (!holder.readText(entry, "USERNAME", cache.users[i].name)) return -1;
//   ... readFlag / readInt / readNumberText for the other fields ...
//   holder.finishRead();                          // loaded from here on
//
//   // writing (set_bmcXxx), after the page setters changed holder.value():
//   if (!holder.writable(__func__, __LINE__)) return -1;
//   // pieces into a DocumentBuffer (section_document.h):
//   piece = format("\"USERNAME\" : \"%s\"", jsonEscape(holder.text(cache.users[i].name)).c_str());
//   piece = format("\"PORT\" : %s", holder.number(cache.ldapPort).c_str());
//   // booleans are written with jsonBool from the record as before.
//
//   // tests: holder.reset() (through the section's own reset function).
//
// Fields must be read through the holder's readers to be written back as
// read; a field filled some other way is written as the record holds it.
// The holder is process-wide state like the record it holds, and unguarded:
// only one piece of code talks to the core at a time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <json-c/json.h>

#include "command/command_internal.h"
#include "transfer/json_internal.h"

namespace corvane {

struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
// A parsed document, released with json_object_put.
using JsonDocument = std::unique_ptr<json_object, JsonRelease>;

// A member of an object that may itself be missing (nullptr); the lookup
// logs a missing key.
inline json_object* member(json_object* parent, const char* key)
{
    return parent == nullptr ? nullptr : object_get(parent, key);
}

template <class T> class Section {
    static_assert(std::is_trivially_copyable_v<T>, "a section record is a flat struct");

public:
    // `name` names the section in log lines ("network(2)").
    explicit Section(std::string name) : name_(std::move(name)) {}
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    // ---- reading ----

    // Starts a read: the copy is cleared, the last document forgotten and the
    // section is not loaded until finishRead.
    T& startRead()
    {
        reset();
        return value_;
    }

    // Keeps the parsed document (also the members the record does not carry)
    // and returns its root.
    json_object* keepDocument(JsonDocument document)
    {
        document_ = std::move(document);
        return document_.get();
    }

    // A text member copied into its field: cut to the field's width - 1 and
    // terminated. False (the lookup logs the key) when the member is missing.
    template <size_t N> bool readText(json_object* parent, const char* key, char (&field)[N])
    {
        json_object* member = lookup(parent, key);
        if (member == nullptr) {
            return false;
        }
        copyCut(field, N, json_object_get_string(member));
        remember(field, N, member, true);
        return true;
    }

    // A decimal text that is a number (a prefix length): it is kept only
    // whole. One longer than the field can hold is logged and left empty, so
    // the page shows nothing rather than a different number; written back
    // unchanged, the BMC's text goes back as it was.
    template <size_t N> bool readNumberText(json_object* parent, const char* key, char (&field)[N])
    {
        json_object* member = lookup(parent, key);
        if (member == nullptr) {
            return false;
        }
        const char* text = json_object_get_string(member);
        const size_t length = text == nullptr ? 0 : std::strlen(text);
        if (length > N - 1) {
            writeLogf(__func__, __LINE__,
                      "%s of the %s section does not fit its field (%zu characters, at most %zu): "
                      "kept as the BMC holds it.",
                      key, name_.c_str(), length, N - 1);
            field[0] = '\0';
        } else {
            copyCut(field, N, text);
        }
        remember(field, N, member, true);
        return true;
    }

    // A boolean member as 0 or 1.
    bool readFlag(json_object* parent, const char* key, int32_t& field)
    {
        json_object* member = lookup(parent, key);
        if (member == nullptr) {
            return false;
        }
        field = json_object_get_boolean(member) ? 1 : 0;
        return true;
    }

    // An integer member (json-c's conversion: saturated to the int32 range).
    bool readInt(json_object* parent, const char* key, int32_t& field)
    {
        if (parent == nullptr) {
            return false;
        }
        int value = 0;
        if (object_get_int(parent, key, nullptr, &value) != 0) {
            return false;
        }
        field = value;
        json_object* member = nullptr;
        json_object_object_get_ex(parent, key, &member);
        remember(&field, sizeof field, member, false);
        return true;
    }

    // Ends a read that succeeded: the section is loaded and the record as
    // read is remembered.
    void finishRead()
    {
        asRead_ = value_;
        loaded_ = true;
    }

    // ---- state ----

    bool loaded() const { return loaded_; }
    T& value() { return value_; }
    const T& value() const { return value_; }
    // The document of the last successful read, or nullptr.
    json_object* document() const { return loaded_ ? document_.get() : nullptr; }

    // Forgets everything: not loaded, copy cleared, no document.
    void reset()
    {
        loaded_ = false;
        members_.clear();
        document_.reset();
        value_ = T{};
        asRead_ = T{};
    }

    // ---- writing ----

    // True when the section may be written; otherwise logs under the
    // caller's name why nothing is written.
    bool writable(const char* function, int line) const
    {
        if (!loaded_) {
            writeLogf(function, line, "The %s section has not been read from the BMC: nothing is written.",
                      name_.c_str());
        }
        return loaded_;
    }

    // The text to write for a field of value(): the BMC's text as read while
    // the field still holds what was read from it, else the field's text
    // (within its width). Raw: escape it for the document.
    template <size_t N> std::string_view text(const char (&field)[N]) const
    {
        const std::string_view current(field, strnlen(field, N));
        if (json_object* member = asReadMember(field, N)) {
            const char* read = json_object_get_string(member);
            return read != nullptr ? std::string_view(read) : current;
        }
        return current;
    }

    // The number to write for an int32 field of value(): the BMC's number as
    // it wrote it while the field still holds what was read from it (so one
    // out of the int32 range or of a page's range goes back unchanged), else
    // the field in decimal.
    std::string number(const int32_t& field) const
    {
        if (json_object* member = asReadMember(&field, sizeof field)) {
            const bool integer = json_object_is_type(member, json_type_int);
            const bool finite = json_object_is_type(member, json_type_double) &&
                                std::isfinite(json_object_get_double(member));
            if (integer || finite) {
                return json_object_to_json_string_ext(member, JSON_C_TO_STRING_PLAIN);
            }
        }
        return std::to_string(field);
    }

private:
    static json_object* lookup(json_object* parent, const char* key) { return member(parent, key); }

    static void copyCut(char* field, size_t width, const char* text)
    {
        const size_t length = text == nullptr ? 0 : strnlen(text, width - 1);
        if (length > 0) {
            std::memcpy(field, text, length);
        }
        field[length] = '\0';
    }

    // The offset of a field of value_, or -1 when it is not one.
    std::ptrdiff_t offsetOf(const void* field, size_t size) const
    {
        const auto begin = reinterpret_cast<std::uintptr_t>(&value_);
        const auto at = reinterpret_cast<std::uintptr_t>(field);
        if (at < begin || at - begin + size > sizeof(T)) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(at - begin);
    }

    void remember(const void* field, size_t size, json_object* member, bool text)
    {
        const std::ptrdiff_t offset = offsetOf(field, size);
        if (offset >= 0 && member != nullptr) {
            members_[static_cast<size_t>(offset)] = Kept{member, size, text};
        }
    }

    // The member a field was read from, when the section is loaded and the
    // field holds what was read (texts compared within their width).
    json_object* asReadMember(const void* field, size_t size) const
    {
        const std::ptrdiff_t offset = offsetOf(field, size);
        if (!loaded_ || offset < 0) {
            return nullptr;
        }
        const auto found = members_.find(static_cast<size_t>(offset));
        if (found == members_.end() || found->second.size != size) {
            return nullptr;
        }
        const char* now = reinterpret_cast<const char*>(&value_) + offset;
        const char* then = reinterpret_cast<const char*>(&asRead_) + offset;
        const bool same = found->second.text ? std::string_view(now, strnlen(now, size)) ==
                                                   std::string_view(then, strnlen(then, size))
                                             : std::memcmp(now, then, size) == 0;
        return same ? found->second.member : nullptr;
    }

    // The member a field was read from.
    struct Kept {
        json_object* member;  // owned by document_
        size_t size;          // the field's width
        bool text;            // a text field (compared up to its NUL)
    };

    std::string name_;
    T value_{};
    T asRead_{};
    JsonDocument document_;
    std::map<size_t, Kept> members_;  // by the field's offset in T
    bool loaded_ = false;
};

}  // namespace corvane
