#pragma once
// Section documents inside the simulated BMC: built as json-c trees, written
// in the BMC's own layout (one member per line, "KEY" : value, two-blank
// indent), parsed strictly when the system writes one, and merged into the
// stored document.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <json-c/json.h>

namespace sim::json {

// An owned reference to a json-c value.
class Value {
public:
    Value(bool value);
    Value(int value);
    Value(const char* text);
    Value(const std::string& text);
    Value(const Value& other);
    Value& operator=(const Value& other);
    ~Value();
    json_object* get() const { return object_; }

    static Value adopt(json_object* object);  // takes over a reference

private:
    Value() = default;
    json_object* object_ = nullptr;
};

using Member = std::pair<const char*, Value>;

Value object(std::initializer_list<Member> members);
// Adds a member to an object value (order of addition is kept).
void add(Value& object, const char* key, const Value& value);
Value array(const std::vector<Value>& elements);

// The document text of a value.
std::string write(json_object* value);
inline std::string write(const Value& value)
{
    return write(value.get());
}

// Parses a whole text as one JSON value (strict, nothing but blanks or NULs
// after it); nullptr when it is not valid JSON or holds a number the BMC
// cannot keep as it was written: NaN or Infinity, a number beyond what a
// double holds (1e999), an integer beyond 64 bits. The caller puts the
// result.
json_object* parse(std::string_view text);

// What the BMC stores when `written` (an object) arrives for a section
// holding `stored`: members of the written document replace or add to the
// stored ones, objects are merged member by member, so that values the
// system does not write (read-only values, the other copies of a section)
// are kept. When the written document already holds everything, its text is
// stored as it came. nullopt when the stored document cannot be parsed as
// an object: it cannot be merged, and replacing it would lose what the
// system does not write.
std::optional<std::string> merge(const std::string& stored, const std::string& writtenText,
                                 json_object* written);

}  // namespace sim::json
