// ECO: the fixed settings of the safe power capping policy from
// "eco_config.ini", and their check against the Node Manager's minimums.
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "corvane/eco.h"
#include "host/boundary.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "power/eco_internal.h"

using namespace corvane;
using namespace corvane::eco;

namespace {

constexpr size_t kPathCapacity = 300;
constexpr size_t kLineCapacity = 256;  // lines of at most 255 characters

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The keys in the order of the record; the first that occurs in a line wins.
struct Key {
    const char* name;
    int32_t EcoConfigValue::*field;
    bool required;
};
constexpr std::array<Key, 7> kKeys = {{
    {"TARGET_LIMIT_MPRT", &EcoConfigValue::targetLimitMprt, true},
    {"TRIGGER_LIMIT_MPRT", &EcoConfigValue::triggerLimitMprt, true},
    {"CRT_TIME_LIMIT_MPRT", &EcoConfigValue::crtTimeLimitMprt, true},
    {"REPORTING_PERIOD_MPRT", &EcoConfigValue::reportingPeriodMprt, false},
    {"REPORTING_PERIOD_CPC", &EcoConfigValue::reportingPeriodCpc, false},
    {"REPORTING_PERIOD_NCPC", &EcoConfigValue::reportingPeriodNcpc, false},
    {"REPORTING_PERIOD_BOOT", &EcoConfigValue::reportingPeriodBoot, false},
}};

enum class LineResult { Ignored, Stored, InvalidData, InvalidValue };

// The first key of the list that occurs in the line, and where; nullptr when
// none does.
const Key* findKey(const char* line, const char** found)
{
    for (const Key& key : kKeys) {
        *found = std::strstr(line, key.name);
        if (*found != nullptr) {
            return &key;
        }
    }
    return nullptr;
}

// One line of the file. `from` gets the text from the key on for the messages.
LineResult parseLine(const char* line, EcoConfigValue& values, const char** from)
{
    const char* found = nullptr;
    if (const Key* keyFound = findKey(line, &found)) {
        const Key& key = *keyFound;
        *from = found;
        const char* at = found + std::strlen(key.name);
        if (*at != '=') {
            return LineResult::InvalidData;
        }
        ++at;
        // The line end: a line feed, or the carriage return and line feed of
        // a file written on Windows.
        const auto isLineEnd = [](const char* p) {
            return *p == '\0' || (*p == '\n' && p[1] == '\0') || (*p == '\r' && p[1] == '\n' && p[2] == '\0');
        };
        if (isLineEnd(at)) {
            return LineResult::InvalidData;
        }
        int64_t value = 0;
        for (; !isLineEnd(at); ++at) {
            if (*at < '0' || *at > '9') {
                return LineResult::InvalidValue;
            }
            value = value * 10 + (*at - '0');
            if (value > INT32_MAX) {
                return LineResult::InvalidValue;  // would not fit the record
            }
        }
        values.*key.field = static_cast<int32_t>(value);
        return LineResult::Stored;
    }
    return LineResult::Ignored;
}

constexpr size_t kMaxLineLength = kLineCapacity - 1;
// What one read takes: a line of 255 characters with a carriage return and
// line feed, and the NUL; whatever fills it beyond that is a longer line.
constexpr size_t kReadCapacity = kLineCapacity + 2;

// The line without its line end is longer than the file's lines may be. Read
// in parts, such a line would give a value cut short ("=1000" as "=10").
bool tooLong(const char* line)
{
    std::string_view text(line);
    if (text.ends_with('\n')) {
        text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
    }
    return text.size() > kMaxLineLength;
}

// The text of an over-long line for the message: its first 255 characters,
// from the first key in them on when there is one.
std::string tooLongText(const char* line)
{
    const std::string start(line, kMaxLineLength);
    const char* found = nullptr;
    return findKey(start.c_str(), &found) != nullptr ? std::string(found) : start;
}

// The text of a line for a message, without its line end.
std::string withoutLineEnd(const char* text)
{
    std::string out(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_EcoConfigValue(EcoConfigValue* values)
try {
    CORE_LOG_BANNER();
    if (values == nullptr) {
        return -1;
    }
    std::string folder;
    const host::RegStatus status = host::installFolder(folder);
    if (status == host::RegStatus::KeyNotFound) {
        CORE_LOG("RegOpenKeyEx error");
        return -1;
    }
    if (status != host::RegStatus::Ok) {
        CORE_LOG("RegQueryValueEx error");
        return -1;
    }
    const std::string path = host::joinPath(folder, "eco_config.ini");
    if (path.size() >= kPathCapacity) {
        CORE_LOG("path too long : %s", path.c_str());
        return -1;
    }

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        CORE_LOG("fopen error : %s", path.c_str());
        return -1;
    }
    EcoConfigValue read;
    for (const Key& key : kKeys) {
        read.*key.field = -1;
    }
    std::array<char, kReadCapacity> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), file.get()) != nullptr) {
        if (tooLong(line.data())) {
            CORE_LOG("Invalid data : %s", tooLongText(line.data()).c_str());
            CORE_LOG("line longer than %zu characters", kMaxLineLength);
            return -1;
        }
        const char* from = nullptr;
        switch (parseLine(line.data(), read, &from)) {
        case LineResult::InvalidData:
            CORE_LOG("Invalid data : %s", withoutLineEnd(from).c_str());
            return -1;
        case LineResult::InvalidValue:
            CORE_LOG("Invalid value : %s", withoutLineEnd(from).c_str());
            return -1;
        default:
            break;
        }
    }
    if (std::ferror(file.get())) {
        CORE_LOG("fgets error : %d", errno);
        return -1;
    }
    file.reset();

    bool complete = true;
    for (const Key& key : kKeys) {
        if (key.required && read.*key.field == -1) {
            CORE_LOG("No value : %s", key.name);
            complete = false;
        }
    }
    if (!complete) {
        return -1;
    }
    *values = read;
    return check_EcoConfigValue(values);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_EcoConfigValue(EcoConfigValue* values)
try {
    CORE_LOG_BANNER();
    if (values == nullptr) {
        return -1;
    }
    if (check_NodeManagerAccessInfo() != 0) {
        return -1;
    }
    const std::array<uint8_t, 2> data = {0x00, 0x12};  // missing power reading policies
    uint8_t completion = 0;
    if (nodeManagerRequest(0xC9, data, &completion) != 0 || completion != 0) {
        CORE_LOG("check_EcoConfigValue(Get Node Manager Capabilities) error.");
        return -1;
    }
    const auto capabilities = nodeManagerData(9);
    if (!capabilities) {
        CORE_LOG("check_EcoConfigValue(Get Node Manager Capabilities) Response Data size is invalid.");
        return -1;
    }
    const int32_t minPower = capabilities->le16(3);
    const uint32_t minTime = capabilities->le32(5);
    const int32_t minTimeValue = minTime > INT32_MAX ? INT32_MAX : static_cast<int32_t>(minTime);
    if (values->targetLimitMprt < minPower) {
        values->targetLimitMprt = minPower;
    }
    if (values->crtTimeLimitMprt < minTimeValue) {
        values->crtTimeLimitMprt = minTimeValue;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
