// The settings bytes of the BIOS area and their page values: each getter
// reads the bytes of one block and decodes them into choice indexes, each
// setter encodes indexes into a byte built from zero and writes it to block 1.
#include <array>
#include <span>

#include "bios/bios_internal.h"
#include "command/command_internal.h"
#include "corvane/bios.h"
#include "host/boundary.h"

namespace corvane::bios {
namespace {

// A field of several bits holding one of a list of codes; the index of the
// code is the page value.
struct Field {
    // mask picks the field's bits out of its byte, and codes lists the masked values in page
    // order.
    uint8_t mask;
    std::span<const uint8_t> codes;
    uint8_t outside;  // written for an index outside the list
};

constexpr std::array<uint8_t, 4> kBaseCodes = {0x02, 0x06, 0x0A, 0x0E};  // 3F8h 2F8h 3E8h 2E8h
constexpr std::array<uint8_t, 3> kTerminalCodes = {0x04, 0x08, 0x0C};    // VT-100+ VT-UTF8 PC-ANSI
constexpr std::array<uint8_t, 4> kBaudCodes = {0x30, 0x40, 0x60, 0x70};  // 9600 .. 115200
constexpr std::array<uint8_t, 3> kParityCodes = {0x10, 0x20, 0x30};      // None Even Odd

// The base address and baud rate write 0x00 for an out-of-range index; it is not in their lists,
// so it reads back as the last index, 3. Terminal and parity write their last code, which is the
// same byte as their last index.
constexpr Field kBaseAddress{0x0E, kBaseCodes, 0x00};
constexpr Field kTerminal{0x0C, kTerminalCodes, 0x0C};
constexpr Field kBaudRate{0x70, kBaudCodes, 0x00};
constexpr Field kParity{0x30, kParityCodes, 0x30};

// Serial port byte.
constexpr uint8_t kPortEnabled = 0x01;
// The enable bit 0x01, the base address bits 0x0E and IRQ 4 bit 0x10 do not overlap, so the three
// OR into one byte.
constexpr uint8_t kIrq4 = 0x10;
// Console redirection bytes.
constexpr uint8_t kRedirectA = 0x01;
constexpr uint8_t kRedirectB = 0x02;
// Writing 8 data bits puts 0x08, outside the 0x07 mask. It therefore reads back as "no bits in the
// mask", which is index 1.
constexpr uint8_t kDataBitsMask = 0x07;
constexpr uint8_t kDataBits7 = 0x07;
constexpr uint8_t kDataBits8 = 0x08;
constexpr uint8_t kStopBitsMask = 0xC0;
constexpr uint8_t kStopBits1 = 0x40;
constexpr uint8_t kStopBits2 = 0xC0;
constexpr uint8_t kFlowHardware = 0x01;
// This shares the third redirection byte with hardware flow control (0x01).
constexpr uint8_t kContinueAfterPost = 0x04;
// POST end control byte.
constexpr uint8_t kPostErrorPause = 0x01;
constexpr uint8_t kMemoryErrorBoot = 0x02;
constexpr uint8_t kCliSetup = 0x04;
// Standby power saving byte.
constexpr uint8_t kStandbyEnabled = 0x01;

// Any code not in the list reads as the last index.
int32_t decode(const Field& field, uint8_t byte)
{
    // For example, a baud byte of 0x45 masks to 0x40, which is index 1. A byte of 0x00 matches no
    // code and reads as 3.
    const uint8_t code = byte & field.mask;
    for (size_t i = 0; i < field.codes.size(); ++i) {
        if (field.codes[i] == code) {
            return static_cast<int32_t>(i);
        }
    }
    // All four lists are non-empty, so size - 1 cannot wrap.
    return static_cast<int32_t>(field.codes.size() - 1);
}

uint8_t encode(const Field& field, int32_t index)
{
    // Negative indexes and indexes past the list both get the field's outside code.
    if (index < 0 || static_cast<size_t>(index) >= field.codes.size()) {
        return field.outside;
    }
    return field.codes[static_cast<size_t>(index)];
}

// "Enable"-style choices: index 0 is the bit set.
int32_t decodeEnable(uint8_t byte, uint8_t bit)
{
    // For example, byte 0x05 with bit 0x04 gives 0.
    return (byte & bit) != 0 ? 0 : 1;
}
uint8_t encodeEnable(int32_t element, uint8_t bit)
{
    // Any element other than 0 clears the bit: 1 and 5 both give 0.
    return element == 0 ? bit : 0;
}
// Choices whose index 1 is the bit set (memory error boot, IRQ 4, flow control).
int32_t decodeFlag(uint8_t byte, uint8_t bit)
{
    return (byte & bit) != 0 ? 1 : 0;
}
uint8_t encodeFlag(int32_t element, uint8_t bit)
{
    // Only exactly 1 sets the bit.
    return element == 1 ? bit : 0;
}

bool serialOffset(uint8_t offset)
{
    return offset == kOffsetSerialA || offset == kOffsetSerialB;
}

}  // namespace
}  // namespace corvane::bios

using namespace corvane;
using namespace corvane::bios;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t getBios_PostEndCtrl(uint8_t block, int32_t* postErrorPause, int32_t* memoryError,
                                           int32_t* cliSetup)
