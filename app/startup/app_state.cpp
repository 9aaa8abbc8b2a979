/*
 * Holds the process-wide flags and program state as function-local statics, resets them together
 * with the settings state, and runs the SDR probe through the core worker.
 */
#include "startup/app_state.h"

#include "corvane/eco.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"

AppFlags& appFlags()
{
    static AppFlags flags;
    return flags;
}

ProgramState& programState()
{
    static ProgramState state;
    return state;
}

void resetProgramState()
{
    appFlags() = AppFlags{};
    programState() = ProgramState{};
    resetSettingsState();
}

int32_t sdrProbe()
{
    AppFlags& flags = appFlags();
    if (flags.sdrProbeState == -2) {
        // Only while the state is still -2: the probe goes through the one worker, and any other
        // result stays, so later calls do not probe again.
        flags.sdrProbeState = coreJobs().call([] { return get_SdrInfo(); });
    }
    if (flags.sdrProbeState == -1) {
        flags.ecoAllowed = 0;
    }
    return flags.sdrProbeState;
}
