/*
 * Implements the parts shared by the ECO pages and the Node Manager ECO page. InfoTip swaps an
 * icon's own tool tip for a delayed, width-capped rich-text tip through an event filter.
 * ThresholdPair makes the Pa and Pn ranges depend on each other and redraws both range labels
 * whenever either edit or mode box changes. CQm3BmcEcoPage fills its form from
 * settingsState().nodeManagerPower in OnInitDialog, checks the fields in checkFields and writes
 * them back in OnKillActive only when every check passes. Until setBounds is called, both ranges
 * are unknown and no threshold fits.
 */
#include "pages/eco_page.h"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include "corvane/eco.h"
#include "dialogs/eco_info_dlg.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace eco_pages {

// --- InfoTip -------------------------------------------------------------------

InfoTip::InfoTip(QLabel& icon, const QString& text) : QObject(&icon), icon_(icon), text_(text)
{
    // The pixmap is sized to the style's small icon, so the icon matches the other small icons of
    // the style.
    const int side = icon.style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon.setPixmap(icon.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
    icon.setToolTipDuration(kDurationMs);
    // Single shot: one Enter leads to at most one show, and start() on each Enter restarts the
    // wait.
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &InfoTip::show);
    // The filter sees the label's Enter, Leave and ToolTip events before the label does.
    icon.installEventFilter(this);
}

QString InfoTip::richText() const
{
    const QStringList lines = texts::forDisplay(text_).split(QLatin1Char('\n'));
    const QFontMetrics metrics(QToolTip::font());
    int widest = 0;
    QStringList escaped;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
        escaped << line.toHtmlEscaped();
    }
    // A short text keeps its own width; a long one wraps at kMaxWidth.
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(std::min(widest, kMaxWidth))
        .arg(escaped.join(QStringLiteral("<br>")));
}

void InfoTip::show()
{
    // The bottom middle of the icon, mapped to screen coordinates, so the tip opens just under the
    // icon.
    const QPoint below(icon_.width() / 2, icon_.height());
    QToolTip::showText(icon_.mapToGlobal(below), richText(), &icon_, {}, kDurationMs);
}

bool InfoTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &icon_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
        // Starting the timer again on a repeated Enter restarts the 100 ms wait.
        delay_.start();
        break;
    case QEvent::Leave:
        // Leaving cancels a tip that is still waiting and hides one already shown.
        delay_.stop();
        QToolTip::hideText();
        break;
    case QEvent::ToolTip:
        // The tip comes after the icon's own, shorter delay, not after the
        // style's.
        return true;
    default:
        break;
    }
    // Enter and Leave also go on to the label.
    return false;
}

// --- ranges --------------------------------------------------------------------

QString WattRange::text() const
{
    // Empty unless both bounds are numbers, so the label is blank and a refusal shows no range.
    return known() ? texts::format(6123, *low, *high) : QString();
}

std::optional<int> wattsOf(const QString& text)
{
    // At most five digits, so toInt cannot overflow: 99999 fits an int. For example, "450" gives
    // 450, while "", "450W", "-5" and "123456" give no value.
    constexpr qsizetype kMaxDigits = 5;
    if (text.isEmpty() || text.size() > kMaxDigits || !page_checks::allDigits(text)) {
        return std::nullopt;
    }
    return text.toInt();
}

bool digitsWithin(const QString& text, int low, int high)
{
    // The checks short-circuit, so the range is only tested on a non-empty string of digits.
    return !page_checks::coreIsNull(text) && page_checks::coreIsDigits(text) &&
           page_checks::coreInRange(text, low, high);
}

form::Row modeRow(int checkId, TextId caption, int iconId)
{
    // The check box is followed by a display control that InfoTip turns into the mode's
    // information icon.
    return form::check(checkId, caption).then(form::control(form::Kind::Display, iconId));
}

form::Row numberRow(TextId label, int editId, int digits, TextId unit, int rangeId, TextId range)
{
    using namespace form;
    // Edit and unit controls have id 0, so only the edit and the range label can be reached by id.
    constexpr int kNumberWidth = 70;
    // The units as wide as the widest, so that the ranges after them line up
    // whatever else the group holds.
    constexpr int kUnitWidth = 36;
    Control unitText = control(Kind::Display, 0, unit);
    unitText.width = kUnitWidth;
    // limit(digits) keeps a typed value within the character count its record field takes.
    return edit(0, label, editId)
        .limit(digits)
        .width(kNumberWidth)
        .then(unitText)
        .then(control(Kind::Display, rangeId, range));
}

