#pragma once
// Backup and restore runs: what the backup and restore dialogs hand on, the
// run itself (the order of the core calls, on the core worker), the outcome
// message, and the progress dialog that shows a run.
//
// A run has three parts, so that any progress dialog can host it:
//
//   backuprun::caption(request), backuprun::status(request)
//                                   the progress dialog's caption and status
//                                   line;
//   backuprun::execute(request)     the run; a job of CoreJobs (it calls the
//                                   core library and touches no widget);
//   backuprun::showOutcome(parent, request, result)
//                                   the message boxes of the outcome, on the
//                                   user-interface thread, after the progress
//                                   dialog has closed.
//
// runBackupRun() hands them to the settings dialog as its backup or restore
// job.
#include <array>
#include <cstdint>
#include <string>

#include <QString>

class QWidget;

// Section files of a backup set, in the order of BackupRequest.skip.
enum BackupSectionIndex : int {
    kSectionUserAccount,
    kSectionNetwork,
    kSectionAlert,
    kSectionOperation,
    kSectionEco,
    kSectionBasic,
    kSectionBattery,
    kBackupSectionCount
};
// "useraccount.json", "network.json", ...
const char* backupSectionFile(int index);

struct BackupRunRequest {
    bool restore = false;
    bool dyad = false;
    // Standard platforms: the chosen folder, which holds the section files.
    // Two-module series: the work folder, which holds the set while it is
    // packed or after it was unpacked.
    std::string folder;
    // The sections handed to execute_backup / execute_restore (standard: the
    // ticked targets; two-module series: the common part of the BMC data).
    std::array<bool, kBackupSectionCount> sections{};
    // Standard platforms: "json_config.ini", kept up to date by the engine.
    std::string iniPath;

    // Two-module series.
    std::string toolFolder;    // the program folder
    std::string archivePath;   // backup: the archive to make
    std::string recordFolder;  // the folder recorded in "bkup_rstr_config.ini"
    std::string dbgDirectory;  // the BIOS tool's folder (empty: unknown)
    bool fru = false;
    bool includeUuid = false;  // restore: the UUID record as well
    bool bios = false;
    bool bmc = false;
    // checkBmcModules() of the main menu: 0 reachable, -1 not.
    int32_t module0Status = -1;
    int32_t module1Status = -1;
};

struct BackupRunResult {
    // The engine's lists ("\nname" per file) of the common run.
    std::string failedList;
    std::string successList;
    std::string invalidList;
    bool error = false;           // a section file or the common BMC data failed
    bool invalid = false;         // restore: a section file was invalid
    bool success = false;         // something was saved or applied
    bool compressFailed = false;  // the archive could not be made
    bool fruFailed = false;
    bool uuidFailed = false;
    bool biosFailed = false;
    bool module0Failed = false;
    bool module1Failed = false;
    bool updateFlagFailed = false;  // getResultBmcFlag() gave -1
};

namespace backuprun {

QString caption(const BackupRunRequest& request);
QString status(const BackupRunRequest& request);
// The whole run, in the order the backup set needs. Runs on the core worker
// (CoreJobs); never throws: a failure inside ends as failed parts. The work
// folder of the two-module series is emptied when the run ends.
BackupRunResult execute(const BackupRunRequest& request);
void showOutcome(QWidget* parent, const BackupRunRequest& request, const BackupRunResult& result);

}  // namespace backuprun

// Runs a backup or restore as the job of the settings dialog
// (CQm3BmcDataSettingDlg, in backup or restore mode), which shows its
// progress and then its outcome; returns when the outcome has been shown.
void runBackupRun(QWidget* parent, const BackupRunRequest& request);
