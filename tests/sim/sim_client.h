/*
 * Drives configuration transfers against the simulated BMC for its tests through one Transact
 * callable, which either calls sim::Bmc::handle in process or goes through a host IPMI connection.
 * readSection and writeSection run a whole transfer through that callable. The start answer's byte
 * 3 is the handle that every later phase request carries. Once a start has succeeded, an end
 * request is always sent, so the section is released. Json parses a stored document and walks it
 * by slash-separated paths for the tests' checks.
 */
#pragma once
// Raw requests to the simulated BMC for its tests: in process or through an
// IPMI endpoint, and the configuration transfer driven byte by byte.
#include <json-c/json.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/ipmi_endpoint.h"
#include "sim/bmc.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kDefault = host::kIpmiRequestDefault;
constexpr uint32_t kModule0 = host::kIpmiRequestModule0;
constexpr uint32_t kModule1 = host::kIpmiRequestModule1;

// One request; nullopt when nothing answered.
using Transact = std::function<std::optional<Bytes>(uint32_t code, const Bytes& request)>;

// The callable keeps a reference to bmc, so the Bmc must outlive it. A false return from handle
// becomes nullopt.
inline Transact inProcess(sim::Bmc& bmc)
{
    return [&bmc](uint32_t code, const Bytes& request) -> std::optional<Bytes> {
        Bytes response;
        if (!bmc.handle(code, request, response))
            return std::nullopt;
        return response;
    };
}

// A new connection per request, as the transport opens its device per request.
inline Transact overEndpoint(host::IpmiEndpoint& endpoint)
{
    // Captures the endpoint by reference. A failed open or transact gives nullopt; otherwise the
    // buffer, sized to the largest response, is cut to the bytes received.
    return [&endpoint](uint32_t code, const Bytes& request) -> std::optional<Bytes> {
        auto connection = endpoint.open();
        if (!connection)
            return std::nullopt;
        Bytes response(host::kIpmiMaxResponse);
        size_t received = 0;
        if (!connection->transact(code, request, response, received))
            return std::nullopt;
        response.resize(received);
        return response;
    };
}

// Byte 2 is the completion code; 0xFF stands for no answer or one shorter than 3 bytes, so a zero
// result also proves the response exists.
inline uint8_t completion(const std::optional<Bytes>& response)
{
    return response && response->size() >= 3 ? (*response)[2] : 0xFF;
}

struct ReadOutcome {
    uint8_t startCode = 0xFF;  // completion code of the start
    int preparePolls = 0;      // prepare requests sent
    int chunks = 0;
    std::string text;  // the chunks concatenated, without the zero padding
    bool ok = false;
};

// Start, prepare until ready, read 16-byte chunks until the last, end.
inline ReadOutcome readSection(const Transact& tx, uint8_t section, uint32_t code = kDefault)
{
    ReadOutcome out;
    auto start = tx(code, {0xF8, 0x35, 0x00, section});
    out.startCode = completion(start);
    if (out.startCode != 0 || start->size() < 4)
        return out;
    const uint8_t handle = (*start)[3];
    bool ready = false;
    // Prepare state 0 means ready and state 2 a failed transfer; any other state is polled again,
    // at most 100 times.
    while (out.preparePolls < 100 && !ready) {
        auto prep = tx(code, {0xF8, 0x35, 0x01, handle});
        ++out.preparePolls;
        if (completion(prep) != 0 || prep->size() < 4 || (*prep)[3] == 2)
            break;
        ready = (*prep)[3] == 0;
    }
    std::string raw;
    bool last = false;
    // Each request asks for 16 bytes at a little-endian offset. A good answer is 4 header bytes
    // plus 16 data bytes, with byte 3 set to 1 on the last chunk. For 17 bytes of text the chunks
    // are at 0 and 16, the second holding 1 byte and 15 zeros.
    for (uint32_t offset = 0; ready && !last && out.chunks < 10000; offset += 16) {
        auto chunk = tx(code, {0xF8, 0x35, 0x02, handle, static_cast<uint8_t>(offset),
                               static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset >> 16),
                               static_cast<uint8_t>(offset >> 24), 16});
        if (completion(chunk) != 0 || chunk->size() != 20) {
            ready = false;
            break;
        }
        ++out.chunks;
        raw.append(chunk->begin() + 4, chunk->end());
        last = (*chunk)[3] == 1;
    }
    // The end is sent even after a failed prepare or chunk, so the BMC releases the section.
    auto end = tx(code, {0xF8, 0x35, 0x03, handle});
    out.ok = ready && last && completion(end) == 0;
    // Cuts at the first zero byte, which drops the last chunk's padding; text without a zero byte
    // is kept whole.
    out.text = raw.substr(0, raw.find('\0'));
    return out;
}

