// The command core: retry rules per completion code with their waits, the
// error record, the machine-wide lock around every request, module
// selection and the module error mask, and IPMB bridging.
#include <atomic>
#include <thread>

#include "command_fixture.h"
#include "corvane/corvane.h"
#include "corvane/network.h"
#include "host/named_mutex.h"
#include "portico/portico.h"

namespace coretest {
namespace {

// Each case installs one fault, sends one request and checks the result, the number of exchanges,
// the waits, the retry log lines and the first four bytes of the error record. For example, a
// fault with times 4 gives four busy answers and then success: five exchanges and four 1000 ms
// waits.
TEST_F(CoreTest, RetryRulesPerCompletionCode)
{
    struct Case {
        const char* name;
        Bytes request;
        sim::Fault fault;
        int result;
        size_t exchanges;
        Waits waits;
        int retryLines;               // "retry!!!" log lines
        std::optional<Bytes> record;  // bytes 0-3 of the error record; nullopt: unchanged
    };
    // Every Get Device ID gets a two-byte answer, too short to carry a completion code; the case
    // expects one exchange, no retry and the record 6, 0x18, 0x01, 0x0F.
    auto shortAnswer = [] {
        sim::Fault f;
        f.netfn = 0x06;
        f.command = 0x01;
        f.action = sim::Fault::Action::ShortResponse;
        f.shortLength = 2;
        f.times = -1;
        return f;
    };
    // Every Get Device ID goes unanswered, so the transport fails; the case expects three
    // exchanges, each followed by a 500 ms wait, and an unchanged record.
    auto noAnswer = [] {
        sim::Fault f;
        f.netfn = 0x06;
        f.command = 0x01;
        f.action = sim::Fault::Action::NoAnswer;
        f.times = -1;
        return f;
    };
    // The 0xD5 cases show that the length and data of the request decide the rule: the 5-byte
    // requests end after one exchange with the record untouched, while the 4-byte request is
    // retried ten times, each logged, and is recorded.
    const Case cases[] = {
        {"2-byte response", {0x18, 0x01}, shortAnswer(), -1, 1, {}, 0, Bytes{6, 0x18, 0x01, 0x0F}},
        {"ten busy answers",
         {0x18, 0x01},
         fault(0x06, 0x01, 0xC0, -1),
         -1,
         10,
         Waits(10, 1000),
         0,
         Bytes{7, 0x18, 0x01, 0xC0}},
        {"busy then success",
         {0x18, 0x01},
         fault(0x06, 0x01, 0xC0, 4),
         0,
         5,
         Waits(4, 1000),
         0,
         std::nullopt},
        {"0xD5, 5-byte application request",
         {0x18, 0x40, 1, 2, 3},
         fault(0x06, 0x40, 0xD5, -1),
         -1,
         1,
         {},
         0,
         std::nullopt},
        {"0xD5, 5-byte request with data byte 0x01",
         {0xF8, 0x35, 0x01, 0x07, 0x00},
         fault(0x3E, 0x35, 0xD5, -1),
         -1,
         1,
         {},
         0,
         std::nullopt},
        {"0xD5, 4-byte request",
         {0x18, 0x40, 1, 2},
         fault(0x06, 0x40, 0xD5, -1),
         -1,
         10,
         {},
         10,
         Bytes{7, 0x18, 0x40, 0xD5}},
        {"other code then success",
         {0x18, 0x01},
         fault(0x06, 0x01, 0xC3, 3),
         0,
         4,
         {},
         3,
         Bytes{7, 0x18, 0x01, 0xC3}},
        {"transport failure", {0x18, 0x01}, noAnswer(), -1, 3, {500, 500, 500}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        simulate("standard");
        bmc_->addFault(c.fault);
        // Waits are cleared and the record preset to 0x55 so that a record the case leaves
        // untouched can be told from one it wrote.
        clock_->clearWaits();
        setAgentLastError(0x55, 0x55, 0x55, 0x55);
        fs::remove(logPath());
        // The log file was just removed; setting the path again sends this case's lines to a fresh
        // file.
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);

        Bytes response;
        EXPECT_EQ(send(c.request, &response), c.result) << c.name;
        EXPECT_EQ(bmc_->exchanges().size(), c.exchanges) << c.name;
        EXPECT_EQ(clock_->waits(), c.waits) << c.name;
        const auto record = lastError();
        // Only bytes 0-3 are compared here; the data bytes after them are checked in
        // ErrorRecordKeepsTheDataOfTheMostRecentRequest.
        const Bytes head(record.begin(), record.begin() + 4);
        EXPECT_EQ(head, c.record.value_or(Bytes{0x55, 0x55, 0x55, 0x55})) << c.name;
        int retries = 0;
        // Counts retry lines with counts 0 to 9, with the completion code printed by %X in
        // upper-case hex and without leading zeros, as the core's lines are matched.
        for (int i = 0; i < 10; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "retry!!! CC:[%X] count:[%d]", c.fault.completionCode, i);
            retries += logCount(line);
        }
        EXPECT_EQ(retries, c.retryLines) << c.name;
    }
}

// Two 0xCC answers and then success give the lines count:[0] and count:[1], one each, and the
// first is prefixed with the function name _ipmiAccess and a number in parentheses.
TEST_F(CoreTest, RetryLinesCountTheAttemptsUnderTheFunctionName_ipmiAccess)
{
    simulate("standard");
    bmc_->addFault(fault(0x06, 0x01, 0xCC, 2));
    ASSERT_EQ(send({0x18, 0x01}), 0);
    const std::string log = logText();
    EXPECT_TRUE(
        std::regex_search(log, std::regex(R"( : _ipmiAccess\(\d+\) : retry!!! CC:\[CC\] count:\[0\]\n)")))
        << log;
    EXPECT_EQ(logCount("retry!!! CC:[CC] count:[1]"), 1);
}

// The record's bytes from 4 on hold the request's data bytes after its two header bytes: twenty
// data bytes leave 1 to 16 there, so the record keeps 16 of them.
TEST_F(CoreTest, ErrorRecordKeepsTheDataOfTheMostRecentRequest)
{
    simulate("standard");
    Bytes longRequest = {0x18, 0x52};
    for (uint8_t i = 1; i <= 20; ++i)
        longRequest.push_back(i);
    send(longRequest);
    auto record = lastError();
    EXPECT_EQ(Bytes(record.begin() + 4, record.end()),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // A shorter request overwrites only its own data bytes.
    send({0x18, 0x52, 0xA1, 0xA2});
    // Only bytes 4 and 5 change to 0xA1 and 0xA2; bytes 6 and 7 still hold 3 and 4 from the longer
    // request.
    record = lastError();
    EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 8), (Bytes{0xA1, 0xA2, 3, 4}));

