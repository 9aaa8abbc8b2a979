#include "dialogs/monitoring_shutdown.h"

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

CMonitoringShutdown::CMonitoringShutdown(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CMonitoringShutdown.Caption"));
    const int labelWidth = 170;
    const int field = 200;
    addCheck(IDC_ENABLE, T("CMonitoringShutdown.12115"), QRect(20, 14, 380, 26));
    int y = 52;
    addStatic(0, T("Monitoring.Timeout"), QRect(40, y, labelWidth - 20, 26));
    addEdit(IDC_TIMEOUT, QRect(field, y, 64, 26));
    addStatic(0, T("Monitoring.Seconds"), QRect(field + 72, y, 66, 26));
    addStatic(IDC_TIMEOUT_RANGE, T("CMonitoringShutdown.12124"), QRect(field + 142, y, 110, 26));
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

    connect(item<QCheckBox>(IDC_ENABLE), &QCheckBox::toggled, this, &CMonitoringShutdown::OnBnClickedEnable);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });

    const auto set = [this](Record record, const char* key, const char* name, uint32_t preset) {
        m_records[record] = RegistryRecord{preset, key, name};
    };
    set(SDMonitorEnable, kParametersKey, "SDMonitorEnable", 0);
    set(SDCountValue, kParametersKey, "SDCountValue", 0);
    set(SDTimeoutAction, kParametersKey, "SDTimeoutAction", 0);
    set(SDCountValueMax, kDefaultKey, "SDCountValueMax", 6000);
    set(SDCountValueMin, kDefaultKey, "SDCountValueMin", 300);
}

void CMonitoringShutdown::OnInitDialog()
{
    setWindowIcon(programIcon());
    const int32_t result = getRegstory(m_records.data(), RecordCount);
    if (result != 0) {
        APP_LOG("getRegstory %d", result);
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    item<QCheckBox>(IDC_ENABLE)->setChecked(value(SDMonitorEnable) == 1);
    monitoring::showNumber(item<QLineEdit>(IDC_TIMEOUT), value(SDCountValue), value(SDCountValueMax));
    item<QLabel>(IDC_TIMEOUT_RANGE)->setText(monitoring::rangeText(value(SDCountValueMin), value(SDCountValueMax)));
    const monitoring::TimeoutAction action = monitoring::decodeAction(value(SDTimeoutAction));
    item<QComboBox>(IDC_ACTION_AT)->setCurrentIndex(action.atTimeout);
    item<QComboBox>(IDC_ACTION_AFTER)->setCurrentIndex(action.afterTimeout);
    OnBnClickedEnable();
}

void CMonitoringShutdown::OnBnClickedEnable()
{
    const bool enabled = item<QCheckBox>(IDC_ENABLE)->isChecked();
    for (int id : {IDC_TIMEOUT, IDC_ACTION_AT, IDC_ACTION_AFTER}) {
        item<QWidget>(id)->setEnabled(enabled);
    }
}

void CMonitoringShutdown::OnOK()
{
    const auto value = [this](Record record) { return m_records[record].value; };
    const bool enabled = item<QCheckBox>(IDC_ENABLE)->isChecked();
    const int64_t countMin = value(SDCountValueMin);
    const int64_t countMax = value(SDCountValueMax);
    uint32_t count = value(SDCountValue);
    QLineEdit* timeoutEdit = item<QLineEdit>(IDC_TIMEOUT);
    if (enabled) {
        if (!monitoring::parseInRange(timeoutEdit->text(), countMin, countMax, count)) {
            messageBox(this, texts::format(6291, static_cast<int>(countMin), static_cast<int>(countMax)),
                       MsgIcon::Warning);
            timeoutEdit->setFocus();
            return;
        }
    } else {
        uint32_t typed = 0;
        if (monitoring::parseInRange(timeoutEdit->text(), countMin, countMax, typed)) {
            count = typed;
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
    const bool stored = setRegstory(kParametersKey, "SDMonitorEnable", &enable) == 0 &&
                        setRegstory(kParametersKey, "SDCountValue", &count) == 0 &&
                        setRegstory(kParametersKey, "SDTimeoutAction", &timeoutAction) == 0;
    if (!stored) {
        messageBox(this, T(6293), MsgIcon::Warning);
        return;
    }
    EndDialog(IDOK);
}
