#include "menus/brevon_main_menu_dlg.h"

#include <QPushButton>

#include "corvane/maintenance.h"
#include "dialogs/orvis_mng_dlg.h"
#include "menus/main_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"

namespace {
// The management agent's account: user slot 10 on LAN channel 1.
constexpr int32_t kOrvisUserId = 10;
constexpr int32_t kOrvisChannel = 1;
constexpr const char* kOrvisUserName = "QLX";
} // namespace

CBrevonMainMenuDlg::CBrevonMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    const bool japanese = texts::japanese();
    const int width = 340;
    const int buttonHeight = japanese ? 32 : 30;
    addButton(IDC_ORVIS, T("CBrevonMainMenuDlg.301"), QRect(40, 18, width - 80, buttonHeight));
    addButton(IDC_CLOSE, T("Common.Close"), QRect(40, 18 + buttonHeight + 18, width - 80, buttonHeight));
    setClientSize(width, 18 + 2 * buttonHeight + 18 + 18);
    connect(button(IDC_ORVIS), &QPushButton::clicked, this, &CBrevonMainMenuDlg::OnBnClickedOrvis);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBrevonMainMenuDlg::OnInitDialog()
{
    CMainMenuDlg routines(this);
    if (!routines.startMenu(*this)) {
        return;
    }
    clear_OrvisMng(&programState().orvisAccount, kOrvisUserId, kOrvisChannel, kOrvisUserName);
}

void CBrevonMainMenuDlg::OnBnClickedOrvis()
{
    COrvisMngDlg dialog(this);
    dialog.DoModal();
}
