// The kernel-device endpoint against a fake device that records every call.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "fake_ipmi_device.h"
#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "support.h"

namespace {

using testsupport::Incoming;
using testsupport::SentRequest;

// Each test gets a fake device where only /dev/fake0 opens, as fd 10, and a registry path in a
// fresh temporary folder. The three paths given to an endpoint are the default device, module 0's
// and module 1's.
struct Fixture {
    std::shared_ptr<testsupport::FakeIpmiDevice> device = std::make_shared<testsupport::FakeIpmiDevice>();
    testsupport::TempDir dir;
    // No registry: module devices come only from the paths given.
    testsupport::ScopedEnv registry{"CORVANE_REGISTRY", dir / "registry"};

    Fixture() { device->existing["/dev/fake0"] = 10; }
    // Each call builds a new endpoint with a 250 ms time-out on the same fake device, so the
    // fake's records cover every endpoint a test builds.
    host::KernelIpmiEndpoint endpoint(host::KernelIpmiEndpoint::Paths paths = {"/dev/fake0", {}, {}})
    {
        return host::KernelIpmiEndpoint(std::move(paths), 250, device);
    }
};

}  // namespace

TEST(KernelIpmiEndpoint, SendsToTheSystemInterfaceAndRebuildsTheResponse)
{
    Fixture f;
    // A delta of 0 makes the fake stamp this message with the id of the last request sent, so it
    // counts as that request's answer; the data begin with completion code 0x00.
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x20, 0x81, 0x05}});
    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);

    // The first byte packs netfn and LUN: 0x1B >> 2 is netfn 0x06 and 0x1B & 3 is LUN 3. The
    // remaining bytes after the command are the data.
    const std::vector<uint8_t> request{0x1B, 0x01, 0xAA, 0xBB};  // netfn 0x06, LUN 3
    std::array<uint8_t, 127> response{};
    size_t received = 0;
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, request, response, received));

    ASSERT_EQ(f.device->sent.size(), 1u);
    const SentRequest& s = f.device->sent[0];
    EXPECT_EQ(s.fd, 10);
    EXPECT_EQ(s.systemAddress.addr_type, IPMI_SYSTEM_INTERFACE_ADDR_TYPE);
    EXPECT_EQ(s.systemAddress.channel, IPMI_BMC_CHANNEL);
    EXPECT_EQ(s.systemAddress.lun, 3);
    EXPECT_EQ(s.addressLength, sizeof(ipmi_system_interface_addr));
    EXPECT_EQ(s.netfn, 0x06);
    EXPECT_EQ(s.cmd, 0x01);
    EXPECT_EQ(s.data, (std::vector<uint8_t>{0xAA, 0xBB}));
    ASSERT_FALSE(f.device->pollTimeouts.empty());
    EXPECT_GT(f.device->pollTimeouts[0], 0);
    EXPECT_LE(f.device->pollTimeouts[0], 250);  // the wait is bounded by the time-out

    // The response is rebuilt as the request's netfn/LUN and command bytes followed by the
    // kernel's data, completion code first.
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received),
              (std::vector<uint8_t>{0x1B, 0x01, 0x00, 0x20, 0x81, 0x05}));

    // A second request carries a new message id; a short buffer gets a cut copy.
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0xC1}});
    // A two-byte buffer still succeeds and holds only the netfn/LUN and command bytes; the
    // kernel's data do not fit.
    std::array<uint8_t, 2> tiny{};
    ASSERT_TRUE(
        connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x22}, tiny, received));
    EXPECT_EQ(received, 2u);
    EXPECT_NE(f.device->sent[1].msgid, f.device->sent[0].msgid);
    // A request of netfn/LUN and command alone sends no data.
    EXPECT_TRUE(f.device->sent[1].data.empty());

    // The device stays open for the next connection and is closed with the endpoint.
    connection.reset();
    // Dropping the connection leaves the device open, and the next open reuses it, so opened lists
    // the path once.
    EXPECT_TRUE(f.device->closed.empty());
    ASSERT_TRUE(endpoint.open());
    EXPECT_EQ(f.device->opened, std::vector<std::string>{"/dev/fake0"});
}

