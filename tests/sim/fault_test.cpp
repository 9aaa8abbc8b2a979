// Fault injection and the record of exchanges.
#include <gtest/gtest.h>

#include "sim_client.h"

namespace {

using namespace simtest;

// Builds a fault that matches one netfn/command pair and applies the given action; times is how
// many matching requests it affects, and these tests pass -1 for one that lasts until clearFaults.
// Phase, module, completion code, short length and delay are left at their defaults for the caller
// to set.
sim::Fault fault(uint8_t netfn, uint8_t command, sim::Fault::Action action, int times = 1)
{
    sim::Fault f;
    f.netfn = netfn;
    f.command = command;
    f.action = action;
    f.times = times;
    return f;
}

TEST(Faults, CompletionCodeForTheNextNRequestsThenNormal)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    // The request {0x18, 0x01} is netfn 0x06 shifted left two bits plus command 0x01, so this
    // fault with times 2 catches exactly the next two Get Device ID requests.
    sim::Fault busy = fault(0x06, 0x01, sim::Fault::Action::CompletionCode, 2);
    busy.completionCode = 0xC0;
    bmc->addFault(busy);
    // A completion-code fault answers with only the two echoed request bytes and the chosen code,
    // and no data.
    EXPECT_EQ(*tx(kDefault, {0x18, 0x01}), (Bytes{0x18, 0x01, 0xC0}));
    EXPECT_EQ(*tx(kDefault, {0x18, 0x01}), (Bytes{0x18, 0x01, 0xC0}));
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x01})), 0x00);
    // With both uses spent, the normal 18-byte answer comes back, so the fault was used up rather
    // than kept.
    EXPECT_EQ(tx(kDefault, {0x18, 0x01})->size(), 18u);
}

TEST(Faults, AlwaysUntilCleared)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    // A times of -1 never runs out, so all 20 requests below get 0xD5 until clearFaults removes
    // the fault.
    sim::Fault error = fault(0x06, 0x01, sim::Fault::Action::CompletionCode, -1);
    error.completionCode = 0xD5;
    bmc->addFault(error);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(completion(tx(kDefault, {0x18, 0x01})), 0xD5);
    bmc->clearFaults();
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x01})), 0x00);
}

TEST(Faults, MatchByPhaseAndByModule)
{
    auto bmc = sim::Bmc::create({.profile = "dyad"});
    auto tx = inProcess(*bmc);
    // Phase and module narrow the match, so only a module-1 request whose third byte is 0 is
    // caught.
    sim::Fault startBusy = fault(0x3E, 0x34, sim::Fault::Action::CompletionCode, 1);
    startBusy.phase = 0;
    startBusy.module = sim::Module::Module1;
    startBusy.completionCode = 0x80;
    bmc->addFault(startBusy);
    // Module 0 and other phases are untouched; a faulted request changes nothing.
    EXPECT_EQ(completion(tx(kModule0, {0xF8, 0x34, 0x00, 1})), 0x00);
    // This request has phase 1 and is refused 0xCC by normal handling; it does not use up the
    // single fault, so the next phase-0 request still gets 0x80.
    EXPECT_EQ(completion(tx(kModule1, {0xF8, 0x34, 0x01, 9, 0, 0, 0, 0})), 0xCC);
    EXPECT_EQ(completion(tx(kModule1, {0xF8, 0x34, 0x00, 1})), 0x80);
    // The fault had times 1, so the second matching request goes through normally.
    EXPECT_EQ(completion(tx(kModule1, {0xF8, 0x34, 0x00, 1})), 0x00);
}

TEST(Faults, ShortResponseAndNoAnswer)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    sim::Fault cut = fault(0x06, 0x01, sim::Fault::Action::ShortResponse);
    // shortLength 15 keeps the first 15 bytes of the normal 18-byte answer, and byte 3 keeps its
    // usual value.
    cut.shortLength = 15;
    bmc->addFault(cut);
    auto shortened = tx(kDefault, {0x18, 0x01});
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->size(), 15u);
    EXPECT_EQ((*shortened)[3], 0x80);

    // The same Fault object is added again with a new length; a length of 2 leaves only the echoed
    // netfn and command, without even a completion code.
    cut.shortLength = 2;
    bmc->addFault(cut);
    EXPECT_EQ(*tx(kDefault, {0x18, 0x01}), (Bytes{0x18, 0x01}));

    // A NoAnswer fault makes tx return an empty optional instead of bytes.
    bmc->addFault(fault(0x3E, 0x35, sim::Fault::Action::NoAnswer));
    EXPECT_FALSE(tx(kDefault, {0xF8, 0x35, 0x00, 0}));
    // The start that got no answer opened no transfer.
    EXPECT_TRUE(readSection(tx, 0).ok);
}

TEST(Faults, CompletionPollFailStateKeepsTheStoredDocument)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    // A FailState fault on phase 3 ends the write in state 2 after one poll, and the stored
    // document stays as it was before.
    sim::Fault fail = fault(0x3E, 0x34, sim::Fault::Action::FailState);
    fail.phase = 3;
    bmc->addFault(fail);
    const std::string before = bmc->document(4);
    WriteOutcome write = writeSection(tx, 4, "{ \"OPERATIONCONFIG\" : { } }");
    EXPECT_EQ(write.finalState, 2);
    EXPECT_EQ(write.polls, 1);
    EXPECT_EQ(bmc->document(4), before);

    // DelayPolls on phase 3 answers 10 extra polls as still running before the write finishes in
    // state 0.
    sim::Fault slow = fault(0x3E, 0x34, sim::Fault::Action::DelayPolls);
    slow.phase = 3;
    slow.delayPolls = 10;
    bmc->addFault(slow);
    write = writeSection(tx, 4, "{ \"OPERATIONCONFIG\" : { } }");
    EXPECT_EQ(write.finalState, 0);
    EXPECT_EQ(write.polls, 13);  // 2 configured + 10 delayed + the final answer
}

TEST(Faults, EveryExchangeIsRecordedWithItsCode)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    // The module-0 request hits this NoAnswer fault, and the unknown code 0x1234 is not answered
    // either, yet all three exchanges are logged in the order they were sent.
    bmc->addFault(fault(0x06, 0x22, sim::Fault::Action::NoAnswer));
    tx(kDefault, {0x18, 0x01});
    tx(kModule0, {0x18, 0x22});
    tx(0x1234, {0x18, 0x01});
    std::vector<sim::Exchange> log = bmc->exchanges();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].code, kDefault);
    EXPECT_EQ(log[0].request, (Bytes{0x18, 0x01}));
    ASSERT_TRUE(log[0].response);
    EXPECT_EQ(log[0].response->size(), 18u);
    EXPECT_EQ(log[1].code, kModule0);
    EXPECT_FALSE(log[1].response);
    EXPECT_FALSE(log[2].response);
    // clearExchanges empties the log.
    bmc->clearExchanges();
    EXPECT_TRUE(bmc->exchanges().empty());
}

}  // namespace
