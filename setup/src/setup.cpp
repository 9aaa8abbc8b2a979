// The installer action library: watchdog presence and hexadecimal texts.
//
// The watchdog of this system is driven through the IPMI endpoint (Set and
// Reset Watchdog Timer), so the watchdog "device" exists when that endpoint
// opens: the endpoint named by CORVANE_IPMI_ENDPOINT ("unix:PATH" for the
// simulated BMC's socket, or a device path), else the first kernel IPMI device
// that opens. Plain POSIX calls only: the library links nothing of the system.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "corvane_setup/setup.h"

namespace {

constexpr const char* kKernelDevices[] = {"/dev/ipmi0", "/dev/ipmi/0", "/dev/ipmidev/0"};

// The device opens for reading and writing, without blocking on it.
bool deviceOpens(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Someone listens on the socket.
bool socketOpens(std::string_view path)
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
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool endpointOpens()
{
    const char* configured = std::getenv("CORVANE_IPMI_ENDPOINT");
    if (configured != nullptr && configured[0] != '\0') {
        const std::string_view spec = configured;
        constexpr std::string_view unixPrefix = "unix:";
        if (spec.substr(0, unixPrefix.size()) == unixPrefix) {
            return socketOpens(spec.substr(unixPrefix.size()));
        }
        return deviceOpens(configured);
    }
    for (const char* device : kKernelDevices) {
        if (deviceOpens(device)) {
            return true;
        }
    }
    return false;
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

} // namespace

extern "C" int32_t CheckWDTDriver(void)
{
    return endpointOpens() ? 1 : 0;
}

extern "C" uint32_t HexStrToLong(const char* text)
{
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
