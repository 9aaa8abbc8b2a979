#include "dialogs/monitoring_wdt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/monitoring_common.h"
#include "dialogs/program_icon.h"
#include "resources/texts.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

using monitoring::kDefaultKey;
using monitoring::kParametersKey;

CMonitoringWdt::CMonitoringWdt(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CMonitoringWdt.Caption"));
    const int labelWidth = 170;
    const int field = 200;
    addCheck(IDC_ENABLE, T("CMonitoringWdt.12126"), QRect(20, 14, 380, 26));
    int y = 52;
    addStatic(0, T("Monitoring.Timeout"), QRect(40, y, labelWidth - 20, 26));
    addEdit(IDC_TIMEOUT, QRect(field, y, 64, 26));
    addStatic(0, T("Monitoring.Seconds"), QRect(field + 72, y, 66, 26));
    addStatic(IDC_TIMEOUT_RANGE, T("CMonitoringWdt.12139"), QRect(field + 142, y, 110, 26));
    y += 34;
    addStatic(0, T("Monitoring.Interval"), QRect(40, y, labelWidth - 20, 26));
    addEdit(IDC_INTERVAL, QRect(field, y, 64, 26));
    addStatic(0, T("Monitoring.Seconds"), QRect(field + 72, y, 66, 26));
    addStatic(IDC_INTERVAL_RANGE, T("CMonitoringWdt.12140"), QRect(field + 142, y, 110, 26));
    y += 34;
    addStatic(0, T("Monitoring.ActionAtTimeout"), QRect(40, y, labelWidth - 10, 26));
    addCombo(IDC_ACTION_AT, monitoring::actionAtItems(), QRect(field, y, 160, 26));
    y += 34;
    addStatic(0, T("Monitoring.ActionAfterTimeout"), QRect(40, y, labelWidth - 10, 26));
    addCombo(IDC_ACTION_AFTER, monitoring::actionAfterItems(), QRect(field, y, 160, 26));
    y += 48;
    addButton(IDC_APPLY, T("Common.Apply"), QRect(260, y, 90, 28))->setDefault(true);
    addButton(IDC_CANCEL, T("Common.Cancel"), QRect(360, y, 90, 28));
    setClientSize(470, y + 28 + 16);

    connect(item<QCheckBox>(IDC_ENABLE), &QCheckBox::toggled, this, &CMonitoringWdt::OnBnClickedEnable);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });

    // The watchdog batch with its presets.
    const auto set = [this](Record record, const char* key, const char* name, uint32_t preset) {
        m_records[record] = RegistryRecord{preset, key, name};
    };
    set(WDTEnable, kParametersKey, "WDTEnable", 0);
    set(WDTCountValue, kParametersKey, "WDTCountValue", 0);
    set(WDTPollingTime, kParametersKey, "WDTPollingTime", 0);
    set(WDTTimeoutAction, kParametersKey, "WDTTimeoutAction", 0);
    set(WDTPreTimeoutInterval, kParametersKey, "WDTPreTimeoutInterval", 0);
    set(WDTCountValueMax, kDefaultKey, "WDTCountValueMax", 600);
    set(WDTCountValueMin, kDefaultKey, "WDTCountValueMin", 60);
    set(WDTPollingTimeMax, kDefaultKey, "WDTPollingTimeMax", 60);
    set(WDTPollingTimeMin, kDefaultKey, "WDTPollingTimeMin", 30);
}

