// ipmi-requests: what one IPMI request costs at each layer, through the
// configured endpoint (CORVANE_IPMI_ENDPOINT, else the registry store's
// "IpmiEndpoint", else the kernel device). A benchmark, not a test.
//
//   ipmi-requests [--requests N] [--ipmitool PATH] [--log FILE]
//
// Every figure is Get Device ID (netfn 0x06, command 0x01) sent N times
// (default 200) after one unmeasured request, in three rounds taken in turn,
// the best round in microseconds per request:
//   device      the bare kernel device round trip on a kept-open descriptor
//               (IPMICTL_SEND_COMMAND, poll, IPMICTL_RECEIVE_MSG_TRUNC);
//               only when the endpoint is a kernel device
//   connection  the endpoint's own connection kept open (IpmiConnection)
//   transport   the transport's ipmiAccess, as every request of the core
//               reaches it
//   core        the command core's request: the machine-wide lock, retries
//               and the core log (to FILE, default the installation's
//               logs/BMC_Access.txt; the transport's access lines when the
//               registry's DebugMode is "1")
//   core-nolog  the same with the core log turned off (with a log only)
//   ipmitool    with --ipmitool: "ipmitool -I open exec" running the same N
//               requests in one process (start-up included), kernel device only
// then each figure's ratio to the first one and the core's to ipmitool's.
// Exits non-zero when a request fails: a figure of failed requests means nothing.
#include <fcntl.h>
#include <linux/ipmi.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_internal.h"
#include "command/response.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "host/ipmi_endpoint.h"
#include "host/process.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "portico/portico.h"

namespace {

constexpr uint8_t kGetDeviceId[2] = {0x06 << 2, 0x01};
constexpr int kWaitMs = 5000;
constexpr int kRounds = 3;

// One layer measured: a request function, or a whole run (ipmitool) that
// sends `count` requests and answers its own time in seconds (< 0: failed).
struct Layer {
    std::string name;
    std::string what;
    std::function<bool()> request;
    std::function<double(int count)> run;
    std::function<void()> before = [] {};  // around each round of this layer
    std::function<void()> after = [] {};
    double microseconds = 0;  // per request, the best round
};

double elapsedSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `count` requests of one layer (after one unmeasured request); seconds, or
// < 0 at the first failure.
double timeLayer(const Layer& layer, int count)
{
    if (layer.run)
        return layer.run(count);
    if (!layer.request()) {
        std::fprintf(stderr, "ipmi-requests: %s: the first request failed\n", layer.name.c_str());
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!layer.request()) {
            std::fprintf(stderr, "ipmi-requests: %s: request %d failed\n", layer.name.c_str(), i + 1);
            return -1;
        }
    }
    return elapsedSince(start);
}

// A successful Get Device ID answer: completion code 0 and the 11 data bytes.
bool answered(const uint8_t* response, size_t length)
{
    return length >= 3 + 11 && response[2] == 0x00;
}

// One request on the kernel device, the way a program talks to it directly.
class BareDevice {
public:
    explicit BareDevice(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~BareDevice()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool opened() const { return fd_ >= 0; }

    bool getDeviceId()
    {
        ipmi_system_interface_addr address{};
        address.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
        address.channel = IPMI_BMC_CHANNEL;
        ipmi_req req{};
        req.addr = reinterpret_cast<unsigned char*>(&address);
        req.addr_len = sizeof address;
        req.msgid = ++msgid_;
        req.msg.netfn = kGetDeviceId[0] >> 2;
        req.msg.cmd = kGetDeviceId[1];
        if (::ioctl(fd_, IPMICTL_SEND_COMMAND, &req) < 0)
            return false;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, kWaitMs) <= 0)
                return false;
            ipmi_addr from{};
            std::array<uint8_t, IPMI_MAX_MSG_LENGTH> data{};
            ipmi_recv recv{};
            recv.addr = reinterpret_cast<unsigned char*>(&from);
            recv.addr_len = sizeof from;
            recv.msg.data = data.data();
            recv.msg.data_len = data.size();
            if (::ioctl(fd_, IPMICTL_RECEIVE_MSG_TRUNC, &recv) < 0)
                return false;
            if (recv.recv_type == IPMI_RESPONSE_RECV_TYPE && recv.msgid == req.msgid)
                return recv.msg.data_len >= 12 && data[0] == 0x00;
        }
    }

