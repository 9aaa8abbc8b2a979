#pragma once
// The "Miscellaneous" page of the settings sheet: what the BMC does when its
// event log is full, what the server does when AC power returns and after
// which delay, the platform event filter, and the management by the maker's
// agent ("Orvis Management") with its authentication key, edited in the
// miscellaneous record.
#include "pages/page_base.h"

class CQm3BmcMiscellaneousPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_SEL_GROUP = 1220,
        IDC_SEL_STOP = 1221,
        IDC_SEL_CLEAR = 1435,
        IDC_SEL_OVERWRITE = 1253,
        IDC_POWER_GROUP = 1225,
        IDC_ACLINK_LABEL = 1224,
        IDC_STAY_OFF = 1226,
        IDC_LAST_STATE = 1187,
        IDC_POWER_ON = 1227,
        IDC_RANDOM = 1942,
        IDC_DELAY_LABEL = 1682,
        IDC_DELAY = 1228,
        IDC_DELAY_UNIT = 1684,
        IDC_DELAY_RANGE = 1683,
        IDC_PEF_GROUP = 1266,
        IDC_PEF_ENABLE = 1267,
        IDC_PEF_DISABLE = 1268,
        IDC_PEF_NOTE = 1269,
        IDC_MANAGEMENT_GROUP = 1448,
        IDC_ORVIS_ENABLE = 1229,
        IDC_ORVIS_DISABLE = 1230,
        IDC_KEY_LABEL = 1450,
        IDC_KEY = 1449,
        IDC_REDIRECTION_ENABLE = 1451,
        IDC_REDIRECTION_DISABLE = 1452,
    };
    // Characters of the authentication key.
    static constexpr int kKeyLimit = 16;
    // The longest delay the page takes, in seconds.
    static constexpr int kDelayMaximum = 600;
    static constexpr int kDelayDigits = 3;

    explicit CQm3BmcMiscellaneousPage(QWidget* parent = nullptr);

    void OnBnClickedAcLink();
    void OnBnClickedRandom();
    void OnBnClickedOrvis();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    // The AC-LINK choice as the BIOS leaves it: free, fixed to "Power On"
    // (standby power saving enabled) or not known (BIOS settings unreadable).
    enum class AcLink { Free, PowerOnFixed, Unknown };

    void showRecord();
    void enableRows();
    bool delayChecked() const;
    bool delayAcceptable() const;
    bool keyAcceptable() const;
    void storeRecord();

    AcLink acLink_ = AcLink::Free;
    bool overwriteDefault_ = false;  // "Overwrite oldest SEL" is the default
    bool random_ = false;            // the BMC offers the random delay
    int minimumDelay_ = 0;           // the smallest delay the BMC accepts
    bool delayHidden_ = false;       // the BMC's delay did not fit the record's field
    QString keyAsRead_;              // the key as the record holds it
};
