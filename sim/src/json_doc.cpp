// Section documents of the simulated BMC (json_doc.h).
#include "json_doc.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sim::json {

// Each constructor starts the wrapper with a fresh json-c value whose reference count is one,
// owned by this Value.
Value::Value(bool value) : object_(json_object_new_boolean(value ? 1 : 0)) {}
Value::Value(int value) : object_(json_object_new_int(value)) {}
Value::Value(const char* text) : object_(json_object_new_string(text)) {}
// The length-taking form keeps embedded NUL bytes of the string, which the C-string constructor
// would stop at.
Value::Value(const std::string& text)
    : object_(json_object_new_string_len(text.data(), static_cast<int>(text.size())))
{}
// A copy shares the same json-c tree and adds one reference, so both Values must be destroyed
// before the tree is freed.
Value::Value(const Value& other) : object_(json_object_get(other.object_)) {}
Value& Value::operator=(const Value& other)
{
    // The new reference is taken before the old one is released, so assigning a Value that shares
    // this tree cannot free it in between.
    if (this != &other) {
        json_object* previous = object_;
        object_ = json_object_get(other.object_);
        json_object_put(previous);
    }
    return *this;
}
Value::~Value()
{
    // json_object_put drops this Value's reference; the tree is freed when the last holder
    // releases it, and a null pointer is accepted.
    json_object_put(object_);
}

// Unlike the copy constructor, no reference is added: the caller's reference moves into the Value
// and must not be put again by the caller.
Value Value::adopt(json_object* object)
{
    Value value;
    value.object_ = object;
    return value;
}

// Members are added in the order of the list; a key given twice keeps the later value, because
// json_object_object_add replaces an existing key.
Value object(std::initializer_list<Member> members)
{
    Value result = Value::adopt(json_object_new_object());
    for (const Member& member : members)
        add(result, member.first, member.second);
    return result;
}

void add(Value& object, const char* key, const Value& value)
{
    // json_object_object_add takes over one reference, so a new one is taken here and the caller's
    // Value still owns its own.
    json_object_object_add(object.get(), key, json_object_get(value.get()));
}

// The array shares each element's tree with the Values given, one added reference per element.
Value array(const std::vector<Value>& elements)
{
    Value result = Value::adopt(json_object_new_array());
    for (const Value& element : elements)
        json_object_array_add(result.get(), json_object_get(element.get()));
    return result;
}

namespace {

void writeString(const char* text, size_t length, std::string& out)
{
    out.push_back('"');
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                // Six characters and the NUL fit in eight bytes.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

// `indent` is the column of the value's own closing bracket. Its members go two columns further
// in, so an object nested at indent 2 has members at column 4 and its brace at column 2.
void writeValue(json_object* value, int indent, std::string& out)
{
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    switch (json_object_get_type(value)) {
    // json-c represents a JSON null as a null pointer, which reports this type.
    case json_type_null:
        out += "null";
        break;
    case json_type_boolean:
        out += json_object_get_boolean(value) ? "true" : "false";
        break;
    case json_type_int: {
        // Integers above the int64 range are kept as unsigned 64-bit values.
        const int64_t number = json_object_get_int64(value);
        out += number == INT64_MAX ? std::to_string(json_object_get_uint64(value)) : std::to_string(number);
        break;
    }
    case json_type_double: {
        char number[64];
        // Seventeen significant digits are enough for any double to read back as the same value.
        std::snprintf(number, sizeof number, "%.17g", json_object_get_double(value));
        out += number;
        break;
    }
    case json_type_string:
        writeString(json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value)),
                    out);
        break;
    case json_type_object: {
        // Empty containers are written on one line with a blank inside, "{ }" and "[ ]", not split
        // over lines.
        if (json_object_object_length(value) == 0) {
            out += "{ }";
            break;
        }
        out += "{\n";
        int remaining = json_object_object_length(value);
        json_object_object_foreach(value, key, member)
        {
            out += pad;
            writeString(key, std::char_traits<char>::length(key), out);
            out += " : ";
            writeValue(member, indent + 2, out);
            // The counter leaves the comma off the last member. With three members the separators
            // are ",\n", ",\n", "\n".
            out += --remaining > 0 ? ",\n" : "\n";
        }
        out.append(static_cast<size_t>(indent), ' ');
        out += "}";
        break;
    }
    case json_type_array: {
        size_t count = json_object_array_length(value);
        if (count == 0) {
            out += "[ ]";
            break;
        }
        out += "[\n";
        for (size_t i = 0; i < count; ++i) {
            out += pad;
            writeValue(json_object_array_get_idx(value, i), indent + 2, out);
            out += i + 1 < count ? ",\n" : "\n";
        }
        out.append(static_cast<size_t>(indent), ' ');
        out += "]";
        break;
    }
    }
}

