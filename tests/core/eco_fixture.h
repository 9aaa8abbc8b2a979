#pragma once
// Fixture of the ECO and battery tests: the shared folder, clock and
// simulator set-up of SimFixture, with "PathName" pointing at the folder
// (where "eco_config.ini" lies) and the core log in it; a simulated BMC of a
// chosen profile; and access to the simulated Node Manager and battery
// controller, and to the requests they received.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "../../sim/src/battery.h"
#include "../../sim/src/command_table.h"
#include "../../sim/src/node_manager.h"
#include "command/command_internal.h"
#include "corvane/battery.h"
#include "corvane/command.h"
#include "corvane/eco.h"
#include "corvane/identity.h"
#include "host/clock.h"
#include "host/registry.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace ecotest {

namespace fs = std::filesystem;

class EcoFixture : public coretest::SimFixture {
protected:
    EcoFixture() : SimFixture("eco") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        host::RegistryStore store = host::registry();
        ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
        ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", dir_.string()), host::RegStatus::Ok);
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }

    // A simulated BMC of the profile, identified by the core library.
    void start(const std::string& profile = "standard", bool nodeManager = true)
    {
        sim::Options options;
        options.profile = profile;
        options.nodeManager = nodeManager;
        ASSERT_NO_FATAL_FAILURE(createBmc(options));
        ASSERT_GT(initializeCorvane(0), 0);
    }
    // start() and the Node Manager discovery, as the program does at start-up.
    void startWithNodeManager(const std::string& profile = "standard")
    {
        ASSERT_NO_FATAL_FAILURE(start(profile));
        ASSERT_EQ(get_SdrInfo(), 0);
        bmc_->clearExchanges();
    }

    void nodeManager(const std::function<void(sim::NodeManagerState&)>& change)
    {
        bmc_->withModuleState(sim::Module::Default,
                              [&](sim::ModuleState& module) { change(module.ext<sim::NodeManagerState>()); });
    }
    void battery(const std::function<void(sim::BatteryState&)>& change)
    {
        bmc_->withModuleState(sim::Module::Default,
                              [&](sim::ModuleState& module) { change(module.ext<sim::BatteryState>()); });
    }

    // Data bytes of the direct requests of this netfn and command.
    std::vector<std::vector<uint8_t>> requests(uint8_t netfn, uint8_t command) const
    {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 2 && r[0] >> 2 == netfn && r[1] == command) {
                found.emplace_back(r.begin() + 2, r.end());
            }
        }
        return found;
    }
    // Data bytes after the manufacturer ID of the Node Manager requests of a
    // command, as bridged in Send Message (inner command at byte 8, data from
    // byte 9 up to the checksum).
    std::vector<std::vector<uint8_t>> nodeManagerRequests(uint8_t command) const
    {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 13 && r[0] == 0x18 && r[1] == 0x34 && r[4] >> 2 == 0x2E && r[8] == command) {
                found.emplace_back(r.begin() + 12, r.end() - 1);
            }
        }
        return found;
    }

    void writeEcoConfig(const std::string& text)
    {
        std::ofstream out(dir_ / "eco_config.ini", std::ios::binary);
        out << text;
    }
    static std::string validEcoConfig()
    {
        return "; safe power capping\n"
               "TARGET_LIMIT_MPRT=220\n"
               "TRIGGER_LIMIT_MPRT=100\n"
               "CRT_TIME_LIMIT_MPRT=8000\n"
               "REPORTING_PERIOD_MPRT=60\n"
               "REPORTING_PERIOD_CPC=60\n"
               "REPORTING_PERIOD_NCPC=60\n"
               "REPORTING_PERIOD_BOOT=60\n";
    }
};

template <size_t N> void put(char (&field)[N], const std::string& text)
{
    ASSERT_LT(text.size(), N);
    std::snprintf(field, N, "%s", text.c_str());
}

}  // namespace ecotest
