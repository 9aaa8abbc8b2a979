// The C boundary: an exception thrown under an exported function is stopped
// there, logged, and answered with the function's failure result.
#include <stdexcept>

#include "command_fixture.h"
#include "corvane/corvane.h"
#include "host/clock.h"
#include "portico/portico.h"

namespace coretest {
namespace {

// A clock whose waits fail, as an allocation or a library call may.
class BrokenClock final : public host::Clock {
public:
    void sleepMs(uint32_t) override { throw std::runtime_error("the clock broke"); }
    uint64_t nowMs() override { return 0; }
    std::time_t wallTime() override { return 0; }
};

TEST_F(CoreTest, AnExceptionUnderAnExportedFunctionIsStoppedLoggedAndAFailure)
{
    simulate("standard");
    bmc_->addFault(fault(0x06, 0x01, 0xC0, 1));  // one busy answer: the core waits
    BrokenClock broken;
    host::setClock(&broken);
    uint8_t deviceId = 0;
    const int result = getDeviceID(&deviceId);
    host::setClock(&*clock_);
    EXPECT_EQ(result, -1);
    EXPECT_NE(logText().find("exception stopped at the library boundary: the clock broke"), std::string::npos)
        << logText();
}

TEST_F(CoreTest, AnEndpointThatThrowsIsAFailedRequestOfTheTransport)
{
    host::InProcessEndpoint throwing(
        [](uint32_t, std::span<const uint8_t>, std::vector<uint8_t>&) -> bool { throw std::bad_alloc(); });
    host::setIpmiEndpoint(&throwing);
    const uint8_t request[] = {0x18, 0x01};
    uint8_t response[64] = {};
    uint32_t received = 0;
    EXPECT_NE(ipmiAccess(0x810C2004, request, sizeof request, response, sizeof response, &received), 0);
    host::setIpmiEndpoint(nullptr);
}

}  // namespace
}  // namespace coretest
