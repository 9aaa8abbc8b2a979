// corvane-bridge-check: sends one request bridged through the BMC (IPMB Send
// Message, then Get Message) by the command core's own bridged path, to the
// controller at a given IPMB address and channel, and checks the answer.
//
// The integration test on a real kernel (tests/kernel/run.sh) runs it inside
// the VM, whose emulated BMC answers Get Device ID bridged to the controller
// at 0x40 on channel 0. It also works against any endpoint the core is
// configured for (CORVANE_IPMI_ENDPOINT, the registry store, the kernel device).
//
//   corvane-bridge-check [--target ADDR] [--channel N] [--absent ADDR] [--log FILE]
//
// Prints one "PASS: ..." or "FAIL: ..." line per check and exits 0 only when
// every check passed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "command/response.h"
#include "common/core_state.h"
#include "corvane/command.h"
#include "power/eco_internal.h"

namespace {

constexpr uint8_t kCmdGetDeviceId = 0x01;
// Get Device ID answers at least 11 data bytes.
constexpr size_t kDeviceIdLength = 11;
// Ten attempts of the core, each bounded by the kernel endpoint's wait for a
// bridged response (5 s plus 10 s for the kernel's own retries).
constexpr int kAbsentBoundSeconds = 150;

int failures = 0;

void check(bool passed, const std::string& what)
{
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!passed)
        ++failures;
}

std::string hex(std::span<const uint8_t> bytes)
{
    std::string text;
    char piece[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%02X ", bytes[i]);
        text += piece;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

bool parseByte(const char* text, uint8_t& value)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || number < 0 || number > 255)
        return false;
    value = static_cast<uint8_t>(number);
    return true;
}

// The last Get Message answer the core took, from the channel byte on.
std::string lastAnswer()
{
    const auto data = corvane::ipmbResponse().data();
    return data ? hex(data->bytes()) : std::string("(none)");
}

// One bridged Get Device ID to `address` on `channel` through the core; the
// result of the core's bridged exchange and the time it took.
int bridgedGetDeviceId(uint8_t address, uint8_t channel, double& seconds)
{
    corvane::g_ipmb_slave_address = address;
    corvane::g_ipmb_channel = channel;
    const auto start = std::chrono::steady_clock::now();
    const int result = corvane::eco::bridgedRequest(corvane::eco::kNetfnApp, kCmdGetDeviceId, {});
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    uint8_t target = 0x40;
    uint8_t channel = 0;
    uint8_t absent = 0;  // 0: no check of an address without a controller
    const char* logPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool ok = i + 1 < argc;
        if (ok && arg == "--target")
            ok = parseByte(argv[++i], target);
        else if (ok && arg == "--channel")
            ok = parseByte(argv[++i], channel) && channel <= 15;
        else if (ok && arg == "--absent")
            ok = parseByte(argv[++i], absent);
        else if (ok && arg == "--log")
            logPath = argv[++i];
        else
            ok = false;
        if (!ok) {
            std::fprintf(
                stderr,
                "usage: corvane-bridge-check [--target ADDR] [--channel N] [--absent ADDR] [--log FILE]\n");
            return 2;
        }
    }
    if (logPath && setLogFilePath(logPath) != 0) {
        std::fprintf(stderr, "corvane-bridge-check: log path refused: %s\n", logPath);
        return 2;
    }

    char name[96];
    std::snprintf(name, sizeof name, "bridged Get Device ID to IPMB 0x%02X channel %u", target, channel);
    double seconds = 0;
    const int result = bridgedGetDeviceId(target, channel, seconds);
    std::printf("  result %d after %.3f s; Get Message data: %s\n", result, seconds, lastAnswer().c_str());
    check(result == 0, std::string(name) + ": the core's bridged exchange succeeds");
    const std::optional<uint8_t> code = corvane::bridgedCompletionCode();
    check(result == 0 && code == 0x00, std::string(name) + ": bridged completion code 00");
    // An IPMI version in BCD (1.5 is 0x51, 2.0 is 0x02): a rebuilt answer
    // whose data were shifted or cut would not hold one at data byte 4.
    const std::optional<corvane::AnswerData> data = corvane::bridgedData(kDeviceIdLength);
    const uint8_t version = data ? (*data)[4] : 0;
    check(result == 0 && data && (version == 0x51 || version == 0x02),
          std::string(name) + ": the device ID data hold an IPMI version (data byte 4 = " +
              hex(std::span<const uint8_t>(&version, 1)) + ")");

    if (absent != 0) {
        // No controller answers there. The core reports that as a failed
        // exchange (-1, or -2 when the BMC refused Send Message), or as an
        // exchange whose bridged completion code is not success (the kernel
        // answers 0xC3 once its own retries are spent); never as an answer.
        // Each of the core's ten attempts is bounded by the endpoint's wait,
        // so the whole request is too.
        std::snprintf(name, sizeof name, "bridged Get Device ID to IPMB 0x%02X (no controller there)",
                      absent);
        const int refused = bridgedGetDeviceId(absent, channel, seconds);
        std::printf("  result %d after %.3f s; Get Message data: %s\n", refused, seconds,
                    refused == 0 ? lastAnswer().c_str() : "(not taken)");
        check(refused != 0 || corvane::bridgedCompletionCode() != 0x00,
              std::string(name) + ": not taken for an answer");
        check(seconds < kAbsentBoundSeconds,
              std::string(name) + ": ends within " + std::to_string(kAbsentBoundSeconds) + " s");
    }
    return failures == 0 ? 0 : 1;
}
