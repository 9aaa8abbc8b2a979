/*
 * Menu dialog with two buttons, each opening the watchdog or the shutdown-monitoring dialog, and a
 * Return button that closes the menu through OnOK.
 */
#include "dialogs/monitoring_menu.h"

#include <QPushButton>

#include "dialogs/monitoring_shutdown.h"
#include "dialogs/monitoring_wdt.h"
#include "dialogs/program_icon.h"
#include "menus/menu_layout.h"
#include "resources/texts.h"

CMonitoringMenu::CMonitoringMenu(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CMonitoringMenu.Caption"));
    MenuLayout menu(*this, 320, 240, 16, 16);
    menu.addButton(IDC_WDT, T("CMonitoringMenu.12142"));
    menu.addButton(IDC_SHUTDOWN, T("CMonitoringMenu.12143"));
    menu.addSpace(10);
    menu.addButton(IDC_RETURN, T("Common.Return"));
    menu.finish();
    connect(button(IDC_WDT), &QPushButton::clicked, this, &CMonitoringMenu::OnBnClickedWdt);
    connect(button(IDC_SHUTDOWN), &QPushButton::clicked, this, &CMonitoringMenu::OnBnClickedShutdown);
    connect(button(IDC_RETURN), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CMonitoringMenu::OnInitDialog()
{
    setWindowIcon(programIcon());
}

void CMonitoringMenu::OnBnClickedWdt()
{
    // A fresh dialog is built per click and runs modally until closed; its result is not used, so
    // the menu stays open afterwards.
    CMonitoringWdt dialog(this);
    dialog.DoModal();
}

void CMonitoringMenu::OnBnClickedShutdown()
{
    CMonitoringShutdown dialog(this);
    dialog.DoModal();
}