ThresholdPair::ThresholdPair(CPageBase& page, Ids ids) : QObject(&page), page_(page), ids_(ids)
{
    // Pa's range depends on Pn's edit and mode, and Pn's range on Pa's, so a change to any of the
    // four can move either label.
    for (int edit : {ids.paEdit, ids.pnEdit}) {
        connect(page.item<QLineEdit>(edit), &QLineEdit::textChanged, this, [this] { showRanges(); });
    }
    for (int mode : {ids.paMode, ids.pnMode}) {
        connect(page.item<QAbstractButton>(mode), &QAbstractButton::toggled, this, [this] { showRanges(); });
    }
}

void ThresholdPair::setBounds(std::optional<int> lower, std::optional<int> upper)
{
    lower_ = lower;
    upper_ = upper;
    // The labels are redrawn at once, so they show the new bounds before any field changes.
    showRanges();
}

bool ThresholdPair::paOn() const
{
    const auto* mode = page_.item<QAbstractButton>(ids_.paMode);
    // isEnabledTo counts a box as off when it, or any parent up to the page, is disabled. For
    // example, a ticked alert box that OnInitDialog disabled gives pnOn() false.
    return mode->isChecked() && mode->isEnabledTo(&page_);
}

bool ThresholdPair::pnOn() const
{
    const auto* mode = page_.item<QAbstractButton>(ids_.pnMode);
    return mode->isChecked() && mode->isEnabledTo(&page_);
}

WattRange ThresholdPair::paRange() const
{
    // Pn's value only counts while Pn's mode is on and its field holds at most five digits.
    const std::optional<int> pn = pnOn() ? wattsOf(page_.item<QLineEdit>(ids_.pnEdit)->text()) : std::nullopt;
    // Pn raises the lower bound: with L=150, U=450 and Pn "200", Pa's range is [200, 450]. With Pn
    // "100" it stays [150, 450]. With Pn "500" it is [500, 450], which nothing fits.
    if (pn && lower_) {
        return {std::max(*pn, *lower_), upper_};
    }
    // With L unknown the range stays unknown, whatever Pn holds.
    return {lower_, upper_};
}

WattRange ThresholdPair::pnRange() const
{
    const std::optional<int> pa = paOn() ? wattsOf(page_.item<QLineEdit>(ids_.paEdit)->text()) : std::nullopt;
    // Pa lowers the upper bound: with L=150, U=450 and Pa "300", Pn's range is [150, 300]. With Pa
    // "600" it stays [150, 450].
    if (pa && upper_) {
        return {lower_, std::min(*pa, *upper_)};
    }
    return {lower_, upper_};
}

namespace {

bool fits(const QString& text, const WattRange& range)
{
    // An unknown range fits nothing, so a mode that is on cannot pass its check before the bounds
    // are read as numbers.
    return range.known() && digitsWithin(text, *range.low, *range.high);
}

}  // namespace

bool ThresholdPair::paFits() const
{
    return fits(page_.item<QLineEdit>(ids_.paEdit)->text(), paRange());
}

bool ThresholdPair::pnFits() const
{
    return fits(page_.item<QLineEdit>(ids_.pnEdit)->text(), pnRange());
}

QString ThresholdPair::paRefusal() const
{
    // The range text goes in as UTF-8 bytes; while the range is unknown it is empty.
    return texts::format(6113, paRange().text().toUtf8().constData());
}

QString ThresholdPair::pnRefusal() const
{
    return texts::format(6114, pnRange().text().toUtf8().constData());
}

void ThresholdPair::showRanges() const
{
    page_.item<QLabel>(ids_.paRange)->setText(paRange().text());
    const WattRange pn = pnRange();
    // Pn's label is formatted with text 6124 from its own bounds rather than through
    // WattRange::text.
    page_.item<QLabel>(ids_.pnRange)
        ->setText(pn.known() ? texts::format(6124, *pn.low, *pn.high) : QString());
}

}  // namespace eco_pages

// --- CQm3BmcEcoPage ------------------------------------------------------------

