// The network sections: the LAN and services of module 0 (the one LAN of
// other servers), of CPU/IO module 1 on the two-module series, and the Pesca
// family's standby LAN. One read of a section fills its four records (the
// getter with refresh 1, the others from the copy it fetched); one write
// sends the four back, the last setter sending the section.
#include <initializer_list>
#include <string>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/network.h"
#include "pages/network_page.h"
#include "pages/service_page.h"
#include "pages/standby_network_page.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "settings/settings_sections.h"
#include "startup/app_state.h"
#include "startup/program_log.h"

namespace {

bool dyad()
{
    return appFlags().dyadSeries == 1;
}

bool pesca()
{
    return appFlags().pescaSeries == 1;
}

// Selects a CPU/IO module of the two-module series for the requests of its
// lifetime and clears the selection again on every way out.
class ModuleSelection {
public:
    explicit ModuleSelection(int module) : active_(dyad())
    {
        if (active_) {
            setBmcModule(module);
        }
    }
    ~ModuleSelection()
    {
        if (active_) {
            clearBmcModule();
        }
    }
    ModuleSelection(const ModuleSelection&) = delete;
    ModuleSelection& operator=(const ModuleSelection&) = delete;

private:
    bool active_;
};

// Sets the network section number for the requests of its lifetime; the LAN
// (section 2) is what every other caller expects afterwards.
class NetworkKind {
public:
    explicit NetworkKind(int32_t section) { setNetworkKind(section); }
    ~NetworkKind() { setNetworkKind(CORVANE_NETWORK_LAN); }
    NetworkKind(const NetworkKind&) = delete;
    NetworkKind& operator=(const NetworkKind&) = delete;
};

int32_t moduleStatus(int module)
{
    const ProgramState& state = programState();
    return module == 0 ? state.module0Status : state.module1Status;
}

// One step of a write: the setter's name and its call.
struct WriteStep {
    const char* call;
    std::function<int32_t()> run;
};

// Runs the setters in order. The first that fails decides and stops the
// group: the section is not sent with a part the core refused.
SectionResult writeSteps(std::initializer_list<WriteStep> steps, const char* suffix)
{
    SectionResult outcome;
    for (const WriteStep& step : steps) {
        outcome = SectionResult::of(step.run(), std::string(step.call) + suffix);
        if (outcome.result != 0) {
            break;
        }
    }
    return outcome;
}

const char* moduleSuffix(int module)
{
    return module == 1 ? "(CPU/IO module1)" : "";
}

SectionResult readLan(int module)
{
    if (dyad() && moduleStatus(module) == -1) {
        // The main menu already told the user; no list item.
        APP_LOG_AS(kSettingsWorkerLog, "Failed to access CPU/IO module%d.", module);
        SectionResult unreachable = SectionResult::of(-1, {});
        unreachable.logged = true;
        unreachable.listed = false;
        return unreachable;
    }
    NetworkBuffers& buffers = settingsState().network[module];
    const ModuleSelection selection(module);
    const NetworkKind kind(CORVANE_NETWORK_LAN);
    const int32_t result = get_bmcNetProp(&buffers.prop, 1);
    if (result == 0) {
        if (is_Ipv6() == 1) {
            get_bmcNetIPv6Prop(&buffers.ipv6, 0);
        }
        get_bmcNetTmset(&buffers.tmset, 0);
        get_bmcNetSrvc(&buffers.srvc, 0);
    }
    return SectionResult::of(result, std::string("get_bmcNetProp") + moduleSuffix(module));
}

SectionResult writeLan(int module)
{
    if (dyad() && moduleStatus(module) == -1) {
        return SectionResult::skip();
    }
    NetworkBuffers& buffers = settingsState().network[module];
    const ModuleSelection selection(module);
    const NetworkKind kind(CORVANE_NETWORK_LAN);
    SectionResult outcome;
    if (is_Ipv6() == 1) {
        outcome = writeSteps({{"set_bmcNetProp", [&] { return set_bmcNetProp(&buffers.prop, 0); }},
                              {"set_bmcNetIPv6Prop", [&] { return set_bmcNetIPv6Prop(&buffers.ipv6, 0); }},
                              {"set_bmcNetTmset", [&] { return set_bmcNetTmset(&buffers.tmset, 0); }},
                              {"set_bmcNetSrvc", [&] { return set_bmcNetSrvc(&buffers.srvc, 1); }}},
                             moduleSuffix(module));
    } else {
        outcome = writeSteps({{"set_bmcNetProp", [&] { return set_bmcNetProp(&buffers.prop, 0); }},
                              {"set_bmcNetTmset", [&] { return set_bmcNetTmset(&buffers.tmset, 0); }},
                              {"set_bmcNetSrvc", [&] { return set_bmcNetSrvc(&buffers.srvc, 1); }}},
                             moduleSuffix(module));
    }
    if (dyad()) {
        // The module selected for the write is the one that failed.
        outcome.module = std::to_string(module);
    }
    return outcome;
}

// "- Network0 / Service0", on a failed write with the module the BMC named.
QString dyadLanItem(int module, const std::string& failedModule)
{
    const std::string number = std::to_string(module);
    QString item = texts::format(6218, number.c_str(), number.c_str());
    if (!failedModule.empty()) {
        item += QLatin1Char(' ') + texts::format(6236, failedModule.c_str());
    }
    return item;
}

SectionResult readStandby()
{
    NetworkBuffers& buffers = settingsState().standby;
    const NetworkKind kind(CORVANE_NETWORK_STANDBY);
    const int32_t result = get_bmcNetProp(&buffers.prop, 1);
    if (result == 0) {
        get_bmcNetTmset(&buffers.tmset, 0);
        get_bmcNetSrvc(&buffers.srvc, 0);
    }
    return SectionResult::of(result, "get_bmcNetProp(network(Standby))");
}

SectionResult writeStandby()
{
    NetworkBuffers& buffers = settingsState().standby;
    const NetworkKind kind(CORVANE_NETWORK_STANDBY);
    return writeSteps({{"set_bmcNetProp", [&] { return set_bmcNetProp(&buffers.prop, 0); }},
                       {"set_bmcNetTmset", [&] { return set_bmcNetTmset(&buffers.tmset, 0); }},
                       {"set_bmcNetSrvc", [&] { return set_bmcNetSrvc(&buffers.srvc, 1); }}},
                      "(Network(Standby))");
}

template <class Page> std::function<CPageBase*(QWidget*)> make()
{
    return [](QWidget* parent) -> CPageBase* { return new Page(parent); };
}

}  // namespace

