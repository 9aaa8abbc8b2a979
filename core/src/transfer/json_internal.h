#pragma once
// JSON helpers shared by the section readers and writers (json-c).
// Documents are parsed with json_tokener_parse and walked with object_get;
// they are written by filling text templates into a growing buffer.
#include <cstddef>
#include <string>
#include <string_view>

#include <json-c/json.h>

namespace corvane {

// Member or nullptr; a missing key logs "%s is not exist in JSON file.".
json_object* object_get(json_object* object, const char* key);
// "true" for 1, else "false".
const char* jsonBool(int value);
// Grows *buffer to needed + 1024 when needed is not below *capacity;
// -1 (old buffer freed, "extend_buf relloc error" logged) when that fails.
int extend_buf(char** buffer, size_t* capacity, size_t needed);
// The member as an integer; -1 (and the work buffer freed) when missing.
int object_get_int(json_object* object, const char* key, char* workBuffer, int* out);
// A text escaped for a place inside double quotes of a JSON document
// (quote, backslash and control characters).
std::string jsonEscape(std::string_view text);

}  // namespace corvane
