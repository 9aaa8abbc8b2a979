#pragma once
// Fixture of the command core, identity and transfer tests: the shared
// folder, clock and simulator set-up of SimFixture with the core log in the
// folder; and either a simulated BMC of
// a chosen profile in process or a handler of the test's own behind an
// in-process endpoint.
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

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace coretest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Waits = std::vector<uint32_t>;

class CoreTest : public SimFixture {
protected:
    CoreTest() : SimFixture("core") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }

    void TearDown() override
    {
        host::setIpmiEndpoint(nullptr);
        scope_.reset();
        bmc_.reset();
        ownEndpoint_.reset();
        SimFixture::TearDown();
    }

    // A simulated BMC of the profile behind the process's endpoint.
    sim::Bmc& simulate(const std::string& profile, const std::string& productId = "", int preparePolls = 2,
                       int applyPolls = 2)
    {
        sim::Options options;
        options.profile = profile;
        options.productId = productId;
        options.preparePolls = preparePolls;
        options.applyPolls = applyPolls;
        createBmc(options);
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

    std::unique_ptr<host::InProcessEndpoint> ownEndpoint_;
};

}  // namespace coretest
