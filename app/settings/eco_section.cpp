// The ECO section of servers with a Node Manager (not the Pesca family, whose
// ECO settings are the power capping section): the probe of what the Node
// Manager supports, the BMC's reference power consumption and the Node
// Manager's power policies.
#include "corvane/eco.h"
#include "pages/eco_page.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "settings/settings_sections.h"
#include "startup/app_state.h"
#include "startup/program_log.h"

namespace {

void log(const char* line)
{
    // The line goes in as the argument of "%s", so a '%' inside it is never taken as a conversion.
    APP_LOG_AS(kSettingsWorkerLog, "%s", line);
}

SectionResult logged(int32_t result)
{
    SectionResult outcome = SectionResult::of(result, {});
    // The outcome is marked as logged, since readEco has already written its own lines to the
    // worker log.
    outcome.logged = true;
    return outcome;
}

SectionResult readEco()
{
    AppFlags& flags = appFlags();
    SettingsState& state = settingsState();
    // Skips before any probe, leaving nodeManagerSupported as it was.
    if (flags.ecoAllowed != 1) {
        log("Eco tab not view.");
        return SectionResult::skip();
    }
    if (sdrProbe() == -1) {
        // Clearing this flag also makes writeEco skip and hides the ECO page (see the page's
        // condition below).
        flags.nodeManagerSupported = 0;
        log("Node Manager Not Support Device.");
        return SectionResult::skip();
    }
    flags.nodeManagerSupported = 1;
    log("Node Manager Support Device.");

    const int32_t period = get_MaxStatReportPeriod(1);
    // A period of 1 or -1 means no boot-time configuration; any other value, e.g. 5, sets the flag
    // to 1.
    state.bootTimeConfigSupported = period == 1 || period == -1 ? 0 : 1;
    log(state.bootTimeConfigSupported == 1 ? "Boot time Config Support Device."
                                           : "Boot time Config Not Support Device.");
    state.memoryThrottlingSupported = check_MemThrInfo() == -1 ? 0 : 1;
    log(state.memoryThrottlingSupported == 1 ? "Memory Throttling Support Device."
                                             : "Memory Throttling Not Support Device.");

    // A failed reference read stops the section before the Node Manager's power info is fetched.
    if (get_bmcEcoRefer(&state.ecoReference) == -1) {
        log("get_bmcEcoRefer eroor.");
        return logged(-1);
    }
    log("get_bmcEcoRefer success.");
    if (get_NodeManagerPowerInfo(&state.nodeManagerPower) == -1) {
        log("get_NodeManagerPowerInfo eroor.");
        return logged(-1);
    }
    log("get_NodeManagerPowerInfo success.");
    return logged(0);
}

SectionResult writeEco()
{
    const AppFlags& flags = appFlags();
    // nodeManagerSupported is set by readEco, so a read that skipped the probe or found no Node
    // Manager also makes the write skip.
    if (flags.ecoAllowed != 1 || flags.nodeManagerSupported != 1) {
        return SectionResult::skip();
    }
    return SectionResult::of(set_NodeManagerPowerInfo(&settingsState().nodeManagerPower),
                             "set_NodeManagerPowerInfo");
}

}  // namespace

SettingsSection ecoSection()
{
    SettingsSection section;
    section.name = "ECO";
    section.status = &SettingsState::ecoStatus;
    // The section exists only off the Pesca family, where powerCappingSection takes the ECO page
    // instead.
    section.present = [] { return appFlags().pescaSeries != 1; };
    section.read = readEco;
    section.write = writeEco;
    section.item = [](const std::string&) { return T(6167); };
    section.pages = {
        {page_order::kEco, "CQm3BmcEcoPage",
         [] {
             const AppFlags& flags = appFlags();
             // Uses the same two flags as writeEco, so the page is shown exactly when the section
             // would be written.
             return flags.ecoAllowed == 1 && flags.nodeManagerSupported == 1;
         },
         [](QWidget* parent) -> CPageBase* { return new CQm3BmcEcoPage(parent); }},
    };
    return section;
}
