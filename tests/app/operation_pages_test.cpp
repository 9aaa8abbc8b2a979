// The system operation, control, miscellaneous and extended functionality
// pages: what they show of the records, the checks of their fields with their
// messages (a refused page stores nothing), the AC-LINK choice the BIOS
// fixes, the settings each server carries, values the BMC holds that a field
// cannot show whole, and edits written to the simulated BMC and read back.
#include <cstring>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../../sim/src/bios_area.h"
#include "menus/menu_routines.h"
#include "pages/bmc_tab_page.h"
#include "pages/control_page.h"
#include "pages/extend_func_page.h"
#include "pages/miscellaneous_page.h"
#include "pages/operation_page.h"
#include "settings_fixture.h"

using namespace settings_test;
using Opn = CQm3BmcOpnPage;
using Misc = CQm3BmcMiscellaneousPage;
using Ext = CQm3BmcExtendFuncPage;

namespace {

// Uses QAbstractButton::click, so the button's own clicked handlers run as they would for a user;
// disabled buttons ignore the click.
void click(CPageBase& page, int id)
{
    page.item<QAbstractButton>(id)->click();
}

// Sets the text with setText, which emits textChanged but not textEdited; handlers that refill
// follower fields, such as the derived media ports, react to it.
void type(CPageBase& page, int id, const QString& text)
{
    page.item<QLineEdit>(id)->setText(text);
}

// Reads a field that may be either a line edit or a label: when the QLineEdit lookup yields null,
// the same id is read as a QLabel.
QString text(CPageBase& page, int id)
{
    if (auto* edit = page.item<QLineEdit>(id)) {
        return edit->text();
    }
    return page.item<QLabel>(id)->text();
}

bool checked(CPageBase& page, int id)
{
    return page.item<QAbstractButton>(id)->isChecked();
}

bool enabled(CPageBase& page, int id)
{
    return page.item<QWidget>(id)->isEnabled();
}

// Walks the sheet's pages in order and returns the first one that qobject_cast accepts as Page,
// with its position in the optional index; null when no page of that class is present.
template <class Page> Page* pageOf(CQmBmcTabPage& sheet, int* index = nullptr)
{
    for (size_t i = 0; i < sheet.pages().size(); ++i) {
        if (auto* page = qobject_cast<Page*>(sheet.pages()[i])) {
            if (index != nullptr) {
                *index = static_cast<int>(i);
            }
            return page;
        }
    }
    return nullptr;
}

// Shows the page of that class in the sheet (leaving the one in front).
template <class Page> Page* showPage(CQmBmcTabPage& sheet)
{
    int index = -1;
    Page* page = pageOf<Page>(sheet, &index);
    // Yields null when the class is absent or when setActivePage reports failure; the modal
    // drivers then return -1 so the run ends without applying anything.
    return page != nullptr && sheet.setActivePage(index) ? page : nullptr;
}

// Replaces a member of a section document the BMC holds.
void setMember(sim::Bmc& bmc, uint8_t section, const QStringList& path, const QJsonValue& value)
{
    // Parses the whole section document, rebuilds the path with put, and writes the result back
    // with setDocument; QJsonObject is a value type, so each level must be copied, changed and
    // stored back into its parent.
    QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(section))).object();
    // std::function gives the lambda a name so it can call itself; path needs at least one key,
    // since path[depth] is read before any size check.
    std::function<QJsonObject(QJsonObject, int)> put = [&](QJsonObject object, int depth) {
        // Example with path {"A", "B", "C"}: put(root, 0) calls put(root["A"], 1), which calls
        // put(A["B"], 2); there the last key "C" takes the value, and each level is returned and
        // stored back under its key. A missing level becomes an empty object through toObject().
        if (depth + 1 == path.size()) {
            object[path[depth]] = value;
        } else {
            object[path[depth]] = put(object[path[depth]].toObject(), depth + 1);
        }
        return object;
    };
    // The document is stored as re-serialised JSON text, so any formatting the simulator held is
    // not kept, only the content.
    bmc.setDocument(section, QJsonDocument(put(root, 0)).toJson().toStdString());
}

// A member of a section document the BMC holds, as JSON text.
QString member(sim::Bmc& bmc, uint8_t section, const QStringList& path)
{
    // Descends one key at a time; a missing key gives an undefined value, and toObject() on
    // anything but an object gives an empty one, so later steps stay undefined.
    QJsonValue value = QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(section))).object();
    for (const QString& key : path) {
        value = value.toObject()[key];
    }
    // Strings come back as-is and booleans as "true"/"false"; every other value goes through
    // toInteger, so a missing member or a non-integral number reads as "0", which cannot be told
    // apart from a stored 0.
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::number(value.toInteger());
}

void setBiosByte(sim::Bmc& bmc, int block, int offset, uint8_t value)
{
    // Writes one raw byte of the simulated BIOS area inside the module-state callback; block and
    // offset are used as array indexes without range checks.
    bmc.withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
        state.ext<sim::BiosArea>().blocks[block][offset] = value;
    });
}

// Section numbers handed to bmc.document and setDocument; the paths used with them show which root
// each one holds (BASICCONFIG, OPERATIONCONFIG, EXTENDEDCONFIG_CURRENT/NEXT).
constexpr uint8_t kBasic = 0;
constexpr uint8_t kOperation = 4;
constexpr uint8_t kExtension = 80;

}  // namespace

// What a row of the miscellaneous checks sets before leaving the page.
struct MiscEntry {
    // The radio button to click for AC-LINK, not a stored value; miscChecks maps Stay Off, Last
    // State and Power On to flags[4] values 0, 1 and 2.
    int acLink = Misc::IDC_LAST_STATE;
    // The state wanted for the Random check box; miscChecks clicks it only when the page shows the
    // other state, because each click toggles it.
    bool random = false;
    // The delay and key defaults equal what readSettings gives the standard server, so the "as
    // read" row changes nothing but the radios it clicks.
    QString delay = QStringLiteral("45");
    // Chooses between the management Enable and Disable radios; with Disable the key field is not
    // checked and the read key is kept.
    bool orvis = true;
    QString key = QStringLiteral("agentpass");
};
// Registers the struct with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(MiscEntry)

