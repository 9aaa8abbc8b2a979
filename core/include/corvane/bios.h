#pragma once
// BIOS settings area that the BMC keeps for the BIOS: three blocks (0, 1, 2)
// of the same byte layout, read one byte at a time with the OEM request
// 0x3E/0x22 [block, offset, 1] and written (block 1 only) with 0x3E/0x21.
// Offset 0 holds the signature 0x5A of a usable block, offset 2 the area
// flags (bit 0: block valid; in block 1 also bit 1: changed, bit 2: a writer
// holds the lock), offsets 4 and 5 the serial ports A and B, 6 to 8 console
// redirection, 9 POST end control, 10 standby power saving.
//
// Page values are the indexes of the settings page's choices:
//   basic [4]:   POST error pause (0 Enable, 1 Disable), CLI setup (0 Enable,
//                1 Disable), memory error (0 Halt, 1 Boot), standby power
//                save (0 Enable, 1 Disable, -2 not offered);
//   serial [6]:  port A enabled (0 Enable, 1 Disable), base address (0 3F8h,
//                1 2F8h, 2 3E8h, 3 2E8h), interrupt (0 IRQ 3, 1 IRQ 4), then
//                the same three for port B;
//   console [8]: port (0 Disabled, 1 Serial Port A, 2 Serial Port B),
//                terminal (0 VT-100+, 1 VT-UTF8, 2 PC-ANSI), baud rate
//                (0 9600, 1 19200, 2 57600, 3 115200), data bits (0 7, 1 8),
//                stop bits (0 1, 1 2), parity (0 None, 1 Even, 2 Odd), flow
//                control (0 None, 1 Hardware RTS/CTS), continue after POST
//                (0 Enable, 1 Disable).
// The getters fill blocks 0, 1 and 2 in a row; the setters write the values
// of one block to block 1. Every function returns 0 or -1 unless it says
// otherwise; a failed request returns -1 at once (writes already made stay).
#include <stdint.h>

#include "host/export.h"

/* Offsets of the two serial port bytes. */
#define CORVANE_BIOS_SERIAL_A 4
#define CORVANE_BIOS_SERIAL_B 5

CORVANE_EXTERN_C_BEGIN

// 0 when offset 0 of blocks 0, 1 and 2 all read 0x5A; -1 otherwise.
CORVANE_EXPORT int32_t getBios_Signature(void);
// 0 when bit 0 of offset 2 is set in blocks 0, 1 and 2; -1 otherwise.
CORVANE_EXPORT int32_t getBios_areaValid(void);
// 0 when the area is usable (both checks above pass); -1 with the log line
// "BIOS(OOB) is Disable" otherwise.
CORVANE_EXPORT int32_t get_biosStatus(void);

// The lock byte (offset 2 of block 1). While another writer holds the lock
// (bit 2) it is read once more after 5000 ms; the flags are those of the last
// read. The second argument is not used.
CORVANE_EXPORT int32_t getBios_inProgress(uint8_t* flags, uint32_t unused);
// Writes the lock byte.
CORVANE_EXPORT int32_t setBios_inProgress(uint8_t flags);
// Takes the lock: 0 taken (the caller keeps *flags for the release), 1
// another writer still holds it after the wait (nothing written), -1 failure
// (a lock write that got no answer at all is written back as it was read,
// since the BMC may have taken it).
CORVANE_EXPORT int32_t catch_biosInProg(uint8_t* flags);
// Writes the lock byte back released (bit 2 clear), with the changed bit
// (bit 1) set when `changed` is 1. The result of the write.
CORVANE_EXPORT int32_t release_biosInProg(uint8_t flags, int32_t changed);

// POST end control (offset 9) of a block.
CORVANE_EXPORT int32_t getBios_PostEndCtrl(uint8_t block, int32_t* postErrorPause, int32_t* memoryError,
                                           int32_t* cliSetup);
CORVANE_EXPORT int32_t setBios_PostEndCtrl(int32_t postErrorPause, int32_t memoryError, int32_t cliSetup);
// One serial port byte (offset CORVANE_BIOS_SERIAL_A or _B; any other offset
// is refused with -1 and nothing is read or written).
CORVANE_EXPORT int32_t getBios_SerialConf(uint8_t block, uint8_t offset, int32_t* enabled,
                                          int32_t* baseAddress, int32_t* interrupt);
CORVANE_EXPORT int32_t setBios_SerialConf(uint8_t offset, int32_t enabled, int32_t baseAddress,
                                          int32_t interrupt);
// Console redirection (offsets 6, 7, 8). On a failed read the elements
// decoded so far stay in the output.
CORVANE_EXPORT int32_t getBios_RedrctConf(uint8_t block, int32_t console[8]);
// Writes offset 6, then 7 and 8, each only when the one before succeeded.
CORVANE_EXPORT int32_t setBios_RedrctConf(const int32_t console[8]);
// Standby power saving (offset 10): 0 enabled, 1 disabled, -1 failure.
CORVANE_EXPORT int32_t getBios_StandbyPwSv(uint8_t block);
CORVANE_EXPORT int32_t setBios_StandbyPwSv(int32_t element);

// The page records of blocks 0, 1 and 2, and their writers (block 1).
// set_biosBasic writes offset 9, then offset 10 unless element [3] is -2.
CORVANE_EXPORT int32_t get_biosBasic(int32_t basic[3][4]);
CORVANE_EXPORT int32_t set_biosBasic(const int32_t basic[4]);
CORVANE_EXPORT int32_t get_biosSrlPort(int32_t serial[3][6]);
CORVANE_EXPORT int32_t set_biosSrlPort(const int32_t serial[6]);
CORVANE_EXPORT int32_t get_biosConsRedir(int32_t console[3][8]);
CORVANE_EXPORT int32_t set_biosConsRedir(const int32_t console[8]);

// The whole write of the settings page under the lock: catch_biosInProg,
// then set_biosBasic, set_biosSrlPort and set_biosConsRedir in this order up
// to the first failure, then release_biosInProg (changed = 1 once anything
// may have been written), on every path once the lock was taken. 0 written
// and released; 1 another writer holds the lock (nothing written); -1 a
// failure, also of the release.
CORVANE_EXPORT int32_t apply_biosSettings(const int32_t basic[4], const int32_t serial[6],
                                          const int32_t console[8]);

CORVANE_EXTERN_C_END
