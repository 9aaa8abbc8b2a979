// "bmc_other.dat": the BMC settings that live outside the configuration
// sections (PEF on or off, the boot device of the next start, the two agent
// addresses), saved as one line and written back to every active module.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backup/backup_internal.h"
#include "command/command_internal.h"
#include "corvane/backup.h"
#include "corvane/command.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"

namespace corvane::backup {
namespace {

// Both execute_other_bmc_backup and execute_other_bmc_restore join this name onto the caller's
// folder, so the two read and write the same file.
constexpr const char* kOtherFile = "bmc_other.dat";
// The line is read up to this many characters.
constexpr size_t kLineMax = 127;

// The fields of the line: the parts between spaces.
std::vector<std::string> fieldsOf(const std::string& line)
{
    // Only the space character separates fields. Any other character, a line end included, stays
    // part of its field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        // A field is kept only when it is not empty, so runs of spaces add nothing: "1  3" gives
        // {"1", "3"}.
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        // This steps past the space. On the last field end equals the size, so start becomes size
        // + 1 and the loop ends.
        start = end + 1;
    }
    return fields;
}

bool isHexAddress(const std::string& field)
{
    // An address is exactly eight hex digits in either case, two per byte. The unsigned char cast
    // keeps std::isxdigit from receiving a negative value.
    if (field.size() != 8)
        return false;
    for (char c : field) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The field must already have passed isHexAddress, so every two-character slice parses. For
// example, "C0A80001" gives {0xC0, 0xA8, 0x00, 0x01}.
void addressOf(const std::string& field, uint8_t address[4])
{
    for (size_t i = 0; i < 4; ++i)
        address[i] = static_cast<uint8_t>(std::stoul(field.substr(2 * i, 2), nullptr, 16));
}

// The values are held in the form the setters take: pefEnable already inverted from the file's
// digit, bootDevice 0 to 7, and the two agent addresses in byte order.
struct OtherSettings {
    uint8_t pefEnable = 0;
    int32_t bootDevice = 0;
    uint8_t agent[2][4] = {};
};

// Checks the fields in order; the first that fails is logged. 0 / -1.
int parseLine(const std::string& line, OtherSettings& out)
{
    // Messages carry execute_other_bmc_restore's name, since the line is parsed on its behalf.
    const std::vector<std::string> fields = fieldsOf(line);
    const char* const function = "execute_other_bmc_restore";
    if (fields.empty()) {
        writeLogf(function, __LINE__, "No PEF setting");
        return -1;
    }
    if (fields[0] != "0" && fields[0] != "1") {
        writeLogf(function, __LINE__, "Invalid PEF setting(%s)", fields[0].c_str());
        return -1;
    }
    if (fields.size() < 2) {
        writeLogf(function, __LINE__, "No Boot setting");
        return -1;
    }
    // The boot device must be a single digit '0' to '7', so "07" and "8" both fail.
    if (fields[1].size() != 1 || fields[1][0] < '0' || fields[1][0] > '7') {
        writeLogf(function, __LINE__, "Invalid Boot setting(%s)", fields[1].c_str());
        return -1;
    }
    // Fields 2 and 3 are checked in that order. Any fields after the fourth are ignored.
    for (int n = 0; n < 2; ++n) {
        const size_t index = 2 + static_cast<size_t>(n);
        if (fields.size() <= index) {
            writeLogf(function, __LINE__, "No Agent(%d) IP Addr", n);
            return -1;
        }
        if (!isHexAddress(fields[index])) {
            writeLogf(function, __LINE__, "Invalid Agent(%d) IP Addr(%s)", n, fields[index].c_str());
            return -1;
        }
    }
    // The file keeps getPEF_Enable's answer (0 enabled); setPEF_Enable takes
    // 1 to enable.
    out.pefEnable = fields[0] == "0" ? 1 : 0;
    // The digit is turned into its number, for example '5' - '0' = 5.
    out.bootDevice = fields[1][0] - '0';
    addressOf(fields[2], out.agent[0]);
    addressOf(fields[3], out.agent[1]);
    return 0;
}

// The settings on the selected module, stopping at the first failure.
int32_t restoreOnModule(const OtherSettings& settings, int32_t module)
{
    const char* const function = "execute_other_bmc_restore";
    // module is used only in the messages; the setters act on whichever module setBmcModule
    // selected before. The writes go PEF, then boot device, then agents. A failure returns the
    // setter's code and skips the later writes: a boot failure leaves PEF written and the agents
    // untouched.
    int32_t result = setPEF_Enable(settings.pefEnable);
    if (result != 0) {
        writeLogf(function, __LINE__, "Failed to restore PEF setting(%d)", module);
        return result;
    }
    result = setBoot_Device(settings.bootDevice);
    if (result != 0) {
        writeLogf(function, __LINE__, "Failed to restore Boot setting(%d)", module);
        return result;
    }
    result = setNvram_AgentIp(settings.agent[0], settings.agent[1]);
    if (result != 0)
        writeLogf(function, __LINE__, "Failed to restore Agent IP Addr(%d)", module);
    return result;
}

}  // namespace
}  // namespace corvane::backup

