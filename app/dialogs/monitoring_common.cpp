#include "dialogs/monitoring_common.h"

namespace monitoring {

namespace {
constexpr uint32_t kNmi = 0x20;
constexpr uint32_t kAfterMask = 0x0F;
constexpr int kAfterCount = 4;
} // namespace

TimeoutAction decodeAction(uint32_t value)
{
    TimeoutAction action;
    action.atTimeout = (value & kNmi) != 0 ? 1 : 0;
    const int after = static_cast<int>(value & kAfterMask);
    action.afterTimeout = after < kAfterCount ? after : 0;
    return action;
}

uint32_t encodeAction(const TimeoutAction& action)
{
    uint32_t value = action.atTimeout == 1 ? kNmi : 0;
    if (action.afterTimeout >= 0 && action.afterTimeout < kAfterCount) {
        value |= static_cast<uint32_t>(action.afterTimeout);
    }
    return value;
}

bool parseInRange(const QString& text, int64_t min, int64_t max, uint32_t& out)
{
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
    for (int64_t rest = value < 0 ? -value : value; rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits;
}

} // namespace monitoring

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "resources/texts.h"

namespace monitoring {

void showNumber(QLineEdit* edit, uint32_t value, int64_t max)
{
    // A validator limits what the user types without cutting the value shown.
    const QRegularExpression limit(QStringLiteral("^.{0,%1}$").arg(digitCount(max)));
    edit->setValidator(new QRegularExpressionValidator(limit, edit));
    edit->setText(QString::number(value));
}

QStringList actionAtItems()
{
    return {T("Monitoring.None"), T("Monitoring.NMI")};
}

QStringList actionAfterItems()
{
    return {T("Monitoring.System"), T("Monitoring.Reset"), T("Monitoring.PowerOff"), T("Monitoring.PowerCycle")};
}

QString rangeText(int64_t min, int64_t max)
{
    return QString::asprintf("(%lld - %lld)", static_cast<long long>(min), static_cast<long long>(max));
}

} // namespace monitoring
