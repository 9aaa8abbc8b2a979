// getBiosVersion, getProductName, getSerialNumber.
//
// The firmware's properties come from the host's DMI data (the stand-in for
// the Win32_BIOS and Win32_ComputerSystemProduct classes): "SMBIOSBIOSVersion"
// is bios_version, "Name" is product_name, "SerialNumber" is product_serial.
// The BIOS version is asked of the SMBIOS record first.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "host/boundary.h"
#include "host/system_info.h"
#include "portico/portico.h"
#include "verscope/verscope.h"
#include "verscope_internal.h"

namespace verscope {

namespace {

// The unspecified-failure code logged where the Linux stand-in has no code of
// its own (a missing or unreadable DMI field).
constexpr unsigned long kQueryFailed = 0x80004005UL;

SmbiosQuery& smbiosQueryHook()
{
    return verscopeState().smbiosQuery;
}

int runSmbiosQuery(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned)
{
    if (smbiosQueryHook()) {
        return smbiosQueryHook()(in, out, returned);
    }
    return smbiosAccess(IOCTL_SMBIOS_QUERY, in.data(), static_cast<uint32_t>(in.size()), out.data(),
                        static_cast<uint32_t>(out.size()), &returned);
}

struct PropertyInfo {
    const char* dmiField;
    int errorCode;
    const char* errorLine;
};

PropertyInfo infoOf(Property property)
{
    switch (property) {
    case Property::BiosVersion:
        return {"bios_version", kErrBiosVersion, "[ERROR] GetBiosVersion() : %lx"};
    case Property::ProductName:
        return {"product_name", kErrProductName, "[ERROR] GetSystemProductName() : %lx"};
    case Property::SerialNumber:
        break;
    }
    return {"product_serial", kErrSerialNumber, "[ERROR] getSerialNumber() : %lx"};
}

// Copies at most capacity - 1 characters of text and terminates.
void copyTerminated(char* buffer, uint32_t capacity, std::string_view text)
{
    const size_t length = std::min<size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace

void setSmbiosQuery(SmbiosQuery query)
{
    smbiosQueryHook() = std::move(query);
}

int queryProperty(Property property, char* buffer, uint32_t capacity)
{
    const PropertyInfo info = infoOf(property);
    const auto value = host::systemInfo().dmiField(info.dmiField);
    if (!value) {
        accessLog("== wbem_object->Get() error!! ==");
        accessLog(info.errorLine, kQueryFailed);
        return info.errorCode;
    }
    std::memset(buffer, 0, capacity);
    std::string_view text = *value;
    if (property == Property::BiosVersion) {
        // Only the part after the first "BIOS Version " (a text without it
        // is taken whole).
        constexpr std::string_view marker = "BIOS Version ";
        const size_t at = text.find(marker);
        if (at != std::string_view::npos) {
            text.remove_prefix(at + marker.size());
        }
    }
    copyTerminated(buffer, capacity, text);
    accessLog("== while() end!! ==");
    return 0;
}

}  // namespace verscope

using namespace verscope;

extern "C" int32_t getBiosVersion(char* buffer, uint32_t capacity)
try {
    if (buffer == nullptr || capacity == 0) {
        return -2;
    }
    try {
        std::array<uint8_t, kSmbiosRecordSize> in{};
        std::array<uint8_t, kSmbiosRecordSize> out{};
        uint32_t returned = 0;
        if (runSmbiosQuery(in, out, returned) == 0) {
            // The text at offset 84 of the record, bounded by the record and
            // always terminated in the caller's buffer.
            const auto* text = reinterpret_cast<const char*>(out.data() + kSmbiosBiosVersionOffset);
            const size_t length = strnlen(text, out.size() - kSmbiosBiosVersionOffset);
            copyTerminated(buffer, capacity, std::string_view(text, length));
            return 0;
        }
        if (queryProperty(Property::BiosVersion, buffer, capacity) != 0) {
            accessLog("== getWin32_BIOS () errort!! ==");
            return -1;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t getProductName(char* buffer, uint32_t capacity)
try {
    try {
        accessLog("== getProductName() start!! ==");
        if (buffer == nullptr) {
            accessLog("== getGUID() para_error1 end!! ==");
            return -1;
        }
        if (capacity == 0) {
            accessLog("== getGUID() para_error2 end!! ==");
            return -1;
        }
        int result = queryProperty(Property::ProductName, buffer, capacity);
        if (result == 0) {
            accessLog("== getWin32_ComputerSystemProduct () success end!! ==");
        } else {
            accessLog("== getWin32_ComputerSystemProduct () Retry out!! ==");
            result = -1;
        }
        accessLog("== getProductName() end!! ==");
        return result;
    } catch (...) {
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t getSerialNumber(char* buffer, uint32_t capacity)
try {
    try {
        accessLog("== getSerialNumber() start!! ==");
        if (buffer == nullptr) {
            accessLog("== getSerialNumber() para_error1 end!! ==");
            return -1;
        }
        if (capacity == 0) {
            accessLog("== getSerialNumber() para_error2 end!! ==");
            return -1;
        }
        int result = queryProperty(Property::SerialNumber, buffer, capacity);
        if (result == 0) {
            accessLog("== getWin32_BIOS () success end!! ==");
        } else {
            accessLog("== getWin32_BIOS () Retry out!! ==");
            result = -1;
        }
        accessLog("== getSerialNumber() end!! ==");
        return result;
    } catch (...) {
        return -1;
    }
}
CORVANE_BOUNDARY(-1)
