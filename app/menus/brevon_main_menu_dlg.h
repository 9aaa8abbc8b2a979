#pragma once
// The main menu of the Brevon family: the management agent's BMC account.
#include "dialogs/dialog_base.h"

class CBrevonMainMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_ORVIS = 301, IDC_CLOSE = 1 };
    explicit CBrevonMainMenuDlg(QWidget* parent = nullptr);

    void OnBnClickedOrvis();

protected:
    void OnInitDialog() override;
};
