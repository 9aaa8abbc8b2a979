// The command core's bridged request through the kernel device endpoint, with
// a model of the kernel's IPMI driver in front of the simulated BMC: the core
// code is the same on both endpoints and leaves the same answer.
#include <linux/ipmi.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "command/response.h"
#include "command_fixture.h"

namespace coretest {
namespace {

// What the kernel's driver does with the requests of one user: a request to
// the system interface goes to the BMC, except Send Message, Get Message and
// Read Event Message Buffer, which it refuses (it bridges itself); a request
// to an IPMB address goes out as the driver's own Send Message and its
// response is fetched with Get Message, matched by the driver's sequence
// number; a controller that does not answer gets 0xC3 from the driver.
class KernelModel : public host::IpmiDeviceOps {
public:
    explicit KernelModel(sim::Bmc& bmc) : bmc_(bmc) {}

    int open(const char*, int) override { return 3; }
    int close(int) override { return 0; }
    int poll(int, int) override { return queue_.empty() ? 0 : 1; }
    int ioctl(int, unsigned long request, void* arg) override
    {
        if (request == IPMICTL_SEND_COMMAND)
            return send(*static_cast<ipmi_req*>(arg));
        if (request == IPMICTL_SEND_COMMAND_SETTIME)
            return send(static_cast<ipmi_req_settime*>(arg)->req);
        if (request == IPMICTL_RECEIVE_MSG_TRUNC) {
            auto& recv = *static_cast<ipmi_recv*>(arg);
            if (queue_.empty()) {
                errno = EAGAIN;
                return -1;
            }
            const Delivered d = queue_.front();
            queue_.pop_front();
            recv.recv_type = IPMI_RESPONSE_RECV_TYPE;
            recv.msgid = d.msgid;
            recv.msg.netfn = d.netfn;
            recv.msg.data_len = static_cast<unsigned short>(d.data.size());
            std::memcpy(recv.msg.data, d.data.data(), d.data.size());
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }

    uint8_t lastSequence() const { return sequence_; }

private:
    struct Delivered {
        long msgid;
        uint8_t netfn;
        Bytes data;
    };

    static uint8_t checksum(const Bytes& bytes, size_t from, size_t to)
    {
        unsigned sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += bytes[i];
        return static_cast<uint8_t>(-sum & 0xFF);
    }

    Bytes toBmc(const Bytes& request)
    {
        Bytes response;
        if (!bmc_.handle(host::kIpmiRequestDefault, request, response) || response.size() < 3)
            return {0x00, 0x00, 0xFF};
        return response;
    }

    int send(const ipmi_req& req)
    {
        int addressType = 0;
        std::memcpy(&addressType, req.addr, sizeof addressType);
        const Bytes data(req.msg.data, req.msg.data + req.msg.data_len);
        const auto netfn = static_cast<uint8_t>(req.msg.netfn);
        if (addressType == IPMI_SYSTEM_INTERFACE_ADDR_TYPE) {
            if (netfn == 0x06 && (req.msg.cmd == 0x33 || req.msg.cmd == 0x34 || req.msg.cmd == 0x35)) {
                errno = EINVAL;
                return -1;
            }
            ipmi_system_interface_addr address{};
            std::memcpy(&address, req.addr, sizeof address);
            Bytes request{static_cast<uint8_t>(netfn << 2 | address.lun), req.msg.cmd};
            request.insert(request.end(), data.begin(), data.end());
            const Bytes response = toBmc(request);
            queue_.push_back(
                {req.msgid, static_cast<uint8_t>(netfn | 1), Bytes(response.begin() + 2, response.end())});
            return 0;
        }
        ipmi_ipmb_addr address{};
        std::memcpy(&address, req.addr, sizeof address);
        sequence_ = static_cast<uint8_t>((sequence_ + 1) & 0x3F);
        Bytes frame{0x18, 0x34, static_cast<uint8_t>(address.channel), address.slave_addr,
                    static_cast<uint8_t>(netfn << 2 | address.lun)};
        frame.push_back(checksum(frame, 3, 5));
        frame.push_back(0x20);
        frame.push_back(static_cast<uint8_t>(sequence_ << 2 | 2));
        frame.push_back(req.msg.cmd);
        frame.insert(frame.end(), data.begin(), data.end());
        frame.push_back(checksum(frame, 6, frame.size()));
        const Bytes sent = toBmc(frame);
        if (sent[2] != 0x00) {
            // A NAK is retried by the driver until it gives up with 0xC3;
            // another refusal is handed to the user as it is.
            queue_.push_back(
                {req.msgid, static_cast<uint8_t>(netfn | 1), {sent[2] == 0x83 ? uint8_t{0xC3} : sent[2]}});
            return 0;
        }
        const Bytes got = toBmc({0x18, 0x33});
        if (got[2] != 0x00 || got.size() < 11 || got[7] >> 2 != sequence_) {
            queue_.push_back({req.msgid, static_cast<uint8_t>(netfn | 1), {0xC3}});
            return 0;
        }
        queue_.push_back(
            {req.msgid, static_cast<uint8_t>(got[4] >> 2), Bytes(got.begin() + 9, got.end() - 1)});
        return 0;
    }

    sim::Bmc& bmc_;
    std::deque<Delivered> queue_;
    uint8_t sequence_ = 0x10;
};

class KernelBridgeTest : public CoreTest {
protected:
    // The process's endpoint becomes a kernel device endpoint over the model.
    void throughKernel()
    {
        kernel_ = std::make_shared<KernelModel>(*bmc_);
        endpoint_ = std::make_unique<host::KernelIpmiEndpoint>(
            host::KernelIpmiEndpoint::Paths{"/dev/ipmi-model", {}, {}}, 5000, kernel_);
        host::setIpmiEndpoint(endpoint_.get());
    }
    void TearDown() override
    {
        host::setIpmiEndpoint(nullptr);
        endpoint_.reset();
        CoreTest::TearDown();
    }

