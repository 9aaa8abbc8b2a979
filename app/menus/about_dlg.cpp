#include "menus/about_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/program_icon.h"
#include "menus/main_menu_dlg.h"
#include "resources/texts.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CAboutDlg.Caption"));
    auto* icon = addStatic(0, QString(), QRect(16, 18, 32, 32));
    icon->setPixmap(programIcon().pixmap(32, 32));
    QLineEdit* title = addEdit(IDC_TITLE, QRect(60, 20, 260, 26));
    title->setReadOnly(true);
    title->setFrame(false);
    addButton(IDC_OK, T("Common.OK"), QRect(240, 64, 80, 28))->setDefault(true);
    setClientSize(336, 108);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CAboutDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    CMainMenuDlg menu(this);
    menu.SetTitleVar();
    item<QLineEdit>(IDC_TITLE)->setText(menu.title());
}
