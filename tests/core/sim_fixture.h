#pragma once
// The set-up the core test fixtures share: a temporary folder per test for
// the registry store (CORVANE_REGISTRY), the lock folder (CORVANE_LOCK_DIR)
// and the core log "BMC_Access.txt"; the virtual clock; and a simulated BMC
// in process behind the process's endpoint; and the core library's
// process-wide state reset before and after each test (resetCoreState, which
// also runs the resets the section holders registered). Each fixture adds
// its own state on top (core log file, registry values, helpers).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/core_state.h"
#include "host/clock.h"
#include "sim/bmc.h"

namespace coretest {

class SimFixture : public ::testing::Test {
protected:
    // `tag` names the folder: <temp>/corvane-<tag>-<pid>-<test name>.
    explicit SimFixture(std::string tag) : tag_(std::move(tag)) {}

    // A fresh folder with its "locks" folder, and the environment pointing
    // the registry store and the lock folder into it.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // A parameterised test is named "Name/0": one folder, not a folder
        // in a folder that TearDown would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ =
            fs::temp_directory_path() / ("corvane-" + tag_ + "-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "locks");
        ::setenv("CORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        ::setenv("CORVANE_LOCK_DIR", (dir_ / "locks").c_str(), 1);
        corvane::resetCoreState();
    }

    // The simulator first, then the environment and the folder.
    void TearDown() override
    {
        scope_.reset();
        bmc_.reset();
        corvane::resetCoreState();
        ::unsetenv("CORVANE_REGISTRY");
        ::unsetenv("CORVANE_LOCK_DIR");
        std::filesystem::remove_all(dir_);
    }

    // A new simulated BMC behind the process's endpoint, in place of any
    // earlier one.
    void createBmc(const sim::Options& options)
    {
        scope_.reset();
        bmc_.reset();
        std::string error;
        bmc_ = sim::Bmc::create(options, &error);
        ASSERT_TRUE(bmc_) << error;
        scope_ = std::make_unique<sim::SimEndpointScope>(*bmc_);
    }

    // The core log of the test (set with setLogFilePath where a fixture
    // wants it) and its text.
    std::filesystem::path logPath() const { return dir_ / "BMC_Access.txt"; }
    std::string logText() const
    {
        std::ifstream in(logPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The ECO and network tests' name for logText().
    std::string log() const { return logText(); }

    std::filesystem::path dir_;
    host::ScopedVirtualClock clock_;
    std::unique_ptr<sim::Bmc> bmc_;
    std::unique_ptr<sim::SimEndpointScope> scope_;

private:
    std::string tag_;
};

}  // namespace coretest
