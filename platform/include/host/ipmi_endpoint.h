#pragma once
// The path from the host to the BMC: one IPMI request in, its response out.
//
// Request bytes:  netfn<<2 | LUN, command, data...
// Response bytes: the request's byte 0, command, completion code, data...
//
// The request code (IOCTL_IPMI_REQUEST and the two module codes) travels with
// every request: the simulated BMC answers by module, the kernel device maps
// the module codes to configured per-module device paths.
//
// Endpoints:
//  - KernelIpmiEndpoint: /dev/ipmi0 (or a configured path), kept open,
//    through IPMICTL_SEND_COMMAND / IPMICTL_RECEIVE_MSG_TRUNC with a bounded
//    wait; it carries Send Message / Get Message over the kernel's own IPMB
//    bridging;
//  - UnixSocketEndpoint: the simulated BMC daemon's socket;
//  - InProcessEndpoint: a handler function in the same process (tests).
//
// The process's endpoint comes from CORVANE_IPMI_ENDPOINT ("unix:PATH" or a
// device path), else from the registry value "IpmiEndpoint" under
// "SOFTWARE\VYR\CORVANE", else the kernel device. A test may install its own.
//
// Failures (a missing device or socket, a peer that does not answer in time,
// a broken frame) are never a hang and never silent: each sets the text of
// ipmiLastError() and is appended to the access log (log.h) when DebugMode is
// on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/export.h"

namespace host {

constexpr uint32_t kIpmiRequestDefault = 0x810C2004;  // IOCTL_IPMI_REQUEST
constexpr uint32_t kIpmiRequestModule0 = 0x810C3C44;  // IOCTL_IPMI_REQUEST_MODULE0
constexpr uint32_t kIpmiRequestModule1 = 0x810C3C48;  // IOCTL_IPMI_REQUEST_MODULE1

// Largest response an endpoint produces (3 header bytes + 252 data bytes).
constexpr size_t kIpmiMaxResponse = 255;

// Where a request goes: the BMC itself through the system interface (the
// default), or a controller on one of the BMC's IPMB channels (the Node
// Manager, for instance), bridged by the endpoint.
struct IpmiAddress {
    enum class Kind : uint8_t { SystemInterface, Ipmb };
    Kind kind = Kind::SystemInterface;
    uint8_t channel = 0;       // IPMB: channel number, 0 to 15
    uint8_t slaveAddress = 0;  // IPMB: the responder's slave address (8-bit form)
    uint8_t lun = 0;           // IPMB: the responder's LUN, 0 to 3

    static constexpr IpmiAddress systemInterface() { return {}; }
    static constexpr IpmiAddress ipmb(uint8_t channel, uint8_t slaveAddress, uint8_t lun)
    {
        return {Kind::Ipmb, channel, slaveAddress, lun};
    }
    constexpr bool isIpmb() const { return kind == Kind::Ipmb; }
};

// One opened path to the BMC (a device handle, a socket connection). A
// connection owns what it opened and is never copied.
class CORVANE_EXPORT IpmiConnection {
public:
    IpmiConnection() = default;
    IpmiConnection(const IpmiConnection&) = delete;
    IpmiConnection& operator=(const IpmiConnection&) = delete;
    virtual ~IpmiConnection() = default;

