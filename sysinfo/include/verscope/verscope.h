#pragma once
// Verscope: facts about the host for the settings program and the core
// library: operating-system name, BIOS version, product name and serial
// number. Every function fills the caller's buffer with a NUL-terminated text
// and answers with a result code; the buffer is written only on success.
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// The operating system's name. On Linux this is the distribution's name and
// version from os-release.
// 0; -1 no version information; -2 null buffer or zero capacity;
// -3 the name does not fit (its length is not below the capacity).
CORVANE_EXPORT int32_t getOsVersion(char* buffer, uint32_t capacity);

// The BIOS version: the SMBIOS record first, then the firmware's property
// source. 0; -1 neither source answered; -2 null buffer or zero capacity.
CORVANE_EXPORT int32_t getBiosVersion(char* buffer, uint32_t capacity);

// The server's product name; at most capacity - 1 characters. 0 or -1.
CORVANE_EXPORT int32_t getProductName(char* buffer, uint32_t capacity);

// The server's serial number; at most capacity - 1 characters. 0 or -1.
CORVANE_EXPORT int32_t getSerialNumber(char* buffer, uint32_t capacity);

CORVANE_EXTERN_C_END