namespace {

using Page = CQm3BmcEcoPage;
using eco_pages::modeRow;
using eco_pages::numberRow;
using eco_pages::wattsOf;

// One less than each record's char array, as the notes beside each give.
constexpr int kThresholdDigits = 5;  // paLimit, pnLimit: char[6]
constexpr int kTimeDigits = 3;       // paTime, pnTime: char[4]
constexpr int kCoreDigits = 3;       // bootCores: char[4]
constexpr int kCoreWidth = 70;
constexpr const char* kDefaultTime = "10";

form::Description description()
{
    using namespace form;
    // "Exception Action" beside the shutdown check box.
    Row shutdown = radios(0, "CQm3BmcEcoPage.ExceptionAction", {});
    shutdown.then(control(Kind::Check, Page::IDC_SHUTDOWN, "CQm3BmcEcoPage.1547"));
    Row ecoInfo;
    ecoInfo.controls.push_back(control(Kind::Button, Page::IDC_ECO_INFO, "CQm3BmcEcoPage.1271"));
    // Four policy frames, then the ECO Info button row in a frame with id 0, which cannot be
    // reached by id.
    return {
        group(Page::IDC_AGGRESSIVE_GROUP, {},
              {
                  modeRow(Page::IDC_AGGRESSIVE, "CQm3BmcEcoPage.1537", Page::IDC_INFO_AGGRESSIVE),
                  numberRow("CQm3BmcEcoPage.Pa", Page::IDC_PA, kThresholdDigits, "CQm3BmcEcoPage.Watts",
                            Page::IDC_PA_RANGE, 6123),
                  numberRow("CQm3BmcEcoPage.Time", Page::IDC_PA_TIME, kTimeDigits, "CQm3BmcEcoPage.Seconds",
                            Page::IDC_PA_TIME_RANGE, "CQm3BmcEcoPage.TimeRange"),
                  shutdown,
              }),
        group(Page::IDC_NON_AGGRESSIVE_GROUP, {},
              {
                  modeRow(Page::IDC_NON_AGGRESSIVE, "CQm3BmcEcoPage.1548", Page::IDC_INFO_NON_AGGRESSIVE),
                  numberRow("CQm3BmcEcoPage.Pn", Page::IDC_PN, kThresholdDigits, "CQm3BmcEcoPage.Watts",
                            Page::IDC_PN_RANGE, 6124),
                  numberRow("CQm3BmcEcoPage.Time", Page::IDC_PN_TIME, kTimeDigits, "CQm3BmcEcoPage.Seconds",
                            Page::IDC_PN_TIME_RANGE, "CQm3BmcEcoPage.TimeRange"),
              }),
        group(Page::IDC_SAFE_GROUP, "CQm3BmcEcoPage.SafeGroup",
              {
                  modeRow(Page::IDC_SAFE, "CQm3BmcEcoPage.1562", Page::IDC_INFO_SAFE),
              }),
        group(Page::IDC_BOOT_GROUP, {},
              {
                  modeRow(Page::IDC_BOOT, "CQm3BmcEcoPage.1555", Page::IDC_INFO_BOOT),
                  radios(0, "CQm3BmcEcoPage.PerformanceMode",
                         {{Page::IDC_PERFORMANCE, "CQm3BmcEcoPage.1558"},
                          {Page::IDC_POWER_SAVING, "CQm3BmcEcoPage.1230"}}),
                  edit(0, "CQm3BmcEcoPage.Cores", Page::IDC_CORES)
                      .limit(kCoreDigits)
                      .width(kCoreWidth)
                      .then(control(Kind::Display, Page::IDC_CORES_RANGE, 6202)),
              }),
        group(0, {}, {ecoInfo}),
    };
}

// A policy the Node Manager does not have shows empty fields, not the "-1"
// its record holds.
QString policyText(int32_t absent, const QString& text)
{
    return absent == 1 ? QString() : text;
}

}  // namespace

CQm3BmcEcoPage::CQm3BmcEcoPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcEcoPage.Caption"));
    buildForm(description());
    // Each policy's information icon and the explanation its tip shows.
    const struct {
        int icon;
        TextId text;
    } tips[] = {{IDC_INFO_AGGRESSIVE, 6206},
                {IDC_INFO_NON_AGGRESSIVE, 6207},
                {IDC_INFO_SAFE, 6209},
                {IDC_INFO_BOOT, 6208}};
    for (const auto& tip : tips) {
        // Each InfoTip is a child of its icon (QObject(&icon)), so the icon owns it and deletes
        // it.
        new eco_pages::InfoTip(*item<QLabel>(tip.icon), T(tip.text));
    }
    // The ids follow the order of ThresholdPair::Ids: Pa's mode, edit and range label, then Pn's.
    thresholds_ = new eco_pages::ThresholdPair(
        *this, {IDC_AGGRESSIVE, IDC_PA, IDC_PA_RANGE, IDC_NON_AGGRESSIVE, IDC_PN, IDC_PN_RANGE});
    // clicked only follows the user: setChecked in OnInitDialog does not emit it, which is why
    // OnInitDialog calls enableRows itself.
    connect(item<QAbstractButton>(IDC_AGGRESSIVE), &QAbstractButton::clicked, this,
            &CQm3BmcEcoPage::OnBnClickedAggressive);
    connect(item<QAbstractButton>(IDC_NON_AGGRESSIVE), &QAbstractButton::clicked, this,
            &CQm3BmcEcoPage::OnBnClickedNonAggressive);
    connect(item<QAbstractButton>(IDC_BOOT), &QAbstractButton::clicked, this,
            &CQm3BmcEcoPage::OnBnClickedBoot);
    connect(item<QPushButton>(IDC_ECO_INFO), &QPushButton::clicked, this,
            &CQm3BmcEcoPage::OnBnClickedEcoInfo);
}

