// ECO: writing the four Node Manager policies with set_NodeManagerPowerInfo.
#include <cstring>

#include "eco_fixture.h"

namespace ecotest {
namespace {

using Bytes = std::vector<uint8_t>;

class EcoPolicyWriteTest : public EcoFixture {
protected:
    void SetUp() override
    {
        // Every test starts from a running Node Manager and a valid eco_config.ini, which
        // set_NodeManagerPowerInfo reads before any policy is touched.
        EcoFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
        writeEcoConfig(validEcoConfig());
    }

    // The Node Manager requests that change something, in order.
    std::vector<Bytes> writes() const
    {
        std::vector<Bytes> sent;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            // Keeps bridged requests whose inner command at r[8] is 0xC0 or 0xC1 and whose r[4]
            // shifted right by two is 0x2E; the size check of 13 keeps r[8], byte 12 and the last
            // byte inside the request.
            if (r.size() >= 13 && r[0] == 0x18 && r[1] == 0x34 && r[4] >> 2 == 0x2E &&
                (r[8] == 0xC0 || r[8] == 0xC1)) {
                // Each entry is the command followed by bytes 12 up to, but not including, the
                // last byte.
                Bytes entry{r[8]};
                entry.insert(entry.end(), r.begin() + 12, r.end() - 1);
                sent.push_back(entry);
            }
        }
        return sent;
    }

    NodeManagerPowerInfo read()
    {
        // Uses EXPECT_EQ rather than ASSERT_EQ because gtest's fatal assertions can only be used
        // in functions that return void.
        NodeManagerPowerInfo info;
        EXPECT_EQ(get_NodeManagerPowerInfo(&info), 0);
        return info;
    }
};

// Compares the policy fields only; the range, time-bound and core-count fields are left out.
void expectSamePolicies(const NodeManagerPowerInfo& a, const NodeManagerPowerInfo& b)
{
    EXPECT_STREQ(a.paLimit, b.paLimit);
    EXPECT_STREQ(a.paTime, b.paTime);
    EXPECT_STREQ(a.pnLimit, b.pnLimit);
    EXPECT_STREQ(a.pnTime, b.pnTime);
    EXPECT_STREQ(a.bootCores, b.bootCores);
    EXPECT_EQ(a.paState, b.paState);
    EXPECT_EQ(a.pnState, b.pnState);
    EXPECT_EQ(a.bootState, b.bootState);
    EXPECT_EQ(a.safeState, b.safeState);
    EXPECT_EQ(a.bootMode, b.bootMode);
    EXPECT_EQ(a.paShutdown, b.paShutdown);
    EXPECT_EQ(a.paAbsent, b.paAbsent);
    EXPECT_EQ(a.pnAbsent, b.pnAbsent);
    EXPECT_EQ(a.bootAbsent, b.bootAbsent);
    EXPECT_EQ(a.safeAbsent, b.safeAbsent);
}

TEST_F(EcoPolicyWriteTest, WrittenPoliciesReadBackUnchanged)
{
    NodeManagerPowerInfo info = read();
    put(info.paLimit, "420");
    put(info.paTime, "30");
    info.paState = 0;
    info.paShutdown = 1;
    put(info.pnLimit, "300");
    put(info.pnTime, "20");
    info.pnState = 0;
    put(info.bootCores, "3");
    info.bootMode = 0;
    info.bootState = 0;
    info.safeState = 0;
    // Drops the exchanges of the first read so writes() sees only this call.
    bmc_->clearExchanges();
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);

