#pragma once
// CTestStatusDlg: "Alert Test(Status)", opened once the BMC accepted a test
// alert. It asks the BMC for the test's status every 500 ms until the answer
// is no longer "in progress" (0xFF) and shows the outcome: 5390 when the alert
// was sent, 6030 otherwise.
//
// The queries run as CoreRefreshTimer jobs on the CoreJobs worker
// (TestStatusWatchFnc), so the user-interface thread never waits for the BMC;
// their answers are delivered to the dialog's timer, which ends with the
// dialog, so no answer reaches a dialog that is gone. "Close" is disabled
// while the test runs, yet the window can always be closed (Escape, the
// window's close button), which stops the queries. A test that stays in
// progress is given up after kMaxPolls queries with 6030.
#include <cstdint>

#include "dialogs/dialog_base.h"

class CoreRefreshTimer;

// Which test runs: the status query differs.
enum class AlertTestKind { Snmp = 0, Mail = 1 };

// The receiver mask of a test (1 first, 2 second, 4 third receiver) as the
// destination selector of an SNMP test (1, 2, 3); 0 for any other mask.
int32_t destinationOfMask(int mask);

class CTestStatusDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_CLOSE = 2, IDC_TEXT = 1450, IDC_STATUS = 1451 };
    static constexpr int kPollMs = 500;
    // Three minutes of queries.
    static constexpr int kMaxPolls = 360;

    CTestStatusDlg(AlertTestKind kind, int mask, QWidget* parent = nullptr);

    // One status query (on the CoreJobs worker): the status byte, or -1.
    static int32_t TestStatusWatchFnc(AlertTestKind kind, int mask);

    CoreRefreshTimer& pollTimer() const { return *m_timer; }
    bool polling() const { return m_polling; }
    int polls() const { return m_polls; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnStatus(int32_t status);
    void finish(const QString& text);

    AlertTestKind m_kind;
    int m_mask;
    bool m_polling = false;
    int m_polls = 0;
    CoreRefreshTimer* m_timer;
};
