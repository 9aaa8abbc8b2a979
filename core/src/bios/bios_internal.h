#pragma once
// The two requests of the BIOS settings area and its byte layout, shared by
// every source of the core library that reads or writes it (not exported).
#include <cstdint>

namespace corvane::bios {

constexpr uint8_t kSignature = 0x5A;
constexpr uint8_t kBlockCount = 3;
constexpr uint8_t kWriteBlock = 1;

// Offsets within a block.
constexpr uint8_t kOffsetSignature = 0;
constexpr uint8_t kOffsetAreaFlags = 2;
constexpr uint8_t kOffsetSerialA = 4;
constexpr uint8_t kOffsetSerialB = 5;
constexpr uint8_t kOffsetRedirect1 = 6;
constexpr uint8_t kOffsetRedirect2 = 7;
constexpr uint8_t kOffsetRedirect3 = 8;
constexpr uint8_t kOffsetPostEnd = 9;
constexpr uint8_t kOffsetStandbyPowerSave = 10;

// Bits of the area flags.
constexpr uint8_t kAreaValid = 0x01;
constexpr uint8_t kAreaChanged = 0x02;     // block 1: a writer released the lock after writing
constexpr uint8_t kAreaInProgress = 0x04;  // block 1: a writer holds the lock

// Reads one byte of a block (0x3E/0x22 [block, offset, 1]; the value is
// response byte 4). 0, or -1 when the request failed or the answer is too
// short to hold the value.
int readByte(uint8_t block, uint8_t offset, uint8_t* value);
// Writes one byte of block 1 (0x3E/0x21 [1, offset, value]); 0 or -1.
// *answered (when given) tells whether the BMC answered at all.
int writeByte(uint8_t offset, uint8_t value, bool* answered = nullptr);

}  // namespace corvane::bios
