// getOsVersion: the operating system's name.
//
// The Windows name table (major, minor, product type, the R2 metric) is kept
// for a Windows-style version source; on Linux no such source exists and the
// name is the distribution's name and version from os-release.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/boundary.h"
#include "host/system_info.h"
#include "verscope/verscope.h"
#include "verscope_internal.h"

namespace verscope {

namespace {

// The unspecified-failure code logged where the Linux stand-in has no code of
// its own.
constexpr unsigned long kQueryFailed = 0x80004005UL;

// The log line of a failed step of the product-type query.
const char* productTypeErrorLine(int code)
{
    switch (code) {
    case -10:
        return "[ERROR] CoCreateInstance() : %lx";
    case -11:
        return "[ERROR] ConnectServer() : %lx";
    case -12:
        return "[ERROR] GetObject() : %lx";
    case -13:
        return "[ERROR] ExecQuery() : %lx";
    default:
        return "[ERROR] GetProductType() : %lx";
    }
}

int productTypeOf(OsVersionSource& source)
{
    const int type = source.productType();
    if (type < 0) {
        accessLog(productTypeErrorLine(type), kQueryFailed);
    }
    return type;
}

void logOtherRow(const OsVersionInfo& info, int productType)
{
    accessLog("major : %d minor : %d ProductType : %d", static_cast<int>(info.major),
              static_cast<int>(info.minor), productType);
}

}  // namespace

void setOsVersionSource(OsVersionSource* source)
{
    verscopeState().versionSource = source;
}

std::string windowsOsName(const OsVersionInfo& info, OsVersionSource& source)
{
    if (info.major == 5) {
        if (info.minor == 0) {
            return "Windows 2000";
        }
        if (info.minor == 1) {
            return "Windows XP";
        }
        const int type = productTypeOf(source);
        if (info.minor == 2) {
            if (type == kProductWorkstation) {
                return "Windows XP";
            }
            return source.serverR2Metric() != 0 ? "Windows Server 2003 R2" : "Windows Server 2003";
        }
        logOtherRow(info, type);
        return type == kProductWorkstation ? "Windows" : "Windows Server";
    }
    const int type = productTypeOf(source);
    const bool workstation = type == kProductWorkstation;
    if (info.major == 6 && info.minor == 0) {
        return workstation ? "Windows Vista" : "Windows Server 2008";
    }
    if (info.major == 6 && info.minor == 1) {
        return workstation ? "Windows 7" : "Windows Server 2008 R2";
    }
    logOtherRow(info, type);
    return workstation ? "Windows" : "Windows Server";
}

}  // namespace verscope

using namespace verscope;

extern "C" int32_t getOsVersion(char* buffer, uint32_t capacity)
try {
    if (buffer == nullptr || capacity == 0) {
        return -2;
    }
    try {
        std::string text;
        if (verscopeState().versionSource != nullptr) {
            const auto info = verscopeState().versionSource->versionInfo();
            if (!info) {
                return -1;
            }
            // "%s %s": the name, a blank and the service-pack text.
            text = windowsOsName(*info, *verscopeState().versionSource) + " " + info->servicePack;
        } else {
            const auto name = host::systemInfo().osName();
            if (!name || name->empty()) {
                return -1;
            }
            text = *name;
        }
        if (text.size() >= capacity) {
            return -3;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return 0;
    } catch (...) {
        return -1;
    }
}
CORVANE_BOUNDARY(-1)