class OperationPagesTest : public QObject {
    Q_OBJECT
private slots:
    void operationPageShowsTheRecords();
    // Each *_data slot feeds rows to the slot of the same name without the suffix; QTest runs that
    // slot once per row.
    void operationPorts_data();
    void operationPorts();
    void derivedPortsFollowTheCdDvdPort();
    void operationEditIsWrittenAndReadBack();
    void portTheFieldCannotShowIsKept();
    void controlPage();
    void miscChecks_data();
    void miscChecks();
    void miscRowsAndDefaults();
    // The core keeps the two-module generation an earlier start-up of this
    // process found (a real start-up happens once): the cases of a
    // two-module server come after those of the standard servers.
    void miscChoicesOfEachServer();
    void acLinkAsTheBiosLeavesIt_data();
    void acLinkAsTheBiosLeavesIt();
    void miscValuesTheFieldsCannotShowAreKept();
    void extendedWritesOnlyTheNextStart();
    void extendedSettingsOfEachServer_data();
    void extendedSettingsOfEachServer();
};

void OperationPagesTest::operationPageShowsTheRecords()
{
    Server server("standard");
    server.readSettings();
    Opn page;
    // activate fills the fields from the records that readSettings left in settingsState.
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("System Operation"));
    QVERIFY(checked(page, Opn::IDC_KVM_ENCRYPT_ENABLE));
    QCOMPARE(text(page, Opn::IDC_KVM_PORT), QStringLiteral("5900"));
    QCOMPARE(text(page, Opn::IDC_KVM_PORT_ENC), QStringLiteral("5901"));
    QVERIFY(checked(page, Opn::IDC_CURSOR_SINGLE));
    QVERIFY(checked(page, Opn::IDC_COORDINATE_ABSOLUTE));
    QCOMPARE(page.item<QComboBox>(Opn::IDC_KEYBOARD)->currentText(), QStringLiteral("English(US)"));
    QVERIFY(checked(page, Opn::IDC_MEDIA_ENCRYPT_DISABLE));
    const QStringList media = {text(page, Opn::IDC_CD_PORT),      text(page, Opn::IDC_USB_PORT),
                               text(page, Opn::IDC_FD_PORT),      text(page, Opn::IDC_CD_PORT_ENC),
                               text(page, Opn::IDC_USB_PORT_ENC), text(page, Opn::IDC_FD_PORT_ENC)};
    // The follower ports are the CD/DVD port plus 2 and plus 3: plain 5120 gives USB 5122 and FD
    // 5123, and encrypted 5124 gives 5126 and 5127.
    QCOMPARE(media, (QStringList{"5120", "5122", "5123", "5124", "5126", "5127"}));
    // Only the four follower fields are read-only; they are computed from the CD/DVD ports and
    // cannot be typed into.
    for (int derived : {Opn::IDC_USB_PORT, Opn::IDC_FD_PORT, Opn::IDC_USB_PORT_ENC, Opn::IDC_FD_PORT_ENC}) {
        QVERIFY(page.item<QLineEdit>(derived)->isReadOnly());
    }
}

void OperationPagesTest::operationPorts_data()
{
    QTest::addColumn<QStringList>("ports");  // KVM, KVM encrypted, CD/DVD, CD/DVD encrypted
    QTest::addColumn<int>("field");          // the field refused
    QTest::addColumn<QString>("message");    // empty: accepted
    const QString kvm = "Remote KVM console port must be specified with half-size numeric(1024-65535).";
    const QString media = "Remote Media port must be specified with half-size numeric(1024-65532).";
    const QString conflict =
        "Ports are confliction. Input different port number.(Remote KVM Console, Remote Media).";
    // These are the ports Default Value puts in (as derivedPortsFollowTheCdDvdPort shows), not the
    // ports read from the standard server, so each row has its own starting point.
    QTest::newRow("defaults") << QStringList{"7578", "7582", "5120", "5124"} << 0 << "";
    // Both KVM bounds 1024 and 65535 are accepted. The media ports 1030 and 65528 have followers
    // 1032/1033 and 65530/65531, so none of the eight ports meet.
    QTest::newRow("kvm edges") << QStringList{"1024", "65535", "1030", "65528"} << 0 << "";
    // 65532 is the highest media port, since its FD follower 65535 is the last valid port; 65533
    // is refused in the rows below.
    QTest::newRow("media edges") << QStringList{"7578", "7582", "65532", "1024"} << 0 << "";
    QTest::newRow("kvm below 1024") << QStringList{"1023", "7582", "5120", "5124"} << int(Opn::IDC_KVM_PORT)
                                    << kvm;
    // An empty field gets the same range message as a value out of range; focus goes to the empty
    // encrypted KVM field.
    QTest::newRow("kvm empty") << QStringList{"7578", "", "5120", "5124"} << int(Opn::IDC_KVM_PORT_ENC)
                               << kvm;
    QTest::newRow("kvm over 65535") << QStringList{"7578", "65536", "5120", "5124"}
                                    << int(Opn::IDC_KVM_PORT_ENC) << kvm;
    QTest::newRow("kvm not digits") << QStringList{"75a8", "7582", "5120", "5124"} << int(Opn::IDC_KVM_PORT)
                                    << kvm;
    // A leading plus sign is refused although the text would parse as a number; only plain digits
    // pass.
    QTest::newRow("kvm signed") << QStringList{"+7578", "7582", "5120", "5124"} << int(Opn::IDC_KVM_PORT)
                                << kvm;
    QTest::newRow("cd 65533") << QStringList{"7578", "7582", "65533", "5124"} << int(Opn::IDC_CD_PORT)
                              << media;
    QTest::newRow("cd encrypted below 1024")
        << QStringList{"7578", "7582", "5120", "1023"} << int(Opn::IDC_CD_PORT_ENC) << media;
    QTest::newRow("cd empty") << QStringList{"7578", "7582", "", "5124"} << int(Opn::IDC_CD_PORT) << media;
    QTest::newRow("kvm ports equal") << QStringList{"7578", "7578", "5120", "5124"}
                                     << int(Opn::IDC_KVM_PORT_ENC) << conflict;
    // KVM 5122 meets no typed port but the USB follower of CD/DVD 5120 (5120 + 2); the follower
    // cannot take focus, so the CD/DVD port gets it.
    QTest::newRow("kvm on a usb port")
        << QStringList{"5122", "7582", "5120", "5124"} << int(Opn::IDC_CD_PORT) << conflict;
    QTest::newRow("cd ports equal") << QStringList{"7578", "7582", "5120", "5120"}
                                    << int(Opn::IDC_CD_PORT_ENC) << conflict;
    // The encrypted CD/DVD port 5121 has followers 5123 and 5124, and 5123 is also the plain
    // port's FD follower (5120 + 3).
    QTest::newRow("fd ports meet") << QStringList{"7578", "7582", "5120", "5121"} << int(Opn::IDC_CD_PORT_ENC)
                                   << conflict;
    QTest::newRow("encrypted cd on the fd port")
        << QStringList{"7578", "7582", "5120", "5123"} << int(Opn::IDC_CD_PORT_ENC) << conflict;
}