    // Sends one request to `address` and waits (bounded) for its response.
    // On success the response bytes are copied into `response`, at most
    // response.size() of them (a longer response is cut), and their count is
    // stored in `received`. False when nothing usable came back: the failure
    // has been logged with ipmiLastError() set. After a time-out or a broken
    // frame a socket connection refuses further requests (a late answer
    // would be taken for the next one): open a new connection.
    //
    // For an IPMB address the LUN is the address's: the LUN bits of request
    // byte 0 must be equal to it. Only the kernel device carries IPMB
    // addresses (the kernel bridges them itself); the simulated BMC takes
    // the raw Send Message and Get Message instead and refuses them.
    virtual bool transact(uint32_t code, const IpmiAddress& address, std::span<const uint8_t> request,
                          std::span<uint8_t> response, size_t& received) = 0;
    // The same, to the system interface.
    bool transact(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> response,
                  size_t& received)
    {
        return transact(code, IpmiAddress::systemInterface(), request, response, received);
    }
};

class CORVANE_EXPORT IpmiEndpoint {
public:
    virtual ~IpmiEndpoint() = default;
    // Opens a connection; nullptr when the endpoint is missing or refuses
    // (logged). Never blocks without bound.
    virtual std::unique_ptr<IpmiConnection> open() = 0;
    // Readable description for log lines ("unix:/run/corvane-bmcsim.sock").
    virtual std::string describe() const = 0;
};

// Handler of an in-process endpoint: fills `response` (the full response
// bytes) and returns true, or returns false for "no answer".
using IpmiHandler =
    std::function<bool(uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response)>;

class CORVANE_EXPORT InProcessEndpoint final : public IpmiEndpoint {
public:
    explicit InProcessEndpoint(IpmiHandler handler);
    std::unique_ptr<IpmiConnection> open() override;
    std::string describe() const override;
    // While unavailable, open() fails as a missing device does.
    void setAvailable(bool available);

private:
    IpmiHandler handler_;
    bool available_ = true;
};

class CORVANE_EXPORT UnixSocketEndpoint final : public IpmiEndpoint {
public:
    // timeoutMs bounds the connect and each response wait.
    explicit UnixSocketEndpoint(std::string socketPath, uint32_t timeoutMs = 5000);
    std::unique_ptr<IpmiConnection> open() override;
    std::string describe() const override;

private:
    std::string path_;
    uint32_t timeoutMs_;
};

// The system calls the kernel device needs, so that tests can put a fake
// device behind KernelIpmiEndpoint. The defaults call open/ioctl/poll/close;
// poll waits for POLLIN. Failures return -1 with errno set.
//
// One request: IPMICTL_SEND_COMMAND with a struct ipmi_req addressed to the
// system interface (IPMI_SYSTEM_INTERFACE_ADDR_TYPE, channel
// IPMI_BMC_CHANNEL, the request's LUN) or to an IPMB controller
// (IPMI_IPMB_ADDR_TYPE, channel, slave address, LUN) and a fresh msgid; then
// poll and IPMICTL_RECEIVE_MSG_TRUNC until the response with that msgid
// arrives or the time-out ends. Other messages, among them the late response
// of an earlier request, are dropped. The response is rebuilt as the
// request's byte 0, the command, then the received data, which begins with
// the completion code.
class CORVANE_EXPORT IpmiDeviceOps {
public:
    virtual ~IpmiDeviceOps() = default;
    virtual int open(const char* path, int flags);
    virtual int ioctl(int fd, unsigned long request, void* arg);
    virtual int poll(int fd, int timeoutMs);  // >0 readable, 0 time-out, <0 error
    virtual int close(int fd);
};

class KernelDevices;

// The kernel's IPMI device.
//
// Descriptors: each device path is opened on first use and kept open for the
// life of the endpoint (the process's endpoint lives as long as the process):
// on Linux an open and close costs far more than a request, because closing
// destroys the kernel's IPMI user. The codes that map to one path share its
// descriptor. A request that fails after reaching the device (an ioctl error,
// no response in time) closes the descriptor, so that the next attempt opens
// the device again. Requests on one endpoint are carried one at a time.
//
// Bridging: the kernel refuses Send Message (netfn 0x06 command 0x34) and Get
// Message (0x06/0x33) on the system interface, since it keeps the sequence
// numbers of bridged messages itself. The endpoint therefore answers them as
// the BMC would and carries the bridged request over the kernel's own
// facility:
//  - Send Message: the frame (channel; responder address, netfn/LUN,
//    checksum 1; requester address, sequence/LUN, command, data, checksum 2)
//    is checked strictly (completion code 0xC7 for a short frame, 0xCC for a
//    bad checksum, a channel byte with tracking or other upper bits set, or a
//    bridged response netfn); the inner request goes to the IPMB address of
//    the frame and its response is awaited (the kernel answers one itself,
//    0xC3 for instance, when the controller does not). The Send Message is
//    answered with completion code 0 and the response is kept for Get
//    Message. A channel the kernel does not bridge to is answered 0xCC.
//  - Get Message: the oldest kept response in the layout the BMC gives it:
//    channel, the response's netfn/LUN, checksum, responder address,
//    sequence/LUN (the frame's sequence with the responder's LUN), command,
//    completion code, data, checksum; 0x80 when none is kept.
//  - Get Message Flags and Clear Message Flags are answered here, never
//    sent: the kernel's driver owns the BMC's message flags. Bit 0 (receive
//    message available) tells whether a response is kept; clearing it drops
//    the kept responses.
// The kept responses belong to the device path (one BMC each).
class CORVANE_EXPORT KernelIpmiEndpoint final : public IpmiEndpoint {
public:
    struct Paths {
        std::string defaultDevice;  // for kIpmiRequestDefault
        std::string module0;        // for kIpmiRequestModule0
        std::string module1;        // for kIpmiRequestModule1
    };
    // Empty paths: the first of /dev/ipmi0, /dev/ipmi/0, /dev/ipmidev/0 that
    // exists serves every code (a single-BMC server), unless the registry
    // values "IpmiDeviceModule0"/"IpmiDeviceModule1" name module devices
    // (read by the first open()). open() opens every distinct device not yet
    // open and fails only when none is open; a request for a device that is
    // not open tries to open it again and fails when it does not open.
    // timeoutMs bounds each response wait; a bridged request's wait is longer
    // by kBridgeAllowanceMs.
    explicit KernelIpmiEndpoint(Paths paths = {}, uint32_t timeoutMs = 5000,
                                std::shared_ptr<IpmiDeviceOps> ops = nullptr);
    ~KernelIpmiEndpoint() override;
    KernelIpmiEndpoint(const KernelIpmiEndpoint&) = delete;
    KernelIpmiEndpoint& operator=(const KernelIpmiEndpoint&) = delete;
    std::unique_ptr<IpmiConnection> open() override;
    std::string describe() const override;

