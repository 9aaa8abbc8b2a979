// The IPMI endpoints: the kernel's IPMI device, the simulated BMC's socket and
// the in-process handler. Every wait here is a real, bounded wait on the
// steady clock (poll with a time-out), never the process clock: a virtual
// clock in a test must not turn a socket wait into a busy loop.
#include "host/ipmi_endpoint.h"

#include <fcntl.h>
#include <linux/ipmi.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "host/log.h"
#include "host/registry.h"

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::mutex lastErrorMutex;
std::string lastErrorText;

// Records a failure as the last error and writes it to the access log.
void reportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reportFailure(const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    {
        std::lock_guard<std::mutex> lock(lastErrorMutex);
        lastErrorText = buf;
    }
    appendAccessLogLine(accessLogPathFromRegistry(), std::string("[ERROR] ") + buf);
}

int remainingMs(SteadyClock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

void copyResponse(std::span<const uint8_t> bytes, std::span<uint8_t> response, size_t& received)
{
    received = std::min(bytes.size(), response.size());
    std::copy_n(bytes.begin(), received, response.begin());
}

const char* codeName(uint32_t code)
{
    switch (code) {
    case kIpmiRequestDefault: return "default";
    case kIpmiRequestModule0: return "module 0";
    case kIpmiRequestModule1: return "module 1";
    }
    return "unknown";
}

// ---------------------------------------------------------------- in process

class InProcessConnection final : public IpmiConnection {
public:
    explicit InProcessConnection(IpmiHandler handler) : handler_(std::move(handler)) {}
    bool transact(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> response,
                  size_t& received) override
    {
        received = 0;
        std::vector<uint8_t> answer;
        if (!handler_ || !handler_(code, request, answer)) {
            reportFailure("IPMI endpoint in-process: no answer to netfn/LUN 0x%02X command 0x%02X (%s)",
                          request.size() > 0 ? request[0] : 0, request.size() > 1 ? request[1] : 0,
                          codeName(code));
            return false;
        }
        copyResponse(answer, response, received);
        return true;
    }

private:
    IpmiHandler handler_;
};

// ---------------------------------------------------------------- unix socket

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

class SocketConnection final : public IpmiConnection {
public:
    SocketConnection(int fd, std::string name, uint32_t timeoutMs)
        : fd_(fd), name_(std::move(name)), timeoutMs_(timeoutMs)
    {
    }
    ~SocketConnection() override { ::close(fd_); }

    bool transact(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> response,
                  size_t& received) override
    {
        received = 0;
        if (broken_) {
            // A response that came too late would be taken for the next one.
            reportFailure("IPMI endpoint %s: connection unusable after an earlier failure", name_.c_str());
            return false;
        }
        if (request.size() + 4 > kSocketMaxFrame) {
            reportFailure("IPMI endpoint %s: request of %zu bytes is too long", name_.c_str(), request.size());
            return false;
        }
        std::vector<uint8_t> frame;
        frame.reserve(8 + request.size());
        putU32(frame, static_cast<uint32_t>(4 + request.size()));
        putU32(frame, code);
        frame.insert(frame.end(), request.begin(), request.end());

        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        if (!sendAll(frame.data(), frame.size(), deadline)) return fail("sending the request");
        uint8_t header[4];
        if (!receiveAll(header, sizeof header, deadline)) return fail("waiting for the response");
        const uint32_t length = getU32(header);
        if (length < 1 || length > kSocketMaxFrame) {
            broken_ = true;
            reportFailure("IPMI endpoint %s: response frame of %u bytes is invalid", name_.c_str(), length);
            return false;
        }
        std::vector<uint8_t> body(length);
        if (!receiveAll(body.data(), body.size(), deadline)) return fail("reading the response");
        if (body[0] == kSocketNoAnswer) {
            reportFailure("IPMI endpoint %s: the BMC did not answer netfn/LUN 0x%02X command 0x%02X (%s)",
                          name_.c_str(), request.size() > 0 ? request[0] : 0,
                          request.size() > 1 ? request[1] : 0, codeName(code));
            return false;
        }
        if (body[0] != kSocketAnswered) {
            broken_ = true;
            reportFailure("IPMI endpoint %s: unknown response status %u", name_.c_str(), body[0]);
            return false;
        }
        copyResponse(std::span<const uint8_t>(body).subspan(1), response, received);
        return true;
    }

private:
    bool fail(const char* what)
    {
        broken_ = true;
        if (timedOut_)
            reportFailure("IPMI endpoint %s: no response within %u ms (%s)", name_.c_str(), timeoutMs_, what);
        else if (closed_)
            reportFailure("IPMI endpoint %s: connection closed by the peer (%s)", name_.c_str(), what);
        else
            reportFailure("IPMI endpoint %s: %s failed: %s", name_.c_str(), what, std::strerror(errno_));
        return false;
    }

    // Waits until the socket is ready for `events`; false on time-out or error.
    bool waitFor(short events, SteadyClock::time_point deadline)
    {
        for (;;) {
            pollfd p{fd_, events, 0};
            int r = ::poll(&p, 1, remainingMs(deadline));
            if (r > 0) return true;
            if (r == 0) {
                timedOut_ = true;
                return false;
            }
            if (errno != EINTR) {
                errno_ = errno;
                return false;
            }
        }
    }

    bool sendAll(const uint8_t* data, size_t size, SteadyClock::time_point deadline)
    {
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!waitFor(POLLOUT, deadline)) return false;
                continue;
            }
            errno_ = n < 0 ? errno : EPIPE;
            return false;
        }
        return true;
    }

    bool receiveAll(uint8_t* data, size_t size, SteadyClock::time_point deadline)
    {
        size_t done = 0;
        while (done < size) {
            if (!waitFor(POLLIN, deadline)) return false;
            ssize_t n = ::recv(fd_, data + done, size - done, 0);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n == 0) {
                closed_ = true;
                return false;
            }
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            errno_ = errno;
            return false;
        }
        return true;
    }

    int fd_;
    std::string name_;
    uint32_t timeoutMs_;
    bool broken_ = false;
    bool timedOut_ = false;
    bool closed_ = false;
    int errno_ = 0;
};

