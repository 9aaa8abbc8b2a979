// The simulated BMC's alert strings and test alerts in raw requests: PEF
// parameter 13 blocks within their bounds, Alert Immediate and the test mail
// moving from "in progress" to their outcome, a second test refused, faults
// that delay or fail a test, and a restart that ends one.
#include <gtest/gtest.h>

#include "alert_tests.h"
#include "host/clock.h"
#include "maintenance.h"
#include "sim_client.h"

namespace {

using namespace simtest;

Bytes block(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(16, 0);
    return bytes;
}

TEST(SimAlertStrings, BlocksAreKeptPerStringWithinTheirBounds)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    Bytes set = {0x10, 0x12, 0x0D, 0x02, 0x01};
    const Bytes name = block("NAME            ");
    set.insert(set.end(), name.begin(), name.end());
    ASSERT_EQ(completion(tx(kDefault, set)), 0x00);
    // A short block is padded with NULs.
    ASSERT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0D, 0x02, 0x02, 'T', 'e', 's', 't'})), 0x00);

    Bytes expected = {0x10, 0x13, 0x00, 0x11, 0x02, 0x02};
    const Bytes test = block("Test");
    expected.insert(expected.end(), test.begin(), test.end());
    EXPECT_EQ(*tx(kDefault, {0x10, 0x13, 0x0D, 0x02, 0x02}), expected);
    EXPECT_EQ(*tx(kDefault, {0x10, 0x13, 0x0B, 0x00, 0x00}), (Bytes{0x10, 0x13, 0x00, 0x11, 0x03}));
    bmc->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        EXPECT_EQ(state.ext<sim::PefState>().alertString(2), "NAME            Test");
    });

    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0D, 0x04, 0x01, 'x'})), 0xCC);  // no string 4
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0D, 0x02, 0x00, 'x'})), 0xCC);  // blocks count from 1
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0D, 0x02, 0x05, 'x'})), 0xCC);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x12, 0x0D, 0x02, 0x01})), 0xC7);  // no byte of the block
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x13, 0x0D, 0x02, 0x00})), 0xCC);
}

TEST(SimAlertTests, AlertImmediateMovesFromInProgressToItsOutcome)
{
    host::ScopedVirtualClock clock;
    auto bmc = sim::Bmc::create({.alertTestPolls = 2});
    auto tx = inProcess(*bmc);
    const auto status = [&](uint8_t destination) {
        auto answer = tx(kDefault, {0x10, 0x16, 0x02, static_cast<uint8_t>(0x40 | destination), 0x82});
        return answer && answer->size() == 4 ? (*answer)[3] : 0xEE;
    };
    EXPECT_EQ(status(1), 0x00);  // no test yet
    ASSERT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x01, 0x82})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x02, 0x82})), 0x81);  // one at a time
    EXPECT_EQ(status(1), 0xFF);
    EXPECT_EQ(status(1), 0xFF);
    EXPECT_EQ(status(1), 0x01);  // the default document's destination 1 is set up
    EXPECT_EQ(status(1), 0x01);

    // Destination 2 has no address: no acknowledgement; a delay adds polls.
    ASSERT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x02, 0x82})), 0x00);
    sim::Fault delay;
    delay.netfn = 0x04;
    delay.command = 0x16;
    delay.action = sim::Fault::Action::DelayPolls;
    delay.delayPolls = 3;
    bmc->addFault(delay);
    int polls = 1;
    while (status(2) == 0xFF && polls < 20)
        ++polls;
    EXPECT_EQ(polls, 6);
    EXPECT_EQ(status(2), 0x03);
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x82, 0x82})), 0x00);  // clear status
    EXPECT_EQ(status(2), 0x00);

    // Bad fields.
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0xC1, 0x82})), 0xCC);  // operation 11
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x00, 0x82})), 0xCC);  // no destination 0
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x01, 0x85})), 0xCC);  // no alert string 5
    EXPECT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x01})), 0xC7);

    // A restart ends a test on its way.
    ASSERT_EQ(completion(tx(kDefault, {0x10, 0x16, 0x02, 0x03, 0x82})), 0x00);
    ASSERT_EQ(completion(tx(kDefault, {0x18, 0x03})), 0x00);
    clock->sleepMs(20000);
    EXPECT_EQ(status(3), 0x03);
}

TEST(SimAlertTests, TestMailFollowsTheReceiversItIsSentTo)
{
    auto bmc = sim::Bmc::create({.alertTestPolls = 0});
    auto tx = inProcess(*bmc);
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x52, 0x41}), (Bytes{0xF8, 0x52, 0x00, 0x00}));
    ASSERT_EQ(completion(tx(kDefault, {0xF8, 0x52, 0x01})), 0x00);
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x52, 0x41}), (Bytes{0xF8, 0x52, 0x00, 0x01}));
    ASSERT_EQ(completion(tx(kDefault, {0xF8, 0x52, 0x03})), 0x00);  // receiver 2 has no address
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x52, 0x43}), (Bytes{0xF8, 0x52, 0x00, 0x03}));
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x52, 0x00})), 0xCC);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x52, 0x09})), 0xCC);

    auto pesca = sim::Bmc::create({.profile = "pesca"});
    EXPECT_EQ(completion(inProcess(*pesca)(kDefault, {0xF8, 0x52, 0x01})), 0xC1);
}

}  // namespace
