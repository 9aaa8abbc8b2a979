#pragma once
// Fixture of the command core, identity and transfer tests: a temporary
// folder for the registry store, the lock folder and the core log; the
// virtual clock; fresh process-wide state of the core; and either a
// simulated BMC of a chosen profile in process or a handler of the test's own
// behind an in-process endpoint.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "command_internal.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "identity_internal.h"
#include "sim/bmc.h"

namespace corvane {
void resetIdentityState();
void resetTransferState();
} // namespace corvane

namespace coretest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Waits = std::vector<uint32_t>;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("corvane-core-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "locks");
        ::setenv("CORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        ::setenv("CORVANE_LOCK_DIR", (dir_ / "locks").c_str(), 1);
        corvane::resetCommandState();
        corvane::resetIdentityState();
        corvane::resetTransferState();
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }

    void TearDown() override
    {
        host::setIpmiEndpoint(nullptr);
        scope_.reset();
        bmc_.reset();
        ownEndpoint_.reset();
        corvane::resetCommandState();
        corvane::resetIdentityState();
        corvane::resetTransferState();
        ::unsetenv("CORVANE_REGISTRY");
        ::unsetenv("CORVANE_LOCK_DIR");
        fs::remove_all(dir_);
    }

    // A simulated BMC of the profile behind the process's endpoint.
    sim::Bmc& simulate(const std::string& profile, const std::string& productId = "", int preparePolls = 2,
                       int applyPolls = 2)
    {
        scope_.reset();
        sim::Options options;
        options.profile = profile;
        options.productId = productId;
        options.preparePolls = preparePolls;
        options.applyPolls = applyPolls;
        std::string error;
        bmc_ = sim::Bmc::create(options, &error);
        EXPECT_TRUE(bmc_) << error;
        scope_ = std::make_unique<sim::SimEndpointScope>(*bmc_);
        return *bmc_;
    }

    // The test's own handler behind the process's endpoint.
    void serve(host::IpmiHandler handler)
    {
        ownEndpoint_ = std::make_unique<host::InProcessEndpoint>(std::move(handler));
        host::setIpmiEndpoint(ownEndpoint_.get());
    }

    sim::Fault fault(uint8_t netfn, uint8_t command, uint8_t completionCode, int times,
                     std::optional<uint8_t> phase = std::nullopt)
    {
        sim::Fault f;
        f.netfn = netfn;
        f.command = command;
        f.phase = phase;
        f.action = sim::Fault::Action::CompletionCode;
        f.completionCode = completionCode;
        f.times = times;
        return f;
    }

    // The requests the simulator received, in order.
    std::vector<Bytes> requests() const
    {
        std::vector<Bytes> out;
        for (const sim::Exchange& e : bmc_->exchanges())
            out.push_back(e.request);
        return out;
    }

    fs::path logPath() const { return dir_ / "BMC_Access.txt"; }

    std::string logText() const
    {
        std::ifstream in(logPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Number of log lines whose message is exactly `message`.
    int logCount(const std::string& message) const
    {
        std::istringstream in(logText());
        std::string line;
        int count = 0;
        const std::string tail = " : " + message;
        while (std::getline(in, line)) {
            if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                ++count;
        }
        return count;
    }

    std::array<uint8_t, AGENT_LAST_ERROR_SIZE> lastError() const
    {
        std::array<uint8_t, AGENT_LAST_ERROR_SIZE> record{};
        getAgentLastError(record.data());
        return record;
    }

    int send(Bytes request, Bytes* responseOut = nullptr)
    {
        std::array<uint8_t, corvane::kResponseCapacity> response{};
        corvane::IpmiCommand command;
        command.request = request.data();
        command.requestLength = static_cast<uint8_t>(request.size());
        command.response = response.data();
        const int result = corvane::bmcCommand(&command);
        if (responseOut)
            *responseOut = Bytes(response.begin(), response.begin() + command.responseLength);
        return result;
    }

    host::ScopedVirtualClock clock_;
    fs::path dir_;
    std::unique_ptr<sim::Bmc> bmc_;
    std::unique_ptr<sim::SimEndpointScope> scope_;
    std::unique_ptr<host::InProcessEndpoint> ownEndpoint_;
};

} // namespace coretest
