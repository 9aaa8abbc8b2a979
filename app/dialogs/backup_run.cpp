/*
 * Runs a backup or restore of the controller settings through the core engine and turns its result
 * into message boxes. backuprun::execute picks one of four runs. The standard runs pass one
 * request record to execute_backup or execute_restore. The two-module series runs FRU, BIOS, the
 * common BMC sections, the other BMC data and each reachable module's network settings in turn,
 * then packs (backup only) and records the folder. Every step only sets flags in one
 * BackupRunResult, which showOutcome reads later on the user-interface thread. runBackupRun
 * installs a job maker and the archive modes for the settings dialog, runs that dialog modally,
 * and then removes both again.
 */
#include "dialogs/backup_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "corvane/backup.h"
#include "corvane/command.h"
#include "corvane/fru.h"
#include "corvane/transfer.h"
#include "dialogs/backup_folders.h"
#include "dialogs/bmc_data_setting_dlg.h"
#include "host/system_info.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "settings/settings_state.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

// Indexed by BackupSectionIndex, so the entries must stay in the order of that enum and of
// BackupRequest.skip; backupSectionFile reads from here.
constexpr const char* kSectionFiles[kBackupSectionCount] = {"useraccount.json", "network.json", "alert.json",
                                                            "operation.json",   "eco.json",     "basic.json",
                                                            "battery.json"};
constexpr const char* kBiosImage = "biosnvram.bin";
constexpr const char* kNetworkFile = "network.json";
// Indexed by module number 0 or 1; the module network steps rename or copy the engine's
// "network.json" to or from these names.
constexpr const char* kModuleNetworkFiles[2] = {"network0.json", "network1.json"};

// The three lists of one execute_backup / execute_restore call.
struct EngineLists {
    // Each buffer is zero-filled, so a list the engine never wrote reads as empty (first byte
    // '\0'); sectionBackup, sectionRestore and keepLists all rely on that.
    char failed[CORVANE_BACKUP_LIST_SIZE] = {};
    char invalid[CORVANE_BACKUP_LIST_SIZE] = {};
    char success[CORVANE_BACKUP_LIST_SIZE] = {};
};

// A list of the engine ("\nuseraccount.json\nnetwork.json") on one log line.
std::string logLine(const char* list)
{
    std::string line;
    // Each newline becomes one space, except one with nothing before it, so
    // "\nuseraccount.json\nnetwork.json" gives "useraccount.json network.json".
    for (const char* c = list; *c != '\0'; ++c) {
        if (*c == '\n') {
            if (!line.empty()) {
                line += ' ';
            }
        } else {
            line += *c;
        }
    }
    return line;
}

// The engine's request for `folder` with the sections of `sections`. False
// when a path does not fit the record (the dialogs refuse such folders).
bool engineRequest(const std::string& folder, const std::string& iniPath,
                   const std::array<bool, kBackupSectionCount>& sections, BackupRequest& request)
{
    // Value-initialised so the char arrays start zeroed; the memcpy calls below copy no terminator
    // and depend on the zero bytes left after the text.
    request = BackupRequest{};
    // `>=` keeps one byte for the terminator: if dir were 260 bytes, a 259-character path would
    // fit and a 260-character one would be refused.
    if (folder.empty() || folder.size() >= sizeof(request.dir)) {
        APP_LOG("backup folder does not fit the request : %s", folder.c_str());
        return false;
    }
    std::memcpy(request.dir, folder.data(), folder.size());
    // A path-memory file that does not fit is left alone, not cut.
    if (iniPath.size() < sizeof(request.iniPath)) {
        std::memcpy(request.iniPath, iniPath.data(), iniPath.size());
    } else {
        APP_LOG("path of json_config.ini does not fit the request : %s", iniPath.c_str());
    }
    for (int i = 0; i < kBackupSectionCount; ++i) {
        // The engine's flag is inverted: a ticked section gives 0 (run it) and an unticked one
        // gives 1 (skip it).
        request.skip[i] = sections[static_cast<size_t>(i)] ? 0 : 1;
    }
    return true;
}