    // Each policy is first sent the per-policy 0x04 control and then written, and the two global
    // controls come last. Numbers go low byte first and times in milliseconds: 420 W is A4 01, 30
    // s is 30000 = 0x7530, and a period of 3600 s is 10 0E.
    const std::vector<Bytes> expected = {
        {0xC0, 0x04, 0x00, 0x01},
        {0xC1, 0x10, 0x01, 0x50, 0x03, 0xA4, 0x01, 0x30, 0x75, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E},
        {0xC0, 0x04, 0x00, 0x02},
        {0xC1, 0x10, 0x02, 0x30, 0x01, 0x2C, 0x01, 0x20, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E},
        {0xC0, 0x04, 0x00, 0x03},
        // (3 cores x 2) + 1 for performance optimized; the boot-time period.
        {0xC1, 0x10, 0x03, 0x14, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x58, 0x02},
        {0xC0, 0x04, 0x00, 0x04},
        // "eco_config.ini": 220 W, 8000 ms, trigger 100; the missing-reading period.
        {0xC1, 0x10, 0x04, 0x52, 0x00, 0xDC, 0x00, 0x40, 0x1F, 0x00, 0x00, 0x64, 0x00, 0x08, 0x07},
        {0xC0, 0x01, 0x00, 0x00},
        {0xC0, 0x03, 0x00, 0x00},
    };
    // The periods 3600, 600 and 1800 are the values get_MaxStatReportPeriod gives for kinds 0, 1
    // and 2.
    EXPECT_EQ(writes(), expected);
    // Reading back must give exactly the values the page sent.
    expectSamePolicies(read(), info);
}

TEST_F(EcoPolicyWriteTest, PowerOptimizedBootAndDisabledPoliciesRoundTrip)
{
    NodeManagerPowerInfo info = read();
    // By the rule in the expected writes above, 5 cores in power-optimized mode 1 are stored as 5
    // × 2 with no added one, and must still read back as "5".
    put(info.bootCores, "5");
    info.bootMode = 1;
    info.bootState = 0;
    // Policy 1 switched off must also read back as off.
    info.paState = 1;
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);
    const NodeManagerPowerInfo back = read();
    expectSamePolicies(back, info);
    EXPECT_STREQ(back.bootCores, "5");
}

TEST_F(EcoPolicyWriteTest, AnExistingDisabledPolicyIsOnlyDisabled)
{
    NodeManagerPowerInfo info = read();
    info.pnState = 1;
    put(info.pnLimit, "999");  // not sent: the policy stays as it was
    bmc_->clearExchanges();
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);
    // No 0xC1 write reaches policy 2 while its state is off.
    for (const Bytes& w : writes()) {
        EXPECT_FALSE(w[0] == 0xC1 && w[2] == 0x02);
    }
    EXPECT_STREQ(read().pnLimit, "350");
}

TEST_F(EcoPolicyWriteTest, AbsentPolicies)
{
    nodeManager([](sim::NodeManagerState& nm) {
        nm.policies.erase(1);
        nm.policies.erase(2);
    });
    NodeManagerPowerInfo info = read();
    ASSERT_EQ(info.paAbsent, 1);
    // Policy 1 stays disabled: its "-1" placeholders are not written as a
    // limit, and it stays absent. Policy 2 is switched on with values: created.
    info.pnState = 0;
    put(info.pnLimit, "280");
    put(info.pnTime, "15");
    bmc_->clearExchanges();
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);
    // Neither absent policy gets the per-policy 0x04 control, and policy 1 is never written.
    for (const Bytes& w : writes()) {
        EXPECT_FALSE(w[0] == 0xC0 && w[1] == 0x04 && (w[3] == 0x01 || w[3] == 0x02));
        EXPECT_FALSE(w[0] == 0xC1 && w[2] == 0x01);
    }
    const NodeManagerPowerInfo back = read();
    EXPECT_EQ(back.paAbsent, 1);
    EXPECT_STREQ(back.paLimit, "-1");
    EXPECT_EQ(back.pnAbsent, 0);
    EXPECT_EQ(back.pnState, 0);
    EXPECT_STREQ(back.pnLimit, "280");
    EXPECT_STREQ(back.pnTime, "15");
}

