/*
 * Builds the About dialog: a fixed-size column holding the program icon beside a frameless
 * read-only line edit, with an OK button under them that closes the dialog. The constructor only
 * lays out the controls. OnInitDialog fills the title line from menus::setTitleVar once the dialog
 * starts, so the text is set after construction and not in it.
 */
#include "menus/about_dlg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CAboutDlg.Caption"));
    auto* column = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take the layout's size hint, so the window cannot be resized
    // by the user.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(16, 18, 16, 16);
    column->setSpacing(14);

    // The icon beside the title line.
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setFixedSize(32, 32);
    line->addWidget(icon);
    QLineEdit* title = named(new QLineEdit(this), IDC_TITLE);
    title->setReadOnly(true);
    title->setFrame(false);
    title->setFixedSize(260, 26);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->addSpacing(2);  // the text stands a little below the icon's top
    titleColumn->addWidget(title);
    titleColumn->addStretch();
    line->addLayout(titleColumn);
    column->addLayout(line);

    QPushButton* ok = named(new QPushButton(T("Common.OK"), this), IDC_OK);
    ok->setFixedSize(80, 28);
    ok->setDefault(true);
    column->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CAboutDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    QString title;
    // setTitleVar writes the title text into `title`; its return value is not used here.
    menus::setTitleVar(this, title);
    item<QLineEdit>(IDC_TITLE)->setText(title);
}
