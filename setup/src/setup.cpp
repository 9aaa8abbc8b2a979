// The installer action library: watchdog presence and hexadecimal texts.
//
// The watchdog of this system is driven through the IPMI endpoint (Set and
// Reset Watchdog Timer), so the watchdog "device" is that endpoint, chosen as
// the system chooses it: CORVANE_IPMI_ENDPOINT, else the registry store's
// "IpmiEndpoint", else the first kernel IPMI device that exists. The store's
// reader and that choice are compiled in from the host layer's sources; the
// library links nothing of the system.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "corvane_setup/setup.h"
#include "host/boundary.h"
#include "host/ipmi_endpoint.h"

namespace {

// The kernel's IPMI device paths, in the order the system looks for them.
constexpr const char* kKernelDevices[] = {"/dev/ipmi0", "/dev/ipmi/0", "/dev/ipmidev/0"};

// The device exists. Nothing is opened: the installer asks for no access
// rights, so a device that the installer could not read or write still
// counts. A folder is no device.
bool deviceExists(const char* path)
{
    struct stat status {};
    return ::stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}

// Someone listens on the simulated BMC's socket. A socket file left behind by
// a daemon that has gone is no device, so existence alone does not do here.
bool socketAnswers(std::string_view path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool endpointExists()
{
    const std::string setting = host::ipmiEndpointSetting();
    if (setting.empty()) {
        for (const char* device : kKernelDevices) {
            if (deviceExists(device)) {
                return true;
            }
        }
        return false;
    }
    constexpr std::string_view unixPrefix = "unix:";
    if (std::string_view(setting).substr(0, unixPrefix.size()) == unixPrefix) {
        return socketAnswers(std::string_view(setting).substr(unixPrefix.size()));
    }
    // Anything but an absolute device path is no endpoint the system can use.
    return setting.front() == '/' && deviceExists(setting.c_str());
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

extern "C" int32_t CheckWDTDriver(void)
try {
    return endpointExists() ? 1 : 0;
}
CORVANE_BOUNDARY(0)

extern "C" uint32_t HexStrToLong(const char* text)
try {
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The prefix counts only when a digit follows it ("0xg" reads as 0).
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigit(p[2]) >= 0) {
        p += 2;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (int digit = hexDigit(*p); digit >= 0; digit = hexDigit(*++p)) {
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFULL) {
            overflow = true;
            value = 0xFFFFFFFFULL;  // the result is fixed; read on to the end
        }
    }
    if (overflow) {
        return 0xFFFFFFFFU;
    }
    const auto result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0U - result) : result;
}
CORVANE_BOUNDARY(-1)
