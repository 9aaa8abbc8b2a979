/*
 * Edits the battery controller's power-loss settings. OnInitDialog reads them through
 * get_BatteryController on the core worker, fills the radios and edits, and enables the delay and
 * timeout rows to match the radios. OnOK checks each edit against its range, asks for confirmation
 * and writes a copy with set_BatteryController. m_config holds the values last read or written and
 * is replaced only after a write succeeds, so a failed write leaves it as it was.
 */
#include "dialogs/battery_config_dlg.h"

#include <cstdio>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/monitoring_common.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

// The controller's factory settings, which "Default Value" brings back:
// shut down 30 seconds after the power is lost, switch the battery off 300
// seconds later, do not boot when the power returns (600 seconds timeout).
constexpr bool kDefaultShutdown = true;
constexpr uint32_t kDefaultShutdownDelay = 30;
constexpr uint32_t kDefaultBatteryOffDelay = 300;
constexpr bool kDefaultBoot = false;
constexpr uint32_t kDefaultBootTimeout = 600;

// The controller uses 0 for enabled and 1 for disabled, the reverse of a bool.
constexpr int32_t kEnable = 0;
constexpr int32_t kDisable = 1;

}  // namespace

CBatteryConfigDlg::CBatteryConfigDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBatteryConfigDlg.Caption"));
    using namespace form;
    m_form = build(
        *this,
        {group(IDC_GROUP, "CBatteryConfigDlg.Group",
               {
                   radios(0, "CBatteryConfigDlg.ShutdownAtPowerLost",
                          {{IDC_SHUTDOWN_ENABLE, "Common.Enable"}, {IDC_SHUTDOWN_DISABLE, "Common.Disable"}}),
                   edit(0, "CBatteryConfigDlg.ShutdownDelay", IDC_SHUTDOWN_DELAY)
                       .width(64)
                       .withNote(0, "CBatteryConfigDlg.13007"),
                   edit(0, "CBatteryConfigDlg.BatteryOffDelay", IDC_BATTERY_OFF_DELAY)
                       .width(64)
                       .withNote(0, "CBatteryConfigDlg.13009"),
                   noteLine(IDC_POWER_SWITCH_NOTE, "CBatteryConfigDlg.PowerSwitchNote"),
                   radios(0, "CBatteryConfigDlg.BootAfterRecovery",
                          {{IDC_BOOT_ENABLE, "Common.Enable"}, {IDC_BOOT_DISABLE, "Common.Disable"}}),
                   noteLine(IDC_AC_LINK_NOTE, "CBatteryConfigDlg.AcLinkNote"),
                   edit(0, "CBatteryConfigDlg.BootTimeout", IDC_BOOT_TIMEOUT)
                       .width(64)
                       .withNote(0, "CBatteryConfigDlg.13017"),
               })});
    addButtonRow(*this, {control(Kind::Button, IDC_DEFAULT, "CBatteryConfigDlg.13022")},
                 {control(Kind::Button, IDC_APPLY, "Common.Apply"),
                  control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 520);
    button(IDC_APPLY)->setDefault(true);

    // Only the enable buttons are connected; the radios are exclusive, so a change between Enable
    // and Disable toggles the enable button either way.
    connect(item<QAbstractButton>(IDC_SHUTDOWN_ENABLE), &QAbstractButton::toggled, this,
            &CBatteryConfigDlg::OnBnClickedShutdown);
    connect(item<QAbstractButton>(IDC_BOOT_ENABLE), &QAbstractButton::toggled, this,
            &CBatteryConfigDlg::OnBnClickedBoot);
    connect(button(IDC_DEFAULT), &QPushButton::clicked, this, &CBatteryConfigDlg::OnBnClickedDefault);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CBatteryConfigDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    // The call waits for the worker's result, which fills m_config. On a non-zero code the dialog
    // warns and closes as cancelled before showing any value.
    const int32_t result = coreJobs().call([this] { return get_BatteryController(&m_config); });
    if (result != 0) {
        APP_LOG("get_BatteryController %d", result);
        messageBox(this, T(6257), MsgIcon::Warning);
        EndDialog(IDCANCEL);
        return;
    }
    item<QAbstractButton>(m_config.shutdownOnPowerLoss == kEnable ? IDC_SHUTDOWN_ENABLE
                                                                  : IDC_SHUTDOWN_DISABLE)
        ->setChecked(true);
    item<QAbstractButton>(m_config.bootAfterRecovery == kEnable ? IDC_BOOT_ENABLE : IDC_BOOT_DISABLE)
        ->setChecked(true);
    showField(IDC_SHUTDOWN_DELAY, m_config.shutdownDelay, kShutdownDelayMax);
    showField(IDC_BATTERY_OFF_DELAY, m_config.batteryOffDelay, kBatteryOffDelayMax);
    showField(IDC_BOOT_TIMEOUT, m_config.bootTimeout, kBootTimeoutMax);
    // Called directly because setChecked on a Disable button emits no toggle of the Enable button,
    // so that state would otherwise not reach the rows.
    OnBnClickedShutdown();
    OnBnClickedBoot();
}