try {
    CORE_LOG_BANNER();
    if (postErrorPause == nullptr || memoryError == nullptr || cliSetup == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    uint8_t byte = 0;
    // A getter may read block 0, 1 or 2, while every setter writes block 1 through writeByte.
    if (readByte(block, kOffsetPostEnd, &byte) != 0) {
        return -1;
    }
    *postErrorPause = decodeEnable(byte, kPostErrorPause);
    *memoryError = decodeFlag(byte, kMemoryErrorBoot);
    *cliSetup = decodeEnable(byte, kCliSetup);
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBios_PostEndCtrl(int32_t postErrorPause, int32_t memoryError, int32_t cliSetup)
try {
    CORE_LOG_BANNER();
    // The byte is built from zero, so bits outside these three are written as 0. For example, (0,
    // 1, 1) gives 0x01 | 0x02 | 0 = 0x03.
    const uint8_t byte = encodeEnable(postErrorPause, kPostErrorPause) |
                         encodeFlag(memoryError, kMemoryErrorBoot) | encodeEnable(cliSetup, kCliSetup);
    return writeByte(kOffsetPostEnd, byte);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBios_SerialConf(uint8_t block, uint8_t offset, int32_t* enabled,
                                          int32_t* baseAddress, int32_t* interrupt)
try {
    CORE_LOG_BANNER();
    // The offset is checked before the pointers; only 4 and 5 are serial bytes.
    if (!serialOffset(offset) || enabled == nullptr || baseAddress == nullptr || interrupt == nullptr) {
        CORE_LOG("invalid argument : offset %u", offset);
        return -1;
    }
    uint8_t byte = 0;
    if (readByte(block, offset, &byte) != 0) {
        return -1;
    }
    *enabled = decodeEnable(byte, kPortEnabled);
    *baseAddress = decode(kBaseAddress, byte);
    *interrupt = decodeFlag(byte, kIrq4);
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBios_SerialConf(uint8_t offset, int32_t enabled, int32_t baseAddress,
                                          int32_t interrupt)
try {
    CORE_LOG_BANNER();
    // Any other offset would overwrite another setting.
    if (!serialOffset(offset)) {
        CORE_LOG("invalid argument : offset %u", offset);
        return -1;
    }
    // For example, enabled 0, base 1 and interrupt 1 give 0x01 | 0x06 | 0x10 = 0x17.
    const uint8_t byte = encodeEnable(enabled, kPortEnabled) | encode(kBaseAddress, baseAddress) |
                         encodeFlag(interrupt, kIrq4);
    return writeByte(offset, byte);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBios_RedrctConf(uint8_t block, int32_t console[8])
try {
    CORE_LOG_BANNER();
    if (console == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    uint8_t byte = 0;
    if (readByte(block, kOffsetRedirect1, &byte) != 0) {
        return -1;
    }
    // When both port bits are set, port A wins and gives 1; when neither is set the value is 0.
    console[0] = (byte & kRedirectA) != 0 ? 1 : (byte & kRedirectB) != 0 ? 2 : 0;
    console[1] = decode(kTerminal, byte);
    console[2] = decode(kBaudRate, byte);

    if (readByte(block, kOffsetRedirect2, &byte) != 0) {
        return -1;
    }
    console[3] = (byte & kDataBitsMask) != 0 ? 0 : 1;
    // Only exactly 0x40 in the stop-bit mask reads as 1 stop bit (index 0); 0x00, 0x80 and 0xC0
    // all read as 1.
    console[4] = (byte & kStopBitsMask) == kStopBits1 ? 0 : 1;
    console[5] = decode(kParity, byte);

    if (readByte(block, kOffsetRedirect3, &byte) != 0) {
        return -1;
    }
    console[6] = decodeFlag(byte, kFlowHardware);
    console[7] = decodeEnable(byte, kContinueAfterPost);
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBios_RedrctConf(const int32_t console[8])
try {
    CORE_LOG_BANNER();
    if (console == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    // A console[0] other than 1 or 2 sets neither port bit.
    const uint8_t port = console[0] == 1 ? kRedirectA : console[0] == 2 ? kRedirectB : 0;
    // For example, {1, 0, 3} gives 0x01 | 0x04 | 0x70 = 0x75.
    const uint8_t first = port | encode(kTerminal, console[1]) | encode(kBaudRate, console[2]);
    // Any console[3] other than 0 writes 8 data bits. For example, 0, 0 and parity 0 give 0x07 |
    // 0x40 | 0x10 = 0x57.
    const uint8_t second = (console[3] == 0 ? kDataBits7 : kDataBits8) |
                           (console[4] == 0 ? kStopBits1 : kStopBits2) | encode(kParity, console[5]);
    const uint8_t third =
        encodeFlag(console[6], kFlowHardware) | encodeEnable(console[7], kContinueAfterPost);

    // The three bytes are written in order. A failure leaves the earlier ones written and skips
    // the rest.
    int32_t result = writeByte(kOffsetRedirect1, first);
    if (result == 0) {
        result = writeByte(kOffsetRedirect2, second);
    }
    if (result == 0) {
        result = writeByte(kOffsetRedirect3, third);
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBios_StandbyPwSv(uint8_t block)
try {
    CORE_LOG_BANNER();
    uint8_t byte = 0;
    if (readByte(block, kOffsetStandbyPowerSave, &byte) != 0) {
        return -1;
    }
    // Only a byte of exactly 0x01 reads as enabled (0); 0x03, for instance, reads as 1.
    return byte == kStandbyEnabled ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBios_StandbyPwSv(int32_t element)
try {
    CORE_LOG_BANNER();
    // Element 0 writes 0x01, and every other value writes 0x00.
    return writeByte(kOffsetStandbyPowerSave, element == 0 ? kStandbyEnabled : 0x00);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
