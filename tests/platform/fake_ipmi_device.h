#pragma once
// A fake kernel IPMI device behind KernelIpmiEndpoint: it records every call
// and answers from a queue of incoming messages, as the kernel's driver
// would: IPMICTL_RECEIVE_MSG_TRUNC takes the oldest message off the queue,
// cuts its data to the caller's buffer (EMSGSIZE) and fails with EAGAIN when
// the queue is empty; poll is readable while the queue holds a message.
#include <fcntl.h>
#include <linux/ipmi.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/ipmi_endpoint.h"

namespace testsupport {

struct SentRequest {
    int fd = -1;
    unsigned addressLength = 0;
    ipmi_system_interface_addr systemAddress{};  // valid when addressLength is its size
    ipmi_ipmb_addr ipmbAddress{};                // valid when addressLength is its size
    long msgid = 0;
    uint8_t netfn = 0;
    uint8_t cmd = 0;
    std::vector<uint8_t> data;
    bool timed = false;  // sent with IPMICTL_SEND_COMMAND_SETTIME
    int retries = -1;
    unsigned retryTimeMs = 0;
};

struct Incoming {
    int recvType = IPMI_RESPONSE_RECV_TYPE;
    long msgidDelta = 0;  // the id of the last request plus this
    std::vector<uint8_t> data;
    uint8_t netfn = 0;
};

class FakeIpmiDevice : public host::IpmiDeviceOps {
public:
    std::map<std::string, int> existing;  // path -> fd
    std::vector<std::string> opened;
    std::vector<int> closed;
    std::vector<SentRequest> sent;
    std::vector<int> pollTimeouts;
    std::deque<Incoming> incoming;
    int sendErrno = 0;  // IPMICTL_SEND_COMMAND fails with it when not 0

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
        if (request == IPMICTL_SEND_COMMAND)
            return send(fd, *static_cast<ipmi_req*>(arg));
        if (request == IPMICTL_SEND_COMMAND_SETTIME) {
            const auto& timed = *static_cast<ipmi_req_settime*>(arg);
            const int result = send(fd, timed.req);
            if (result == 0) {
                sent.back().timed = true;
                sent.back().retries = timed.retries;
                sent.back().retryTimeMs = timed.retry_time_ms;
            }
            return result;
        }
        if (request == IPMICTL_RECEIVE_MSG_TRUNC)
            return receive(*static_cast<ipmi_recv*>(arg));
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

private:
    int send(int fd, const ipmi_req& req)
    {
        if (sendErrno != 0) {
            errno = sendErrno;
            return -1;
        }
        SentRequest s;
        s.fd = fd;
        s.addressLength = req.addr_len;
        if (req.addr_len == sizeof s.systemAddress)
            std::memcpy(&s.systemAddress, req.addr, sizeof s.systemAddress);
        if (req.addr_len == sizeof s.ipmbAddress)
            std::memcpy(&s.ipmbAddress, req.addr, sizeof s.ipmbAddress);
        s.msgid = req.msgid;
        s.netfn = req.msg.netfn;
        s.cmd = req.msg.cmd;
        if (req.msg.data_len > 0)
            s.data.assign(req.msg.data, req.msg.data + req.msg.data_len);
        sent.push_back(s);
        return 0;
    }
    int receive(ipmi_recv& recv)
    {
        if (incoming.empty()) {
            errno = EAGAIN;
            return -1;
        }
        Incoming in = incoming.front();
        incoming.pop_front();
        recv.recv_type = in.recvType;
        recv.msgid = (sent.empty() ? 0 : sent.back().msgid) + in.msgidDelta;
        recv.msg.netfn = in.netfn;
        recv.msg.cmd = sent.empty() ? 0 : sent.back().cmd;
        const bool cut = in.data.size() > recv.msg.data_len;
        const size_t n = std::min<size_t>(in.data.size(), recv.msg.data_len);
        std::memcpy(recv.msg.data, in.data.data(), n);
        recv.msg.data_len = static_cast<unsigned short>(n);
        if (cut) {
            errno = EMSGSIZE;
            return -1;
        }
        return 0;
    }
};

}  // namespace testsupport
