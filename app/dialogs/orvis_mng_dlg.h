#pragma once
// "Set Orvis Management": the authentication key of the management agent's
// BMC account, handed to set_OrvisMng with the account the main menu
// prepared.
#include "dialogs/dialog_base.h"

class COrvisMngDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_APPLY = 1, IDC_CANCEL = 2, IDC_KEY_LABEL = 304, IDC_KEY = 305, IDC_DEFAULT = 306 };
    static constexpr int kKeyLimit = 16;

    explicit COrvisMngDlg(QWidget* parent = nullptr);

    void OnBnClickedDefault();

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply
};
