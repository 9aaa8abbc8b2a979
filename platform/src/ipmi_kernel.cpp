// The kernel's IPMI device: the descriptors kept open per device path, one
// message and its response through IPMICTL_SEND_COMMAND and
// IPMICTL_RECEIVE_MSG_TRUNC, and the BMC's Send Message / Get Message carried
// over the kernel's own IPMB addressing (see ipmi_endpoint.h).
#include <fcntl.h>
#include <linux/ipmi.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "ipmi_endpoint_internal.h"

namespace host {

using namespace endpoint_detail;

namespace {

constexpr uint8_t kAppNetfn = 0x06;
constexpr uint8_t kClearMessageFlags = 0x30;
constexpr uint8_t kGetMessageFlags = 0x31;
constexpr uint8_t kGetMessage = 0x33;
constexpr uint8_t kSendMessage = 0x34;
constexpr uint8_t kReceiveMessageAvailable = 0x01;  // bit 0 of the message flags

constexpr uint8_t kCcSuccess = 0x00;
constexpr uint8_t kCcNoMessage = 0x80;
constexpr uint8_t kCcLengthInvalid = 0xC7;
constexpr uint8_t kCcInvalidField = 0xCC;

// As many bridged responses as a BMC's receive queue holds; the oldest goes.
constexpr size_t kKeptResponseLimit = 16;

// Two's complement of the byte sum: an IPMB checksum. A span that ends with
// its checksum sums to 0.
uint8_t checksum(std::span<const uint8_t> bytes)
{
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return static_cast<uint8_t>(-sum & 0xFF);
}

// A Send Message request (request bytes 0 and 1 are 0x18 0x34):
//   2 channel, 3 responder address, 4 netfn/LUN, 5 checksum of 3..4,
//   6 requester address, 7 sequence/LUN, 8 command, 9..n-2 data,
//   n-1 checksum of 6..n-2.
struct BridgedRequest {
    uint8_t channel = 0;
    uint8_t responderAddress = 0;
    uint8_t netfnLun = 0;
    uint8_t requesterAddress = 0;
    uint8_t sequenceLun = 0;
    uint8_t command = 0;
    std::span<const uint8_t> data;
};

constexpr size_t kSendMessageMinimum = 10;

// Checks the frame as a BMC does. On refusal, `completionCode` is the BMC's
// answer and `reason` says why.
bool parseSendMessage(std::span<const uint8_t> request, BridgedRequest& out, uint8_t& completionCode,
                      const char*& reason)
{
    completionCode = kCcInvalidField;
    if (request.size() < kSendMessageMinimum) {
        completionCode = kCcLengthInvalid;
        reason = "shorter than its 10-byte minimum";
        return false;
    }
    if (request[2] & 0xF0) {
        // Tracking, encryption and authentication ask the BMC to keep the
        // message: the kernel keeps bridged messages itself.
        reason = "upper bits of the channel byte set";
        return false;
    }
    if (checksum(request.subspan(3, 3)) != 0) {
        reason = "checksum 1 does not match";
        return false;
    }
    if (checksum(request.subspan(6)) != 0) {
        reason = "checksum 2 does not match";
        return false;
    }
    if (request[4] & 0x04) {
        reason = "the bridged message is a response (odd netfn)";
        return false;
    }
    out.channel = request[2];
    out.responderAddress = request[3];
    out.netfnLun = request[4];
    out.requesterAddress = request[6];
    out.sequenceLun = request[7];
    out.command = request[8];
    out.data = request.subspan(9, request.size() - kSendMessageMinimum);
    return true;
}

// The Get Message data of a bridged response, as the BMC gives it: channel,
// then the IPMB response from its netfn/LUN byte on (the requester address
// is the BMC's own and not repeated): netfn/LUN, checksum 1, responder
// address, sequence/LUN, command, completion code, data, checksum 2.
// `answer` is the kernel's response data: completion code, data.
std::vector<uint8_t> getMessageData(const BridgedRequest& sent, uint8_t responseNetfn,
                                    std::span<const uint8_t> answer)
{
    std::vector<uint8_t> message;
    message.reserve(answer.size() + 8);
    message.push_back(sent.channel);
    const auto netfnLun = static_cast<uint8_t>((responseNetfn << 2) | (sent.sequenceLun & 0x03));
    message.push_back(netfnLun);
    const uint8_t header[2] = {sent.requesterAddress, netfnLun};
    message.push_back(checksum(header));
    const size_t bodyStart = message.size();
    message.push_back(sent.responderAddress);
    message.push_back(static_cast<uint8_t>((sent.sequenceLun & 0xFC) | (sent.netfnLun & 0x03)));
    message.push_back(sent.command);
    message.insert(message.end(), answer.begin(), answer.end());
    message.push_back(checksum(std::span<const uint8_t>(message).subspan(bodyStart)));
    return message;
}

// An opened device descriptor, closed through the device calls.
class DeviceFd {
public:
    DeviceFd() = default;
    DeviceFd(const DeviceFd&) = delete;
    DeviceFd& operator=(const DeviceFd&) = delete;
    ~DeviceFd() { close(); }

