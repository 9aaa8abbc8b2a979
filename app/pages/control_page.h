#pragma once
// The "Control" page of the settings sheet: the device the server boots from
// once, at its next start, edited in the boot device index.
#include "pages/page_base.h"

class CQm3BmcControlPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_BOOT_GROUP = 1399,
        IDC_BOOT_LABEL = 1398,
        IDC_BOOT_DEVICE = 1400,
    };

    explicit CQm3BmcControlPage(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;
};
