#pragma once
/*
 * Portico: the IPMI request transport.
 *
 * One IPMI request from the host to the local BMC and its response back, by
 * one of two routes chosen once per process on the first call:
 *   - the instrumentation route (the operating system's Microsoft_IPMI
 *     provider, method "RequestResponseEx"), taken when the provider answers
 *     the first probe;
 *   - the driver route (the host's IPMI endpoint), taken otherwise. On Linux
 *     there is no instrumentation provider, so the driver route is used.
 *
 * Request bytes:  netfn<<2 | LUN, command, data...
 * Response bytes: the request's byte 0, command, completion code, data...
 * A non-zero completion code is not an error of this library: the call
 * succeeds and the caller reads response byte 2.
 *
 * Besides plain requests: IPMB bridging (Send Message), the OEM message
 * queue, the SMBIOS query and the LED controller of the two-module series.
 */
#include <stdint.h>

#include "host/export.h"

/* Request codes: which BMC answers (the module codes address one module of a
 * two-module server). */
#define IOCTL_IPMI_REQUEST 0x810C2004u
#define IOCTL_IPMI_REQUEST_MODULE0 0x810C3C44u
#define IOCTL_IPMI_REQUEST_MODULE1 0x810C3C48u
#define IOCTL_SMBIOS_QUERY 0x810B3D40u
#define IOCTL_DYAD_LED_INFO 0x801060D8u

/* Opaque stand-ins of the instrumentation route's COM types. */
typedef struct PorticoWmiServices PorticoWmiServices; /* a connection to namespace root\WMI */
typedef struct PorticoVariant PorticoVariant;         /* a value received from a method call */
/* An instance path: NUL-terminated text allocated with malloc, freed by the
 * caller with free(). */
typedef char* PorticoBstr;

CORVANE_EXTERN_C_BEGIN

/* One request. 0 success; -1 bad argument (null pointer, zero request length
 * or capacity); -2 route not available; -3 request failed. At most `capacity`
 * bytes are written to `response`; their count is stored in *responseLength. */
CORVANE_EXPORT int32_t ipmiAccess(uint32_t code, const uint8_t* request, uint32_t requestLength,
                                  uint8_t* response, uint32_t capacity, uint32_t* responseLength);

/* The steps of the instrumentation route (used by ipmiAccess; exported as
 * well). The response steps take the capacity of the response buffer: never
 * more than `capacity` bytes are written. */
CORVANE_EXPORT int32_t msIpmiAccess(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                                    uint32_t capacity, uint32_t* responseLength,
                                    PorticoWmiServices** services, PorticoBstr instancePath);
CORVANE_EXPORT int32_t bmc_Access2(const uint8_t* request, uint32_t requestLength, uint8_t* response,
                                   uint32_t capacity, uint32_t* responseLength, PorticoWmiServices** services,
                                   PorticoBstr instancePath);
/* 0, -10 (no locator), -11 (connection), -12 (class object). On success
 * *services is a new connection; release it with porticoReleaseServices. */
CORVANE_EXPORT int32_t searchMSIpmiDriver(PorticoWmiServices** services);
/* 0, -13 (query), -20 (no instance), -21 (no "InstanceName"). */
CORVANE_EXPORT int32_t getInstanceName(PorticoWmiServices** services, PorticoBstr* instancePath);
/* 0, -16, -17, or the failing result of the "DataSize" put. */
CORVANE_EXPORT int32_t createParameter(const uint8_t* request, uint32_t requestLength);
/* 0, -18 (method call), -19 ("ResponseData"). *responseData receives a new
 * value; release it with porticoReleaseVariant. */
CORVANE_EXPORT int32_t executionIpmiCommand(PorticoVariant** responseData, PorticoWmiServices** services,
                                            PorticoBstr instancePath);
/* Releases what the steps above hand out (null is ignored). */
CORVANE_EXPORT void porticoReleaseServices(PorticoWmiServices* services);
CORVANE_EXPORT void porticoReleaseVariant(PorticoVariant* value);

/* IPMB bridging: Send Message of `request` (n >= 2 bytes) to the controller
 * at `slaveAddress` on `channel`. 0 accepted; -1 transport failure or bad
 * argument; -2 the BMC answered with a non-zero completion code. */
CORVANE_EXPORT int32_t ipmbAccess_SendMsg(const uint8_t* request, uint32_t requestLength,
                                          uint8_t slaveAddress, uint8_t channel);
/* OEM message queue: 0 a bridged message (sequence 0x2A) is there; 1 no
 * message or another one; -1 failure. */
CORVANE_EXPORT int32_t ipmbAccess_ReadMsg(uint8_t queue);
/* 0 cleared; -1 failure. */
CORVANE_EXPORT int32_t ipmbAccess_ClearMsg(uint8_t queue);

/* The SMBIOS query: 0; -1 bad argument; -2 device not opened (no DMI data of
 * the BIOS after three opens, 500 ms apart); -3 request failed (three times,
 * 500 ms after each: another code, or an out record that ends before the
 * BIOS version text). */
CORVANE_EXPORT int32_t smbiosAccess(uint32_t code, const void* inRecord, uint32_t inLength, void* outRecord,
                                    uint32_t outCapacity, uint32_t* returned);

/* The LED controller of the two-module series: the first 32-bit value of its
 * answer, or -1 (always -1 where the controller is absent). */
CORVANE_EXPORT int32_t getDyadLedInfo(void);

CORVANE_EXTERN_C_END