    bool open(IpmiDeviceOps& ops, const std::string& path)
    {
        close();
        errno = 0;
        const int fd = ops.open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            openErrno_ = errno ? errno : ENODEV;
            return false;
        }
        ops_ = &ops;
        fd_ = fd;
        return true;
    }
    void close()
    {
        if (fd_ >= 0)
            ops_->close(fd_);
        fd_ = -1;
    }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int openErrno() const { return openErrno_; }

private:
    IpmiDeviceOps* ops_ = nullptr;  // outlived by the ops the table holds
    int fd_ = -1;
    int openErrno_ = ENODEV;
};

// The response to one message, as the kernel delivered it.
struct KernelReply {
    uint8_t netfn = 0;
    std::vector<uint8_t> data;  // completion code, then the data
};

enum class Exchange {
    Answered,  // the response with our message id arrived
    Refused,   // IPMICTL_SEND_COMMAND refused the message (EINVAL, EMSGSIZE): nothing was sent
    Failed,    // reported; the device has been closed for the next attempt to open it again
};

// The first of the usual IPMI device paths that exists.
std::string detectDevice()
{
    for (const char* path : {"/dev/ipmi0", "/dev/ipmi/0", "/dev/ipmidev/0"}) {
        struct stat st {};
        if (::stat(path, &st) == 0)
            return path;
    }
    return "/dev/ipmi0";
}

}  // namespace

// The descriptors of one endpoint, the routes from request codes to device
// paths, and the bridged responses kept for Get Message. One mutex guards it
// all and is held for a whole request: requests on one descriptor must not
// interleave, or one would read the other's response.
class KernelDevices {
public:
    KernelDevices(std::shared_ptr<IpmiDeviceOps> ops, uint32_t timeoutMs)
        : ops_(std::move(ops)), timeoutMs_(timeoutMs)
    {}
    KernelDevices(const KernelDevices&) = delete;
    KernelDevices& operator=(const KernelDevices&) = delete;

    // Resolves the routes on the first call; opens each device not yet open.
    // False (reported) when none of them is open.
    bool openAll(const KernelIpmiEndpoint::Paths& paths)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (routes_.empty())
            resolveRoutes(paths);
        bool anyOpen = false;
        for (auto& [path, device] : devices_) {
            if (!device.fd.isOpen())
                device.fd.open(*ops_, path);
            anyOpen = anyOpen || device.fd.isOpen();
        }
        if (!anyOpen) {
            const std::string& path = routes_.at(kIpmiRequestDefault);
            reportFailure("IPMI device %s cannot be opened: %s", path.c_str(),
                          std::strerror(devices_.at(path).fd.openErrno()));
        }
        return anyOpen;
    }

    bool transact(uint32_t code, const IpmiAddress& address, std::span<const uint8_t> request,
                  std::span<uint8_t> response, size_t& received)
    {
        received = 0;
        std::lock_guard<std::mutex> lock(mutex_);
        auto route = routes_.find(code);
        if (route == routes_.end()) {
            reportFailure("IPMI device: unknown request code 0x%08X", code);
            return false;
        }
        const std::string& path = route->second;
        Device& device = devices_.at(path);
        if (!device.fd.isOpen() && !device.fd.open(*ops_, path)) {
            reportFailure("IPMI device %s (%s) cannot be opened: %s", path.c_str(), codeName(code),
                          std::strerror(device.fd.openErrno()));
            return false;
        }
        if (request.size() < 2 || request.size() - 2 > IPMI_MAX_MSG_LENGTH) {
            reportFailure("IPMI device %s: request of %zu bytes refused", path.c_str(), request.size());
            return false;
        }
        Request r{path, device, request, response, received};
        if (address.isIpmb())
            return sendToController(r, address);
        if (request[0] >> 2 == kAppNetfn) {
            switch (request[1]) {
            case kSendMessage:
                return bridgeSendMessage(r);
            case kGetMessage:
                return answerGetMessage(r);
            case kGetMessageFlags:
                return answerGetMessageFlags(r);
            case kClearMessageFlags:
                return answerClearMessageFlags(r);
            default:
                break;
            }
        }
        return sendToBmc(r);
    }

