/*
 * The Brevon main menu: one button that opens the management agent's account dialog modally, and a
 * Close button. When the menu starts and menus::startMenu succeeds, OnInitDialog calls
 * clear_OrvisMng on the shared account record. It does this through the core job runner, before
 * any button is used.
 */
#include "menus/brevon_main_menu_dlg.h"

#include <QPushButton>

#include "corvane/maintenance.h"
#include "dialogs/orvis_mng_dlg.h"
#include "menus/menu_layout.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"

namespace {
// The management agent's account: user slot 10 on LAN channel 1.
constexpr int32_t kOrvisUserId = 10;
constexpr int32_t kOrvisChannel = 1;
constexpr const char* kOrvisUserName = "QLX";
}  // namespace

CBrevonMainMenuDlg::CBrevonMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    MenuLayout menu(*this, 340, 260, 18, 18);
    menu.setButtonGap(18);
    menu.addButton(IDC_ORVIS, T("CBrevonMainMenuDlg.301"));
    menu.addButton(IDC_CLOSE, T("Common.Close"));
    menu.finish();
    connect(button(IDC_ORVIS), &QPushButton::clicked, this, &CBrevonMainMenuDlg::OnBnClickedOrvis);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBrevonMainMenuDlg::OnInitDialog()
{
    if (!menus::startMenu(*this)) {
        return;
    }
    OrvisMngAccount& account = programState().orvisAccount;
    // The call runs through the core job runner with the shared account record and the fixed slot,
    // channel and name declared above.
    coreJobs().call([&account] { clear_OrvisMng(&account, kOrvisUserId, kOrvisChannel, kOrvisUserName); });
}

void CBrevonMainMenuDlg::OnBnClickedOrvis()
{
    COrvisMngDlg dialog(this);
    dialog.DoModal();
}