// ---------------------------------------------------------------- kernel device

std::atomic<long> nextMessageId{1};

class KernelConnection final : public IpmiConnection {
public:
    struct Device {
        std::string path;
        int fd = -1;
        int openErrno = 0;
    };

    KernelConnection(std::shared_ptr<IpmiDeviceOps> ops, uint32_t timeoutMs)
        : ops_(std::move(ops)), timeoutMs_(timeoutMs)
    {
    }
    ~KernelConnection() override
    {
        for (auto& [path, device] : devices_)
            if (device.fd >= 0) ops_->close(device.fd);
    }

    // Opens a device path once, however many codes it serves.
    bool addRoute(uint32_t code, const std::string& path)
    {
        auto it = devices_.find(path);
        if (it == devices_.end()) {
            Device device;
            device.path = path;
            errno = 0;
            device.fd = ops_->open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (device.fd < 0) device.openErrno = errno ? errno : ENODEV;
            it = devices_.emplace(path, device).first;
        }
        routes_[code] = path;
        return it->second.fd >= 0;
    }

    bool anyOpen() const
    {
        return std::any_of(devices_.begin(), devices_.end(),
                           [](const auto& entry) { return entry.second.fd >= 0; });
    }

    const Device* deviceFor(uint32_t code) const
    {
        auto route = routes_.find(code);
        if (route == routes_.end()) return nullptr;
        auto it = devices_.find(route->second);
        return it == devices_.end() ? nullptr : &it->second;
    }

