#pragma once
// The "System Operation" page of the settings sheet: the remote KVM console
// (encryption, its two ports, mouse modes, keyboard language) and remote
// media (encryption and the CD/DVD ports, from which the USB memory and FD
// ports follow), edited in the operation records.
#include <set>

#include "pages/page_base.h"

class CQm3BmcOpnPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_KVM_GROUP = 9185,
        IDC_KVM_ENCRYPT_ENABLE = 9186,
        IDC_KVM_ENCRYPT_DISABLE = 9187,
        IDC_KVM_PORT = 9190,
        IDC_KVM_PORT_ENC = 9194,
        IDC_CURSOR_SINGLE = 9197,
        IDC_CURSOR_DUAL = 9198,
        IDC_COORDINATE_RELATIVE = 9200,
        IDC_COORDINATE_ABSOLUTE = 9201,
        IDC_COORDINATE_NOTE = 9202,
        IDC_KEYBOARD = 9204,
        IDC_MEDIA_GROUP = 9205,
        IDC_MEDIA_ENCRYPT_ENABLE = 9206,
        IDC_MEDIA_ENCRYPT_DISABLE = 9207,
        IDC_MEDIA_PLAIN_HEADING = 9208,
        IDC_CD_PORT = 9213,
        IDC_USB_PORT = 9215,
        IDC_FD_PORT = 9217,
        IDC_MEDIA_ENC_HEADING = 9209,
        IDC_CD_PORT_ENC = 9218,
        IDC_USB_PORT_ENC = 9222,
        IDC_FD_PORT_ENC = 9224,
    };
    static constexpr int kPortDigits = 5;
    static constexpr int kKvmPortMinimum = 1024;
    static constexpr int kKvmPortMaximum = 65535;
    // The FD port follows the CD/DVD port by 3 and must stay a port.
    static constexpr int kMediaPortMinimum = 1024;
    static constexpr int kMediaPortMaximum = 65532;
    static constexpr int kUsbOffset = 2;
    static constexpr int kFdOffset = 3;

    explicit CQm3BmcOpnPage(QWidget* parent = nullptr);

    // A CD/DVD port changed: its USB memory and FD ports follow.
    void OnEnChangeCdPort();
    void OnEnChangeCdPortEnc();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    bool checkFields();
    void storeRecords();
    void showDerived(int cdPort, int usbPort, int fdPort);
    // A port field the BMC's value did not fit (the record shows it empty),
    // still empty: the BMC keeps its port.
    bool keptAsRead(int field) const;

    std::set<int> hidden_;  // port fields the record showed empty
};
