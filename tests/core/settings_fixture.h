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
using nettest::textAt;

class SettingsFixture : public nettest::NetworkFixture {
protected:
    template <class State>
    State state(sim::Module module = sim::Module::Default)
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

    // Every request of this netfn and command (and first data byte) refused
    // with 0xCC.
    static sim::Fault refuse(uint8_t netfn, uint8_t command, std::optional<uint8_t> phase = std::nullopt)
    {
        sim::Fault f;
        f.netfn = netfn;
        f.command = command;
        f.phase = phase;
        f.completionCode = 0xCC;
        f.times = -1;
        return f;
    }

    bool pefHeld(sim::Module module = sim::Module::Default)
    {
        return state<sim::PefState>(module).setInProgress.held(clock_->nowMs());
    }

    // Write transfers (0x3E/0x34 start) of a section since the last clearExchanges.
    size_t writesOf(uint8_t section) const
    {
        size_t count = 0;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 4 && r[0] == 0xF8 && r[1] == 0x34 && r[2] == 0 && r[3] == section) {
                ++count;
            }
        }
        return count;
    }
    // Requests of any transfer (read or write) of a section.
    size_t transfersOf(uint8_t section) const
    {
        size_t count = 0;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 4 && r[0] == 0xF8 && (r[1] == 0x34 || r[1] == 0x35) && r[2] == 0 &&
                r[3] == section) {
                ++count;
            }
        }
        return count;
    }

    // The member at a path of the document the BMC holds for a section.
    std::string held(uint8_t section, std::initializer_list<const char*> path,
                     sim::Module module = sim::Module::Default) const
    {
        return textAt(parsed(section, module).get(), path);
    }
    // Sets a member of the document the BMC holds (the value owned by it after).
    void setMember(uint8_t section, std::initializer_list<const char*> parentPath, const char* key, json_object* value,
             sim::Module module = sim::Module::Default)
    {
        edit([&](json_object* root) { json_object_object_add(at(root, parentPath), key, value); }, section,
             module);
    }
};

template <size_t N>
void fill(char (&field)[N], const std::string& text)
{
    ASSERT_LT(text.size(), N);
    std::snprintf(field, N, "%s", text.c_str());
}

} // namespace settingstest
