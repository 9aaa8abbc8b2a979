#pragma once
// "Battery Controller Configuration": what the battery controller does when
// the power is lost (shut the server down after a delay, then switch the
// battery off) and when it comes back (boot, with a timeout).
//
// The dialog reads the controller's configuration when it opens (a failure
// ends it after warning 6257). Apply checks every field that is switched on,
// asks, and writes the configuration; a field that is switched off keeps the
// value read unless it holds a valid number, so nothing unusable is written.
#include "corvane/battery.h"
#include "dialogs/dialog_base.h"
#include "pages/form.h"

class CBatteryConfigDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_APPLY = 1,
        IDC_CANCEL = 2,
        IDC_GROUP = 13002,
        IDC_SHUTDOWN_ENABLE = 13004,
        IDC_SHUTDOWN_DISABLE = 13005,
        IDC_SHUTDOWN_DELAY = 13007,
        IDC_BATTERY_OFF_DELAY = 13009,
        IDC_POWER_SWITCH_NOTE = 13011,
        IDC_BOOT_ENABLE = 13013,
        IDC_BOOT_DISABLE = 13014,
        IDC_AC_LINK_NOTE = 13015,
        IDC_BOOT_TIMEOUT = 13017,
        IDC_DEFAULT = 13022,
    };
    static constexpr int kShutdownDelayMax = 255;
    static constexpr int kBatteryOffDelayMax = 3600;
    static constexpr int kBootTimeoutMax = 3600;

    explicit CBatteryConfigDlg(QWidget* parent = nullptr);

    // The radios switch their fields.
    void OnBnClickedShutdown();
    void OnBnClickedBoot();
    void OnBnClickedDefault();

    // The configuration as read, and after a successful Apply as written.
    const BatteryControllerConfig& config() const { return m_config; }

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply

private:
    bool takeField(int editId, int max, TextId message, bool enabled, char* field, size_t size);
    void showField(int editId, const char* text, int max);

    form::Form m_form;
    BatteryControllerConfig m_config{};
};
