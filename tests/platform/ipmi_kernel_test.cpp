// The kernel-device endpoint against a fake device that records every call.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/ipmi.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <map>

#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "support.h"

namespace {

struct SentRequest {
    int fd;
    ipmi_system_interface_addr address;
    unsigned addressLength;
    long msgid;
    uint8_t netfn;
    uint8_t cmd;
    std::vector<uint8_t> data;
};

struct Incoming {
    int recvType = IPMI_RESPONSE_RECV_TYPE;
    long msgidDelta = 0;  // 0: the id of the last request; else that id plus delta
    std::vector<uint8_t> data;
};

class FakeDevice : public host::IpmiDeviceOps {
public:
    std::map<std::string, int> existing;  // path -> fd
    std::vector<std::string> opened;
    std::vector<int> closed;
    std::vector<SentRequest> sent;
    std::vector<int> pollTimeouts;
    std::deque<Incoming> incoming;

    int open(const char* path, int) override
    {
        opened.push_back(path);
        auto it = existing.find(path);
        if (it == existing.end()) {
            errno = ENOENT;
            return -1;
        }
        return it->second;
    }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        if (request == IPMICTL_SEND_COMMAND) {
            auto* req = static_cast<ipmi_req*>(arg);
            SentRequest s{};
            s.fd = fd;
            std::memcpy(&s.address, req->addr, sizeof s.address);
            s.addressLength = req->addr_len;
            s.msgid = req->msgid;
            s.netfn = req->msg.netfn;
            s.cmd = req->msg.cmd;
            s.data.assign(req->msg.data, req->msg.data + req->msg.data_len);
            sent.push_back(s);
            return 0;
        }
        if (request == IPMICTL_RECEIVE_MSG_TRUNC) {
            auto* recv = static_cast<ipmi_recv*>(arg);
            if (incoming.empty()) {
                errno = EAGAIN;
                return -1;
            }
            Incoming in = incoming.front();
            incoming.pop_front();
            recv->recv_type = in.recvType;
            recv->msgid = sent.back().msgid + in.msgidDelta;
            size_t n = std::min<size_t>(in.data.size(), recv->msg.data_len);
            std::memcpy(recv->msg.data, in.data.data(), n);
            recv->msg.data_len = static_cast<unsigned short>(n);
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }
    int poll(int, int timeoutMs) override
    {
        pollTimeouts.push_back(timeoutMs);
        return incoming.empty() ? 0 : 1;  // nothing queued: the wait times out
    }
    int close(int fd) override
    {
        closed.push_back(fd);
        return 0;
    }
};

struct Fixture {
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    testsupport::TempDir dir;
    // No registry: module devices come only from the paths given.
    testsupport::ScopedEnv registry{"CORVANE_REGISTRY", dir / "registry"};

    Fixture() { device->existing["/dev/fake0"] = 10; }
    host::KernelIpmiEndpoint endpoint(host::KernelIpmiEndpoint::Paths paths = {"/dev/fake0", {}, {}})
    {
        return host::KernelIpmiEndpoint(std::move(paths), 250, device);
    }
};

} // namespace

TEST(KernelIpmiEndpoint, SendsToTheSystemInterfaceAndRebuildsTheResponse)
{
    Fixture f;
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x20, 0x81, 0x05}});
    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);

    const std::vector<uint8_t> request{0x1B, 0x01, 0xAA, 0xBB};  // netfn 0x06, LUN 3
    std::array<uint8_t, 127> response{};
    size_t received = 0;
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, request, response, received));

    ASSERT_EQ(f.device->sent.size(), 1u);
    const SentRequest& s = f.device->sent[0];
    EXPECT_EQ(s.fd, 10);
    EXPECT_EQ(s.address.addr_type, IPMI_SYSTEM_INTERFACE_ADDR_TYPE);
    EXPECT_EQ(s.address.channel, IPMI_BMC_CHANNEL);
    EXPECT_EQ(s.address.lun, 3);
    EXPECT_EQ(s.addressLength, sizeof(ipmi_system_interface_addr));
    EXPECT_EQ(s.netfn, 0x06);
    EXPECT_EQ(s.cmd, 0x01);
    EXPECT_EQ(s.data, (std::vector<uint8_t>{0xAA, 0xBB}));
    ASSERT_FALSE(f.device->pollTimeouts.empty());
    EXPECT_GT(f.device->pollTimeouts[0], 0);
    EXPECT_LE(f.device->pollTimeouts[0], 250);  // the wait is bounded by the time-out

    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received),
              (std::vector<uint8_t>{0x1B, 0x01, 0x00, 0x20, 0x81, 0x05}));

    // A second request carries a new message id; a short buffer gets a cut copy.
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0xC1}});
    std::array<uint8_t, 2> tiny{};
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x22}, tiny, received));
    EXPECT_EQ(received, 2u);
    EXPECT_NE(f.device->sent[1].msgid, f.device->sent[0].msgid);
    EXPECT_TRUE(f.device->sent[1].data.empty());

    connection.reset();
    EXPECT_EQ(f.device->closed, std::vector<int>{10});
}

