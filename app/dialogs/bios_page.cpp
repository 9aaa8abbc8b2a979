/*
 * A page of BIOS settings driven by one table. Each Setting enumerator indexes specs(), which
 * gives the record and element holding its value, its label, and whether its choices are two
 * radios or a combo. The constructor builds one row per setting from that table. OnInitDialog
 * shows block 0 as text and puts block 1 into the choices, and OnDefaultValue puts block 2 into
 * them instead. OnKillActive checks the choices against each other and writes them into block 1 of
 * the shared BiosRecords, through element, where a choice's index is the element's value.
 */
#include "dialogs/bios_page.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "resources/texts.h"

namespace {

enum class Record { Basic, Serial, Console };

// One row: where its value lives, its label and its choices in the order of
// their indexes.
struct SettingSpec {
    Record record;
    // The element within its record's block, which need not match the row's position.
    int index;
    TextId label;
    // True: exactly two radios built from choices[0] and choices[1]; false: a combo listing every
    // choice.
    bool radios;
    std::vector<TextId> choices;
};

const std::vector<SettingSpec>& specs()
{
    // Entries must stay in Setting order, since spec indexes this vector by the enumerator; the
    // element index can differ, e.g. MemoryError uses basic element 2 and CliSetup element 1.
    static const std::vector<SettingSpec> all = {
        {Record::Basic, 0, "CBiosPage.PostErrorPause", true, {6102, 6103}},
        {Record::Basic, 2, "CBiosPage.MemoryError", true, {6134, 6135}},
        {Record::Basic, 1, "CBiosPage.CliSetup", true, {6102, 6103}},
        {Record::Basic, 3, "CBiosPage.StandbyPowerSave", true, {6102, 6103}},
        {Record::Serial, 0, "CBiosPage.SerialPortA", true, {6102, 6103}},
        {Record::Serial,
         1,
         "CBiosPage.SerialABase",
         false,
         {"CBiosPage.3F8h", "CBiosPage.2F8h", "CBiosPage.3E8h", "CBiosPage.2E8h"}},
        {Record::Serial, 2, "CBiosPage.SerialAIrq", false, {"CBiosPage.Irq3", "CBiosPage.Irq4"}},
        {Record::Serial, 3, "CBiosPage.SerialPortB", true, {6102, 6103}},
        {Record::Serial,
         4,
         "CBiosPage.SerialBBase",
         false,
         {"CBiosPage.3F8h", "CBiosPage.2F8h", "CBiosPage.3E8h", "CBiosPage.2E8h"}},
        {Record::Serial, 5, "CBiosPage.SerialBIrq", false, {"CBiosPage.Irq3", "CBiosPage.Irq4"}},
        {Record::Console,
         0,
         "CBiosPage.RedirectionPort",
         false,
         {"CBiosPage.PortDisabled", "CBiosPage.PortA", "CBiosPage.PortB"}},
        {Record::Console,
         1,
         "CBiosPage.TerminalType",
         false,
         {"CBiosPage.Vt100", "CBiosPage.VtUtf8", "CBiosPage.PcAnsi"}},
        {Record::Console,
         2,
         "CBiosPage.BaudRate",
         false,
         {"CBiosPage.9600", "CBiosPage.19200", "CBiosPage.57600", "CBiosPage.115200"}},
        {Record::Console, 3, "CBiosPage.DataBits", false, {"CBiosPage.Bits7", "CBiosPage.Bits8"}},
        {Record::Console, 4, "CBiosPage.StopBits", false, {"CBiosPage.Stop1", "CBiosPage.Stop2"}},
        {Record::Console,
         5,
         "CBiosPage.Parity",
         false,
         {"CBiosPage.ParityNone", "CBiosPage.ParityEven", "CBiosPage.ParityOdd"}},
        {Record::Console, 6, "CBiosPage.FlowControl", false, {"CBiosPage.FlowNone", "CBiosPage.RtsCts"}},
        {Record::Console, 7, "CBiosPage.ContinueAfterPost", true, {6102, 6103}},
    };
    return all;
}

const SettingSpec& spec(CBiosPage::Setting setting)
{
    // No bounds check: setting must be below SettingCount.
    return specs()[static_cast<size_t>(setting)];
}

// Element values of the records.
constexpr int32_t kEnable = 0;
constexpr int32_t kNotOffered = -2;  // standby power saving on a BMC without it
// RedirectionPort indexes of the port A and port B entries; index 0 is the disabled entry.
constexpr int32_t kPortA = 1;
constexpr int32_t kPortB = 2;

// Room between the column of current values and the choices.
constexpr int kColumnGap = 16;

form::Row settingRow(CBiosPage::Setting setting)
{
    using namespace form;
    const SettingSpec& row = spec(setting);
    // Every row starts with the static for the current value; choiceId steps by 2, so the second
    // radio at choiceId + 1 never collides with the next row.
    Row built = display(0, row.label, CBiosPage::currentId(setting));
    if (row.radios) {
        built.then(control(Kind::Radio, CBiosPage::choiceId(setting), row.choices[0]))
            .then(control(Kind::Radio, CBiosPage::choiceId(setting) + 1, row.choices[1]));
    } else {
        Control list = control(Kind::Combo, CBiosPage::choiceId(setting));
        list.items = row.choices;
        list.width = 120;  // widened to the longest entry once built
        built.then(list);
    }
    return built;
}

std::vector<form::Row> settingRows(std::initializer_list<CBiosPage::Setting> settings, bool withHeadings)
{
    std::vector<form::Row> rows;
    if (withHeadings) {
        // Only the first group gets the headings; rows of the other groups line up under them
        // because the constructor sizes every current value together.
        rows.push_back(form::headings({{CBiosPage::IDC_HEADING_CURRENT, "CBiosPage.Current"},
                                       {CBiosPage::IDC_HEADING_AFTER, "CBiosPage.AfterReboot"}}));
    }
    for (CBiosPage::Setting setting : settings) {
        rows.push_back(settingRow(setting));
    }
    return rows;
}

}  // namespace

