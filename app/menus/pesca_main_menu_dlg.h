/*
 * Declares the Pesca main menu: the control IDs its layout and lookups use, with Close on ID 1,
 * and the four button handlers the constructor connects.
 */
#pragma once
// The main menu of the Pesca family.
#include "dialogs/dialog_base.h"

class CPescaMainMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_SYSINFO = 12000,
        IDC_CORVANE = 12001,
        IDC_BIOS = 12002,
        IDC_INITIALIZE = 12003,
        IDC_BMC_FW = 12004,
        IDC_BOOT_FW = 12005,
        IDC_SDR = 12006,
        IDC_BIOS_VERSION = 12007,
        IDC_MONITORING = 12141,
        IDC_CLOSE = 1,
    };

    explicit CPescaMainMenuDlg(QWidget* parent = nullptr);

    void OnBnClickedCorvane();
    void OnBnClickedBios();
    void OnBnClickedInitialize();
    void OnBnClickedMonitoring();

protected:
    void OnInitDialog() override;
};
