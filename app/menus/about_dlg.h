#pragma once
// "About Version": the program's title line.
#include "dialogs/dialog_base.h"

class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_TITLE = 1146, IDC_OK = 1 };
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
};
