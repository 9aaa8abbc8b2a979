#pragma once
// "WDT": the host watchdog that catches system hangs. The values live in the
// RAS service's registry key; the watchdog driver is programmed with them.
#include <array>

#include "corvane/host.h"
#include "dialogs/monitoring_common.h"

class CMonitoringWdt : public CMonitoringDialog {
    Q_OBJECT
public:
    // Apply and Cancel are CMonitoringDialog's IDC_APPLY and IDC_CANCEL.
    enum : int {
        IDC_ENABLE = 12126,
        IDC_ACTION_AT = 12127,
        IDC_ACTION_AFTER = 12128,
        IDC_TIMEOUT = 12129,
        IDC_INTERVAL = 12130,
        IDC_TIMEOUT_RANGE = 12139,
        IDC_INTERVAL_RANGE = 12140,
    };
    // The records read, in the order of getRegstory's watchdog batch.
    enum Record : int {
        WDTEnable,
        WDTCountValue,
        WDTPollingTime,
        WDTTimeoutAction,
        WDTPreTimeoutInterval,
        WDTCountValueMax,
        WDTCountValueMin,
        WDTPollingTimeMax,
        WDTPollingTimeMin,
        RecordCount
    };

    explicit CMonitoringWdt(QWidget* parent = nullptr);

    void OnBnClickedEnable();
    const std::array<RegistryRecord, RecordCount>& records() const { return m_records; }

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply

private:
    std::array<RegistryRecord, RecordCount> m_records{};
};
