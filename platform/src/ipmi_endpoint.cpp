// The IPMI endpoints of the simulated BMC (its socket, the in-process
// handler), the choice of the process's endpoint and the helpers every
// endpoint shares; the kernel's device is in ipmi_kernel.cpp. Every wait here
// is a real, bounded wait on the steady clock (poll with a time-out), never
// the process clock: a virtual clock in a test must not turn a socket wait
// into a busy loop.
#include "host/ipmi_endpoint.h"

#include <poll.h>
#include <sys/socket.h>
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
#include "host/unique_fd.h"
#include "ipmi_endpoint_internal.h"

namespace host {

namespace endpoint_detail {

namespace {
// Guards lastErrorText, which reportFailure writes and ipmiLastError reads, possibly from
// different threads.
std::mutex lastErrorMutex;
std::string lastErrorText;
}  // namespace

// Formats into a 512-byte buffer, so vsnprintf cuts longer text short. It keeps the result as the
// process-wide last error, then appends it to the access log with an "[ERROR] " prefix. The log
// line is written outside the lock, so a slow log write does not hold up ipmiLastError.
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

// Unlike reportFailure, this leaves the last error untouched and formats nothing when no access
// log path is configured.
void reportNotice(const char* format, ...)
{
    const std::string path = accessLogPathFromRegistry();
    if (path.empty())
        return;
    va_list args;
    va_start(args, format);
    appendAccessLogLineV(path, format, args);
    va_end(args);
}

// Clamps to poll's int range. A deadline 1500 ms ahead gives 1500; a passed deadline gives 0
// rather than a negative value, because a negative poll time-out would wait without limit.
int remainingMs(SteadyClock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0)
        return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

// Truncates silently: a 10-byte answer into an 8-byte response buffer copies 8 bytes and sets
// received to 8.
void copyResponse(std::span<const uint8_t> bytes, std::span<uint8_t> response, size_t& received)
{
    received = std::min(bytes.size(), response.size());
    std::copy_n(bytes.begin(), received, response.begin());
}

const char* codeName(uint32_t code)
{
    switch (code) {
    case kIpmiRequestDefault:
        return "default";
    case kIpmiRequestModule0:
        return "module 0";
    case kIpmiRequestModule1:
        return "module 1";
    }
    return "unknown";
}

}  // namespace endpoint_detail

using namespace endpoint_detail;

namespace {

// Refuses an IPMB address on an endpoint of the simulated BMC, which is
// reached with the raw Send Message and Get Message instead.
bool refuseIpmbAddress(const std::string& name, const IpmiAddress& address)
{
    // Always returns false, so callers can return its result directly as the failed transaction.
    reportFailure("IPMI endpoint %s: cannot address the controller 0x%02X on channel %u (IPMB addressing is "
                  "carried by the kernel device only; send Send Message instead)",
                  name.c_str(), address.slaveAddress, address.channel);
    return false;
}

// ---------------------------------------------------------------- in process

class InProcessConnection final : public IpmiConnection {
public:
    explicit InProcessConnection(IpmiHandler handler) : handler_(std::move(handler)) {}
    using IpmiConnection::transact;
    bool transact(uint32_t code, const IpmiAddress& address, std::span<const uint8_t> request,
                  std::span<uint8_t> response, size_t& received) override
    {
        // Cleared first so that every failure path below leaves received at 0.
        received = 0;
        if (address.isIpmb())
            return refuseIpmbAddress("in-process", address);
        std::vector<uint8_t> answer;
        // An empty handler counts the same as a handler that gives no answer.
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
    // Little-endian: 0x00000105 is pushed as 05 01 00 00; getU32 reads it back the same way.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Frames each request as a little-endian length, then the request code, then the request bytes. It
// reads back a length, a status byte and the answer. Once a framing or I/O failure sets broken_,
// every later transact on this connection fails.
class SocketConnection final : public IpmiConnection {
public:
    SocketConnection(UniqueFd fd, std::string name, uint32_t timeoutMs)
        : fd_(std::move(fd)), name_(std::move(name)), timeoutMs_(timeoutMs)
    {}

    using IpmiConnection::transact;
    bool transact(uint32_t code, const IpmiAddress& address, std::span<const uint8_t> request,
                  std::span<uint8_t> response, size_t& received) override
    {
        received = 0;
        if (address.isIpmb())
            return refuseIpmbAddress(name_, address);
        if (broken_) {
            // A response that came too late would be taken for the next one.
            reportFailure("IPMI endpoint %s: connection unusable after an earlier failure", name_.c_str());
            return false;
        }
        // Checked before anything is written, so an over-long request leaves the connection
        // usable.
        if (request.size() + 4 > kSocketMaxFrame) {
            reportFailure("IPMI endpoint %s: request of %zu bytes is too long", name_.c_str(),
                          request.size());
            return false;
        }
        std::vector<uint8_t> frame;
        frame.reserve(8 + request.size());
        // The length counts the code word and the request but not itself: a 2-byte request gives
        // length 6 in a 10-byte frame.
        putU32(frame, static_cast<uint32_t>(4 + request.size()));
        putU32(frame, code);
        frame.insert(frame.end(), request.begin(), request.end());

        // One deadline covers the send and both receives, so the whole exchange is bounded by
        // timeoutMs_ rather than each step.
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        if (!sendAll(frame.data(), frame.size(), deadline))
            return fail("sending the request");
        uint8_t header[4];
        if (!receiveAll(header, sizeof header, deadline))
            return fail("waiting for the response");
        const uint32_t length = getU32(header);
        // A zero length would leave no status byte for body[0]. An oversized length is refused
        // before allocating. Either way the stream position is unknown, so the connection is
        // marked broken.
        if (length < 1 || length > kSocketMaxFrame) {
            broken_ = true;
            reportFailure("IPMI endpoint %s: response frame of %u bytes is invalid", name_.c_str(), length);
            return false;
        }
        std::vector<uint8_t> body(length);
        if (!receiveAll(body.data(), body.size(), deadline))
            return fail("reading the response");
        // The whole frame has been read, so the stream stays aligned and the connection is not
        // marked broken.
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
        // Skips the status byte; the rest is the answer.
        copyResponse(std::span<const uint8_t>(body).subspan(1), response, received);
        return true;
    }

private:
    // Picks the message from the flags set by waitFor, receiveAll or sendAll. The flags are never
    // reset, but broken_ ends all further use, so they always describe the first failure.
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
        // A poll interrupted by a signal is retried with the time left recomputed, so
        // interruptions never extend the deadline.
        for (;;) {
            pollfd p{fd_.get(), events, 0};
            int r = ::poll(&p, 1, remainingMs(deadline));
            if (r > 0)
                return true;
            if (r == 0) {
                timedOut_ = true;
                return false;
            }
            // Saved because reportFailure and other calls before fail() may overwrite errno.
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
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
            // that would end the process.
            ssize_t n = ::send(fd_.get(), data + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!waitFor(POLLOUT, deadline))
                    return false;
                continue;
            }
            // A zero-byte send with data still pending is recorded as EPIPE so fail() has an error
            // to print.
            errno_ = n < 0 ? errno : EPIPE;
            return false;
        }
        return true;
    }

