#pragma once
// ECO: power capping through the Intel Node Manager behind the BMC.
//
// The Node Manager is found in the SDR repository (get_SdrInfo) and reached by
// IPMB bridging; it keeps four power policies in domain 0:
//   1 Aggressive Mode (threshold Pa), 2 Non-Aggressive Mode (threshold Pn),
//   3 Boot Time Configuration, 4 Safe Power Capping.
// The BMC itself answers the reference power consumption, the management
// engine's health and the CPU core counts.
//
// Results: 0 success, -1 failure, unless a function says otherwise.
// Texts in the records are decimal numbers, always terminated.
#include <stdint.h>

#include "corvane/power_cap_record.h"
#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// The four policies as the ECO page edits them, with the allowed ranges.
typedef struct NodeManagerPowerInfo {
    char paLimit[6];     // policy 1 power limit, watts
    char paTime[4];      // policy 1 correction time limit, seconds
    char pnLimit[6];     // policy 2 power limit, watts
    char pnTime[4];      // policy 2 correction time limit, seconds
    char bootCores[4];   // policy 3: CPU cores to disable
    char lowerLimit[6];  // lowest allowed power threshold, watts
    char upperLimit[6];  // highest allowed power threshold, watts
    char minTime[4];     // shortest allowed correction time, seconds
    char maxTime[4];     // longest allowed correction time, seconds
    int32_t paState;     // policy 1..4: 0 enabled, 1 disabled
    int32_t pnState;
    int32_t bootState;
    int32_t safeState;
    int32_t bootMode;    // 0 performance optimized, 1 power optimized, -1 policy 3 absent
    int32_t paShutdown;  // 1 policy 1 shuts the system down, -1 policy 1 absent
    int32_t cpuCores;    // get_CpuCore()
    int32_t paAbsent;    // 1: the Node Manager has no such policy
    int32_t pnAbsent;
    int32_t bootAbsent;
    int32_t safeAbsent;
} NodeManagerPowerInfo;

// Node Manager statistics: current, maximum, minimum and average of the power
// (watts), the CPU throttling and the memory throttling (percent).
typedef struct NodeManagerStatus {
    char powerCurrent[6];
    char powerMaximum[6];
    char powerMinimum[6];
    char powerAverage[6];
    char cpuCurrent[6];
    char cpuMaximum[6];
    char cpuMinimum[6];
    char cpuAverage[6];
    char memoryCurrent[6];
    char memoryMaximum[6];
    char memoryMinimum[6];
    char memoryAverage[6];
} NodeManagerStatus;

// The BMC's reference power consumption.
typedef struct PowerConsumptionInfo {
    char refUpper[6];  // highest reference power, watts
    char refValue2[6];
    char refValue3[6];
    char refLower[6];           // lowest reference power, watts
    int32_t safeNotApplicable;  // 1: the safe power capping policy is not used
    int32_t rangeCheckFlags;    // 0: thresholds are not range checked
} PowerConsumptionInfo;

// Fixed settings read from "eco_config.ini"; -1 where the file has no value.
typedef struct EcoConfigValue {
    int32_t targetLimitMprt;      // "TARGET_LIMIT_MPRT": policy 4 power limit, watts
    int32_t triggerLimitMprt;     // "TRIGGER_LIMIT_MPRT": policy 4 trigger limit
    int32_t crtTimeLimitMprt;     // "CRT_TIME_LIMIT_MPRT": policy 4 correction time, ms
    int32_t reportingPeriodMprt;  // "REPORTING_PERIOD_MPRT"
    int32_t reportingPeriodCpc;   // "REPORTING_PERIOD_CPC"
    int32_t reportingPeriodNcpc;  // "REPORTING_PERIOD_NCPC"
    int32_t reportingPeriodBoot;  // "REPORTING_PERIOD_BOOT"
} EcoConfigValue;

// Finds the Node Manager locator record in the SDR repository and stores the
// bridging target. 0 found, -1 not found or failure.
CORVANE_EXPORT int32_t get_SdrInfo(void);

// 0 when the management engine's health allows Node Manager requests.
CORVANE_EXPORT int32_t check_NodeManagerAccessInfo(void);
// 0 when the Node Manager supports memory throttling.
CORVANE_EXPORT int32_t check_MemThrInfo(void);
// kind 0 power limit, 1 boot time, 2 missing power reading: the longest
// statistics reporting period in seconds; 1 when boot-time policies are not
// supported (kind 1 only); -1 failure.
CORVANE_EXPORT int32_t get_MaxStatReportPeriod(int32_t kind);

CORVANE_EXPORT int32_t get_NodeManagerStatus(NodeManagerStatus* status);
// 0 power, 1 CPU throttling, 2 memory throttling.
CORVANE_EXPORT int32_t reset_NodeManagerStat(int32_t kind);

CORVANE_EXPORT int32_t get_NodeManagerPowerInfo(NodeManagerPowerInfo* info);
CORVANE_EXPORT int32_t set_NodeManagerPowerInfo(const NodeManagerPowerInfo* info);
// index 0..3 = policy 1..4; action 0 disable that policy, 1 enable policy
// control globally, 2 enable it for domain 0.
CORVANE_EXPORT int32_t set_NodeManagerPolicy(int32_t index, int32_t action);
// Clears the Node Manager's configuration; 0, or -1 for any failure.
CORVANE_EXPORT int32_t clear_NodeManager(void);

// Fills lowerLimit, upperLimit, minTime and maxTime.
CORVANE_EXPORT int32_t get_EcoSettingRange(NodeManagerPowerInfo* info);
CORVANE_EXPORT int32_t get_EcoConfigValue(EcoConfigValue* values);
// Raises the policy 4 power limit and correction time to the Node Manager's minimums.
CORVANE_EXPORT int32_t check_EcoConfigValue(EcoConfigValue* values);

CORVANE_EXPORT int32_t getPower_ConsumptionInfo(PowerConsumptionInfo* info);
CORVANE_EXPORT int32_t get_bmcEcoRefer(PowerConsumptionInfo* info);
// The smallest CPU core count minus one, or -1.
CORVANE_EXPORT int32_t get_CpuCore(void);

// Checks the thresholds Pa and Pn the user entered against each other and the range.
CORVANE_EXPORT int32_t check_EcoValueRange(const NodeManagerPowerInfo* info,
                                           const PowerConsumptionInfo* reference);
CORVANE_EXPORT int32_t check_EcoValueRangePesca(const PowerCapRecord* record,
                                                const PowerConsumptionInfo* reference);

CORVANE_EXTERN_C_END
