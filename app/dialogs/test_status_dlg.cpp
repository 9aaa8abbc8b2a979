/*
 * Polls the status of an SNMP or mail alert test and shows its outcome. The timer runs
 * TestStatusWatchFnc on the worker with copies of kind and mask, and delivers each answer to
 * OnStatus. OnStatus counts answers and calls finish on a final status, or after kMaxPolls answers
 * that are still in progress. finish and OnCancel both clear m_polling and stop the timer, so
 * OnStatus drops any answer that arrives later.
 */
#include "dialogs/test_status_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "corvane/alert.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/program_log.h"

namespace {

// The status lines belong to the worker procedure that asks for them.
constexpr const char* kWatchFnc = "TestStatusWatchFnc";
constexpr int kDialogWidth = 480;

}  // namespace

int32_t destinationOfMask(int mask)
{
    switch (mask) {
    case 1:
        // Only the single-bit masks map. A combined mask such as 3 or 6 gives 0.
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

CTestStatusDlg::CTestStatusDlg(AlertTestKind kind, int mask, QWidget* parent)
    : CDialogBase(parent), m_kind(kind), m_mask(mask), m_timer(new CoreRefreshTimer(this))
{
    setWindowTitle(T("CTestStatusDlg.Caption"));
    using namespace form;
    // The outcome's line stays empty while the test runs.
    build(*this, {note(IDC_TEXT, "CTestStatusDlg.Text"), note(IDC_STATUS, {})});
    addButtonRow(*this, {}, {control(Kind::Button, IDC_CLOSE, "Common.Close")});
    fitDialog(*this, kDialogWidth);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnCancel(); });
}

int32_t CTestStatusDlg::TestStatusWatchFnc(AlertTestKind kind, int mask)
{
    if (kind == AlertTestKind::Mail) {
        // The mail query takes the raw mask; the SNMP query below takes the translated
        // destination.
        return get_testAlertMailStatus(static_cast<uint32_t>(mask));
    }
    return getAlertTestStatus(destinationOfMask(mask));
}

void CTestStatusDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    button(IDC_CLOSE)->setEnabled(false);
    m_polling = true;
    // kind and mask are copied into the job, so the worker never reads the dialog.
    m_timer->start(
        kPollMs, [kind = m_kind, mask = m_mask] { return TestStatusWatchFnc(kind, mask); },
        [this](int32_t status) { OnStatus(status); });
}

void CTestStatusDlg::OnStatus(int32_t status)
{
    if (!m_polling) {
        return;  // asked before the dialog was closed
    }
    // The count includes final answers. At 500 ms per poll, the 360th in-progress answer gives up
    // about three minutes in.
    ++m_polls;
    switch (status) {
    case ALERT_TEST_IN_PROGRESS:
        if (m_polls >= kMaxPolls) {
            APP_LOG_AS(kWatchFnc, "getAlertTestStatus timeout (%d polls)", m_polls);
            finish(T(6030));
        }
        return;
    case ALERT_TEST_SENT:
        APP_LOG_AS(kWatchFnc, "getAlertTestStatus success");
        finish(T(5390));
        return;
    case ALERT_TEST_NO_ACKNOWLEDGE:
        APP_LOG_AS(kWatchFnc, "getAlertTestStatus no response");
        finish(T(6030));
        return;
    default:
        // Any other value, including -1 from a failed query, ends the test with the failure text.
        APP_LOG_AS(kWatchFnc, "getAlertTestStatus other");
        finish(T(6030));
        return;
    }
}

void CTestStatusDlg::finish(const QString& text)
{
    m_polling = false;
    m_timer->stop();
    item<QLabel>(IDC_STATUS)->setText(text);
    QPushButton* close = button(IDC_CLOSE);
    close->setEnabled(true);
    // Only now does Close become the default button and take focus, so Enter reaches OnOK after
    // the outcome is shown.
    close->setDefault(true);
    close->setFocus();
}

void CTestStatusDlg::OnOK()
{
    // Enter closes the dialog only once the outcome is shown.
    if (!m_polling) {
        // Shares OnCancel's stop, so the dialog ends with IDCANCEL either way.
        OnCancel();
    }
}

void CTestStatusDlg::OnCancel()
{
    // Closing stops the queries; an answer still on its way is not shown.
    m_polling = false;
    m_timer->stop();
    EndDialog(IDCANCEL);
}
