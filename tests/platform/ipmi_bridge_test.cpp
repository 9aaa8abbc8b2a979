// Bridging through the kernel device: the core's Send Message and Get Message
// carried over the kernel's IPMB addressing, against a fake device.
#include <gtest/gtest.h>

#include "fake_ipmi_device.h"
#include "host/ipmi_endpoint.h"
#include "support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The Send Message the transport builds for the inner request
// 0xB8 0xC9 0x57 0x01 0x00 (netfn 0x2E) to the controller 0x2C on channel 6,
// from requester 0x20 with sequence 0x2A, LUN 2.
const Bytes kSendMessage{0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15};
const Bytes kGetMessage{0x18, 0x33};
const Bytes kGetMessageFlags{0x18, 0x31};

struct Bridge {
    std::shared_ptr<testsupport::FakeIpmiDevice> device = std::make_shared<testsupport::FakeIpmiDevice>();
    testsupport::TempDir dir;
    testsupport::ScopedEnv registry{"CORVANE_REGISTRY", dir / "registry"};
    host::KernelIpmiEndpoint endpoint{{"/dev/fake0", {}, {}}, 250, device};

    Bridge() { device->existing["/dev/fake0"] = 10; }

    // One request on a connection of its own, as the transport sends it;
    // the response bytes, or nothing when the request failed.
    std::optional<Bytes> send(const Bytes& request)
    {
        auto connection = endpoint.open();
        if (!connection)
            return std::nullopt;
        std::array<uint8_t, 127> response{};
        size_t received = 0;
        if (!connection->transact(host::kIpmiRequestDefault, request, response, received))
            return std::nullopt;
        return Bytes(response.begin(), response.begin() + received);
    }
    // The controller's answer as the kernel delivers it (response netfn 0x2F).
    void controllerAnswers(Bytes data)
    {
        device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, std::move(data), 0x2F});
    }
};

}  // namespace

TEST(KernelBridging, SendMessageGoesToTheIpmbAddressAndGetMessageReturnsTheResponse)
{
    Bridge b;
    // The core's exchange: flags read and cleared, Send Message, Get Message,
    // flags read and cleared again.
    EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x00}));
    EXPECT_EQ(b.send({0x18, 0x30, 0x00}), (Bytes{0x18, 0x30, 0x00}));
    b.controllerAnswers({0x00, 0x57, 0x01, 0x00, 0x12});
    EXPECT_EQ(b.send(kSendMessage), (Bytes{0x18, 0x34, 0x00}));

    // Only the inner request reached the kernel, addressed to the controller.
    ASSERT_EQ(b.device->sent.size(), 1u);
    const testsupport::SentRequest& s = b.device->sent[0];
    ASSERT_EQ(s.addressLength, sizeof(ipmi_ipmb_addr));
    EXPECT_EQ(s.ipmbAddress.addr_type, IPMI_IPMB_ADDR_TYPE);
    EXPECT_EQ(s.ipmbAddress.channel, 6);
    EXPECT_EQ(s.ipmbAddress.slave_addr, 0x2C);
    EXPECT_EQ(s.ipmbAddress.lun, 0);
    // One try, no kernel retries: the command core tries again itself.
    EXPECT_TRUE(s.timed);
    EXPECT_EQ(s.retries, 0);
    EXPECT_EQ(s.retryTimeMs, 1000u);
    EXPECT_EQ(s.netfn, 0x2E);
    EXPECT_EQ(s.cmd, 0xC9);
    EXPECT_EQ(s.data, (Bytes{0x57, 0x01, 0x00}));
    // The kernel retries a bridged request itself: the wait allows for it.
    ASSERT_FALSE(b.device->pollTimeouts.empty());
    EXPECT_GT(b.device->pollTimeouts[0], 250);
    EXPECT_LE(b.device->pollTimeouts[0],
              250 + static_cast<int>(host::KernelIpmiEndpoint::kBridgeAllowanceMs));

    EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x01}));  // a message is waiting
    // Channel, netfn/LUN 0xBE (netfn 0x2F, requester LUN 2), checksum 1 over
    // the requester address and it, responder 0x2C, sequence 0x2A with the
    // responder's LUN 0 (0xA8), command, completion code at byte 9, data from
    // byte 10, checksum 2.
    EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x00, 0x06, 0xBE, 0x22, 0x2C, 0xA8, 0xC9, 0x00, 0x57,
                                          0x01, 0x00, 0x12, 0xF9}));
    EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x80}));  // no message
    EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x00}));
    EXPECT_EQ(b.device->sent.size(), 1u);
}

TEST(KernelBridging, KernelTimeOutBecomesTheBridgedCompletionCode)
{
    Bridge b;
    // The controller never answered: after its own retries the kernel
    // answers the request with 0xC3.
    b.controllerAnswers({0xC3});
    EXPECT_EQ(b.send(kSendMessage), (Bytes{0x18, 0x34, 0x00}));
    EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x00, 0x06, 0xBE, 0x22, 0x2C, 0xA8, 0xC9, 0xC3, 0xA0}));

    // Not even the kernel's answer came within the bound: the Send Message
    // fails as a request without answer does, and nothing is kept.
    EXPECT_FALSE(b.send(kSendMessage));
    EXPECT_NE(host::ipmiLastError().find("no response"), std::string::npos) << host::ipmiLastError();
    EXPECT_EQ(b.device->closed, std::vector<int>{10});
    EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x80}));
}

