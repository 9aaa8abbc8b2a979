/*
 * Implements the Pesca family's ECO page on the shared rows and ThresholdPair. The fields come
 * from settingsState().powerCap, whose flags array holds the two mode states (0 = on) and the
 * alert-support flag, and the threshold bounds come from the reference power record. OnInitDialog
 * fills the fields and warns about stored values out of range, checkFields checks only the modes
 * that are on, and OnKillActive writes back only after every check passes, touching the alert
 * fields only when the BMC offers the alert mode.
 */
#include "pages/eco_pesca_page.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include "corvane/eco.h"
#include "corvane/extension.h"
#include "dialogs/eco_info_dlg.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcEcoPescaPage;
using eco_pages::modeRow;
using eco_pages::numberRow;
using eco_pages::wattsOf;

constexpr int kThresholdDigits = 4;  // PowerCapRecord: char[5]
// The largest value four digits can hold, so U never exceeds what the threshold fields take.
constexpr int kMaxThreshold = 9999;
constexpr int kTimeDigits = 3;  // char[4]
constexpr const char* kDefaultTime = "10";

// PowerCapRecord flags.
constexpr int kProactive = 0;
constexpr int kAlert = 1;
// A support flag, not a mode: it is read here but never written.
constexpr int kAlertSupport = 2;

form::Description description()
{
    using namespace form;
    Row ecoInfo;
    ecoInfo.controls.push_back(control(Kind::Button, Page::IDC_ECO_INFO, "CQm3BmcEcoPage.1271"));
    return {
        group(Page::IDC_PROACTIVE_GROUP, {},
              {
                  modeRow(Page::IDC_PROACTIVE, "CQm3BmcEcoPescaPage.12031", Page::IDC_INFO_PROACTIVE),
                  numberRow("CQm3BmcEcoPage.Pa", Page::IDC_PA, kThresholdDigits, "CQm3BmcEcoPage.Watts",
                            Page::IDC_PA_RANGE, 6123),
                  noteLine(Page::IDC_PROACTIVE_NOTE, "CQm3BmcEcoPescaPage.Note"),
              }),
        group(Page::IDC_ALERT_GROUP, {},
              {
                  modeRow(Page::IDC_ALERT, "CQm3BmcEcoPescaPage.12032", Page::IDC_INFO_ALERT),
                  numberRow("CQm3BmcEcoPage.Pn", Page::IDC_PN, kThresholdDigits, "CQm3BmcEcoPage.Watts",
                            Page::IDC_PN_RANGE, 6124),
                  numberRow("CQm3BmcEcoPage.Time", Page::IDC_TIME, kTimeDigits, "CQm3BmcEcoPage.Seconds",
                            Page::IDC_TIME_RANGE, "CQm3BmcEcoPage.TimeRange"),
              }),
        group(0, {}, {ecoInfo}),
    };
}

}  // namespace

CQm3BmcEcoPescaPage::CQm3BmcEcoPescaPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcEcoPage.Caption"));
    buildForm(description());
    // One line under the threshold: it is short, and wrapped in the field
    // column it would break in two.
    item<QLabel>(IDC_PROACTIVE_NOTE)->setWordWrap(false);
    // Each tip is a child of its icon, which owns it.
    new eco_pages::InfoTip(*item<QLabel>(IDC_INFO_PROACTIVE), T(6287));
    new eco_pages::InfoTip(*item<QLabel>(IDC_INFO_ALERT), T(6288));
    thresholds_ = new eco_pages::ThresholdPair(
        *this, {IDC_PROACTIVE, IDC_PA, IDC_PA_RANGE, IDC_ALERT, IDC_PN, IDC_PN_RANGE});
    connect(item<QAbstractButton>(IDC_PROACTIVE), &QAbstractButton::clicked, this,
            &CQm3BmcEcoPescaPage::OnBnClickedProactive);
    connect(item<QAbstractButton>(IDC_ALERT), &QAbstractButton::clicked, this,
            &CQm3BmcEcoPescaPage::OnBnClickedAlert);
    connect(item<QPushButton>(IDC_ECO_INFO), &QPushButton::clicked, this,
            &CQm3BmcEcoPescaPage::OnBnClickedEcoInfo);
}

std::optional<int> CQm3BmcEcoPescaPage::upperBound() const
{
    // The highest reference power, as far as the threshold fields reach.
    const std::optional<int> upper = wattsOf(recordText(settingsState().ecoReference.refUpper));
    // For example, refUpper "12000" gives 9999, "450" gives 450, and a text that is not digits
    // gives no bound, which leaves both ranges unknown.
    return upper ? std::optional<int>(std::min(*upper, kMaxThreshold)) : std::nullopt;
}

bool CQm3BmcEcoPescaPage::alertModeSupported() const
{
    // Here 1 means offered, unlike the mode flags, where 0 means on.
    return settingsState().powerCap.flags[kAlertSupport] == 1;
}

