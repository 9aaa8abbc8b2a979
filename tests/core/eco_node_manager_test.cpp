// ECO: Node Manager discovery, the support check, the access check, and the
// policy, statistics, capability and reference requests against the
// simulated Node Manager.
#include <cstring>

#include "eco_fixture.h"
#include "power/eco_internal.h"

namespace ecotest {
namespace {

using EcoDiscoveryTest = EcoFixture;

// Builds a fault that answers the 0x0A/0x23 record reads whose first data byte equals the given
// reservation with completion code 0xC5, on every such request (times -1), so reads under that one
// reservation fail while reads under any other reservation pass.
sim::Fault reservationLost(uint8_t reservation)
{
    sim::Fault fault;
    fault.netfn = 0x0A;
    fault.command = 0x23;
    fault.phase = reservation;  // first data byte: reservation ID, low byte
    fault.action = sim::Fault::Action::CompletionCode;
    fault.completionCode = 0xC5;
    fault.times = -1;
    return fault;
}

TEST_F(EcoDiscoveryTest, FindsTheLocatorRecordAndStoresAddressAndChannel)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // get_SdrInfo returns 0 on success and leaves what it found in the two globals checked next.
    EXPECT_EQ(get_SdrInfo(), 0);
    EXPECT_EQ(corvane::g_ipmb_slave_address, 0x2C);
    EXPECT_EQ(corvane::g_ipmb_channel, 0x06);
    // Each record gets a fresh reservation; the OEM records are read in two steps.
    const auto getSdr = requests(0x0A, 0x23);
    ASSERT_EQ(getSdr.size(), 4u);
    // Bytes 0 and 2 are the reservation and record low bytes, the same positions the reread test
    // below checks, so the fourth read is record 3 under reservation 3.
    EXPECT_EQ(getSdr[3], (std::vector<uint8_t>{0x03, 0x00, 0x03, 0x00, 0x05, 0x0B}));
}

TEST_F(EcoDiscoveryTest, ReservationLostMidwayRereadsTheSameRecordWithANewReservation)
{
    ASSERT_NO_FATAL_FAILURE(start());
    bmc_->addFault(reservationLost(2));  // the second pass, reading record 2
    // Discovery still succeeds because the pass whose reservation was lost is repeated, not
    // abandoned.
    EXPECT_EQ(get_SdrInfo(), 0);
    EXPECT_EQ(corvane::g_ipmb_slave_address, 0x2C);
    EXPECT_EQ(requests(0x0A, 0x22).size(), 4u);  // 4 passes for 4 records
    bool reread = false;
    // Scan every record read for record 2 under reservation 3, which exists only if the record
    // lost under reservation 2 was asked for again on the next pass.
    for (const auto& r : requests(0x0A, 0x23)) {
        reread = reread || (r[0] == 0x03 && r[2] == 0x02);  // record 2 under reservation 3
    }
    EXPECT_TRUE(reread);
    EXPECT_NE(log().find("Reservation lost"), std::string::npos);
}

TEST_F(EcoDiscoveryTest, LostPassesCountAgainstTheRecordCount)
{
    ASSERT_NO_FATAL_FAILURE(start());
    bmc_->addFault(reservationLost(2));
    bmc_->addFault(reservationLost(3));
    // Losing the passes under reservation 2 and reservation 3 spends passes that are bounded by
    // the record count, so discovery ends with -1 and the stored address stays 0x00.
    EXPECT_EQ(get_SdrInfo(), -1);
    EXPECT_EQ(corvane::g_ipmb_slave_address, 0x00);
}

TEST_F(EcoDiscoveryTest, NoLocatorRecordAndFailingRepositoryGiveMinusOne)
{
    ASSERT_NO_FATAL_FAILURE(start("standard", false));
    EXPECT_EQ(get_SdrInfo(), -1);
    // A repository whose 0x0A/0x20 request is refused every time, with code 0xC1, also gives -1,
    // the same result as a repository with no locator record.
    sim::Fault fault;
    fault.netfn = 0x0A;
    fault.command = 0x20;
    fault.times = -1;
    fault.completionCode = 0xC1;
    bmc_->addFault(fault);
    EXPECT_EQ(get_SdrInfo(), -1);
}

class EcoSupportTest : public EcoFixture {
protected:
    void TearDown() override
    {
        // Clears the stubbed major-version source before the base teardown, since it is set
        // through a global setter and a lambda left there would answer for later tests.
        corvane::eco::setOsMajorVersionSource(nullptr);
        EcoFixture::TearDown();
    }
};

TEST_F(EcoSupportTest, PlatformKindsDecideBeforeTheRepository)
{
    ASSERT_NO_FATAL_FAILURE(start("standard2"));
    // standard2 and dyad are refused by their kind alone.
    EXPECT_EQ(corvane::eco::check_SupportEco(), -1);
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    EXPECT_EQ(corvane::eco::check_SupportEco(), -1);
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    EXPECT_EQ(corvane::eco::check_SupportEco(), 0);
    // Pesca is accepted without any 0x0A/0x20 request, so for this kind the repository is never
    // consulted.
    EXPECT_TRUE(requests(0x0A, 0x20).empty());
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    EXPECT_EQ(corvane::eco::check_SupportEco(), 0);
    // brevon started without the locator record, the second argument false as in the discovery
    // test above, is refused, so for this kind the repository's answer decides.
    ASSERT_NO_FATAL_FAILURE(start("brevon", false));
    EXPECT_EQ(corvane::eco::check_SupportEco(), -1);
}

TEST_F(EcoSupportTest, MajorVersionFiveWithTheAgentKeyIsNotSupported)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    corvane::eco::setOsMajorVersionSource([] { return 5; });
    EXPECT_EQ(corvane::eco::check_SupportEco(), 0);  // no agent: the repository decides
    ASSERT_EQ(host::registry().createKey("SOFTWARE\\VYR\\OrvisAgent"), host::RegStatus::Ok);
    // Clears the earlier exchanges so the emptiness check sees only this second call, which is
    // refused before the repository is asked.
    bmc_->clearExchanges();
    EXPECT_EQ(corvane::eco::check_SupportEco(), -1);
    EXPECT_TRUE(requests(0x0A, 0x20).empty());
    const std::string text = log();
    EXPECT_NE(text.find("MajorVersion=5"), std::string::npos);
    // Both the version that was read and the opening of the agent key are logged.
    EXPECT_NE(text.find("OrvisAgent Open."), std::string::npos);
}