// Only the network section, for the per-module runs that save or apply one module's network
// settings.
std::array<bool, kBackupSectionCount> networkOnly()
{
    std::array<bool, kBackupSectionCount> sections{};
    sections[kSectionNetwork] = true;
    return sections;
}

// execute_backup of the sections; false when a file failed (or the request
// could not be made).
bool sectionBackup(const std::string& folder, const std::string& iniPath,
                   const std::array<bool, kBackupSectionCount>& sections, EngineLists& lists)
{
    BackupRequest request;
    if (!engineRequest(folder, iniPath, sections, request)) {
        return false;
    }
    execute_backup(&request, lists.failed, lists.success);
    // When the request could not be built, the lists stay empty, so the caller's log line shows no
    // file names.
    return lists.failed[0] == '\0';
}

bool sectionRestore(const std::string& folder, const std::string& iniPath,
                    const std::array<bool, kBackupSectionCount>& sections, EngineLists& lists)
{
    BackupRequest request;
    if (!engineRequest(folder, iniPath, sections, request)) {
        return false;
    }
    execute_restore(&request, lists.failed, lists.invalid, lists.success);
    // For a restore, an invalid file counts as a failure as well as a failed one.
    return lists.failed[0] == '\0' && lists.invalid[0] == '\0';
}

// The common run's lists into the result, with their log lines.
void keepLists(const EngineLists& lists, bool requestMade, BackupRunResult& result)
{
    // Each std::string takes the buffer up to its first '\0', so an unwritten list becomes an
    // empty string.
    result.failedList = lists.failed;
    result.invalidList = lists.invalid;
    result.successList = lists.success;
    // A request that could not be built is an error even though all three lists are empty.
    if (!requestMade || !result.failedList.empty()) {
        result.error = true;
    }
    if (!result.failedList.empty()) {
        APP_LOG("err_json(%s)", logLine(lists.failed).c_str());
    }
    if (!result.invalidList.empty()) {
        result.invalid = true;
        APP_LOG("invalid_json(%s)", logLine(lists.invalid).c_str());
    }
    if (!result.successList.empty()) {
        result.success = true;
        APP_LOG("success_json(%s)", logLine(lists.success).c_str());
    }
}

// Only status 0 counts as reachable; -1 or any other value skips the module.
bool moduleReachable(const BackupRunRequest& request, int module)
{
    return (module == 0 ? request.module0Status : request.module1Status) == 0;
}

// The assignment goes through the conditional's lvalue: module 0 sets module0Failed, and any other
// number sets module1Failed.
void setModuleFailed(BackupRunResult& result, int module)
{
    (module == 0 ? result.module0Failed : result.module1Failed) = true;
}

// --- standard platforms ------------------------------------------------------

BackupRunResult standardBackup(const BackupRunRequest& request)
{
    // A backup fills no invalid list, so result.invalid stays false here.
    BackupRunResult result;
    EngineLists lists;
    BackupRequest record;
    const bool made = engineRequest(request.folder, request.iniPath, request.sections, record);
    if (made) {
        execute_backup(&record, lists.failed, lists.success);
    }
    keepLists(lists, made, result);
    return result;
}

BackupRunResult standardRestore(const BackupRunRequest& request)
{
    BackupRunResult result;
    EngineLists lists;
    BackupRequest record;
    const bool made = engineRequest(request.folder, request.iniPath, request.sections, record);
    if (made) {
        execute_restore(&record, lists.failed, lists.invalid, lists.success);
    }
    keepLists(lists, made, result);
    return result;
}

// --- two-module series: backup -----------------------------------------------