void OperationPagesTest::operationPorts()
{
    QFETCH(QStringList, ports);
    QFETCH(int, field);
    QFETCH(QString, message);
    Server server("standard");
    server.readSettings();
    // A copy taken before any edit, so a refused row can be compared byte for byte with the
    // records afterwards.
    const OperationBuffers before = settingsState().operation;
    Opn page;
    page.activate();
    const int fields[] = {Opn::IDC_KVM_PORT, Opn::IDC_KVM_PORT_ENC, Opn::IDC_CD_PORT, Opn::IDC_CD_PORT_ENC};
    for (int i = 0; i < 4; ++i) {
        type(page, fields[i], ports[i]);
    }
    // Every row also turns KVM encryption off, so accepted rows must store that choice (flags[0]
    // == 1) and refused rows must store nothing, not even this.
    click(page, Opn::IDC_KVM_ENCRYPT_DISABLE);
    if (message.isEmpty()) {
        // The joined message texts become the failure text, so a row refused by mistake shows why.
        QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
        QVERIFY(server.env.messages.shown.empty());
        const OperationBuffers& after = settingsState().operation;
        QCOMPARE((QStringList{after.kvm.port, after.kvm.encryptedPort, after.media.port,
                              after.media.encryptedPort}),
                 ports);
        QCOMPARE(after.kvm.flags[0], 1);
        return;
    }
    // A refused page shows exactly one warning, then moves focus to the field the row names.
    QVERIFY(!page.deactivate());
    QCOMPARE(server.env.messages.texts(), QStringList{message});
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    QCOMPARE(server.env.messages.shown.front().caption, QStringLiteral("Corvane"));
    QCOMPARE(page.focusWidget(), page.item<QWidget>(field));
    // Nothing was stored, the encryption choice neither.
    QCOMPARE(std::memcmp(&before, &settingsState().operation, sizeof(before)), 0);
}

void OperationPagesTest::derivedPortsFollowTheCdDvdPort()
{
    Server server("standard");
    server.readSettings();
    Opn page;
    page.activate();
    struct Case {
        const char* typed;
        const char* usb;
        const char* fd;
    };
    // Each typed encrypted CD/DVD port gives followers of +2 and +3, e.g. 6000 gives 6002 and
    // 6003. A port outside 1024-65532, one that is not digits, or an empty one empties both
    // followers. The last case shows the followers come back once the port is valid again.
    const Case cases[] = {
        {"6000", "6002", "6003"}, {"65532", "65534", "65535"},
        {"65533", "", ""},        {"1023", "", ""},
        {"60a0", "", ""},         {"", "", ""},
        {"1024", "1026", "1027"},
    };
    for (const Case& c : cases) {
        type(page, Opn::IDC_CD_PORT_ENC, c.typed);
        QCOMPARE(text(page, Opn::IDC_USB_PORT_ENC), QString(c.usb));
        QCOMPARE(text(page, Opn::IDC_FD_PORT_ENC), QString(c.fd));
    }
    // The plain ports are untouched by the encrypted one.
    QCOMPARE(text(page, Opn::IDC_USB_PORT), QStringLiteral("5122"));

    // Default Value: the ports with the ports that follow them.
    page.defaultValues();
    const QStringList ports = {text(page, Opn::IDC_KVM_PORT),     text(page, Opn::IDC_KVM_PORT_ENC),
                               text(page, Opn::IDC_CD_PORT),      text(page, Opn::IDC_USB_PORT),
                               text(page, Opn::IDC_FD_PORT),      text(page, Opn::IDC_CD_PORT_ENC),
                               text(page, Opn::IDC_USB_PORT_ENC), text(page, Opn::IDC_FD_PORT_ENC)};
    QCOMPARE(ports, (QStringList{"7578", "7582", "5120", "5122", "5123", "5124", "5126", "5127"}));
}

void OperationPagesTest::operationEditIsWrittenAndReadBack()
{
    Server server("standard");
    // The driver runs when the settings sheet is shown modally. It brings the operation page to
    // the front, edits it like a user, presses Apply and returns the sheet's result.
    server.env.modals.drivers["CQmBmcTabPage"] = [](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        Opn* page = showPage<Opn>(sheet);
        if (page == nullptr) {
            return -1;
        }
        page->item<QLineEdit>(Opn::IDC_KVM_PORT)->setText("7000");
        page->item<QRadioButton>(Opn::IDC_KVM_ENCRYPT_DISABLE)->click();
        page->item<QRadioButton>(Opn::IDC_CURSOR_DUAL)->click();
        page->item<QRadioButton>(Opn::IDC_COORDINATE_RELATIVE)->click();
        // Combo index 3 is the entry written as KBTYPE "DE" and read back as "German(DE)".
        page->item<QComboBox>(Opn::IDC_KEYBOARD)->setCurrentIndex(3);
        page->item<QRadioButton>(Opn::IDC_MEDIA_ENCRYPT_ENABLE)->click();
        page->item<QLineEdit>(Opn::IDC_CD_PORT)->setText("6000");
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    menus::runSettings(nullptr, T(5369));
    // The only message in the whole run is the confirmation that Apply asks for.
    QCOMPARE(server.env.messages.texts(), QStringList{"Apply Configuration?"});
    sim::Bmc& bmc = server.bmc();
    const QStringList kvm = {"OPERATIONCONFIG", "REMOTEKVM"};
    const QStringList media = {"OPERATIONCONFIG", "REMOTEMEDIA"};
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"PORT"}), QStringLiteral("7000"));
    // The encrypted KVM port was not edited and keeps the read value.
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"PORTENC"}), QStringLiteral("5901"));
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"ENCRYPT"}), QStringLiteral("false"));
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"CURSORMODE"}), QStringLiteral("DOUBLE"));
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"COORDINATEMODE"}), QStringLiteral("RELATIVE"));
    QCOMPARE(member(bmc, kOperation, kvm + QStringList{"KBTYPE"}), QStringLiteral("DE"));
    QCOMPARE(member(bmc, kOperation, media + QStringList{"ENCRYPT"}), QStringLiteral("true"));
    QCOMPARE(member(bmc, kOperation, media + QStringList{"PORT"}), QStringLiteral("6000"));

    // The next "Set Corvane" shows what was written.
    QStringList shown;
    // The second driver only records what the page shows and cancels, so this pass writes nothing.
    server.env.modals.drivers["CQmBmcTabPage"] = [&shown](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        if (Opn* page = showPage<Opn>(sheet)) {
            shown =
                QStringList{page->item<QLineEdit>(Opn::IDC_KVM_PORT)->text(),
                            page->item<QLineEdit>(Opn::IDC_USB_PORT)->text(),
                            page->item<QComboBox>(Opn::IDC_KEYBOARD)->currentText(),
                            page->item<QRadioButton>(Opn::IDC_CURSOR_DUAL)->isChecked() ? "dual" : "single"};
        }
        return IDCANCEL;
    };
    menus::runSettings(nullptr, T(5369));
    // The USB port 6002 was never written directly; it is the follower of the CD/DVD port 6000
    // written in the first pass.
    QCOMPARE(shown, (QStringList{"7000", "6002", "German(DE)", "dual"}));
}

