#pragma once
/*
 * Device identity and platform flags: the device kind decided from Get Device
 * ID, the product ID, the capability flags and the on-demand support queries.
 */
#include <stdint.h>

#include "host/export.h"

/* Device kinds returned by initializeCorvane. */
#define CORVANE_KIND_STANDARD 1
#define CORVANE_KIND_STANDARD2 2
#define CORVANE_KIND_DYAD 3
#define CORVANE_KIND_BREVON 4
#define CORVANE_KIND_PESCA 5
#define CORVANE_KIND_NO_BMC (-1)
#define CORVANE_KIND_UNKNOWN (-2)

/* Section numbers of the network transfers. */
#define CORVANE_NETWORK_LAN 2
#define CORVANE_NETWORK_STANDBY 81

CORVANE_EXTERN_C_BEGIN

/* Identifies the BMC: the device kind (1-5), -1 when no BMC answered, -2 for
 * an unrecognised device ID. The argument is not read. */
CORVANE_EXPORT int32_t initializeCorvane(int32_t unused);
/* The device kind of the last initializeCorvane (0 before it). */
CORVANE_EXPORT int32_t getDeviceKind(void);
/* Get Device ID: the device ID through the argument; also sets the product
 * ID. 0 or -1. */
CORVANE_EXPORT int32_t getDeviceID(uint8_t* deviceId);
/* The product ID as four upper-case hex digits ("071B"); empty before
 * identification. The text lives as long as the library. */
CORVANE_EXPORT const char* getProductId(void);
/* Firmware revision bytes (2) and the first two auxiliary revision bytes (2). */
CORVANE_EXPORT int32_t getBmcFwRevision(uint8_t* revision, uint8_t* auxRevision);
/* The SDR version text of the last SDR record, NUL-terminated, into a buffer
 * of `capacity` bytes. -1 (buffer unchanged) on a failed request, a record
 * shorter than 3 bytes or a text that does not fit. */
CORVANE_EXPORT int32_t getSdrVersion(char* buffer, uint32_t capacity);

CORVANE_EXPORT void checkPescaDSeries(void);
CORVANE_EXPORT void checkPesca2D(void);
CORVANE_EXPORT void setMonitoringSupport(void);
CORVANE_EXPORT void setDyadSeries(uint8_t deviceId);
CORVANE_EXPORT void setIpv6Support(uint8_t deviceId);
CORVANE_EXPORT void check_SupportInfo(uint8_t deviceId);

CORVANE_EXPORT int32_t is_DyadSeries(void);
CORVANE_EXPORT int32_t is_Pesca2D(void);
CORVANE_EXPORT int32_t is_PescaDSeries(void);
CORVANE_EXPORT int32_t is_Ipv6(void);
CORVANE_EXPORT int32_t is_Monitoring(void);
CORVANE_EXPORT int32_t is_JsonFormat(void);
CORVANE_EXPORT int32_t is_NetworkAlNewFormat(void);
CORVANE_EXPORT int32_t is_SnmpCnNewFormat(void);
CORVANE_EXPORT int32_t is_SmtpSubjectNewFormat(void);
CORVANE_EXPORT int32_t is_SmtpUserNewFormat(void);
CORVANE_EXPORT int32_t is_MiscOverwriteOldSelDef(void);

/* Section number of the network transfers: 2 (LAN, the default), 81
 * (standby network) or any other section number the caller names; a value
 * outside 0..255 is refused (logged) and the number stays. */
CORVANE_EXPORT void setNetworkKind(int32_t section);
CORVANE_EXPORT int32_t getNetworkKind(void);

/* On-demand support queries (each asks the BMC). */
CORVANE_EXPORT int32_t checkDevicePesca(void);       /* 1 or 0 */
CORVANE_EXPORT int32_t getSntp_Support(void);        /* 0 supported, 1 not or no answer */
CORVANE_EXPORT int32_t getShLan_Support(void);       /* 0 supported, 1 not, -1 no answer */
CORVANE_EXPORT int32_t getStandbyPwSv_Support(void); /* 0 supported, 1 not, -1 no answer */

CORVANE_EXTERN_C_END
