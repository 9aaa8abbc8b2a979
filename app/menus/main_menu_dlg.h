#pragma once
// The main menu of the standard BMC (kinds 1 and 2). Its title, version and
// battery routines are shared with the other main menus, which build a
// temporary CMainMenuDlg for them.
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

    // The start of the Brevon, Pesca and Dyad menus, which borrow these
    // routines: a second copy of the program, or a title that cannot be set,
    // ends `menu` (false); otherwise `menu` takes the title and the program
    // icon.
    bool startMenu(CDialogBase& menu);

    // The three version steps; their log lines go under `function`.
    void collectBiosVersion(const char* function);
    void collectFirmwareVersion(const char* function);
    void collectSdrVersion(const char* function);
    const QString& bmcFirmwareText() const { return m_bmcFw; }
    const QString& bootFirmwareText() const { return m_bootFw; }
    const QString& sdrText() const { return m_sdr; }
    const QString& biosText() const { return m_bios; }

    // Button handlers (the Pesca menu's buttons of the same names use the
    // static ones).
    void OnBnClickedCorvane();
    void OnBnClickedBios();
    void OnBnClickedBattery();
    void OnBnClickedBackup();
    void OnBnClickedRestore();
    void OnBnClickedInitialize();
    void OnSysCommand(int command);

    static void runBmcMenu(QWidget* parent);
    static void runBiosConfiguration(QWidget* parent);
    static void runInitialization(QWidget* parent);

protected:
    void OnInitDialog() override;

private:
    void batteryStep();
    void transferTexts();
    void updateTaskButtons();

    QString m_title;
    QString m_bmcFw;
    QString m_bootFw;
    QString m_sdr;
    QString m_bios;
};