    // A null buffer is ignored.
    getAgentLastError(nullptr);
}

// The endpoint tries to create the named lock itself during each exchange; failing with
// alreadyExists shows the core holds the lock while the request is on the wire.
TEST_F(CoreTest, EveryRequestIsSentUnderTheMachineWideLock)
{
    int checked = 0;
    serve([&checked](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        bool alreadyExists = false;
        auto probe = host::NamedMutex::createExclusive("ASyncMutexForIpmiCommand", &alreadyExists);
        EXPECT_EQ(probe, nullptr);
        EXPECT_TRUE(alreadyExists);
        ++checked;
        response = {request[0], request[1], 0x00};
        return true;
    });
    ASSERT_EQ(send({0x18, 0x01}), 0);
    ASSERT_EQ(send({0x18, 0x01}), 0);  // the lock kept by the process still excludes others
    EXPECT_EQ(checked, 2);
    // Released afterwards.
    bool alreadyExists = true;
    // Once the sends return, the lock can be created again, so the core no longer holds it.
    auto after = host::NamedMutex::createExclusive("ASyncMutexForIpmiCommand", &alreadyExists);
    EXPECT_NE(after, nullptr);
    EXPECT_FALSE(alreadyExists);
}

// Four threads send 50 requests each; the handler counts entries, and any thread that enters while
// another is inside adds an overlap, with yield widening that window.
TEST_F(CoreTest, ThreadsOfOneProcessTakeTurnsAndAnotherLockFolderIsFollowed)
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    serve([&](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
        response = {request[0], request[1], 0x00};
        return true;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 50; ++i)
                send({0x18, 0x01});
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);

    // A new lock folder: the request is serialised against holders there.
    const fs::path other = dir_ / "other-locks";
    ::setenv("CORVANE_LOCK_DIR", other.c_str(), 1);
    // After CORVANE_LOCK_DIR is pointed at a new folder, the handler finds the lock held there, so
    // the core takes the lock in the folder named at the time of the request.
    bool held = false;
    serve([&held](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        bool alreadyExists = false;
        held =
            !host::NamedMutex::createExclusive("ASyncMutexForIpmiCommand", &alreadyExists) && alreadyExists;
        response = {request[0], request[1], 0x00};
        return true;
    });
    ASSERT_EQ(send({0x18, 0x01}), 0);
    EXPECT_TRUE(held);
}

