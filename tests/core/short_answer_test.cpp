// A BMC (or a driver) that answers with fewer bytes than a reader expects:
// every reader fails or decodes within what arrived, never past it. Each
// reader runs once per request it sends, with that one answer cut to a
// range of lengths (under the sanitizers, this sweep is what shows a read
// past the answer).
#include <functional>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "host/ipmi_endpoint.h"
#include "sim_fixture.h"

namespace coretest {
namespace {

class ShortAnswers : public SimFixture {
protected:
    ShortAnswers() : SimFixture("short") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        sim::Options options;  // standard: battery controller and Node Manager
        ASSERT_NO_FATAL_FAILURE(createBmc(options));
        ASSERT_EQ(initializeCorvane(0), 1);
        ASSERT_EQ(get_SdrInfo(), 0);  // the bridging target
        // Between the core and the simulator: cuts the answer of one request.
        endpoint_ = std::make_unique<host::InProcessEndpoint>(
            [this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
                if (!bmc_->handle(code, request, response))
                    return false;
                if (requests_++ == victim_ && response.size() > cutTo_)
                    response.resize(cutTo_);
                return true;
            });
        host::setIpmiEndpoint(endpoint_.get());
    }
    void TearDown() override
    {
        host::setIpmiEndpoint(nullptr);
        SimFixture::TearDown();
    }

    // Runs `reader` untouched to count its requests, then once per request
    // (every `stride`-th) and cut length.
    void sweep(const char* name, const std::function<void()>& reader, int stride = 1)
    {
        SCOPED_TRACE(name);
        victim_ = -1;
        requests_ = 0;
        reader();
        const int count = requests_;
        for (int victim = 0; victim < count; victim += stride) {
            for (size_t length : {0u, 2u, 3u, 4u, 5u, 7u, 9u, 11u, 13u, 17u}) {
                victim_ = victim;
                cutTo_ = length;
                requests_ = 0;
                reader();
            }
        }
    }

    host::ScopedVirtualClock clock_;
    std::unique_ptr<host::InProcessEndpoint> endpoint_;
    int victim_ = -1;
    int requests_ = 0;
    size_t cutTo_ = 0;
};

TEST_F(ShortAnswers, IdentityReadersStayWithinTheAnswer)
{
    sweep("getDeviceID", [] { uint8_t id = 0; getDeviceID(&id); });
    sweep("getBmcFwRevision", [] { uint8_t a[2], b[2]; getBmcFwRevision(a, b); });
    sweep("getSdrVersion", [] { char text[300]; getSdrVersion(text, sizeof text); });
    sweep("support queries", [] {
        checkDevicePesca();
        getSntp_Support();
        getShLan_Support();
        getStandbyPwSv_Support();
    });
    sweep("get_biosStatus", [] { get_biosStatus(); });
}

TEST_F(ShortAnswers, NodeManagerAndBatteryReadersStayWithinTheAnswer)
{
    sweep("get_SdrInfo", [] { get_SdrInfo(); });
    sweep("get_NodeManagerPowerInfo", [] { NodeManagerPowerInfo info{}; get_NodeManagerPowerInfo(&info); }, 3);
    sweep("get_NodeManagerStatus", [] { NodeManagerStatus status{}; get_NodeManagerStatus(&status); });
    sweep("power consumption", [] {
        PowerConsumptionInfo info{};
        getPower_ConsumptionInfo(&info);
        get_bmcEcoRefer(&info);
        get_CpuCore();
        get_MaxStatReportPeriod(1);
    });
    sweep("battery controller", [] {
        check_BatteryModel();
        BatteryControllerConfig config{};
        get_BatteryController(&config);
        BatteryControllerInfo info{};
        get_BatteryControllerInfo(&info);
        get_BatteryControllerFWInfo(&info);
        get_BatteryControllerPowerInfo(&info);
    });
    sweep("battery packs", [] { BatteryPackInfo packs{}; get_BatteryPackInfo(&packs); });
}

TEST_F(ShortAnswers, SectionTransferStaysWithinTheAnswer)
{
    sweep("get_bmcNetProp", [] { BmcNetProp prop{}; get_bmcNetProp(&prop, 1); }, 5);
}

} // namespace
} // namespace coretest
