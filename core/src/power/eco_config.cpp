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
#include "power/eco_internal.h"
#include "host/registry.h"
#include "host/system_info.h"

using namespace corvane;
using namespace corvane::eco;

namespace {

constexpr size_t kPathCapacity = 300;
constexpr size_t kPathNameCapacity = 256;  // at most 255 characters
constexpr size_t kLineCapacity = 256;      // lines of at most 255 characters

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

// One line of the file. `from` gets the text from the key on for the messages.
LineResult parseLine(const char* line, EcoConfigValue& values, const char** from)
{
    for (const Key& key : kKeys) {
        const char* found = std::strstr(line, key.name);
        if (found == nullptr) {
            continue;
        }
        *from = found;
        const char* at = found + std::strlen(key.name);
        if (*at != '=') {
            return LineResult::InvalidData;
        }
        ++at;
        // The line end: a line feed, or the carriage return and line feed of
        // a file written on Windows.
        const auto isLineEnd = [](const char* p) {
            return *p == '\0' || (*p == '\n' && p[1] == '\0') ||
                   (*p == '\r' && p[1] == '\n' && p[2] == '\0');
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

// The text of a line for a message, without its line end.
std::string withoutLineEnd(const char* text)
{
    std::string out(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

} // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_EcoConfigValue(EcoConfigValue* values)
{
    CORE_LOG_BANNER();
    if (values == nullptr) {
        return -1;
    }
    const host::RegistryStore store = host::registry();
    if (store.keyExists(host::kCorvaneKey) != host::RegStatus::Ok) {
        CORE_LOG("RegOpenKeyEx error");
        return -1;
    }
    std::array<char, kPathNameCapacity> folder{};
    if (store.readString(host::kCorvaneKey, "PathName", folder) != host::RegStatus::Ok) {
        CORE_LOG("RegQueryValueEx error");
        return -1;
    }
    const std::string path = host::joinPath(folder.data(), "eco_config.ini");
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
    std::array<char, kLineCapacity> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), file.get()) != nullptr) {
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

CORVANE_EXPORT int32_t check_EcoConfigValue(EcoConfigValue* values)
{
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
    const int32_t minPower = nodeManagerData16(3);
    const uint32_t minTime = nodeManagerData32(5);
    const int32_t minTimeValue = minTime > INT32_MAX ? INT32_MAX : static_cast<int32_t>(minTime);
    if (values->targetLimitMprt < minPower) {
        values->targetLimitMprt = minPower;
    }
    if (values->crtTimeLimitMprt < minTimeValue) {
        values->crtTimeLimitMprt = minTimeValue;
    }
    return 0;
}

CORVANE_EXTERN_C_END
