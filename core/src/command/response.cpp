// Answers of the BMC and the requests that fill them (see response.h).
#include "command/response.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "command/command_internal.h"
#include "common/core_state.h"

namespace corvane {

namespace {

// Data starts after these three bytes, so an answer whose length is exactly 3 carries zero data
// bytes.
constexpr size_t kHeaderLength = 3;  // netfn/LUN, command, completion code
// directRequest's stack buffer holds two header bytes plus this many, so the longest direct
// request is 34 bytes.
constexpr size_t kMaxDirectData = 32;

// Get Message data of a bridged answer: channel, netfn/LUN, checksum,
// responder address, sequence/LUN, command, completion code, then the
// bridged data and a closing checksum.
constexpr size_t kBridgedCodeIndex = 6;
// Bridged data starts at this index of the outer data, and one closing checksum byte is left off
// the end. With 10 outer data bytes, that gives 10 - 7 - 1 = 2 bridged bytes.
constexpr size_t kBridgedDataIndex = 7;
constexpr size_t kBridgedChecksumLength = 1;

// The noreturn mark lets operator[] and from skip a return after the call; the process stops once
// the line is logged and printed.
[[noreturn]] void readPastData(size_t index, size_t size)
{
    writeLogf("AnswerData", __LINE__, "answer read past its data : byte %zu of %zu", index, size);
    std::fprintf(stderr, "corvane: answer read past its data : byte %zu of %zu\n", index, size);
    std::abort();
}

}  // namespace

uint8_t AnswerData::operator[](size_t index) const
{
    if (index >= bytes_.size())
        readPastData(index, bytes_.size());
    return bytes_[index];
}

uint16_t AnswerData::le16(size_t index) const
{
    // Both bytes go through operator[], so a read starting at size()-1 stops the process instead
    // of reading a byte that never arrived. Bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>((*this)[index] | ((*this)[index + 1] << 8));
}

uint32_t AnswerData::le32(size_t index) const
{
    return static_cast<uint32_t>(le16(index)) | (static_cast<uint32_t>(le16(index + 2)) << 16);
}

AnswerData AnswerData::from(size_t offset) const
{
    // An offset equal to size() is allowed and gives an empty view.
    if (offset > bytes_.size())
        readPastData(offset, bytes_.size());
    return AnswerData(bytes_.subspan(offset));
}

std::optional<uint8_t> Response::completionCode() const
{
    // Only the length is checked, not the result, so a refused request still reports its code.
    return length_ >= kHeaderLength ? std::optional<uint8_t>(bytes_[2]) : std::nullopt;
}

std::optional<AnswerData> Response::data(size_t needed) const
{
    // The length test comes before the subtraction, so the subtraction never goes below zero and
    // wraps into a huge count.
    if (!ok() || length_ < kHeaderLength || length_ - kHeaderLength < needed)
        return std::nullopt;
    return AnswerData(std::span<const uint8_t>(bytes_).subspan(kHeaderLength, length_ - kHeaderLength));
}

void Response::wipe()
{
    // explicit_bzero is used so the zeroing is kept even though the bytes are not read again.
    explicit_bzero(bytes_.data(), bytes_.size());
    length_ = 0;
    result_ = -1;
}

int sendRequest(std::span<const uint8_t> request, Response& response)
{
    // The previous answer is cleared before the size check, so a rejected request leaves length 0
    // and result -1.
    std::fill(response.bytes_.begin(), response.bytes_.end(), 0);
    response.length_ = 0;
    response.result_ = -1;
    // The upper bound keeps the length within the uint8_t requestLength field.
    if (request.size() < 2 || request.size() > 255)
        return -1;
    IpmiCommand command;
    command.request = request.data();
    command.requestLength = static_cast<uint8_t>(request.size());
    command.response = response.bytes_.data();
    response.result_ = bmcCommand(&command) == 0 ? 0 : -1;
    // The length is copied even when bmcCommand fails, which is what lets completionCode read a
    // refused answer.
    response.length_ = command.responseLength;
    return response.result_;
}

int directRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data, Response& response)
{
    if (data.size() > kMaxDirectData) {
        response.wipe();
        return -1;
    }
    std::array<uint8_t, 2 + kMaxDirectData> request{};
    // Shifting by two leaves the LUN bits at zero.
    request[0] = static_cast<uint8_t>(netfn << 2);
    request[1] = command;
    std::copy(data.begin(), data.end(), request.begin() + 2);
    return sendRequest(std::span<const uint8_t>(request.data(), 2 + data.size()), response);
}

int requestDeviceId(Response& response)
{
    constexpr std::array<uint8_t, 2> kGetDeviceId = {0x18, 0x01};
    return sendRequest(kGetDeviceId, response);
}

std::optional<AnswerData> deviceIdData(const Response& response)
{
    const size_t length = response.length();
    // The lengths include the three header bytes, so the accepted answers carry 11, 15 or 19 data
    // bytes.
    if (length != 14 && length != 18 && length != 22)
        return std::nullopt;
    return response.data();
}

const Response& ipmbResponse()
{
    return g_ipmb_response;
}

std::optional<uint8_t> bridgedCompletionCode()
{
    // Needs 8 outer data bytes: through index 7 plus the checksum, and the bridged code sits at
    // index 6 of them.
    const auto data = g_ipmb_response.data(kBridgedDataIndex + kBridgedChecksumLength);
    if (!data)
        return std::nullopt;
    return (*data)[kBridgedCodeIndex];
}

std::optional<AnswerData> bridgedData(size_t needed)
{
    const auto data = g_ipmb_response.data(kBridgedDataIndex + kBridgedChecksumLength + needed);
    if (!data)
        return std::nullopt;
    const std::span<const uint8_t> bytes = data->bytes();
    return AnswerData(
        bytes.subspan(kBridgedDataIndex, bytes.size() - kBridgedDataIndex - kBridgedChecksumLength));
}

}  // namespace corvane