private:
    int fd_;
    long msgid_ = 0;
};

// ipmitool running `count` Get Device ID requests from one command file, in
// one process; seconds, or < 0 when it failed.
double runIpmitool(const std::string& ipmitool, int count)
{
    char file[] = "/tmp/ipmi-requests-XXXXXX";
    const int fd = ::mkstemp(file);
    if (fd < 0)
        return -1;
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "raw 0x06 0x01\n";
    const bool written = ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    ::close(fd);
    double seconds = -1;
    if (written) {
        // Its answers and remarks go to /dev/null, not between our lines.
        std::fflush(stdout);
        std::fflush(stderr);
        const int savedOut = ::dup(STDOUT_FILENO);
        const int savedErr = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (savedOut >= 0 && savedErr >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0 &&
            ::dup2(null, STDERR_FILENO) >= 0) {
            const auto start = std::chrono::steady_clock::now();
            const host::ProcessResult result = host::runProcess({ipmitool, "-I", "open", "exec", file});
            const double taken = elapsedSince(start);
            ::dup2(savedOut, STDOUT_FILENO);
            ::dup2(savedErr, STDERR_FILENO);
            if (result.started && result.exitStatus == 0)
                seconds = taken;
            else
                std::fprintf(stderr, "ipmi-requests: %s failed (exit status %d)\n", ipmitool.c_str(),
                             result.exitStatus);
        }
        for (int descriptor : {null, savedOut, savedErr})
            if (descriptor >= 0)
                ::close(descriptor);
    }
    ::unlink(file);
    return seconds;
}

// The default core log: the installation folder's logs/BMC_Access.txt.
std::string defaultLogPath()
{
    auto folder = host::registry().readString(host::kCorvaneKey, "PathName");
    if (!folder || folder->empty())
        return {};
    return host::joinPath(host::joinPath(*folder, "logs"), "BMC_Access.txt");
}

