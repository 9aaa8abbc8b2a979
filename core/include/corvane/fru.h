#pragma once
/*
 * FRU inventory data of FRU devices 2 and 3 (Read FRU Data 0x0A/0x11, Write
 * FRU Data 0x0A/0x12, a busy device (0x81) tried again up to 10 times per
 * request), the FRU zero checksum, and the backup and restore of the product
 * info area ("fru_product.dat", 88 bytes) and of the UUID record kept in the
 * internal use area ("fru_uuid.dat", 21 bytes).
 *
 * Areas are addressed through the first 256 bytes of a device: a common
 * header whose product info or internal use area is absent (offset 0) or
 * starts at byte 256 or beyond is refused, and nothing is read or written.
 */
#include <stdint.h>

#include "host/export.h"

#define CORVANE_FRU_PRODUCT_SIZE 88
#define CORVANE_FRU_UUID_RECORD_SIZE 21

/* execute_fru_backup and execute_fru_restore results besides 0 and -1. */
#define CORVANE_FRU_UUID_FAILED 2
#define CORVANE_FRU_PRODUCT_FAILED 3

CORVANE_EXTERN_C_BEGIN

/* Reads `count` bytes (1 to 123, what one answer carries) at `offset` (0 to
 * 255) from FRU device 2, or from device 3 when device 2 does not answer,
 * into `buffer` (at least `count` bytes). 0 when a device returned all of
 * them; -1 otherwise. */
CORVANE_EXPORT int32_t readFruData(uint8_t* buffer, int32_t offset, int32_t count);
/* Writes `length` bytes at `offset` (0 to 255) of FRU device `deviceId` in
 * chunks of at most 16 bytes. 0, or -1 for the first chunk that failed. */
CORVANE_EXPORT int32_t writeFruData(const uint8_t* data, int32_t offset, int32_t length, int32_t deviceId);
/* 0 when checksum + the sum of the `count` bytes (all as signed 8-bit
 * values) is 0 modulo 256; otherwise that remainder with the sum's sign. */
CORVANE_EXPORT int32_t checkFruData(const uint8_t* data, int32_t count, uint8_t checksum);

/* Saves the product info area and the UUID record into `folder`: 0; -1 when
 * the common header or the product area failed; 2 when only the UUID record
 * failed. */
CORVANE_EXPORT int32_t execute_fru_backup(const char* folder);
/* Writes the saved images to devices 2 and 3 of the first active module, at
 * the offsets the BMC's own common header gives (the UUID record only when
 * uuidFlag is 0): 0; -1 (no active module, or the common header failed); 2
 * (only the UUID record failed); 3 (the product area failed). */
CORVANE_EXPORT int32_t execute_fru_restore(const char* folder, int32_t uuidFlag);

CORVANE_EXTERN_C_END
