/*
 * The standard main menu: a System Information group with four version lines above seven buttons.
 * Each button opens another menu, a task dialog or a menus routine. OnInitDialog keeps a fixed
 * order. It builds the title first and ends the dialog if it cannot. It then takes the
 * single-instance check, which ends a second copy silently. Last come the version texts and the
 * battery probe, which may hide the battery button.
 */
#include "menus/main_menu_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "corvane/battery.h"
#include "dialogs/program_icon.h"
#include "menus/menu_layout.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/single_instance.h"

CMainMenuDlg::CMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    // The System Information group over the column of buttons.
    MenuLayout menu(*this, 400, 300, 10, 16);
    menu.addLinesGroup(IDC_SYSINFO, T("Common.SystemInformation"), 376,
                       {IDC_BMC_FW, IDC_BOOT_FW, IDC_SDR, IDC_BIOS_VERSION});
    menu.addSpace(8);
    for (const ControlCaption& control :
         {ControlCaption{IDC_CORVANE, "CMainMenuDlg.1284"}, ControlCaption{IDC_BIOS, "CMainMenuDlg.1281"},
          ControlCaption{IDC_BATTERY, "CMainMenuDlg.1020"}, ControlCaption{IDC_BACKUP, "CMainMenuDlg.1282"},
          ControlCaption{IDC_RESTORE, "CMainMenuDlg.1283"},
          ControlCaption{IDC_INITIALIZE, "CMainMenuDlg.1280"}, ControlCaption{IDC_CLOSE, "Common.Close"}}) {
        menu.addButton(control.id, T(control.caption));
    }
    menu.finish();

    connect(button(IDC_CORVANE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedCorvane);
    connect(button(IDC_BIOS), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBios);
    connect(button(IDC_BATTERY), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBattery);
    connect(button(IDC_BACKUP), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBackup);
    connect(button(IDC_RESTORE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedRestore);
    connect(button(IDC_INITIALIZE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedInitialize);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

bool CMainMenuDlg::SetTitleVar()
{
    return menus::setTitleVar(this, m_title);
}

void CMainMenuDlg::OnInitDialog()
{
    // Ends with IDCANCEL before the window title or icon is set.
    if (!SetTitleVar()) {
        EndDialog(IDCANCEL);
        return;
    }
    setWindowTitle(m_title);
    addAboutItem(this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    setWindowIcon(programIcon());
    // Comes before the version collection and the battery probe, so a second copy runs neither.
    if (!takeSingleInstance()) {
        // A second copy ends without a word.
        EndDialog(IDCANCEL);
        return;
    }
    appFlags().dialogFont = font();

    const menus::VersionTexts versions = menus::collectVersions(this, "CMainMenuDlg::OnInitDialog");
    // Runs between collecting and showing the versions; the four labels are filled only after it.
    batteryStep();
    item<QLabel>(IDC_BMC_FW)->setText(versions.bmcFirmware);
    item<QLabel>(IDC_BOOT_FW)->setText(versions.bootFirmware);
    item<QLabel>(IDC_SDR)->setText(versions.sdr);
    item<QLabel>(IDC_BIOS_VERSION)->setText(versions.bios);
}

void CMainMenuDlg::batteryStep()
{
    // Set to 1 first; only a -1 answer from check_BatteryModel turns it back to 0.
    appFlags().batteryModel = 1;
    if (coreJobs().call([] { return check_BatteryModel(); }) != -1) {
        return;
    }
    // No battery controller: its button goes and the buttons below close up.
    appFlags().batteryModel = 0;
    // Hiding the button lets the column layout close the gap; the Initialize button takes caption
    // 6246 instead.
    button(IDC_BATTERY)->hide();
    button(IDC_INITIALIZE)->setText(T(6246));
}

void CMainMenuDlg::OnBnClickedCorvane()
{
    menus::runBmcMenu(this);
}

void CMainMenuDlg::OnBnClickedBios()
{
    menus::runBiosConfiguration(this);
}

void CMainMenuDlg::OnBnClickedBattery()
{
    dialogRegistry().open(TaskDialog::BatteryMenu, this);
}

void CMainMenuDlg::OnBnClickedBackup()
{
    // sdrProbe runs before the task dialog opens, for backup and restore alike.
    sdrProbe();
    dialogRegistry().open(TaskDialog::Backup, this);
}

void CMainMenuDlg::OnBnClickedRestore()
{
    sdrProbe();
    dialogRegistry().open(TaskDialog::Restore, this);
}

void CMainMenuDlg::OnBnClickedInitialize()
{
    menus::runInitialization(this);
}

void CMainMenuDlg::OnSysCommand(int command)
{
    if (command == IDM_ABOUTBOX) {
        menus::runAbout(this);
    }
}
