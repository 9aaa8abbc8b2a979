/*
 * Shared logic of the watchdog and shutdown-monitoring dialogs: converting between a stored
 * timeout action and two list indices, checking number fields, and CMonitoringDialog's template
 * and Apply steps. A derived dialog builds its controls with addTemplate and fills them from
 * stored values with showNumberRow and showAction. On Apply it calls takeNumber per field, then
 * confirmApply, writes the numbers and selectedAction itself, and ends with finishApply.
 */
#include "dialogs/monitoring_common.h"

namespace monitoring {

namespace {
constexpr uint32_t kNmi = 0x20;
constexpr uint32_t kAfterMask = 0x0F;
constexpr int kAfterCount = 4;
}  // namespace

TimeoutAction decodeAction(uint32_t value)
{
    TimeoutAction action;
    // Any value with bit 0x20 set gives NMI; e.g. 0x23 decodes to NMI with Power cycle (3), while
    // 0x2F gives NMI with System because 15 is past the four entries.
    action.atTimeout = (value & kNmi) != 0 ? 1 : 0;
    const int after = static_cast<int>(value & kAfterMask);
    action.afterTimeout = after < kAfterCount ? after : 0;
    return action;
}

uint32_t encodeAction(const TimeoutAction& action)
{
    uint32_t value = action.atTimeout == 1 ? kNmi : 0;
    // An index outside 0..3, such as -1 from a list with nothing selected, adds no bits and so
    // stores System; {1, 2} encodes to 0x22.
    if (action.afterTimeout >= 0 && action.afterTimeout < kAfterCount) {
        value |= static_cast<uint32_t>(action.afterTimeout);
    }
    return value;
}

bool parseInRange(const QString& text, int64_t min, int64_t max, uint32_t& out)
{
    // More than ten characters is refused before the loop, which keeps the number within int64;
    // signs, spaces and non-ASCII digits fail, leading zeros pass ("0600" is 600). On false, out
    // is left as it was.
    if (text.isEmpty() || text.size() > 10) {
        return false;
    }
    int64_t value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < min || value > max) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

int digitCount(int64_t value)
{
    int digits = 1;
    // Counts the magnitude, so -250 and 250 both give 3, and 0 gives 1.
    for (int64_t rest = value < 0 ? -value : value; rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits;
}

}  // namespace monitoring

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "resources/texts.h"

namespace monitoring {

void showNumber(QLineEdit* edit, uint32_t value, int64_t max)
{
    // A validator limits what the user types without cutting the value shown.
    const QRegularExpression limit(QStringLiteral("^.{0,%1}$").arg(digitCount(max)));
    // E.g. max 6000 gives "^.{0,4}$": at most four characters of any kind, the digits being
    // checked later by parseInRange. The validator is parented to the edit.
    edit->setValidator(new QRegularExpressionValidator(limit, edit));
    edit->setText(QString::number(value));
}

QString rangeText(int64_t min, int64_t max)
{
    return QString::asprintf("(%lld - %lld)", static_cast<long long>(min), static_cast<long long>(max));
}

}  // namespace monitoring

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "pages/form.h"

#include "startup/message_service.h"

CMonitoringDialog::CMonitoringDialog(QWidget* parent) : CDialogBase(parent) {}

void CMonitoringDialog::addTemplate(int enableId, TextId enableCaption, std::initializer_list<NumberRow> rows,
                                    int actionAtId, int actionAfterId)
{
    using namespace form;
    std::vector<Row> lines{check(enableId, enableCaption)};
    for (const NumberRow& row : rows) {
        // Each number row is the edit, a "seconds" display and a note whose label id is later
        // filled by showNumberRow with the range.
        lines.push_back(edit(0, row.label, row.editId)
                            .width(64)
                            .then(control(Kind::Display, 0, "Monitoring.Seconds"))
                            .withNote(row.rangeId, row.range));
    }
    // The entries are in the order of TimeoutAction's values, so a list's current index is the
    // value decodeAction gives and encodeAction takes.
    lines.push_back(
        combo(0, "Monitoring.ActionAtTimeout", actionAtId, {"Monitoring.None", "Monitoring.NMI"}).width(160));
    lines.push_back(
        combo(0, "Monitoring.ActionAfterTimeout", actionAfterId,
              {"Monitoring.System", "Monitoring.Reset", "Monitoring.PowerOff", "Monitoring.PowerCycle"})
            .width(160));
    build(*this, {group(0, {}, lines)});
    addButtonRow(*this, {},
                 {control(Kind::Button, IDC_APPLY, "Common.Apply"),
                  control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 470);
    // Apply is the default button, so Enter also runs OnOK, which each derived dialog overrides.
    button(IDC_APPLY)->setDefault(true);

    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CMonitoringDialog::showNumberRow(int editId, int rangeId, uint32_t value, int64_t min, int64_t max)
{
    monitoring::showNumber(item<QLineEdit>(editId), value, max);
    item<QLabel>(rangeId)->setText(monitoring::rangeText(min, max));
}

void CMonitoringDialog::showAction(int actionAtId, int actionAfterId, uint32_t value)
{
    const monitoring::TimeoutAction action = monitoring::decodeAction(value);
    item<QComboBox>(actionAtId)->setCurrentIndex(action.atTimeout);
    item<QComboBox>(actionAfterId)->setCurrentIndex(action.afterTimeout);
}

uint32_t CMonitoringDialog::selectedAction(int actionAtId, int actionAfterId) const
{
    monitoring::TimeoutAction action;
    action.atTimeout = item<QComboBox>(actionAtId)->currentIndex();
    action.afterTimeout = item<QComboBox>(actionAfterId)->currentIndex();
    return monitoring::encodeAction(action);
}

bool CMonitoringDialog::takeNumber(int editId, int64_t min, int64_t max, TextId message, bool enabled,
                                   uint32_t& value)
{
    QLineEdit* edit = item<QLineEdit>(editId);
    // Switched off, an invalid field is ignored and true is returned, so a disabled monitor can
    // still be stored with its previous number.
    if (enabled) {
        if (!monitoring::parseInRange(edit->text(), min, max, value)) {
            messageBox(this, texts::format(message, static_cast<int>(min), static_cast<int>(max)),
                       MsgIcon::Warning);
            edit->setFocus();
            return false;
        }
        return true;
    }
    uint32_t typed = 0;
    if (monitoring::parseInRange(edit->text(), min, max, typed)) {
        value = typed;
    }
    return true;
}

bool CMonitoringDialog::confirmApply()
{
    return messageBox(this, T(5460), MsgIcon::Question, MsgButtons::OkCancel, true) == IDOK;
}

void CMonitoringDialog::finishApply(bool stored)
{
    if (!stored) {
        messageBox(this, T(6293), MsgIcon::Warning);
        return;
    }
    EndDialog(IDOK);
}