using EcoNodeManagerTest = EcoFixture;

TEST_F(EcoNodeManagerTest, ManagementEngineHealthGuardsTheNodeManagerFunctions)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    // Health values 0x00, 0x01 and 0x07 all let the access check pass.
    for (uint8_t health : {0x00, 0x01, 0x07}) {
        nodeManager([&](sim::NodeManagerState& nm) { nm.meHealth = health; });
        EXPECT_EQ(check_NodeManagerAccessInfo(), 0) << int(health);
    }
    nodeManager([](sim::NodeManagerState& nm) { nm.meHealth = 0x02; });
    // Clears the exchanges so the check for 0xC2 requests covers only the guarded calls below.
    bmc_->clearExchanges();
    NodeManagerPowerInfo info;
    NodeManagerStatus status;
    EXPECT_EQ(check_NodeManagerAccessInfo(), -1);
    EXPECT_EQ(get_NodeManagerPowerInfo(&info), -1);
    EXPECT_EQ(get_NodeManagerStatus(&status), -1);
    EXPECT_EQ(get_MaxStatReportPeriod(0), -1);
    EXPECT_EQ(reset_NodeManagerStat(0), -1);
    EXPECT_EQ(check_MemThrInfo(), -1);
    // No 0xC2 policy request went out, so the guarded functions stop at the health check before
    // reaching the Node Manager.
    EXPECT_TRUE(nodeManagerRequests(0xC2).empty());
    EXPECT_NE(log().find("ME FW Health EventData:[02]"), std::string::npos);
    // The policy control and the clear go without the check.
    EXPECT_EQ(set_NodeManagerPolicy(0, 1), 0);
    EXPECT_EQ(clear_NodeManager(), 0);
}

