/*
 * Builds the miscellaneous page for the SEL-full policy, AC-LINK power restore with its delay,
 * PEF, and the management key with redirection, editing the shared MiscRecord in place.
 * OnInitDialog first works out from the platform and the record whether overwrite and the random
 * delay are offered, the minimum delay, and whether standby power fixes AC-LINK. These must be
 * known before showRecord fills the controls. enableRows recomputes the usable rows after each
 * click, and OnKillActive checks only the fields that currently apply before storeRecord writes
 * the flags back.
 */
#include "pages/miscellaneous_page.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "corvane/identity.h"
#include "corvane/misc.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcMiscellaneousPage;

// The unit label is indented once and the range text twice as far.
constexpr int kUnitIndent = 6;

// The record's flags (MiscRecord.flags).
enum Flag { kPef, kManagement, kRedirection, kSelFull, kAcLink, kRandomDelay, kMinimumDelay, kStandbyPower };

// A radio's position is its flag value: a stored SEL flag of 2 selects IDC_SEL_OVERWRITE, and
// indexOf maps the chosen radio back to that number.
constexpr int kSelChoices[] = {Page::IDC_SEL_STOP, Page::IDC_SEL_CLEAR, Page::IDC_SEL_OVERWRITE};
constexpr int kAcLinkChoices[] = {Page::IDC_STAY_OFF, Page::IDC_LAST_STATE, Page::IDC_POWER_ON};

// The flag value of the chosen radio of a row (its index in `choices`), or
// -1 when none is chosen.
template <std::size_t N> int indexOf(const int (&choices)[N], int chosenId)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (choices[i] == chosenId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A text over the whole width of its group, above the controls it names.
form::Row wideText(int id, TextId text)
{
    form::Row row;
    row.controls.push_back(form::control(form::Kind::Display, id, text));
    return row;
}

// Clears both the label id and the text, so the radios sit under the wide text rather than beside
// an empty label.
form::Row unlabelled(form::Row row)
{
    row.labelId = 0;
    row.label = {};
    return row;
}

form::Description description()
{
    using namespace form;
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    // The random check box sits under the field column, without a label of its own.
    Row random = check(Page::IDC_RANDOM, "CQm3BmcMiscellaneousPage.1942");
    random.underFields = true;
    return {
        group(Page::IDC_SEL_GROUP, "CQm3BmcMiscellaneousPage.SelGroup",
              {
                  wideText(0, "CQm3BmcMiscellaneousPage.SelFull"),
                  unlabelled(radios(0, {},
                                    {{Page::IDC_SEL_STOP, "CQm3BmcMiscellaneousPage.1221"},
                                     {Page::IDC_SEL_CLEAR, "CQm3BmcMiscellaneousPage.1435"},
                                     {Page::IDC_SEL_OVERWRITE, "CQm3BmcMiscellaneousPage.1253"}})),
              }),
        group(Page::IDC_POWER_GROUP, "CQm3BmcMiscellaneousPage.PowerGroup",
              {
                  radios(Page::IDC_ACLINK_LABEL, "CQm3BmcMiscellaneousPage.AcLink",
                         {{Page::IDC_STAY_OFF, "CQm3BmcMiscellaneousPage.1226"},
                          {Page::IDC_LAST_STATE, "CQm3BmcMiscellaneousPage.1187"},
                          {Page::IDC_POWER_ON, "CQm3BmcMiscellaneousPage.1227"}}),
                  random,
                  edit(Page::IDC_DELAY_LABEL, "CQm3BmcMiscellaneousPage.DelayTime", Page::IDC_DELAY)
                      .limit(Page::kDelayDigits)
                      .width(60)
                      .then(control(Kind::Display, Page::IDC_DELAY_UNIT, "CQm3BmcMiscellaneousPage.Seconds"))
                      .then(control(Kind::Display, Page::IDC_DELAY_RANGE, 6109)),
              }),
        group(Page::IDC_PEF_GROUP, "CQm3BmcMiscellaneousPage.PefGroup",
              {
                  radios(0, "CQm3BmcMiscellaneousPage.Pef",
                         enableDisable(Page::IDC_PEF_ENABLE, Page::IDC_PEF_DISABLE)),
                  noteLine(Page::IDC_PEF_NOTE, "CQm3BmcMiscellaneousPage.PefNote"),
              }),
        group(Page::IDC_MANAGEMENT_GROUP, "CQm3BmcMiscellaneousPage.ManagementGroup",
              {
                  radios(0, "CQm3BmcMiscellaneousPage.Orvis",
                         enableDisable(Page::IDC_ORVIS_ENABLE, Page::IDC_ORVIS_DISABLE)),
                  password(Page::IDC_KEY_LABEL, "CQm3BmcMiscellaneousPage.Key", Page::IDC_KEY)
                      .limit(Page::kKeyLimit)
                      .width(180),
                  radios(0, "CQm3BmcMiscellaneousPage.Redirection",
                         enableDisable(Page::IDC_REDIRECTION_ENABLE, Page::IDC_REDIRECTION_DISABLE)),
              }),
    };
}

}  // namespace

