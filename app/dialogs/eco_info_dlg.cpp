/*
 * Shows the power reference values and the node manager statistics, refreshed every kRefreshMs by
 * a CoreRefreshTimer. The timer's read lambda captures no dialog state, and its result comes back
 * to OnRefreshed. Open reads the status once before building a dialog and shows only a warning if
 * that read fails. The memory-throttling variant differs only by a third statistics row and its
 * reset button. A reset stops the timer, asks, then resets and re-reads in one posted job;
 * meanwhile m_resetting drops refresh results and blocks a second reset. The Pesca dialog shows
 * just the current power, read through a caller-supplied reader.
 */
#include "dialogs/eco_info_dlg.h"

#include <array>
#include <vector>

#include <QLabel>
#include <QPushButton>

#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "pages/record_text.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

// The log lines of "ECO Info." belong to the pages' handlers.
constexpr const char* kEcoPageHandler = "CQm3BmcEcoPage::OnBnClickedEcoInfo";
constexpr const char* kPescaPageHandler = "CQm3BmcEcoPescaPage::OnBnClickedEcoInfo";

constexpr int kColumnGap = 20;
constexpr int kDialogWidth = 520;

// Each record field is turned into text by recordText, and a unit is appended.
template <std::size_t N> QString watts(const char (&field)[N])
{
    return QStringLiteral("%1 W").arg(recordText(field));
}

template <std::size_t N> QString percent(const char (&field)[N])
{
    return QStringLiteral("%1 %").arg(recordText(field));
}

// A group's four texts of the statistics record: current, maximum, minimum,
// average.
using Group = std::array<const char (*)[6], 4>;

// MemoryThrottling breaks out to the memory group below, and so does any other kind value.
Group statisticsGroup(const NodeManagerStatus& status, CQm3BmcEcoInfoDlg::StatisticsKind kind)
{
    switch (kind) {
    case CQm3BmcEcoInfoDlg::PowerStatistics:
        return {&status.powerCurrent, &status.powerMaximum, &status.powerMinimum, &status.powerAverage};
    case CQm3BmcEcoInfoDlg::CpuThrottling:
        return {&status.cpuCurrent, &status.cpuMaximum, &status.cpuMinimum, &status.cpuAverage};
    case CQm3BmcEcoInfoDlg::MemoryThrottling:
        break;
    }
    return {&status.memoryCurrent, &status.memoryMaximum, &status.memoryMinimum, &status.memoryAverage};
}

// The question before a reset and the warning after a failed one, by kind.
constexpr TextId kResetQuestion[] = {6117, 6118, 6119};
// Both tables are indexed directly by the kind, so a kind must be 0, 1 or 2.
constexpr TextId kResetFailed[] = {6127, 6128, 6129};

form::Row statisticsRow(TextId label, CQm3BmcEcoInfoDlg::StatisticsKind kind)
{
    using namespace form;
    using Dlg = CQm3BmcEcoInfoDlg;
    // Each row has one label, four value statics in the order current, maximum, minimum, average,
    // then its reset button. The ids come from valueId and resetId.
    return display(0, label, Dlg::valueId(kind, 0))
        .then(control(Kind::Display, Dlg::valueId(kind, 1)))
        .then(control(Kind::Display, Dlg::valueId(kind, 2)))
        .then(control(Kind::Display, Dlg::valueId(kind, 3)))
        .then(control(Kind::Button, Dlg::resetId(kind), "EcoInfo.Reset"));
}

void addOkButton(CDialogBase& dialog, int id)
{
    form::addButtonRow(dialog, {}, {form::control(form::Kind::Button, id, "Common.OK")});
    form::fitDialog(dialog, kDialogWidth);
    dialog.button(id)->setDefault(true);
    // OK goes through accept(), which calls OnOK and so EndDialog(1).
    QObject::connect(dialog.button(id), &QPushButton::clicked, &dialog, &QDialog::accept);
}

// Gives each column of statics (ids one below the other) the width of its
// widest and a gap, so that the columns line up under their headings.
void alignColumns(CDialogBase& dialog, const std::vector<std::vector<int>>& columns)
{
    for (const std::vector<int>& ids : columns) {
        std::vector<QWidget*> column;
        for (int id : ids) {
            // Ids with no control, such as the memory row when it was not built, are skipped
            // rather than sized.
            if (QWidget* widget = dialog.item<QWidget>(id)) {
                column.push_back(widget);
            }
        }
        form::sameWidth(column, kColumnGap);
    }
}

}  // namespace

