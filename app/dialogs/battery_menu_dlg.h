#pragma once
// The battery menus of a server with a battery controller: "Battery
// Configuration" leads to the information menu and to the controller's
// configuration; the information menu to the pack and controller
// information.
#include "dialogs/dialog_base.h"

class CBatteryMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_INFORMATION = 13000, IDC_CONFIGURATION = 13001, IDC_RETURN = 1 };
    explicit CBatteryMenuDlg(QWidget* parent = nullptr);

    void OnBnClickedInformation();
    void OnBnClickedConfiguration();

protected:
    void OnInitDialog() override;
};

class CBatteryInfoMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_PACK = 13095, IDC_CONTROLLER = 13096, IDC_RETURN = 1 };
    explicit CBatteryInfoMenuDlg(QWidget* parent = nullptr);

    void OnBnClickedPack();
    void OnBnClickedController();

protected:
    void OnInitDialog() override;
};
