/*
 * Runs one BMC maintenance job (clearing the SEL, initialising or resetting), chosen at
 * construction from the program state's maintenance flags. OnInitDialog sets the mode's title and
 * running text, disables OK, sets running_ and posts ResetStatusWatchFnc to the core worker.
 * OnJobEnded then gets the result, clears running_ and shows the failed or finished text. While
 * running_ is set, OK, Cancel and the window's close are ignored. textsOf maps each mode to its
 * message numbers and log lines.
 */
#include "dialogs/reset_initialize_dlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "corvane/eco.h"
#include "corvane/maintenance.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/program_log.h"

namespace {

struct ModeTexts {
    TextId running;
    TextId failed;
    TextId finished;
    const char* failedLog;
    const char* finishedLog;
};

ModeTexts textsOf(CQm3BmcResetInitializeDlg::Mode mode)
{
    using Mode = CQm3BmcResetInitializeDlg::Mode;
    switch (mode) {
    case Mode::ClearSel:
        // Fields in order: running, failed and finished texts, then the failure and success log
        // lines.
        return {6238, 6240, 6239, "Clear BMC SEL error.", "Clear BMC SEL success."};
    case Mode::Initialise:
        return {6052, 6050, 6054, "BMC Initialization error.", "BMC Initialization success."};
    case Mode::Reset:
        break;
    }
    // Reset breaks out of the switch, so Reset and any value outside the enum both get the reset
    // texts.
    return {6051, 6049, 6053, "BMC Reset error.", "BMC Reset success."};
}

}  // namespace

CQm3BmcResetInitializeDlg::CQm3BmcResetInitializeDlg(QWidget* parent)
    : CDialogBase(parent), mode_(modeOf(programState().maintenanceMode))
{
    using namespace form;
    build(*this, {note(IDC_STATUS, textsOf(mode_).running)});
    addButtonRow(*this, {}, {control(Kind::Button, IDC_OK, "Common.OK")});
    fitDialog(*this, 380);
    QLabel* status = item<QLabel>(IDC_STATUS);
    status->setText(texts::forDisplay(T(textsOf(mode_).running)));
    // The label keeps at least the height of the running text when a shorter outcome replaces it.
    status->setMinimumHeight(status->sizeHint().height());
    button(IDC_OK)->setDefault(true);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
}

CQm3BmcResetInitializeDlg::Mode CQm3BmcResetInitializeDlg::modeOf(const MaintenanceMode& flags)
{
    if (flags.clearSel == 1) {
        return Mode::ClearSel;
    }
    // clearSel is checked first, so when both flags are 1 the mode is ClearSel. Only the exact
    // value 1 counts; with neither flag set the mode is Reset.
    return flags.initialise == 1 ? Mode::Initialise : Mode::Reset;
}

void CQm3BmcResetInitializeDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    switch (mode_) {
    case Mode::ClearSel:
        setWindowTitle(T(6241));
        break;
    case Mode::Initialise:
        // When batteryModel is 1 the title is 6266 instead of 6057.
        setWindowTitle(appFlags().batteryModel == 1 ? T(6266) : T(6057));
        break;
    case Mode::Reset:
        setWindowTitle(T(6056));
        break;
    }
    item<QLabel>(IDC_STATUS)->setText(texts::forDisplay(T(textsOf(mode_).running)));
    button(IDC_OK)->setEnabled(false);
    running_ = true;
    // The job takes the mode by value: nothing of the dialog is reached from
    // the worker, and an outcome for a dialog that is gone is dropped.
    coreJobs().post(
        this, [mode = mode_] { return ResetStatusWatchFnc(mode); },
        [this](int32_t result) { OnJobEnded(result); });
}

int32_t CQm3BmcResetInitializeDlg::ResetStatusWatchFnc(Mode mode)
{
    switch (mode) {
    case Mode::ClearSel:
        APP_LOG("Clear BMC SEL start.");
        return clear_BmcSel();
    case Mode::Initialise: {
        APP_LOG("BMC Initialization start.");
        int32_t result = 0;
        // Short-circuiting means sdrProbe runs only when eco is allowed, and clear_NodeManager
        // runs only when sdrProbe returns 0. clear_Corvane below runs either way, and a -1 from
        // either clear makes the result -1.
        if (appFlags().ecoAllowed == 1 && sdrProbe() == 0 && clear_NodeManager() == -1) {
            result = -1;
        }
        if (clear_Corvane() == -1) {
            result = -1;
        }
        return result;
    }
    case Mode::Reset:
        break;
    }
    APP_LOG("BMC Reset start.");
    return reset_Bmc();
}

void CQm3BmcResetInitializeDlg::OnJobEnded(int32_t result)
{
    running_ = false;
    const ModeTexts mode = textsOf(mode_);
    // Only exactly -1 counts as failure. Any other value, for example a reset_Bmc result of 1, is
    // shown as finished.
    const bool failed = result == -1;
    APP_LOG("%s", failed ? mode.failedLog : mode.finishedLog);
    item<QLabel>(IDC_STATUS)->setText(texts::forDisplay(T(failed ? mode.failed : mode.finished)));
    button(IDC_OK)->setEnabled(true);
    button(IDC_OK)->setFocus();
}

void CQm3BmcResetInitializeDlg::OnOK()
{
    // A press of OK or Enter while the job runs does nothing.
    if (!running_) {
        EndDialog(IDOK);
    }
}

void CQm3BmcResetInitializeDlg::OnCancel()
{
    if (!running_) {
        EndDialog(IDCANCEL);
    }
}

void CQm3BmcResetInitializeDlg::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // Ignoring the event keeps the window open until OnJobEnded has cleared running_.
        event->ignore();
        return;
    }
    CDialogBase::closeEvent(event);
}
