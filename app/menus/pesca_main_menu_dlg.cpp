/*
 * Builds the Pesca main menu: a column of five buttons above a System Information group of four
 * text lines, with each button wired to its handler. OnInitDialog starts the menu through
 * menus::startMenu and stops if that ended it. It then records the dialog font in appFlags, fills
 * the four lines from collectVersions, and hides the monitoring button when the library reports no
 * monitoring. Most handlers hand off to the shared menu routines; monitoring opens its own modal
 * menu.
 */
#include "menus/pesca_main_menu_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/monitoring_menu.h"
#include "menus/menu_layout.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"

CPescaMainMenuDlg::CPescaMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    // The column of buttons over the System Information group.
    MenuLayout menu(*this, 400, 300, 16, 14);
    for (const ControlCaption& control : {ControlCaption{IDC_CORVANE, "CPescaMainMenuDlg.12001"},
                                          ControlCaption{IDC_BIOS, "CPescaMainMenuDlg.12002"},
                                          ControlCaption{IDC_INITIALIZE, "CPescaMainMenuDlg.12003"},
                                          ControlCaption{IDC_MONITORING, "CPescaMainMenuDlg.12141"},
                                          ControlCaption{IDC_CLOSE, "Common.Close"}}) {
        // Each caption is looked up by its text key when the dialog is built.
        menu.addButton(control.id, T(control.caption));
    }
    menu.addSpace(8);
    menu.addLinesGroup(IDC_SYSINFO, T("Common.SystemInformation"), 376,
                       {IDC_BMC_FW, IDC_BOOT_FW, IDC_SDR, IDC_BIOS_VERSION});
    menu.finish();

    connect(button(IDC_CORVANE), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedCorvane);
    connect(button(IDC_BIOS), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedBios);
    connect(button(IDC_INITIALIZE), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedInitialize);
    connect(button(IDC_MONITORING), &QPushButton::clicked, this, &CPescaMainMenuDlg::OnBnClickedMonitoring);
    // Close ends the menu through OnOK, as the default button would.
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CPescaMainMenuDlg::OnInitDialog()
{
    // startMenu ends the dialog itself on failure, so returning here skips the version queries and
    // the monitoring check.
    if (!menus::startMenu(*this)) {
        return;
    }
    appFlags().dialogFont = font();

    // This function name heads every version log line written for this menu.
    const menus::VersionTexts versions = menus::collectVersions(this, "CPescaMainMenuDlg::OnInitDialog");
    item<QLabel>(IDC_BMC_FW)->setText(versions.bmcFirmware);
    item<QLabel>(IDC_BOOT_FW)->setText(versions.bootFirmware);
    item<QLabel>(IDC_SDR)->setText(versions.sdr);
    item<QLabel>(IDC_BIOS_VERSION)->setText(versions.bios);

    // Only a result of exactly 0 hides the button; any other value leaves monitoring available.
    if (coreJobs().call([] { return is_Monitoring(); }) == 0) {
        // "Close" and the System Information group close up.
        button(IDC_MONITORING)->hide();
    }
}

void CPescaMainMenuDlg::OnBnClickedCorvane()
{
    menus::runBmcMenu(this);
}

void CPescaMainMenuDlg::OnBnClickedBios()
{
    menus::runBiosConfiguration(this);
}

void CPescaMainMenuDlg::OnBnClickedInitialize()
{
    menus::runInitialization(this);
}

void CPescaMainMenuDlg::OnBnClickedMonitoring()
{
    CMonitoringMenu menu(this);
    menu.DoModal();
}
