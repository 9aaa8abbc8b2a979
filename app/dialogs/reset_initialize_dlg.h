#pragma once
// Clearing the BMC's event log, returning its configuration to defaults, or
// resetting it: the mode comes from the main menu's maintenance flags (the
// SEL flag first). The job starts when the dialog opens; OK stays disabled,
// and the dialog cannot be closed, until it has ended and its outcome is
// shown.
#include <cstdint>

#include "dialogs/dialog_base.h"

class QCloseEvent;
struct MaintenanceMode;

class CQm3BmcResetInitializeDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_OK = 1, IDC_STATUS = 1909 };
    enum class Mode { ClearSel, Initialise, Reset };

    explicit CQm3BmcResetInitializeDlg(QWidget* parent = nullptr);

    static Mode modeOf(const MaintenanceMode& flags);
    Mode mode() const { return mode_; }
    bool running() const { return running_; }

    // The job, on the core worker: 0 success, -1 failure.
    static int32_t ResetStatusWatchFnc(Mode mode);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnJobEnded(int32_t result);

    Mode mode_;
    bool running_ = false;
};