void biosBackup(const BackupRunRequest& request, BackupRunResult& result)
{
    // An empty dbgDirectory means the BIOS tool's folder is unknown, so the tool is not started at
    // all.
    if (request.dbgDirectory.empty()) {
        APP_LOG("execute_bios_backup error(no BIOS tool folder).");
        result.biosFailed = true;
        return;
    }
    const std::string toolImage = host::joinPath(request.dbgDirectory, kBiosImage);
    if (execute_bios_backup(request.toolFolder.c_str(), host::joinPath(request.dbgDirectory, "").c_str()) !=
        0) {
        APP_LOG("execute_bios_backup error.");
        result.biosFailed = true;
        return;
    }
    // The tool writes the image into its own folder; moving it into the work folder makes it part
    // of the backup set. The non-zero code is logged as the system error.
    const int error = moveFile(toolImage, host::joinPath(request.folder, kBiosImage));
    if (error != 0) {
        APP_LOG("execute_bios_backup error(MoveFileEx error(GetLastError=%d)).", error);
        // The image may hold BIOS passwords: it does not stay behind in the
        // tool's folder.
        ::unlink(toolImage.c_str());
        result.biosFailed = true;
    }
}

// Module 0 and module 1 each save their own network settings as
// "network0.json" / "network1.json".
void moduleNetworkBackup(const BackupRunRequest& request, int module, BackupRunResult& result)
{
    EngineLists lists;
    // The module stays selected only for this one engine call and is cleared right after, so the
    // steps that follow address the common BMC again.
    setBmcModule(module);
    const bool saved = sectionBackup(request.folder, {}, networkOnly(), lists);
    clearBmcModule();
    if (!saved) {
        APP_LOG("err_json(%s)(CPU/IO module%d)", logLine(lists.failed).c_str(), module);
        setModuleFailed(result, module);
        return;
    }
    // The engine always writes "network.json"; renaming it to the module's name keeps the next
    // module's run from overwriting it.
    const std::string from = host::joinPath(request.folder, kNetworkFile);
    const std::string to = host::joinPath(request.folder, kModuleNetworkFiles[module]);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        APP_LOG("Failed to rename file(%s).", kModuleNetworkFiles[module]);
        setModuleFailed(result, module);
    }
}

// Order: FRU, BIOS, common BMC sections, other BMC data, each reachable module, packing, folder
// record. A failing step only sets its flag, so every later step still runs.
BackupRunResult dyadBackup(const BackupRunRequest& request)
{
    BackupRunResult result;
    const char* folder = request.folder.c_str();
    if (request.fru) {
        const int32_t fru = execute_fru_backup(folder);
        if (fru != 0) {
            APP_LOG("execute_fru_backup error(%d).", fru);
            result.fruFailed = true;
        }
    }
    if (request.bios) {
        biosBackup(request, result);
    }
    if (request.bmc) {
        EngineLists lists;
        BackupRequest record;
        const bool made = engineRequest(request.folder, {}, request.sections, record);
        if (made) {
            execute_backup(&record, lists.failed, lists.success);
        }
        keepLists(lists, made, result);
        if (execute_other_bmc_backup(folder) != 0) {
            APP_LOG("execute_other_bmc_backup error.");
            result.error = true;
        }
        for (int module = 0; module < 2; ++module) {
            if (moduleReachable(request, module)) {
                moduleNetworkBackup(request, module, result);
            }
        }
    }
    // Packing runs even after earlier failures; when it fails, dyadOutcome shows only the packing
    // message.
    if (execute_zip(request.toolFolder.c_str(), request.archivePath.c_str(), CORVANE_ZIP_PACK) != 0) {
        APP_LOG("execute_zip error.");
        result.compressFailed = true;
    }
    // The result of recording the folder is not checked and does not affect the outcome.
    write_bkup_rstr_config(request.toolFolder.c_str(), request.recordFolder.c_str(), CORVANE_PATH_BACKUP);
    return result;
}

// --- two-module series: restore ----------------------------------------------