void CBatteryConfigDlg::showField(int editId, const char* text, int max)
{
    uint32_t value = 0;
    // The controller may hold more than the field's range allows: it is
    // shown whole, and typing is limited to the digits of the range.
    if (monitoring::parseInRange(QString::fromLatin1(text), 0, UINT16_MAX, value)) {
        monitoring::showNumber(item<QLineEdit>(editId), value, max);
    } else {
        item<QLineEdit>(editId)->setText(QString::fromLatin1(text));
    }
}

void CBatteryConfigDlg::OnBnClickedShutdown()
{
    const bool enabled = item<QAbstractButton>(IDC_SHUTDOWN_ENABLE)->isChecked();
    m_form.setRowEnabled(IDC_SHUTDOWN_DELAY, enabled);
    m_form.setRowEnabled(IDC_BATTERY_OFF_DELAY, enabled);
}

void CBatteryConfigDlg::OnBnClickedBoot()
{
    m_form.setRowEnabled(IDC_BOOT_TIMEOUT, item<QAbstractButton>(IDC_BOOT_ENABLE)->isChecked());
}

// Only fills the fields and does not write to the controller; the row enabling follows through the
// toggled connections.
void CBatteryConfigDlg::OnBnClickedDefault()
{
    item<QAbstractButton>(kDefaultShutdown ? IDC_SHUTDOWN_ENABLE : IDC_SHUTDOWN_DISABLE)->setChecked(true);
    item<QAbstractButton>(kDefaultBoot ? IDC_BOOT_ENABLE : IDC_BOOT_DISABLE)->setChecked(true);
    item<QLineEdit>(IDC_SHUTDOWN_DELAY)->setText(QString::number(kDefaultShutdownDelay));
    item<QLineEdit>(IDC_BATTERY_OFF_DELAY)->setText(QString::number(kDefaultBatteryOffDelay));
    item<QLineEdit>(IDC_BOOT_TIMEOUT)->setText(QString::number(kDefaultBootTimeout));
}

bool CBatteryConfigDlg::takeField(int editId, int max, TextId message, bool enabled, char* field, size_t size)
{
    QLineEdit* edit = item<QLineEdit>(editId);
    uint32_t value = 0;
    // For example, "45" with a maximum of 3600 is written back to the field as "45", cut to size
    // bytes by snprintf.
    if (!monitoring::parseInRange(edit->text(), 0, max, value)) {
        if (!enabled) {
            // A bad value in a switched-off row is not an error: the field keeps the text copied
            // from m_config.
            return true;  // switched off: the value read stays
        }
        messageBox(this, T(message), MsgIcon::Warning);
        edit->setFocus();
        return false;
    }
    std::snprintf(field, size, "%u", value);
    return true;
}

void CBatteryConfigDlg::OnOK()
{
    const bool shutdown = item<QAbstractButton>(IDC_SHUTDOWN_ENABLE)->isChecked();
    const bool boot = item<QAbstractButton>(IDC_BOOT_ENABLE)->isChecked();
    BatteryControllerConfig config = m_config;
    // The checks stop at the first bad field, so the user sees at most one warning at a time.
    if (!takeField(IDC_SHUTDOWN_DELAY, kShutdownDelayMax, 6260, shutdown, config.shutdownDelay,
                   sizeof(config.shutdownDelay)) ||
        !takeField(IDC_BATTERY_OFF_DELAY, kBatteryOffDelayMax, 6261, shutdown, config.batteryOffDelay,
                   sizeof(config.batteryOffDelay)) ||
        !takeField(IDC_BOOT_TIMEOUT, kBootTimeoutMax, 6262, boot, config.bootTimeout,
                   sizeof(config.bootTimeout))) {
        return;
    }
    if (messageBox(this, T(5460), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    config.shutdownOnPowerLoss = shutdown ? kEnable : kDisable;
    config.bootAfterRecovery = boot ? kEnable : kDisable;
    // config is captured by reference; the call waits for the worker's result, so the local config
    // outlives the job.
    const int32_t result = coreJobs().call([&config] { return set_BatteryController(&config); });
    APP_LOG("set_BatteryController %d", result);
    if (result != 0) {
        messageBox(this, T(6259), MsgIcon::Warning);
        return;
    }
    // The values last written are kept only after success, and the dialog then closes with IDOK.
    m_config = config;
    EndDialog(IDOK);
}
