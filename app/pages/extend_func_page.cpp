/*
 * Builds the page of the BMC's extended settings: each setting shows its current value as a word
 * and two radios for its value after rebooting. The values sit in ExtendedBuffers in three slots,
 * current, next and default, and value() maps a setting and a slot to its integer. Which settings
 * the page carries depends on the Pesca D series and Pesca device flags, read in OnInitDialog, so
 * carries() only holds after OnInitDialog has run. OnKillActive writes only the next slot, and
 * OnDefaultValue only chooses radios from the default slot.
 */
#include "pages/extend_func_page.h"

#include <initializer_list>
#include <vector>

#include <QGroupBox>

#include "corvane/extension.h"
#include "corvane/identity.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"

namespace {

using Page = CQm3BmcExtendFuncPage;

// The space after the column of current values, before the first radios.
constexpr int kColumnGap = 16;

// How a setting is shown: its label, and the words of its values 0 and 1 as
// the current value and as the radios of the value after rebooting.
struct SettingLook {
    TextId label;
    TextId shown[2];
    TextId choices[2];
};

const SettingLook& lookOf(Page::Setting setting)
{
    // Indexed by Setting, so entries must stay in the enum's order.
    static const SettingLook kLooks[Page::SettingCount] = {
        {"CQm3BmcExtendFuncPage.Bbu",
         {"CQm3BmcExtendFuncPage.NotInstalled", "CQm3BmcExtendFuncPage.Installed"},
         {"CQm3BmcExtendFuncPage.NotInstalled", "CQm3BmcExtendFuncPage.Installed"}},
        {"CQm3BmcExtendFuncPage.Degraded",
         {"CQm3BmcExtendFuncPage.Boot", "CQm3BmcExtendFuncPage.NotBoot"},
         {"CQm3BmcExtendFuncPage.Boot", "CQm3BmcExtendFuncPage.NotBoot"}},
        {"CQm3BmcExtendFuncPage.Removal", {6102, 6103}, {"Common.Enable", "Common.Disable"}},
        {"CQm3BmcExtendFuncPage.Frb2", {6102, 6103}, {"Common.Enable", "Common.Disable"}},
        {"CQm3BmcExtendFuncPage.Periodic", {6102, 6103}, {"Common.Enable", "Common.Disable"}},
        {"CQm3BmcExtendFuncPage.Clock",
         {"CQm3BmcExtendFuncPage.Clock1", "CQm3BmcExtendFuncPage.Clock2"},
         {"CQm3BmcExtendFuncPage.Clock1", "CQm3BmcExtendFuncPage.Clock2"}},
        {"CQm3BmcExtendFuncPage.SpareMemory",
         {"CQm3BmcExtendFuncPage.Static", "CQm3BmcExtendFuncPage.Dynamic"},
         {"CQm3BmcExtendFuncPage.Static", "CQm3BmcExtendFuncPage.Dynamic"}},
        {"CQm3BmcExtendFuncPage.SparePcie",
         {"CQm3BmcExtendFuncPage.Static", "CQm3BmcExtendFuncPage.Dynamic"},
         {"CQm3BmcExtendFuncPage.Static", "CQm3BmcExtendFuncPage.Dynamic"}},
    };
    return kLooks[setting];
}

// The value of a setting in a slot of the records (CORVANE_EXT_CURRENT,
// _NEXT, _DEFAULT).
int32_t& value(ExtendedBuffers& records, Page::Setting setting, int slot)
{
    // The fault and configuration records hold three settings each per slot, at indexes 0 to 2;
    // any value not listed lands on SparePcie's place.
    switch (setting) {
    case Page::Bbu:
        return records.cooling[slot];
    case Page::Degraded:
        return records.fault[slot][0];
    case Page::Removal:
        return records.fault[slot][1];
    case Page::Frb2:
        return records.fault[slot][2];
    case Page::Periodic:
        return records.diagnostics[slot];
    case Page::Clock:
        return records.config[slot][0];
    case Page::SpareMemory:
        return records.config[slot][1];
    case Page::SparePcie:
    default:
        return records.config[slot][2];
    }
}

bool isChoice(int32_t value)
{
    // Only 0 and 1 have words and radios.
    return value == 0 || value == 1;
}

form::Row settingRow(Page::Setting setting)
{
    using namespace form;
    const SettingLook& row = lookOf(setting);
    // A choice's radio id is choiceId(setting, value), so the radio for value 1 is
    // choiceId(setting, 1).
    return display(0, row.label, Page::currentId(setting))
        .then(control(Kind::Radio, Page::choiceId(setting, 0), row.choices[0]))
        .then(control(Kind::Radio, Page::choiceId(setting, 1), row.choices[1]));
}

std::vector<form::Row> settingRows(std::initializer_list<Page::Setting> settings, int headingCurrent = 0,
                                   int headingAfter = 0)
{
    std::vector<form::Row> rows;
    // Headings only when ids are given: the cooling and fault groups get them, the others do not.
    if (headingCurrent != 0) {
        rows.push_back(form::headings({{headingCurrent, "CQm3BmcExtendFuncPage.Current"},
                                       {headingAfter, "CQm3BmcExtendFuncPage.AfterReboot"}}));
    }
    for (Page::Setting setting : settings) {
        rows.push_back(settingRow(setting));
    }
    return rows;
}

form::Description description()
{
    using namespace form;
    std::vector<Row> cooling =
        settingRows({Page::Bbu}, Page::IDC_COOLING_HEADING_CURRENT, Page::IDC_COOLING_HEADING_AFTER);
    cooling.push_back(noteLine(Page::IDC_BBU_NOTE, "CQm3BmcExtendFuncPage.BbuNote"));
    return {
        group(Page::IDC_COOLING_GROUP, "CQm3BmcExtendFuncPage.Cooling", cooling),
        group(Page::IDC_FAULT_GROUP, "CQm3BmcExtendFuncPage.Fault",
              settingRows({Page::Degraded, Page::Removal, Page::Frb2}, Page::IDC_FAULT_HEADING_CURRENT,
                          Page::IDC_FAULT_HEADING_AFTER)),
        group(Page::IDC_DIAGNOSTICS_GROUP, "CQm3BmcExtendFuncPage.Diagnostics",
              settingRows({Page::Periodic})),
        group(Page::IDC_CONFIG_GROUP, "CQm3BmcExtendFuncPage.Configuration",
              settingRows({Page::Clock, Page::SpareMemory, Page::SparePcie})),
    };
}

}  // namespace

