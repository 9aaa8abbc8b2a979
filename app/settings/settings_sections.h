#pragma once
// The sections of the BMC settings, in the order the settings dialog reads
// and writes them. One entry per section says all the program needs of it:
// where its status lives, whether this server has it, how the read job
// fetches it (the getter and its follow-ups into the section buffers), how
// the write job sends it back, the list item that names it in an outcome,
// and the pages of the settings sheet that edit it.
//
// A section that joins the program is one more entry in the table of
// settings_sections.cpp, made by a function in its own source (as
// network_sections.cpp and eco_section.cpp do); the dialog, the sheet and the
// page registration need no change.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "settings/settings_state.h"
#include "startup/dialog_registry.h"

// The place of each page in the sheet (SettingsPageEntry::order): the sheet
// shows its pages in this order.
namespace page_order {
constexpr int kNetwork = 100;
constexpr int kStandbyNetwork = 200;
constexpr int kService = 300;
constexpr int kNetwork1 = 400;
constexpr int kService1 = 500;
constexpr int kUserAccount = 600;
constexpr int kActiveDirectory = 610;
constexpr int kLdap = 620;
constexpr int kMailAlert = 700;
constexpr int kSnmpAlert = 800;
constexpr int kSystemOperation = 900;
constexpr int kEco = 1000;
constexpr int kControl = 1100;
constexpr int kMiscellaneous = 1200;
constexpr int kExtended = 1300;
}  // namespace page_order

// What a section's read or write gave.
struct SectionResult {
    // 0 done, 1 another program was changing the section, anything else a
    // failure (-1 for a BMC error).
    int32_t result = 0;
    // The deciding call as the log names it ("get_bmcNetProp",
    // "set_bmcNetSrvc(Network(Standby))").
    std::string call;
    // Nothing was tried (the section is not offered now): no status, no log
    // line, no list item.
    bool skipped = false;
    // The section wrote its own log lines for this outcome.
    bool logged = false;
    // A failure that goes to no list (a CPU/IO module that could not be
    // reached, which the main menu already reported).
    bool listed = true;
    // Two-module series: the module a failed write concerns when the section
    // addressed one module itself ("0", "1"); empty lets the core's module
    // error mask tell.
    std::string module;

    static SectionResult of(int32_t result, std::string call) { return {result, std::move(call)}; }
    static SectionResult skip() { return {0, {}, true}; }
};

// A page of the settings sheet that edits a section. The sheet holds it when
// its section was read (status 0) and `shown` (when given) agrees.
struct SectionPage {
    int order = 0;
    std::string className;
    std::function<bool()> shown;
    std::function<CPageBase*(QWidget* parent)> create;
};

struct SettingsSection {
    const char* name = "";
    int32_t SettingsState::*status = nullptr;
    // Whether the server has the section (device kind, flags); read and
    // written only then.
    std::function<bool()> present;
    // Runs on the core worker: the getter with its follow-ups into the
    // section buffers. The result becomes the status.
    std::function<SectionResult()> read;
    // Runs on the core worker, only for a section read with status 0.
    std::function<SectionResult()> write;
    // The outcome's list item for the section. `module` is empty, or on the
    // two-module series the module a failed write concerned ("0", "1",
    // "0/1").
    std::function<QString(const std::string& module)> item;
    std::vector<SectionPage> pages;
};

// The table, in the order of reading and writing.
const std::vector<SettingsSection>& settingsSections();

// Registers the pages of every section with the registry (each shown when
// its section was read and its own condition agrees).
void registerSectionPages(DialogRegistry& registry);

// --- the entries, each made in its own source ----------------------------------

// The LAN and services of module 0 (the one LAN of other servers), or on the
// two-module series of CPU/IO module 1.
SettingsSection networkSection(int module);
// The Pesca family's standby LAN (section 81), when the server has it.
SettingsSection standbyNetworkSection();
// The users, Active Directory and LDAP.
SettingsSection userAccountSection();
// Mail (not on the Pesca family) and SNMP alerts.
SettingsSection alertSection();
// Remote KVM and remote media.
SettingsSection operationSection();
// The Pesca family's power capping (its ECO settings).
SettingsSection powerCappingSection();
// ECO through the Node Manager (not on the Pesca family).
SettingsSection ecoSection();
// The boot device of the next start (not on the Pesca family).
SettingsSection controlSection();
// The basic section with PEF, the power-restore delay and the BIOS's standby
// power saving.
SettingsSection miscSection();
// The Pesca family's extended functionality.
SettingsSection extendedSection();