void OperationPagesTest::portTheFieldCannotShowIsKept()
{
    // A port of six digits does not fit the page's field: it is shown empty,
    // the page may be left so, and the BMC keeps its port.
    Server server("standard");
    // The BMC documents are changed before readSettings, so the page opens on values of six
    // digits.
    setMember(server.bmc(), kOperation, {"OPERATIONCONFIG", "REMOTEKVM", "PORTENC"}, 123456);
    setMember(server.bmc(), kOperation, {"OPERATIONCONFIG", "REMOTEMEDIA", "PORT"}, 100000);
    server.readSettings();
    Opn page;
    page.activate();
    QCOMPARE(text(page, Opn::IDC_KVM_PORT_ENC), QString());
    QCOMPARE(text(page, Opn::IDC_CD_PORT), QString());
    // The USB follower is empty too, because the CD/DVD port it is computed from is empty.
    QCOMPARE(text(page, Opn::IDC_USB_PORT), QString());
    type(page, Opn::IDC_KVM_PORT, "7000");
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    // Both write routines run through coreJobs; -1 stands for a failed KVM write, and the media
    // write is skipped then.
    const int32_t written = coreJobs().call([] {
        const OperationBuffers& records = settingsState().operation;
        return set_bmcOprtKvm(&records.kvm, 0) == 0 ? set_bmcOprtMdia(&records.media) : -1;
    });
    QCOMPARE(written, 0);
    // Only the typed KVM port changes; the two ports the page showed empty go back to the BMC as
    // they were.
    QCOMPARE(member(server.bmc(), kOperation, {"OPERATIONCONFIG", "REMOTEKVM", "PORT"}),
             QStringLiteral("7000"));
    QCOMPARE(member(server.bmc(), kOperation, {"OPERATIONCONFIG", "REMOTEKVM", "PORTENC"}),
             QStringLiteral("123456"));
    QCOMPARE(member(server.bmc(), kOperation, {"OPERATIONCONFIG", "REMOTEMEDIA", "PORT"}),
             QStringLiteral("100000"));

    // Emptied again after typing, the field still leaves the BMC its port;
    // a port that was shown cannot be left empty.
    Opn again;
    // A fresh page reads the records again. Typing into a field that opened empty and clearing it
    // once more is still accepted, so the stored six-digit port stays.
    again.activate();
    type(again, Opn::IDC_CD_PORT, "5");
    type(again, Opn::IDC_CD_PORT, "");
    QVERIFY(again.deactivate());
    Opn cleared;
    cleared.activate();
    // The KVM port was shown (7000 after the write above), so emptying it is refused like any
    // empty port.
    type(cleared, Opn::IDC_KVM_PORT, "");
    QVERIFY(!cleared.deactivate());
}

void OperationPagesTest::controlPage()
{
    using Ctrl = CQm3BmcControlPage;
    Server server("standard");
    server.readSettings();
    QCOMPARE(settingsState().ctrlStatus, 0);
    // Set before activate so the combo opens on that device rather than on the value read.
    settingsState().bootDevice = CORVANE_BOOT_REMOTE_CD_DVD;
    Ctrl page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("Control"));
    auto* devices = page.item<QComboBox>(Ctrl::IDC_BOOT_DEVICE);
    QStringList items;
    for (int i = 0; i < devices->count(); ++i) {
        items << devices->itemText(i);
    }
    // The combo's item order matches the stored values: the combo index is the bootDevice value,
    // as the PXE choice and the Remote CD/DVD display show.
    QCOMPARE(items, (QStringList{"No Change", "PXE", "HDD", "CD/DVD", "Remote FD", "Remote CD/DVD",
                                 "Remote USB Memory", "FD"}));
    QCOMPARE(devices->currentText(), QStringLiteral("Remote CD/DVD"));
    devices->setCurrentIndex(CORVANE_BOOT_PXE);
    QVERIFY(page.deactivate());
    QCOMPARE(settingsState().bootDevice, CORVANE_BOOT_PXE);
    page.defaultValues();
    QCOMPARE(devices->currentText(), QStringLiteral("No Change"));

    // An index the list does not name shows no choice and stays.
    settingsState().bootDevice = 9;
    Ctrl unknown;
    unknown.activate();
    QCOMPARE(unknown.item<QComboBox>(Ctrl::IDC_BOOT_DEVICE)->currentIndex(), -1);
    QVERIFY(unknown.deactivate());
    QCOMPARE(settingsState().bootDevice, 9);
}

void OperationPagesTest::acLinkAsTheBiosLeavesIt_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("bios");         // 1 standby power saving on, 0 off, -1 unreadable
    QTest::addColumn<int>("standbyFlag");  // the record's BIOS state
    QTest::addColumn<bool>("free");        // the radios can be changed
    QTest::addColumn<int>("shown");        // the radio chosen
    QTest::addColumn<QString>("message");  // shown on opening
    const QString fixed = "AC-LINK configuration is fixed to 'Power On' because the System BIOS's 'Standby "
                          "Power Save' configuration is set to enable.";
    const QString unknown = "Cannot modify AC-LINK configuration because of the failure to get System BIOS "
                            "configuration. Please reboot this system to try again.";
    // With the saving on, the record's BIOS state reads 0 and the radios are locked on Power On
    // with a warning. With the BIOS area unreadable it reads -1 and the radios lock on Last State.
    QTest::newRow("saving enabled") << "standard" << 1 << 0 << false << int(Misc::IDC_POWER_ON) << fixed;
    QTest::newRow("saving disabled") << "standard" << 0 << 1 << true << int(Misc::IDC_LAST_STATE) << "";
    QTest::newRow("bios unreadable") << "standard" << -1 << -1 << false << int(Misc::IDC_LAST_STATE)
                                     << unknown;
    // Servers without the BIOS setting (-2) keep the choice free.
    QTest::newRow("two-module server") << "dyad" << 0 << -2 << true << int(Misc::IDC_LAST_STATE) << "";
    // Rows with bios 0 leave the simulated BIOS area as the simulator starts it.
    QTest::newRow("no standby saving") << "standard2" << 0 << -2 << true << int(Misc::IDC_LAST_STATE) << "";
}

