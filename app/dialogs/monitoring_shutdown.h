#pragma once
// "Shutdown": monitoring of shutdowns that hang. The values live in the RAS
// service's registry key.
#include <array>

#include "corvane/host.h"
#include "dialogs/monitoring_common.h"

class CMonitoringShutdown : public CMonitoringDialog {
    Q_OBJECT
public:
    // Apply and Cancel are CMonitoringDialog's IDC_APPLY and IDC_CANCEL.
    enum : int {
        IDC_ENABLE = 12115,
        IDC_ACTION_AT = 12116,
        IDC_ACTION_AFTER = 12117,
        IDC_TIMEOUT = 12118,
        IDC_TIMEOUT_RANGE = 12124,
    };
    enum Record : int {
        SDMonitorEnable,
        SDCountValue,
        SDTimeoutAction,
        SDCountValueMax,
        SDCountValueMin,
        RecordCount
    };

    explicit CMonitoringShutdown(QWidget* parent = nullptr);

    void OnBnClickedEnable();
    const std::array<RegistryRecord, RecordCount>& records() const { return m_records; }

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply

private:
    std::array<RegistryRecord, RecordCount> m_records{};
};