CQm3BmcMiscellaneousPage::CQm3BmcMiscellaneousPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcMiscellaneousPage.Caption"));
    buildForm(description());
    item<QLabel>(IDC_DELAY_UNIT)->setIndent(kUnitIndent);
    item<QLabel>(IDC_DELAY_RANGE)->setIndent(2 * kUnitIndent);
    // The choice group holds all three AC-LINK radios, so a click on any of them reaches the
    // handler.
    connect(form().choice(IDC_STAY_OFF), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAcLink(); });
    connect(item<QCheckBox>(IDC_RANDOM), &QCheckBox::clicked, this, [this] { OnBnClickedRandom(); });
    connect(form().choice(IDC_ORVIS_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedOrvis(); });
}

void CQm3BmcMiscellaneousPage::OnInitDialog()
{
    const MiscRecord& record = settingsState().misc;
    // Only a reply of exactly 1 counts; the answer is kept because OnDefaultValue reuses it.
    overwriteDefault_ = coreJobs().call([] { return is_MiscOverwriteOldSelDef(); }) == 1;
    // "Overwrite oldest SEL" where the BMC has that choice: the platforms of
    // kind 2, those whose default it is, and a BMC that holds it now.
    const bool overwrite = appFlags().bmcKind2 == 1 || overwriteDefault_ || record.flags[kSelFull] == 2;
    item<QWidget>(IDC_SEL_OVERWRITE)->setVisible(overwrite);
    // When the random delay is not offered its row is hidden, and storeRecord never writes that
    // flag.
    random_ = record.flags[kRandomDelay] != CORVANE_MISC_NOT_OFFERED;
    form().setRowVisible(IDC_RANDOM, random_);
    // The minimum delay read here is the lower bound for the delay check, the refusal text, the
    // range note and the default delay.
    minimumDelay_ = record.flags[kMinimumDelay];
    setFieldText(IDC_DELAY_RANGE, texts::format(6109, minimumDelay_));

    // Only an enabled standby power saving fixes the AC-LINK choice; a BIOS
    // that has it disabled, or a server without it, leaves the choice free.
    switch (record.flags[kStandbyPower]) {
    case 0:
        acLink_ = AcLink::PowerOnFixed;
        break;
    // The standby state could not be read, so the page warns and leaves the AC-LINK flag as read.
    case CORVANE_MISC_UNREACHABLE:
        acLink_ = AcLink::Unknown;
        break;
    default:
        acLink_ = AcLink::Free;
        break;
    }
    // Runs after acLink_ is set, because showRecord and enableRows depend on it; the warning then
    // appears over the filled page.
    showRecord();
    if (acLink_ == AcLink::PowerOnFixed) {
        messageBox(this, T(6148), MsgIcon::Warning);
    } else if (acLink_ == AcLink::Unknown) {
        messageBox(this, T(6149), MsgIcon::Warning);
    }
}

void CQm3BmcMiscellaneousPage::showRecord()
{
    const MiscRecord& record = settingsState().misc;
    const int32_t* flags = record.flags;
    choose(flags[kPef] == 0 ? IDC_PEF_ENABLE : IDC_PEF_DISABLE);
    choose(flags[kManagement] == 0 ? IDC_ORVIS_ENABLE : IDC_ORVIS_DISABLE);
    choose(flags[kRedirection] == 0 ? IDC_REDIRECTION_ENABLE : IDC_REDIRECTION_DISABLE);
    // A SEL flag outside the three choices selects no radio, and storeRecord then leaves that flag
    // unchanged.
    if (flags[kSelFull] >= 0 && flags[kSelFull] < static_cast<int>(std::size(kSelChoices))) {
        choose(kSelChoices[flags[kSelFull]]);
    }
    // A fixed AC-LINK always shows Power On, whatever the flag holds; storeRecord does not write
    // that choice back.
    if (acLink_ == AcLink::PowerOnFixed) {
        choose(IDC_POWER_ON);
    } else if (flags[kAcLink] >= 0 && flags[kAcLink] < static_cast<int>(std::size(kAcLinkChoices))) {
        choose(kAcLinkChoices[flags[kAcLink]]);
    }
    setChecked(IDC_RANDOM, random_ && flags[kRandomDelay] == 0);

    const QString delay = recordText(record.delayTime);
    // The record shows the delay empty only when the BMC's does not fit.
    delayHidden_ = delay.isEmpty();
    setFieldText(IDC_DELAY, delay);

    // A key longer than the page's limit is shown whole, not cut.
    keyAsRead_ = recordText(record.password);
    // If the key that was read is longer than kKeyLimit, the maximum length grows to its length,
    // so setFieldText does not cut it.
    item<QLineEdit>(IDC_KEY)->setMaxLength(std::max<int>(kKeyLimit, static_cast<int>(keyAsRead_.size())));
    setFieldText(IDC_KEY, keyAsRead_);
    enableRows();
}