const Layer* find(const std::vector<Layer>& layers, std::string_view name)
{
    for (const Layer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 200;
    std::string ipmitool;
    std::string logPath = defaultLogPath();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--requests" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--ipmitool" && i + 1 < argc) {
            ipmitool = argv[++i];
        } else if (arg == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: ipmi-requests [--requests N] [--ipmitool PATH] [--log FILE]\n");
            return 2;
        }
    }
    if (count < 1 || count > 1000000) {
        std::fprintf(stderr, "ipmi-requests: --requests takes 1 to 1000000\n");
        return 2;
    }
    if (!logPath.empty() && setLogFilePath(logPath.c_str()) != 0) {
        std::fprintf(stderr, "ipmi-requests: log path refused: %s\n", logPath.c_str());
        return 2;
    }

    const std::string endpoint = host::ipmiEndpoint().describe();
    const bool kernelDevice = !endpoint.empty() && endpoint.front() == '/';
    const auto debugMode = host::registry().readString(host::kCorvaneKey, "DebugMode");
    std::printf("Endpoint: %s; %d requests per figure; core log: %s; DebugMode: %s\n", endpoint.c_str(),
                count, logPath.empty() ? "(none)" : logPath.c_str(),
                debugMode ? debugMode->c_str() : "(unset)");
    // As the program starts: identification, which also turns the core's request dump on.
    if (initializeCorvane(0) == CORVANE_KIND_NO_BMC) {
        std::fprintf(stderr, "ipmi-requests: no BMC answered on %s (%s)\n", endpoint.c_str(),
                     host::ipmiLastError().c_str());
        return 1;
    }

    std::vector<Layer> layers;
    std::unique_ptr<BareDevice> device;
    if (kernelDevice) {
        device = std::make_unique<BareDevice>(endpoint);
        if (!device->opened()) {
            std::fprintf(stderr, "ipmi-requests: %s cannot be opened: %s\n", endpoint.c_str(),
                         std::strerror(errno));
            return 1;
        }
        layers.push_back({"device",
                          "kernel device round trip on a kept-open descriptor",
                          [&] { return device->getDeviceId(); },
                          {}});
    }
    std::unique_ptr<host::IpmiConnection> connection = host::ipmiEndpoint().open();
    if (!connection) {
        std::fprintf(stderr, "ipmi-requests: %s: %s\n", endpoint.c_str(), host::ipmiLastError().c_str());
        return 1;
    }
    layers.push_back({"connection",
                      "endpoint connection kept open (IpmiConnection::transact)",
                      [&] {
                          std::array<uint8_t, host::kIpmiMaxResponse> response{};
                          size_t received = 0;
                          return connection->transact(host::kIpmiRequestDefault, kGetDeviceId, response,
                                                      received) &&
                                 answered(response.data(), received);
                      },
                      {}});
    layers.push_back({"transport",
                      "transport ipmiAccess",
                      [] {
                          std::array<uint8_t, host::kIpmiMaxResponse> response{};
                          uint32_t received = 0;
                          return ipmiAccess(IOCTL_IPMI_REQUEST, kGetDeviceId, sizeof kGetDeviceId,
                                            response.data(), response.size(), &received) == 0 &&
                                 answered(response.data(), received);
                      },
                      {}});
    const auto coreRequest = [] {
        corvane::Response response;
        return corvane::sendRequest(kGetDeviceId, response) == 0 && response.data(11).has_value();
    };
    layers.push_back({"core", "command core request (lock, retries, log)", coreRequest, {}});
    if (!logPath.empty()) {
        // The same without the log file: what the log costs, apart from the lock.
        Layer unlogged{"core-nolog", "command core request without its log file", coreRequest, {}};
        unlogged.before = [] { setLogFilePath(""); };
        unlogged.after = [&logPath] { setLogFilePath(logPath.c_str()); };
        layers.push_back(std::move(unlogged));
    }
    if (!ipmitool.empty() && kernelDevice)
        layers.push_back({"ipmitool",
                          "ipmitool -I open exec FILE (" + std::to_string(count) +
                              " lines, one process, start-up included)",
                          {},
                          [&](int n) { return runIpmitool(ipmitool, n); }});
    else if (!ipmitool.empty())
        std::printf("(ipmitool left out: it talks to the kernel device only)\n");

    // Rounds taken in turn, so that a slow moment of the machine does not
    // fall on one layer only; each figure is its best round.
    for (int round = 0; round < kRounds; ++round) {
        for (Layer& layer : layers) {
            layer.before();
            const double seconds = timeLayer(layer, count);
            layer.after();
            if (seconds < 0)
                return 1;
            const double perRequest = seconds * 1e6 / count;
            if (round == 0 || perRequest < layer.microseconds)
                layer.microseconds = perRequest;
        }
    }

    const Layer& base = layers.front();
    std::printf("%-11s %12s %10s  %s\n", "figure", "us/request", "ratio", "what");
    for (const Layer& layer : layers)
        std::printf("%-11s %12.1f %9.2fx  %s\n", layer.name.c_str(), layer.microseconds,
                    layer.microseconds / base.microseconds, layer.what.c_str());
    const Layer* core = find(layers, "core");
    const Layer* tool = find(layers, "ipmitool");
    if (core && tool)
        std::printf("core / ipmitool: %.2f\n", core->microseconds / tool->microseconds);
    return 0;
}
