// Test alerts: a test mail through the BMC's SMTP client (OEM 0x3E/0x52) and
// a test SNMP trap through IPMI Alert Immediate (0x04/0x16), each started once
// and then asked for its status until it is no longer "in progress" (0xFF).
// The SNMP test sends PEF alert string 2 (setPEF_AlertStrings). Nothing is
// kept between calls: each request is built when it is sent.
#include <array>

#include "command/command_internal.h"
#include "corvane/alert.h"
#include "host/boundary.h"

namespace corvane {
namespace {

constexpr uint8_t kNetFnOem = 0x3E;
constexpr uint8_t kTestMail = 0x52;
constexpr uint8_t kMailReceivers = 0x07;  // receivers 1, 2, 3
constexpr uint8_t kMailStatus = 0x40;

constexpr uint8_t kNetFnSensorEvent = 0x04;
constexpr uint8_t kAlertImmediate = 0x16;
constexpr uint8_t kAlertChannel = 0x02;
constexpr uint8_t kGetStatus = 0x40;    // operation 01 in bits 7-6
constexpr uint8_t kSendString2 = 0x82;  // send alert string, selector 2
constexpr int32_t kDestinations = 3;

// A receiver mask of a mail test: at least one of the three receivers and
// nothing else (another bit would change the request into something else).
bool validReceivers(uint32_t receivers)
{
    return receivers != 0 && (receivers & ~static_cast<uint32_t>(kMailReceivers)) == 0;
}

// A destination selector of an SNMP test: 1 to 3 (a larger one would spill
// into the operation bits).
bool validDestination(int32_t destination)
{
    return destination >= 1 && destination <= kDestinations;
}

// The status byte of an answer, or -1 when the request failed or the answer
// holds none.
int32_t statusOf(int result, const Response& response)
{
    const auto data = response.data(1);
    if (result != 0 || !data) {
        return -1;
    }
    return (*data)[0];
}

// Alert Immediate on channel 2 with alert string 2; `operation` holds the
// operation bits and the destination.
int issueAlertTestCommand(uint8_t operation, Response& response)
{
    CORE_LOG_BANNER();
    const std::array<uint8_t, 3> data = {kAlertChannel, operation, kSendString2};
    return directRequest(kNetFnSensorEvent, kAlertImmediate, data, response);
}

}  // namespace
}  // namespace corvane

using namespace corvane;

extern "C" int32_t test_alertMail(uint8_t receiver)
try {
    CORE_LOG_BANNER();
    if (!validReceivers(receiver)) {
        CORE_LOG("test_alertMail invalid receiver : 0x%02X", receiver);
        return -1;
    }
    const std::array<uint8_t, 1> data = {receiver};
    Response response;
    return directRequest(kNetFnOem, kTestMail, data, response) == 0 ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_testAlertMailStatus(uint32_t receiver)
try {
    if (!validReceivers(receiver)) {
        CORE_LOG("get_testAlertMailStatus invalid receiver : 0x%X", receiver);
        return -1;
    }
    const std::array<uint8_t, 1> data = {static_cast<uint8_t>(receiver | kMailStatus)};
    Response response;
    return statusOf(directRequest(kNetFnOem, kTestMail, data, response), response);
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t alertTest(uint8_t destination)
try {
    CORE_LOG_BANNER();
    if (!validDestination(destination)) {
        CORE_LOG("alertTest invalid destination : %u", destination);
        return -1;
    }
    Response response;
    return issueAlertTestCommand(destination, response) == 0 ? 0 : -1;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t getAlertTestStatus(int32_t destination)
try {
    CORE_LOG_BANNER();
    if (!validDestination(destination)) {
        CORE_LOG("getAlertTestStatus invalid destination : %d", destination);
        return -1;
    }
    Response response;
    const int result = issueAlertTestCommand(static_cast<uint8_t>(destination | kGetStatus), response);
    return statusOf(result, response);
}
CORVANE_BOUNDARY(-1)
