#pragma once
// The "ECO" pages of the settings sheet. CQm3BmcEcoPage edits the Node
// Manager's power policies (the ECO section) on servers with a Node Manager;
// CQm3BmcEcoPescaPage (pages/eco_pesca_page.h) edits the Pesca family's power
// capping record. What both share is declared here: the information icons
// and the range rules of the two power thresholds Pa and Pn.
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "pages/page_base.h"

class QLabel;

namespace eco_pages {

// An information icon whose tool tip explains a mode. The tip comes 100 ms
// after the pointer enters the icon, stays for 30 seconds and wraps at 400
// pixels: the explanations are long.
class InfoTip : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr int kDurationMs = 30000;
    static constexpr int kDelayMs = 100;

    // Makes `icon` the information icon showing `text` (a text of the table,
    // with its "\r\n" line breaks).
    InfoTip(QLabel& icon, const QString& text);

    const QString& text() const { return text_; }
    // The tip as it is shown: the text as rich text at most kMaxWidth wide.
    QString richText() const;
    // Shows the tip at the icon (where the delay after entering leads).
    void show();
    const QTimer& delay() const { return delay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& icon_;
    QString text_;
    QTimer delay_;
};

// A range of watts as a range label shows it, "(150 - 450)". Unknown while a
// bound is not a number (the records were never read): nothing lies in it.
struct WattRange {
    std::optional<int> low;
    std::optional<int> high;

    bool known() const { return low.has_value() && high.has_value(); }
    QString text() const;
};

// The value of a text of watts (a threshold typed, a bound of a record) when
// it is digits only, at most five.
std::optional<int> wattsOf(const QString& text);

// A number field as the checks take it: not empty, digits only, and within
// [low, high] (the core library's checks is_Null, is_Digit, checkInputRange).
bool digitsWithin(const QString& text, int low, int high);

// Rows of the ECO pages: a mode's first row (its check box and information
// icon), and a number with its unit and its range label beside the edit.
form::Row modeRow(int checkId, TextId caption, int iconId);
form::Row numberRow(TextId label, int editId, int digits, TextId unit, int rangeId, TextId range);

// The two thresholds of an ECO page, each with its mode check box, edit and
// range label. The ranges follow the rules of the Node Manager's policies:
// Pa lies in [Pn, U] while Pn's mode is on, else in [L, U]; Pn lies in
// [L, Pa] while Pa's mode is on, else in [L, U]. The range labels follow the
// fields: typing one threshold, or switching its mode, recomputes the other's
// range, so a label always shows the range its check applies.
class ThresholdPair : public QObject {
    Q_OBJECT
public:
    struct Ids {
        int paMode;
        int paEdit;
        int paRange;
        int pnMode;
        int pnEdit;
        int pnRange;
    };

    ThresholdPair(CPageBase& page, Ids ids);

    // The bounds L and U (watts; none when not a number).
    void setBounds(std::optional<int> lower, std::optional<int> upper);
    // A mode is on when its check box is ticked and can be used.
    bool paOn() const;
    bool pnOn() const;
    WattRange paRange() const;
    WattRange pnRange() const;
    // The threshold's field holds digits within its range.
    bool paFits() const;
    bool pnFits() const;
    // The warnings of a threshold that does not fit, with its range: 6113, 6114.
    QString paRefusal() const;
    QString pnRefusal() const;
    // Both range labels from the fields as they stand.
    void showRanges() const;

private:
    CPageBase& page_;
    Ids ids_;
    std::optional<int> lower_;
    std::optional<int> upper_;
};

}  // namespace eco_pages

class CQm3BmcEcoPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_AGGRESSIVE = 1537,
        IDC_PA = 1163,
        IDC_PA_RANGE = 1540,
        IDC_PA_TIME = 1544,
        IDC_PA_TIME_RANGE = 1707,
        IDC_SHUTDOWN = 1547,
        IDC_NON_AGGRESSIVE = 1548,
        IDC_PN = 1551,
        IDC_PN_RANGE = 1541,
        IDC_PN_TIME = 1147,
        IDC_PN_TIME_RANGE = 1714,
        IDC_SAFE = 1562,
        IDC_BOOT = 1555,
        IDC_PERFORMANCE = 1558,
        IDC_POWER_SAVING = 1230,
        IDC_CORES = 1148,
        IDC_CORES_RANGE = 1560,
        IDC_INFO_AGGRESSIVE = 1944,
        IDC_INFO_NON_AGGRESSIVE = 1945,
        IDC_INFO_SAFE = 1946,
        IDC_INFO_BOOT = 1947,
        IDC_ECO_INFO = 1271,
        // The frames of the four policies.
        IDC_AGGRESSIVE_GROUP = 1930,
        IDC_NON_AGGRESSIVE_GROUP = 1931,
        IDC_SAFE_GROUP = 1932,
        IDC_BOOT_GROUP = 1933,
    };
    // Correction time limits, seconds.
    static constexpr int kMinTime = 1;
    static constexpr int kMaxTime = 600;

    explicit CQm3BmcEcoPage(QWidget* parent = nullptr);

    void OnBnClickedAggressive();
    void OnBnClickedNonAggressive();
    void OnBnClickedBoot();
    // "ECO Info.": the statistics dialog, or warning 6160 when the Node
    // Manager's statistics cannot be read.
    void OnBnClickedEcoInfo();

    eco_pages::ThresholdPair& thresholds() { return *thresholds_; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    void enableRows();
    bool checkFields();
    int maxCores() const;

    eco_pages::ThresholdPair* thresholds_;
};