CBiosPage::CBiosPage(BiosRecords& records, QWidget* parent) : CPageBase(parent), m_records(records)
{
    setCaption(T("CBiosPage.Caption"));
    using namespace form;
    buildForm({
        group(IDC_GROUP_BASIC, "CBiosPage.Basic",
              settingRows({PostErrorPause, MemoryError, CliSetup, StandbyPowerSave}, true)),
        group(IDC_GROUP_SERIAL_A, "CBiosPage.SerialA",
              settingRows({SerialPortA, SerialABase, SerialAIrq}, false)),
        group(IDC_GROUP_SERIAL_B, "CBiosPage.SerialB",
              settingRows({SerialPortB, SerialBBase, SerialBIrq}, false)),
        group(IDC_GROUP_CONSOLE, "CBiosPage.Console",
              settingRows({RedirectionPort, TerminalType, BaudRate, DataBits, StopBits, Parity, FlowControl,
                           ContinueAfterPost},
                          false)),
    });

    // The current values stand in one column under their heading, the
    // choices in the next; every list is as wide as the longest entry of any.
    std::vector<QWidget*> currents{item<QWidget>(IDC_HEADING_CURRENT)};
    // Two passes: the widest list is found first, then every list is set to that width; the null
    // test skips rows that have no combo.
    int widestList = 0;
    for (int setting = 0; setting < SettingCount; ++setting) {
        currents.push_back(item<QWidget>(currentId(Setting(setting))));
        if (auto* list = item<QComboBox>(choiceId(Setting(setting)))) {
            widestList = std::max(widestList, list->sizeHint().width());
        }
    }
    form::sameWidth(currents, kColumnGap);
    for (int setting = 0; setting < SettingCount; ++setting) {
        if (auto* list = item<QComboBox>(choiceId(Setting(setting)))) {
            // A list is never set narrower than its own minimum width.
            list->setFixedWidth(std::max(widestList, list->minimumWidth()));
        }
    }

    // toggled of the first radio fires when it is checked and when choosing the second radio
    // unchecks it, so either change updates the lists.
    connect(item<QAbstractButton>(choiceId(SerialPortA)), &QAbstractButton::toggled, this,
            &CBiosPage::OnBnClickedSerialA);
    connect(item<QAbstractButton>(choiceId(SerialPortB)), &QAbstractButton::toggled, this,
            &CBiosPage::OnBnClickedSerialB);
}

// Returns a reference, so callers read and write through it; the Console case falls out of the
// switch so every path returns. block must be 0 to 2.
int32_t& CBiosPage::element(int block, Setting setting)
{
    const SettingSpec& row = spec(setting);
    switch (row.record) {
    case Record::Basic:
        return m_records.basic[block][row.index];
    case Record::Serial:
        return m_records.serial[block][row.index];
    case Record::Console:
        break;
    }
    return m_records.console[block][row.index];
}

// For radios the checked id minus the first id gives 0 or 1, e.g. SerialPortA's radios are 2109
// and 2110, so 2110 gives 1; a negative result from chosen becomes -1.
int CBiosPage::chosenIndex(Setting setting) const
{
    if (spec(setting).radios) {
        const int radio = chosen(choiceId(setting));
        return radio < 0 ? -1 : radio - choiceId(setting);
    }
    return comboIndex(choiceId(setting));
}