void fruRestore(const BackupRunRequest& request, BackupRunResult& result)
{
    // 0 restores the UUID record as well.
    const int32_t fru = execute_fru_restore(request.folder.c_str(), request.includeUuid ? 0 : 1);
    // Two codes name one failed part each; any other non-zero code counts as both FRU and UUID
    // failing.
    switch (fru) {
    case 0:
        break;
    case CORVANE_FRU_UUID_FAILED:
        APP_LOG("execute_fru_restore error(UUID).");
        result.uuidFailed = true;
        break;
    case CORVANE_FRU_PRODUCT_FAILED:
        APP_LOG("execute_fru_restore error(FRU).");
        result.fruFailed = true;
        break;
    default:
        APP_LOG("execute_fru_restore error(FRU/UUID).");
        result.fruFailed = true;
        // A UUID that was not to be restored has not failed.
        result.uuidFailed = request.includeUuid;
        break;
    }
}

// The image goes to the BIOS tool's folder, the site script writes it back,
// and the copy is removed. A move that failed starts no script.
void biosRestore(const BackupRunRequest& request, BackupRunResult& result)
{
    if (request.dbgDirectory.empty()) {
        APP_LOG("execute_bios_restore error(no BIOS tool folder).");
        result.biosFailed = true;
        return;
    }
    const std::string toolImage = host::joinPath(request.dbgDirectory, kBiosImage);
    // The image is moved, not copied, out of the work folder into the tool's folder.
    const int error = moveFile(host::joinPath(request.folder, kBiosImage), toolImage);
    if (error != 0) {
        APP_LOG("execute_bios_restore error(MoveFileEx error(GetLastError=%d)).", error);
        result.biosFailed = true;
        return;
    }
    if (execute_bios_restore(request.toolFolder.c_str(), request.dbgDirectory.c_str()) != 0) {
        APP_LOG("execute_bios_restore error.");
        result.biosFailed = true;
    }
    ::unlink(toolImage.c_str());
}

// A module's own network settings: its "network0.json" / "network1.json" is
// put in place as "network.json" and restored with the module selected. A
// file that cannot be put in place restores nothing for the module.
void moduleNetworkRestore(const BackupRunRequest& request, int module, BackupRunResult& result)
{
    // dyadRestore calls this after the common restore, so replacing the work folder's
    // "network.json" no longer affects the common part.
    const std::string target = host::joinPath(request.folder, kNetworkFile);
    // Copied rather than moved, so the module's own file stays in the work folder.
    const int error = copyFile(host::joinPath(request.folder, kModuleNetworkFiles[module]), target);
    if (error != 0) {
        APP_LOG("Failed to copy file(%s).", kModuleNetworkFiles[module]);
        setModuleFailed(result, module);
        return;
    }
    EngineLists lists;
    setBmcModule(module);
    const bool restored = sectionRestore(request.folder, {}, networkOnly(), lists);
    clearBmcModule();
    ::unlink(target.c_str());
    if (!restored) {
        // The failed and invalid names are logged run together in one bracket.
        APP_LOG("err_json(%s%s)(CPU/IO module%d)", logLine(lists.failed).c_str(),
                logLine(lists.invalid).c_str(), module);
        setModuleFailed(result, module);
    }
}

// Order: FRU, BIOS, common BMC sections, other BMC data, each reachable module, folder record. The
// work folder must already hold the unpacked set, because nothing is unpacked here.
BackupRunResult dyadRestore(const BackupRunRequest& request)
{
    BackupRunResult result;
    if (request.fru) {
        fruRestore(request, result);
    }
    if (request.bios) {
        biosRestore(request, result);
    }
    if (request.bmc) {
        EngineLists lists;
        BackupRequest record;
        const bool made = engineRequest(request.folder, {}, request.sections, record);
        if (made) {
            execute_restore(&record, lists.failed, lists.invalid, lists.success);
        }
        keepLists(lists, made, result);
        const int32_t other = execute_other_bmc_restore(request.folder.c_str());
        if (other != 0) {
            APP_LOG("execute_other_bmc_restore error(%d).", other);
            result.error = true;
        }
        for (int module = 0; module < 2; ++module) {
            if (moduleReachable(request, module)) {
                moduleNetworkRestore(request, module, result);
            }
        }
    }
    write_bkup_rstr_config(request.toolFolder.c_str(), request.recordFolder.c_str(), CORVANE_PATH_RESTORE);
    return result;
}