TEST_F(EcoNodeManagerTest, ReadsPoliciesRangesAndRoundsCorrectionTimes)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    nodeManager([](sim::NodeManagerState& nm) {
        // NmPolicy fields in order: enabled, two further bytes, then limit, correction time in ms,
        // trigger limit and period in seconds, the last four as the safe-policy write test names
        // them.
        nm.policies[1] = sim::NmPolicy{true, 0x50, 0x03, 420, 1500, 0, 60};
        nm.policies[3] = sim::NmPolicy{false, 0x14, 0x00, 7, 0, 0, 60};  // 3 cores, performance
        nm.capabilities[sim::trigger::kPowerLimit].minCorrectionMs = 1500;
        nm.capabilities[sim::trigger::kPowerLimit].maxCorrectionMs = 600999;
        // The core counts feed cpuCores: the smaller count 12 minus one gives 11.
        nm.coresPerSocket = {16, 12};
    });
    NodeManagerPowerInfo info;
    ASSERT_EQ(get_NodeManagerPowerInfo(&info), 0);
    EXPECT_STREQ(info.paLimit, "420");
    EXPECT_STREQ(info.paTime, "1");  // 1500 ms, truncated
    // State 0 means enabled and 1 disabled: policy 1 is enabled and policy 3 is not.
    EXPECT_EQ(info.paState, 0);
    EXPECT_EQ(info.paShutdown, 1);
    // Policy 2 keeps the simulator's own values.
    EXPECT_STREQ(info.pnLimit, "350");
    EXPECT_STREQ(info.pnTime, "10");
    EXPECT_EQ(info.pnState, 1);
    // The boot-time limit 7 holds cores × 2 plus one for performance mode: (7 - 1) / 2 = 3 cores,
    // and the added one gives bootMode 0.
    EXPECT_STREQ(info.bootCores, "3");
    EXPECT_EQ(info.bootMode, 0);
    EXPECT_EQ(info.bootState, 1);
    EXPECT_EQ(info.cpuCores, 11);
    EXPECT_EQ(info.safeState, 1);
    EXPECT_EQ(info.paAbsent + info.pnAbsent + info.bootAbsent + info.safeAbsent, 0);
    // Ranges: capability 100-500 W against the reference 150-450 W.
    EXPECT_STREQ(info.lowerLimit, "150");
    // Each bound is the narrower of the two: max(100, 150) = 150 and min(500, 450) = 450.
    EXPECT_STREQ(info.upperLimit, "450");
    EXPECT_STREQ(info.minTime, "2");  // 1500 ms, rounded up
    // 600999 ms gives 600, so the largest time is rounded down while the smallest is rounded up,
    // which keeps both inside the capability's range.
    EXPECT_STREQ(info.maxTime, "600");
}

TEST_F(EcoNodeManagerTest, RangesTakeTheCapabilityWhereItIsNarrower)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    nodeManager([](sim::NodeManagerState& nm) {
        nm.capabilities[sim::trigger::kPowerLimit].maxPower = 400;
        nm.capabilities[sim::trigger::kPowerLimit].minPower = 160;
    });
    NodeManagerPowerInfo info{};
    // get_EcoSettingRange fills the range fields on its own; here the capability's 160-400 W lies
    // inside the reference's 150-450 W, so it takes both sides.
    ASSERT_EQ(get_EcoSettingRange(&info), 0);
    EXPECT_STREQ(info.upperLimit, "400");
    EXPECT_STREQ(info.lowerLimit, "160");
}

TEST_F(EcoNodeManagerTest, AbsentPoliciesAreMarked)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    // With no policies each one is reported absent: text fields "-1", mode and shutdown -1, and
    // state 1, the same value a disabled policy shows.
    nodeManager([](sim::NodeManagerState& nm) { nm.policies.clear(); });
    NodeManagerPowerInfo info;
    ASSERT_EQ(get_NodeManagerPowerInfo(&info), 0);
    EXPECT_STREQ(info.paLimit, "-1");
    EXPECT_STREQ(info.paTime, "-1");
    EXPECT_EQ(info.paState, 1);
    EXPECT_EQ(info.paShutdown, -1);
    EXPECT_EQ(info.paAbsent, 1);
    EXPECT_STREQ(info.pnLimit, "-1");
    EXPECT_EQ(info.pnAbsent, 1);
    EXPECT_STREQ(info.bootCores, "-1");
    EXPECT_EQ(info.bootMode, -1);
    EXPECT_EQ(info.bootAbsent, 1);
    EXPECT_EQ(info.safeState, 1);
    EXPECT_EQ(info.safeAbsent, 1);
}

