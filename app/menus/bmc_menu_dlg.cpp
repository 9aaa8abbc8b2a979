#include "menus/bmc_menu_dlg.h"

#include <QPushButton>

#include "dialogs/program_icon.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/message_service.h"
#include "startup/task_dialogs.h"

CBMCMenuDlg::CBMCMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBMCMenuDlg.Caption"));
    const bool japanese = texts::japanese();
    const int width = 320;
    const int height = japanese ? 32 : 30;
    const int step = japanese ? 40 : 38;
    int y = 16;
    for (const ControlCaption& control : {ControlCaption{IDC_SET_CORVANE, "CBMCMenuDlg.9227"},
                                          ControlCaption{IDC_CLEAR_SEL, "CBMCMenuDlg.9228"},
                                          ControlCaption{IDC_RESET_BMC, "CBMCMenuDlg.9231"}}) {
        addButton(control.id, T(control.caption), QRect(40, y, width - 80, height));
        y += step;
    }
    y += 10;  // the way back stands apart
    addButton(IDC_RETURN, T("Common.Return"), QRect(40, y, width - 80, height));
    setClientSize(width, y + height + 16);

    connect(button(IDC_SET_CORVANE), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedSetCorvane);
    connect(button(IDC_CLEAR_SEL), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedClearSel);
    connect(button(IDC_RESET_BMC), &QPushButton::clicked, this, &CBMCMenuDlg::OnBnClickedResetBmc);
    connect(button(IDC_RETURN), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CBMCMenuDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    const TaskDialogs& tasks = taskDialogs();
    button(IDC_SET_CORVANE)->setEnabled(tasks.readSettings && tasks.settingsSheet);
    button(IDC_CLEAR_SEL)->setEnabled(static_cast<bool>(tasks.resetInitialise));
    button(IDC_RESET_BMC)->setEnabled(static_cast<bool>(tasks.resetInitialise));
}

void CBMCMenuDlg::runSettings(QWidget* parent, const QString& caption)
{
    ProgramState& state = programState();
    state.settingsAborted = 0;
    const TaskDialogs& tasks = taskDialogs();
    if (!tasks.readSettings || !tasks.settingsSheet) {
        return;
    }
    tasks.readSettings(parent);
    if (state.settingsAborted == 0) {
        tasks.settingsSheet(parent, caption);
    }
}

void CBMCMenuDlg::OnBnClickedSetCorvane()
{
    runSettings(this, T(5369));
}

void CBMCMenuDlg::OnBnClickedClearSel()
{
    programState().maintenanceMode.clearSel = 1;
    if (messageBox(this, T(6237), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    if (taskDialogs().resetInitialise) {
        taskDialogs().resetInitialise(this);
    }
}

void CBMCMenuDlg::OnBnClickedResetBmc()
{
    MaintenanceMode& mode = programState().maintenanceMode;
    mode.clearSel = 0;
    mode.initialise = 0;
    if (messageBox(this, T(6046), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    if (taskDialogs().resetInitialise) {
        taskDialogs().resetInitialise(this);
    }
}