// The request code follows the selection: none gives IOCTL_IPMI_REQUEST, 1 gives MODULE1, 0 gives
// MODULE0, and clearing returns to the plain code.
TEST_F(CoreTest, RequestCodeFollowsTheModuleSelection)
{
    std::vector<uint32_t> codes;
    serve([&codes](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        codes.push_back(code);
        response = {request[0], request[1], 0x00};
        return true;
    });
    send({0x18, 0x01});
    setBmcModule(1);
    send({0x18, 0x01});
    setBmcModule(0);
    send({0x18, 0x01});
    clearBmcModule();
    send({0x18, 0x01});
    EXPECT_EQ(codes, (std::vector<uint32_t>{IOCTL_IPMI_REQUEST, IOCTL_IPMI_REQUEST_MODULE1,
                                            IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST}));
    // An invalid module leaves the selection unchanged and only logs.
    setBmcModule(1);
    // Module 2 is out of range; "setBmcModule : 1" counts 2 because module 1 is selected twice in
    // this test.
    setBmcModule(2);
    EXPECT_EQ(logCount("setBmcModule invalid argument : 2"), 1);
    EXPECT_EQ(logCount("setBmcModule : 1"), 2);
    send({0x18, 0x01});
    EXPECT_EQ(codes.back(), IOCTL_IPMI_REQUEST_MODULE1);
}

// Each case resets the core and sets which dyad modules are present; checkBmcModules reports 0 for
// an alive module and -1 for an absent one, index 7 answers like index 1, and a plain request then
// goes to the common module, or uses the plain code when none is alive.
TEST_F(CoreTest, CheckBmcModulesChoosesTheCommonModule)
{
    struct Case {
        const char* name;
        bool module0, module1;
        sim::Module common;
        int32_t active0, active1;
        uint32_t plainCode;
    } cases[] = {
        {"both, module 0 common", true, true, sim::Module::Module0, 0, 0, IOCTL_IPMI_REQUEST_MODULE0},
        {"both, module 1 common", true, true, sim::Module::Module1, 0, 0, IOCTL_IPMI_REQUEST_MODULE1},
        {"module 1 absent", true, false, sim::Module::Module0, 0, -1, IOCTL_IPMI_REQUEST_MODULE0},
        {"module 0 absent", false, true, sim::Module::Module1, -1, 0, IOCTL_IPMI_REQUEST_MODULE1},
        {"none", false, false, sim::Module::Module0, -1, -1, IOCTL_IPMI_REQUEST},
    };
    for (const Case& c : cases) {
        corvane::resetCoreState();
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
        simulate("dyad");
        bmc_->setModulePresent(sim::Module::Module0, c.module0);
        bmc_->setModulePresent(sim::Module::Module1, c.module1);
        bmc_->setCommonModule(c.common);
        // Outputs are preset to 5 so that one left unwritten would fail the checks.
        int32_t state0 = 5, state1 = 5;
        checkBmcModules(&state0, &state1);
        EXPECT_EQ(state0, c.active0) << c.name;
        EXPECT_EQ(state1, c.active1) << c.name;
        EXPECT_EQ(isBmcActive(0), c.active0) << c.name;
        EXPECT_EQ(isBmcActive(1), c.active1) << c.name;
        EXPECT_EQ(isBmcActive(7), c.active1) << c.name;
        bmc_->clearExchanges();
        send({0x18, 0x01});
        ASSERT_FALSE(bmc_->exchanges().empty());
        EXPECT_EQ(bmc_->exchanges().back().code, c.plainCode) << c.name;
    }
    // One header line per case, five in all.
    EXPECT_EQ(logCount("***** checkBmcModules() *****"), 5);
    EXPECT_GE(logCount("g_common_bmc_mod is 0"), 1);
}

