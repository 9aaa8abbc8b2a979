#pragma once
// The two requests of the BIOS settings area, shared by every source of the
// core library that reads or writes it (not exported).
#include <cstdint>

namespace corvane::bios {

constexpr uint8_t kSignature = 0x5A;
constexpr uint8_t kOffsetSignature = 0;
constexpr uint8_t kOffsetAreaFlags = 2;
constexpr uint8_t kAreaValid = 0x01;
constexpr uint8_t kWriteBlock = 1;

// Reads one byte of a block (0x3E/0x22 [block, offset, 1]; the value is
// response byte 4). 0, or -1 when the request failed or the answer is too
// short to hold the value.
int readByte(uint8_t block, uint8_t offset, uint8_t* value);
// Writes one byte of block 1 (0x3E/0x21 [1, offset, value]); 0 or -1.
int writeByte(uint8_t offset, uint8_t value);

} // namespace corvane::bios