void CBiosPage::setChosenIndex(Setting setting, int index)
{
    const SettingSpec& row = spec(setting);
    if (index < 0 || index >= static_cast<int>(row.choices.size())) {
        return;  // nothing chosen: the value read stays as it is (see OnKillActive)
    }
    if (row.radios) {
        choose(choiceId(setting) + index);
    } else {
        setComboIndex(choiceId(setting), index);
    }
}

void CBiosPage::OnInitDialog()
{
    for (int index = 0; index < SettingCount; ++index) {
        const Setting setting = Setting(index);
        const SettingSpec& row = spec(setting);
        // Block 0's value is shown as the text of its choice; a negative or too-large value such
        // as -2 leaves the label empty.
        const int32_t current = element(BiosRecords::kCurrent, setting);
        const bool known = current >= 0 && current < static_cast<int32_t>(row.choices.size());
        setFieldText(currentId(setting), known ? T(row.choices[static_cast<size_t>(current)]) : QString());
    }
    // A BMC without standby power saving has no such row.
    if (element(BiosRecords::kAfterReboot, StandbyPowerSave) == kNotOffered) {
        form().setRowVisible(choiceId(StandbyPowerSave), false);
    }
    // The choices are filled after the row is hidden; a hidden StandbyPowerSave row is still
    // filled and read.
    showChoices(BiosRecords::kAfterReboot);
}

void CBiosPage::showChoices(int block)
{
    for (int index = 0; index < SettingCount; ++index) {
        // A value outside the choice list leaves the control as it was.
        setChosenIndex(Setting(index), element(block, Setting(index)));
    }
    // Called directly so the base and IRQ lists follow the radios just set, whether or not setting
    // them in code emitted toggled.
    OnBnClickedSerialA();
    OnBnClickedSerialB();
}

void CBiosPage::OnDefaultValue()
{
    // Only the controls change; block 1 gets these values when the page is next left or applied.
    showChoices(BiosRecords::kDefault);
}

void CBiosPage::OnBnClickedSerialA()
{
    const bool enabled = chosenIndex(SerialPortA) == kEnable;
    item<QWidget>(choiceId(SerialABase))->setEnabled(enabled);
    item<QWidget>(choiceId(SerialAIrq))->setEnabled(enabled);
}

void CBiosPage::OnBnClickedSerialB()
{
    const bool enabled = chosenIndex(SerialPortB) == kEnable;
    item<QWidget>(choiceId(SerialBBase))->setEnabled(enabled);
    item<QWidget>(choiceId(SerialBIrq))->setEnabled(enabled);
}

bool CBiosPage::OnKillActive()
{
    // What block 1 becomes: each choice; a row without a choice keeps the
    // value read (an index outside its list would be written as other bits).
    int32_t chosenValue[SettingCount];
    for (int index = 0; index < SettingCount; ++index) {
        const int shown = chosenIndex(Setting(index));
        // E.g. if neither SerialPortA radio is checked, chosenIndex gives -1 and block 1's
        // existing value is used for the checks and kept.
        chosenValue[index] = shown >= 0 ? shown : element(BiosRecords::kAfterReboot, Setting(index));
    }
    const bool portA = chosenValue[SerialPortA] == kEnable;
    const bool portB = chosenValue[SerialPortB] == kEnable;
    // Both ports use identical base and IRQ lists, so equal indexes mean the same address or
    // interrupt; a conflict matters only when both are enabled.
    if (portA && portB && chosenValue[SerialABase] == chosenValue[SerialBBase]) {
        // Checks stop at the first conflict, so only one message is shown and focus goes to that
        // row's choice.
        return refuse(choiceId(SerialBBase), T(6131));
    }
    if (portA && portB && chosenValue[SerialAIrq] == chosenValue[SerialBIrq]) {
        return refuse(choiceId(SerialBIrq), T(6132));
    }
    const int32_t port = chosenValue[RedirectionPort];
    // Redirecting to a port that is not enabled is refused; the disabled entry (0) always passes.
    if ((port == kPortA && !portA) || (port == kPortB && !portB)) {
        return refuse(choiceId(RedirectionPort), T(6130));
    }
    // Block 1 is written only after every check has passed, so a refusal leaves it untouched.
    for (int index = 0; index < SettingCount; ++index) {
        int32_t& value = element(BiosRecords::kAfterReboot, Setting(index));
        if (Setting(index) == StandbyPowerSave && value == kNotOffered) {
            continue;  // stays "not offered": nothing is written to that byte
        }
        value = chosenValue[index];
    }
    return true;
}