TEST(KernelIpmiEndpoint, MessagesOtherThanTheAnswerAreSkipped)
{
    Fixture f;
    // The message stamped with the previous id and the event are read and passed over; only the
    // third, carrying the request's own id, is taken.
    f.device->incoming.push_back(
        {IPMI_RESPONSE_RECV_TYPE, -1, {0x00, 0x99}});                       // late answer of an older request
    f.device->incoming.push_back({IPMI_ASYNC_EVENT_RECV_TYPE, 0, {0x01}});  // an event
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x42}});  // ours
    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01}, response,
                                     received));
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received),
              (std::vector<uint8_t>{0x18, 0x01, 0x00, 0x42}));
}

TEST(KernelIpmiEndpoint, NoAnswerOrOnlyAWrongIdIsABoundedFailure)
{
    // With an empty queue the poll times out; with a wrong id the stray answer is consumed and the
    // next poll times out. Either way received is reset from 99 to 0 and the error names the cause
    // and the device path.
    for (bool wrongIdFirst : {false, true}) {
        SCOPED_TRACE(wrongIdFirst ? "wrong message id" : "silence");
        Fixture f;
        if (wrongIdFirst)
            f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 5, {0x00}});
        auto endpoint = f.endpoint();
        auto connection = endpoint.open();
        ASSERT_TRUE(connection);
        std::array<uint8_t, 16> response{};
        size_t received = 99;
        EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01},
                                          response, received));
        EXPECT_EQ(received, 0u);
        EXPECT_NE(host::ipmiLastError().find("no response"), std::string::npos) << host::ipmiLastError();
        EXPECT_NE(host::ipmiLastError().find("/dev/fake0"), std::string::npos);
    }
}

TEST(KernelIpmiEndpoint, ModuleCodesUseTheirDevices)
{
    Fixture f;
    // Each request code goes to its own device: module 1 to fd 21, module 0 to fd 20, the default
    // to fd 10.
    f.device->existing["/dev/mod0"] = 20;
    f.device->existing["/dev/mod1"] = 21;
    auto endpoint = f.endpoint({"/dev/fake0", "/dev/mod0", "/dev/mod1"});
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    const std::pair<uint32_t, int> routes[] = {
        {host::kIpmiRequestModule1, 21}, {host::kIpmiRequestModule0, 20}, {host::kIpmiRequestDefault, 10}};
    for (auto [code, fd] : routes) {
        f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00}});
        ASSERT_TRUE(connection->transact(code, std::vector<uint8_t>{0x18, 0x01}, response, received));
        EXPECT_EQ(f.device->sent.back().fd, fd);
    }
    // A code that matches none of the three fails with an error instead of falling back to the
    // default device.
    EXPECT_FALSE(connection->transact(0x12345678, std::vector<uint8_t>{0x18, 0x01}, response, received));
    EXPECT_NE(host::ipmiLastError().find("unknown request code"), std::string::npos);
}

TEST(KernelIpmiEndpoint, ModuleDevicesFromTheRegistry)
{
    Fixture f;
    f.device->existing["/dev/ipmi-a"] = 30;
    // The store is written at the path CORVANE_REGISTRY points to, so an endpoint built with empty
    // module paths takes them from the IpmiDeviceModule0 and IpmiDeviceModule1 values.
    host::RegistryStore store(f.dir / "registry");
    ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "IpmiDeviceModule0", "/dev/ipmi-a"), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "IpmiDeviceModule1", "/dev/ipmi-b"), host::RegStatus::Ok);

    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    // Opening the endpoint succeeds even though /dev/ipmi-b does not exist: only the default
    // device is opened here.
    ASSERT_TRUE(connection);  // the default device opened
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00}});
    ASSERT_TRUE(connection->transact(host::kIpmiRequestModule0, std::vector<uint8_t>{0x18, 0x01}, response,
                                     received));
    EXPECT_EQ(f.device->sent.back().fd, 30);
    // Module 1's device is missing: its requests fail, clearly, without a send.
    const size_t sends = f.device->sent.size();
    EXPECT_FALSE(connection->transact(host::kIpmiRequestModule1, std::vector<uint8_t>{0x18, 0x01}, response,
                                      received));
    EXPECT_EQ(f.device->sent.size(), sends);
    EXPECT_NE(host::ipmiLastError().find("/dev/ipmi-b"), std::string::npos) << host::ipmiLastError();
}