void OperationPagesTest::acLinkAsTheBiosLeavesIt()
{
    QFETCH(QString, profile);
    QFETCH(int, bios);
    QFETCH(int, standbyFlag);
    QFETCH(bool, free);
    QFETCH(int, shown);
    QFETCH(QString, message);
    Server server(profile.toStdString());
    server.checkModules();
    // For bios 1 the byte at block 1, offset 10 is set to 0x01; for -1 the first byte of block 0
    // is cleared; for 0 nothing is written.
    if (bios == 1) {
        setBiosByte(server.bmc(), 1, 10, 0x01);
    } else if (bios == -1) {
        setBiosByte(server.bmc(), 0, 0, 0x00);  // the settings area's signature gone
    }
    server.readSettings();
    // The miscellaneous read itself succeeds in every row; an unreadable BIOS shows only in
    // flags[7].
    QCOMPARE(settingsState().miscStatus, 0);
    QCOMPARE(settingsState().misc.flags[7], standbyFlag);
    // The AC-LINK value as read, kept so a locked page can be checked not to change it.
    const int32_t acLinkRead = settingsState().misc.flags[4];

    Misc page;
    page.activate();
    QCOMPARE(server.env.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    }
    QVERIFY(checked(page, shown));
    // The three radios and their label are enabled together or disabled together, as the row's
    // free column says.
    for (int radio : {Misc::IDC_STAY_OFF, Misc::IDC_LAST_STATE, Misc::IDC_POWER_ON, Misc::IDC_ACLINK_LABEL}) {
        QCOMPARE(enabled(page, radio), free);
    }
    // The delay follows what is shown ("Last State" and "Power On" both
    // take one).
    QVERIFY(enabled(page, Misc::IDC_DELAY) || checked(page, Misc::IDC_RANDOM));

    // Only a free page takes a click; a locked one must store the AC-LINK value as read, even when
    // it shows Power On.
    if (free) {
        click(page, Misc::IDC_POWER_ON);
    }
    QVERIFY(page.deactivate());
    // Power On is stored as 2; a locked page keeps acLinkRead.
    QCOMPARE(settingsState().misc.flags[4], free ? 2 : acLinkRead);
}

void OperationPagesTest::miscChecks_data()
{
    QTest::addColumn<MiscEntry>("entry");
    QTest::addColumn<int>("field");        // the field refused
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString delay = "Delay Time Period must be specified with half-size numeric characters.(30-600)";
    const QString key = "Authentication Key must be specified with half-size alphanumeric characters.";
    // Builds a MiscEntry from the defaults and applies one row's change to it, so each row states
    // only what it differs in.
    const auto entry = [](auto change) {
        MiscEntry made;
        change(made);
        return made;
    };
    QTest::newRow("as read") << MiscEntry{} << 0 << "";
    QTest::newRow("delay minimum") << entry([](MiscEntry& e) { e.delay = "30"; }) << 0 << "";
    QTest::newRow("delay 600") << entry([](MiscEntry& e) { e.delay = "600"; }) << 0 << "";
    QTest::newRow("delay below minimum")
        << entry([](MiscEntry& e) { e.delay = "29"; }) << int(Misc::IDC_DELAY) << delay;
    QTest::newRow("delay over 600") << entry([](MiscEntry& e) { e.delay = "601"; }) << int(Misc::IDC_DELAY)
                                    << delay;
    QTest::newRow("delay empty") << entry([](MiscEntry& e) { e.delay = ""; }) << int(Misc::IDC_DELAY)
                                 << delay;
    QTest::newRow("delay not digits")
        << entry([](MiscEntry& e) { e.delay = "4a"; }) << int(Misc::IDC_DELAY) << delay;
    // With Power On the delay is checked as with Last State, so "0" is refused.
    QTest::newRow("power on checks the delay") << entry([](MiscEntry& e) {
        e.acLink = Misc::IDC_POWER_ON;
        e.delay = "0";
    }) << int(Misc::IDC_DELAY) << delay;
    // Stay Off disables the delay, so "abc" is not checked and the read delay is stored.
    QTest::newRow("stay off leaves the delay") << entry([](MiscEntry& e) {
        e.acLink = Misc::IDC_STAY_OFF;
        e.delay = "abc";
    }) << 0 << "";
    QTest::newRow("random leaves the delay") << entry([](MiscEntry& e) {
        e.random = true;
        e.delay = "";
    }) << 0 << "";
    QTest::newRow("key empty") << entry([](MiscEntry& e) { e.key = ""; }) << int(Misc::IDC_KEY) << key;
    QTest::newRow("key with a blank")
        << entry([](MiscEntry& e) { e.key = "agent pass"; }) << int(Misc::IDC_KEY) << key;
    // A non-ASCII letter is refused; the key takes only half-size alphanumerics, with no blanks.
    QTest::newRow("key not ascii") << entry([](MiscEntry& e) { e.key = "agentpäss"; }) << int(Misc::IDC_KEY)
                                   << key;
    // A key of 16 characters is accepted.
    QTest::newRow("key of 16") << entry([](MiscEntry& e) { e.key = "Abcdefghij012345"; }) << 0 << "";
    // Both fields are wrong but only the delay message shows, so the delay is checked before the
    // key.
    QTest::newRow("delay before key") << entry([](MiscEntry& e) {
        e.delay = "1";
        e.key = "";
    }) << int(Misc::IDC_DELAY) << delay;
    // With management off the key field is not checked, so text that would be refused passes.
    QTest::newRow("management off leaves the key") << entry([](MiscEntry& e) {
        e.orvis = false;
        e.key = "not a key!";
    }) << 0 << "";
}

