#pragma once
// BIOS settings area that the BMC keeps for the BIOS: three blocks (0, 1, 2)
// of the same byte layout, read one byte at a time with the OEM request
// 0x3E/0x22 [block, offset, 1] and written (block 1 only) with 0x3E/0x21.
// Offset 0 holds the signature 0x5A of a usable block, offset 2 the area
// flags (bit 0: block valid).
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// 0 when offset 0 of blocks 0, 1 and 2 all read 0x5A; -1 otherwise.
CORVANE_EXPORT int32_t getBios_Signature(void);
// 0 when bit 0 of offset 2 is set in blocks 0, 1 and 2; -1 otherwise.
CORVANE_EXPORT int32_t getBios_areaValid(void);
// 0 when the area is usable (both checks above pass); -1 with the log line
// "BIOS(OOB) is Disable" otherwise.
CORVANE_EXPORT int32_t get_biosStatus(void);

CORVANE_EXTERN_C_END