SettingsSection networkSection(int module)
{
    SettingsSection section;
    if (module == 0) {
        section.name = "network";
        section.status = &SettingsState::netStatus;
        section.item = [](const std::string& failedModule) {
            if (pesca()) {
                return T(6283);
            }
            return dyad() ? dyadLanItem(0, failedModule) : T(6165);
        };
        section.pages = {
            {page_order::kNetwork, "CQm3BmcNetworkPage", {}, make<CQm3BmcNetworkPage>()},
            {page_order::kService, "CQm3BmcServicePage", {}, make<CQm3BmcServicePage>()},
        };
    } else {
        section.name = "network of CPU/IO module 1";
        section.status = &SettingsState::net1Status;
        section.present = dyad;
        section.item = [](const std::string& failedModule) { return dyadLanItem(1, failedModule); };
        section.pages = {
            {page_order::kNetwork1, "CQm3BmcDyadNetwork1Page", {}, make<CQm3BmcDyadNetwork1Page>()},
            {page_order::kService1, "CQm3BmcDyadService1Page", {}, make<CQm3BmcDyadService1Page>()},
        };
    }
    section.read = [module] { return readLan(module); };
    section.write = [module] { return writeLan(module); };
    return section;
}

SettingsSection standbyNetworkSection()
{
    SettingsSection section;
    section.name = "standby network";
    section.status = &SettingsState::standbyStatus;
    section.present = [] { return pesca() && appFlags().pescaDevice == 0; };
    section.read = readStandby;
    section.write = writeStandby;
    section.item = [](const std::string&) { return T(6284); };
    section.pages = {
        {page_order::kStandbyNetwork, "CQm3BmcNetworkStandbyPage", {}, make<CQm3BmcNetworkStandbyPage>()},
    };
    return section;
}
