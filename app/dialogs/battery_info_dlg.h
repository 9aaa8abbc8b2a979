#pragma once
// The battery controller's information: the two packs side by side, and the
// controller itself. Each dialog reads its record when it opens; a battery
// that is missing or does not answer (1) and any other failure end it after
// their warning.
#include "corvane/battery.h"
#include "dialogs/dialog_base.h"

class CBatteryPackInfoDlg : public CDialogBase {
    Q_OBJECT
public:
    // The rows, top to bottom.
    enum Row : int {
        Status,
        ChargeStatus,
        Replacement,
        RemainingCharge,
        FullChargeCapacity,
        RatedCapacity,
        Voltage,
        Current,
        ManufacturerName,
        ModelName,
        BatteryType,
        WorkingHours,
        RechargedCount,
        FullChargedCount,
        RowCount
    };
    // The static showing a row's value of pack 0 or 1.
    static constexpr int valueId(int pack, Row row) { return 13101 + 20 * pack + row; }
    enum : int { IDC_OK = 1, IDC_HEADING_PACK1 = 13141, IDC_HEADING_PACK2 = 13142 };

    explicit CBatteryPackInfoDlg(QWidget* parent = nullptr);
    const BatteryPackInfo& info() const { return m_info; }

protected:
    void OnInitDialog() override;

private:
    void showPack(int pack);

    BatteryPackInfo m_info{};
};

class CBatteryControllerDlg : public CDialogBase {
    Q_OBJECT
public:
    enum Row : int {
        ManufacturerName,
        DeviceName,
        FirmwareRevision,
        BatteryType,
        ApproxTimeCurrent,
        ApproxTimeMaximum,
        RatedCapacity,
        RatedPower,
        PeakVa,
        ChargePower,
        RowCount
    };
    static constexpr int valueId(Row row) { return 13151 + row; }
    enum : int { IDC_OK = 1 };

    explicit CBatteryControllerDlg(QWidget* parent = nullptr);
    const BatteryControllerInfo& info() const { return m_info; }

protected:
    void OnInitDialog() override;

private:
    BatteryControllerInfo m_info{};
};