    int bridged(const Bytes& inner, uint8_t slaveAddress = 0x2C)
    {
        corvane::g_ipmb_slave_address = slaveAddress;
        corvane::g_ipmb_channel = 6;
        corvane::IpmiCommand command;
        command.request = inner.data();
        command.requestLength = static_cast<uint8_t>(inner.size());
        return corvane::_ipmbAccess(&command);
    }
    Bytes bridgedResponse() const
    {
        // The Get Message answer as the core took it: its length, completion
        // code and data bytes.
        const corvane::Response& r = corvane::ipmbResponse();
        Bytes bytes{static_cast<uint8_t>(r.length()), r.completionCode().value_or(0xFF)};
        if (const auto data = r.data()) {
            bytes.insert(bytes.end(), data->bytes().begin(), data->bytes().end());
        }
        return bytes;
    }

    std::shared_ptr<KernelModel> kernel_;
    std::unique_ptr<host::KernelIpmiEndpoint> endpoint_;
};

TEST_F(KernelBridgeTest, BridgedRequestLeavesTheSameAnswerAsOnTheSimulatedBmc)
{
    const Bytes getDeviceId{0x18, 0x01};
    simulate("standard");
    ASSERT_EQ(bridged(getDeviceId), 0);
    const Bytes direct = bridgedResponse();

    simulate("standard");
    throughKernel();
    clock_->clearWaits();
    ASSERT_EQ(bridged(getDeviceId), 0);
    EXPECT_EQ(bridgedResponse(), direct);
    EXPECT_EQ(clock_->waits(), (Waits{50}));
    EXPECT_EQ(logCount("_ipmbAccess() OK"), 2);

    // The BMC saw the driver's own Send Message (its sequence number, not the
    // core's) and Get Message, and none of the core's message-flag requests.
    const std::vector<Bytes> seen = requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0][1], 0x34);
    EXPECT_EQ(seen[0][7], kernel_->lastSequence() << 2 | 2);
    EXPECT_EQ(seen[1], (Bytes{0x18, 0x33}));
}

TEST_F(KernelBridgeTest, ControllerThatDoesNotAnswerGivesTheDriversCompletionCode)
{
    simulate("standard");
    throughKernel();
    clock_->clearWaits();
    // Nobody at 0x2E: the BMC's IPMB write is not acknowledged. Each of the
    // core's ten attempts gets the driver's 0xC3 as the bridged completion
    // code; callers see it at byte 9.
    EXPECT_EQ(bridged({0x18, 0x01}, 0x2E), 0);
    const auto answer = corvane::ipmbResponse().data(7);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)[4], 0xA8);  // byte 7 of the Get Message answer: sequence and LUN
    EXPECT_EQ(corvane::bridgedCompletionCode(), std::optional<uint8_t>(0xC3));
    EXPECT_EQ(logCount("_ipmbAccess()"), 10);
    EXPECT_EQ(logCount("_ipmbAccess() OK"), 0);
    EXPECT_EQ(clock_->waits(), Waits(10, 50));
}

}  // namespace
}  // namespace coretest