    // The socket is non-blocking, so each recv is preceded by a bounded wait for readability.
    bool receiveAll(uint8_t* data, size_t size, SteadyClock::time_point deadline)
    {
        size_t done = 0;
        while (done < size) {
            if (!waitFor(POLLIN, deadline))
                return false;
            ssize_t n = ::recv(fd_.get(), data + done, size - done, 0);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            // A zero return is the peer's orderly close; it is kept apart from errno failures for
            // the message.
            if (n == 0) {
                closed_ = true;
                return false;
            }
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            errno_ = errno;
            return false;
        }
        return true;
    }

    UniqueFd fd_;
    std::string name_;
    uint32_t timeoutMs_;
    bool broken_ = false;
    bool timedOut_ = false;
    bool closed_ = false;
    // The errno of the last failed system call, kept for fail(); it is only meaningful when
    // neither timedOut_ nor closed_ is set.
    int errno_ = 0;
};

// ---------------------------------------------------------------- bad configuration

class UnusableEndpoint final : public IpmiEndpoint {
public:
    // Stands for a setting that matches no endpoint form. open always reports the setting and
    // returns null.
    explicit UnusableEndpoint(std::string setting) : setting_(std::move(setting)) {}
    std::unique_ptr<IpmiConnection> open() override
    {
        reportFailure("IPMI endpoint \"%s\" is not usable: expected unix:PATH or a device path",
                      setting_.c_str());
        return nullptr;
    }
    std::string describe() const override { return "invalid:" + setting_; }

private:
    std::string setting_;
};

}  // namespace

// Returns a copy of the text of the most recent reportFailure from any endpoint in the process.
std::string ipmiLastError()
{
    std::lock_guard<std::mutex> lock(lastErrorMutex);
    return lastErrorText;
}

// ---------------------------------------------------------------- InProcessEndpoint

InProcessEndpoint::InProcessEndpoint(IpmiHandler handler) : handler_(std::move(handler)) {}

std::unique_ptr<IpmiConnection> InProcessEndpoint::open()
{
    // After setAvailable(false), open reports the refusal and returns null instead of a
    // connection.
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
{}

std::unique_ptr<IpmiConnection> UnixSocketEndpoint::open()
{
    const std::string name = describe();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence >= rather than >. The memcpy below copies
    // that NUL too.
    if (path_.empty() || path_.size() >= sizeof address.sun_path) {
        reportFailure("IPMI endpoint %s: socket path empty or too long", name.c_str());
        return nullptr;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // Non-blocking, so connect and every later send and recv can be bounded by poll on the
    // deadline.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        reportFailure("IPMI endpoint %s: socket failed: %s", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        // A connect in progress finishes when the socket becomes writable. SO_ERROR then tells
        // success from failure.
        if (error == EINPROGRESS) {
            pollfd p{fd.get(), POLLOUT, 0};
            int r = ::poll(&p, 1, remainingMs(deadline));
            int soError = 0;
            socklen_t len = sizeof soError;
            if (r > 0 && ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0)
                break;
            // r == 0 is the time-out. Otherwise the reported error is SO_ERROR when set, else
            // poll's or getsockopt's errno.
            if (r == 0)
                reportFailure("IPMI endpoint %s: connect timed out after %u ms", name.c_str(), timeoutMs_);
            else
                reportFailure("IPMI endpoint %s: cannot connect: %s", name.c_str(),
                              std::strerror(soError ? soError : errno));
            return nullptr;
        }
        // With 3 ms left the sleep is 3 ms, never past the deadline. Once none is left, the EAGAIN
        // is reported as a time-out below.
        if (error == EAGAIN && remainingMs(deadline) > 0) {
            // The daemon's backlog is full: try again shortly, within the bound.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, remainingMs(deadline))));
            continue;
        }
        if (error == EAGAIN)
            reportFailure("IPMI endpoint %s: connect timed out after %u ms", name.c_str(), timeoutMs_);
        else
            reportFailure("IPMI endpoint %s: cannot connect: %s", name.c_str(), std::strerror(error));
        return nullptr;
    }
    return std::make_unique<SocketConnection>(std::move(fd), name, timeoutMs_);
}

std::string UnixSocketEndpoint::describe() const
{
    return "unix:" + path_;
}

// ---------------------------------------------------------------- selection

std::unique_ptr<IpmiEndpoint> makeIpmiEndpoint(const std::string& setting)
{
    constexpr std::string_view kUnix = "unix:";
    if (setting.empty())
        return std::make_unique<KernelIpmiEndpoint>();
    if (setting.compare(0, kUnix.size(), kUnix) == 0) {
        if (setting.size() == kUnix.size())
            return std::make_unique<UnusableEndpoint>(setting);
        return std::make_unique<UnixSocketEndpoint>(setting.substr(kUnix.size()));
    }
    // front() is only reached after the empty setting has already returned above.
    if (setting.front() == '/')
        return std::make_unique<KernelIpmiEndpoint>(KernelIpmiEndpoint::Paths{setting, {}, {}});
    return std::make_unique<UnusableEndpoint>(setting);
}

namespace {
// installedEndpoint can be read without the mutex on the fast path. The mutex serializes building
// configuredEndpoint and retiring it.
std::mutex endpointMutex;
std::atomic<IpmiEndpoint*> installedEndpoint{nullptr};
std::unique_ptr<IpmiEndpoint> configuredEndpoint;
// Endpoints replaced by a new reading of the configuration stay alive: a
// caller may still hold a reference to one.
std::vector<std::unique_ptr<IpmiEndpoint>> retiredEndpoints;
}  // namespace

// An installed endpoint wins. Otherwise the endpoint is built from the setting on the first call
// and reused, so a changed setting takes effect only after setIpmiEndpoint(nullptr) retires it.
IpmiEndpoint& ipmiEndpoint()
{
    if (IpmiEndpoint* installed = installedEndpoint.load(std::memory_order_acquire))
        return *installed;
    std::lock_guard<std::mutex> lock(endpointMutex);
    if (!configuredEndpoint)
        configuredEndpoint = makeIpmiEndpoint(ipmiEndpointSetting());
    return *configuredEndpoint;
}

// Only the pointer is stored; the caller keeps ownership and must keep the endpoint alive while it
// is installed. Passing nullptr removes the override and retires the configured endpoint, so the
// next ipmiEndpoint() reads the setting again.
void setIpmiEndpoint(IpmiEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(endpointMutex);
    installedEndpoint.store(endpoint, std::memory_order_release);
    if (!endpoint && configuredEndpoint)
        retiredEndpoints.push_back(std::move(configuredEndpoint));
}

}  // namespace host
