// Test alerts against the simulated BMC: the exact requests, a test followed
// through "in progress" to its outcome and to a failure, a BMC that refuses
// a second test, failed status requests, refused arguments; and the PEF alert
// string that the SNMP test sends, with its set-in-progress handshake.
#include <string>
#include <vector>

#include "../../sim/src/alert_tests.h"
#include "../../sim/src/maintenance.h"
#include "alert_fixture.h"

namespace alerttest {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// Adds request filtering, status polling and SNMP destination edits to the alert fixture.
class AlertTestFixture : public AlertFixture {
protected:
    std::vector<Bytes> requests(uint8_t netfnLun, uint8_t command) const
    {
        // Keeps, in exchange order, every request whose first two bytes equal netfnLun and
        // command; requests shorter than two bytes are skipped.
        std::vector<Bytes> found;
        for (const auto& exchange : bmc_->exchanges()) {
            if (exchange.request.size() >= 2 && exchange.request[0] == netfnLun &&
                exchange.request[1] == command)
                found.push_back(exchange.request);
        }
        return found;
    }
    // Polls as the status dialog does: until the answer is not 0xFF.
    std::vector<int32_t> pollUntilDone(const std::function<int32_t()>& status)
    {
        std::vector<int32_t> answers;
        // At least one answer is always taken, and the cap of 20 stops a status that never leaves
        // ALERT_TEST_IN_PROGRESS from looping without end.
        do {
            answers.push_back(status());
        } while (answers.back() == ALERT_TEST_IN_PROGRESS && answers.size() < 20);
        return answers;
    }
    void setDestination(int index, bool valid, const char* address)
    {
        // Sets VALID and ADDR of the SNMP DST entry at index in the BMC's document.
        edit([&](json_object* root) {
            json_object* dst = json_object_array_get_idx(at(root, {"ALERTCONFIG", "SNMP", "DST"}), index);
            json_object_object_add(dst, "VALID", json_object_new_boolean(valid));
            json_object_object_add(dst, "ADDR", json_object_new_string(address));
        });
    }
};

TEST_F(AlertTestFixture, RequestsCarryTheReceiverOrDestinationInTheirFixedLayout)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    bmc_->clearExchanges();
    EXPECT_EQ(test_alertMail(0x01), 0);
    get_testAlertMailStatus(0x04);
    EXPECT_EQ(alertTest(1), 0);
    getAlertTestStatus(2);
    // A mail test sends the receiver bits as given, and its status request adds 0x40, so receiver
    // 0x04 asks as 0x44. The SNMP test sends destination 1 as 0x01 and asks the status of
    // destination 2 as 0x42, between the same fixed bytes.
    EXPECT_EQ(requests(0xF8, 0x52), (std::vector<Bytes>{{0xF8, 0x52, 0x01}, {0xF8, 0x52, 0x44}}));
    EXPECT_EQ(requests(0x10, 0x16),
              (std::vector<Bytes>{{0x10, 0x16, 0x02, 0x01, 0x82}, {0x10, 0x16, 0x02, 0x42, 0x82}}));
    // Each of these entry points, and issueAlertTestCommand, leaves its trace line in the log.
    EXPECT_THAT(logText(), HasSubstr("***** alertTest() *****"));
    EXPECT_THAT(logText(), HasSubstr("***** issueAlertTestCommand() *****"));
    EXPECT_THAT(logText(), HasSubstr("***** getAlertTestStatus() *****"));
    EXPECT_THAT(logText(), HasSubstr("***** test_alertMail() *****"));
}

TEST_F(AlertTestFixture, SnmpTestIsFollowedToItsOutcomeWithTheComputerNameSent)
{
    sim::Options options;
    // The simulator answers in progress three times before the outcome, which pollUntilDone must
    // follow through.
    options.alertTestPolls = 3;
    ASSERT_NO_FATAL_FAILURE(startWith(options));
    // DST index 1 is made valid with an address; alertTest(2) below is the test that reaches it.
    setDestination(1, true, "192.168.1.202");
    AltSnmpRecord snmp{};
    ASSERT_EQ(get_bmcAltSnmp(&snmp, 1), 0);
    // Even without a send, the setter writes the PEF alert string that the simulated test records
    // when the test is sent.
    ASSERT_EQ(set_bmcAltSnmp(&snmp, 0), 0);  // writes the alert string at once

    ASSERT_EQ(alertTest(2), 0);
    EXPECT_EQ(pollUntilDone([] { return getAlertTestStatus(2); }),
              (std::vector<int32_t>{0xFF, 0xFF, 0xFF, ALERT_TEST_SENT}));
    // Polling again after the outcome still gives ALERT_TEST_SENT.
    EXPECT_EQ(getAlertTestStatus(2), ALERT_TEST_SENT);  // kept until the next test
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        // CORVANESRV01 has 12 characters, so 4 spaces pad it to 16 before Test Alert.
        EXPECT_EQ(state.ext<sim::AlertTests>().lastAlertString, "CORVANESRV01    Test Alert");
    });

    // A disabled destination is not reached.
    ASSERT_EQ(alertTest(3), 0);
    EXPECT_EQ(pollUntilDone([] { return getAlertTestStatus(3); }).back(), ALERT_TEST_NO_ACKNOWLEDGE);
}

