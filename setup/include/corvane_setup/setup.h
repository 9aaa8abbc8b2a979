#pragma once
// The installer action library: two plain C functions the installer calls
// while it installs the system. It links nothing of the system and keeps no
// state.
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// 1 when the watchdog device exists, 0 otherwise. The device is the IPMI
// endpoint the system uses (CORVANE_IPMI_ENDPOINT, else the registry value
// "IpmiEndpoint", else the first kernel IPMI device that exists): a device
// path counts when it exists and is no folder, without being opened; the
// simulated BMC's socket counts while someone listens on it.
CORVANE_EXPORT int32_t CheckWDTDriver(void);

// The text read as a hexadecimal number, as strtoul in base 16 on a 32-bit
// unsigned long: leading white space, an optional sign and an optional "0x"
// prefix; stops at the first non-digit; 0 for an empty, non-numeric or null
// text; 0xFFFFFFFF for a value beyond 32 bits.
CORVANE_EXPORT uint32_t HexStrToLong(const char* text);

CORVANE_EXTERN_C_END
