#pragma once
// The monitoring menu of the Pesca family: watchdog and shutdown monitoring.
#include "dialogs/dialog_base.h"

class CMonitoringMenu : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_WDT = 12142, IDC_SHUTDOWN = 12143, IDC_RETURN = 1 };
    explicit CMonitoringMenu(QWidget* parent = nullptr);

    void OnBnClickedWdt();
    void OnBnClickedShutdown();

protected:
    void OnInitDialog() override;
};
