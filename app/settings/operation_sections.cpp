// The sections of the operation, control, miscellaneous and extended pages,
// and the Pesca family's power capping (its ECO page): remote KVM and media
// (section 4), the boot device of the next start, the basic section with the
// facts read beside it (section 0), the Pesca family's extended functionality
// (section 80) and power capping (section 82).
#include <string>

#include "corvane/eco.h"
#include "corvane/extension.h"
#include "corvane/misc.h"
#include "pages/control_page.h"
#include "pages/eco_pesca_page.h"
#include "pages/extend_func_page.h"
#include "pages/miscellaneous_page.h"
#include "pages/operation_page.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "settings/settings_sections.h"
#include "startup/app_state.h"
#include "startup/program_log.h"

namespace {

bool pesca()
{
    return appFlags().pescaSeries == 1;
}

// The Dyad variant of an item when the write named a module.
QString itemFor(TextId plain, TextId ofModule, const std::string& module)
{
    // With an empty module the plain text is used; otherwise, e.g. itemFor(6201, 6221, "1") fills
    // string 6221's conversion with "1".
    return module.empty() ? T(plain) : texts::format(ofModule, module.c_str());
}

// A busy read logged as these sections always logged it: "<call> other".
SectionResult logBusy(int32_t result, const char* call)
{
    SectionResult outcome = SectionResult::of(result, call);
    // Only result 1 is logged here with " other" appended; every other result is left to
    // SectionResult::of.
    if (result == 1) {
        APP_LOG_AS(kSettingsWorkerLog, "%s other", call);
        outcome.logged = true;
    }
    return outcome;
}

// --- operation ---------------------------------------------------------------

SectionResult readOperation()
{
    OperationBuffers& operation = settingsState().operation;
    // The KVM getter fetches with refresh 1 and the media getter reads from that copy with 0; only
    // the KVM result reaches the outcome.
    const int32_t result = get_bmcOprtKvm(&operation.kvm, 1);
    if (result == 0) {
        get_bmcOprtMdia(&operation.media, 0);
    }
    return logBusy(result, "get_bmcOprtKvm");
}

SectionResult writeOperation()
{
    const OperationBuffers& operation = settingsState().operation;
    // A refused KVM part returns before the media setter, so the section is not written.
    const int32_t kvm = set_bmcOprtKvm(&operation.kvm, 0);
    if (kvm != 0) {
        return SectionResult::of(kvm, "set_bmcOprtKvm");
    }
    // The media setter writes the section.
    return SectionResult::of(set_bmcOprtMdia(&operation.media), "set_bmcOprtMdia");
}

// --- Pesca power capping -------------------------------------------------------

SectionResult readPowerCapping()
{
    SettingsState& state = settingsState();
    // Its result is ignored: only the power capping read decides the outcome.
    get_bmcEcoRefer(&state.ecoReference);
    const int32_t result = get_bmcPowerCapConfigPesca(&state.powerCap);
    return logBusy(result, "get_bmcPowerCapConfigPesca");
}

SectionResult writePowerCapping()
{
    return SectionResult::of(set_bmcPowerCapConfigPesca(&settingsState().powerCap),
                             "set_bmcPowerCapConfigPesca");
}

// --- control -------------------------------------------------------------------

SectionResult readControl()
{
    // The boot device is read or not: there is no other program to wait for.
    const int32_t result = get_bmcCtrl(&settingsState().bootDevice);
    // Every non-zero result, 1 included, becomes -1, so a busy core is reported as a plain failure
    // rather than through logBusy.
    return SectionResult::of(result == 0 ? 0 : -1, "get_bmcCtrl");
}

SectionResult writeControl()
{
    return SectionResult::of(set_bmcCtrl(&settingsState().bootDevice), "set_bmcCtrl");
}

// --- miscellaneous ---------------------------------------------------------------

SectionResult readMisc()
{
    const int32_t result = get_bmcMisc(&settingsState().misc);
    // Everything but the BIOS's standby power saving was read: the page
    // shows the rest and marks that field unavailable (flags[7]).
    if (result == CORVANE_MISC_BIOS_UNREACHABLE) {
        APP_LOG_AS(kSettingsWorkerLog, "get_bmcMisc: the BIOS settings were not reachable.");
        // Reported as success so the rest of the section is kept and shown.
        return SectionResult::of(0, "get_bmcMisc");
    }
    return SectionResult::of(result, "get_bmcMisc");
}

SectionResult writeMisc()
{
    return SectionResult::of(set_bmcMisc(&settingsState().misc), "set_bmcMisc");
}

// --- Pesca extended functionality ------------------------------------------------

SectionResult readExtended()
{
    ExtendedBuffers& extended = settingsState().extended;
    // Only the cooling read decides the outcome; the other three run only after it succeeds, and
    // their results are not checked.
    const int32_t result = get_bmcExtCool(extended.cooling);
    if (result == 0) {
        get_bmcExtFault(extended.fault, 0);
        get_bmcExtDiagnostics(extended.diagnostics, 0);
        get_bmcExtConfig(extended.config, 0);
    }
    return SectionResult::of(result, "get_bmcExtCool");
}

SectionResult writeExtended()
{
    const ExtendedBuffers& extended = settingsState().extended;
    struct Step {
        const char* call;
        int32_t result;
    };
    // Each setter gets the CORVANE_EXT_NEXT element of its buffer; the chain stops at the first
    // non-zero result, and step keeps that call's name.
    Step step{"set_bmcExtCool", set_bmcExtCool(&extended.cooling[CORVANE_EXT_NEXT], 0)};
    if (step.result == 0) {
        step = {"set_bmcExtFault", set_bmcExtFault(extended.fault[CORVANE_EXT_NEXT], 0)};
    }
    if (step.result == 0) {
        step = {"set_bmcExtDiagnostics", set_bmcExtDiagnostics(&extended.diagnostics[CORVANE_EXT_NEXT], 0)};
    }
    if (step.result == 0) {
        // The configuration setter writes the section.
        step = {"set_bmcExtConfig", set_bmcExtConfig(extended.config[CORVANE_EXT_NEXT])};
    }
    // When every setter succeeds, the outcome names set_bmcExtConfig with result 0.
    return SectionResult::of(step.result, step.call);
}

}  // namespace