// A failing 0x3C/0x17 query marks only module 0 not alive; module 1 stays alive and is logged as
// the common module.
TEST_F(CoreTest, CommonModuleQueryFailureMarksModule0NotAlive)
{
    simulate("dyad");
    sim::Fault f = fault(0x3C, 0x17, 0xC1, -1);
    bmc_->addFault(f);
    int32_t state0 = 5, state1 = 5;
    checkBmcModules(&state0, &state1);
    EXPECT_EQ(isBmcActive(0), -1);
    EXPECT_EQ(isBmcActive(1), 0);
    EXPECT_EQ(logCount("g_common_bmc_mod is 1"), 1);
}

// The first read gives -2, before any set operation, and later reads give -1 for an empty mask.
// Marking 0 gives 0, 1 gives 1, and both give 2; repeated marks change nothing, so {1, 1, 0} also
// gives 2, and each read clears the mask.
TEST_F(CoreTest, ErrorMask)
{
    EXPECT_EQ(getErrorBmcMod(), -2) << "before the first set operation";
    EXPECT_EQ(getErrorBmcMod(), -1);
    struct Case {
        std::vector<int32_t> marks;
        int32_t result;
    } cases[] = {{{}, -1}, {{0}, 0}, {{1}, 1}, {{0, 1}, 2}, {{1, 1, 0}, 2}};
    for (const Case& c : cases) {
        // Setting -1 starts a new set operation with an empty mask.
        setErrorBmcMod(-1);
        for (int32_t m : c.marks)
            setErrorBmcMod(m);
        EXPECT_EQ(getErrorBmcMod(), c.result);
        EXPECT_EQ(getErrorBmcMod(), -1) << "the mask is cleared by reading it";
    }
}

// Bridging goes through slave address 0x2C on channel 6; a single 50 ms wait lies between the Send
// Message and the Get Message that finds the answer.
TEST_F(CoreTest, BridgedRequestReachesTheNodeManager)
{
    simulate("standard");
    corvane::g_ipmb_slave_address = 0x2C;
    corvane::g_ipmb_channel = 6;
    const uint8_t getDeviceId[2] = {0x18, 0x01};
    corvane::IpmiCommand command;
    command.request = getDeviceId;
    command.requestLength = 2;
    ASSERT_EQ(corvane::_ipmbAccess(&command), 0);
    // Get Message data: response byte 7 the sequence/LUN, 8 the command,
    // 9 the bridged completion code.
    const auto message = corvane::ipmbResponse().data(8);
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)[4], 0xA8);
    EXPECT_EQ((*message)[5], 0x01);
    EXPECT_EQ(corvane::bridgedCompletionCode(), 0x00);
    EXPECT_EQ(clock_->waits(), (Waits{50}));
    // Flags read and cleared before and after, the Send Message in between.
    std::vector<uint8_t> commands;
    for (const Bytes& r : requests())
        commands.push_back(r[1]);
    EXPECT_EQ(commands, (std::vector<uint8_t>{0x31, 0x30, 0x34, 0x33, 0x31, 0x30}));
    EXPECT_EQ(logCount("_ipmbAccess() OK"), 1);
}

