#pragma once
// The "Extended Functionality" page of the Pesca family: for each server
// hardware setting the value in force and the value for the next start,
// edited in the extended functionality records. Only the next-start values
// are edited (and written); settings the server does not carry are not shown.
#include "pages/page_base.h"

class CQm3BmcExtendFuncPage : public CPageBase {
    Q_OBJECT
public:
    // The settings in the order of the page.
    enum Setting {
        Bbu,          // battery backup unit on a PCI slot: 0 not installed, 1 installed
        Degraded,     // degraded server boot policy: 0 boot, 1 not boot
        Removal,      // failing unit removal: 0 enable, 1 disable
        Frb2,         // FRB2 monitoring: 0 enable, 1 disable
        Periodic,     // periodic diagnosis: 0 enable, 1 disable
        Clock,        // master clock module: 0 Clock1, 1 Clock2
        SpareMemory,  // spare memory configuration mode: 0 static, 1 dynamic
        SparePcie,    // spare PCIe configuration mode: 0 static, 1 dynamic
        SettingCount
    };
    enum : int {
        IDC_COOLING_GROUP = 4040,
        IDC_FAULT_GROUP = 4041,
        IDC_DIAGNOSTICS_GROUP = 4042,
        IDC_CONFIG_GROUP = 4043,
        IDC_BBU_NOTE = 4044,
        // "Current value" and "Value of after rebooting" over the first group
        // shown (cooling, else fault handling).
        IDC_COOLING_HEADING_CURRENT = 4050,
        IDC_COOLING_HEADING_AFTER = 4051,
        IDC_FAULT_HEADING_CURRENT = 4052,
        IDC_FAULT_HEADING_AFTER = 4053,
    };
    // A setting's controls: its current value, and the two radios of the
    // value after rebooting (the first for 0, the second for 1).
    static constexpr int currentId(Setting setting) { return 4100 + 10 * setting; }
    static constexpr int choiceId(Setting setting, int value) { return currentId(setting) + 1 + value; }

    explicit CQm3BmcExtendFuncPage(QWidget* parent = nullptr);

    // Whether the page shows the setting on this server.
    bool carries(Setting setting) const;

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    bool pescaD_ = false;       // is_PescaDSeries
    bool pescaDevice_ = false;  // checkDevicePesca at start-up
};