private:
    struct Device {
        DeviceFd fd;
        std::deque<std::vector<uint8_t>> kept;  // Get Message data of bridged responses, oldest first
    };

    // One request in progress.
    struct Request {
        const std::string& path;
        Device& device;
        std::span<const uint8_t> bytes;
        std::span<uint8_t> response;
        size_t& received;
    };

    void resolveRoutes(const KernelIpmiEndpoint::Paths& paths)
    {
        const std::string defaultPath = paths.defaultDevice.empty() ? detectDevice() : paths.defaultDevice;
        auto modulePath = [&](const std::string& given, const char* valueName) {
            if (!given.empty())
                return given;
            auto configured = registry().readString(kCorvaneKey, valueName);
            return configured && !configured->empty() ? *configured : defaultPath;
        };
        routes_[kIpmiRequestDefault] = defaultPath;
        routes_[kIpmiRequestModule0] = modulePath(paths.module0, "IpmiDeviceModule0");
        routes_[kIpmiRequestModule1] = modulePath(paths.module1, "IpmiDeviceModule1");
        for (const auto& [code, path] : routes_)
            devices_[path];
    }

    // Answers with the response bytes given (request byte 0 and command
    // first), as a BMC's answer.
    static bool answer(Request& r, std::initializer_list<uint8_t> head, std::span<const uint8_t> tail = {})
    {
        std::vector<uint8_t> bytes(head);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        copyResponse(bytes, r.response, r.received);
        return true;
    }

    // A plain request to the BMC.
    bool sendToBmc(Request& r)
    {
        ipmi_system_interface_addr address{};
        address.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
        address.channel = IPMI_BMC_CHANNEL;
        address.lun = static_cast<unsigned char>(r.bytes[0] & 0x03);
        KernelReply reply;
        int refusal = 0;
        switch (exchange(r, &address, sizeof address, r.bytes, timeoutMs_, reply, refusal)) {
        case Exchange::Answered:
            return answer(r, {r.bytes[0], r.bytes[1]}, reply.data);
        case Exchange::Refused:
            reportFailure("IPMI device %s: the kernel refused netfn 0x%02X command 0x%02X: %s",
                          r.path.c_str(), r.bytes[0] >> 2, r.bytes[1], std::strerror(refusal));
            return false;
        case Exchange::Failed:
            break;
        }
        return false;
    }

    // A request to a controller on an IPMB channel, bridged by the kernel.
    bool sendToController(Request& r, const IpmiAddress& target)
    {
        if (target.channel >= IPMI_NUM_CHANNELS || target.lun > 3 || (r.bytes[0] & 0x03) != target.lun) {
            reportFailure("IPMI device %s: IPMB address refused (channel %u, LUN %u, request LUN %u)",
                          r.path.c_str(), target.channel, target.lun, r.bytes[0] & 0x03);
            return false;
        }
        ipmi_ipmb_addr address{};
        address.addr_type = IPMI_IPMB_ADDR_TYPE;
        address.channel = target.channel;
        address.slave_addr = target.slaveAddress;
        address.lun = target.lun;
        KernelReply reply;
        int refusal = 0;
        switch (exchange(r, &address, sizeof address, r.bytes, bridgeWaitMs(), reply, refusal, true)) {
        case Exchange::Answered:
            return answer(r, {r.bytes[0], r.bytes[1]}, reply.data);
        case Exchange::Refused:
            reportFailure("IPMI device %s: the kernel refused the request to 0x%02X on channel %u: %s",
                          r.path.c_str(), target.slaveAddress, target.channel, std::strerror(refusal));
            return false;
        case Exchange::Failed:
            break;
        }
        return false;
    }

    // Send Message: the inner request goes to its controller now; the
    // response is kept for the Get Message that follows.
    bool bridgeSendMessage(Request& r)
    {
        BridgedRequest frame;
        uint8_t refusedWith = 0;
        const char* reason = "";
        if (!parseSendMessage(r.bytes, frame, refusedWith, reason)) {
            reportFailure("IPMI device %s: Send Message refused with 0x%02X: %s", r.path.c_str(), refusedWith,
                          reason);
            return answer(r, {r.bytes[0], r.bytes[1], refusedWith});
        }
        ipmi_ipmb_addr address{};
        address.addr_type = IPMI_IPMB_ADDR_TYPE;
        address.channel = frame.channel;
        address.slave_addr = frame.responderAddress;
        address.lun = frame.netfnLun & 0x03;
        std::vector<uint8_t> inner{frame.netfnLun, frame.command};
        inner.insert(inner.end(), frame.data.begin(), frame.data.end());
        KernelReply reply;
        int refusal = 0;
        switch (exchange(r, &address, sizeof address, inner, bridgeWaitMs(), reply, refusal, true)) {
        case Exchange::Answered:
            break;
        case Exchange::Refused: {
            // A channel the kernel does not bridge to (not an IPMB channel)
            // or a message too long for it: what the BMC itself refuses.
            const uint8_t code = refusal == EMSGSIZE ? kCcLengthInvalid : kCcInvalidField;
            reportFailure("IPMI device %s: Send Message to 0x%02X on channel %u refused with 0x%02X: %s",
                          r.path.c_str(), frame.responderAddress, frame.channel, code,
                          std::strerror(refusal));
            return answer(r, {r.bytes[0], r.bytes[1], code});
        }
        case Exchange::Failed:
            return false;
        }
        if (reply.data.empty()) {
            reportFailure("IPMI device %s: bridged response without a completion code", r.path.c_str());
            return false;
        }
        if (r.device.kept.size() >= kKeptResponseLimit)
            r.device.kept.pop_front();
        r.device.kept.push_back(getMessageData(frame, reply.netfn, reply.data));
        return answer(r, {r.bytes[0], r.bytes[1], kCcSuccess});
    }

    bool answerGetMessage(Request& r)
    {
        if (r.bytes.size() != 2)
            return answer(r, {r.bytes[0], r.bytes[1], kCcLengthInvalid});
        if (r.device.kept.empty())
            return answer(r, {r.bytes[0], r.bytes[1], kCcNoMessage});
        const std::vector<uint8_t> message = std::move(r.device.kept.front());
        r.device.kept.pop_front();
        return answer(r, {r.bytes[0], r.bytes[1], kCcSuccess}, message);
    }

    bool answerGetMessageFlags(Request& r)
    {
        if (r.bytes.size() != 2)
            return answer(r, {r.bytes[0], r.bytes[1], kCcLengthInvalid});
        const uint8_t flags = r.device.kept.empty() ? 0 : kReceiveMessageAvailable;
        return answer(r, {r.bytes[0], r.bytes[1], kCcSuccess, flags});
    }

    bool answerClearMessageFlags(Request& r)
    {
        if (r.bytes.size() != 3)
            return answer(r, {r.bytes[0], r.bytes[1], kCcLengthInvalid});
        if (r.bytes[2] & kReceiveMessageAvailable)
            r.device.kept.clear();
        return answer(r, {r.bytes[0], r.bytes[1], kCcSuccess});
    }

    uint32_t bridgeWaitMs() const { return timeoutMs_ + KernelIpmiEndpoint::kBridgeAllowanceMs; }

    // Sends `message` (netfn/LUN, command, data) to `address` and waits up
    // to waitMs for the response that carries its message id. Everything
    // else read meanwhile is dropped: events, and responses that come too
    // late for an earlier request.
    //
    // A bridged request is sent with one try of kBridgeTryMs: the kernel's
    // own retries (five tries on a one-second tick by default) would make
    // every attempt at a controller that does not answer cost about ten
    // seconds, and the command core already tries again itself.
    Exchange exchange(Request& r, void* address, unsigned addressLength, std::span<const uint8_t> message,
                      uint32_t waitMs, KernelReply& reply, int& refusal, bool bridged = false)
    {
        const char* path = r.path.c_str();
        const int fd = r.device.fd.get();
        std::vector<uint8_t> data(message.begin() + 2, message.end());
        ipmi_req req{};
        req.addr = static_cast<unsigned char*>(address);
        req.addr_len = addressLength;
        req.msgid = nextMessageId_++;
        req.msg.netfn = static_cast<unsigned char>(message[0] >> 2);
        req.msg.cmd = message[1];
        req.msg.data_len = static_cast<unsigned short>(data.size());
        req.msg.data = data.empty() ? nullptr : data.data();
        ipmi_req_settime timed{};
        timed.req = req;
        timed.retries = 0;
        timed.retry_time_ms = KernelIpmiEndpoint::kBridgeTryMs;
        const int sent = bridged ? ops_->ioctl(fd, IPMICTL_SEND_COMMAND_SETTIME, &timed)
                                 : ops_->ioctl(fd, IPMICTL_SEND_COMMAND, &req);
        if (sent < 0) {
            if (errno == EINVAL || errno == EMSGSIZE) {
                refusal = errno;
                return Exchange::Refused;
            }
            return fail(r, "IPMI device %s: IPMICTL_SEND_COMMAND failed: %s", path, std::strerror(errno));
        }

        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const int ready = ops_->poll(fd, remainingMs(deadline));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return fail(r, "IPMI device %s: waiting for the response failed: %s", path,
                            std::strerror(errno));
            }
            if (ready == 0)
                return fail(r, "IPMI device %s: no response to netfn 0x%02X command 0x%02X within %u ms",
                            path, req.msg.netfn, req.msg.cmd, waitMs);
            ipmi_addr from{};
            uint8_t buffer[IPMI_MAX_MSG_LENGTH];
            ipmi_recv recv{};
            recv.addr = reinterpret_cast<unsigned char*>(&from);
            recv.addr_len = sizeof from;
            recv.msg.data = buffer;
            recv.msg.data_len = sizeof buffer;
            // EMSGSIZE: the message was cut to the buffer and taken off the
            // queue; the buffer holds the largest IPMI message anyway.
            if (ops_->ioctl(fd, IPMICTL_RECEIVE_MSG_TRUNC, &recv) < 0 && errno != EMSGSIZE) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return fail(r, "IPMI device %s: IPMICTL_RECEIVE_MSG_TRUNC failed: %s", path,
                            std::strerror(errno));
            }
            if (recv.recv_type == IPMI_RESPONSE_RECV_TYPE && recv.msgid == req.msgid) {
                reply.netfn = recv.msg.netfn;
                reply.data.assign(buffer, buffer + std::min<size_t>(recv.msg.data_len, sizeof buffer));
                return Exchange::Answered;
            }
            if (recv.recv_type == IPMI_RESPONSE_RECV_TYPE)
                reportNotice("IPMI device %s: dropped a late response (message id %ld, awaiting %ld)", path,
                             recv.msgid, req.msgid);
        }
    }

    // Reports a failed exchange and closes the device: the next attempt
    // opens it again.
    Exchange fail(Request& r, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        r.device.fd.close();
        reportFailure("%s", text);
        return Exchange::Failed;
    }

    std::mutex mutex_;
    std::shared_ptr<IpmiDeviceOps> ops_;
    uint32_t timeoutMs_;
    long nextMessageId_ = 1;
    std::map<uint32_t, std::string> routes_;
    std::map<std::string, Device> devices_;
};

