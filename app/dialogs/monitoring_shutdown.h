#pragma once
// "Shutdown": monitoring of shutdowns that hang. The values live in the RAS
// service's registry key.
#include <array>

#include "corvane/host.h"
#include "dialogs/dialog_base.h"

class CMonitoringShutdown : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_APPLY = 1,
        IDC_CANCEL = 2,
        IDC_ENABLE = 12115,
        IDC_ACTION_AT = 12116,
        IDC_ACTION_AFTER = 12117,
        IDC_TIMEOUT = 12118,
        IDC_TIMEOUT_RANGE = 12124,
    };
    enum Record : int { SDMonitorEnable, SDCountValue, SDTimeoutAction, SDCountValueMax, SDCountValueMin, RecordCount };

    explicit CMonitoringShutdown(QWidget* parent = nullptr);

    void OnBnClickedEnable();
    const std::array<RegistryRecord, RecordCount>& records() const { return m_records; }

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply

private:
    std::array<RegistryRecord, RecordCount> m_records{};
};
