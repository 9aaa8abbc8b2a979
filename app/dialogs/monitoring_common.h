#pragma once
// What the watchdog and shutdown-monitoring dialogs share: the timeout
// action encoding and the checks of the number fields.
#include <cstdint>

#include <QString>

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

} // namespace monitoring

class QLineEdit;
class QComboBox;

namespace monitoring {

// Shows a value in a number field whose input is limited to the digits of
// `max` (a value already longer is shown whole).
void showNumber(QLineEdit* edit, uint32_t value, int64_t max);
// The items of the two action lists in the current language.
QStringList actionAtItems();
QStringList actionAfterItems();
// "(min - max)".
QString rangeText(int64_t min, int64_t max);

} // namespace monitoring