// --- CQm3BmcEcoInfoDlg ---------------------------------------------------------

void CQm3BmcEcoInfoDlg::Open(QWidget* parent, const PowerConsumptionInfo& reference, bool memoryThrottling)
{
    NodeManagerStatus status{};
    // The first status read happens before any dialog exists. On failure the user sees only the
    // warning.
    const int32_t result = coreJobs().call([&status] { return get_NodeManagerStatus(&status); });
    if (result != 0) {
        messageBox(parent, T(6160), MsgIcon::Warning);
        APP_LOG_AS(kEcoPageHandler, "get_NodeManagerStatus eroor");
        return;
    }
    if (memoryThrottling) {
        CQm3BmcEcoInfoMemThrDlg dialog(reference, status, parent);
        dialog.DoModal();
    } else {
        CQm3BmcEcoInfoDlg dialog(reference, status, parent);
        dialog.DoModal();
    }
}

CQm3BmcEcoInfoDlg::CQm3BmcEcoInfoDlg(const PowerConsumptionInfo& reference, const NodeManagerStatus& status,
                                     QWidget* parent)
    : CQm3BmcEcoInfoDlg(reference, status, false, parent)
{}

CQm3BmcEcoInfoDlg::CQm3BmcEcoInfoDlg(const PowerConsumptionInfo& reference, const NodeManagerStatus& status,
                                     bool memoryThrottling, QWidget* parent)
    : CDialogBase(parent), m_reference(reference), m_status(status), m_memoryThrottling(memoryThrottling),
      m_timer(new CoreRefreshTimer(this))
{
    setWindowTitle(T("EcoInfo.Caption"));
    using namespace form;
    std::vector<Row> statistics{headings({{IDC_HEADING_CURRENT, "EcoInfo.Current"},
                                          {IDC_HEADING_MAXIMUM, "EcoInfo.Maximum"},
                                          {IDC_HEADING_MINIMUM, "EcoInfo.Minimum"},
                                          {IDC_HEADING_AVERAGE, "EcoInfo.Average"}}),
                                statisticsRow("EcoInfo.Power", PowerStatistics),
                                statisticsRow("EcoInfo.CpuThrottling", CpuThrottling)};
    // The memory row is built only for the memory-throttling variant, so its controls are absent
    // otherwise.
    if (m_memoryThrottling) {
        statistics.push_back(statisticsRow("EcoInfo.MemoryThrottling", MemoryThrottling));
    }
    build(*this, {group(IDC_GROUP_REFERENCE, "EcoInfo.Reference",
                        {headings({{IDC_HEADING_OPERATION, "EcoInfo.DuringOperation"},
                                   {IDC_HEADING_IDLE, "EcoInfo.Idle"}}),
                         display(0, "EcoInfo.MaxConfiguration", IDC_REF_MAX_OPERATION)
                             .then(control(Kind::Display, IDC_REF_MAX_IDLE)),
                         display(0, "EcoInfo.MinConfiguration", IDC_REF_MIN_OPERATION)
                             .then(control(Kind::Display, IDC_REF_MIN_IDLE)),
                         noteLine(IDC_NOTE_MAX, "EcoInfo.Note1"), noteLine(IDC_NOTE_MIN, "EcoInfo.Note2")}),
                  group(IDC_GROUP_STATISTICS, "EcoInfo.Statistics", statistics)});
    addOkButton(*this, IDC_OK);

    for (StatisticsKind kind : {PowerStatistics, CpuThrottling, MemoryThrottling}) {
        // A reset button is connected only if its row was built.
        if (QPushButton* reset = button(resetId(kind))) {
            connect(reset, &QPushButton::clicked, this, [this, kind] { OnBnClickedReset(kind); });
        }
    }
}

void CQm3BmcEcoInfoDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    showReference();
    showStatistics(m_status);
    // The widths are aligned after the texts are filled in, so each column fits its widest value.
    alignColumns(*this, {{IDC_HEADING_OPERATION, IDC_REF_MAX_OPERATION, IDC_REF_MIN_OPERATION},
                         {IDC_HEADING_CURRENT, valueId(PowerStatistics, 0), valueId(CpuThrottling, 0),
                          valueId(MemoryThrottling, 0)},
                         {IDC_HEADING_MAXIMUM, valueId(PowerStatistics, 1), valueId(CpuThrottling, 1),
                          valueId(MemoryThrottling, 1)},
                         {IDC_HEADING_MINIMUM, valueId(PowerStatistics, 2), valueId(CpuThrottling, 2),
                          valueId(MemoryThrottling, 2)},
                         {IDC_HEADING_AVERAGE, valueId(PowerStatistics, 3), valueId(CpuThrottling, 3),
                          valueId(MemoryThrottling, 3)}});
    startRefresh();
}

