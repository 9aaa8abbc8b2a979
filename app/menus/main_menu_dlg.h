#pragma once
// The main menu of the standard BMC (kinds 1 and 2). What it shares with the
// other main menus lives in menus/menu_routines.
#include <QString>

#include "dialogs/dialog_base.h"

class CMainMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        IDC_CORVANE = 1284,
        IDC_BIOS = 1281,
        IDC_BATTERY = 1020,
        IDC_BACKUP = 1282,
        IDC_RESTORE = 1283,
        IDC_INITIALIZE = 1280,
        IDC_CLOSE = 1,
        IDC_SYSINFO = 1285,
        IDC_BMC_FW = 1017,
        IDC_BOOT_FW = 1277,
        IDC_SDR = 1018,
        IDC_BIOS_VERSION = 1019,
    };
    // The system-menu command of the about box.
    static constexpr int IDM_ABOUTBOX = 0x10;

    explicit CMainMenuDlg(QWidget* parent = nullptr);

    // The title: string 6000, a blank and the program's file version. False
    // (after message 5363 or 5364) when the system's registry key or its
    // "PathName" cannot be read.
    bool SetTitleVar();
    const QString& title() const { return m_title; }

    void OnBnClickedCorvane();
    void OnBnClickedBios();
    void OnBnClickedBattery();
    void OnBnClickedBackup();
    void OnBnClickedRestore();
    void OnBnClickedInitialize();
    void OnSysCommand(int command);

protected:
    void OnInitDialog() override;

private:
    void batteryStep();

    QString m_title;
};
