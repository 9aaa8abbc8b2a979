#pragma once
// The installer action library: two plain C functions the installer calls
// while it installs the system. It links nothing of the system and keeps no
// state.
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// 1 when the watchdog device exists (its IPMI endpoint opens), 0 otherwise,
// also when it exists but refuses the open.
CORVANE_EXPORT int32_t CheckWDTDriver(void);

// The text read as a hexadecimal number, as strtoul in base 16 on a 32-bit
// unsigned long: leading white space, an optional sign and an optional "0x"
// prefix; stops at the first non-digit; 0 for an empty, non-numeric or null
// text; 0xFFFFFFFF for a value beyond 32 bits.
CORVANE_EXPORT uint32_t HexStrToLong(const char* text);

CORVANE_EXTERN_C_END
