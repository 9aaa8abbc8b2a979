#pragma once
// What the watchdog and shutdown-monitoring dialogs share: the timeout
// action encoding, the checks of the number fields, and their base
// CMonitoringDialog with the common template and Apply steps.
#include <cstdint>
#include <initializer_list>

#include <QString>

#include "dialogs/dialog_base.h"
#include "resources/texts.h"

namespace monitoring {

// The RAS service's values.
inline constexpr const char* kParametersKey = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters";
inline constexpr const char* kDefaultKey = "SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters\\default";

// "Action at timeout": 0 None, 1 NMI. "Action after timeout": 0 System,
// 1 Reset, 2 Power off, 3 Power cycle.
struct TimeoutAction {
    int atTimeout = 0;
    int afterTimeout = 0;
};

// Bit 0x20 is NMI; the low four bits the action after timeout (4 or more
// shows as System).
TimeoutAction decodeAction(uint32_t value);
uint32_t encodeAction(const TimeoutAction& action);

// A field's text as a number within [min, max]: false when empty, not all
// digits or outside the range.
bool parseInRange(const QString& text, int64_t min, int64_t max, uint32_t& out);

// The number of digits of a maximum (at least 1): the edit's character limit.
int digitCount(int64_t value);

}  // namespace monitoring

class QLineEdit;
class QComboBox;

namespace monitoring {

// Shows a value in a number field whose input is limited to the digits of
// `max` (a value already longer is shown whole).
void showNumber(QLineEdit* edit, uint32_t value, int64_t max);
// "(min - max)".
QString rangeText(int64_t min, int64_t max);

}  // namespace monitoring

// The base of the watchdog and shutdown-monitoring dialogs: their common
// template and the steps of showing and applying the values.
class CMonitoringDialog : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_APPLY = 1,
        IDC_CANCEL = 2,
    };

protected:
    explicit CMonitoringDialog(QWidget* parent = nullptr);

    // One number row of the template: label, field, "seconds" and the range.
    struct NumberRow {
        int editId;
        TextId label;
        int rangeId;
        TextId range;
    };
    // The template on layouts: the enable check box, the number rows, the
    // two action lists and Apply / Cancel (wired to OnOK and OnCancel).
    void addTemplate(int enableId, TextId enableCaption, std::initializer_list<NumberRow> rows,
                     int actionAtId, int actionAfterId);

    // Shows a value in a number row: the field (input limited to the digits
    // of `max`) and "(min - max)".
    void showNumberRow(int editId, int rangeId, uint32_t value, int64_t min, int64_t max);
    // Shows a stored timeout action in the two lists.
    void showAction(int actionAtId, int actionAfterId, uint32_t value);
    // The stored form of the action the two lists show.
    uint32_t selectedAction(int actionAtId, int actionAfterId) const;

    // The number of a field on Apply. Switched on, a field that is not a
    // number within [min, max] shows `message` with the range, takes
    // the focus and gives false. Switched off, the field is not checked; only
    // a valid number replaces `value` (the value read), so nothing unusable is
    // stored.
    bool takeNumber(int editId, int64_t min, int64_t max, TextId message, bool enabled, uint32_t& value);
    // The question before anything is stored: true for OK.
    bool confirmApply();
    // The end of Apply: the dialog ends when everything was stored; otherwise
    // a warning, and the dialog stays.
    void finishApply(bool stored);
};
