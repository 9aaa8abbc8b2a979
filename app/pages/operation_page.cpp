/*
 * Edits the KVM console and remote-media settings held in settingsState().operation. The
 * constructor builds the controls from description(), turns the USB memory and FD port edits into
 * read-only displays, and wires each CD/DVD port edit so that its two derived ports are recomputed
 * on every change. OnInitDialog loads the records and notes in hidden_ which port fields came in
 * empty. OnKillActive runs checkFields and then storeRecords, so the records change only once
 * every field passes. The derived ports are never stored; they are always the CD/DVD port plus
 * kUsbOffset or kFdOffset.
 */
#include "pages/operation_page.h"

#include <optional>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"

namespace {

using Page = CQm3BmcOpnPage;

constexpr int kPortWidth = 80;
constexpr int kRangeIndent = 6;
// The number of entries in the keyboard combo below. A stored language index outside 0..3 leaves
// the combo with no selection.
constexpr int kKeyboardLanguages = 4;

// Builds an edit row limited to kPortDigits characters and kPortWidth pixels wide. When given a
// range text, the row gains a display after the edit; the constructor reaches that display as the
// row's last control.
form::Row port(TextId label, int editId, TextId range = {})
{
    // The range stands right beside its field, so that it lines up in both
    // groups.
    form::Row row = form::edit(0, label, editId).limit(Page::kPortDigits).width(kPortWidth);
    if (range.valid()) {
        row.then(form::control(form::Kind::Display, 0, range));
    }
    return row;
}

// A line that names the ports below it ("Port(No Encryption)").
form::Row subheading(int id, TextId text)
{
    // The row has a label and no controls.
    form::Row row;
    row.labelId = id;
    row.label = text;
    return row;
}

// Only the KVM ports and the CD/DVD ports carry range texts, and these are the four rows the
// constructor indents. Each radio row's choices carry the control ids that choose() and chosen()
// use.
form::Description description()
{
    using namespace form;
    // Builds the Enable/Disable choice pair, with Enable first in the row.
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    return {
        group(Page::IDC_KVM_GROUP, "CQm3BmcOpnPage.KvmGroup",
              {
                  radios(0, "CQm3BmcOpnPage.Encryption",
                         enableDisable(Page::IDC_KVM_ENCRYPT_ENABLE, Page::IDC_KVM_ENCRYPT_DISABLE)),
                  port("CQm3BmcOpnPage.PortPlain", Page::IDC_KVM_PORT, "CQm3BmcOpnPage.KvmRange"),
                  port("CQm3BmcOpnPage.PortEncrypted", Page::IDC_KVM_PORT_ENC, "CQm3BmcOpnPage.KvmRange"),
                  radios(0, "CQm3BmcOpnPage.CursorMode",
                         {{Page::IDC_CURSOR_SINGLE, "CQm3BmcOpnPage.9197"},
                          {Page::IDC_CURSOR_DUAL, "CQm3BmcOpnPage.9198"}}),
                  radios(0, "CQm3BmcOpnPage.CoordinateMode",
                         {{Page::IDC_COORDINATE_RELATIVE, "CQm3BmcOpnPage.9200"},
                          {Page::IDC_COORDINATE_ABSOLUTE, "CQm3BmcOpnPage.9201"}}),
                  noteLine(Page::IDC_COORDINATE_NOTE, "CQm3BmcOpnPage.CoordinateNote"),
                  combo(0, "CQm3BmcOpnPage.Keyboard", Page::IDC_KEYBOARD,
                        {"CQm3BmcOpnPage.KeyboardJP", "CQm3BmcOpnPage.KeyboardEN",
                         "CQm3BmcOpnPage.KeyboardFR", "CQm3BmcOpnPage.KeyboardDE"})
                      .width(160),
              }),
        group(Page::IDC_MEDIA_GROUP, "CQm3BmcOpnPage.MediaGroup",
              {
                  radios(0, "CQm3BmcOpnPage.Encryption",
                         enableDisable(Page::IDC_MEDIA_ENCRYPT_ENABLE, Page::IDC_MEDIA_ENCRYPT_DISABLE)),
                  subheading(Page::IDC_MEDIA_PLAIN_HEADING, "CQm3BmcOpnPage.PortPlain"),
                  port("CQm3BmcOpnPage.CdDvd", Page::IDC_CD_PORT, "CQm3BmcOpnPage.MediaRange"),
                  port("CQm3BmcOpnPage.Usb", Page::IDC_USB_PORT),
                  port("CQm3BmcOpnPage.Fd", Page::IDC_FD_PORT),
                  subheading(Page::IDC_MEDIA_ENC_HEADING, "CQm3BmcOpnPage.PortEncrypted"),
                  port("CQm3BmcOpnPage.CdDvd", Page::IDC_CD_PORT_ENC, "CQm3BmcOpnPage.MediaRange"),
                  port("CQm3BmcOpnPage.Usb", Page::IDC_USB_PORT_ENC),
                  port("CQm3BmcOpnPage.Fd", Page::IDC_FD_PORT_ENC),
              }),
    };
}

// The CD/DVD port of a text the user may still be typing, when it is one the
// derived ports can follow.
std::optional<int> mediaPort(const QString& text)
{
    // Rejecting empty text, text longer than five characters and any non-digit before toInt()
    // means toInt() never sees a sign, a space or an overflow.
    if (text.isEmpty() || text.size() > Page::kPortDigits || !page_checks::allDigits(text)) {
        return std::nullopt;
    }
    const int value = text.toInt();
    // The maximum of 65532 keeps the FD port, at +3, no higher than 65535. Partial input such as
    // "51" (on the way to "5120") falls below 1024, so the derived fields stay blank while the
    // user types.
    if (value < Page::kMediaPortMinimum || value > Page::kMediaPortMaximum) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CQm3BmcOpnPage::CQm3BmcOpnPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcOpnPage.Caption"));
    buildForm(description());
    // These are the USB memory and FD ports in both groups; they show the values derived from the
    // CD/DVD ports.
    for (int derived : {IDC_USB_PORT, IDC_FD_PORT, IDC_USB_PORT_ENC, IDC_FD_PORT_ENC}) {
        // Shown, not edited: on the page's own background.
        auto* port = item<QLineEdit>(derived);
        port->setReadOnly(true);
        QPalette palette = port->palette();
        // Giving the edit's Base the Window colour makes it look like part of the page rather than
        // an input box.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        port->setPalette(palette);
    }
    for (int port : {IDC_KVM_PORT, IDC_KVM_PORT_ENC, IDC_CD_PORT, IDC_CD_PORT_ENC}) {
        // The cast relies on port() having added the range display last. Only these four rows were
        // given one.
        static_cast<QLabel*>(form().row(port)->controls.back())->setIndent(kRangeIndent);
    }
    // textChanged also fires on setFieldText, so loading or defaulting a CD/DVD port fills its
    // derived ports too.
    connect(item<QLineEdit>(IDC_CD_PORT), &QLineEdit::textChanged, this, [this] { OnEnChangeCdPort(); });
    connect(item<QLineEdit>(IDC_CD_PORT_ENC), &QLineEdit::textChanged, this,
            [this] { OnEnChangeCdPortEnc(); });
}

void CQm3BmcOpnPage::OnInitDialog()
{
    const OperationBuffers& records = settingsState().operation;
    const OprtKvmRecord& kvm = records.kvm;
    const OprtMdiaRecord& media = records.media;
    // A flag of 0 selects the first choice; storeRecords writes the same mapping back.
    choose(kvm.flags[0] == 0 ? IDC_KVM_ENCRYPT_ENABLE : IDC_KVM_ENCRYPT_DISABLE);
    choose(kvm.flags[1] == 0 ? IDC_CURSOR_SINGLE : IDC_CURSOR_DUAL);
    choose(kvm.flags[2] == 0 ? IDC_COORDINATE_RELATIVE : IDC_COORDINATE_ABSOLUTE);
    // An index of -1 clears the selection, and storeRecords then leaves flags[3] as read. For
    // example, a stored 7 shows no language and stays 7.
    setComboIndex(IDC_KEYBOARD, kvm.flags[3] >= 0 && kvm.flags[3] < kKeyboardLanguages ? kvm.flags[3] : -1);
    choose(media.encryption == 0 ? IDC_MEDIA_ENCRYPT_ENABLE : IDC_MEDIA_ENCRYPT_DISABLE);

    const std::pair<int, QString> ports[] = {
        {IDC_KVM_PORT, recordText(kvm.port)},
        {IDC_KVM_PORT_ENC, recordText(kvm.encryptedPort)},
        {IDC_CD_PORT, recordText(media.port)},
        {IDC_CD_PORT_ENC, recordText(media.encryptedPort)},
    };
    // hidden_ is rebuilt from this read alone.
    hidden_.clear();
    for (const auto& [field, text] : ports) {
        // The record shows a port empty only when the BMC's does not fit.
        if (text.isEmpty()) {
            hidden_.insert(field);
        }
        // Setting a CD/DVD port here triggers showDerived through the connection made in the
        // constructor.
        setFieldText(field, text);
    }
}

void CQm3BmcOpnPage::showDerived(int cdPort, int usbPort, int fdPort)
{
    // Text that mediaPort() rejects blanks both derived fields. For example, "5120" shows USB 5122
    // and FD 5123, while "70000" shows nothing.
    const std::optional<int> port = mediaPort(fieldText(cdPort));
    setFieldText(usbPort, port ? QString::number(*port + kUsbOffset) : QString());
    setFieldText(fdPort, port ? QString::number(*port + kFdOffset) : QString());
}

void CQm3BmcOpnPage::OnEnChangeCdPort()
{
    showDerived(IDC_CD_PORT, IDC_USB_PORT, IDC_FD_PORT);
}

void CQm3BmcOpnPage::OnEnChangeCdPortEnc()
{
    showDerived(IDC_CD_PORT_ENC, IDC_USB_PORT_ENC, IDC_FD_PORT_ENC);
}

bool CQm3BmcOpnPage::keptAsRead(int field) const
{
    // Both conditions must hold: a field the record showed empty and that the user filled is
    // checked normally. A field filled and then cleared again counts as kept.
    return hidden_.count(field) != 0 && fieldText(field).isEmpty();
}

bool CQm3BmcOpnPage::checkFields()
{
    using page_checks::isNumberIn;
    // isNumberIn() also refuses empty text, so an emptied field passes only through keptAsRead().
    for (int field : {IDC_KVM_PORT, IDC_KVM_PORT_ENC}) {
        if (!keptAsRead(field) && !isNumberIn(fieldText(field), kKvmPortMinimum, kKvmPortMaximum)) {
            return refuse(field, T(6197));
        }
    }
    for (int field : {IDC_CD_PORT, IDC_CD_PORT_ENC}) {
        // The narrower media range keeps the FD port derived below within 65535.
        if (!keptAsRead(field) && !isNumberIn(fieldText(field), kMediaPortMinimum, kMediaPortMaximum)) {
            return refuse(field, T(6198));
        }
    }

    // Every port in use differs from every other: the KVM ports, and each
    // CD/DVD port with the USB memory and FD ports that follow it. A port
    // the BMC keeps as read is not known here.
    std::vector<std::pair<int, int>> inUse;  // field, port
    for (int field : {IDC_KVM_PORT, IDC_KVM_PORT_ENC}) {
        if (!keptAsRead(field)) {
            inUse.emplace_back(field, fieldText(field).toInt());
        }
    }
    for (int field : {IDC_CD_PORT, IDC_CD_PORT_ENC}) {
        if (!keptAsRead(field)) {
            const int cd = fieldText(field).toInt();
            // All three ports are tagged with the CD/DVD field, because the USB and FD fields
            // cannot be edited; a clash therefore focuses the field the user can change.
            for (int port : {cd, cd + kUsbOffset, cd + kFdOffset}) {
                inUse.emplace_back(field, port);
            }
        }
    }
    // Each entry is compared with every earlier one, and the later entry's field is refused. For
    // example, plain CD 5120 yields 5120, 5122 and 5123, and encrypted CD 5121 yields 5121, 5123
    // and 5124. The shared 5123 refuses the encrypted CD/DVD field.
    for (size_t i = 0; i < inUse.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (inUse[i].second == inUse[j].second) {
                return refuse(inUse[i].first, T(6199));
            }
        }
    }
    return true;
}

