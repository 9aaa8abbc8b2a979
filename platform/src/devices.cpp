/*
 * Serves the host's firmware devices. The BIOS version comes from the DMI data of systemInfo() in
 * place of an SMBIOS query, no LED controller is ever reported, and the watchdog is driven by IPMI
 * commands. WatchdogDevice::open takes one connection from the process's endpoint, and the
 * watchdog keeps it for all later calls.
 */
#include "host/devices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/ipmi_endpoint.h"
#include "host/system_info.h"

namespace host {

bool smbiosDeviceOpens()
{
    return systemInfo().dmiField("bios_version").has_value();
}

bool smbiosQuery(std::span<uint8_t> out, size_t& returned)
{
    returned = 0;
    std::fill(out.begin(), out.end(), uint8_t{0});
    // The version is written after kSmbiosBiosVersionOffset and needs at least one byte there for
    // its NUL, so a buffer no longer than the offset fails with nothing returned.
    if (out.size() <= kSmbiosBiosVersionOffset)
        return false;
    auto version = systemInfo().dmiField("bios_version");
    if (!version)
        return false;
    // Room for the text and its terminating NUL after the offset.
    const size_t room = out.size() - kSmbiosBiosVersionOffset - 1;
    // A longer version is cut to fit: a 40-byte buffer with an offset of 8 gives room 31, so 31
    // characters and the NUL.
    const size_t length = std::min(version->size(), room);
    std::memcpy(out.data() + kSmbiosBiosVersionOffset, version->data(), length);
    out[kSmbiosBiosVersionOffset + length] = 0;
    // The whole buffer counts as returned, its unused bytes zeroed by the fill above.
    returned = out.size();
    return true;
}

bool ledControllerPresent()
{
    return false;
}

namespace {

class IpmiWatchdog final : public WatchdogDevice {
public:
    explicit IpmiWatchdog(std::unique_ptr<IpmiConnection> connection) : connection_(std::move(connection)) {}

    WatchdogCall setTimer(std::span<const uint8_t, 6> data) override
    {
        // 0x18 is netfn 0x06 shifted left by two with LUN 0; the caller's six bytes follow the
        // command.
        std::array<uint8_t, 8> request{0x18, 0x24};  // netfn 0x06 (application), Set Watchdog Timer
        std::copy(data.begin(), data.end(), request.begin() + 2);
        return send(request);
    }

    WatchdogCall resetTimer() override
    {
        const std::array<uint8_t, 2> request{0x18, 0x22};  // Reset Watchdog Timer
        return send(request);
    }

private:
    // Success only when the BMC answered with completion code 0.
    WatchdogCall send(std::span<const uint8_t> request)
    {
        std::array<uint8_t, 32> response{};
        size_t received = 0;
        WatchdogCall call;
        if (!connection_->transact(kIpmiRequestDefault, request, response, received)) {
            call.error = EIO;
            call.failure = ipmiLastError();
            return call;
        }
        // Response: netfn/LUN, command, completion code, data.
        call.bytesReturned = received > 2 ? static_cast<uint32_t>(received - 2) : 0;
        char text[64];
        if (received < 3) {
            std::snprintf(text, sizeof text, "answer of %zu bytes without a completion code", received);
        } else if (response[2] != 0x00) {
            std::snprintf(text, sizeof text, "completion code %02X", response[2]);
        } else {
            call.ok = true;
            return call;
        }
        call.error = EIO;
        call.failure = text;
        return call;
    }

    std::unique_ptr<IpmiConnection> connection_;
};

}  // namespace

std::unique_ptr<WatchdogDevice> WatchdogDevice::open()
{
    auto connection = ipmiEndpoint().open();
    if (!connection)
        return nullptr;
    return std::make_unique<IpmiWatchdog>(std::move(connection));
}

}  // namespace host
