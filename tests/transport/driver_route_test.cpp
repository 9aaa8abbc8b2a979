// ipmiAccess on the driver route: argument checks, the bounded open and
// request retries with their waits, the request code passed through, the
// response bounded by the capacity, and the access log switch.
#include <array>

#include "portico/portico.h"
#include "transport_fixture.h"

namespace portico::test {
namespace {

using Waits = std::vector<uint32_t>;

// Each case breaks one argument rule: a null pointer, a request shorter than two bytes, or a zero
// capacity. Every case must return -1, and the checks must run before the endpoint is called and
// before the route is probed.
TEST_F(TransportTest, BadArgumentsAreRefusedBeforeAnyDeviceAccess)
{
    // A handler that would answer is installed, so a -1 here can only come from the argument
    // checks and not from a failed request.
    answerWith({});
    const uint8_t request[2] = {0x18, 0x01};
    uint8_t response[16];
    uint32_t length = 0;
    struct Case {
        const char* name;
        const uint8_t* request;
        uint32_t requestLength;
        uint8_t* response;
        uint32_t capacity;
        uint32_t* length;
    } cases[] = {
        {"null request", nullptr, 2, response, 16, &length},
        {"null response", request, 2, nullptr, 16, &length},
        {"null length", request, 2, response, 16, nullptr},
        {"zero request length", request, 0, response, 16, &length},
        {"one-byte request", request, 1, response, 16, &length},
        {"zero capacity", request, 2, response, 0, &length},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ipmiAccess(IOCTL_IPMI_REQUEST, c.request, c.requestLength, c.response, c.capacity, c.length), -1)
            << c.name;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(routeState().routeProbed, 0) << "no probe for a refused call";
}

// The handler echoes request bytes 0 and 1, adds completion code 0 and then its data. So the
// request {0x18, 0x01, 0x55} yields the 5 bytes {0x18, 0x01, 0x00, 0x80, 0x01}; the request's
// third byte reaches the endpoint but is not echoed.
TEST_F(TransportTest, RequestCodeAndBytesReachTheEndpointAndTheResponseComesBack)
{
    answerWith({0x80, 0x01});
    const uint8_t request[3] = {0x18, 0x01, 0x55};
    // Each of the three request codes must reach the endpoint unchanged, with the request bytes as
    // given.
    for (uint32_t code : {IOCTL_IPMI_REQUEST, IOCTL_IPMI_REQUEST_MODULE0, IOCTL_IPMI_REQUEST_MODULE1}) {
        std::array<uint8_t, 127> response{};
        uint32_t length = 0;
        ASSERT_EQ(ipmiAccess(code, request, 3, response.data(), 127, &length), 0);
        EXPECT_EQ(length, 5u);
        EXPECT_EQ(response[0], 0x18);
        EXPECT_EQ(response[1], 0x01);
        EXPECT_EQ(response[2], 0x00);
        EXPECT_EQ(response[3], 0x80);
        EXPECT_EQ(calls.back().code, code);
        EXPECT_EQ(calls.back().request, std::vector<uint8_t>(request, request + 3));
    }
    // Waits happen only after a failed open or a failed request, so three successes leave the
    // clock untouched.
    EXPECT_TRUE(clock_->waits().empty());
}

// A completion code of 0xC1 still counts as a delivered answer: the result is 0 and the code is
// passed on in byte 2 of the response.
TEST_F(TransportTest, NonZeroCompletionCodeIsNotAnErrorOfTheTransport)
{
    answerWith({}, 0xC1);
    const uint8_t request[2] = {0x18, 0x01};
    uint8_t response[8] = {};
    uint32_t length = 0;
    EXPECT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length), 0);
    EXPECT_EQ(response[2], 0xC1);
}

// The endpoint answers 23 bytes (two echoed, the completion code, 20 data bytes) into a 12-byte
// buffer whose capacity is given as 8. The length becomes 8, and the 0xEE fill in bytes 8 to 11
// shows that nothing was written past the capacity.
TEST_F(TransportTest, ResponseIsCutAtTheCallersCapacity)
{
    answerWith(std::vector<uint8_t>(20, 0xAB));
    const uint8_t request[2] = {0x18, 0x01};
    std::array<uint8_t, 12> response;
    response.fill(0xEE);
    uint32_t length = 0;
    ASSERT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response.data(), 8, &length), 0);
    EXPECT_EQ(length, 8u);
    for (size_t i = 8; i < response.size(); ++i)
        EXPECT_EQ(response[i], 0xEE) << "byte " << i << " past the capacity was written";
}

// With the device unavailable, each of three opens fails and is followed by a 500 ms wait on the
// virtual clock. The result is -2, and no request reaches the handler.
TEST_F(TransportTest, DeviceThatNeverOpensFailsAfterThreeAttemptsEachFollowedBy500ms)
{
    answerWith({});
    endpoint_->setAvailable(false);
    const uint8_t request[2] = {0x18, 0x01};
    uint8_t response[8];
    // Starts at 99 so the test can see that a failed open resets the length to 0.
    uint32_t length = 99;
    EXPECT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length), -2);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(clock_->waits(), (Waits{500, 500, 500}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(TransportTest, RequestIsTriedThreeTimesEachFailureFollowedBy500ms)
{
    const uint8_t request[2] = {0x18, 0x01};
    uint8_t response[8];
    uint32_t length = 0;

    // No answer at all: three attempts, a wait after each, then -3.
    handler = nullptr;
    EXPECT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length), -3);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(clock_->waits(), (Waits{500, 500, 500}));

    // One lost answer, then an answer: success after one wait.
    calls.clear();
    clock_->clearWaits();
    // failures-- > 0 compares before decrementing: the first call sees 1 and fails, the second
    // sees 0 and answers, which gives two calls and one wait.
    int failures = 1;
    handler = [&failures](uint32_t, std::span<const uint8_t> req, std::vector<uint8_t>& resp) {
        if (failures-- > 0)
            return false;
        resp = {req[0], req[1], 0x00};
        return true;
    };
    EXPECT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length), 0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(clock_->waits(), (Waits{500}));
}

// DebugMode absent, "0", or "1 " with a trailing space must each leave the log file uncreated even
// though every request fails; only the exact text "1" turns the log on.
TEST_F(TransportTest, AccessLogIsWrittenOnlyWhenDebugModeIsExactlyOne)
{
    handler = nullptr;  // every request fails, which writes a log line
    const uint8_t request[2] = {0x18, 0x01};
    uint8_t response[8];
    uint32_t length = 0;
    for (std::optional<std::string> mode :
         {std::optional<std::string>{}, std::optional<std::string>{"0"}, std::optional<std::string>{"1 "}}) {
        writeRegistry(mode);
        reloadAccessLog();
        ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length);
        EXPECT_FALSE(std::filesystem::exists(logPath())) << "DebugMode " << mode.value_or("(absent)");
    }
    writeRegistry("1");
    reloadAccessLog();
    ASSERT_EQ(ipmiAccess(IOCTL_IPMI_REQUEST, request, 2, response, 8, &length), -3);
    const std::string log = logText();
    // The match starts at " : ", so whatever precedes that separator on the line is not checked.
    EXPECT_NE(log.find(" : [ERROR] IPMI request failed : in-process\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace portico::test
