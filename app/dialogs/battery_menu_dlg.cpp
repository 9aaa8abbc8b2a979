/*
 * Two menu dialogs laid out with MenuLayout. The battery menu opens the information menu or the
 * configuration dialog, and the information menu opens the pack or controller dialog. Each one is
 * created on the stack with this menu as its parent and runs with DoModal, so it is destroyed when
 * its handler returns. Return calls OnOK to close the menu.
 */
#include "dialogs/battery_menu_dlg.h"

#include <QPushButton>

#include "dialogs/battery_config_dlg.h"
#include "dialogs/battery_info_dlg.h"
#include "dialogs/program_icon.h"
#include "menus/menu_layout.h"
#include "resources/texts.h"

CBatteryMenuDlg::CBatteryMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBatteryMenuDlg.Caption"));
    MenuLayout menu(*this, 340, 260, 16, 16);
    menu.addButton(IDC_INFORMATION, T("CBatteryMenuDlg.13000"));
    menu.addButton(IDC_CONFIGURATION, T("CBatteryMenuDlg.13001"));
    menu.addSpace(10);  // the way back stands apart
    menu.addButton(IDC_RETURN, T("Common.Return"));
    menu.finish();
    connect(button(IDC_INFORMATION), &QPushButton::clicked, this, &CBatteryMenuDlg::OnBnClickedInformation);
    connect(button(IDC_CONFIGURATION), &QPushButton::clicked, this,
            &CBatteryMenuDlg::OnBnClickedConfiguration);
    // Return uses id 1 and closes through OnOK, without a handler of its own.
    connect(button(IDC_RETURN), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBatteryMenuDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
}

void CBatteryMenuDlg::OnBnClickedInformation()
{
    // The call blocks until the submenu closes, and control then comes back to this menu.
    CBatteryInfoMenuDlg menu(this);
    menu.DoModal();
}

void CBatteryMenuDlg::OnBnClickedConfiguration()
{
    CBatteryConfigDlg dialog(this);
    dialog.DoModal();
}

CBatteryInfoMenuDlg::CBatteryInfoMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBatteryInfoMenuDlg.Caption"));
    MenuLayout menu(*this, 340, 260, 16, 16);
    menu.addButton(IDC_PACK, T("CBatteryInfoMenuDlg.13095"));
    menu.addButton(IDC_CONTROLLER, T("CBatteryInfoMenuDlg.13096"));
    menu.addSpace(10);
    menu.addButton(IDC_RETURN, T("Common.Return"));
    menu.finish();
    connect(button(IDC_PACK), &QPushButton::clicked, this, &CBatteryInfoMenuDlg::OnBnClickedPack);
    connect(button(IDC_CONTROLLER), &QPushButton::clicked, this, &CBatteryInfoMenuDlg::OnBnClickedController);
    connect(button(IDC_RETURN), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBatteryInfoMenuDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
}

void CBatteryInfoMenuDlg::OnBnClickedPack()
{
    // The pack dialog reads its record itself in OnInitDialog; a failed read closes it before it
    // is shown.
    CBatteryPackInfoDlg dialog(this);
    dialog.DoModal();
}

void CBatteryInfoMenuDlg::OnBnClickedController()
{
    CBatteryControllerDlg dialog(this);
    dialog.DoModal();
}