namespace {

class KernelConnection final : public IpmiConnection {
public:
    explicit KernelConnection(std::shared_ptr<KernelDevices> devices) : devices_(std::move(devices)) {}
    using IpmiConnection::transact;
    bool transact(uint32_t code, const IpmiAddress& address, std::span<const uint8_t> request,
                  std::span<uint8_t> response, size_t& received) override
    {
        return devices_->transact(code, address, request, response, received);
    }

private:
    std::shared_ptr<KernelDevices> devices_;
};

}  // namespace

int IpmiDeviceOps::open(const char* path, int flags)
{
    return ::open(path, flags);
}

int IpmiDeviceOps::ioctl(int fd, unsigned long request, void* arg)
{
    return ::ioctl(fd, request, arg);
}

int IpmiDeviceOps::poll(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs);
}

int IpmiDeviceOps::close(int fd)
{
    return ::close(fd);
}

KernelIpmiEndpoint::KernelIpmiEndpoint(Paths paths, uint32_t timeoutMs, std::shared_ptr<IpmiDeviceOps> ops)
    : paths_(std::move(paths)), devices_(std::make_shared<KernelDevices>(
                                    ops ? std::move(ops) : std::make_shared<IpmiDeviceOps>(), timeoutMs))
{}

KernelIpmiEndpoint::~KernelIpmiEndpoint() = default;

std::unique_ptr<IpmiConnection> KernelIpmiEndpoint::open()
{
    if (!devices_->openAll(paths_))
        return nullptr;
    return std::make_unique<KernelConnection>(devices_);
}

std::string KernelIpmiEndpoint::describe() const
{
    return paths_.defaultDevice.empty() ? detectDevice() : paths_.defaultDevice;
}

}  // namespace host
