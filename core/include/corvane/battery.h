#pragma once
// The battery controller: up to two battery packs that keep the server
// running through a power loss. All requests are maker-specific BMC requests.
//
// Results: 0 success; 1 the item is not available (the controller answered
// completion code 0xCE); otherwise the command core's failure (-1).
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// The controller's configuration (shutdown and boot behaviour).
typedef struct BatteryControllerConfig {
    char shutdownDelay[4];        // seconds, 0-255
    char batteryOffDelay[6];      // seconds
    char bootTimeout[6];          // seconds
    int32_t shutdownOnPowerLoss;  // 0 Enable, 1 Disable
    int32_t bootAfterRecovery;    // 0 Enable, 1 Disable
} BatteryControllerConfig;

// The controller's information.
typedef struct BatteryControllerInfo {
    char manufacturerName[9];   // text item 0x10
    char deviceName[9];         // text item 0x11
    char fwRevision[6];         // "%02X.%02X"
    char batteryType[9];        // text item 0x12
    char approxTimeCurrent[8];  // run time at full charge, current load: "%d:%d" or "-"
    char approxTimeMaximum[8];  // run time at full charge, maximum load
    char ratedCapacity[6];      // number item 0x0C
    char ratedPower[6];         // power item 0x19, data bytes 11-12
    char peakVa[6];             // power item 0x19, data bytes 9-10
    char chargePower[6];        // the largest of the three first power values
} BatteryControllerInfo;

// One battery pack.
typedef struct BatteryPack {
    char capacity[6];            // full charge capacity (0x58)
    char remainingCapacity[11];  // chargePercent x capacity / 100
    char chargePercent[6];       // 0x59
    char ratedCapacity[6];       // number item 0x5B
    char voltage[11];            // unsigned
    char current[12];            // signed
    char manufacturerName[9];    // text item 0x5F
    char modelName[9];           // text item 0x60
    char serial[15];             // manufacture date and serial number, "%d%02d%02d_%d"
    char batteryType[9];         // text item 0x61
    char workingHours[6];        // number item 0x62
    char rechargedCount[6];      // number item 0x5E
    char fullChargedCount[6];    // number item 0x63
    int32_t packState;           // 0 normal, 1 warning, 2 error, 3 not connected
    int32_t chargeState;         // from the second status byte: 1 bit 2; else 0 bits 0, 1 or 3;
                                 // else 2 with bit 7, 3 without
    int32_t replaceFlag;         // 0 replacement needed, 1 not needed
} BatteryPack;

// Both packs; pack 2's selectors are pack 1's plus 0x14.
typedef struct BatteryPackInfo {
    BatteryPack pack[2];
} BatteryPackInfo;

// 0 when a battery controller answers (also with "not available").
CORVANE_EXPORT int32_t check_BatteryModel(void);

CORVANE_EXPORT int32_t get_BatteryController(BatteryControllerConfig* config);
CORVANE_EXPORT int32_t set_BatteryController(const BatteryControllerConfig* config);

CORVANE_EXPORT int32_t get_BatteryControllerInfo(BatteryControllerInfo* info);
CORVANE_EXPORT int32_t get_BatteryControllerFWInfo(BatteryControllerInfo* info);
CORVANE_EXPORT int32_t get_BatteryControllerPowerInfo(BatteryControllerInfo* info);
CORVANE_EXPORT void get_BatteryControllerApproxInfo(BatteryControllerInfo* info);
// A number item into a 6-byte field / a text item into a 9-byte field.
CORVANE_EXPORT int32_t get_BatteryNumInfo(char* field, int32_t selector);
CORVANE_EXPORT int32_t get_BatteryStrInfo(char* field, int32_t selector);

CORVANE_EXPORT int32_t get_BatteryPackInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackConnectStatusInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackStatusInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackChargeInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackVoltageInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackCurrentInfo(BatteryPackInfo* info);
CORVANE_EXPORT int32_t get_BatteryPackSerialNumInfo(BatteryPackInfo* info);

CORVANE_EXTERN_C_END
