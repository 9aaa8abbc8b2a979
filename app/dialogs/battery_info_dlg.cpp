/*
 * Two read-only dialogs: one fills a two-column table of battery pack values, the other a single
 * column of controller values. Each constructor builds its rows from a label table indexed by the
 * class's Row enumerators. OnInitDialog then reads the record into m_info through coreJobs().call.
 * A nonzero result shows a warning, is logged, and ends the dialog with IDCANCEL before any value
 * label is set. Record fields are character arrays that recordText turns into text and that are
 * then trimmed, so a blank field shows as an empty label.
 */
#include "dialogs/battery_info_dlg.h"

#include <vector>

#include <QLabel>
#include <QPushButton>

#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "pages/record_text.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

constexpr int32_t kNotAvailable = 1;  // the battery is missing or does not answer

// The outcome of reading a record when an information dialog opens: true to
// show it; otherwise the warning has been shown.
bool informationRead(QWidget* parent, int32_t result)
{
    if (result == 0) {
        return true;
    }
    // Result 1 gets text 6258 and every other nonzero result gets 6257; the caller logs the raw
    // code either way.
    messageBox(parent, result == kNotAvailable ? T(6258) : T(6257), MsgIcon::Warning);
    return false;
}

// A field of the record followed by its unit ("2500 mAh"); nothing for a
// field the controller did not fill.
template <std::size_t N> QString withUnit(const char (&field)[N], const QString& unit)
{
    // The unit is appended only after trimming, so a field holding nothing but spaces gives an
    // empty label rather than a lone unit.
    const QString value = recordText(field).trimmed();
    return value.isEmpty() ? QString() : QStringLiteral("%1 %2").arg(value, unit);
}

// The same trimming as withUnit but with no unit, for names and other free-text fields.
template <std::size_t N> QString shown(const char (&field)[N])
{
    return recordText(field).trimmed();
}

// Pack state codes 0 to 3 each have their own text; any other code falls back to text 6265, the
// same fallback chargeState and replacement use.
QString packState(int32_t state)
{
    switch (state) {
    case 0:
        return T(6248);
    case 1:
        return T(6249);
    case 2:
        return T(6250);
    case 3:
        return T(6251);
    default:
        return T(6265);
    }
}

QString chargeState(const BatteryPack& pack)
{
    switch (pack.chargeState) {
    case 0:
        return T(6252);
    case 1:
        return T(6253);
    case 2:
        // texts::format takes a char pointer here, so the trimmed percent is converted to Latin-1
        // bytes, and the temporary array lives until the end of this full expression.
        return texts::format(6254, recordText(pack.chargePercent).trimmed().toLatin1().constData());
    default:
        return T(6265);
    }
}

QString replacement(int32_t flag)
{
    switch (flag) {
    case 0:
        return T(6255);
    case 1:
        return T(6256);
    default:
        return T(6265);
    }
}

// The pack rows' labels in the order of CBatteryPackInfoDlg::Row.
constexpr TextId kPackLabels[] = {
    "CBatteryPackInfoDlg.Status",
    "CBatteryPackInfoDlg.ChargeStatus",
    "CBatteryPackInfoDlg.Replacement",
    "CBatteryPackInfoDlg.RemainingCharge",
    "CBatteryPackInfoDlg.FullChargeCapacity",
    "CBatteryPackInfoDlg.RatedCapacity",
    "CBatteryPackInfoDlg.Voltage",
    "CBatteryPackInfoDlg.Current",
    "CBatteryPackInfoDlg.ManufacturerName",
    "CBatteryPackInfoDlg.ModelName",
    "CBatteryPackInfoDlg.BatteryType",
    "CBatteryPackInfoDlg.WorkingHours",
    "CBatteryPackInfoDlg.RechargedCount",
    "CBatteryPackInfoDlg.FullChargedCount",
};
// The constructor indexes this table with each Row enumerator, so adding a row on one side only
// stops the build here instead of reading past the table.
static_assert(std::size(kPackLabels) == CBatteryPackInfoDlg::RowCount);

constexpr TextId kControllerLabels[] = {
    "CBatteryControllerDlg.ManufacturerName", "CBatteryControllerDlg.DeviceName",
    "CBatteryControllerDlg.FirmwareRevision", "CBatteryControllerDlg.BatteryType",
    "CBatteryControllerDlg.ApproxCurrent",    "CBatteryControllerDlg.ApproxMaximum",
    "CBatteryControllerDlg.RatedCapacity",    "CBatteryControllerDlg.RatedPower",
    "CBatteryControllerDlg.PeakVa",           "CBatteryControllerDlg.ChargePower",
};
static_assert(std::size(kControllerLabels) == CBatteryControllerDlg::RowCount);

// Shared tail of both constructors: a single OK row whose button is the default, so Enter closes
// the dialog, and whose click accepts it.
void addOkButton(CDialogBase& dialog, int id)
{
    form::addButtonRow(dialog, {}, {form::control(form::Kind::Button, id, "Common.OK")});
    form::fitDialog(dialog, 420);
    dialog.button(id)->setDefault(true);
    QObject::connect(dialog.button(id), &QPushButton::clicked, &dialog, &QDialog::accept);
}

}  // namespace

