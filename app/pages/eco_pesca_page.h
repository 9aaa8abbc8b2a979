#pragma once
// The "ECO" page of the Pesca family: the proactive power cap (Pa) and the
// alert mode with its threshold (Pn) and correction time, edited in the power
// capping record. The ranges of the thresholds are the BMC's reference power
// consumption.
#include "pages/eco_page.h"

class CQm3BmcEcoPescaPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_PROACTIVE = 12031,
        IDC_ALERT = 12032,
        IDC_ECO_INFO = 12033,
        IDC_PA = 12034,
        IDC_PN = 12035,
        IDC_TIME = 12036,
        IDC_PA_RANGE = 12046,
        IDC_PN_RANGE = 12047,
        IDC_TIME_RANGE = 12049,
        IDC_PROACTIVE_NOTE = 12048,
        // The frames of the two modes and their information icons.
        IDC_PROACTIVE_GROUP = 12040,
        IDC_ALERT_GROUP = 12041,
        IDC_INFO_PROACTIVE = 12042,
        IDC_INFO_ALERT = 12043,
    };

    explicit CQm3BmcEcoPescaPage(QWidget* parent = nullptr);

    void OnBnClickedProactive();
    void OnBnClickedAlert();
    // "ECO Info.": the power capping information dialog, or warning 6059
    // when the power capping record cannot be read.
    void OnBnClickedEcoInfo();

    eco_pages::ThresholdPair& thresholds() { return *thresholds_; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    void enableRows();
    bool checkFields();
    // U: the highest reference power, at most what the fields hold.
    std::optional<int> upperBound() const;
    // The BMC offers the alert mode (the record's flag [2]).
    bool alertModeSupported() const;

    eco_pages::ThresholdPair* thresholds_;
};
