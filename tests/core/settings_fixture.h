#pragma once
// Fixture of the basic, operation, control, extended functionality and power
// capping tests: the network fixture's simulator, documents and written-text
// helpers, plus the simulator's own state (PEF, boot options, BIOS area) and
// counts of the section transfers.
#include <functional>
#include <optional>
#include <string>

#include "../../sim/src/bios_area.h"
#include "../../sim/src/maintenance.h"
#include "corvane/extension.h"
#include "corvane/misc.h"
#include "network_fixture.h"

namespace settingstest {

using nettest::at;
using nettest::Json;
using nettest::put;
using nettest::textAt;

class SettingsFixture : public nettest::NetworkFixture {
protected:
    template <class State> State state(sim::Module module = sim::Module::Default)
    {
        State copy;
        bmc_->withModuleState(module, [&](sim::ModuleState& s) { copy = s.ext<State>(); });
        return copy;
    }
    template <class State>
    void change(const std::function<void(State&)>& fn, sim::Module module = sim::Module::Default)
    {
        bmc_->withModuleState(module, [&](sim::ModuleState& s) { fn(s.ext<State>()); });
    }

    bool pefHeld(sim::Module module = sim::Module::Default)
    {
        return state<sim::PefState>(module).setInProgress.held(clock_->nowMs());
    }

    // The member at a path of the document the BMC holds for a section.
    std::string held(uint8_t section, std::initializer_list<const char*> path,
                     sim::Module module = sim::Module::Default) const
    {
        return textAt(parsed(section, module).get(), path);
    }
    // Sets a member of the document the BMC holds (the value owned by it after).
    void setMember(uint8_t section, std::initializer_list<const char*> parentPath, const char* key,
                   json_object* value, sim::Module module = sim::Module::Default)
    {
        edit([&](json_object* root) { json_object_object_add(at(root, parentPath), key, value); }, section,
             module);
    }
};

}  // namespace settingstest
