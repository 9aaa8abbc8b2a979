// Backing up and restoring the seven section documents: each one moved
// whole between the BMC (the configuration transfer) and its file of the
// backup folder, reported file by file in the caller's lists.
#include <array>
#include <cstdlib>
#include <cstring>

#include "backup/backup_internal.h"
#include "command/command_internal.h"
#include "corvane/backup.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "host/clock.h"
#include "sections/section_document.h"

namespace corvane::backup {
namespace {

struct SectionFile {
    const char* file;
    uint8_t section;
    int32_t notice;  // index of the configuration-written notice; -1 for none
};

// The order of BackupRequest.skip.
constexpr std::array<SectionFile, CORVANE_BACKUP_SECTIONS> kSectionFiles = {{
    {"useraccount.json", SECTION_USERACCOUNTCONFIG, NOTICE_USERACCOUNT},
    {"network.json", SECTION_NETWORKCONFIG, NOTICE_NETWORK},
    {"alert.json", SECTION_ALERTCONFIG, NOTICE_ALERT},
    {"operation.json", SECTION_OPERATIONCONFIG, NOTICE_OPERATION},
    {"eco.json", SECTION_ECOCONFIG, -1},
    {"basic.json", SECTION_BASICCONFIG, NOTICE_BASIC},
    {"battery.json", SECTION_BATTERYCONFIG, -1},
}};

// The BMC takes this long to apply one section before the next arrives.
constexpr uint32_t kRestorePauseMs = 2000;

bool isNetwork(const SectionFile& row)
{
    return row.section == SECTION_NETWORKCONFIG;
}

// Saves one section into `path`; 0 / -1.
int backupSection(const SectionFile& row, const std::string& path)
{
    // The document holds passwords: it is wiped before it is freed.
    char* received = nullptr;
    const int32_t fetched = getBmcBackupData(row.section, &received);
    const ReceivedText document(received);
    if (fetched != 0) {
        writeLogf("execute_backup", __LINE__, "getBmcBackupData error(%s) : %d", row.file, fetched);
        return -1;
    }
    const size_t length = std::strlen(document.get());
    return write_backupData(document.get(), path.c_str(), static_cast<int32_t>(length), 0);
}

// The two-module series: "network.json" goes to the module the caller
// selected (network settings are per module) and its failure is recorded
// against that module; every other section goes to each active module and
// the selection is cleared. The notice follows the writes.
int restoreOnModules(const SectionFile& row, const char* document)
{
    int result = 0;
    if (isNetwork(row)) {
        result = setBmcBackupData(row.section, document);
        if (result != 0) {
            const int32_t module = targetBmcModule();
            if (module == 0 || module == 1)
                setErrorBmcMod(module);
            else
                writeLogf("execute_restore", __LINE__, "network.json failed without a module selected");
        }
    } else {
        bool written = false;
        for (int32_t module = 0; module < 2; ++module) {
            if (isBmcActive(module) == -1)
                continue;
            written = true;
            setBmcModule(module);
            const int32_t status = setBmcBackupData(row.section, document);
            if (status != 0) {
                writeLogf("execute_restore", __LINE__, "setBmcBackupData error(%s) module %d : %d", row.file,
                          module, status);
                setErrorBmcMod(module);
                result = status;
            }
        }
        clearBmcModule();
        if (!written) {
            // Nothing reached the BMC: not a success.
            writeLogf("execute_restore", __LINE__, "no CPU/IO module is active : %s", row.file);
            result = -1;
        }
    }
    if (row.notice >= 0)
        setCorvaneFlag(row.notice);
    return result;
}

}  // namespace
}  // namespace corvane::backup

using namespace corvane;
using namespace corvane::backup;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT void execute_backup(const BackupRequest* request, char* errorList, char* successList)
try {
    CORE_LOG_BANNER();
    if (!request) {
        CORE_LOG("execute_backup invalid argument");
        return;
    }
    const std::optional<std::string_view> dir = fieldText(request->dir, sizeof request->dir);
    if (!dir)
        CORE_LOG("backup folder is not terminated within %zu bytes", sizeof request->dir);
    for (size_t i = 0; i < kSectionFiles.size(); ++i) {
        if (request->skip[i] != 0)
            continue;
        const SectionFile& row = kSectionFiles[i];
        const std::optional<std::string> path =
            dir ? joinPath(__func__, *dir, row.file, kSectionPathSize) : std::nullopt;
        const int result = path ? backupSection(row, *path) : -1;
        appendToList(result == 0 ? successList : errorList, row.file);
    }
    if (getDeviceKind() == CORVANE_KIND_DYAD || !dir)
        return;
    const std::optional<std::string_view> ini = fieldText(request->iniPath, sizeof request->iniPath);
    if (ini && !ini->empty())
        rewritePathMemory(__func__, std::string(*ini), kBackupKey, kRestoreKey, *dir, true);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void execute_restore(const BackupRequest* request, char* errorList, char* invalidList,
                                    char* successList)
try {
    CORE_LOG_BANNER();
    if (!request) {
        CORE_LOG("execute_restore invalid argument");
        return;
    }
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    if (dyad)
        setErrorBmcMod(-1);
    const std::optional<std::string_view> dir = fieldText(request->dir, sizeof request->dir);
    if (!dir)
        CORE_LOG("restore folder is not terminated within %zu bytes", sizeof request->dir);
    for (size_t i = 0; i < kSectionFiles.size(); ++i) {
        if (request->skip[i] != 0)
            continue;
        const SectionFile& row = kSectionFiles[i];
        // Each file has a result of its own: a module that failed an earlier
        // file does not make this one fail.
        int result = -1;
        bool invalid = false;
        const std::optional<std::string> path =
            dir ? joinPath(__func__, *dir, row.file, kSectionPathSize) : std::nullopt;
        char* read = nullptr;
        const bool readOk = path && read_backupData(&read, path->c_str()) == 0;
        // The document holds passwords: it is wiped before it is freed.
        const ReceivedText text(read);
        const char* document = text.get();
        if (readOk && document) {
            if (check_backupData(row.section, document) != 0) {
                invalid = true;
                appendToList(invalidList, row.file);
            } else if (dyad) {
                result = restoreOnModules(row, document);
            } else {
                result = setBmcBackupData(row.section, document);
                if (result != 0)
                    CORE_LOG("setBmcBackupData error(%s) : %d", row.file, result);
            }
        }
        if (!invalid)
            appendToList(result == 0 ? successList : errorList, row.file);
        host::clock().sleepMs(kRestorePauseMs);
    }
    if (dyad || !dir)
        return;
    const std::optional<std::string_view> ini = fieldText(request->iniPath, sizeof request->iniPath);
    if (ini && !ini->empty())
        rewritePathMemory(__func__, std::string(*ini), kRestoreKey, kBackupKey, *dir, false);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXTERN_C_END