int CQm3BmcEcoPage::maxCores() const
{
    // A negative core count becomes 0: cpuCores -1 gives the range [0, 0] rather than a negative
    // bound.
    return std::max(0, settingsState().nodeManagerPower.cpuCores);
}

void CQm3BmcEcoPage::OnInitDialog()
{
    const SettingsState& state = settingsState();
    const NodeManagerPowerInfo& power = state.nodeManagerPower;

    // In these records state 0 means the policy is on, so 0 ticks the box; OnKillActive writes the
    // same encoding back.
    setChecked(IDC_AGGRESSIVE, power.paState == 0);
    setFieldText(IDC_PA, policyText(power.paAbsent, recordText(power.paLimit)));
    setFieldText(IDC_PA_TIME, policyText(power.paAbsent, recordText(power.paTime)));
    setChecked(IDC_SHUTDOWN, power.paShutdown == 1);
    setChecked(IDC_NON_AGGRESSIVE, power.pnState == 0);
    setFieldText(IDC_PN, policyText(power.pnAbsent, recordText(power.pnLimit)));
    setFieldText(IDC_PN_TIME, policyText(power.pnAbsent, recordText(power.pnTime)));
    setChecked(IDC_SAFE, power.safeState == 0);
    // The BMC does not use the safe power capping policy: nothing it would
    // take from the check box.
    item<QWidget>(IDC_SAFE)->setEnabled(state.ecoReference.safeNotApplicable == 0);

    const bool bootTime = state.bootTimeConfigSupported == 1;
    // Without boot time configuration the frame is hidden, but its fields are still filled from
    // the record.
    form().group(IDC_BOOT_GROUP)->setVisible(bootTime);
    setChecked(IDC_BOOT, power.bootState == 0);
    // Only bootMode 0 chooses Performance; any other value chooses Power Saving.
    choose(power.bootMode == 0 ? IDC_PERFORMANCE : IDC_POWER_SAVING);
    setFieldText(IDC_CORES, policyText(power.bootAbsent, recordText(power.bootCores)));
    setFieldText(IDC_CORES_RANGE, texts::format(6202, maxCores()));

    // Bounds that are not five digits or fewer (for example "-1") stay unknown, which leaves both
    // ranges unknown.
    thresholds_->setBounds(wattsOf(recordText(power.lowerLimit)), wattsOf(recordText(power.upperLimit)));
    // Rows follow the check boxes just set, since setChecked emitted no clicked.
    enableRows();

    // The reference power changes with the server's configuration: the
    // thresholds stored before may now lie outside it.
    const PowerConsumptionInfo reference = state.ecoReference;
    // The records are copied into the job, so it reads its own copies rather than settingsState
    // while running on coreJobs.
    const int32_t inRange =
        coreJobs().call([power, reference] { return check_EcoValueRange(&power, &reference); });
    // The stored thresholds are only warned about; the fields keep them and checkFields refuses
    // the page until they fit.
    if (inRange == -1) {
        messageBox(this, T(6269), MsgIcon::Warning);
    }
}

void CQm3BmcEcoPage::enableRows()
{
    const bool aggressive = isChecked(IDC_AGGRESSIVE);
    for (int field : {IDC_PA, IDC_PA_TIME, IDC_SHUTDOWN}) {
        // Each id stands for its row, so a policy's rows are enabled only while its box is ticked.
        form().setRowEnabled(field, aggressive);
    }
    const bool nonAggressive = isChecked(IDC_NON_AGGRESSIVE);
    for (int field : {IDC_PN, IDC_PN_TIME}) {
        form().setRowEnabled(field, nonAggressive);
    }
    const bool boot = isChecked(IDC_BOOT);
    // IDC_PERFORMANCE stands for the row holding both mode radios.
    for (int field : {IDC_PERFORMANCE, IDC_CORES}) {
        form().setRowEnabled(field, boot);
    }
}

