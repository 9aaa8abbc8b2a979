#pragma once
/*
 * Configuration transfer: whole JSON section documents read from and written
 * to the BMC in 16-byte chunks, and the configuration-written notice of the
 * two-module series.
 */
#include <stdint.h>

#include "host/export.h"

/* Section numbers. */
#define SECTION_BASICCONFIG 0
#define SECTION_USERACCOUNTCONFIG 1
#define SECTION_NETWORKCONFIG 2
#define SECTION_ALERTCONFIG 3
#define SECTION_OPERATIONCONFIG 4
#define SECTION_ECOCONFIG 6
#define SECTION_BATTERYCONFIG 8
#define SECTION_EXTENDEDCONFIG_NEXT 80
#define SECTION_STANDBY_NETWORKCONFIG 81
#define SECTION_POWERCAPPING 82

/* Notice indexes of setCorvaneFlag. */
#define NOTICE_BASIC 0
#define NOTICE_USERACCOUNT 1
#define NOTICE_NETWORK 2
#define NOTICE_ALERT 3
#define NOTICE_OPERATION 4

/* Largest document getBmcBackupData accepts (a BMC that never signals the
 * last chunk is stopped there). */
#define CORVANE_MAX_DOCUMENT_SIZE (1024u * 1024u)

CORVANE_EXTERN_C_BEGIN

/* Reads a section document. 0 success; -1 failure; 1 the BMC stayed busy at
 * start (another program is changing the configuration). *document receives a
 * malloc'd, NUL-terminated buffer as soon as it exists (also on failure); the
 * caller frees it. */
CORVANE_EXPORT int32_t getBmcBackupData(uint8_t section, char** document);
/* Writes a section document (NUL-terminated text). 0, -1, or 1 busy at start. */
CORVANE_EXPORT int32_t setBmcBackupData(uint8_t section, const char* document);

/* Sends the configuration-written notice for index 0-4; a failure is kept for
 * getResultBmcFlag. 0, or -1 on failure or a bad index. */
CORVANE_EXPORT int32_t setCorvaneFlag(int32_t index);
/* -1 once after a failed notice, else 0; clears the outcome. */
CORVANE_EXPORT int32_t getResultBmcFlag(void);

/* Get Message Flags: the flags through the argument. 0 or -1. */
CORVANE_EXPORT int32_t get_GetMessageFlag(uint8_t* flags);
/* Clear Message Flags with *flags. 0 or -1. */
CORVANE_EXPORT int32_t clear_MessageFlag(uint8_t* flags);

CORVANE_EXTERN_C_END
