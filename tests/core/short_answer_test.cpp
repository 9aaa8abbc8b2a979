// A BMC (or a driver) that answers with fewer bytes than a reader expects.
// Each reader runs once untouched, then once per request it sends with that
// one answer cut to a range of lengths. Whenever a cut took bytes away, the
// reader either fails or gives exactly what it gave with the whole answers
// (a retry, or bytes it does not read): it never decodes bytes that did not
// arrive. Under the sanitizers the sweep also shows any read past an answer.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/command_internal.h"
#include "corvane/corvane.h"
#include "host/ipmi_endpoint.h"
#include "sim_fixture.h"

namespace coretest {
namespace {

// What a reader gave: whether it succeeded, and what it produced.
struct Outcome {
    bool ok = false;
    std::string output;
};
using Reader = std::function<Outcome()>;

std::string hex(const void* bytes, size_t length)
{
    std::string text;
    char piece[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(piece, sizeof piece, "%02X ", static_cast<const uint8_t*>(bytes)[i]);
        text += piece;
    }
    return text;
}

template <typename Record> std::string hexOf(const Record& record)
{
    return hex(&record, sizeof record);
}

Outcome result(int status, int success = 0, std::string output = {})
{
    return {status == success, std::to_string(status) + " " + output};
}

class ShortAnswers : public SimFixture {
protected:
    ShortAnswers() : SimFixture("short") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(useProfile("standard"));  // battery controller and Node Manager
        ASSERT_EQ(get_SdrInfo(), 0);                      // the bridging target
    }
    void TearDown() override
    {
        host::setIpmiEndpoint(nullptr);
        SimFixture::TearDown();
    }

    // An identified simulated BMC of the profile, behind an endpoint that
    // cuts the answer of one request.
    void useProfile(const std::string& profile)
    {
        host::setIpmiEndpoint(nullptr);
        sim::Options options;
        options.profile = profile;
        ASSERT_NO_FATAL_FAILURE(createBmc(options));
        ASSERT_GT(initializeCorvane(0), 0);
        endpoint_ = std::make_unique<host::InProcessEndpoint>(
            [this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
                if (!bmc_->handle(code, request, response))
                    return false;
                if (requests_++ == victim_ && response.size() > cutTo_) {
                    response.resize(cutTo_);
                    cut_ = true;
                }
                return true;
            });
        host::setIpmiEndpoint(endpoint_.get());
    }

    // Runs `reader` untouched (it must succeed), then once per request
    // (every `stride`-th) and cut length. Unless `mayAlwaysRecover`, some
    // cut must make it fail.
    void sweep(const char* name, const Reader& reader, int stride = 1, bool mayAlwaysRecover = false)
    {
        SCOPED_TRACE(name);
        victim_ = -1;
        requests_ = 0;
        const Outcome whole = reader();
        ASSERT_TRUE(whole.ok) << "with whole answers: " << whole.output;
        const int count = requests_;
        int failures = 0;
        for (int victim = 0; victim < count; victim += stride) {
            for (size_t length : {0u, 2u, 3u, 4u, 5u, 7u, 9u, 11u, 13u, 17u}) {
                victim_ = victim;
                cutTo_ = length;
                requests_ = 0;
                cut_ = false;
                const Outcome got = reader();
                if (!cut_)
                    continue;
                EXPECT_TRUE(!got.ok || got.output == whole.output)
                    << "request " << victim << " cut to " << length << " bytes gave " << got.output
                    << " instead of " << whole.output;
                failures += got.ok ? 0 : 1;
            }
        }
        // The cuts reached the reader's checks.
        if (!mayAlwaysRecover) {
            EXPECT_GT(failures, 0);
        }
    }

