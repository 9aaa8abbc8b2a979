/*
 * Runs one settings job from makeSettingsJob through CoreJobs while showing its caption and status
 * line, then closes itself and shows the job's outcome. OnInitDialog posts the job, and the
 * completion callback on the dialog clears running_, sets finished_ and calls OnOK. That is the
 * one path past OnOK's guard, so the dialog ends only after the job has ended.
 */
#include "dialogs/bmc_data_setting_dlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "startup/core_jobs.h"
#include "startup/program_log.h"

CQm3BmcDataSettingDlg::CQm3BmcDataSettingDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CQm3BmcDataSettingDlg.Caption"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 22);
    status_ = named(new QLabel(this), IDC_STATUS);
    status_->setMinimumWidth(280);
    layout->addWidget(status_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CQm3BmcDataSettingDlg::~CQm3BmcDataSettingDlg()
{
    // The job writes the program's section buffers: it must not outlive the
    // dialog unseen. (It holds its own share of the job object.)
    if (running_) {
        coreJobs().waitForIdle();
    }
}

void CQm3BmcDataSettingDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    job_ = makeSettingsJob();
    // With no job for the current mode flags, the dialog ends during initialisation, so DoModal
    // returns IDCANCEL without showing it.
    if (!job_) {
        EndDialog(IDCANCEL);
        return;
    }
    const QString caption = job_->caption();
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
    }
    status_->setText(job_->statusText());
    // This is set before posting so that a dialog destroyed while the job is still queued also
    // waits in its destructor.
    running_ = true;
    coreJobs().post(
        this, [job = job_] { job->run(); },
        [this] {
            running_ = false;
            finished_ = true;
            OnOK();
        });
}

void CQm3BmcDataSettingDlg::OnOK()
{
    // Enter pressed while the job runs does nothing. outcomeShown_ keeps a repeated call from
    // ending the dialog and showing the outcome twice.
    if (!finished_ || outcomeShown_) {
        return;
    }
    outcomeShown_ = true;
    // The dialog ends first and the outcome is then shown over the parent, not over this dialog.
    EndDialog(IDOK);
    job_->showOutcome(parentWidget());
}
