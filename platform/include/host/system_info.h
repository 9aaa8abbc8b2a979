#pragma once
// Facts about the host: DMI data, the operating system's name, whether the
// user is an administrator, the user's locale, the program's version.
// Each has a Linux source and can be replaced by a test double.
#include <cstdint>
#include <optional>
#include <string>

#include "host/export.h"

namespace host {

class CORVANE_EXPORT SystemInfoSource {
public:
    virtual ~SystemInfoSource() = default;
    // DMI fields of /sys/class/dmi/id (bios_version, product_name, product_serial).
    virtual std::optional<std::string> dmiField(const std::string& field) = 0;
    // "NAME VERSION" of /etc/os-release (PRETTY_NAME when present).
    virtual std::optional<std::string> osName() = 0;
};

// The environment variable naming a stand-in DMI folder, laid out like
// /sys/class/dmi/id, for demos on machines without DMI data.
inline constexpr const char* kDmiFolderVariable = "CORVANE_DMI_DIR";

// Reads below a root folder ("/" in production, a temporary folder in tests).
class CORVANE_EXPORT LinuxSystemInfo final : public SystemInfoSource {
public:
    explicit LinuxSystemInfo(std::string root = "/");
    // DMI fields from `dmiFolder` instead of ROOT/sys/class/dmi/id.
    LinuxSystemInfo(std::string root, std::string dmiFolder);
    // This host's source: the root "/", with the DMI folder named by
    // CORVANE_DMI_DIR when that is set and not empty.
    static LinuxSystemInfo forThisHost();

    std::optional<std::string> dmiField(const std::string& field) override;
    std::optional<std::string> osName() override;

private:
    std::string root_;
    std::string dmiFolder_;
};

CORVANE_EXPORT SystemInfoSource& systemInfo();
CORVANE_EXPORT void setSystemInfo(SystemInfoSource* source);  // nullptr: Linux

// Administrator: effective user id 0, unless a test overrides it.
CORVANE_EXPORT bool isAdministrator();
CORVANE_EXPORT void setAdministratorOverride(std::optional<bool> isAdmin);

// 0x0411 when the first non-empty of LC_ALL, LC_MESSAGES, LANG starts with
// "ja", else 0x0409.
CORVANE_EXPORT uint32_t userLcid();

// The product version compiled in ("1.0.0").
CORVANE_EXPORT const char* fileVersion();

// Joins with '/', without doubling it.
CORVANE_EXPORT std::string joinPath(const std::string& a, const std::string& b);

}  // namespace host