    bool transact(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> response,
                  size_t& received) override
    {
        received = 0;
        const Device* device = deviceFor(code);
        if (!device) {
            reportFailure("IPMI device: unknown request code 0x%08X", code);
            return false;
        }
        const char* path = device->path.c_str();
        if (device->fd < 0) {
            reportFailure("IPMI device %s (%s) cannot be opened: %s", path, codeName(code),
                          std::strerror(device->openErrno));
            return false;
        }
        if (request.size() < 2 || request.size() - 2 > IPMI_MAX_MSG_LENGTH) {
            reportFailure("IPMI device %s: request of %zu bytes refused", path, request.size());
            return false;
        }

        ipmi_system_interface_addr address{};
        address.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
        address.channel = IPMI_BMC_CHANNEL;
        address.lun = static_cast<unsigned char>(request[0] & 0x03);
        std::vector<uint8_t> data(request.begin() + 2, request.end());
        ipmi_req req{};
        req.addr = reinterpret_cast<unsigned char*>(&address);
        req.addr_len = sizeof address;
        req.msgid = nextMessageId.fetch_add(1);
        req.msg.netfn = static_cast<unsigned char>(request[0] >> 2);
        req.msg.cmd = request[1];
        req.msg.data_len = static_cast<unsigned short>(data.size());
        req.msg.data = data.empty() ? nullptr : data.data();
        if (ops_->ioctl(device->fd, IPMICTL_SEND_COMMAND, &req) < 0) {
            reportFailure("IPMI device %s: IPMICTL_SEND_COMMAND failed: %s", path, std::strerror(errno));
            return false;
        }

        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        for (;;) {
            int ready = ops_->poll(device->fd, remainingMs(deadline));
            if (ready < 0) {
                if (errno == EINTR) continue;
                reportFailure("IPMI device %s: waiting for the response failed: %s", path, std::strerror(errno));
                return false;
            }
            if (ready == 0) {
                reportFailure("IPMI device %s: no response to netfn 0x%02X command 0x%02X within %u ms",
                              path, req.msg.netfn, req.msg.cmd, timeoutMs_);
                return false;
            }
            ipmi_addr from{};
            uint8_t buffer[IPMI_MAX_MSG_LENGTH];
            ipmi_recv recv{};
            recv.addr = reinterpret_cast<unsigned char*>(&from);
            recv.addr_len = sizeof from;
            recv.msg.data = buffer;
            recv.msg.data_len = sizeof buffer;
            // EMSGSIZE: the message was cut to the buffer, which holds the
            // largest IPMI message anyway.
            if (ops_->ioctl(device->fd, IPMICTL_RECEIVE_MSG_TRUNC, &recv) < 0 && errno != EMSGSIZE) {
                if (errno == EINTR || errno == EAGAIN) continue;
                reportFailure("IPMI device %s: IPMICTL_RECEIVE_MSG_TRUNC failed: %s", path, std::strerror(errno));
                return false;
            }
            if (recv.recv_type == IPMI_RESPONSE_RECV_TYPE && recv.msgid == req.msgid) {
                const size_t dataLength = std::min<size_t>(recv.msg.data_len, sizeof buffer);
                std::vector<uint8_t> bytes;
                bytes.reserve(2 + dataLength);
                bytes.push_back(request[0]);
                bytes.push_back(request[1]);
                bytes.insert(bytes.end(), buffer, buffer + dataLength);
                copyResponse(bytes, response, received);
                return true;
            }
            // An event, or the late response of an earlier request: not ours.
            if (remainingMs(deadline) == 0) {
                reportFailure("IPMI device %s: no matching response (message id %ld) within %u ms", path,
                              req.msgid, timeoutMs_);
                return false;
            }
        }
    }

private:
    std::shared_ptr<IpmiDeviceOps> ops_;
    uint32_t timeoutMs_;
    std::map<std::string, Device> devices_;
    std::map<uint32_t, std::string> routes_;
};

// The first of the usual IPMI device paths that exists.
std::string detectDevice()
{
    for (const char* path : {"/dev/ipmi0", "/dev/ipmi/0", "/dev/ipmidev/0"}) {
        struct stat st{};
        if (::stat(path, &st) == 0) return path;
    }
    return "/dev/ipmi0";
}

// ---------------------------------------------------------------- bad configuration

class UnusableEndpoint final : public IpmiEndpoint {
public:
    explicit UnusableEndpoint(std::string setting) : setting_(std::move(setting)) {}
    std::unique_ptr<IpmiConnection> open() override
    {
        reportFailure("IPMI endpoint \"%s\" is not usable: expected unix:PATH or a device path", setting_.c_str());
        return nullptr;
    }
    std::string describe() const override { return "invalid:" + setting_; }

private:
    std::string setting_;
};

} // namespace

std::string ipmiLastError()
{
    std::lock_guard<std::mutex> lock(lastErrorMutex);
    return lastErrorText;
}

// ---------------------------------------------------------------- InProcessEndpoint

InProcessEndpoint::InProcessEndpoint(IpmiHandler handler) : handler_(std::move(handler)) {}

std::unique_ptr<IpmiConnection> InProcessEndpoint::open()
{
    if (!available_) {
        reportFailure("IPMI endpoint in-process: not available");
        return nullptr;
    }
    return std::make_unique<InProcessConnection>(handler_);
}

std::string InProcessEndpoint::describe() const
{
    return "in-process";
}

void InProcessEndpoint::setAvailable(bool available)
{
    available_ = available;
}

// ---------------------------------------------------------------- UnixSocketEndpoint

UnixSocketEndpoint::UnixSocketEndpoint(std::string socketPath, uint32_t timeoutMs)
    : path_(std::move(socketPath)), timeoutMs_(timeoutMs)
{
}