SettingsSection operationSection()
{
    SettingsSection section;
    section.name = "operation";
    section.status = &SettingsState::oprtStatus;
    section.read = readOperation;
    section.write = writeOperation;
    // The numbers become TextIds at compile time, so an id that is missing from the table stops
    // the build.
    section.item = [](const std::string& module) { return itemFor(6201, 6221, module); };
    section.pages = {{page_order::kSystemOperation, "CQm3BmcOpnPage", {}, [](QWidget* parent) -> CPageBase* {
                          return new CQm3BmcOpnPage(parent);
                      }}};
    return section;
}

SettingsSection powerCappingSection()
{
    SettingsSection section;
    section.name = "power capping";
    section.status = &SettingsState::powerCapStatus;
    // Exactly the complement of ecoSection's presence test, so only one of the two sections owns
    // the page_order::kEco slot.
    section.present = pesca;
    section.read = readPowerCapping;
    section.write = writePowerCapping;
    // The same list text as ecoSection's, since both stand for the ECO page.
    section.item = [](const std::string&) { return T(6167); };
    section.pages = {
        {page_order::kEco,
         "CQm3BmcEcoPescaPage",
         {},
         [](QWidget* parent) -> CPageBase* { return new CQm3BmcEcoPescaPage(parent); }},
    };
    return section;
}

SettingsSection controlSection()
{
    SettingsSection section;
    section.name = "control";
    section.status = &SettingsState::ctrlStatus;
    // Leaves out the boot-device section on the Pesca family.
    section.present = [] { return !pesca(); };
    section.read = readControl;
    section.write = writeControl;
    section.item = [](const std::string& module) { return itemFor(6168, 6222, module); };
    section.pages = {{page_order::kControl, "CQm3BmcControlPage", {}, [](QWidget* parent) -> CPageBase* {
                          return new CQm3BmcControlPage(parent);
                      }}};
    return section;
}

SettingsSection miscSection()
{
    SettingsSection section;
    section.name = "miscellaneous";
    section.status = &SettingsState::miscStatus;
    section.read = readMisc;
    section.write = writeMisc;
    section.item = [](const std::string& module) { return itemFor(6169, 6223, module); };
    section.pages = {
        {page_order::kMiscellaneous, "CQm3BmcMiscellaneousPage", {}, [](QWidget* parent) -> CPageBase* {
             return new CQm3BmcMiscellaneousPage(parent);
         }}};
    return section;
}

SettingsSection extendedSection()
{
    SettingsSection section;
    section.name = "extended functionality";
    section.status = &SettingsState::extStatus;
    // Extended functionality is read and written only on the Pesca family.
    section.present = pesca;
    section.read = readExtended;
    section.write = writeExtended;
    section.item = [](const std::string&) { return T(6286); };
    section.pages = {{page_order::kExtended, "CQm3BmcExtendFuncPage", {}, [](QWidget* parent) -> CPageBase* {
                          return new CQm3BmcExtendFuncPage(parent);
                      }}};
    return section;
}
