/*
 * Shows and stores the watchdog settings: the enable flag, timeout count, polling interval and
 * timeout action, with both ranges read from the default key. Like the shutdown dialog, it fills
 * m_records with names and presets in the constructor and reads them in one getRegstory batch in
 * OnInitDialog. OnOK first checks the watchdog driver and, once the registry writes succeed,
 * passes the full settings to the driver.
 */
#include "dialogs/monitoring_wdt.h"

#include <QCheckBox>
#include <QWidget>

#include "dialogs/program_icon.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

using monitoring::kDefaultKey;
using monitoring::kParametersKey;

CMonitoringWdt::CMonitoringWdt(QWidget* parent) : CMonitoringDialog(parent)
{
    setWindowTitle(T("CMonitoringWdt.Caption"));
    addTemplate(IDC_ENABLE, "CMonitoringWdt.12126",
                {{IDC_TIMEOUT, "Monitoring.Timeout", IDC_TIMEOUT_RANGE, "CMonitoringWdt.12139"},
                 {IDC_INTERVAL, "Monitoring.Interval", IDC_INTERVAL_RANGE, "CMonitoringWdt.12140"}},
                IDC_ACTION_AT, IDC_ACTION_AFTER);
    connect(item<QCheckBox>(IDC_ENABLE), &QCheckBox::toggled, this, &CMonitoringWdt::OnBnClickedEnable);

    // The watchdog batch with its presets.
    const auto set = [this](Record record, const char* key, const char* name, uint32_t preset) {
        // m_records is indexed by Record, so each entry sits at its enum position for the batch
        // read.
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
    const int32_t result = coreJobs().call([this] { return getRegstory(m_records.data(), RecordCount); });
    if (result != 0) {
        APP_LOG("getRegstory %d", result);
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    // Only exactly 1 counts as enabled; any other stored value leaves the box unchecked.
    item<QCheckBox>(IDC_ENABLE)->setChecked(value(WDTEnable) == 1);
    showNumberRow(IDC_TIMEOUT, IDC_TIMEOUT_RANGE, value(WDTCountValue), value(WDTCountValueMin),
                  value(WDTCountValueMax));
    showNumberRow(IDC_INTERVAL, IDC_INTERVAL_RANGE, value(WDTPollingTime), value(WDTPollingTimeMin),
                  value(WDTPollingTimeMax));
    showAction(IDC_ACTION_AT, IDC_ACTION_AFTER, value(WDTTimeoutAction));
    // Needed because setChecked emits no toggled when the box stays unchecked, yet the fields must
    // still be disabled.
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
    // The driver check comes before any field is checked; a nonzero result shows warning 6290 and
    // nothing is stored.
    if (coreJobs().call([] { return checkWDTDriver(); }) != 0) {
        messageBox(this, T(6290), MsgIcon::Warning);
        return;
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    const bool enabled = item<QCheckBox>(IDC_ENABLE)->isChecked();
    // The ranges are read once and serve both the field checks and the driver settings; with the
    // presets, a count of 60 to 600 and a polling time of 30 to 60.
    const int64_t countMin = value(WDTCountValueMin);
    const int64_t countMax = value(WDTCountValueMax);
    const int64_t pollMin = value(WDTPollingTimeMin);
    const int64_t pollMax = value(WDTPollingTimeMax);
    uint32_t count = value(WDTCountValue);
    uint32_t polling = value(WDTPollingTime);
    // The || stops at the first invalid field, so only one warning shows and the focus goes to
    // that field.
    if (!takeNumber(IDC_TIMEOUT, countMin, countMax, 6291, enabled, count) ||
        !takeNumber(IDC_INTERVAL, pollMin, pollMax, 6292, enabled, polling)) {
        return;
    }
    if (!confirmApply()) {
        return;
    }
    const uint32_t enable = enabled ? 1 : 0;
    const uint32_t timeoutAction = selectedAction(IDC_ACTION_AT, IDC_ACTION_AFTER);

    bool stored = coreJobs().call([&] {
        // Each write runs only if the previous one returned 0; a failure leaves earlier values
        // written and skips the driver.
        return setRegstory(kParametersKey, "WDTEnable", &enable) == 0 &&
               setRegstory(kParametersKey, "WDTCountValue", &count) == 0 &&
               setRegstory(kParametersKey, "WDTPollingTime", &polling) == 0 &&
               setRegstory(kParametersKey, "WDTTimeoutAction", &timeoutAction) == 0;
    });
    if (stored) {
        WdtSettings settings{};
        settings.WDTEnable = static_cast<int32_t>(enable);
        settings.WDTTimeoutAction = static_cast<int32_t>(timeoutAction);
        // The pre-timeout interval has no field, so the driver gets the value that was read, or
        // its preset 0.
        settings.WDTPreTimeoutInterval = static_cast<int32_t>(value(WDTPreTimeoutInterval));
        settings.WDTPollingTime = static_cast<int32_t>(polling);
        settings.WDTCountValue = static_cast<int32_t>(count);
        settings.WDTCountValueMin = static_cast<int32_t>(countMin);
        settings.WDTCountValueMax = static_cast<int32_t>(countMax);
        settings.WDTPollingTimeMin = static_cast<int32_t>(pollMin);
        settings.WDTPollingTimeMax = static_cast<int32_t>(pollMax);
        // stored now also reflects the driver call, so finishApply warns and keeps the dialog open
        // when the driver refuses the settings.
        stored = coreJobs().call([&settings] { return setWDTDriver(settings); }) == 0;
    }
    finishApply(stored);
}