TEST_F(AlertTestFixture, MailTestIsFollowedToItsOutcomeAndFailuresAreStatusBytes)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    ASSERT_EQ(test_alertMail(0x01), 0);
    // Under the default options a mail test answers in progress twice before ALERT_TEST_SENT.
    EXPECT_EQ(pollUntilDone([] { return get_testAlertMailStatus(0x01); }),
              (std::vector<int32_t>{0xFF, 0xFF, ALERT_TEST_SENT}));
    // Receiver 2 has no address.
    ASSERT_EQ(test_alertMail(0x02), 0);
    EXPECT_EQ(pollUntilDone([] { return get_testAlertMailStatus(0x02); }).back(), ALERT_TEST_NO_ACKNOWLEDGE);

    // Another outcome is handed on as it is: the caller reports it as a failure.
    bmc_->withModuleState(sim::Module::Default,
                          [](sim::ModuleState& state) { state.ext<sim::AlertTests>().forcedOutcome = 0x02; });
    ASSERT_EQ(test_alertMail(0x01), 0);
    // An outcome of 0x02 is neither sent nor no acknowledge, and it comes back unchanged as the
    // last status.
    EXPECT_EQ(pollUntilDone([] { return get_testAlertMailStatus(0x01); }).back(), 0x02);

    // A fault ends a test while it is in progress.
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        state.ext<sim::AlertTests>().forcedOutcome.reset();
    });
    ASSERT_EQ(test_alertMail(0x01), 0);
    sim::Fault fail;
    fail.netfn = 0x3E;
    fail.command = 0x52;
    fail.action = sim::Fault::Action::FailState;
    bmc_->addFault(fail);
    // With the fault in place, the next status poll gives ALERT_TEST_NO_ACKNOWLEDGE rather than -1
    // or in progress.
    EXPECT_EQ(get_testAlertMailStatus(0x01), ALERT_TEST_NO_ACKNOWLEDGE);
}

TEST_F(AlertTestFixture, SecondTestWhileOneRunsIsRefusedWithTheBmcsCode)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    ASSERT_EQ(alertTest(1), 0);
    // The second SNMP test gets -1, and the BMC's code is kept as byte 3 of the agent's last
    // error; the first test stays in progress.
    EXPECT_EQ(alertTest(1), -1);
    uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
    getAgentLastError(error);
    EXPECT_EQ(error[3], 0x81);
    EXPECT_EQ(getAlertTestStatus(1), ALERT_TEST_IN_PROGRESS);
    // The mail test is another kind of test.
    EXPECT_EQ(test_alertMail(0x01), 0);
    // A mail test starts while the SNMP test runs, but a second mail test while the first one runs
    // is refused.
    EXPECT_EQ(test_alertMail(0x04), -1);
}

TEST_F(AlertTestFixture, FailedStatusRequestsAndRefusedArgumentsGiveMinusOne)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    ASSERT_EQ(alertTest(1), 0);
    // No answer, or an answer without the status byte.
    sim::Fault fault;
    fault.netfn = 0x04;
    fault.command = 0x16;
    fault.action = sim::Fault::Action::NoAnswer;
    fault.times = -1;
    bmc_->addFault(fault);
    // Without an answer the status getter gives -1, not in progress.
    EXPECT_EQ(getAlertTestStatus(1), -1);
    bmc_->clearFaults();
    fault.action = sim::Fault::Action::ShortResponse;
    // A three-byte answer lacks the status byte and also gives -1; the same fault on the mail
    // status request gives -1 there too.
    fault.shortLength = 3;
    bmc_->addFault(fault);
    EXPECT_EQ(getAlertTestStatus(1), -1);
    fault.netfn = 0x3E;
    fault.command = 0x52;
    bmc_->addFault(fault);
    EXPECT_EQ(get_testAlertMailStatus(0x01), -1);

    bmc_->clearExchanges();
    // Arguments out of range are refused before any request is made: mail receivers 0, 0x08 and
    // 0x41, mail status 0x100, destinations 0, 4 and 0x41, and status -1. The exchange list
    // therefore stays empty.
    EXPECT_EQ(test_alertMail(0), -1);
    EXPECT_EQ(test_alertMail(0x08), -1);
    EXPECT_EQ(test_alertMail(0x41), -1);
    EXPECT_EQ(get_testAlertMailStatus(0x100), -1);
    EXPECT_EQ(alertTest(0), -1);
    EXPECT_EQ(alertTest(4), -1);
    EXPECT_EQ(alertTest(0x41), -1);
    EXPECT_EQ(getAlertTestStatus(-1), -1);
    EXPECT_TRUE(bmc_->exchanges().empty());
    EXPECT_THAT(logText(), HasSubstr("alertTest invalid destination : 4"));
}

