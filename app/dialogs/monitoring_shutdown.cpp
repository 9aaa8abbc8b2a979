/*
 * Shows and stores the shutdown-monitoring settings: the enable flag, the timeout count and the
 * timeout action, with the count's range read from the default key. The constructor lays out the
 * template and fills m_records, indexed by Record, with names and presets. OnInitDialog reads them
 * all in one getRegstory batch and shows them; OnOK checks the count, asks, and writes the three
 * settings.
 */
#include "dialogs/monitoring_shutdown.h"

#include <QCheckBox>
#include <QWidget>

#include "dialogs/program_icon.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/program_log.h"

using monitoring::kDefaultKey;
using monitoring::kParametersKey;

CMonitoringShutdown::CMonitoringShutdown(QWidget* parent) : CMonitoringDialog(parent)
{
    setWindowTitle(T("CMonitoringShutdown.Caption"));
    addTemplate(IDC_ENABLE, "CMonitoringShutdown.12115",
                {{IDC_TIMEOUT, "Monitoring.Timeout", IDC_TIMEOUT_RANGE, "CMonitoringShutdown.12124"}},
                IDC_ACTION_AT, IDC_ACTION_AFTER);
    connect(item<QCheckBox>(IDC_ENABLE), &QCheckBox::toggled, this, &CMonitoringShutdown::OnBnClickedEnable);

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
    const int32_t result = coreJobs().call([this] { return getRegstory(m_records.data(), RecordCount); });
    // A failed read is only logged; the dialog still shows whatever m_records holds.
    if (result != 0) {
        APP_LOG("getRegstory %d", result);
    }
    const auto value = [this](Record record) { return m_records[record].value; };
    item<QCheckBox>(IDC_ENABLE)->setChecked(value(SDMonitorEnable) == 1);
    showNumberRow(IDC_TIMEOUT, IDC_TIMEOUT_RANGE, value(SDCountValue), value(SDCountValueMin),
                  value(SDCountValueMax));
    showAction(IDC_ACTION_AT, IDC_ACTION_AFTER, value(SDTimeoutAction));
    // setChecked emits toggled only on a change, so this call is what disables the fields when
    // monitoring starts out off.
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
    // Starting from the stored count keeps it when the box is off and the field is invalid;
    // switched on, "250" against the presets 300 and 6000 fails with message 6291.
    uint32_t count = value(SDCountValue);
    if (!takeNumber(IDC_TIMEOUT, value(SDCountValueMin), value(SDCountValueMax), 6291, enabled, count)) {
        return;
    }
    if (!confirmApply()) {
        return;
    }
    const uint32_t enable = enabled ? 1 : 0;
    const uint32_t timeoutAction = selectedAction(IDC_ACTION_AT, IDC_ACTION_AFTER);
    const bool stored = coreJobs().call([&] {
        // The writes short-circuit: the first failure skips the rest, earlier ones stay written,
        // and stored is false.
        return setRegstory(kParametersKey, "SDMonitorEnable", &enable) == 0 &&
               setRegstory(kParametersKey, "SDCountValue", &count) == 0 &&
               setRegstory(kParametersKey, "SDTimeoutAction", &timeoutAction) == 0;
    });
    finishApply(stored);
}