void CQm3BmcEcoInfoDlg::showReference()
{
    // The reference record in its order: the largest configuration during
    // operation and idle, then the smallest configuration likewise.
    item<QLabel>(IDC_REF_MAX_OPERATION)->setText(watts(m_reference.refUpper));
    item<QLabel>(IDC_REF_MAX_IDLE)->setText(watts(m_reference.refValue2));
    item<QLabel>(IDC_REF_MIN_OPERATION)->setText(watts(m_reference.refValue3));
    item<QLabel>(IDC_REF_MIN_IDLE)->setText(watts(m_reference.refLower));
}

void CQm3BmcEcoInfoDlg::showStatistics(const NodeManagerStatus& status)
{
    m_status = status;
    for (StatisticsKind kind : {PowerStatistics, CpuThrottling, MemoryThrottling}) {
        // Without the memory row there are no controls to fill for it.
        if (kind == MemoryThrottling && !m_memoryThrottling) {
            continue;
        }
        const Group values = statisticsGroup(m_status, kind);
        for (int column = 0; column < 4; ++column) {
            const char(&field)[6] = *values[static_cast<size_t>(column)];
            // Power values are shown in watts, and the two throttling kinds as percentages.
            item<QLabel>(valueId(kind, column))
                ->setText(kind == PowerStatistics ? watts(field) : percent(field));
        }
    }
}

void CQm3BmcEcoInfoDlg::startRefresh()
{
    m_timer->start(
        kRefreshMs,
        [] {
            StatusRead read;
            read.result = get_NodeManagerStatus(&read.status);
            return read;
        },
        [this](const StatusRead& read) { OnRefreshed(read); });
}

void CQm3BmcEcoInfoDlg::OnRefreshed(const StatusRead& read)
{
    // While a reset is pending, a refresh read may predate the reset. It is dropped, because
    // finishReset shows the values read after the reset.
    if (m_resetting) {
        return;  // read before the reset: the reset shows the statistics anew
    }
    if (read.result != 0) {
        warnRefreshFailed();
        return;
    }
    showStatistics(read.status);
}

void CQm3BmcEcoInfoDlg::warnRefreshFailed()
{
    // The timer is stopped while the modal warning is open, so no further refreshes arrive behind
    // it. It restarts once the warning is closed.
    m_timer->stop();
    APP_LOG("get_NodeManagerStatus eroor");
    messageBox(this, T(6160), MsgIcon::Warning);
    startRefresh();
}

