/*
 * Reports facts about the host: DMI fields and the operating system's name read from files under a
 * configurable root, whether the process runs as root, a locale id taken from the environment, and
 * the build version. LinuxSystemInfo keeps a root folder and a DMI folder and builds every path
 * through joinPath. systemInfo hands out the source installed through setSystemInfo, or else a
 * default built once for this host. A mutex guards the installed pointer, which is not owned, so
 * an installed source has to outlive its use. isAdministrator checks an atomic override before
 * asking geteuid.
 */
#include "host/system_info.h"
#include "host/version.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace host {

namespace {

// Reads a small text file whole; nullopt when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path, size_t limit = 64 * 1024)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The buffer starts at the limit and is cut to gcount, so a longer file is read only up to
    // limit bytes; end of file sets no badbit, so a short file still succeeds.
    std::string content(limit, '\0');
    in.read(content.data(), static_cast<std::streamsize>(limit));
    if (in.bad())
        return std::nullopt;
    content.resize(static_cast<size_t>(in.gcount()));
    return content;
}

std::string trimmed(std::string s)
{
    // Trailing space, tab, CR and LF are stripped, but leading only space and tab; an all-blank
    // text ends up empty, since npos erases from 0.
    size_t end = s.find_last_not_of(" \t\r\n");
    s.erase(end == std::string::npos ? 0 : end + 1);
    size_t begin = s.find_first_not_of(" \t");
    s.erase(0, begin == std::string::npos ? s.size() : begin);
    return s;
}

// The value of an os-release assignment: quotes removed, backslash escapes
// of double-quoted values resolved.
std::string osReleaseValue(std::string_view raw)
{
    // Single-quoted values are kept verbatim; in double-quoted ones a backslash keeps the next
    // character, so "a\"b" gives a"b, and a trailing lone backslash is kept.
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return std::string(raw.substr(1, raw.size() - 2));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        std::string out;
        std::string_view inner = raw.substr(1, raw.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size())
                ++i;
            out.push_back(inner[i]);
        }
        return out;
    }
    return std::string(raw);
}

SystemInfoSource* installedSource = nullptr;
std::mutex sourceMutex;

std::atomic<int> adminOverride{-1};  // -1 none, 0 no, 1 yes

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(std::string root) : root_(std::move(root))
{
    // With root "/" this gives "/sys/class/dmi/id".
    dmiFolder_ = joinPath(root_, "sys/class/dmi/id");
}

LinuxSystemInfo::LinuxSystemInfo(std::string root, std::string dmiFolder)
    : root_(std::move(root)), dmiFolder_(std::move(dmiFolder))
{}

LinuxSystemInfo LinuxSystemInfo::forThisHost()
{
    // A non-empty value of this variable replaces the DMI folder, and the root stays "/".
    const char* standIn = std::getenv(kDmiFolderVariable);
    if (standIn && *standIn)
        return LinuxSystemInfo("/", standIn);
    return LinuxSystemInfo("/");
}

std::optional<std::string> LinuxSystemInfo::dmiField(const std::string& field)
{
    // The field must name one entry directly inside the DMI folder; a value that is empty after
    // trimming counts as absent.
    if (field.empty() || field.find('/') != std::string::npos || field == "." || field == "..")
        return std::nullopt;
    auto content = readSmallFile(joinPath(dmiFolder_, field), 4096);
    if (!content)
        return std::nullopt;
    std::string value = trimmed(*content);
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> LinuxSystemInfo::osName()
{
    auto content = readSmallFile(joinPath(root_, "etc/os-release"));
    if (!content)
        content = readSmallFile(joinPath(root_, "usr/lib/os-release"));
    if (!content)
        return std::nullopt;
    std::string pretty, name, version;
    std::istringstream lines(*content);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The key is the text before the first '='; a later duplicate key overwrites an earlier
        // one.
        std::string key = line.substr(0, eq);
        std::string value = osReleaseValue(std::string_view(line).substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    if (name.empty())
        return std::nullopt;
    // PRETTY_NAME wins; otherwise NAME="Foo" and VERSION="2" give "Foo 2".
    return version.empty() ? name : name + " " + version;
}

SystemInfoSource& systemInfo()
{
    // Built once, on first call, from the environment at that moment.
    static LinuxSystemInfo defaultSource = LinuxSystemInfo::forThisHost();
    std::lock_guard<std::mutex> lock(sourceMutex);
    return installedSource ? *installedSource : defaultSource;
}

void setSystemInfo(SystemInfoSource* source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    installedSource = source;
}

bool isAdministrator()
{
    int forced = adminOverride.load();
    if (forced >= 0)
        return forced == 1;
    return ::geteuid() == 0;
}

void setAdministratorOverride(std::optional<bool> isAdmin)
{
    adminOverride.store(isAdmin ? (*isAdmin ? 1 : 0) : -1);
}

uint32_t userLcid()
{
    // The first non-empty variable decides: LC_MESSAGES="C" with LANG="ja_JP" gives 0x0409.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return (value[0] == 'j' && value[1] == 'a') ? 0x0411 : 0x0409;
        }
    }
    return 0x0409;
}

const char* fileVersion()
{
    return CORVANE_VERSION;
}

std::string joinPath(const std::string& a, const std::string& b)
{
    // One slash joins the parts: ("/", "etc/x") gives "/etc/x" and ("a/", "/b") gives "a/b".
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    return a + "/" + b;
}

}  // namespace host
