#pragma once
// Process-wide values of the desktop program. They are written during
// start-up, by the main menus and by the one worker job that runs at a time;
// every dialog reads them. Like the core library's own process-wide state
// they are not guarded: only one job runs at a time.
#include <cstdint>
#include <string>

#include <QFont>

#include "corvane/maintenance.h"

struct AppFlags {
    int32_t bmcKind2 = 0;              // 1 when the BMC is of kind 2
    int32_t dyadSeries = 0;            // 1 on the two-module series (kind 3)
    int32_t pescaSeries = 0;           // 1 on the Pesca family (kind 5)
    int32_t pescaDevice = 0;           // kind 5 only: checkDevicePesca()
    int32_t ecoAllowed = 0;            // 1 when ECO / Node Manager settings may be offered
    int32_t nodeManagerSupported = 0;  // set by the settings read job
    int32_t sdrProbeState = -1;        // -1 no probe, -2 not yet run, else get_SdrInfo()
    uint32_t userLcid = 0x0409;        // the user's locale
    int32_t batteryModel = 0;          // 1 when check_BatteryModel() did not return -1
    QFont dialogFont;                  // the main menu's font, for pages that build controls
};

AppFlags& appFlags();

// The two flags the reset/initialise dialog reads. The SEL flag takes
// precedence.
struct MaintenanceMode {
    int32_t clearSel = 0;
    int32_t initialise = 0;
};

struct ProgramState {
    MaintenanceMode maintenanceMode;
    // Set to 0 before the settings are read; the read job sets 1 when the
    // settings pages must not open.
    int32_t settingsAborted = 0;
    // Two-module series: checkBmcModules() of CPU/IO module 0 and 1.
    int32_t module0Status = -1;
    int32_t module1Status = -1;
    // Two-module series: folder of the BIOS debugger tool (empty when absent),
    // the program folder and its "temp" folder.
    std::string dbgDirectory;
    std::string programFolder;
    std::string tempFolder;
    // Brevon: the management agent's account, prepared by the main menu.
    OrvisMngAccount orvisAccount{};
};

ProgramState& programState();

// Resets every value to its start (tests run several start-ups in one
// process).
void resetProgramState();

// The SDR probe: runs get_SdrInfo() once when sdrProbeState is -2 and keeps
// its result; a result of -1 withdraws ecoAllowed. Returns the kept value.
int32_t sdrProbe();