using namespace corvane;
using namespace corvane::backup;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t execute_other_bmc_backup(const char* folder)
try {
    CORE_LOG_BANNER();
    if (!folder) {
        CORE_LOG("execute_other_bmc_backup invalid argument");
        return -1;
    }
    // Each value is saved as its getter returns it. The PEF answer is stored uninverted and
    // parseLine inverts it on restore.
    const int32_t pef = getPEF_Enable();
    if (pef == -1) {
        CORE_LOG("Failed to get PEF setting");
        return -1;
    }
    const int32_t boot = getBoot_Device();
    if (boot == -1) {
        CORE_LOG("Failed to get Boot Device");
        return -1;
    }
    uint8_t first[4] = {};
    uint8_t second[4] = {};
    if (getNvram_AgentIp(first, second) == -1) {
        CORE_LOG("Failed to get Agent IP Address");
        return -1;
    }
    // When the joined path does not fit, nothing is written.
    const std::optional<std::string> path = joinPath(__func__, folder, kOtherFile, kFilePathSize);
    if (!path)
        return -1;
    char line[64];
    // For example, pef 0, boot 3 and agents C0A80001 and C0A80002 give "0 3 C0A80001 C0A80002", 21
    // characters with no line end.
    const int length =
        std::snprintf(line, sizeof line, "%d %d %02X%02X%02X%02X %02X%02X%02X%02X", pef, boot, first[0],
                      first[1], first[2], first[3], second[0], second[1], second[2], second[3]);
    // Any result other than Written is reported as a failure to open.
    if (writeFileAtomically(*path, std::span<const char>(line, static_cast<size_t>(length))) !=
        WriteResult::Written) {
        CORE_LOG("Failed to open(%s)", path->c_str());
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t execute_other_bmc_restore(const char* folder)
try {
    CORE_LOG_BANNER();
    // The failed-module report is reset before anything can fail. Every module that fails
    // afterwards overwrites it, so the last failing module is the one reported.
    setErrorBmcMod(-1);
    if (!folder) {
        CORE_LOG("execute_other_bmc_restore invalid argument");
        return -1;
    }
    const std::optional<std::string> path = joinPath(__func__, folder, kOtherFile, kFilePathSize);
    if (!path)
        return -1;
    std::string text;
    const ReadResult read = readWholeFile(*path, kMaxFileSize, text);
    // TooLarge is not treated as a failure; the text read is cut down to its first line below.
    if (read != ReadResult::Read && read != ReadResult::TooLarge) {
        CORE_LOG("Failed to open(%s)", path->c_str());
        return -1;
    }
    // The first line, at most 127 characters with its line end.
    const size_t end = text.find('\n');
    // A line end is kept, as end + 1. A 200-character text with no line end is cut to 127
    // characters.
    text.resize(std::min(end == std::string::npos ? text.size() : end + 1, kLineMax));
    OtherSettings settings;
    if (parseLine(text, settings) != 0)
        return -1;

    // error keeps the latest nonzero result, and last keeps the result of the most recent module
    // tried.
    int32_t error = 0;
    int32_t last = 0;
    bool written = false;
    for (int32_t module = 0; module < 2; ++module) {
        // A module whose isBmcActive answer is -1 is skipped.
        if (isBmcActive(module) == -1)
            continue;
        written = true;
        // This selects the target of every setter inside restoreOnModule. clearBmcModule after the
        // loop drops the selection.
        setBmcModule(module);
        last = restoreOnModule(settings, module);
        if (last != 0) {
            error = last;
            setErrorBmcMod(module);
        }
    }
    clearBmcModule();
    if (!written) {
        // Nothing reached a BMC: not a success.
        CORE_LOG("no CPU/IO module is active");
        return -1;
    }
    // When any module failed, its code is returned even if a later module succeeded. Otherwise
    // last is 0.
    return error != 0 ? error : last;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