    // The kernel retries a bridged request on its own (by default five tries
    // a second apart, counted on a one-second tick) before it answers 0xC3.
    static constexpr uint32_t kBridgeAllowanceMs = 10000;
    // Bridged requests are sent with one try of this long (no kernel
    // retries): the command core tries again itself.
    static constexpr unsigned kBridgeTryMs = 1000;

private:
    Paths paths_;
    std::shared_ptr<KernelDevices> devices_;
};

// Builds the endpoint named by a setting: "unix:PATH", a device path
// (absolute), or "" for the kernel device found by KernelIpmiEndpoint. Any
// other text gives an endpoint whose open() fails with a clear error.
CORVANE_EXPORT std::unique_ptr<IpmiEndpoint> makeIpmiEndpoint(const std::string& setting);

// The configured setting: CORVANE_IPMI_ENDPOINT when set and not empty,
// else the registry value "IpmiEndpoint", else "" (the kernel device).
// Read anew on every call.
CORVANE_EXPORT std::string ipmiEndpointSetting();

// The process's endpoint (configuration read once, on first use).
CORVANE_EXPORT IpmiEndpoint& ipmiEndpoint();
// Installs an endpoint for tests (not owned). nullptr returns to
// configuration, which is then read again on the next use.
CORVANE_EXPORT void setIpmiEndpoint(IpmiEndpoint* endpoint);

// The text of the last endpoint failure of the process ("" when none yet).
CORVANE_EXPORT std::string ipmiLastError();

// Wire format of the simulated BMC's socket (both directions little-endian):
//   request:  u32 length of what follows, u32 code, request bytes
//   response: u32 length of what follows, u8 status (0 answered, 1 no answer),
//             response bytes
constexpr uint8_t kSocketAnswered = 0;
constexpr uint8_t kSocketNoAnswer = 1;
constexpr size_t kSocketMaxFrame = 4096;

}  // namespace host