void CQm3BmcOpnPage::storeRecords()
{
    OperationBuffers& records = settingsState().operation;
    OprtKvmRecord& kvm = records.kvm;
    OprtMdiaRecord& media = records.media;
    // The ternaries mirror OnInitDialog: 0 stands for the enable, single-cursor and relative
    // choices.
    kvm.flags[0] = chosen(IDC_KVM_ENCRYPT_ENABLE) == IDC_KVM_ENCRYPT_ENABLE ? 0 : 1;
    kvm.flags[1] = chosen(IDC_CURSOR_SINGLE) == IDC_CURSOR_DUAL ? 1 : 0;
    kvm.flags[2] = chosen(IDC_COORDINATE_RELATIVE) == IDC_COORDINATE_ABSOLUTE ? 1 : 0;
    // A keyboard the list does not name stays as the BMC has it.
    const int keyboard = comboIndex(IDC_KEYBOARD);
    if (keyboard >= 0) {
        kvm.flags[3] = keyboard;
    }
    media.encryption = chosen(IDC_MEDIA_ENCRYPT_ENABLE) == IDC_MEDIA_ENCRYPT_ENABLE ? 0 : 1;
    // A port left empty as shown goes back empty: the core keeps the BMC's.
    setRecordText(kvm.port, fieldText(IDC_KVM_PORT));
    // The port edits take at most kPortDigits characters, which setRecordText stores whole as long
    // as the record field has more than five bytes.
    setRecordText(kvm.encryptedPort, fieldText(IDC_KVM_PORT_ENC));
    setRecordText(media.port, fieldText(IDC_CD_PORT));
    setRecordText(media.encryptedPort, fieldText(IDC_CD_PORT_ENC));
}

bool CQm3BmcOpnPage::OnKillActive()
{
    // A refused check returns before storeRecords, so the records keep their earlier values and
    // the page stays.
    if (!checkFields()) {
        return false;
    }
    storeRecords();
    return true;
}

void CQm3BmcOpnPage::OnDefaultValue()
{
    // Only the four editable ports change; the radios and the keyboard keep their current choices.
    setFieldText(IDC_KVM_PORT, QStringLiteral("7578"));
    setFieldText(IDC_KVM_PORT_ENC, QStringLiteral("7582"));
    // The derived ports follow.
    setFieldText(IDC_CD_PORT, QStringLiteral("5120"));
    setFieldText(IDC_CD_PORT_ENC, QStringLiteral("5124"));
}