CBatteryPackInfoDlg::CBatteryPackInfoDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBatteryPackInfoDlg.Caption"));
    using namespace form;
    // The heading row comes first, so each pack's heading stands over its own value column.
    std::vector<form::Row> rows{headings({{IDC_HEADING_PACK1, "CBatteryPackInfoDlg.Pack1"},
                                          {IDC_HEADING_PACK2, "CBatteryPackInfoDlg.Pack2"}})};
    for (int row = 0; row < RowCount; ++row) {
        // Each row holds the label and pack 0's value static, then pack 1's; valueId spaces the
        // packs by 20, e.g. Voltage (6) is 13107 for pack 0 and 13127 for pack 1.
        rows.push_back(display(0, kPackLabels[row], valueId(0, Row(row)))
                           .then(control(Kind::Display, valueId(1, Row(row)))));
    }
    build(*this, {group(0, {}, rows)});
    addOkButton(*this, IDC_OK);
}

void CBatteryPackInfoDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    // The result is used right after the call, and m_info is filled in place, so the record is
    // complete before showPack reads it.
    const int32_t result = coreJobs().call([this] { return get_BatteryPackInfo(&m_info); });
    if (!informationRead(this, result)) {
        APP_LOG("get_BatteryPackInfo %d", result);
        // The dialog ends before any value label is set.
        EndDialog(IDCANCEL);
        return;
    }
    // Both packs are filled before the column is measured, because the widths depend on the texts
    // just set.
    showPack(0);
    showPack(1);
    // Pack 1's values stand in one column under its heading: the widest
    // of them decides where pack 2's column starts.
    std::vector<QWidget*> column{item<QWidget>(IDC_HEADING_PACK1)};
    for (int row = 0; row < RowCount; ++row) {
        column.push_back(item<QWidget>(valueId(0, Row(row))));
    }
    form::sameWidth(column, 20);
}

void CBatteryPackInfoDlg::showPack(int index)
{
    // index selects both the pack in the record and the column of statics; only 0 and 1 are
    // passed.
    const BatteryPack& pack = m_info.pack[index];
    const auto show = [this, index](Row row, const QString& text) {
        item<QLabel>(valueId(index, row))->setText(text);
    };
    show(Status, packState(pack.packState));
    if (pack.packState == 3) {
        return;  // a pack that is not there has nothing else to show
    }
    show(ChargeStatus, chargeState(pack));
    show(Replacement, replacement(pack.replaceFlag));
    show(RemainingCharge, withUnit(pack.remainingCapacity, QStringLiteral("mAh")));
    show(FullChargeCapacity, withUnit(pack.capacity, QStringLiteral("mAh")));
    show(RatedCapacity, withUnit(pack.ratedCapacity, QStringLiteral("mAh")));
    show(Voltage, withUnit(pack.voltage, QStringLiteral("mV")));
    show(Current, withUnit(pack.current, QStringLiteral("mA")));
    show(ManufacturerName, shown(pack.manufacturerName));
    show(ModelName, shown(pack.modelName));
    show(BatteryType, shown(pack.batteryType));
    // The hour and count units come from the text table (6264, 6263) rather than from a literal
    // like the other units.
    show(WorkingHours, withUnit(pack.workingHours, T(6264)));
    show(RechargedCount, withUnit(pack.rechargedCount, T(6263)));
    show(FullChargedCount, withUnit(pack.fullChargedCount, T(6263)));
}

CBatteryControllerDlg::CBatteryControllerDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CBatteryControllerDlg.Caption"));
    using namespace form;
    std::vector<form::Row> rows;
    // One label-and-value row per Row enumerator, with value ids counting up from 13151.
    for (int row = 0; row < RowCount; ++row) {
        rows.push_back(display(0, kControllerLabels[row], valueId(Row(row))));
    }
    build(*this, {group(0, {}, rows)});
    addOkButton(*this, IDC_OK);
}

void CBatteryControllerDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    // The same read, log and close on failure as the pack dialog.
    const int32_t result = coreJobs().call([this] { return get_BatteryControllerInfo(&m_info); });
    if (!informationRead(this, result)) {
        APP_LOG("get_BatteryControllerInfo %d", result);
        EndDialog(IDCANCEL);
        return;
    }
    // Every row is set here, since there is no absent-device case; only the rated capacity carries
    // a unit.
    const auto show = [this](Row row, const QString& text) { item<QLabel>(valueId(row))->setText(text); };
    show(ManufacturerName, shown(m_info.manufacturerName));
    show(DeviceName, shown(m_info.deviceName));
    show(FirmwareRevision, shown(m_info.fwRevision));
    show(BatteryType, shown(m_info.batteryType));
    show(ApproxTimeCurrent, shown(m_info.approxTimeCurrent));
    show(ApproxTimeMaximum, shown(m_info.approxTimeMaximum));
    show(RatedCapacity, withUnit(m_info.ratedCapacity, QStringLiteral("mAh")));
    show(RatedPower, shown(m_info.ratedPower));
    show(PeakVa, shown(m_info.peakVa));
    show(ChargePower, shown(m_info.chargePower));
}