TEST_F(EcoNodeManagerTest, WithoutBootTimeSupportPolicyThreeIsNeitherReadNorWritten)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager("brevon"));
    // On this kind, kind 1 returns 1, the "not supported" answer, rather than the -1 of a failure.
    EXPECT_EQ(get_MaxStatReportPeriod(1), 1);
    EXPECT_NE(log().find("***** Boot time Config Not Support *****"), std::string::npos);
    // set_NodeManagerPowerInfo needs a readable eco_config.ini before it writes anything.
    writeEcoConfig(validEcoConfig());
    NodeManagerPowerInfo info;
    ASSERT_EQ(get_NodeManagerPowerInfo(&info), 0);
    // Unsupported boot-time cores read as an empty string, unlike the "-1" of an absent policy.
    EXPECT_STREQ(info.bootCores, "");
    info.paState = 0;
    info.bootState = 0;  // ignored: the Node Manager has no boot-time policies
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);
    // Byte 1 of each policy read and write is the policy number; none of them names policy 3.
    for (const auto& r : nodeManagerRequests(0xC2)) {
        EXPECT_NE(r[1], 3);
    }
    for (const auto& r : nodeManagerRequests(0xC1)) {
        EXPECT_NE(r[1], 3);
    }
    // The other policies are still written, so skipping policy 3 does not end the call.
    EXPECT_FALSE(nodeManagerRequests(0xC1).empty());
    EXPECT_TRUE(requests(0x3E, 0x0D).empty());  // no core count without policy 3
}

TEST_F(EcoNodeManagerTest, SafePolicyIsSkippedWhenNotApplicable)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    // Reference byte 14 set to 0x01 marks the safe policy not applicable: policy 4 is then never
    // requested, yet it is not reported absent either.
    nodeManager([](sim::NodeManagerState& nm) { nm.referenceData[14] = 0x01; });
    NodeManagerPowerInfo info;
    ASSERT_EQ(get_NodeManagerPowerInfo(&info), 0);
    for (const auto& r : nodeManagerRequests(0xC2)) {
        EXPECT_NE(r[1], 4);
    }
    EXPECT_EQ(info.safeAbsent, 0);
}

TEST_F(EcoNodeManagerTest, FailingPolicyRequestFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    // A 0xD5 refusal of the policy request fails the whole read rather than leaving one policy
    // unread.
    nodeManager([](sim::NodeManagerState& nm) { nm.failCommand[0xC2] = 0xD5; });
    NodeManagerPowerInfo info;
    EXPECT_EQ(get_NodeManagerPowerInfo(&info), -1);
}

TEST_F(EcoNodeManagerTest, ReferencePowerDecoding)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    PowerConsumptionInfo reference;
    ASSERT_EQ(get_bmcEcoRefer(&reference), 0);
    EXPECT_STREQ(reference.refUpper, "450");
    EXPECT_STREQ(reference.refValue2, "300");
    EXPECT_STREQ(reference.refValue3, "380");
    EXPECT_STREQ(reference.refLower, "150");
    EXPECT_EQ(reference.safeNotApplicable, 0);
    EXPECT_EQ(reference.rangeCheckFlags, 1);
    EXPECT_EQ(requests(0x3E, 0x2E).back(), (std::vector<uint8_t>{0x0D, 0x01, 0x00, 0x0D}));

    // Without byte 14 the safe policy counts as applicable; flags are the low nibble.
    nodeManager([](sim::NodeManagerState& nm) {
        // Keeping indexes 0-13 drops byte 14, the not-applicable marker.
        nm.referenceData.resize(14);
        // 0xF0 & 0x0F is 0, so a byte with only its high nibble set gives rangeCheckFlags 0.
        nm.referenceData[2] = 0xF0;
    });
    ASSERT_EQ(getPower_ConsumptionInfo(&reference), 0);
    EXPECT_EQ(reference.safeNotApplicable, 0);
    EXPECT_EQ(reference.rangeCheckFlags, 0);

    // An answer too short for the lowest value fails instead of reading past it.
    nodeManager([](sim::NodeManagerState& nm) { nm.referenceData.resize(13); });
    EXPECT_EQ(getPower_ConsumptionInfo(&reference), -1);
}

