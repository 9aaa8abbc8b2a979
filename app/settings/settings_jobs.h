#pragma once
// The jobs of the settings dialog (CQm3BmcDataSettingDlg): reading every
// section into the section buffers, writing the sections that were read back
// to the BMC, and (supplied by the backup dialogs' part) backup and restore.
//
// A job's run() is the dialog's worker procedure: it runs on the core worker
// (CoreJobs), calls the core library directly, and touches no widget. Its
// outcome is shown afterwards by showOutcome() on the user-interface thread,
// once the dialog has closed.
#include <functional>
#include <memory>

#include <QString>

class QWidget;

class SettingsJob {
public:
    virtual ~SettingsJob() = default;
    // The dialog's window caption while the job runs; empty keeps "Set Corvane".
    virtual QString caption() const { return {}; }
    // The status line.
    virtual QString statusText() const = 0;
    // The job itself, on the core worker.
    virtual void run() = 0;
    // Message boxes and flags of the outcome, on the user-interface thread.
    virtual void showOutcome(QWidget* parent) = 0;
};

// The failures of a job: sections that failed at the BMC, and sections that
// another program was changing. Items are joined by line feeds.
struct OutcomeLists {
    QString errors;
    QString others;
    void addError(const QString& item);
    void addOther(const QString& item);
};

// Reads every section the server has, in the table's order, into the section
// buffers and statuses.
class ReadSettingsJob final : public SettingsJob {
public:
    QString statusText() const override;
    void run() override;
    // The failures in one warning; settingsAborted = 1 when the sheet would
    // hold no page, so that no empty sheet opens.
    void showOutcome(QWidget* parent) override;
    const OutcomeLists& lists() const { return lists_; }

private:
    OutcomeLists lists_;
};

// Writes back every section whose status is 0.
class WriteSettingsJob final : public SettingsJob {
public:
    QString statusText() const override;
    void run() override;
    // The failures in one warning; writeMode back to 0.
    void showOutcome(QWidget* parent) override;
    const OutcomeLists& lists() const { return lists_; }

private:
    OutcomeLists lists_;
};

// Backup and restore jobs come from the backup dialogs' part, which installs
// a maker for the run it starts (and removes it afterwards): it is asked for
// the backup job (backup true) when backupMode is 1, else for the restore job
// when restoreMode is 1.
using ArchiveJobMaker = std::function<std::unique_ptr<SettingsJob>(bool backup)>;
void setArchiveJobMaker(ArchiveJobMaker maker);

// The job the mode flags choose: write when writeMode is 1; else backup when
// backupMode is 1; else restore when restoreMode is 1; else read. Null for a
// backup or restore while no maker is installed.
std::unique_ptr<SettingsJob> makeSettingsJob();

// The log name of the worker procedure, under which the jobs log.
inline constexpr const char* kSettingsWorkerLog = "CQm3BmcDataSettingDlg::BmcStatusWatchFnc";