TEST(KernelIpmiEndpoint, MissingDeviceAndBadRequestsFail)
{
    Fixture f;
    // Opening fails when the default device is missing, and the error carries both the path and
    // the system's text for ENOENT.
    auto missing = f.endpoint({"/dev/none", {}, {}});
    EXPECT_FALSE(missing.open());
    EXPECT_NE(host::ipmiLastError().find("/dev/none"), std::string::npos);
    EXPECT_NE(host::ipmiLastError().find(std::strerror(ENOENT)), std::string::npos);

    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    // One byte has no command byte, and the second request's data are one byte over
    // IPMI_MAX_MSG_LENGTH; both are refused before anything reaches the device.
    EXPECT_FALSE(
        connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18}, response, received));
    EXPECT_FALSE(connection->transact(
        host::kIpmiRequestDefault, std::vector<uint8_t>(2 + IPMI_MAX_MSG_LENGTH + 1, 0), response, received));
    EXPECT_TRUE(f.device->sent.empty());
}

TEST(KernelIpmiEndpoint, DeviceKeptOpenSharedByItsCodesAndReopenedAfterAFailedRequest)
{
    Fixture f;
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    const std::vector<uint8_t> getDeviceId{0x18, 0x01};
    {
        // Module 0 maps to the default device; module 1 has its own.
        f.device->existing["/dev/mod1"] = 21;
        // Module 0 names the same path as the default, so both share fd 10, and four connections
        // open just two devices.
        auto endpoint = f.endpoint({"/dev/fake0", "/dev/fake0", "/dev/mod1"});
        for (uint32_t code : {host::kIpmiRequestDefault, host::kIpmiRequestModule0, host::kIpmiRequestModule1,
                              host::kIpmiRequestDefault}) {
            auto connection = endpoint.open();  // a connection per request, as the transport opens them
            ASSERT_TRUE(connection);
            f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x20}});
            ASSERT_TRUE(connection->transact(code, getDeviceId, response, received));
        }
        EXPECT_EQ(f.device->opened, (std::vector<std::string>{"/dev/fake0", "/dev/mod1"}));
        EXPECT_TRUE(f.device->closed.empty());

        // A request without an answer closes the device and the next attempt
        // opens it again. Should the failed request's answer still come, it
        // is dropped by its message id, never taken for a later request's.
        auto connection = endpoint.open();
        // The queue is empty, so the request times out, and the default device, fd 10, is closed.
        EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, getDeviceId, response, received));
        EXPECT_EQ(f.device->closed, std::vector<int>{10});
        f.device->incoming.push_back(
            {IPMI_RESPONSE_RECV_TYPE, -1, {0x00, 0x51}});  // the failed request's answer
        f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x52}});  // this request's answer
        // The device is opened again, and the new request's id follows the failed one. The fake
        // stamps the first queued message with that id minus one, the failed request's id, so it
        // is skipped and the answer holding 0x52 is taken.
        ASSERT_TRUE(connection->transact(host::kIpmiRequestModule0, getDeviceId, response, received));
        EXPECT_EQ(f.device->opened, (std::vector<std::string>{"/dev/fake0", "/dev/mod1", "/dev/fake0"}));
        const long failedId = f.device->sent[f.device->sent.size() - 2].msgid;
        EXPECT_EQ(f.device->sent.back().msgid, failedId + 1);
        EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received),
                  (std::vector<uint8_t>{0x18, 0x01, 0x00, 0x52}));
    }
    // The endpoint's end closes what it kept open.
    std::vector<int> closed = f.device->closed;
    std::sort(closed.begin(), closed.end());
    // Fd 10 is closed twice: once after the failed request, then again with 21 when the endpoint
    // ends.
    EXPECT_EQ(closed, (std::vector<int>{10, 10, 21}));
}

TEST(KernelIpmiEndpoint, AKernelRefusalIsAFailureThatKeepsTheDevice)
{
    Fixture f;
    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    // EINVAL is a kernel refusal: the request fails with an error mentioning the refusal, and the
    // device stays open.
    f.device->sendErrno = EINVAL;
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x35}, response,
                                      received));
    EXPECT_NE(host::ipmiLastError().find("refused"), std::string::npos) << host::ipmiLastError();
    EXPECT_TRUE(f.device->closed.empty());
    // Any other error of the send closes the device for the next attempt.
    f.device->sendErrno = ENODEV;
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01}, response,
                                      received));
    EXPECT_EQ(f.device->closed, std::vector<int>{10});
}
