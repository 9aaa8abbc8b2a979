#pragma once
// "Set Corvane": the small progress dialog that runs one long BMC job of the
// settings (read, write, backup or restore, chosen by the mode flags of
// settings/settings_state.h) on the core worker, with one status line, and
// shows the job's outcome on the user-interface thread once it has closed.
//
// The job never touches the dialog: it hands its end to the dialog through
// CoreJobs' queued delivery. Escape, Enter and the close button do nothing
// while the job runs; a dialog destroyed before its job ended waits for it.
#include <memory>

#include "dialogs/dialog_base.h"

class QLabel;
class SettingsJob;

class CQm3BmcDataSettingDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_STATUS = 1910 };

    explicit CQm3BmcDataSettingDlg(QWidget* parent = nullptr);
    ~CQm3BmcDataSettingDlg() override;

    // The job of this dialog (null before initialisation, or when the mode
    // flags named a job this program does not have).
    const SettingsJob* job() const { return job_.get(); }
    bool running() const { return running_; }

protected:
    // Status line and caption of the job; starts it.
    void OnInitDialog() override;
    // The job's end: closes the dialog, then shows the outcome. Enter does
    // nothing before that.
    void OnOK() override;
    // Escape and the close button do nothing.
    void OnCancel() override {}

private:
    std::shared_ptr<SettingsJob> job_;
    QLabel* status_ = nullptr;
    bool running_ = false;
    bool finished_ = false;
    bool outcomeShown_ = false;
};