void CQm3BmcEcoInfoDlg::OnBnClickedReset(StatisticsKind kind)
{
    if (m_resetting) {
        return;
    }
    // The flag is set before the question, so refresh results that arrive while the question is
    // open are discarded. Cancelling the question clears it and restarts the timer.
    m_resetting = true;
    m_timer->stop();
    if (messageBox(this, T(kResetQuestion[kind]), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        m_resetting = false;
        startRefresh();
        return;
    }
    // Resets stay disabled until finishReset, so only one reset job is ever in flight.
    setResetButtonsEnabled(false);
    // Reset and read in one job: queued behind any refresh already on its
    // way, so what is shown last is read after the reset.
    coreJobs().post(
        this,
        [kind] {
            ResetOutcome outcome;
            outcome.reset = reset_NodeManagerStat(kind);
            outcome.read.result = get_NodeManagerStatus(&outcome.read.status);
            return outcome;
        },
        [this, kind](const ResetOutcome& outcome) { finishReset(kind, outcome); });
}

void CQm3BmcEcoInfoDlg::finishReset(StatisticsKind kind, const ResetOutcome& outcome)
{
    // The flag is cleared first, so refreshes count again once the timer restarts.
    m_resetting = false;
    setResetButtonsEnabled(true);
    // A failed reset is warned about, but the statistics read in the same job are still shown.
    if (outcome.reset != 0) {
        APP_LOG("reset_NodeManagerStat(%d) %d", static_cast<int>(kind), outcome.reset);
        messageBox(this, T(kResetFailed[kind]), MsgIcon::Warning);
    }
    if (outcome.read.result != 0) {
        warnRefreshFailed();
        return;
    }
    showStatistics(outcome.read.status);
    startRefresh();
}

void CQm3BmcEcoInfoDlg::setResetButtonsEnabled(bool enabled)
{
    for (StatisticsKind kind : {PowerStatistics, CpuThrottling, MemoryThrottling}) {
        if (QPushButton* reset = button(resetId(kind))) {
            reset->setEnabled(enabled);
        }
    }
}

CQm3BmcEcoInfoMemThrDlg::CQm3BmcEcoInfoMemThrDlg(const PowerConsumptionInfo& reference,
                                                 const NodeManagerStatus& status, QWidget* parent)
    : CQm3BmcEcoInfoDlg(reference, status, true, parent)
{}

// --- CQm3BmcEcoInfoPescaDlg ----------------------------------------------------

void CQm3BmcEcoInfoPescaDlg::Open(QWidget* parent, const PowerConsumptionInfo& reference,
                                  PowerCapReader reader)
{
    PowerCapRecord record{};
    // An empty reader counts as a failed read, giving -1. The read happens before the dialog is
    // built.
    const int32_t result = reader ? coreJobs().call([&reader, &record] { return reader(record); }) : -1;
    if (result != 0) {
        messageBox(parent, texts::format(6059, T(6167).toUtf8().constData()), MsgIcon::Warning);
        APP_LOG_AS(kPescaPageHandler, "get_bmcPowerCapConfigPesca eroor");
        return;
    }
    // The reader is moved into the dialog, which reuses it for every refresh.
    CQm3BmcEcoInfoPescaDlg dialog(reference, record, std::move(reader), parent);
    dialog.DoModal();
}

CQm3BmcEcoInfoPescaDlg::CQm3BmcEcoInfoPescaDlg(const PowerConsumptionInfo& reference,
                                               const PowerCapRecord& record, PowerCapReader reader,
                                               QWidget* parent)
    : CDialogBase(parent), m_reference(reference), m_record(record), m_reader(std::move(reader)),
      m_timer(new CoreRefreshTimer(this))
{
    setWindowTitle(T("EcoInfo.Caption"));
    using namespace form;
    build(*this,
          {group(IDC_GROUP_REFERENCE, "EcoInfo.Reference",
                 {display(0, "EcoInfo.MaxPower", IDC_REF_MAX), display(0, "EcoInfo.MinPower", IDC_REF_MIN),
                  noteLine(IDC_NOTE, "EcoInfo.PowerNote")}),
           group(IDC_GROUP_STATISTICS, "EcoInfo.Statistics",
                 {headings({{IDC_HEADING_CURRENT, "EcoInfo.Current"}}),
                  display(0, "EcoInfo.Power", IDC_POWER_CURRENT)})});
    addOkButton(*this, IDC_OK);
}

void CQm3BmcEcoInfoPescaDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    item<QLabel>(IDC_REF_MAX)->setText(watts(m_reference.refUpper));
    item<QLabel>(IDC_REF_MIN)->setText(watts(m_reference.refLower));
    showCurrentPower(m_record);
    startRefresh();
}

void CQm3BmcEcoInfoPescaDlg::showCurrentPower(const PowerCapRecord& record)
{
    m_record = record;
    item<QLabel>(IDC_POWER_CURRENT)->setText(watts(m_record.currentPower));
}

void CQm3BmcEcoInfoPescaDlg::startRefresh()
{
    m_timer->start(
        kRefreshMs,
        [reader = m_reader] {
            RecordRead read;
            read.result = reader ? reader(read.record) : -1;
            return read;
        },
        [this](const RecordRead& read) { OnRefreshed(read); });
}

void CQm3BmcEcoInfoPescaDlg::OnRefreshed(const RecordRead& read)
{
    // A good read updates the value and leaves the timer running.
    if (read.result == 0) {
        showCurrentPower(read.record);
        return;
    }
    // On a failed read the timer stops while the modal warning is open, then restarts, so each
    // failure shows one warning.
    m_timer->stop();
    APP_LOG("get_bmcPowerCapConfigPesca eroor");
    messageBox(this, texts::format(6059, T(6167).toUtf8().constData()), MsgIcon::Warning);
    startRefresh();
}
