#pragma once
// The one way the core library reads an answer of the BMC. A request goes
// out with sendRequest (or directRequest) and its answer comes back in a
// Response, which hands out data bytes only after the completion code and
// the length were checked: data(n) is empty unless the command core took the
// answer (at least 3 bytes, completion code 0x00) and at least n data bytes
// arrived. Nothing past the received bytes is ever read as data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvane {

// The response buffer of every request: the longest answer the transport
// hands back.
constexpr uint32_t kResponseCapacity = 127;

// The data bytes of an answer that arrived (a view into its Response).
class AnswerData {
public:
    AnswerData() = default;
    explicit AnswerData(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    // Byte `index` (below size(); reading past the data that arrived is a
    // fault of the caller and stops the process rather than inventing a 0).
    uint8_t operator[](size_t index) const;
    // Two and four bytes from `index`, least significant first.
    uint16_t le16(size_t index) const;
    uint32_t le32(size_t index) const;
    // The bytes from `offset` on (offset at most size()).
    AnswerData from(size_t offset) const;
    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
};

// An answer of the BMC to one request: byte 0 netfn/LUN, 1 command,
// 2 completion code, data from byte 3 on.
class Response {
public:
    // True when the command core took the answer (result 0).
    bool ok() const { return result_ == 0; }
    // The command core's result of the request: 0, or -1.
    int result() const { return result_; }
    // The completion code of any answer of at least 3 bytes (also of a
    // refused request); empty when none came back.
    std::optional<uint8_t> completionCode() const;
    // The data bytes of a taken answer when at least `needed` of them
    // arrived (all that arrived are in the view); empty otherwise.
    std::optional<AnswerData> data(size_t needed = 0) const;
    // Number of bytes received, from the netfn/LUN byte on.
    size_t length() const { return length_; }
    // Forgets the answer: zeros that the compiler keeps (for an answer that
    // carried a secret), no data, result -1.
    void wipe();

private:
    friend int sendRequest(std::span<const uint8_t> request, Response& response);
    std::array<uint8_t, kResponseCapacity> bytes_{};
    uint8_t length_ = 0;
    int result_ = -1;
};

// One request (netfn<<2|LUN, command, data; 2 to 255 bytes) through the
// command core's bmcCommand; the answer in `response`. 0 or -1.
int sendRequest(std::span<const uint8_t> request, Response& response);
// A request to LUN 0 of `netfn`: the command, then at most 32 data bytes.
int directRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data, Response& response);

// Get Device ID (0x18 0x01), read by identification and by the module probe.
int requestDeviceId(Response& response);
// The data of a Get Device ID answer of a length a BMC gives (14, 18 or 22
// bytes); empty for a failed request or any other length.
std::optional<AnswerData> deviceIdData(const Response& response);

// The last bridged answer (Get Message layout): byte 3 channel, 4 netfn/LUN,
// 5 checksum, 6 responder address, 7 sequence/LUN, 8 command, 9 the bridged
// completion code, then the bridged data, then a checksum.
const Response& ipmbResponse();
// The bridged completion code of the last bridged answer, when it is whole.
std::optional<uint8_t> bridgedCompletionCode();
// The bridged data (after the bridged completion code, without the closing
// checksum) of the last bridged answer when at least `needed` bytes arrived.
std::optional<AnswerData> bridgedData(size_t needed = 0);

}  // namespace corvane