TEST(KernelIpmiEndpoint, MessagesOtherThanTheAnswerAreSkipped)
{
    Fixture f;
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, -1, {0x00, 0x99}});      // late answer of an older request
    f.device->incoming.push_back({IPMI_ASYNC_EVENT_RECV_TYPE, 0, {0x01}});         // an event
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00, 0x42}});      // ours
    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    ASSERT_TRUE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01}, response, received));
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + received),
              (std::vector<uint8_t>{0x18, 0x01, 0x00, 0x42}));
}

TEST(KernelIpmiEndpoint, NoAnswerOrOnlyAWrongIdIsABoundedFailure)
{
    for (bool wrongIdFirst : {false, true}) {
        SCOPED_TRACE(wrongIdFirst ? "wrong message id" : "silence");
        Fixture f;
        if (wrongIdFirst) f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 5, {0x00}});
        auto endpoint = f.endpoint();
        auto connection = endpoint.open();
        ASSERT_TRUE(connection);
        std::array<uint8_t, 16> response{};
        size_t received = 99;
        EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18, 0x01}, response, received));
        EXPECT_EQ(received, 0u);
        EXPECT_NE(host::ipmiLastError().find("no response"), std::string::npos) << host::ipmiLastError();
        EXPECT_NE(host::ipmiLastError().find("/dev/fake0"), std::string::npos);
    }
}

TEST(KernelIpmiEndpoint, ModuleCodesUseTheirDevices)
{
    Fixture f;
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
    EXPECT_FALSE(connection->transact(0x12345678, std::vector<uint8_t>{0x18, 0x01}, response, received));
    EXPECT_NE(host::ipmiLastError().find("unknown request code"), std::string::npos);
}

TEST(KernelIpmiEndpoint, ModuleDevicesFromTheRegistry)
{
    Fixture f;
    f.device->existing["/dev/ipmi-a"] = 30;
    host::RegistryStore store(f.dir / "registry");
    ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "IpmiDeviceModule0", "/dev/ipmi-a"), host::RegStatus::Ok);
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "IpmiDeviceModule1", "/dev/ipmi-b"), host::RegStatus::Ok);

    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);  // the default device opened
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    f.device->incoming.push_back({IPMI_RESPONSE_RECV_TYPE, 0, {0x00}});
    ASSERT_TRUE(connection->transact(host::kIpmiRequestModule0, std::vector<uint8_t>{0x18, 0x01}, response, received));
    EXPECT_EQ(f.device->sent.back().fd, 30);
    // Module 1's device is missing: its requests fail, clearly, without a send.
    const size_t sends = f.device->sent.size();
    EXPECT_FALSE(connection->transact(host::kIpmiRequestModule1, std::vector<uint8_t>{0x18, 0x01}, response, received));
    EXPECT_EQ(f.device->sent.size(), sends);
    EXPECT_NE(host::ipmiLastError().find("/dev/ipmi-b"), std::string::npos) << host::ipmiLastError();
}

TEST(KernelIpmiEndpoint, MissingDeviceAndBadRequestsFail)
{
    Fixture f;
    auto missing = f.endpoint({"/dev/none", {}, {}});
    EXPECT_FALSE(missing.open());
    EXPECT_NE(host::ipmiLastError().find("/dev/none"), std::string::npos);
    EXPECT_NE(host::ipmiLastError().find(std::strerror(ENOENT)), std::string::npos);

    auto endpoint = f.endpoint();
    auto connection = endpoint.open();
    ASSERT_TRUE(connection);
    std::array<uint8_t, 16> response{};
    size_t received = 0;
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>{0x18}, response, received));
    EXPECT_FALSE(connection->transact(host::kIpmiRequestDefault, std::vector<uint8_t>(2 + IPMI_MAX_MSG_LENGTH + 1, 0),
                                      response, received));
    EXPECT_TRUE(f.device->sent.empty());
}