void CQm3BmcEcoPage::OnBnClickedAggressive()
{
    enableRows();
}

void CQm3BmcEcoPage::OnBnClickedNonAggressive()
{
    enableRows();
}

void CQm3BmcEcoPage::OnBnClickedBoot()
{
    enableRows();
}

void CQm3BmcEcoPage::OnBnClickedEcoInfo()
{
    const SettingsState& state = settingsState();
    CQm3BmcEcoInfoDlg::Open(this, state.ecoReference, state.memoryThrottlingSupported == 1);
}

bool CQm3BmcEcoPage::checkFields()
{
    using eco_pages::digitsWithin;
    // paOn and pnOn also count a disabled box as off, so disabled modes are not checked.
    const bool aggressive = thresholds_->paOn();
    const bool nonAggressive = thresholds_->pnOn();
    // Pa first, then Pn, then the times, then the cores: the first field that fails is refused and
    // the rest are not checked.
    if (aggressive && !thresholds_->paFits()) {
        return refuse(IDC_PA, thresholds_->paRefusal());
    }
    if (nonAggressive && !thresholds_->pnFits()) {
        return refuse(IDC_PN, thresholds_->pnRefusal());
    }
    for (const auto& [on, field] :
         {std::pair{aggressive, int(IDC_PA_TIME)}, {nonAggressive, int(IDC_PN_TIME)}}) {
        // Each time is checked only while its mode is on, within [1, 600] seconds.
        if (on && !digitsWithin(fieldText(field), kMinTime, kMaxTime)) {
            return refuse(field, texts::format(6115, kMinTime, kMaxTime));
        }
    }
    // The cores are checked only while the boot frame is shown and its box ticked.
    const bool boot = settingsState().bootTimeConfigSupported == 1 && isChecked(IDC_BOOT);
    // With cpuCores 8, "0" to "8" pass and "9" is refused.
    if (boot && !digitsWithin(fieldText(IDC_CORES), 0, maxCores())) {
        return refuse(IDC_CORES, texts::format(6116, maxCores()));
    }
    return true;
}

bool CQm3BmcEcoPage::OnKillActive()
{
    // When any check fails, nothing is written and the page is kept.
    if (!checkFields()) {
        return false;
    }
    NodeManagerPowerInfo& power = settingsState().nodeManagerPower;
    // A ticked box writes 0, the same encoding OnInitDialog reads.
    power.paState = isChecked(IDC_AGGRESSIVE) ? 0 : 1;
    // Limits and times are written whether the mode is on or off, as the fields hold them.
    setRecordText(power.paLimit, fieldText(IDC_PA));
    setRecordText(power.paTime, fieldText(IDC_PA_TIME));
    // An absent policy keeps its -1 unless it is to be created.
    if (power.paAbsent != 1 || power.paState == 0) {
        power.paShutdown = isChecked(IDC_SHUTDOWN) ? 1 : 0;
    }
    power.pnState = isChecked(IDC_NON_AGGRESSIVE) ? 0 : 1;
    setRecordText(power.pnLimit, fieldText(IDC_PN));
    setRecordText(power.pnTime, fieldText(IDC_PN_TIME));
    power.safeState = isChecked(IDC_SAFE) ? 0 : 1;
    // Without boot time configuration the boot fields are left as read.
    if (settingsState().bootTimeConfigSupported == 1) {
        power.bootState = isChecked(IDC_BOOT) ? 0 : 1;
        if (power.bootAbsent != 1 || power.bootState == 0) {
            // 0 only when Performance is the chosen radio.
            power.bootMode = chosen(IDC_PERFORMANCE) == IDC_PERFORMANCE ? 0 : 1;
        }
        setRecordText(power.bootCores, fieldText(IDC_CORES));
    }
    return true;
}

void CQm3BmcEcoPage::OnDefaultValue()
{
    // The thresholds go to the bounds of the range, which the reference power
    // consumption sets.
    const NodeManagerPowerInfo& power = settingsState().nodeManagerPower;
    // Pa goes to the upper bound U and Pn to the lower bound L. Their textChanged signals redraw
    // the range labels, and the mode boxes are left as they are.
    setFieldText(IDC_PA, recordText(power.upperLimit));
    setFieldText(IDC_PN, recordText(power.lowerLimit));
    setFieldText(IDC_PA_TIME, QString::fromLatin1(kDefaultTime));
    setFieldText(IDC_PN_TIME, QString::fromLatin1(kDefaultTime));
}