void CQm3BmcEcoPescaPage::OnInitDialog()
{
    const SettingsState& state = settingsState();
    const PowerCapRecord& record = state.powerCap;
    // Mode flag 0 means on, so it ticks the box.
    setChecked(IDC_PROACTIVE, record.flags[kProactive] == 0);
    setFieldText(IDC_PA, recordText(record.paThreshold));
    setChecked(IDC_ALERT, record.flags[kAlert] == 0);
    setFieldText(IDC_PN, recordText(record.pnThreshold));
    setFieldText(IDC_TIME, recordText(record.correctionTime));
    // Without the alert mode the BMC takes none of its fields.
    item<QWidget>(IDC_ALERT)->setEnabled(alertModeSupported());

    const PowerConsumptionInfo& reference = state.ecoReference;
    // The lower bound is refLower as read; the upper is capped by upperBound.
    thresholds_->setBounds(wattsOf(recordText(reference.refLower)), upperBound());
    // The Pa row follows its box alone, while the alert rows use pnOn, so they stay disabled while
    // the alert box is disabled, even if it is ticked.
    enableRows();

    // Copies for the core job, so it does not read settingsState while running.
    const PowerCapRecord stored = record;
    const PowerConsumptionInfo bounds = reference;
    const int32_t inRange =
        coreJobs().call([stored, bounds] { return check_EcoValueRangePesca(&stored, &bounds); });
    if (inRange == -1) {
        // Only a warning; the out-of-range fields stay until checkFields refuses them.
        messageBox(this, T(6269), MsgIcon::Warning);
    }
}

void CQm3BmcEcoPescaPage::enableRows()
{
    form().setRowEnabled(IDC_PA, isChecked(IDC_PROACTIVE));
    const bool alert = thresholds_->pnOn();
    for (int field : {IDC_PN, IDC_TIME}) {
        form().setRowEnabled(field, alert);
    }
}

void CQm3BmcEcoPescaPage::OnBnClickedProactive()
{
    enableRows();
}

void CQm3BmcEcoPescaPage::OnBnClickedAlert()
{
    enableRows();
}

void CQm3BmcEcoPescaPage::OnBnClickedEcoInfo()
{
    // The dialog gets a reader to fill a PowerCapRecord through the core library, rather than the
    // record this page holds.
    CQm3BmcEcoInfoPescaDlg::Open(this, settingsState().ecoReference,
                                 [](PowerCapRecord& record) { return get_bmcPowerCapConfigPesca(&record); });
}

bool CQm3BmcEcoPescaPage::checkFields()
{
    if (thresholds_->paOn() && !thresholds_->paFits()) {
        return refuse(IDC_PA, thresholds_->paRefusal());
    }
    // The correction time is checked only with the alert mode, its only user, and after Pn.
    if (thresholds_->pnOn()) {
        if (!thresholds_->pnFits()) {
            return refuse(IDC_PN, thresholds_->pnRefusal());
        }
        if (!eco_pages::digitsWithin(fieldText(IDC_TIME), CQm3BmcEcoPage::kMinTime,
                                     CQm3BmcEcoPage::kMaxTime)) {
            // The same [1, 600] second limits as the Node Manager page.
            return refuse(IDC_TIME, texts::format(6115, CQm3BmcEcoPage::kMinTime, CQm3BmcEcoPage::kMaxTime));
        }
    }
    return true;
}

bool CQm3BmcEcoPescaPage::OnKillActive()
{
    if (!checkFields()) {
        // When any check fails, nothing is written and the page is kept.
        return false;
    }
    PowerCapRecord& record = settingsState().powerCap;
    // A ticked box writes 0, the encoding OnInitDialog reads; Pa's threshold is written whatever
    // the mode.
    record.flags[kProactive] = isChecked(IDC_PROACTIVE) ? 0 : 1;
    setRecordText(record.paThreshold, fieldText(IDC_PA));
    // The alert mode's fields as read where the BMC has no alert mode.
    if (alertModeSupported()) {
        record.flags[kAlert] = isChecked(IDC_ALERT) ? 0 : 1;
        setRecordText(record.pnThreshold, fieldText(IDC_PN));
        setRecordText(record.correctionTime, fieldText(IDC_TIME));
    }
    return true;
}

void CQm3BmcEcoPescaPage::OnDefaultValue()
{
    // The thresholds go to the bounds of the reference power consumption.
    const std::optional<int> upper = upperBound();
    // With no number for U, Pa is emptied rather than given a bound.
    setFieldText(IDC_PA, upper ? QString::number(*upper) : QString());
    // refLower goes in as its text, without the digit check upperBound applies to refUpper.
    setFieldText(IDC_PN, recordText(settingsState().ecoReference.refLower));
    setFieldText(IDC_TIME, QString::fromLatin1(kDefaultTime));
}