TEST_F(EcoNodeManagerTest, CpuCoreIsTheSmallestCountMinusOne)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    struct Case {
        std::vector<int> sockets;
        int expected;
    };
    // A zero count is passed over: {16, 8, 0, 12} gives 8 - 1 = 7, and counts that are all zero or
    // missing give -1.
    for (const Case& c : {Case{{16, 16}, 15}, Case{{16, 8, 0, 12}, 7}, Case{{0, 0}, -1}, Case{{}, -1}}) {
        nodeManager([&](sim::NodeManagerState& nm) { nm.coresPerSocket = c.sockets; });
        EXPECT_EQ(get_CpuCore(), c.expected);
    }
    std::vector<uint8_t> indexes;
    for (const auto& r : requests(0x3E, 0x0D)) {
        indexes.push_back(r[1]);
    }
    ASSERT_GE(indexes.size(), 4u);
    // The first four core-count requests ask for indexes 10, 18, 26 and 34, eight apart, even
    // though the first case sets only two sockets.
    EXPECT_EQ(std::vector<uint8_t>(indexes.begin(), indexes.begin() + 4),
              (std::vector<uint8_t>{10, 18, 26, 34}));
}

TEST_F(EcoNodeManagerTest, StatisticsGroupsAndMemoryThrottling)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    NodeManagerStatus status;
    ASSERT_EQ(get_NodeManagerStatus(&status), 0);
    // Power 220 current, 150 minimum, 310 maximum, 230 average.
    EXPECT_STREQ(status.powerCurrent, "220");
    EXPECT_STREQ(status.powerMaximum, "310");
    EXPECT_STREQ(status.powerMinimum, "150");
    EXPECT_STREQ(status.powerAverage, "230");
    EXPECT_STREQ(status.cpuMaximum, "40");
    EXPECT_STREQ(status.memoryMaximum, "25");
    // The default Node Manager supports memory throttling, and the log reports it.
    EXPECT_NE(log().find("***** Memory Throttling Support *****"), std::string::npos);

    // A Node Manager whose product ID low byte is 1 has no memory throttling:
    // the group is zero and not asked for.
    nodeManager([](sim::NodeManagerState& nm) {
        nm.productIdLow = 0x01;
        // A maximum of 99 in group 0x1E would show up if the group were still read; the "0" below
        // shows it was skipped.
        nm.statistics[0x1E].maximum = 99;
    });
    bmc_->clearExchanges();
    ASSERT_EQ(get_NodeManagerStatus(&status), 0);
    EXPECT_STREQ(status.memoryCurrent, "0");
    EXPECT_STREQ(status.memoryMaximum, "0");
    for (const auto& r : nodeManagerRequests(0xC8)) {
        EXPECT_NE(r[0], 0x1E);
    }
    EXPECT_NE(log().find("***** Memory Throttling Not Support *****"), std::string::npos);

    // A refused statistics request zeroes its group only.
    nodeManager([](sim::NodeManagerState& nm) { nm.failCommand[0xC8] = 0x88; });
    // Every 0xC8 request is refused here, yet the call returns 0 with the groups at "0".
    ASSERT_EQ(get_NodeManagerStatus(&status), 0);
    EXPECT_STREQ(status.powerCurrent, "0");
    EXPECT_STREQ(status.cpuAverage, "0");
}

TEST_F(EcoNodeManagerTest, ResetStatisticsModes)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    EXPECT_EQ(reset_NodeManagerStat(0), 0);
    EXPECT_EQ(reset_NodeManagerStat(1), 0);
    EXPECT_EQ(reset_NodeManagerStat(2), 0);
    // Modes 0, 1 and 2 select groups 0x00, 0x1D and 0x1E; mode 3 is refused before anything is
    // sent, so only three requests went out.
    EXPECT_EQ(reset_NodeManagerStat(3), -1);
    const auto sent = nodeManagerRequests(0xC7);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x00, 0x00, 0x00}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x1D, 0x00, 0x00}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x1E, 0x00, 0x00}));
    NodeManagerStatus status;
    ASSERT_EQ(get_NodeManagerStatus(&status), 0);
    // After the resets, the simulator's maximum power equals its current reading.
    EXPECT_STREQ(status.powerMaximum, status.powerCurrent);
}

