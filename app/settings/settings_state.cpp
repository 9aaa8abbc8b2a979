/*
 * Keeps one process-wide SettingsState and two resets: clearSectionData restores the defaults but
 * carries over the three mode flags, while resetSettingsState restores everything.
 */
#include "settings/settings_state.h"

SettingsState& settingsState()
{
    static SettingsState state;
    return state;
}

void clearSectionData()
{
    SettingsState& state = settingsState();
    const SettingsState fresh;
    const int32_t writeMode = state.writeMode;
    const int32_t backupMode = state.backupMode;
    const int32_t restoreMode = state.restoreMode;
    state = fresh;
    state.writeMode = writeMode;
    state.backupMode = backupMode;
    state.restoreMode = restoreMode;
}

void resetSettingsState()
{
    settingsState() = SettingsState{};
}
