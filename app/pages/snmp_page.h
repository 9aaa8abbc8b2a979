#pragma once
// The "SNMP Alert" page of the settings sheet: SNMP alerting with the
// computer and community names, the alert process and acknowledgement (retry
// count and timeout), three receivers, and the alert level with the
// per-sensor severity table. It edits the SNMP and item-table records of the
// alert section in place; "Alert Test" sends a test trap.
#include "pages/page_base.h"

class CSeverityTable;
struct AlertBuffers;
struct SnmpTestSettings;

class CQm3BmcSnmpPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_SNMP_GROUP = 1644,
        IDC_ALERT_ENABLE = 1648,
        IDC_ALERT_DISABLE = 1650,
        IDC_COMPUTER_NAME = 1654,
        IDC_COMMUNITY = 1656,
        IDC_PROCESS_ONE = 1658,
        IDC_PROCESS_ALL = 1659,
        IDC_ACK_ENABLE = 1661,
        IDC_ACK_DISABLE = 1662,
        IDC_RETRY = 1664,
        IDC_RETRY_SPIN = 1666,
        IDC_TIMEOUT = 1668,
        IDC_TIMEOUT_SPIN = 1670,
        IDC_RECEIVER_GROUP = 1672,
        IDC_PRIMARY_CHECK = 1673,
        IDC_PRIMARY = 1674,
        IDC_SECONDARY_CHECK = 1675,
        IDC_SECONDARY = 1046,
        IDC_TERTIARY_CHECK = 1676,
        IDC_TERTIARY = 1047,
        IDC_LEVEL_GROUP = 1678,
        IDC_ALERT_LEVEL = 1679,
        IDC_ALERT_TEST = 1643,
    };
    // Characters the fields take: the record's fields less their NUL.
    static constexpr int kNameLimit = 16;
    static constexpr int kRetryDigits = 1;
    static constexpr int kTimeoutDigits = 2;
    static constexpr int kAddressLimit = 15;
    static constexpr int kRetryMinimum = 0;
    static constexpr int kRetryMaximum = 7;
    static constexpr int kTimeoutMinimum = 3;
    static constexpr int kTimeoutMaximum = 30;

    explicit CQm3BmcSnmpPage(QWidget* parent = nullptr);

    CSeverityTable& severityTable() const { return *m_table; }

    void OnBnClickedAcknowledge();
    void OnBnClickedReceiver();
    void OnCbnSelchangeAlertLevel();
    void OnBnClickedAlertTest();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    AlertBuffers& buffers() const;
    void showRecords();
    void enableRows();
    bool checkFields();
    void storeRecords();
    SnmpTestSettings testSettings() const;

    CSeverityTable* m_table;
    bool m_communityNew = false;  // is_SnmpCnNewFormat: "-" and "_" in the community name
};
