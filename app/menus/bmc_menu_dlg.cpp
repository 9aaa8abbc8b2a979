/*
 * The BMC sub-menu: three action buttons and a Return button placed by MenuLayout. The settings
 * button hands caption text 5369 to menus::runSettings. Clear SEL and Reset BMC each ask an
 * OK/Cancel question and then open the same ResetInitialise task dialog. The two differ only in
 * the maintenance-mode flags they set in the shared program state beforehand.
 */
#include "menus/bmc_menu_dlg.h"

#include <QPushButton>

#include "dialogs/program_icon.h"
#include "menus/menu_layout.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"

CBMCMenuDlg::CBMCMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBMCMenuDlg.Caption"));
    MenuLayout menu(*this, 320, 240, 16, 16);
    menu.addButton(IDC_SET_CORVANE, T("CBMCMenuDlg.9227"));
    menu.addButton(IDC_CLEAR_SEL, T("CBMCMenuDlg.9228"));
    menu.addButton(IDC_RESET_BMC, T("CBMCMenuDlg.9231"));
    menu.addSpace(10);  // the way back stands apart
    menu.addButton(IDC_RETURN, T("Common.Return"));
    menu.finish();

    connect(button(IDC_SET_CORVANE), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedSetCorvane);
    connect(button(IDC_CLEAR_SEL), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedClearSel);
    connect(button(IDC_RESET_BMC), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedResetBmc);
    connect(button(IDC_RETURN), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBMCMenuDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
}

void CBMCMenuDlg::OnBnClickedSetCorvane()
{
    menus::runSettings(this, T(5369));
}

void CBMCMenuDlg::OnBnClickedClearSel()
{
    // The flag is set before the question is asked; cancelling returns without setting it back.
    programState().maintenanceMode.clearSel = 1;
    // Only an IDOK answer goes on; any other result returns with no dialog opened.
    if (messageBox(this, T(6237), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    dialogRegistry().open(TaskDialog::ResetInitialise, this);
}

void CBMCMenuDlg::OnBnClickedResetBmc()
{
    // Both flags go to zero, which is what separates this request from Clear SEL in the shared
    // state.
    MaintenanceMode& mode = programState().maintenanceMode;
    mode.clearSel = 0;
    mode.initialise = 0;
    if (messageBox(this, T(6046), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    dialogRegistry().open(TaskDialog::ResetInitialise, this);
}
