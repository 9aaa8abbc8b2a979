/*
 * Prepares and tears down each transport test. A temporary folder named after the process and the
 * test holds the registry file and a logs folder, and environment variables point the library at
 * that registry and at a lock folder. The access log is then reloaded and the transport state
 * reset. An in-process endpoint is installed as the IPMI endpoint: it records every request in
 * calls, then passes it to the handler the test chose, and fails when there is none. TearDown
 * clears the endpoint and the instrumentation provider, resets the state, drops the registry
 * variable, reloads the log and deletes the folder.
 */
#pragma once
// Shared set-up of the transport tests: a temporary registry store and
// installation folder, the virtual clock, an in-process endpoint whose handler
// the test chooses, and a fresh route choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "transport_internal.h"

namespace portico::test {

// One request as the endpoint received it, with the request bytes copied so they outlive the
// caller's buffer.
struct Call {
    uint32_t code;
    std::vector<uint8_t> request;
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("portico-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears any folder left by an earlier run with the same process id and test name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "logs");
        writeRegistry(std::nullopt);
        ::setenv("CORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        ::setenv("CORVANE_LOCK_DIR", (dir_ / "locks").c_str(), 1);
        reloadAccessLog();
        resetTransportState();
        endpoint_ = std::make_unique<host::InProcessEndpoint>(
            [this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
                calls.push_back({code, {request.begin(), request.end()}});
                return handler ? handler(code, request, response) : false;
            });
        host::setIpmiEndpoint(endpoint_.get());
    }

    void TearDown() override
    {
        // The endpoint is uninstalled before endpoint_ is destroyed with the fixture, so no
        // pointer to a freed endpoint stays installed.
        host::setIpmiEndpoint(nullptr);
        wmi::setProvider(nullptr);
        resetTransportState();
        ::unsetenv("CORVANE_REGISTRY");
        reloadAccessLog();
        std::filesystem::remove_all(dir_);
    }

    // The registry with "PathName" and, when given, "DebugMode".
    void writeRegistry(std::optional<std::string> debugMode)
    {
        std::ofstream out(dir_ / "registry");
        out << "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"" << dir_.string() << "\"\n";
        if (debugMode)
            out << "\"DebugMode\"=\"" << *debugMode << "\"\n";
    }

    std::filesystem::path logPath() const { return dir_ / "logs" / "BMC_Access.txt"; }

    std::string logText() const
    {
        std::ifstream in(logPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Answers every request with completion code 0 and `data`.
    void answerWith(std::vector<uint8_t> data, uint8_t completionCode = 0)
    {
        handler = [data, completionCode](uint32_t, std::span<const uint8_t> request,
                                         std::vector<uint8_t>& response) {
            // Reads request[0] and request[1], so the request must be at least two bytes long.
            response = {request[0], request[1], completionCode};
            response.insert(response.end(), data.begin(), data.end());
            return true;
        };
    }

    host::ScopedVirtualClock clock_;
    std::filesystem::path dir_;
    std::unique_ptr<host::InProcessEndpoint> endpoint_;
    host::IpmiHandler handler;
    std::vector<Call> calls;
};

}  // namespace portico::test