// The configuration-written notices of the run.
void updateFlag(BackupRunResult& result)
{
    // Only -1 counts as a failure; any other value is logged as success.
    if (getResultBmcFlag() == -1) {
        result.updateFlagFailed = true;
        APP_LOG("set_bmcflag error.");
    } else {
        APP_LOG("set_bmcflag success.");
    }
}

// The work folder holds section files with passwords: it is emptied when
// a run ends, whatever happened.
void emptyWorkFolder(const BackupRunRequest& request)
{
    // A cleaning failure is only logged and does not mark the result.
    if (clearBackupFiles(request.folder.c_str()) != 0) {
        APP_LOG("clearBackupFiles error : %s", request.folder.c_str());
    }
}

// --- the outcome -------------------------------------------------------------

const QString kBlankLine = QStringLiteral("\r\n\r\n");

QString listText(const std::string& list)
{
    return pathText(list);
}

void standardBackupOutcome(QWidget* parent, const BackupRunResult& result)
{
    // The success text is built first, so it can be shown alone or appended after the failure
    // text.
    const QString finished = texts::format(6144, listText(result.successList).toUtf8().constData());
    // An error with no failed files, such as a request that could not be built, still gets the
    // warning, with an empty list of names.
    if (result.failedList.empty() && !result.error) {
        messageBox(parent, finished, MsgIcon::Information);
        return;
    }
    QString text = texts::format(6145, listText(result.failedList).toUtf8().constData());
    if (!result.successList.empty()) {
        text += kBlankLine + finished;
    }
    messageBox(parent, text, MsgIcon::Warning);
}

void standardRestoreOutcome(QWidget* parent, const BackupRunResult& result)
{
    QStringList parts;
    // The failure wording also appears when error is set without invalid files, so a run that
    // could not start is never reported as plain success.
    if (!result.failedList.empty() || (result.error && result.invalidList.empty())) {
        parts << texts::format(6147, listText(result.failedList).toUtf8().constData());
    }
    if (!result.invalidList.empty()) {
        parts << texts::format(6159, listText(result.invalidList).toUtf8().constData());
    }
    // Decided before the success part is added, so the icon reflects only failures and invalid
    // files.
    const bool failed = !parts.isEmpty();
    if (!result.successList.empty()) {
        parts << texts::format(6146, listText(result.successList).toUtf8().constData());
    }
    messageBox(parent, parts.join(kBlankLine), failed ? MsgIcon::Warning : MsgIcon::Information);
}

void dyadOutcome(QWidget* parent, const BackupRunRequest& request, const BackupRunResult& result)
{
    // A packing failure replaces every other message of the run.
    if (result.compressFailed) {
        messageBox(parent, T(6233), MsgIcon::Warning);
        return;
    }
    QStringList failed;
    if (result.fruFailed) {
        failed << QStringLiteral("FRU");
    }
    // UUID is listed only for a restore; for example, failed FRU and BIOS give the names
    // "FRU/BIOS".
    if (request.restore && result.uuidFailed) {
        failed << QStringLiteral("UUID");
    }
    if (result.biosFailed) {
        failed << QStringLiteral("BIOS");
    }
    // Both wordings when both kinds of failure happened: the common part
    // first, then the modules.
    if (result.error || result.invalid) {
        failed << QStringLiteral("BMC");
    }
    if (result.module0Failed) {
        failed << QStringLiteral("CPUIO0 BMC");
    }
    if (result.module1Failed) {
        failed << QStringLiteral("CPUIO1 BMC");
    }
    if (result.updateFlagFailed) {
        failed << QStringLiteral("Update Information");
    }
    if (failed.isEmpty()) {
        messageBox(parent, request.restore ? T(6226) : T(6227), MsgIcon::Information);
        return;
    }
    const QByteArray names = failed.join(QLatin1Char('/')).toUtf8();
    messageBox(parent, texts::format(request.restore ? TextId(6225) : TextId(6224), names.constData()),
               MsgIcon::Warning);
}

}  // namespace