    std::unique_ptr<host::InProcessEndpoint> endpoint_;
    int victim_ = -1;
    int requests_ = 0;
    size_t cutTo_ = 0;
    bool cut_ = false;
};

TEST_F(ShortAnswers, IdentityReadersFailOnAShortAnswer)
{
    sweep("getDeviceID", [] {
        uint8_t id = 0;
        const int status = getDeviceID(&id);
        return result(status, 0, hex(&id, 1) + getProductId());
    });
    sweep("getBmcFwRevision", [] {
        uint8_t revision[2] = {}, aux[2] = {};
        const int status = getBmcFwRevision(revision, aux);
        return result(status, 0, hex(revision, 2) + hex(aux, 2));
    });
    sweep("getSdrVersion", [] {
        char text[300] = {};
        const int status = getSdrVersion(text, sizeof text);
        return result(status, 0, text);
    });
    sweep("get_biosStatus", [] { return result(get_biosStatus()); });
}

TEST_F(ShortAnswers, SupportQueriesFoldAShortAnswerIntoTheirFailureValue)
{
    // A profile that offers all three: a short answer must not read as
    // "supported".
    ASSERT_NO_FATAL_FAILURE(useProfile("pesca"));
    sweep("getSntp_Support", [] { return result(getSntp_Support(), 0); });
    sweep("getShLan_Support", [] { return result(getShLan_Support(), 0); });
    sweep("getStandbyPwSv_Support", [] { return result(getStandbyPwSv_Support(), 0); });
}

TEST_F(ShortAnswers, MessagingAndTransferReadersFailOnAShortAnswer)
{
    sweep("get_GetMessageFlag", [] {
        uint8_t flags = 0xEE;
        const int status = get_GetMessageFlag(&flags);
        return result(status, 0, hex(&flags, 1));
    });
    sweep("bridged Get Device ID", [] {
        const uint8_t getDeviceId[2] = {0x18, 0x01};
        corvane::IpmiCommand command;
        command.request = getDeviceId;
        command.requestLength = 2;
        const int status = corvane::_ipmbAccess(&command);
        // Up to the product ID that check_MemThrInfo reads.
        const auto data = corvane::bridgedData(10);
        const bool ok = status == 0 && corvane::bridgedCompletionCode() == 0x00 && data;
        return Outcome{ok, ok ? hex(data->bytes().data(), 10) : std::string()};
    });
    sweep(
        "getBmcBackupData",
        [] {
            char* document = nullptr;
            const int status = getBmcBackupData(SECTION_NETWORKCONFIG, &document);
            const std::string text = document != nullptr ? document : "";
            std::free(document);
            return result(status, 0, text);
        },
        7);
    sweep("setBmcBackupData", [this] {
        const int status =
            setBmcBackupData(SECTION_BASICCONFIG, "{\"BASICCONFIG\":{\"k\":\"a value over chunks\"}}");
        return result(status, 0, bmc_->document(SECTION_BASICCONFIG));
    });
}

TEST_F(ShortAnswers, NodeManagerReadersFailOnAShortAnswer)
{
    sweep("get_SdrInfo", [] { return result(get_SdrInfo()); });
    sweep("check_MemThrInfo", [] { return result(check_MemThrInfo()); });
    // A failed boot-time query means "no boot-time policy" (it is not
    // read): that reading gave less, not other bytes.
    sweep(
        "get_NodeManagerPowerInfo",
        [] {
            NodeManagerPowerInfo info{};
            const int status = get_NodeManagerPowerInfo(&info);
            return Outcome{status == 0 && info.cpuCores != 0, std::to_string(status) + " " + hexOf(info)};
        },
        3);
    // A failed memory-throttling check means "no memory figures" ("0").
    sweep("get_NodeManagerStatus", [] {
        NodeManagerStatus status{};
        const int got = get_NodeManagerStatus(&status);
        const bool memory = std::string(status.memoryMaximum) != "0";
        return Outcome{got == 0 && memory, std::to_string(got) + " " + hexOf(status)};
    });
    sweep("getPower_ConsumptionInfo", [] {
        PowerConsumptionInfo info{};
        const int status = getPower_ConsumptionInfo(&info);
        return result(status, 0, hexOf(info));
    });
    sweep("get_MaxStatReportPeriod", [] {
        const int period = get_MaxStatReportPeriod(0);
        return Outcome{period != -1, std::to_string(period)};
    });
    // Each socket is asked; a short answer is one socket less.
    sweep(
        "get_CpuCore",
        [] {
            const int cores = get_CpuCore();
            return Outcome{cores != -1, std::to_string(cores)};
        },
        1, true);
}

TEST_F(ShortAnswers, BatteryReadersFailOnAShortAnswer)
{
    sweep("get_BatteryController", [] {
        BatteryControllerConfig config{};
        const int status = get_BatteryController(&config);
        return result(status, 0, hexOf(config));
    });
    // The run times show "-" when they cannot be read (the simulated
    // controller has no maximum).
    sweep("get_BatteryControllerApproxInfo", [] {
        BatteryControllerInfo info{};
        get_BatteryControllerApproxInfo(&info);
        const std::string times = std::string(info.approxTimeCurrent) + " " + info.approxTimeMaximum;
        return Outcome{std::string(info.approxTimeCurrent) != "-", times};
    });
    sweep("get_BatteryControllerInfo", [] {
        BatteryControllerInfo info{};
        const int status = get_BatteryControllerInfo(&info);
        const bool times = std::string(info.approxTimeCurrent) != "-";
        return Outcome{status == 0 && times, std::to_string(status) + " " + hexOf(info)};
    });
    sweep(
        "get_BatteryPackInfo",
        [] {
            BatteryPackInfo packs{};
            const int status = get_BatteryPackInfo(&packs);
            return result(status, 0, hexOf(packs));
        },
        3);
}

TEST_F(ShortAnswers, SectionReaderFailsOnAShortAnswer)
{
    sweep(
        "get_bmcNetProp",
        [] {
            BmcNetProp prop{};
            const int status = get_bmcNetProp(&prop, 1);
            return result(status, 0, hexOf(prop));
        },
        5);
}

TEST_F(ShortAnswers, BiosAndMaintenanceReadersFailOnAShortAnswer)
{
    sweep("get_biosBasic", [] {
        int32_t basic[3][4] = {};
        const int status = get_biosBasic(basic);
        return result(status, 0, hexOf(basic));
    });
    sweep(
        "get_biosSrlPort",
        [] {
            int32_t serial[3][6] = {};
            const int status = get_biosSrlPort(serial);
            return result(status, 0, hexOf(serial));
        },
        2);
    sweep(
        "get_biosConsRedir",
        [] {
            int32_t console[3][8] = {};
            const int status = get_biosConsRedir(console);
            return result(status, 0, hexOf(console));
        },
        2);
    sweep("catch_biosInProg", [] {
        uint8_t flags = 0;
        const int status = catch_biosInProg(&flags);
        const int released = status == 0 ? release_biosInProg(flags, 0) : -1;
        return result(status == 0 && released == 0 ? 0 : -1, 0, hex(&flags, 1));
    });
    sweep("getPEF_Enable", [] {
        const int state = getPEF_Enable();
        return result(state >= 0 ? 0 : -1, 0, std::to_string(state));
    });
    sweep("getBoot_Device", [] {
        const int device = getBoot_Device();
        return result(device >= 0 ? 0 : -1, 0, std::to_string(device));
    });
    sweep("getNvram_AgentIp", [] {
        uint8_t first[4] = {}, second[4] = {};
        const int status = getNvram_AgentIp(first, second);
        return result(status, 0, hex(first, 4) + hex(second, 4));
    });
    sweep("setPEF_Enable", [] { return result(setPEF_Enable(1)); });
    sweep("setBoot_Device", [] { return result(setBoot_Device(2)); });
    sweep("clear_BmcSel", [] { return result(clear_BmcSel()); });
}

}  // namespace
}  // namespace coretest
