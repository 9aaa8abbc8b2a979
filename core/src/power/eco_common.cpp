// Requests to the Node Manager shared by the ECO sources.
#include <algorithm>

#include "power/eco_internal.h"

namespace corvane::eco {

namespace {
// Caller data may fill at most 32 bytes, so a whole request (network function, command, data) fits
// the 34-byte buffer below.
constexpr size_t kMaxData = 32;
constexpr std::array<uint8_t, 3> kIntelId = {0x57, 0x01, 0x00};
}  // namespace

// Returns -1 without sending when the data exceed 32 bytes; otherwise byte 0 is the network
// function shifted left by two (0x2E gives 0xB8), byte 1 the command, then the data.
int bridgedRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data)
{
    if (data.size() > kMaxData) {
        return -1;
    }
    std::array<uint8_t, 2 + kMaxData> request{};
    request[0] = static_cast<uint8_t>(netfn << 2);
    request[1] = command;
    std::copy(data.begin(), data.end(), request.begin() + 2);
    IpmiCommand ipmi;
    ipmi.request = request.data();
    ipmi.requestLength = static_cast<uint8_t>(2 + data.size());
    return _ipmbAccess(&ipmi);
}

// With the three ID bytes in front, callers may pass at most 29 data bytes. *completionCode is
// written only when the request succeeded, and becomes 0xFF when no bridged completion code is
// available.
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
        // _ipmbAccess succeeds only with a whole bridged answer.
        *completionCode = bridgedCompletionCode().value_or(0xFF);
    }
    return result;
}

// `needed` counts only bytes after the ID: needed 9 asks bridgedData for 12, then skips the first
// three.
std::optional<AnswerData> nodeManagerData(size_t needed)
{
    const auto data = bridgedData(kIntelId.size() + needed);
    if (!data) {
        return std::nullopt;
    }
    return data->from(kIntelId.size());
}

}  // namespace corvane::eco