TEST_F(EcoNodeManagerTest, PolicyControlFlags)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    struct Case {
        int32_t index;
        int32_t action;
        int expected;
        std::vector<uint8_t> data;
    };
    // Action 0 switches off one policy with 0x04 and the policy number index + 1 in the third
    // byte, so index 3 sends 4. Actions 1 and 2 send 0x01 and 0x03 without the index. Indexes
    // outside 0-3 and action 3 are refused before any request.
    const Case cases[] = {
        {0, 1, 0, {0x01, 0x00, 0x00}},
        {3, 2, 0, {0x03, 0x00, 0x00}},
        {0, 0, 0, {0x04, 0x00, 0x01}},
        {3, 0, 0, {0x04, 0x00, 0x04}},
        {4, 0, -1, {}},
        {-1, 0, -1, {}},
        {0, 3, -1, {}},
    };
    for (const Case& c : cases) {
        bmc_->clearExchanges();
        EXPECT_EQ(set_NodeManagerPolicy(c.index, c.action), c.expected) << c.index << "/" << c.action;
        const auto sent = nodeManagerRequests(0xC0);
        if (c.data.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], c.data);
        }
    }
    // Disabling a policy the Node Manager does not have is refused.
    nodeManager([](sim::NodeManagerState& nm) { nm.policies.erase(2); });
    // Index 1 is policy 2, which is now missing, so the call fails.
    EXPECT_EQ(set_NodeManagerPolicy(1, 0), -1);
}

TEST_F(EcoNodeManagerTest, ClearSendsTheClearByteAndReportsARefusal)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    nodeManager([](sim::NodeManagerState& nm) { nm.policies.clear(); });
    EXPECT_EQ(clear_NodeManager(), 0);
    // The clear is a single 0xDF request with data byte 0x02, and no 0x3E/0xC7 exchange goes out
    // beside it.
    EXPECT_EQ(nodeManagerRequests(0xDF).back(), (std::vector<uint8_t>{0x02}));
    EXPECT_TRUE(requests(0x3E, 0xC7).empty());
    nodeManager([](sim::NodeManagerState& nm) {
        // The simulator counted one clear and went from no policies back to four.
        EXPECT_EQ(nm.clears, 1);
        EXPECT_EQ(nm.policies.size(), 4u);
        nm.failCommand[0xDF] = 0xD4;
    });
    EXPECT_EQ(clear_NodeManager(), -1);
    EXPECT_NE(log().find("clear_NodeManager error."), std::string::npos);
}

TEST_F(EcoNodeManagerTest, ARefusedSendMessageIsMinusOneNotTheBridgingMinusTwo)
{
    // The BMC refuses every Send Message: the bridged request ends with -2,
    // which callers that test for -1 would take for success.
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    sim::Fault fault;
    fault.netfn = 0x06;
    fault.command = 0x34;
    fault.completionCode = 0x83;
    fault.times = -1;
    bmc_->addFault(fault);
    NodeManagerPowerInfo info{};
    // Both a read path and the clear report the refused bridging as -1.
    EXPECT_EQ(get_EcoSettingRange(&info), -1);
    EXPECT_EQ(clear_NodeManager(), -1);
    EXPECT_NE(log().find("clear_NodeManager error."), std::string::npos);
}

TEST_F(EcoNodeManagerTest, MaxStatReportPeriodByKind)
{
    ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    EXPECT_EQ(get_MaxStatReportPeriod(0), 3600);
    EXPECT_EQ(get_MaxStatReportPeriod(1), 600);
    EXPECT_EQ(get_MaxStatReportPeriod(2), 1800);
    EXPECT_EQ(get_MaxStatReportPeriod(3), -1);
    // Kinds 0, 1 and 2 send second bytes 0x10, 0x14 and 0x12; kind 3 is refused without a request,
    // so only three went out.
    const auto sent = nodeManagerRequests(0xC9);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x00, 0x10}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x00, 0x14}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x00, 0x12}));
    // A power-limit capability refusal is a failure, not "not supported".
    nodeManager([](sim::NodeManagerState& nm) { nm.capabilities.erase(sim::trigger::kPowerLimit); });
    // Without the power-limit capability, kind 0 fails with -1, not the 1 that an unsupported
    // boot-time policy gives.
    EXPECT_EQ(get_MaxStatReportPeriod(0), -1);
}

}  // namespace
}  // namespace ecotest