// Whether every number in `value` is kept as written: finite doubles, and
// integers that json-c did not have to clamp to the 64-bit limits.
bool numbersKept(json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_double:
        // NaN and the infinities have no JSON form, so a tree holding one cannot be written back
        // as it was read.
        return std::isfinite(json_object_get_double(value));
    case json_type_int:
        // json-c clamps integers that overflow to INT64_MIN or, as unsigned values, to UINT64_MAX.
        // An integer written as exactly one of these limits is refused along with the clamped
        // ones.
        return json_object_get_int64(value) != INT64_MIN && json_object_get_uint64(value) != UINT64_MAX;
    case json_type_object: {
        json_object_object_foreach(value, key, member)
        {
            (void)key;
            if (!numbersKept(member))
                return false;
        }
        return true;
    }
    case json_type_array:
        for (size_t i = 0; i < json_object_array_length(value); ++i)
            if (!numbersKept(json_object_array_get_idx(value, i)))
                return false;
        return true;
    default:
        return true;
    }
}

// Members of `from` into `into` (both objects).
void mergeInto(json_object* into, json_object* from)
{
    // Only objects present on both sides are merged member by member; any other pair, an array
    // included, is replaced whole by the written value.
    json_object_object_foreach(from, key, value)
    {
        json_object* existing = nullptr;
        if (json_object_object_get_ex(into, key, &existing) &&
            json_object_is_type(existing, json_type_object) && json_object_is_type(value, json_type_object)) {
            mergeInto(existing, value);
        } else {
            json_object_object_add(into, key, json_object_get(value));
        }
    }
}

}  // namespace

// The document ends with one newline after the top-level value.
std::string write(json_object* value)
{
    std::string out;
    writeValue(value, 0, out);
    out += "\n";
    return out;
}

json_object* parse(std::string_view text)
{
    // Trailing NULs and blanks are dropped first, so that the parse-end check below only has to
    // match the text that is left.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n' ||
                             text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return nullptr;
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr)
        return nullptr;
    json_tokener_set_flags(tokener, JSON_TOKENER_STRICT);
    // Strict mode refuses the non-standard forms json-c accepts by default.
    json_object* parsed = json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()));
    // Without the parse-end check, text after the first complete value would be ignored silently;
    // with it, "{}x" is refused.
    bool complete = json_tokener_get_error(tokener) == json_tokener_success &&
                    static_cast<size_t>(json_tokener_get_parse_end(tokener)) == text.size();
    json_tokener_free(tokener);
    // The text null parses successfully to a null pointer, so it also comes back as nullptr.
    // Putting a null pointer is a no-op.
    if (!complete || !numbersKept(parsed)) {
        json_object_put(parsed);
        return nullptr;
    }
    return parsed;
}

std::optional<std::string> merge(const std::string& stored, const std::string& writtenText,
                                 json_object* written)
{
    // The stored text goes through the same strict parse. An unreadable stored document therefore
    // refuses every later write of its section.
    json_object* base = parse(stored);
    if (base == nullptr || !json_object_is_type(base, json_type_object) ||
        !json_object_is_type(written, json_type_object)) {
        json_object_put(base);
        return std::nullopt;
    }
    mergeInto(base, written);
    // When the merged tree equals the written one, as when `stored` is {"A":1} and `written` is
    // {"A":2,"B":3}, the caller's text is kept byte for byte. Otherwise the merged tree is written
    // in this file's layout.
    std::string result = json_object_equal(base, written) ? writtenText : write(base);
    json_object_put(base);
    return result;
}

}  // namespace sim::json