// Three failures: a Send Message refused with 0x83 is tried ten times and gives -2, a Get Message
// answered 0x80 is tried ten times with 50 ms waits and gives -1, and a failed Get Message Flags
// gives -1 before anything is bridged.
TEST_F(CoreTest, BridgedRequestFailures)
{
    const uint8_t inner[2] = {0x18, 0x01};
    corvane::IpmiCommand command;
    command.request = inner;
    command.requestLength = 2;
    corvane::g_ipmb_slave_address = 0x2C;
    corvane::g_ipmb_channel = 6;

    // The BMC refuses every Send Message: ten attempts, -2.
    simulate("standard");
    bmc_->addFault(fault(0x06, 0x34, 0x83, -1));
    EXPECT_EQ(corvane::_ipmbAccess(&command), -2);
    EXPECT_EQ(logCount("_ipmbAccess()"), 10);

    // Get Message never has the answer: ten attempts of 50 ms, -1.
    simulate("standard");
    clock_->clearWaits();
    bmc_->addFault(fault(0x06, 0x33, 0x80, -1));
    EXPECT_EQ(corvane::_ipmbAccess(&command), -1);
    EXPECT_EQ(clock_->waits(), Waits(10, 50));

    // Get Message Flags fails: -1 at once.
    simulate("standard");
    bmc_->addFault(fault(0x06, 0x31, 0xC1, -1));
    EXPECT_EQ(corvane::_ipmbAccess(&command), -1);
    EXPECT_EQ(bmc_->exchanges().size(), 10u) << "one Get Message Flags with the core's ten attempts";
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// runOnModules runs the callback once per alive module, module 0 first, with that module selected.
// It gives 0 when every run succeeds and -1 when a run fails, marking each failing module in the
// error mask (1 for module 1, 2 for both); a busy result of 1 is passed back without a mark, and
// with no module alive nothing runs and the result is -1.
TEST_F(CoreTest, SetOperationRunsOnEachAliveModuleAndMarksFailures)
{
    struct Case {
        const char* name;
        bool module0, module1;
        std::vector<int> results;  // of the runs, in order
        std::vector<uint32_t> codes;
        int result;
        int32_t errorModules;
    } cases[] = {
        {"both succeed", true, true, {0, 0}, {IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST_MODULE1}, 0, -1},
        {"module 1 fails",
         true,
         true,
         {0, -1},
         {IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST_MODULE1},
         -1,
         1},
        {"both fail", true, true, {-1, -1}, {IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST_MODULE1}, -1, 2},
        {"busy is not a module error",
         true,
         true,
         {1, 0},
         {IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST_MODULE1},
         1,
         -1},
        {"module 0 absent", false, true, {-1}, {IOCTL_IPMI_REQUEST_MODULE1}, -1, 1},
        {"no module alive", false, false, {}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        corvane::resetCoreState();
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
        simulate("dyad");
        ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_DYAD);
        bmc_->setModulePresent(sim::Module::Module0, c.module0);
        bmc_->setModulePresent(sim::Module::Module1, c.module1);
        int32_t a0, a1;
        checkBmcModules(&a0, &a1);
        bmc_->clearExchanges();
        size_t run = 0;
        const int result = corvane::runOnModules([&] {
            send({0x18, 0x01});
            // A run beyond the ones the case expects returns 99, which no case accepts as a
            // result.
            return run < c.results.size() ? c.results[run++] : 99;
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(run, c.results.size()) << c.name;
        std::vector<uint32_t> codes;
        for (const sim::Exchange& e : bmc_->exchanges())
            codes.push_back(e.code);
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(getErrorBmcMod(), c.errorModules) << c.name;
        // The selection is cleared afterwards: plain requests go to the
        // common module again (the first alive one here).
        bmc_->setModulePresent(sim::Module::Module0, true);
        bmc_->setModulePresent(sim::Module::Module1, true);
        bmc_->clearExchanges();
        send({0x18, 0x01});
        const uint32_t common = c.module0   ? IOCTL_IPMI_REQUEST_MODULE0
                                : c.module1 ? IOCTL_IPMI_REQUEST_MODULE1
                                            : IOCTL_IPMI_REQUEST;
        EXPECT_EQ(bmc_->exchanges().back().code, common) << c.name;
    }

    // Other device kinds: once, without selection.
    corvane::resetCoreState();
    simulate("standard");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_STANDARD);
    bmc_->clearExchanges();
    int runs = 0;
    EXPECT_EQ(corvane::runOnModules([&] {
                  ++runs;
                  send({0x18, 0x01});
                  return 0;
              }),
              0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(bmc_->exchanges().back().code, IOCTL_IPMI_REQUEST);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// A BMC that takes every request (completion code 0x00) and sends no data:
// every reader that needs data fails (or gives its documented failure
// value) instead of reading zeros, and nothing it fills changes.
TEST_F(CoreTest, AnswerWithoutDataIsAFailureInEveryReader)
{
    // The handler echoes the two header bytes with completion code 0x00 and no data, for every
    // request.
    int requestsSeen = 0;
    serve([&requestsSeen](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        ++requestsSeen;
        response = {request[0], request[1], 0x00};
        return true;
    });
    // Bridged addressing is set for the _ipmbAccess call further down.
    corvane::g_ipmb_slave_address = 0x2C;
    corvane::g_ipmb_channel = 6;

    // Outputs are preset to 0xAA or to text so the checks show that a failing reader leaves them
    // untouched.
    uint8_t revision[2] = {0xAA, 0xAA}, aux[2] = {0xAA, 0xAA};
    EXPECT_EQ(getBmcFwRevision(revision, aux), -1);
    EXPECT_EQ(revision[0], 0xAA);
    EXPECT_EQ(aux[1], 0xAA);
    uint8_t id = 0xAA;
    EXPECT_EQ(getDeviceID(&id), -1);
    EXPECT_EQ(id, 0xAA);
    char text[32] = "untouched";
    EXPECT_EQ(getSdrVersion(text, sizeof text), -1);
    EXPECT_STREQ(text, "untouched");
    uint8_t flags = 0xAA;
    EXPECT_EQ(get_GetMessageFlag(&flags), -1);
    EXPECT_EQ(flags, 0xAA);
    // These readers give fixed values rather than -1: checkDevicePesca 0 and getSntp_Support 1.
    EXPECT_EQ(checkDevicePesca(), 0);
    EXPECT_EQ(getSntp_Support(), 1);
    EXPECT_EQ(getShLan_Support(), -1);
    EXPECT_EQ(getStandbyPwSv_Support(), -1);
    EXPECT_EQ(get_biosStatus(), -1);

    // A start answer without the transfer handle opens nothing: no further
    // request, no end request with an invented handle.
    requestsSeen = 0;
    char* document = nullptr;
    EXPECT_EQ(getBmcBackupData(SECTION_NETWORKCONFIG, &document), -1);
    std::free(document);
    EXPECT_EQ(setBmcBackupData(SECTION_NETWORKCONFIG, "{}"), -1);
    EXPECT_EQ(requestsSeen, 2);

    // The message flags come first in a bridged request: nothing was sent.
    const uint8_t inner[2] = {0x18, 0x01};
    corvane::IpmiCommand bridged;
    bridged.request = inner;
    bridged.requestLength = 2;
    EXPECT_EQ(corvane::_ipmbAccess(&bridged), -1);
    // No bridged completion code is held, since nothing was bridged.
    EXPECT_FALSE(corvane::bridgedCompletionCode());

    // A module without a Get Device ID answer is not alive.
    int32_t module0 = 5, module1 = 5;
    checkBmcModules(&module0, &module1);
    EXPECT_EQ(module0, -1);
    EXPECT_EQ(module1, -1);

    EXPECT_EQ(get_SdrInfo(), -1);
    EXPECT_EQ(check_NodeManagerAccessInfo(), -1);
    PowerConsumptionInfo reference{};
    EXPECT_EQ(getPower_ConsumptionInfo(&reference), -1);
    BatteryControllerConfig config{};
    EXPECT_EQ(get_BatteryController(&config), -1);
    BatteryControllerInfo info{};
    EXPECT_EQ(get_BatteryControllerFWInfo(&info), -1);
}

// A bridged answer that stops before the bridged completion code, or
// before its closing checksum, is no answer: the attempt is made again.
TEST_F(CoreTest, BridgedAnswerCutShortIsRetried)
{
    simulate("standard");
    corvane::g_ipmb_slave_address = 0x2C;
    corvane::g_ipmb_channel = 6;
    // Length 8 stops before the bridged completion code and 10 before the checksum; the cut hits
    // once, so the second Get Message succeeds, after two 50 ms waits.
    for (size_t length : {8u, 10u}) {
        sim::Fault cut;
        cut.netfn = 0x06;
        cut.command = 0x33;
        cut.action = sim::Fault::Action::ShortResponse;
        cut.shortLength = length;
        cut.times = 1;
        bmc_->addFault(cut);
        clock_->clearWaits();
        const uint8_t inner[2] = {0x18, 0x01};
        corvane::IpmiCommand command;
        command.request = inner;
        command.requestLength = 2;
        EXPECT_EQ(corvane::_ipmbAccess(&command), 0) << length;
        EXPECT_EQ(clock_->waits(), (Waits{50, 50})) << length << ": one attempt more";
        EXPECT_EQ(corvane::bridgedCompletionCode(), 0x00) << length;
    }
}

// Counts the runs of the reset registered below.
int g_resets = 0;
void countReset()
{
    ++g_resets;
}

// Every value of the core's state returns to its start value, and a reset
// a part of the library registered runs with it.
TEST_F(CoreTest, OneResetForTheWholeState)
{
    simulate("dyad");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_DYAD);
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    setBmcModule(1);
    setErrorBmcMod(-1);
    setAgentLastError(7, 1, 2, 3);
    corvane::g_config_flag_result = -1;
    // The static makes registration happen once per process, so a repeated run of this test does
    // not register countReset again and count two runs per reset.
    static const bool registered = (corvane::registerStateReset(&countReset), true);
    ASSERT_TRUE(registered);
    // Cleared after registration so only the reset below is counted.
    g_resets = 0;

    // After the reset: device kind 0, empty product id, LAN network, no module selected, error
    // mask -2 as before the first set, an all-zero error record and module 0 not active.
    corvane::resetCoreState();
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(getDeviceKind(), 0);
    EXPECT_STREQ(getProductId(), "");
    EXPECT_EQ(is_DyadSeries(), 0);
    EXPECT_EQ(is_JsonFormat(), 0);
    EXPECT_EQ(getNetworkKind(), CORVANE_NETWORK_LAN);
    EXPECT_EQ(corvane::g_bmc_mod, -1);
    EXPECT_EQ(getErrorBmcMod(), -2);
    EXPECT_EQ(lastError(), (std::array<uint8_t, AGENT_LAST_ERROR_SIZE>{}));
    EXPECT_EQ(getResultBmcFlag(), 0);
    EXPECT_EQ(isBmcActive(0), -1);
    // The log path too: nothing is written until it is set again.
    corvane::writeLog("f", 1, "after the reset");
    EXPECT_EQ(logCount("after the reset"), 0);
}

// The section holders registered their reset: after it nothing is loaded,
// and a write without a new read is refused.
TEST_F(CoreTest, ResetForgetsTheSectionsRead)
{
    // A read then a write succeeds; after the reset and a new initialisation, a write without a
    // new read gives -1 and sends no request.
    simulate("standard");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_STANDARD);
    ASSERT_EQ(get_bmcNetwork(), 0);
    ASSERT_EQ(set_bmcNetwork(), 0);
    corvane::resetCoreState();
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_STANDARD);
    bmc_->clearExchanges();
    EXPECT_EQ(set_bmcNetwork(), -1);
    EXPECT_TRUE(bmc_->exchanges().empty()) << "nothing was sent";
}

}  // namespace
}  // namespace coretest