const char* backupSectionFile(int index)
{
    // An index outside the table returns an empty string instead of reading past the array.
    return index >= 0 && index < kBackupSectionCount ? kSectionFiles[index] : "";
}

namespace backuprun {

QString caption(const BackupRunRequest& request)
{
    // There are four captions: two-module or standard, each as backup or restore.
    if (request.dyad) {
        return request.restore ? T(6245) : T(6244);
    }
    return request.restore ? T(6173) : T(6172);
}

QString status(const BackupRunRequest& request)
{
    return request.restore ? T(6143) : T(6142);
}

BackupRunResult execute(const BackupRunRequest& request)
{
    // Default-constructed here. After a throw, the partial result of the run is lost and only
    // error is set.
    BackupRunResult result;
    try {
        if (request.dyad) {
            result = request.restore ? dyadRestore(request) : dyadBackup(request);
        } else {
            result = request.restore ? standardRestore(request) : standardBackup(request);
        }
    } catch (const std::exception& failure) {
        // Reported as a failure of the whole run, never as nothing at all.
        APP_LOG("backup run failed: %s", failure.what());
        // Clears the module here too, so a throw between setBmcModule and clearBmcModule does not
        // leave a module selected.
        clearBmcModule();
        result.error = true;
    } catch (...) {
        APP_LOG("backup run failed");
        clearBmcModule();
        result.error = true;
    }
    // These run after the try block, so the work folder is emptied and the flag is checked even
    // after a throw.
    if (request.dyad) {
        emptyWorkFolder(request);
        updateFlag(result);
    }
    return result;
}

void showOutcome(QWidget* parent, const BackupRunRequest& request, const BackupRunResult& result)
{
    if (request.dyad) {
        dyadOutcome(parent, request, result);
    } else if (request.restore) {
        standardRestoreOutcome(parent, result);
    } else {
        standardBackupOutcome(parent, result);
    }
}

}  // namespace backuprun

namespace {

// A backup or restore as the job of the settings dialog: the dialog shows
// its caption and status line, runs it on the core worker and has it show its
// outcome once the dialog has closed.
class BackupSettingsJob final : public SettingsJob {
public:
    // The job keeps its own copy of the request for as long as the dialog holds it.
    explicit BackupSettingsJob(BackupRunRequest request) : request_(std::move(request)) {}
    QString caption() const override { return backuprun::caption(request_); }
    QString statusText() const override { return backuprun::status(request_); }
    // Runs on the core worker; result_ is read by showOutcome only after the dialog has closed.
    void run() override { result_ = backuprun::execute(request_); }
    void showOutcome(QWidget* parent) override
    {
        // The archive modes are reset before any message box of the outcome is shown.
        clearArchiveModes();
        backuprun::showOutcome(parent, request_, result_);
    }

    // Static, so runBackupRun can reset the same modes after the dialog returns.
    static void clearArchiveModes()
    {
        settingsState().backupMode = 0;
        settingsState().restoreMode = 0;
    }

private:
    const BackupRunRequest request_;
    BackupRunResult result_;
};

}  // namespace

void runBackupRun(QWidget* parent, const BackupRunRequest& request)
{
    // The lambda captures its own copy of the request and ignores its bool argument; each call
    // builds a new job.
    setArchiveJobMaker([request](bool) { return std::make_unique<BackupSettingsJob>(request); });
    // Exactly one of the two modes is 1, which opens the dialog in backup or restore mode.
    settingsState().backupMode = request.restore ? 0 : 1;
    settingsState().restoreMode = request.restore ? 1 : 0;
    // DoModal returns only when the dialog has closed, which is after the outcome has been shown.
    CQm3BmcDataSettingDlg(parent).DoModal();
    // Nothing of this run may start again from the next "Set Corvane".
    setArchiveJobMaker(nullptr);
    BackupSettingsJob::clearArchiveModes();
}
