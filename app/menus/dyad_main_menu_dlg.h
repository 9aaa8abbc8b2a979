#pragma once
// The main menu of the two-module Dyad series: settings, backup and restore,
// each checking which CPU/IO module's BMC can be reached.
#include <string>

#include "dialogs/dialog_base.h"

class CDyadMainMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_SET_CORVANE = 11000,
        IDC_BACKUP = 11001,
        IDC_RESTORE = 11002,
        IDC_BACKUP_RESTORE = 11010,
        IDC_CLOSE = 1,
    };
    static constexpr int IDM_ABOUTBOX = 0x10;

    explicit CDyadMainMenuDlg(QWidget* parent = nullptr);

    // The one handler of the three buttons.
    void OnBnClickedButton(int id);
    void OnSysCommand(int command);

protected:
    void OnInitDialog() override;

private:
    void setCorvane();
    void backupRestore(bool backup);
    // Reads "dbgPath" of the series' registry key into dbgDirectory.
    void findDebugger();
};

// The failed-module text of two module states: "0", "1", "0/1" or "".
std::string failedModules(int32_t module0, int32_t module1);