TEST_F(AlertTestFixture, PescaHasNoTestMail)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    // Pesca has no mail test, so test_alertMail gives -1, while the SNMP test still starts.
    EXPECT_EQ(test_alertMail(0x01), -1);
    EXPECT_EQ(alertTest(1), 0);
}

// ---- the PEF alert string ---------------------------------------------------

TEST_F(AlertTestFixture, AlertStringIsTheNamePaddedWithSpacesThenTestAlertUnderSetInProgress)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    AltSnmpRecord snmp{};
    put(snmp.name, "ABCDE");
    bmc_->clearExchanges();
    // Between a request that takes set-in-progress and one that releases it, the name goes out
    // padded with spaces to 16 bytes, then Test Alert padded with zero bytes.
    ASSERT_EQ(setPEF_AlertStrings(&snmp), 0);
    const Bytes name = {0x10, 0x12, 0x0D, 0x02, 0x01, 'A', 'B', 'C', 'D', 'E', ' ',
                        ' ',  ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', ' ', ' '};
    const Bytes test = {0x10, 0x12, 0x0D, 0x02, 0x02, 'T', 'e', 's', 't', ' ', 'A',
                        'l',  'e',  'r',  't',  0,    0,   0,   0,   0,   0};
    EXPECT_EQ(requests(0x10, 0x12),
              (std::vector<Bytes>{{0x10, 0x12, 0x00, 0x01}, name, test, {0x10, 0x12, 0x00, 0x00}}));
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        const sim::PefState& pef = state.ext<sim::PefState>();
        EXPECT_EQ(pef.alertString(2), "ABCDE           Test Alert");
        // One take and one release show that the handshake was taken once and given back.
        EXPECT_EQ(pef.setInProgress.takes, 1);
        EXPECT_EQ(pef.setInProgress.releases, 1);
    });

    // A 16-character name fills its block; the record's 17th byte is not sent.
    std::memset(snmp.name, 'N', sizeof snmp.name);
    ASSERT_EQ(setPEF_AlertStrings(&snmp), 0);
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        EXPECT_EQ(state.ext<sim::PefState>().alertString(2), std::string(16, 'N') + "Test Alert");
    });
}

TEST_F(AlertTestFixture, AlertStringWaitsFiveTimesForAnotherWriterThenGivesUp)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
        // Another writer holds set-in-progress from now on, so every attempt to take it is
        // refused.
        state.ext<sim::PefState>().setInProgress.holdByOther(clock_->nowMs());
    });
    AltSnmpRecord snmp{};
    put(snmp.name, "X");
    bmc_->clearExchanges();
    EXPECT_EQ(setPEF_AlertStrings(&snmp), -1);
    EXPECT_THAT(logText(), HasSubstr("Retry failed"));
    // After five tries, each followed by a wait of 1000 ms, the call gives up without writing
    // either string.
    EXPECT_EQ(requests(0x10, 0x13).size(), 5u);
    EXPECT_TRUE(requests(0x10, 0x12).empty());
    EXPECT_EQ(clock_->waits(), (std::vector<uint32_t>(5, 1000)));

    // The name block refused: the test block is not tried, set complete is.
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        // The other writer's hold ends, and the name write is refused instead.
        state.ext<sim::PefState>().setInProgress.hold.cancel();
    });
    sim::Fault fault = refuse(0x04, 0x12, 0x0D);
    bmc_->addFault(fault);
    bmc_->clearExchanges();
    EXPECT_EQ(setPEF_AlertStrings(&snmp), -1);
    EXPECT_THAT(logText(), HasSubstr("Failed to set Computer name"));
    const auto sets = requests(0x10, 0x12);
    ASSERT_FALSE(sets.empty());
    // Set-in-progress is still released after the failed name write, and the Test Alert write is
    // never tried.
    EXPECT_EQ(sets.back(), (Bytes{0x10, 0x12, 0x00, 0x00}));
    EXPECT_EQ(logText().find("Failed to set Test Alert"), std::string::npos);
    // set_bmcAltSnmp reports it.
    EXPECT_EQ(set_bmcAltSnmp(&snmp, 0), -1);
    // set_bmcAltSnmp writes the alert string as well, so with the same fault in place it gives -1
    // and logs the failure.
    EXPECT_THAT(logText(), HasSubstr("setPEF_AlertStrings error"));
}

}  // namespace
}  // namespace alerttest
