// JSON helpers shared by the section readers and writers: member lookup with
// a log line for a missing key, integers, the growing document buffer, the
// boolean texts of the templates and the escaping of texts placed inside a
// document.
#include <cstdio>
#include <cstdlib>

#include "command/command_internal.h"
#include "transfer/json_internal.h"

namespace corvane {

// A null object or null key takes the same logged nullptr path as a missing key, with a null key
// logged as "(null)".
json_object* object_get(json_object* object, const char* key)
{
    json_object* member = nullptr;
    if (!object || !key || !json_object_object_get_ex(object, key, &member)) {
        writeLogf("object_get", __LINE__, "%s is not exist in JSON file.", key ? key : "(null)");
        return nullptr;
    }
    return member;
}

const char* jsonBool(int value)
{
    // Only exactly 1 gives "true"; any other value, such as 2 or -1, gives "false".
    return value == 1 ? "true" : "false";
}

int extend_buf(char** buffer, size_t* capacity, size_t needed)
{
    if (!buffer || !capacity)
        return -1;
    // The new size is needed + 1024, not capacity + 1024. For example, with capacity 2048, needed
    // 2047 changes nothing, while needed 2048 grows the buffer to 3072.
    if (needed < *capacity)
        return 0;
    const size_t grown = needed + 1024;
    char* resized = static_cast<char*>(std::realloc(*buffer, grown));
    if (!resized) {
        // After a failed realloc the old block is freed here and *buffer is set to nullptr, so the
        // caller is left without a buffer.
        std::free(*buffer);
        *buffer = nullptr;
        writeLogf("extend_buf", __LINE__, "extend_buf relloc error");
        return -1;
    }
    *buffer = resized;
    *capacity = grown;
    return 0;
}

int object_get_int(json_object* object, const char* key, char* workBuffer, int* out)
{
    json_object* member = object_get(object, key);
    if (!member || !out) {
        // The work buffer is freed on either failure, including a null out; on success it stays
        // with the caller.
        std::free(workBuffer);
        return -1;
    }
    *out = json_object_get_int(member);
    return 0;
}

std::string jsonEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        // The unsigned copy keeps bytes above 0x7F from being negative in the test and in the
        // printed code.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\b':
            escaped += "\\b";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (u < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", u);
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

}  // namespace corvane
