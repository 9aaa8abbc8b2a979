#pragma once
// Internals of Verscope (not exported): the version source behind the
// operating-system name table, the SMBIOS query seam, the property query and
// the access log.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace verscope {

// ---- operating-system version -------------------------------------------

// What the Windows version information tells: major and minor version and the
// service-pack text ("Service Pack 2", or empty).
struct OsVersionInfo {
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string servicePack;
};

// Product types of the operating system.
constexpr int kProductWorkstation = 1;
constexpr int kProductDomainController = 2;
constexpr int kProductServer = 3;

// A source of Windows-style version facts. The Linux build has none: the
// distribution's name from os-release is the name. Tests install a fake to
// exercise the name table.
class OsVersionSource {
public:
    virtual ~OsVersionSource() = default;
    // nullopt when the version information is not available.
    virtual std::optional<OsVersionInfo> versionInfo() = 0;
    // 1 workstation, 2 domain controller, 3 server, or a negative step code
    // (-10 .. -16) when the query failed.
    virtual int productType() = 0;
    // The SM_SERVERR2 system metric: non-zero on the R2 release.
    virtual int serverR2Metric() = 0;
};

// Installs a version source (not owned); nullptr returns to os-release.
void setOsVersionSource(OsVersionSource* source);

// The name of the table for a version, asking the source for the product
// type and the R2 metric only where the table needs them.
std::string windowsOsName(const OsVersionInfo& info, OsVersionSource& source);

// ---- SMBIOS -------------------------------------------------------------

constexpr uint32_t kSmbiosRecordSize = 343;
constexpr size_t kSmbiosBiosVersionOffset = 84;

// One SMBIOS query: in and out records, returned length; the transport's
// result (0 success).
using SmbiosQuery =
    std::function<int(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned)>;
// Installs a query for tests; an empty function returns to the transport.
void setSmbiosQuery(SmbiosQuery query);

// ---- property query -----------------------------------------------------

enum class Property { BiosVersion, ProductName, SerialNumber };

// Step codes of a failed property read.
constexpr int kErrBiosVersion = -14;
constexpr int kErrProductName = -15;
constexpr int kErrProductType = -16;
constexpr int kErrSerialNumber = -17;

// Reads the property from the host's firmware data and copies it into the
// buffer (zeroed first): the BIOS version after its first "BIOS Version ",
// cut to capacity - 1 and terminated; the others at most capacity - 1
// characters. 0, or the property's step code (logged).
int queryProperty(Property property, char* buffer, uint32_t capacity);

// ---- access log ---------------------------------------------------------

// One line of the access log, only when "DebugMode" was "1" when the library
// was loaded (or at the last reloadAccessLog, which tests call).
void reloadAccessLog();
void accessLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- process-wide state ----------------------------------------------------

// Everything Verscope keeps between calls, in one place: the access log's
// file (empty while the log is off) and the two test seams.
struct VerscopeState {
    std::string accessLogPath;
    OsVersionSource* versionSource = nullptr;  // not owned; nullptr: os-release
    SmbiosQuery smbiosQuery;                   // empty: the host's SMBIOS access
};
VerscopeState& verscopeState();
// Forgets the seams and reads the access log settings again (tests).
void resetVerscopeState();

}  // namespace verscope
