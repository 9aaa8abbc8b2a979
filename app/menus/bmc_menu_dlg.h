#pragma once
// The BMC sub-menu of the standard main menu: settings, clearing the SEL and
// resetting the BMC.
#include "dialogs/dialog_base.h"

class CBMCMenuDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_SET_CORVANE = 9227, IDC_CLEAR_SEL = 9228, IDC_RESET_BMC = 9231, IDC_RETURN = 1 };

    explicit CBMCMenuDlg(QWidget* parent = nullptr);

    void OnBnClickedSetCorvane();
    void OnBnClickedClearSel();
    void OnBnClickedResetBmc();

protected:
    void OnInitDialog() override;
};
