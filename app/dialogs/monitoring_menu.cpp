#include "dialogs/monitoring_menu.h"

#include <QPushButton>

#include "dialogs/monitoring_shutdown.h"
#include "dialogs/monitoring_wdt.h"
#include "dialogs/program_icon.h"
#include "resources/texts.h"

CMonitoringMenu::CMonitoringMenu(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CMonitoringMenu.Caption"));
    const bool japanese = texts::japanese();
    const int width = 320;
    const int height = japanese ? 32 : 30;
    const int step = japanese ? 40 : 38;
    addButton(IDC_WDT, T("CMonitoringMenu.12142"), QRect(40, 16, width - 80, height));
    addButton(IDC_SHUTDOWN, T("CMonitoringMenu.12143"), QRect(40, 16 + step, width - 80, height));
    addButton(IDC_RETURN, T("Common.Return"), QRect(40, 16 + 2 * step + 10, width - 80, height));
    setClientSize(width, 16 + 2 * step + 10 + height + 16);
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
    CMonitoringWdt dialog(this);
    dialog.DoModal();
}

void CMonitoringMenu::OnBnClickedShutdown()
{
    CMonitoringShutdown dialog(this);
    dialog.DoModal();
}