TEST(KernelBridging, MalformedSendMessageIsRefusedAsTheBmcWouldWithoutSending)
{
    struct Case {
        const char* reason;
        Bytes frame;
        uint8_t completionCode;
    };
    const Case cases[] = {
        {"shorter", {0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20, 0xAA, 0xC9}, 0xC7},
        {"checksum 1", {0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1D, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15}, 0xCC},
        {"checksum 2", {0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x16}, 0xCC},
        {"channel byte",
         {0x18, 0x34, 0x46, 0x2C, 0xB8, 0x1C, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15},
         0xCC},
        {"response", {0x18, 0x34, 0x06, 0x2C, 0xBC, 0x18, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15}, 0xCC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Bridge b;
        EXPECT_EQ(b.send(c.frame), (Bytes{0x18, 0x34, c.completionCode}));
        EXPECT_NE(host::ipmiLastError().find(c.reason), std::string::npos) << host::ipmiLastError();
        EXPECT_TRUE(b.device->sent.empty());
        EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x80}));
    }
}

TEST(KernelBridging, ChannelTheKernelDoesNotBridgeIsRefusedAndTheDeviceKept)
{
    const std::pair<int, uint8_t> refusals[] = {{EINVAL, 0xCC}, {EMSGSIZE, 0xC7}};
    for (auto [error, completionCode] : refusals) {
        Bridge b;
        b.device->sendErrno = error;
        EXPECT_EQ(b.send(kSendMessage), (Bytes{0x18, 0x34, completionCode}));
        EXPECT_TRUE(b.device->closed.empty());
        EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x00}));
    }
}

TEST(KernelBridging, MessageFlagRequestsAreAnsweredHereAndClearTheKeptResponses)
{
    Bridge b;
    b.controllerAnswers({0x00});
    ASSERT_EQ(b.send(kSendMessage), (Bytes{0x18, 0x34, 0x00}));
    // Clearing other flags keeps the message; clearing bit 0 drops it.
    EXPECT_EQ(b.send({0x18, 0x30, 0x02}), (Bytes{0x18, 0x30, 0x00}));
    EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x01}));
    EXPECT_EQ(b.send({0x18, 0x30, 0x01}), (Bytes{0x18, 0x30, 0x00}));
    EXPECT_EQ(b.send(kGetMessageFlags), (Bytes{0x18, 0x31, 0x00, 0x00}));
    EXPECT_EQ(b.send(kGetMessage), (Bytes{0x18, 0x33, 0x80}));
    // Wrong lengths get the BMC's answer.
    EXPECT_EQ(b.send({0x18, 0x31, 0x00}), (Bytes{0x18, 0x31, 0xC7}));
    EXPECT_EQ(b.send({0x18, 0x30}), (Bytes{0x18, 0x30, 0xC7}));
    EXPECT_EQ(b.send({0x18, 0x33, 0x00}), (Bytes{0x18, 0x33, 0xC7}));
    EXPECT_EQ(b.device->sent.size(), 1u);  // the Send Message's inner request only
}

TEST(KernelBridging, RequestAddressedToAController)
{
    Bridge b;
    auto connection = b.endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 64> response{};
    size_t received = 0;
    const auto nodeManager = host::IpmiAddress::ipmb(6, 0x2C, 0);
    b.controllerAnswers({0x00, 0x57, 0x01, 0x00});
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, nodeManager,
                                     Bytes{0xB8, 0xC9, 0x57, 0x01, 0x00}, response, received));
    EXPECT_EQ(Bytes(response.begin(), response.begin() + received),
              (Bytes{0xB8, 0xC9, 0x00, 0x57, 0x01, 0x00}));
    ASSERT_EQ(b.device->sent.size(), 1u);
    EXPECT_EQ(b.device->sent[0].ipmbAddress.addr_type, IPMI_IPMB_ADDR_TYPE);
    EXPECT_EQ(b.device->sent[0].ipmbAddress.channel, 6);
    EXPECT_EQ(b.device->sent[0].ipmbAddress.slave_addr, 0x2C);
    EXPECT_TRUE(b.device->sent[0].timed);
    EXPECT_EQ(b.device->sent[0].retries, 0);

    // A LUN in the request that is not the address's, or a channel beyond
    // the fifteenth, is refused before anything is sent.
    EXPECT_FALSE(
        connection->transact(host::kIpmiRequestDefault, nodeManager, Bytes{0xB9, 0xC9}, response, received));
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, host::IpmiAddress::ipmb(16, 0x2C, 0),
                                      Bytes{0xB8, 0xC9}, response, received));
    EXPECT_EQ(b.device->sent.size(), 1u);

    // The simulated BMC's endpoints take the raw Send Message instead.
    host::InProcessEndpoint simulated([](uint32_t, std::span<const uint8_t>, std::vector<uint8_t>& answer) {
        answer = {0xB8, 0xC9, 0x00};
        return true;
    });
    auto simulatedConnection = simulated.open();
    EXPECT_FALSE(simulatedConnection->transact(host::kIpmiRequestDefault, nodeManager, Bytes{0xB8, 0xC9},
                                               response, received));
    EXPECT_NE(host::ipmiLastError().find("IPMB"), std::string::npos) << host::ipmiLastError();
}