TEST_F(EcoPolicyWriteTest, BadInputChangesNothing)
{
    const NodeManagerPowerInfo original = read();
    struct Case {
        const char* name;
        std::function<void(NodeManagerPowerInfo&)> change;
    };
    // Each case switches on the policy it spoils, since the values of a policy that is off are not
    // sent at all.
    const Case cases[] = {
        {"letter in Pa",
         [](NodeManagerPowerInfo& i) {
             i.paState = 0;
             put(i.paLimit, "4x0");
         }},
        {"empty Pn time",
         [](NodeManagerPowerInfo& i) {
             i.pnState = 0;
             put(i.pnTime, "");
         }},
        {"Pa above 16 bits",
         [](NodeManagerPowerInfo& i) {
             i.paState = 0;
             // 70000 exceeds 65535, the largest 16-bit value.
             put(i.paLimit, "70000");
         }},
        {"cores beyond the byte",
         [](NodeManagerPowerInfo& i) {
             i.bootState = 0;
             // 200 fits a byte, but as cores × 2 (plus one for performance mode) it becomes 400 or
             // 401, past 255.
             put(i.bootCores, "200");
         }},
        {"boot mode",
         [](NodeManagerPowerInfo& i) {
             i.bootState = 0;
             // Only modes 0 and 1 exist.
             i.bootMode = 7;
         }},
        {"unterminated",
         [](NodeManagerPowerInfo& i) {
             i.paState = 0;
             // The field is filled to its end with no terminating NUL, and the write is refused.
             std::memset(i.paLimit, '4', sizeof(i.paLimit));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from the untouched read-back values, so no change carries into the next
        // case.
        NodeManagerPowerInfo info = original;
        c.change(info);
        bmc_->clearExchanges();
        EXPECT_EQ(set_NodeManagerPowerInfo(&info), -1) << c.name;
        EXPECT_TRUE(writes().empty()) << c.name;
    }
    // A bad "eco_config.ini" stops the write before any policy is touched.
    writeEcoConfig("TARGET_LIMIT_MPRT=220\nTRIGGER_LIMIT_MPRT=100\n");
    NodeManagerPowerInfo info = original;
    info.safeState = 0;
    bmc_->clearExchanges();
    EXPECT_EQ(set_NodeManagerPowerInfo(&info), -1);
    EXPECT_TRUE(writes().empty());
    // The policies read back as they were before.
    expectSamePolicies(read(), original);
}

TEST_F(EcoPolicyWriteTest, NodeManagerRefusalFailsTheWrite)
{
    NodeManagerPowerInfo info = read();
    info.paState = 0;
    put(info.paLimit, "50");  // below the Node Manager's 100 W
    // The Node Manager's 0x84 refusal is returned as -1 and logged.
    EXPECT_EQ(set_NodeManagerPowerInfo(&info), -1);
    EXPECT_NE(log().find("Set Node Manager Policy Completion Code:[84]"), std::string::npos);
}

TEST_F(EcoPolicyWriteTest, SafePolicyValuesAreRaisedToTheMinimums)
{
    writeEcoConfig("TARGET_LIMIT_MPRT=100\nTRIGGER_LIMIT_MPRT=5\nCRT_TIME_LIMIT_MPRT=1000\n");
    NodeManagerPowerInfo info = read();
    info.safeState = 0;
    bmc_->clearExchanges();
    ASSERT_EQ(set_NodeManagerPowerInfo(&info), 0);
    nodeManager([](sim::NodeManagerState& nm) {
        // Target 100 is raised to 150 and 1000 ms to 6000 ms, while the trigger of 5 stays as
        // given and the period is 1800.
        EXPECT_TRUE(nm.policies[4].enabled);
        EXPECT_EQ(nm.policies[4].limit, 150);
        EXPECT_EQ(nm.policies[4].correctionMs, 6000u);
        EXPECT_EQ(nm.policies[4].triggerLimit, 5);
        EXPECT_EQ(nm.policies[4].periodS, 1800);
    });
}

}  // namespace
}  // namespace ecotest