void CMonitoringWdt::OnInitDialog()
{
    setWindowIcon(programIcon());
    // A value that cannot be read keeps its preset, as do the later ones.
    const int32_t result = getRegstory(m_records.data(), RecordCount);
    if (result != 0) {
        APP_LOG("getRegstory %d", result);
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    item<QCheckBox>(IDC_ENABLE)->setChecked(value(WDTEnable) == 1);
    monitoring::showNumber(item<QLineEdit>(IDC_TIMEOUT), value(WDTCountValue), value(WDTCountValueMax));
    monitoring::showNumber(item<QLineEdit>(IDC_INTERVAL), value(WDTPollingTime), value(WDTPollingTimeMax));
    item<QLabel>(IDC_TIMEOUT_RANGE)->setText(monitoring::rangeText(value(WDTCountValueMin), value(WDTCountValueMax)));
    item<QLabel>(IDC_INTERVAL_RANGE)->setText(
        monitoring::rangeText(value(WDTPollingTimeMin), value(WDTPollingTimeMax)));
    const monitoring::TimeoutAction action = monitoring::decodeAction(value(WDTTimeoutAction));
    item<QComboBox>(IDC_ACTION_AT)->setCurrentIndex(action.atTimeout);
    item<QComboBox>(IDC_ACTION_AFTER)->setCurrentIndex(action.afterTimeout);
    OnBnClickedEnable();
}

void CMonitoringWdt::OnBnClickedEnable()
{
    const bool enabled = item<QCheckBox>(IDC_ENABLE)->isChecked();
    for (int id : {IDC_TIMEOUT, IDC_INTERVAL, IDC_ACTION_AT, IDC_ACTION_AFTER}) {
        item<QWidget>(id)->setEnabled(enabled);
    }
}

void CMonitoringWdt::OnOK()
{
    if (checkWDTDriver() != 0) {
        messageBox(this, T(6290), MsgIcon::Warning);
        return;
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    const bool enabled = item<QCheckBox>(IDC_ENABLE)->isChecked();
    const int64_t countMin = value(WDTCountValueMin);
    const int64_t countMax = value(WDTCountValueMax);
    const int64_t pollMin = value(WDTPollingTimeMin);
    const int64_t pollMax = value(WDTPollingTimeMax);
    uint32_t count = value(WDTCountValue);
    uint32_t polling = value(WDTPollingTime);
    QLineEdit* timeoutEdit = item<QLineEdit>(IDC_TIMEOUT);
    QLineEdit* intervalEdit = item<QLineEdit>(IDC_INTERVAL);
    if (enabled) {
        if (!monitoring::parseInRange(timeoutEdit->text(), countMin, countMax, count)) {
            messageBox(this, texts::format(6291, static_cast<int>(countMin), static_cast<int>(countMax)),
                       MsgIcon::Warning);
            timeoutEdit->setFocus();
            return;
        }
        if (!monitoring::parseInRange(intervalEdit->text(), pollMin, pollMax, polling)) {
            messageBox(this, texts::format(6292, static_cast<int>(pollMin), static_cast<int>(pollMax)),
                       MsgIcon::Warning);
            intervalEdit->setFocus();
            return;
        }
    } else {
        // Switched off, the fields are not checked; only a valid number
        // replaces the value read, so nothing unusable is stored.
        uint32_t typed = 0;
        if (monitoring::parseInRange(timeoutEdit->text(), countMin, countMax, typed)) {
            count = typed;
        }
        if (monitoring::parseInRange(intervalEdit->text(), pollMin, pollMax, typed)) {
            polling = typed;
        }
    }
    if (messageBox(this, T(5460), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    monitoring::TimeoutAction action;
    action.atTimeout = item<QComboBox>(IDC_ACTION_AT)->currentIndex();
    action.afterTimeout = item<QComboBox>(IDC_ACTION_AFTER)->currentIndex();
    const uint32_t enable = enabled ? 1 : 0;
    const uint32_t timeoutAction = monitoring::encodeAction(action);

    bool stored = setRegstory(kParametersKey, "WDTEnable", &enable) == 0 &&
                  setRegstory(kParametersKey, "WDTCountValue", &count) == 0 &&
                  setRegstory(kParametersKey, "WDTPollingTime", &polling) == 0 &&
                  setRegstory(kParametersKey, "WDTTimeoutAction", &timeoutAction) == 0;
    if (stored) {
        WdtSettings settings{};
        settings.WDTEnable = static_cast<int32_t>(enable);
        settings.WDTTimeoutAction = static_cast<int32_t>(timeoutAction);
        settings.WDTPreTimeoutInterval = static_cast<int32_t>(value(WDTPreTimeoutInterval));
        settings.WDTPollingTime = static_cast<int32_t>(polling);
        settings.WDTCountValue = static_cast<int32_t>(count);
        settings.WDTCountValueMin = static_cast<int32_t>(countMin);
        settings.WDTCountValueMax = static_cast<int32_t>(countMax);
        settings.WDTPollingTimeMin = static_cast<int32_t>(pollMin);
        settings.WDTPollingTimeMax = static_cast<int32_t>(pollMax);
        stored = setWDTDriver(settings) == 0;
    }
    if (!stored) {
        messageBox(this, T(6293), MsgIcon::Warning);
        return;
    }
    EndDialog(IDOK);
}
