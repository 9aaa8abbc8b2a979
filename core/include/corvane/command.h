#pragma once
/*
 * Command core: the error record of the last IPMI error, the per-module error
 * mask and module selection of the two-module series, the core log, and named
 * mutex helpers for callers that need a lock of their own.
 */
#include <stdint.h>

#include "host/export.h"

/* Kinds of AgentLastError byte 0. */
#define AGENT_ERROR_SHORT_RESPONSE 6  /* response shorter than 3 bytes */
#define AGENT_ERROR_COMPLETION_CODE 7 /* non-zero completion code */
#define AGENT_LAST_ERROR_SIZE 20

/* An opened named mutex (opaque). */
typedef struct CorvaneMutex* CorvaneMutexHandle;

CORVANE_EXTERN_C_BEGIN

/* Error record: byte 0 kind, 1 netfn/LUN, 2 command, 3 completion code,
 * 4..19 the data bytes of the most recent request (at most 16). */
CORVANE_EXPORT void setAgentLastError(uint8_t kind, uint8_t netfnLun, uint8_t command,
                                      uint8_t completionCode);
/* Copies the 20-byte record into `buffer` (ignored when null). */
CORVANE_EXPORT void getAgentLastError(uint8_t* buffer);

/* Module error mask: -1 clears it, 0 or 1 marks that module as failed. */
CORVANE_EXPORT void setErrorBmcMod(int32_t module);
/* -1 no module failed, 0 module 0, 1 module 1, 2 both; -2 before the first
 * set operation. Clears the mask. */
CORVANE_EXPORT int32_t getErrorBmcMod(void);

/* Selects the module (-1 none, 0, 1) of the following requests. */
CORVANE_EXPORT void setBmcModule(int32_t module);
CORVANE_EXPORT void clearBmcModule(void);
/* Probes both modules with Get Device ID; *module0 and *module1 become 0
 * (alive) or -1; chooses the common module. */
CORVANE_EXPORT void checkBmcModules(int32_t* module0, int32_t* module1);
/* 0 when the module (0, or 1 for any non-zero value) answered the last
 * checkBmcModules, else -1. */
CORVANE_EXPORT int32_t isBmcActive(int32_t module);

/* The core log. setLogFilePath refuses (-1) a null path or one longer than
 * 256 characters and keeps the previous one; 0 otherwise. */
CORVANE_EXPORT int32_t setLogFilePath(const char* path);
/* Number of lines of the file; 0 when it cannot be opened. */
CORVANE_EXPORT int32_t getLineCount(const char* path);
/* Copies the log to the log path + ".old"; 0 or -1. */
CORVANE_EXPORT int32_t backup_log(void);

/* Named mutex helpers. 0 success, -1 failure. */
CORVANE_EXPORT int32_t bmc_CreateMutex(CorvaneMutexHandle* handle, const char* name);
/* Up to 10 waits of timeoutMs each. */
CORVANE_EXPORT int32_t bmc_LockMutex(CorvaneMutexHandle handle, uint32_t timeoutMs);
CORVANE_EXPORT int32_t bmc_UnlockMutex(CorvaneMutexHandle handle);
/* Closes the handle (releasing it when held). */
CORVANE_EXPORT int32_t bmc_FreeMutex(CorvaneMutexHandle handle);
/* Closes the handle when it is not null. */
CORVANE_EXPORT void finish(CorvaneMutexHandle handle);

CORVANE_EXTERN_C_END
