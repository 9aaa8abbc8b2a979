#pragma once
// Internals of the ECO sources (eco*.cpp): the requests to the BMC and to the
// Node Manager behind it, decimal texts of the fixed-size record fields, and
// the ECO support check that the configuration report reaches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "command/command_internal.h"

namespace corvane::eco {

constexpr uint8_t kNetfnApp = 0x06;
constexpr uint8_t kNetfnStorage = 0x0A;
constexpr uint8_t kNetfnNodeManager = 0x2E;
constexpr uint8_t kNetfnOem = 0x3E;

// A direct answer of the BMC: byte 0 netfn/LUN, 1 command, 2 completion code,
// data from byte 3 on.
struct Response {
    std::array<uint8_t, kResponseCapacity> bytes{};
    uint8_t length = 0;

    // True when the answer holds data bytes 0 .. count-1.
    bool hasData(size_t count) const { return length >= 3 + count; }
    uint8_t data(size_t index) const { return index + 3 < bytes.size() ? bytes[index + 3] : 0; }
    // The completion code of a failed request, when one came back.
    std::optional<uint8_t> completionCode() const
    {
        return length >= 3 ? std::optional<uint8_t>(bytes[2]) : std::nullopt;
    }
};

// One request to the BMC through the command core; 0 or -1. At most 32 data bytes.
int directRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data,
                  Response& response);

// One bridged request to the controller at the bridging target. The answer
// stays in ipmbResponse() (bytes past the received ones read as 0). Result of
// _ipmbAccess.
int bridgedRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data);

// A Node Manager request: the manufacturer ID 0x57 0x01 0x00 goes before the
// data. On success (0) *completionCode is the Node Manager's; the data that
// follow the manufacturer ID in its answer are read with nodeManagerData.
int nodeManagerRequest(uint8_t command, std::span<const uint8_t> data, uint8_t* completionCode);
uint8_t nodeManagerData(size_t index);
uint16_t nodeManagerData16(size_t index);  // LS first
uint32_t nodeManagerData32(size_t index);  // LS first

// Decimal text of a record field. A value with more digits than the field
// holds is stored as the largest value that fits, never cut into another number.
void putNumber(std::span<char> field, uint64_t value);
void putText(std::span<char> field, const char* text);
// The value of a field that holds only decimal digits (at least one, within
// the field, terminated) and is at most `max`.
std::optional<uint32_t> parseDecimal(std::span<const char> field, uint32_t max);

// The ECO support check: 0 supported, -1 not supported.
int check_SupportEco();

// The operating system's major version as the support check asks for it. The
// default source answers for Linux, which never reports the 5 of the old
// Windows servers the check guards against. Tests install their own
// (nullptr restores the default).
using OsMajorVersionSource = int (*)();
void setOsMajorVersionSource(OsMajorVersionSource source);

} // namespace corvane::eco
