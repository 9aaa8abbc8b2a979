// Requests and record texts shared by the ECO sources.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "power/eco_internal.h"

namespace corvane::eco {

namespace {
constexpr size_t kMaxData = 32;
constexpr size_t kNodeManagerDataStart = 13;  // after the completion code (9) and the ID
constexpr std::array<uint8_t, 3> kIntelId = {0x57, 0x01, 0x00};

// The bytes of a request: netfn (LUN 0), command, then the data.
struct RequestBytes {
    std::array<uint8_t, 2 + kMaxData> bytes{};
    size_t length = 0;
};

// False when the data do not fit.
bool buildRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data, RequestBytes& request)
{
    if (data.size() > kMaxData) {
        return false;
    }
    request.bytes[0] = static_cast<uint8_t>(netfn << 2);
    request.bytes[1] = command;
    std::copy(data.begin(), data.end(), request.bytes.begin() + 2);
    request.length = 2 + data.size();
    return true;
}
} // namespace

int directRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data,
                  Response& response)
{
    response.length = 0;
    RequestBytes request;
    if (!buildRequest(netfn, command, data, request)) {
        return -1;
    }
    return bmcRequest(std::span<const uint8_t>(request.bytes.data(), request.length), response.bytes,
                      response.length);
}

int bridgedRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data)
{
    RequestBytes request;
    if (!buildRequest(netfn, command, data, request)) {
        return -1;
    }
    IpmiCommand ipmi;
    ipmi.request = request.bytes.data();
    ipmi.requestLength = static_cast<uint8_t>(request.length);
    return _ipmbAccess(&ipmi);
}

int nodeManagerRequest(uint8_t command, std::span<const uint8_t> data, uint8_t* completionCode)
{
    if (data.size() + kIntelId.size() > kMaxData) {
        return -1;
    }
    std::array<uint8_t, kMaxData> withId{};
    std::copy(kIntelId.begin(), kIntelId.end(), withId.begin());
    std::copy(data.begin(), data.end(), withId.begin() + kIntelId.size());
    const int result = bridgedRequest(kNetfnNodeManager, command,
                                      std::span<const uint8_t>(withId.data(), kIntelId.size() + data.size()));
    if (result == 0 && completionCode != nullptr) {
        *completionCode = ipmbResponse()[9];
    }
    return result;
}

uint8_t nodeManagerData(size_t index)
{
    const size_t at = kNodeManagerDataStart + index;
    return at < kResponseCapacity ? ipmbResponse()[at] : 0;
}

uint16_t nodeManagerData16(size_t index)
{
    return static_cast<uint16_t>(nodeManagerData(index) | (nodeManagerData(index + 1) << 8));
}

uint32_t nodeManagerData32(size_t index)
{
    return static_cast<uint32_t>(nodeManagerData16(index)) |
           (static_cast<uint32_t>(nodeManagerData16(index + 2)) << 16);
}

void putNumber(std::span<char> field, uint64_t value)
{
    if (field.empty()) {
        return;
    }
    uint64_t largest = 0;
    for (size_t digit = 1; digit < field.size(); ++digit) {
        largest = largest * 10 + 9;
    }
    std::snprintf(field.data(), field.size(), "%llu",
                  static_cast<unsigned long long>(std::min(value, largest)));
}

void putText(std::span<char> field, const char* text)
{
    if (field.empty()) {
        return;
    }
    std::snprintf(field.data(), field.size(), "%s", text);
}

std::optional<uint32_t> parseDecimal(std::span<const char> field, uint32_t max)
{
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : field) {
        if (c == '\0') {
            if (digits == 0) {
                return std::nullopt;
            }
            return value <= max ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        if (value > max) {
            return std::nullopt;
        }
    }
    return std::nullopt;  // not terminated within the field
}

} // namespace corvane::eco