void OperationPagesTest::miscChecks()
{
    QFETCH(MiscEntry, entry);
    QFETCH(int, field);
    QFETCH(QString, message);
    Server server("standard");
    server.readSettings();
    const MiscRecord before = settingsState().misc;
    Misc page;
    page.activate();
    click(page, entry.acLink);
    // Clicking toggles the check box, so it is clicked only when its state differs from the one
    // wanted.
    if (entry.random != checked(page, Misc::IDC_RANDOM)) {
        click(page, Misc::IDC_RANDOM);
    }
    type(page, Misc::IDC_DELAY, entry.delay);
    click(page, entry.orvis ? Misc::IDC_ORVIS_ENABLE : Misc::IDC_ORVIS_DISABLE);
    type(page, Misc::IDC_KEY, entry.key);
    click(page, Misc::IDC_PEF_DISABLE);

    if (!message.isEmpty()) {
        QVERIFY(!page.deactivate());
        QCOMPARE(server.env.messages.texts(), QStringList{message});
        QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
        QCOMPARE(page.focusWidget(), page.item<QWidget>(field));
        // A refused page leaves the miscellaneous record byte for byte as read.
        QCOMPARE(std::memcmp(&before, &settingsState().misc, sizeof(before)), 0);
        return;
    }
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    const MiscRecord& after = settingsState().misc;
    QCOMPARE(after.flags[0], 1);
    QCOMPARE(after.flags[1], entry.orvis ? 0 : 1);
    // Stay Off stores 0, Power On 2 and Last State 1.
    QCOMPARE(after.flags[4], entry.acLink == Misc::IDC_STAY_OFF   ? 0
                             : entry.acLink == Misc::IDC_POWER_ON ? 2
                                                                  : 1);
    // Random checked stores 0; unchecked stores 1.
    QCOMPARE(after.flags[5], entry.random ? 0 : 1);
    // A field left unchecked keeps what was read unless it holds an
    // acceptable value.
    const bool delayTaken = entry.acLink != Misc::IDC_STAY_OFF && !entry.random;
    QCOMPARE(QString::fromLatin1(after.delayTime), delayTaken ? entry.delay : QStringLiteral("45"));
    // The key is stored only with management enabled; otherwise the read key is kept.
    QCOMPARE(QString::fromLatin1(after.password), entry.orvis ? entry.key : QStringLiteral("agentpass"));
}

void OperationPagesTest::miscRowsAndDefaults()
{
    Server server("standard");
    server.readSettings();
    Misc page;
    page.activate();
    QCOMPARE(page.caption(), QStringLiteral("Miscellaneous"));
    QCOMPARE(text(page, Misc::IDC_DELAY_RANGE), QStringLiteral("(30 - 600)"));
    QCOMPARE(text(page, Misc::IDC_DELAY), QStringLiteral("45"));
    QCOMPARE(page.item<QLineEdit>(Misc::IDC_KEY)->echoMode(), QLineEdit::Password);
    QVERIFY(checked(page, Misc::IDC_SEL_STOP));
    QVERIFY(checked(page, Misc::IDC_PEF_ENABLE));
    QVERIFY(checked(page, Misc::IDC_ORVIS_ENABLE));
    QVERIFY(checked(page, Misc::IDC_REDIRECTION_DISABLE));

    // "Stay Off": no delay at all; "Random": no delay time.
    click(page, Misc::IDC_STAY_OFF);
    // Stay Off disables Random as well as the delay field and its label.
    QVERIFY(!enabled(page, Misc::IDC_RANDOM));
    QVERIFY(!enabled(page, Misc::IDC_DELAY));
    QVERIFY(!enabled(page, Misc::IDC_DELAY_LABEL));
    click(page, Misc::IDC_LAST_STATE);
    QVERIFY(enabled(page, Misc::IDC_RANDOM));
    QVERIFY(enabled(page, Misc::IDC_DELAY));
    // Random disables the delay field but stays enabled itself; a second click turns the delay
    // back on.
    click(page, Misc::IDC_RANDOM);
    QVERIFY(!enabled(page, Misc::IDC_DELAY));
    QVERIFY(enabled(page, Misc::IDC_RANDOM));
    click(page, Misc::IDC_RANDOM);
    QVERIFY(enabled(page, Misc::IDC_DELAY));

    // The management: its key and redirection.
    click(page, Misc::IDC_ORVIS_DISABLE);
    QVERIFY(!enabled(page, Misc::IDC_KEY));
    QVERIFY(!enabled(page, Misc::IDC_REDIRECTION_ENABLE));
    click(page, Misc::IDC_ORVIS_ENABLE);
    QVERIFY(enabled(page, Misc::IDC_KEY));
    QVERIFY(enabled(page, Misc::IDC_REDIRECTION_DISABLE));

    // Default Value: the smallest delay, the key "holvi", and the server's
    // SEL default.
    click(page, Misc::IDC_SEL_CLEAR);
    page.defaultValues();
    QCOMPARE(text(page, Misc::IDC_DELAY), QStringLiteral("30"));
    QCOMPARE(text(page, Misc::IDC_KEY), QStringLiteral("holvi"));
    QVERIFY(checked(page, Misc::IDC_SEL_STOP));
    QVERIFY(page.deactivate());
    QCOMPARE(QString::fromLatin1(settingsState().misc.password), QStringLiteral("holvi"));
    QCOMPARE(QString::fromLatin1(settingsState().misc.delayTime), QStringLiteral("30"));
    // The key never reaches the program's log.
    QVERIFY(server.env.logText().find("holvi") == std::string::npos);
    QVERIFY(server.env.logText().find("agentpass") == std::string::npos);
}

void OperationPagesTest::miscChoicesOfEachServer()
{
    {
        // A BMC that overwrites now shows that choice on any server.
        Server server("standard");
        // The standard server does not offer Overwrite (see the table below), yet a BMC already
        // set to overwrite makes the page show and check it.
        setMember(server.bmc(), kBasic, {"BASICCONFIG", "SEL", "FULLBEHAVIOR"}, "OVERWRITE");
        server.readSettings();
        Misc page;
        page.activate();
        // show() is needed for the isVisible checks: a widget counts as visible only once its
        // window has been shown.
        page.show();
        QVERIFY(page.item<QWidget>(Misc::IDC_SEL_OVERWRITE)->isVisible());
        QVERIFY(checked(page, Misc::IDC_SEL_OVERWRITE));
        QVERIFY(page.deactivate());
        // The Overwrite choice is stored as 2 in flags[3].
        QCOMPARE(settingsState().misc.flags[3], 2);
    }
    struct Case {
        const char* profile;
        bool overwrite;  // "Overwrite oldest SEL" offered
        bool random;     // "Random" offered
        int selDefault;
    };
    // The two-module server comes last, for the reason given where the slot is declared.
    const Case cases[] = {
        {"standard", false, true, Misc::IDC_SEL_STOP},
        {"standard2", true, false, Misc::IDC_SEL_STOP},
        {"pesca", false, true, Misc::IDC_SEL_STOP},
        {"dyad", true, true, Misc::IDC_SEL_OVERWRITE},
    };
    for (const Case& c : cases) {
        Server server(c.profile);
        server.checkModules();
        server.readSettings();
        Misc page;
        page.activate();
        page.show();
        QVERIFY2(page.item<QWidget>(Misc::IDC_SEL_OVERWRITE)->isVisible() == c.overwrite, c.profile);
        QVERIFY2(page.item<QWidget>(Misc::IDC_RANDOM)->isVisible() == c.random, c.profile);
        // SEL Clear is chosen before Default Value so every row shows the default moving the
        // choice, Stop or Overwrite by server.
        click(page, Misc::IDC_SEL_CLEAR);
        page.defaultValues();
        QVERIFY2(checked(page, c.selDefault), c.profile);
        QVERIFY(page.deactivate());
        // Where Random is not offered, flags[5] holds CORVANE_MISC_NOT_OFFERED instead of 0 or 1.
        if (!c.random) {
            QCOMPARE(settingsState().misc.flags[5], CORVANE_MISC_NOT_OFFERED);
        }
    }
}

