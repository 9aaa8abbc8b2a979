#include "menus/pesca_main_menu_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/monitoring_menu.h"
#include "menus/main_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/task_dialogs.h"

CPescaMainMenuDlg::CPescaMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    const bool japanese = texts::japanese();
    const int width = 400;
    const int buttonHeight = japanese ? 32 : 30;
    const int step = japanese ? 40 : 38;
    const int groupHeight = japanese ? 126 : 118;
    int y = 16;
    for (const ControlCaption& control : {ControlCaption{IDC_CORVANE, "CPescaMainMenuDlg.12001"},
                                          ControlCaption{IDC_BIOS, "CPescaMainMenuDlg.12002"},
                                          ControlCaption{IDC_INITIALIZE, "CPescaMainMenuDlg.12003"},
                                          ControlCaption{IDC_MONITORING, "CPescaMainMenuDlg.12141"},
                                          ControlCaption{IDC_CLOSE, "Common.Close"}}) {
        addButton(control.id, T(control.caption), QRect(50, y, width - 100, buttonHeight));
        y += step;
    }
    y += 8;
    QGroupBox* group = addGroup(IDC_SYSINFO, T("Common.SystemInformation"), QRect(12, y, width - 24, groupHeight));
    const int line = (groupHeight - 30) / 4;
    int lineTop = 24;
    for (int id : {IDC_BMC_FW, IDC_BOOT_FW, IDC_SDR, IDC_BIOS_VERSION}) {
        addStatic(id, QString(), QRect(12, lineTop, width - 48, line), group);
        lineTop += line;
    }
    setClientSize(width, y + groupHeight + 14);

    connect(button(IDC_CORVANE), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedCorvane);
    connect(button(IDC_BIOS), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedBios);
    connect(button(IDC_INITIALIZE), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedInitialize);
    connect(button(IDC_MONITORING), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedMonitoring);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CPescaMainMenuDlg::OnInitDialog()
{
    CMainMenuDlg routines(this);
    if (!routines.startMenu(*this)) {
        return;
    }
    appFlags().dialogFont = font();

    const char* function = "CPescaMainMenuDlg::OnInitDialog";
    routines.collectBiosVersion(function);
    routines.collectFirmwareVersion(function);
    routines.collectSdrVersion(function);
    item<QLabel>(IDC_BMC_FW)->setText(routines.bmcFirmwareText());
    item<QLabel>(IDC_BOOT_FW)->setText(routines.bootFirmwareText());
    item<QLabel>(IDC_SDR)->setText(routines.sdrText());
    item<QLabel>(IDC_BIOS_VERSION)->setText(routines.biosText());

    if (is_Monitoring() == 0) {
        hideMonitoring();
    }
    const TaskDialogs& tasks = taskDialogs();
    button(IDC_BIOS)->setEnabled(static_cast<bool>(tasks.biosSheet));
    button(IDC_INITIALIZE)->setEnabled(static_cast<bool>(tasks.resetInitialise));
}

void CPescaMainMenuDlg::hideMonitoring()
{
    // "Close" takes the place of "Monitoring" and the System Information
    // group follows; the shift is the distance of the two buttons in this
    // language's template.
    QPushButton* monitoring = button(IDC_MONITORING);
    QPushButton* close = button(IDC_CLOSE);
    const int shift = close->geometry().top() - monitoring->geometry().top();
    monitoring->hide();
    close->move(close->x(), close->y() - shift);
    QGroupBox* group = item<QGroupBox>(IDC_SYSINFO);
    group->move(group->x(), group->y() - shift);
    setClientSize(width(), height() - shift);
}

void CPescaMainMenuDlg::OnBnClickedCorvane()
{
    CMainMenuDlg::runBmcMenu(this);
}

void CPescaMainMenuDlg::OnBnClickedBios()
{
    CMainMenuDlg::runBiosConfiguration(this);
}

void CPescaMainMenuDlg::OnBnClickedInitialize()
{
    CMainMenuDlg::runInitialization(this);
}

void CPescaMainMenuDlg::OnBnClickedMonitoring()
{
    CMonitoringMenu menu(this);
    menu.DoModal();
}