struct WriteOutcome {
    uint8_t startCode = 0xFF;
    std::vector<size_t> requestLengths;  // of the write requests
    int polls = 0;
    int finalState = -1;          // last completion poll state
    bool fourByteAnswers = true;  // every completion poll answer was 4 bytes
};

// Start, write 16-byte chunks, end, poll until the state is not "applying".
inline WriteOutcome writeSection(const Transact& tx, uint8_t section, const std::string& text,
                                 uint32_t code = kDefault)
{
    WriteOutcome out;
    auto start = tx(code, {0xF8, 0x34, 0x00, section});
    out.startCode = completion(start);
    if (out.startCode != 0 || start->size() < 4)
        return out;
    const uint8_t handle = (*start)[3];
    bool failed = false;
    size_t offset = 0;
    // A do-while, so empty text still sends one 8-byte request with no data; 17 bytes of text go
    // as requests of 24 and 9 bytes.
    do {
        const size_t size = std::min<size_t>(16, text.size() - offset);
        Bytes request(8 + size);
        const uint8_t header[8] = {0xF8,
                                   0x34,
                                   0x01,
                                   handle,
                                   static_cast<uint8_t>(offset),
                                   static_cast<uint8_t>(offset >> 8),
                                   static_cast<uint8_t>(offset >> 16),
                                   static_cast<uint8_t>(offset >> 24)};
        std::copy_n(header, 8, request.begin());
        std::copy_n(text.data() + offset, size, request.begin() + 8);
        out.requestLengths.push_back(request.size());
        if (completion(tx(code, request)) != 0)
            failed = true;
        offset += 16;
    } while (!failed && offset < text.size());
    // The end is sent even when a chunk failed. A failure at either step skips the polls and
    // leaves finalState at -1.
    if (completion(tx(code, {0xF8, 0x34, 0x02, handle})) != 0)
        failed = true;
    // State 1 is polled again, up to 200 times; any other state ends the loop and stays in
    // finalState.
    while (!failed && out.polls < 200) {
        auto poll = tx(code, {0xF8, 0x34, 0x03, handle});
        ++out.polls;
        if (completion(poll) != 0)
            break;
        if (poll->size() != 4)
            out.fourByteAnswers = false;
        out.finalState = (*poll)[3];
        if (out.finalState != 1)
            break;
    }
    return out;
}

// Parsed JSON, released at the end of the scope.
struct Json {
    // Text that does not parse leaves root null, and every at() then returns null.
    explicit Json(const std::string& text) : root(json_tokener_parse(text.c_str())) {}
    ~Json() { json_object_put(root); }
    // Copies are deleted because each object releases root in its destructor, so a copy would
    // release it twice.
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // The member at a path of keys ("A/B/C"); array elements by their index.
    json_object* at(const std::string& path) const
    {
        // Each key descends one level. In an array it goes through std::stoul, which throws on a
        // non-numeric key, and an index past the end gives null. In an object, a missing key gives
        // null.
        json_object* node = root;
        size_t start = 0;
        while (node != nullptr && start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string key =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (json_object_is_type(node, json_type_array)) {
                size_t index = std::stoul(key);
                node =
                    index < json_object_array_length(node) ? json_object_array_get_idx(node, index) : nullptr;
            } else if (!json_object_object_get_ex(node, key.c_str(), &node)) {
                node = nullptr;
            }
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return node;
    }
    json_object* root;
};

}  // namespace simtest