void CQm3BmcMiscellaneousPage::enableRows()
{
    // AC-LINK can be changed only when standby power leaves it free.
    form().setRowEnabled(IDC_STAY_OFF, acLink_ == AcLink::Free);
    // The delay rows apply to Last State and Power On; a ticked random delay further turns off the
    // fixed delay field.
    const bool delay = chosen(IDC_STAY_OFF) != IDC_STAY_OFF;
    form().setRowEnabled(IDC_RANDOM, delay);
    form().setRowEnabled(IDC_DELAY, delay && !(random_ && isChecked(IDC_RANDOM)));
    const bool orvis = chosen(IDC_ORVIS_ENABLE) == IDC_ORVIS_ENABLE;
    form().setRowEnabled(IDC_KEY, orvis);
    form().setRowEnabled(IDC_REDIRECTION_ENABLE, orvis);
}

void CQm3BmcMiscellaneousPage::OnBnClickedAcLink()
{
    enableRows();
}

void CQm3BmcMiscellaneousPage::OnBnClickedRandom()
{
    enableRows();
}

void CQm3BmcMiscellaneousPage::OnBnClickedOrvis()
{
    enableRows();
}

bool CQm3BmcMiscellaneousPage::delayChecked() const
{
    // Repeats the condition enableRows uses for the IDC_DELAY row, so the delay is checked exactly
    // when that field is usable; the two must change together.
    return chosen(IDC_STAY_OFF) != IDC_STAY_OFF && !(random_ && isChecked(IDC_RANDOM));
}

bool CQm3BmcMiscellaneousPage::delayAcceptable() const
{
    const QString delay = fieldText(IDC_DELAY);
    if (delayHidden_ && delay.isEmpty()) {
        return true;  // the BMC keeps its delay
    }
    // Outside the hidden case, the delay must be a number from the BMC's minimum to kDelayMaximum.
    return page_checks::isNumberIn(delay, minimumDelay_, kDelayMaximum);
}

bool CQm3BmcMiscellaneousPage::keyAcceptable() const
{
    const QString key = fieldText(IDC_KEY);
    if (key == keyAsRead_ && key.size() > kKeyLimit) {
        return true;  // the BMC's own key, longer than the page would take
    }
    // Any other key must be non-empty, no longer than kKeyLimit, and made only of letters and
    // digits.
    return !page_checks::coreIsNull(key) && key.size() <= kKeyLimit && page_checks::allLettersOrDigits(key);
}

bool CQm3BmcMiscellaneousPage::OnKillActive()
{
    // The refusal text includes the minimum delay, the same bound the check used.
    if (delayChecked() && !delayAcceptable()) {
        return refuse(IDC_DELAY, texts::format(6108, minimumDelay_));
    }
    const bool orvis = chosen(IDC_ORVIS_ENABLE) == IDC_ORVIS_ENABLE;
    if (orvis && !keyAcceptable()) {
        return refuse(IDC_KEY, T(6001));
    }
    storeRecord();
    return true;
}

void CQm3BmcMiscellaneousPage::storeRecord()
{
    MiscRecord& record = settingsState().misc;
    int32_t* flags = record.flags;
    flags[kPef] = chosen(IDC_PEF_ENABLE) == IDC_PEF_ENABLE ? 0 : 1;
    flags[kManagement] = chosen(IDC_ORVIS_ENABLE) == IDC_ORVIS_ENABLE ? 0 : 1;
    flags[kRedirection] = chosen(IDC_REDIRECTION_ENABLE) == IDC_REDIRECTION_ENABLE ? 0 : 1;
    // When no SEL radio is chosen, indexOf gives -1 and the flag is left as read.
    if (const int sel = indexOf(kSelChoices, chosen(IDC_SEL_STOP)); sel >= 0) {
        flags[kSelFull] = sel;
    }
    // A fixed or unknown AC-LINK stays as the record has it.
    if (const int acLink = indexOf(kAcLinkChoices, chosen(IDC_STAY_OFF));
        acLink >= 0 && acLink_ == AcLink::Free) {
        flags[kAcLink] = acLink;
    }
    if (random_) {
        flags[kRandomDelay] = isChecked(IDC_RANDOM) ? 0 : 1;
    }
    // Fields whose check does not apply now (a delay under "Stay Off" or
    // "Random", a key with the management disabled) are taken only when
    // they hold what the check would accept; otherwise the record keeps
    // what was read.
    if (delayAcceptable()) {
        setRecordText(record.delayTime, fieldText(IDC_DELAY));
    }
    if (keyAcceptable()) {
        setRecordText(record.password, fieldText(IDC_KEY));
    }
}

void CQm3BmcMiscellaneousPage::OnDefaultValue()
{
    // Resets only the delay, the key and the SEL choice; the AC-LINK, PEF and management radios
    // keep their state. The key resets to a fixed literal.
    setFieldText(IDC_DELAY, QString::number(minimumDelay_));
    setFieldText(IDC_KEY, QStringLiteral("holvi"));
    // Overwrite is the default only on platforms that report it as their SEL default.
    choose(overwriteDefault_ ? IDC_SEL_OVERWRITE : IDC_SEL_STOP);
    enableRows();
}
