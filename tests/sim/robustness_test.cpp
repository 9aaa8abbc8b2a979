// Whatever a client sends, the simulated BMC answers in the response layout or
// not at all, and never reads or writes out of bounds (run under the
// sanitizers, this sweep is what shows it).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/ipmi_endpoint.h"
#include "sim/bmc.h"

namespace {

TEST(Robustness, ArbitraryRequestsGetAWellFormedAnswerInEveryProfile)
{
    // Every network function the model serves (requests and a few it doesn't),
    // each command, and short and long random data.
    const uint8_t netfns[] = {0x00, 0x04, 0x06, 0x0A, 0x0C, 0x2E, 0x30, 0x36, 0x3C, 0x3E};
    const uint32_t codes[] = {host::kIpmiRequestDefault, host::kIpmiRequestModule0,
                              host::kIpmiRequestModule1};
    std::mt19937 random(20261212);
    for (const std::string& profile : sim::profileNames()) {
        SCOPED_TRACE(profile);
        sim::Options options;
        options.profile = profile;
        auto bmc = sim::Bmc::create(options);
        ASSERT_NE(bmc, nullptr);
        for (uint8_t netfn : netfns) {
            for (int command = 0; command < 256; ++command) {
                for (size_t dataLength : {0u, 1u, 3u, 5u, 8u, 24u, 40u}) {
                    std::vector<uint8_t> request{static_cast<uint8_t>(netfn << 2),
                                                 static_cast<uint8_t>(command)};
                    for (size_t i = 0; i < dataLength; ++i)
                        request.push_back(static_cast<uint8_t>(random()));
                    const uint32_t code = codes[random() % 3];
                    std::vector<uint8_t> response;
                    if (!bmc->handle(code, request, response))
                        continue;  // no answer is allowed (an absent module)
                    ASSERT_GE(response.size(), 3u) << "netfn " << int(netfn) << " cmd " << command;
                    ASSERT_LE(response.size(), host::kIpmiMaxResponse);
                    EXPECT_EQ(response[0], request[0]);
                    EXPECT_EQ(response[1], request[1]);
                }
            }
        }
        bmc->clearExchanges();
    }
}

TEST(Robustness, RequestsShorterThanTwoBytesAreRefusedWithoutCrashing)
{
    auto bmc = sim::Bmc::create(sim::Options{});
    ASSERT_NE(bmc, nullptr);
    std::vector<uint8_t> response;
    for (std::vector<uint8_t> request : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x18}}) {
        response.clear();
        if (bmc->handle(host::kIpmiRequestDefault, request, response)) {
            EXPECT_GE(response.size(), 3u);
        }
    }
}

}  // namespace