void OperationPagesTest::miscValuesTheFieldsCannotShowAreKept()
{
    // A delay of four digits and a key longer than the page takes: the delay
    // shows empty, the key whole; both go back to the BMC as it holds them.
    Server server("standard");
    setMember(server.bmc(), kBasic, {"BASICCONFIG", "POWEROPTION", "DELAYTIME"}, 1000);
    setMember(server.bmc(), kBasic, {"BASICCONFIG", "MANAGEMENT", "PASSWORD"}, "Key0123456789abcdefghijXYZ");
    server.readSettings();
    Misc page;
    page.activate();
    QCOMPARE(text(page, Misc::IDC_DELAY), QString());
    // The 26-character key shows only its first 19 characters, and the four-digit delay shows
    // empty.
    QCOMPARE(text(page, Misc::IDC_KEY), QStringLiteral("Key0123456789abcdef"));
    click(page, Misc::IDC_PEF_DISABLE);
    QVERIFY2(page.deactivate(), qPrintable(server.env.messages.texts().join('|')));
    // Writes the record through set_bmcMisc; fields left as they opened keep the full values the
    // BMC held.
    QCOMPARE(coreJobs().call([] { return set_bmcMisc(&settingsState().misc); }), 0);
    const QStringList power = {"BASICCONFIG", "POWEROPTION"};
    const QStringList management = {"BASICCONFIG", "MANAGEMENT"};
    QCOMPARE(member(server.bmc(), kBasic, power + QStringList{"DELAYTIME"}), QStringLiteral("1000"));
    QCOMPARE(member(server.bmc(), kBasic, management + QStringList{"PASSWORD"}),
             QStringLiteral("Key0123456789abcdefghijXYZ"));

    // A new key still has the page's limit.
    Misc again;
    again.activate();
    // A typed key of 19 characters is refused, although a read key of that length was shown. The
    // delay 60 is typed so the write below also carries a new delay.
    type(again, Misc::IDC_KEY, "Key0123456789abcdeX");
    type(again, Misc::IDC_DELAY, "60");
    QVERIFY(!again.deactivate());
    // The refusal message is the last text recorded.
    QVERIFY(server.env.messages.texts().back().startsWith("Authentication Key must be specified"));
    type(again, Misc::IDC_KEY, "NewKey");
    QVERIFY(again.deactivate());
    QCOMPARE(coreJobs().call([] { return set_bmcMisc(&settingsState().misc); }), 0);
    QCOMPARE(member(server.bmc(), kBasic, management + QStringList{"PASSWORD"}), QStringLiteral("NewKey"));
    QCOMPARE(member(server.bmc(), kBasic, power + QStringList{"DELAYTIME"}), QStringLiteral("60"));
}

void OperationPagesTest::extendedWritesOnlyTheNextStart()
{
    Server server("pesca");
    // The CURRENT subtree is kept as serialised text to prove later that Apply left it byte for
    // byte unchanged.
    const std::string currentBefore = [&] {
        const QJsonObject root =
            QJsonDocument::fromJson(QByteArray::fromStdString(server.bmc().document(kExtension))).object();
        return QJsonDocument(root["EXTENDEDCONFIG_CURRENT"].toObject()).toJson().toStdString();
    }();
    server.env.modals.drivers["CQmBmcTabPage"] = [](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        Ext* page = showPage<Ext>(sheet);
        if (page == nullptr) {
            return -1;
        }
        // Current values as the BMC has them.
        const QStringList current = {
            page->item<QLabel>(Ext::currentId(Ext::Bbu))->text(),
            page->item<QLabel>(Ext::currentId(Ext::Degraded))->text(),
            page->item<QLabel>(Ext::currentId(Ext::Removal))->text(),
            page->item<QLabel>(Ext::currentId(Ext::Frb2))->text(),
            page->item<QLabel>(Ext::currentId(Ext::Periodic))->text(),
            page->item<QLabel>(Ext::currentId(Ext::Clock))->text(),
            page->item<QLabel>(Ext::currentId(Ext::SpareMemory))->text(),
            page->item<QLabel>(Ext::currentId(Ext::SparePcie))->text(),
        };
        // The driver logs what it found and returns -1 when the current labels are not the ones
        // the pesca profile starts with.
        if (current !=
            QStringList{"Installed", "Boot", "Enable", "Enable", "Disable", "Clock1", "Static", "Dynamic"}) {
            qWarning() << current;
            return -1;
        }
        page->item<QRadioButton>(Ext::choiceId(Ext::Bbu, 0))->click();        // Not-Installed
        page->item<QRadioButton>(Ext::choiceId(Ext::Degraded, 1))->click();   // Not-Boot
        page->item<QRadioButton>(Ext::choiceId(Ext::Frb2, 1))->click();       // Disable
        page->item<QRadioButton>(Ext::choiceId(Ext::Periodic, 0))->click();   // Enable
        page->item<QRadioButton>(Ext::choiceId(Ext::Clock, 1))->click();      // Clock2
        page->item<QRadioButton>(Ext::choiceId(Ext::SparePcie, 0))->click();  // Static
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    menus::runSettings(nullptr, T(5369));
    // The data-setting dialog is shown before and after the sheet.
    QCOMPARE(server.env.modals.shown,
             (std::vector<std::string>{"CQm3BmcDataSettingDlg", "CQmBmcTabPage", "CQm3BmcDataSettingDlg"}));
    sim::Bmc& bmc = server.bmc();
    const auto next = [&bmc](const char* key) {
        return member(bmc, kExtension, {"EXTENDEDCONFIG_NEXT", key});
    };
    // Choice index and stored value are not the same thing. Bbu choice 0 stores 0, Degraded choice
    // 1 stores 0, Periodic choice 0 stores 1, Clock choice 1 stores 1. Removal and SpareMemory
    // were not clicked and store 1 and 0.
    QCOMPARE(next("BATTERYBACKUPUNITONPCI"), QStringLiteral("0"));
    QCOMPARE(next("DEGRADEDSERVERBOOTPOLICY"), QStringLiteral("0"));
    QCOMPARE(next("FAILINGUNITREMOVALMODE"), QStringLiteral("1"));
    QCOMPARE(next("FRB2MONITORING"), QStringLiteral("0"));
    QCOMPARE(next("PERIODICDIAGNOSIS"), QStringLiteral("1"));
    QCOMPARE(next("MASTERCLKSELLECTION"), QStringLiteral("1"));
    QCOMPARE(next("SPAREMEMORYCONFIGMODE"), QStringLiteral("0"));
    QCOMPARE(next("SPAREPCIECONFIGMODE"), QStringLiteral("0"));
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(bmc.document(kExtension))).object();
    // Only EXTENDEDCONFIG_NEXT was written; the current values are identical to those taken before
    // the run.
    QCOMPARE(QJsonDocument(root["EXTENDEDCONFIG_CURRENT"].toObject()).toJson().toStdString(), currentBefore);

    // Read back: the current values unchanged, the next ones as written.
    server.readSettings();
    Ext page;
    page.activate();
    QCOMPARE(page.item<QLabel>(Ext::currentId(Ext::Bbu))->text(), QStringLiteral("Installed"));
    QCOMPARE(page.item<QLabel>(Ext::currentId(Ext::Degraded))->text(), QStringLiteral("Boot"));
    QVERIFY(checked(page, Ext::choiceId(Ext::Bbu, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Degraded, 1)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Removal, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Frb2, 1)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Periodic, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Clock, 1)));
    QVERIFY(checked(page, Ext::choiceId(Ext::SparePcie, 0)));

    // Default Value: the BMC's defaults for the next start.
    page.defaultValues();
    QVERIFY(checked(page, Ext::choiceId(Ext::Bbu, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Degraded, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Periodic, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::Clock, 0)));
    QVERIFY(checked(page, Ext::choiceId(Ext::SparePcie, 0)));
    QVERIFY(page.deactivate());
    // The diagnostics entry for the next start becomes 0 after Default Value; the current one
    // stays 1.
    QCOMPARE(settingsState().extended.diagnostics[CORVANE_EXT_NEXT], 0);
    QCOMPARE(settingsState().extended.diagnostics[CORVANE_EXT_CURRENT], 1);
}

