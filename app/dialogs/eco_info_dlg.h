#pragma once
// The ECO information dialogs that "ECO Info." of the ECO pages opens: the
// reference power consumption of the server and the power statistics,
// refreshed every 30 seconds.
//
// The refresh is a timer (CoreRefreshTimer): each tick queues one read on
// CoreJobs and the result is shown when it is delivered, so the
// user-interface thread never waits for the BMC. While a warning about a
// failed refresh is shown the timer stands still, so warnings never pile up.
//
// CQm3BmcEcoInfoDlg (and CQm3BmcEcoInfoMemThrDlg, which adds the memory
// throttling statistics) show the Node Manager's statistics; "Reset" clears
// one group of them. CQm3BmcEcoInfoPescaDlg shows the current power of the
// Pesca family's power capping record.
#include <functional>

#include "corvane/eco.h"
#include "corvane/power_cap_record.h"
#include "dialogs/dialog_base.h"

class CoreRefreshTimer;

class CQm3BmcEcoInfoDlg : public CDialogBase {
    Q_OBJECT
public:
    enum StatisticsKind : int { PowerStatistics = 0, CpuThrottling = 1, MemoryThrottling = 2 };
    enum : int {
        IDC_OK = 1,
        IDC_GROUP_REFERENCE = 1600,
        IDC_REF_MAX_OPERATION = 1601,
        IDC_REF_MAX_IDLE = 1602,
        IDC_REF_MIN_OPERATION = 1603,
        IDC_REF_MIN_IDLE = 1604,
        IDC_NOTE_MAX = 1605,
        IDC_NOTE_MIN = 1606,
        IDC_GROUP_STATISTICS = 1610,
        IDC_HEADING_OPERATION = 1641,
        IDC_HEADING_IDLE = 1642,
        IDC_HEADING_CURRENT = 1643,
        IDC_HEADING_MAXIMUM = 1644,
        IDC_HEADING_MINIMUM = 1645,
        IDC_HEADING_AVERAGE = 1646,
    };
    // The statics of a group's values (column 0 current, 1 maximum,
    // 2 minimum, 3 average) and its "Reset" button.
    static constexpr int valueId(StatisticsKind kind, int column) { return 1611 + 10 * kind + column; }
    static constexpr int resetId(StatisticsKind kind) { return 1615 + 10 * kind; }
    static constexpr int kRefreshMs = 30000;

    // "ECO Info." of the ECO page: reads the statistics; when they cannot be
    // read, warning 6160; otherwise the dialog opens (with the memory
    // throttling statistics when the Node Manager supports them).
    static void Open(QWidget* parent, const PowerConsumptionInfo& reference, bool memoryThrottling);

    CQm3BmcEcoInfoDlg(const PowerConsumptionInfo& reference, const NodeManagerStatus& status,
                      QWidget* parent = nullptr);

    // "Reset": asks, then clears the group's statistics and shows them anew.
    // The timer stands still from the question until the new statistics are
    // shown, and a refresh delivered meanwhile is not shown.
    void OnBnClickedReset(StatisticsKind kind);

    CoreRefreshTimer& refreshTimer() const { return *m_timer; }
    // From a reset's question until its outcome is shown.
    bool resetting() const { return m_resetting; }

protected:
    CQm3BmcEcoInfoDlg(const PowerConsumptionInfo& reference, const NodeManagerStatus& status,
                      bool memoryThrottling, QWidget* parent);
    void OnInitDialog() override;

private:
    struct StatusRead {
        int32_t result = -1;
        NodeManagerStatus status{};
    };
    struct ResetOutcome {
        int32_t reset = -1;
        StatusRead read;
    };

    void startRefresh();
    void OnRefreshed(const StatusRead& read);
    void finishReset(StatisticsKind kind, const ResetOutcome& outcome);
    void showReference();
    void showStatistics(const NodeManagerStatus& status);
    void warnRefreshFailed();
    void setResetButtonsEnabled(bool enabled);

    PowerConsumptionInfo m_reference;
    NodeManagerStatus m_status;
    bool m_memoryThrottling;
    bool m_resetting = false;
    CoreRefreshTimer* m_timer;
};

// The variant for a Node Manager with memory throttling.
class CQm3BmcEcoInfoMemThrDlg : public CQm3BmcEcoInfoDlg {
    Q_OBJECT
public:
    CQm3BmcEcoInfoMemThrDlg(const PowerConsumptionInfo& reference, const NodeManagerStatus& status,
                            QWidget* parent = nullptr);
};

class CQm3BmcEcoInfoPescaDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_GROUP_REFERENCE = 1700,
        IDC_REF_MAX = 1701,
        IDC_REF_MIN = 1702,
        IDC_NOTE = 1703,
        IDC_GROUP_STATISTICS = 1710,
        IDC_HEADING_CURRENT = 1711,
        IDC_POWER_CURRENT = 1712,
    };
    static constexpr int kRefreshMs = CQm3BmcEcoInfoDlg::kRefreshMs;

    // Reads the power capping record (get_bmcPowerCapConfigPesca); it runs
    // on the CoreJobs worker.
    using PowerCapReader = std::function<int32_t(PowerCapRecord&)>;

    // "ECO Info." of the Pesca ECO page: reads the power capping record;
    // when it cannot be read, warning 6059; otherwise the dialog opens.
    static void Open(QWidget* parent, const PowerConsumptionInfo& reference, PowerCapReader reader);

    CQm3BmcEcoInfoPescaDlg(const PowerConsumptionInfo& reference, const PowerCapRecord& record,
                           PowerCapReader reader, QWidget* parent = nullptr);

    CoreRefreshTimer& refreshTimer() const { return *m_timer; }

protected:
    void OnInitDialog() override;

private:
    struct RecordRead {
        int32_t result = -1;
        PowerCapRecord record{};
    };
    void OnRefreshed(const RecordRead& read);
    void startRefresh();
    void showCurrentPower(const PowerCapRecord& record);

    PowerConsumptionInfo m_reference;
    PowerCapRecord m_record;
    PowerCapReader m_reader;
    CoreRefreshTimer* m_timer;
};
