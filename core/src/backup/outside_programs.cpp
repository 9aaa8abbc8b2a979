// The outside programs of a backup: corvzip and corvunz pack and unpack the
// staging folder, the site scripts "backup_bios.sh" and "restore_bios.sh"
// save and restore the BIOS NVRAM image. Each is started through the host
// layer with an argument vector (no shell reads a path), bounded in time,
// and its exit status decides its outcome.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "backup/backup_internal.h"
#include "command/command_internal.h"
#include "corvane/backup.h"
#include "corvane/command.h"
#include "host/boundary.h"
#include "host/process.h"

namespace corvane::backup {
namespace {

constexpr const char* kPacker = "corvzip";
constexpr const char* kUnpacker = "corvunz";
// corvunz's exit status when a member asked for is not in the archive.
constexpr int kUnpackerMissingMember = 3;
constexpr const char* kVersionFile = "version";
// The marker keeps the first line of "version" up to this many characters.
constexpr size_t kVersionLineMax = 127;
constexpr const char* kShell = "/bin/sh";
constexpr const char* kBiosBackupScript = "backup_bios.sh";
constexpr const char* kBiosRestoreScript = "restore_bios.sh";
constexpr const char* kBiosImage = "biosnvram.bin";
// The archive is packed under this suffix and renamed when complete.
constexpr const char* kPartSuffix = ".part";

std::atomic<uint32_t> g_process_timeout_ms{host::kProcessTimeoutMs};

// The program and its arguments as one line for the log.
std::string commandLine(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty())
            line += ' ';
        const bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

// The archive's path made absolute: the packer runs in the staging folder,
// where a relative path would name another file.
std::optional<std::string> archiveLocation(const char* archivePath)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(archivePath, ec);
    if (ec) {
        writeLogf("execute_zip", __LINE__, "cannot resolve archive path : %s", archivePath);
        return std::nullopt;
    }
    std::string path = absolute.string();
    if (path.size() + std::strlen(kPartSuffix) + 1 > kProgramPathSize) {
        writeLogf("execute_zip", __LINE__, "path too long : %s", path.c_str());
        return std::nullopt;
    }
    return path;
}

// The first line of the tool folder's "version", at most 127 characters
// with its line end; empty when it cannot be read.
std::string versionLine(const char* toolDir)
{
    const std::optional<std::string> path =
        joinPath("make_corvane_zip", toolDir, kVersionFile, kProgramPathSize);
    std::string text;
    if (!path || readWholeFile(*path, 64 * 1024, text) != ReadResult::Read) {
        writeLogf("make_corvane_zip", __LINE__, "Failed to open version file (%s)",
                  path ? path->c_str() : toolDir);
        return {};
    }
    const size_t end = text.find('\n');
    text.resize(std::min(end == std::string::npos ? text.size() : end + 1, kVersionLineMax));
    return text;
}

// The marker that makes an archive a backup archive of this system.
int make_corvane_zip(const char* toolDir, const std::string& staging)
{
    const std::optional<std::string> path = joinPath(__func__, staging, kMarkerName, kFilePathSize);
    if (!path)
        return -1;
    const std::string version = versionLine(toolDir);
    char head[32];
    std::snprintf(head, sizeof head, "%d\n%d %d\n", 0, isBmcActive(0) + 1, isBmcActive(1) + 1);
    const std::string marker = head + version + " WIN";
    if (writeFileAtomically(*path, marker) != WriteResult::Written) {
        CORE_LOG("Failed to open _corvane_zip file (%s)", path->c_str());
        return -1;
    }
    return 0;
}

int pack(const char* toolDir, const char* archivePath)
{
    const std::optional<std::string> staging = stagingFolder(toolDir);
    if (!staging || make_corvane_zip(toolDir, *staging) != 0)
        return -1;
    const std::optional<FileList> files = listBackupFiles(*staging);
    if (!files) {
        writeLogf("execute_zip", __LINE__, "cannot list folder(%d) : %s", errno, staging->c_str());
        return -1;
    }
    if (files->overLimit) {
        // An archive that silently leaves a file out is no backup.
        writeLogf("execute_zip", __LINE__, "Failed to execute zip command");
        return -1;
    }
    const std::optional<std::string> program = joinPath("execute_zip", toolDir, kPacker, kProgramPathSize);
    const std::optional<std::string> archive = archiveLocation(archivePath);
    if (!program || !archive)
        return -1;
    const std::string part = *archive + kPartSuffix;
    std::vector<std::string> argv = {*program, "-o", part, kMarkerName};
    argv.insert(argv.end(), files->names.begin(), files->names.end());
    if (execute_process(argv, *staging) != 0) {
        removeIfPresent(part);
        writeLogf("execute_zip", __LINE__, "Failed to execute zip command");
        return -1;
    }
    if (::chmod(part.c_str(), 0600) != 0 || ::rename(part.c_str(), archive->c_str()) != 0) {
        writeLogf("execute_zip", __LINE__, "cannot put the archive in place(%d) : %s", errno,
                  archive->c_str());
        removeIfPresent(part);
        return -1;
    }
    return 0;
}

int unpack(const char* toolDir, const char* archivePath)
{
    const std::optional<std::string> staging = stagingFolder(toolDir);
    if (!staging)
        return -1;
    const std::optional<std::string> program = joinPath("execute_zip", toolDir, kUnpacker, kProgramPathSize);
    const std::optional<std::string> archive = archiveLocation(archivePath);
    const std::optional<std::string> marker = joinPath("execute_zip", *staging, kMarkerName, kFilePathSize);
    if (!program || !archive || !marker)
        return -1;
    // A marker left from an earlier run must not vouch for this archive.
    if (!removeIfPresent(*marker)) {
        writeLogf("execute_zip", __LINE__, "cannot remove old marker(%d) : %s", errno, marker->c_str());
        return -1;
    }
    int status = -1;
    if (execute_process({*program, "-x", "-o", *archive, kMarkerName}, *staging, &status) != 0 &&
        status != kUnpackerMissingMember) {
        writeLogf("execute_zip", __LINE__, "Failed to unzip _corvane_zip");
        return -1;
    }
    std::string text;
    if (readWholeFile(*marker, kMaxFileSize, text) != ReadResult::Read) {
        writeLogf("execute_zip", __LINE__, "_corvane_zip is none : %s", marker->c_str());
        return CORVANE_ZIP_NOT_A_BACKUP;
    }
    if (execute_process({*program, "-x", "-o", *archive}, *staging) != 0) {
        writeLogf("execute_zip", __LINE__, "Failed to execute unzip command");
        return -1;
    }
    return 0;
}

// The BIOS script `script` of the tool folder run by /bin/sh on `folder`.
int runBiosScript(const char* function, const char* toolDir, const char* script, const char* folder)
{
    const std::optional<std::string> path = joinPath(function, toolDir, script, kProgramPathSize);
    if (!path || execute_process({kShell, *path, folder}, toolDir) != 0) {
        writeLogf(function, __LINE__, "Failed to execute dbg command");
        return -1;
    }
    return 0;
}

}  // namespace