void OperationPagesTest::extendedSettingsOfEachServer_data()
{
    QTest::addColumn<QString>("productId");
    QTest::addColumn<bool>("pescaDevice");
    QTest::addColumn<QList<int>>("hidden");
    // The product id and the device flag together decide which settings the page hides; the plain
    // pesca product hides none.
    QTest::newRow("pesca") << "0700" << false << QList<int>{};
    QTest::newRow("pesca device") << "0700" << true << QList<int>{Ext::SpareMemory, Ext::SparePcie};
    QTest::newRow("d series") << "0748" << false << QList<int>{Ext::Bbu, Ext::SpareMemory};
    QTest::newRow("2d series device")
        << "071B" << true << QList<int>{Ext::Bbu, Ext::SpareMemory, Ext::SparePcie};
}

void OperationPagesTest::extendedSettingsOfEachServer()
{
    QFETCH(QString, productId);
    QFETCH(bool, pescaDevice);
    QFETCH(QList<int>, hidden);
    Server server("pesca", productId.toStdString());
    // Set before readSettings so the read and the page both see the device flag.
    appFlags().pescaDevice = pescaDevice ? 1 : 0;
    server.readSettings();
    QCOMPARE(settingsState().extStatus, 0);
    // A value the page has no word for: shown as its number, kept as read.
    settingsState().extended.config[CORVANE_EXT_CURRENT][0] = 7;
    settingsState().extended.config[CORVANE_EXT_NEXT][0] = 7;
    const ExtendedBuffers before = settingsState().extended;
    Ext page;
    page.activate();
    page.show();
    QCOMPARE(page.caption(), QStringLiteral("Extended Functionality"));
    // For each setting, the page's visibility and carries() must both follow the row's hidden
    // list.
    for (int setting = 0; setting < Ext::SettingCount; ++setting) {
        const bool shown = !hidden.contains(setting);
        QVERIFY2(page.item<QWidget>(Ext::currentId(Ext::Setting(setting)))->isVisible() == shown,
                 qPrintable(QString::number(setting)));
        QCOMPARE(page.carries(Ext::Setting(setting)), shown);
        if (shown && setting != Ext::Clock) {
            // Every shown setting gets the other choice for the next start.
            const int next = checked(page, Ext::choiceId(Ext::Setting(setting), 0)) ? 1 : 0;
            click(page, Ext::choiceId(Ext::Setting(setting), next));
        }
    }
    // The cooling group is shown exactly when Bbu is shown; otherwise the current-value heading of
    // the fault group is shown.
    const bool cooling = !hidden.contains(Ext::Bbu);
    QCOMPARE(page.item<QGroupBox>(Ext::IDC_COOLING_GROUP)->isVisible(), cooling);
    QCOMPARE(page.item<QWidget>(Ext::IDC_FAULT_HEADING_CURRENT)->isVisible(), !cooling);
    QCOMPARE(page.item<QLabel>(Ext::currentId(Ext::Clock))->text(), QStringLiteral("7"));
    QVERIFY(!checked(page, Ext::choiceId(Ext::Clock, 0)) && !checked(page, Ext::choiceId(Ext::Clock, 1)));

    QVERIFY(page.deactivate());
    const ExtendedBuffers& after = settingsState().extended;
    // Neither Clock radio was chosen, so the next-start Clock value is stored as read.
    QCOMPARE(after.config[CORVANE_EXT_NEXT][0], 7);
    // Each next-start entry changes exactly when its setting was shown and flipped: cooling with
    // Bbu, config[1] with SpareMemory and config[2] with SparePcie.
    QCOMPARE(after.cooling[CORVANE_EXT_NEXT] != before.cooling[CORVANE_EXT_NEXT], cooling);
    QCOMPARE(after.config[CORVANE_EXT_NEXT][1] != before.config[CORVANE_EXT_NEXT][1],
             !hidden.contains(Ext::SpareMemory));
    QCOMPARE(after.config[CORVANE_EXT_NEXT][2] != before.config[CORVANE_EXT_NEXT][2],
             !hidden.contains(Ext::SparePcie));
    // fault[NEXT][0] changes in every row.
    QVERIFY(after.fault[CORVANE_EXT_NEXT][0] != before.fault[CORVANE_EXT_NEXT][0]);
    // The values in force and the defaults are never touched.
    QCOMPARE(std::memcmp(after.fault[CORVANE_EXT_CURRENT], before.fault[CORVANE_EXT_CURRENT],
                         sizeof(before.fault[0])),
             0);
    QCOMPARE(std::memcmp(after.config[CORVANE_EXT_DEFAULT], before.config[CORVANE_EXT_DEFAULT],
                         sizeof(before.config[0])),
             0);
}

// Registers the test class with the test runner; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
REGISTER_APP_TEST(OperationPagesTest);
#include "operation_pages_test.moc"