CQm3BmcExtendFuncPage::CQm3BmcExtendFuncPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcExtendFuncPage.Caption"));
    buildForm(description());
    // The current values stand in one column under their heading, the
    // choices in the next, the second choices of all settings lined up.
    std::vector<QWidget*> currents{item<QWidget>(IDC_COOLING_HEADING_CURRENT),
                                   item<QWidget>(IDC_FAULT_HEADING_CURRENT)};
    std::vector<QWidget*> firstChoices;
    for (int setting = 0; setting < SettingCount; ++setting) {
        currents.push_back(item<QWidget>(currentId(Setting(setting))));
        firstChoices.push_back(item<QWidget>(choiceId(Setting(setting), 0)));
    }
    // Current values share one width plus the gap; equal first radios line up the second radios of
    // every row.
    form::sameWidth(currents, kColumnGap);
    form::sameWidth(firstChoices);
}

bool CQm3BmcExtendFuncPage::carries(Setting setting) const
{
    switch (setting) {
    case Bbu:
        // The D series has no BBU setting; the Pesca device has no spare PCIe, and either has no
        // spare memory.
        return !pescaD_;
    case SpareMemory:
        return !pescaD_ && !pescaDevice_;
    case SparePcie:
        return !pescaDevice_;
    default:
        return true;
    }
}

void CQm3BmcExtendFuncPage::OnInitDialog()
{
    // Both flags are read again on each OnInitDialog, before any carries() call below.
    pescaD_ = coreJobs().call([] { return is_PescaDSeries(); }) == 1;
    pescaDevice_ = appFlags().pescaDevice == 1;
    const bool cooling = carries(Bbu);
    form().group(IDC_COOLING_GROUP)->setVisible(cooling);
    // The headings stand over the first group shown.
    form().setRowVisible(IDC_FAULT_HEADING_CURRENT, !cooling);

    ExtendedBuffers& records = settingsState().extended;
    for (int index = 0; index < SettingCount; ++index) {
        const auto setting = Setting(index);
        // A setting the page does not carry is hidden, but its values are still filled in.
        form().setRowVisible(currentId(setting), carries(setting));
        // A value the page has no word for is shown as its number; no radio
        // is chosen for it, and it stays as read unless one is.
        const int32_t current = value(records, setting, CORVANE_EXT_CURRENT);
        // For example, Bbu current 1 shows "Installed" and current 2 shows "2".
        setFieldText(currentId(setting),
                     isChoice(current) ? T(lookOf(setting).shown[current]) : QString::number(current));
        const int32_t next = value(records, setting, CORVANE_EXT_NEXT);
        // A next value other than 0 or 1 chooses no radio, so OnKillActive leaves it as read.
        if (isChoice(next)) {
            choose(choiceId(setting, next));
        }
    }
}

bool CQm3BmcExtendFuncPage::OnKillActive()
{
    // Only the values after rebooting; a setting the page does not show keeps
    // what was read.
    ExtendedBuffers& records = settingsState().extended;
    for (int index = 0; index < SettingCount; ++index) {
        const auto setting = Setting(index);
        // Settings that are not shown keep their next value as read, even with a radio chosen.
        if (!carries(setting)) {
            continue;
        }
        for (int choice : {0, 1}) {
            // The checked radio's value is written; with neither checked, the value stays as read.
            if (isChecked(choiceId(setting, choice))) {
                value(records, setting, CORVANE_EXT_NEXT) = choice;
            }
        }
    }
    return true;
}

void CQm3BmcExtendFuncPage::OnDefaultValue()
{
    // The BMC's own defaults (the DEFAULT slot).
    ExtendedBuffers& records = settingsState().extended;
    for (int index = 0; index < SettingCount; ++index) {
        const auto setting = Setting(index);
        const int32_t defaultValue = value(records, setting, CORVANE_EXT_DEFAULT);
        // Only carried settings whose default is 0 or 1 get a radio chosen; the others keep their
        // current choice, and the current values shown do not change.
        if (carries(setting) && isChoice(defaultValue)) {
            choose(choiceId(setting, defaultValue));
        }
    }
}