void setProcessTimeoutMs(uint32_t ms)
{
    g_process_timeout_ms = ms == 0 ? host::kProcessTimeoutMs : ms;
}

int execute_process(const std::vector<std::string>& argv, const std::string& workDir, int* exitStatus)
{
    if (exitStatus)
        *exitStatus = -1;
    const std::string line = commandLine(argv);
    writeLogf(__func__, __LINE__, "Execute Process : %s", line.c_str());
    const uint32_t timeoutMs = g_process_timeout_ms;
    const host::ProcessResult result = host::runProcess(argv, workDir, timeoutMs);
    if (!result.started) {
        writeLogf(__func__, __LINE__, "Failed to Create Process(%d)", result.error);
        return -1;
    }
    if (result.timedOut) {
        writeLogf(__func__, __LINE__, "Process did not end within %u ms and was stopped : %s", timeoutMs,
                  line.c_str());
        return -1;
    }
    if (result.exitStatus < 0) {
        writeLogf(__func__, __LINE__, "WaitForSingleObject error");
        return -1;
    }
    if (exitStatus)
        *exitStatus = result.exitStatus;
    if (result.exitStatus != 0) {
        // 128 + N: ended on signal N.
        writeLogf(__func__, __LINE__, "Process ended with status %d : %s", result.exitStatus, line.c_str());
        return -1;
    }
    return 0;
}

}  // namespace corvane::backup

using namespace corvane;
using namespace corvane::backup;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t execute_zip(const char* toolDir, const char* archivePath, int32_t mode)
try {
    CORE_LOG_BANNER();
    if (mode != CORVANE_ZIP_PACK && mode != CORVANE_ZIP_UNPACK)
        return 0;
    if (!toolDir || !*toolDir || !archivePath || !*archivePath) {
        CORE_LOG("execute_zip invalid argument");
        return -1;
    }
    return mode == CORVANE_ZIP_PACK ? pack(toolDir, archivePath) : unpack(toolDir, archivePath);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t execute_bios_backup(const char* toolDir, const char* outputFolder)
try {
    CORE_LOG_BANNER();
    if (!toolDir || !*toolDir || !outputFolder || !*outputFolder) {
        CORE_LOG("execute_bios_backup invalid argument");
        return -1;
    }
    const std::optional<std::string> image = joinPath(__func__, outputFolder, kBiosImage, kFilePathSize);
    if (!image)
        return -1;
    // An image left from before must not pass for the script's work.
    if (!removeIfPresent(*image)) {
        CORE_LOG("cannot remove old image(%d) : %s", errno, image->c_str());
        return -1;
    }
    if (runBiosScript(__func__, toolDir, kBiosBackupScript, outputFolder) != 0)
        return -1;
    const int fd = ::open(image->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat st {};
    const bool usable = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!usable) {
        CORE_LOG("Failed to open(%s)", image->c_str());
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t execute_bios_restore(const char* toolDir, const char* inputFolder)
try {
    CORE_LOG_BANNER();
    if (!toolDir || !*toolDir || !inputFolder || !*inputFolder) {
        CORE_LOG("execute_bios_restore invalid argument");
        return -1;
    }
    return runBiosScript(__func__, toolDir, kBiosRestoreScript, inputFolder);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