std::unique_ptr<IpmiConnection> UnixSocketEndpoint::open()
{
    const std::string name = describe();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.empty() || path_.size() >= sizeof address.sun_path) {
        reportFailure("IPMI endpoint %s: socket path empty or too long", name.c_str());
        return nullptr;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        reportFailure("IPMI endpoint %s: socket failed: %s", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int r = ::poll(&p, 1, remainingMs(deadline));
            int soError = 0;
            socklen_t len = sizeof soError;
            if (r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) break;
            ::close(fd);
            if (r == 0)
                reportFailure("IPMI endpoint %s: connect timed out after %u ms", name.c_str(), timeoutMs_);
            else
                reportFailure("IPMI endpoint %s: cannot connect: %s", name.c_str(),
                              std::strerror(soError ? soError : errno));
            return nullptr;
        }
        if (error == EAGAIN && remainingMs(deadline) > 0) {
            // The daemon's backlog is full: try again shortly, within the bound.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, remainingMs(deadline))));
            continue;
        }
        ::close(fd);
        if (error == EAGAIN)
            reportFailure("IPMI endpoint %s: connect timed out after %u ms", name.c_str(), timeoutMs_);
        else
            reportFailure("IPMI endpoint %s: cannot connect: %s", name.c_str(), std::strerror(error));
        return nullptr;
    }
    return std::make_unique<SocketConnection>(fd, name, timeoutMs_);
}

std::string UnixSocketEndpoint::describe() const
{
    return "unix:" + path_;
}

// ---------------------------------------------------------------- kernel device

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

KernelIpmiEndpoint::KernelIpmiEndpoint(Paths paths, uint32_t timeoutMs,
                                       std::shared_ptr<IpmiDeviceOps> ops)
    : paths_(std::move(paths)), timeoutMs_(timeoutMs),
      ops_(ops ? std::move(ops) : std::make_shared<IpmiDeviceOps>())
{
}

std::unique_ptr<IpmiConnection> KernelIpmiEndpoint::open()
{
    const std::string defaultPath = paths_.defaultDevice.empty() ? detectDevice() : paths_.defaultDevice;
    auto modulePath = [&](const std::string& given, const char* valueName) {
        if (!given.empty()) return given;
        auto configured = registry().readString(kCorvaneKey, valueName);
        return configured && !configured->empty() ? *configured : defaultPath;
    };
    const std::string module0 = modulePath(paths_.module0, "IpmiDeviceModule0");
    const std::string module1 = modulePath(paths_.module1, "IpmiDeviceModule1");

    auto connection = std::make_unique<KernelConnection>(ops_, timeoutMs_);
    connection->addRoute(kIpmiRequestDefault, defaultPath);
    connection->addRoute(kIpmiRequestModule0, module0);
    connection->addRoute(kIpmiRequestModule1, module1);
    if (!connection->anyOpen()) {
        const auto* device = connection->deviceFor(kIpmiRequestDefault);
        reportFailure("IPMI device %s cannot be opened: %s", defaultPath.c_str(),
                      std::strerror(device ? device->openErrno : ENODEV));
        return nullptr;
    }
    return connection;
}

std::string KernelIpmiEndpoint::describe() const
{
    return paths_.defaultDevice.empty() ? detectDevice() : paths_.defaultDevice;
}

// ---------------------------------------------------------------- selection

std::unique_ptr<IpmiEndpoint> makeIpmiEndpoint(const std::string& setting)
{
    constexpr std::string_view kUnix = "unix:";
    if (setting.empty()) return std::make_unique<KernelIpmiEndpoint>();
    if (setting.compare(0, kUnix.size(), kUnix) == 0) {
        if (setting.size() == kUnix.size()) return std::make_unique<UnusableEndpoint>(setting);
        return std::make_unique<UnixSocketEndpoint>(setting.substr(kUnix.size()));
    }
    if (setting.front() == '/') return std::make_unique<KernelIpmiEndpoint>(KernelIpmiEndpoint::Paths{setting, {}, {}});
    return std::make_unique<UnusableEndpoint>(setting);
}

namespace {
std::mutex endpointMutex;
std::atomic<IpmiEndpoint*> installedEndpoint{nullptr};
std::unique_ptr<IpmiEndpoint> configuredEndpoint;
// Endpoints replaced by a new reading of the configuration stay alive: a
// caller may still hold a reference to one.
std::vector<std::unique_ptr<IpmiEndpoint>> retiredEndpoints;
} // namespace

IpmiEndpoint& ipmiEndpoint()
{
    if (IpmiEndpoint* installed = installedEndpoint.load(std::memory_order_acquire)) return *installed;
    std::lock_guard<std::mutex> lock(endpointMutex);
    if (!configuredEndpoint) configuredEndpoint = makeIpmiEndpoint(ipmiEndpointSetting());
    return *configuredEndpoint;
}

void setIpmiEndpoint(IpmiEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(endpointMutex);
    installedEndpoint.store(endpoint, std::memory_order_release);
    if (!endpoint && configuredEndpoint) retiredEndpoints.push_back(std::move(configuredEndpoint));
}

} // namespace host
