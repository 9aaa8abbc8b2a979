#pragma once
// The small vendor devices of the original platform:
//  - the SMBIOS device: present when DMI data of the BIOS exist; its query
//    gives the BIOS information record, with the BIOS version text at offset
//    84 of the out record;
//  - the LED controller of the two-module series: not present on Linux;
//  - the watchdog: Set Watchdog Timer and Reset Watchdog Timer sent through
//    the IPMI endpoint; the device "exists" when the endpoint opens.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/export.h"

namespace host {

constexpr size_t kSmbiosBiosVersionOffset = 84;

// The SMBIOS device "opens" when the host's DMI data tell the BIOS version
// (systemInfo().dmiField("bios_version")).
CORVANE_EXPORT bool smbiosDeviceOpens();

// Fills `out` (zeroed first) from DMI data (systemInfo().dmiField
// ("bios_version")): the text at kSmbiosBiosVersionOffset, cut to the record
// and always terminated; `returned` = out.size(). False (returned 0) when no
// BIOS version is known or the record ends before the offset.
CORVANE_EXPORT bool smbiosQuery(std::span<uint8_t> out, size_t& returned);

// The LED controller: always missing here.
CORVANE_EXPORT bool ledControllerPresent();

// What one watchdog request did, in the terms of the device call it stands
// for: its result, the bytes that came back after the command byte (the
// completion code and any data; 0 when nothing came back), the error number
// of a failure (EIO: the request failed, whether on the way or at the BMC)
// and what went wrong, for the log.
struct WatchdogCall {
    bool ok = false;
    uint32_t bytesReturned = 0;
    int error = 0;
    std::string failure;  // empty on success
};

class CORVANE_EXPORT WatchdogDevice {
public:
    // nullptr when the IPMI endpoint does not open (ipmiLastError() says why).
    static std::unique_ptr<WatchdogDevice> open();
    virtual ~WatchdogDevice() = default;
    // Sends Set Watchdog Timer (netfn 0x06, command 0x24) with the six bytes.
    // Both requests fail on a transport failure, a short response or a
    // non-zero completion code.
    virtual WatchdogCall setTimer(std::span<const uint8_t, 6> data) = 0;
    // Sends Reset Watchdog Timer (netfn 0x06, command 0x22).
    virtual WatchdogCall resetTimer() = 0;
};

}  // namespace host
