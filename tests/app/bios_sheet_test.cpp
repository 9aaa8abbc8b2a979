// The BIOS settings sheet against the simulated BMC's settings area: the two
// columns, the checks before anything is written, the write under the area's
// lock (held by another writer, a write failing half-way, the sheet closed
// while the write runs), a value changed and read back, "Default Value", and
// the main menus' buttons opening it.
#include <future>
#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../sim/src/bios_area.h"
#include "app_fixture.h"
#include "corvane/identity.h"
#include "dialogs/bios_tab_page.h"
#include "menus/main_menu_dlg.h"
#include "menus/pesca_main_menu_dlg.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"

namespace {

using Page = CBiosPage;

// Offsets of the settings area.
constexpr uint8_t kFlags = 2;
constexpr uint8_t kSerialA = 4;
constexpr uint8_t kSerialB = 5;
constexpr uint8_t kConsole1 = 6;
constexpr uint8_t kConsole2 = 7;
constexpr uint8_t kConsole3 = 8;
constexpr uint8_t kPostEnd = 9;
constexpr uint8_t kStandby = 10;

void setByte(sim::Bmc& bmc, uint8_t block, uint8_t offset, uint8_t value)
{
    bmc.withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
        state.ext<sim::BiosArea>().blocks[block][offset] = value;
    });
}

sim::BiosArea area(sim::Bmc& bmc)
{
    sim::BiosArea copy;
    bmc.withModuleState(sim::Module::Default,
                        [&](sim::ModuleState& state) { copy = state.ext<sim::BiosArea>(); });
    return copy;
}

// Writes of block 1 the BMC received, as (offset, value).
std::vector<std::pair<uint8_t, uint8_t>> writes(sim::Bmc& bmc)
{
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const sim::Exchange& exchange : bmc.exchanges()) {
        const std::vector<uint8_t>& r = exchange.request;
        if (r.size() == 5 && r[0] == 0xF8 && r[1] == 0x21) {
            out.emplace_back(r[3], r[4]);
        }
    }
    return out;
}

// A standard BMC whose area differs from block to block:
//   block 0 (now):   port A on 3E8h IRQ 4, port B off; redirection to A,
//                    VT-UTF8, 19200, 8 bits, 1 stop bit, no parity, RTS/CTS,
//                    continue after POST; POST error pause, memory error
//                    boots, CLI setup; standby power saving on;
//   block 1 (next):  port A on 3F8h IRQ 3, port B on 2F8h IRQ 4; no
//                    redirection, PC-ANSI, 115200, 7 bits, 2 stop bits, odd
//                    parity; memory error halts; standby power saving off;
//   block 2 (defaults): port A on 3F8h IRQ 4, port B on 2F8h IRQ 3,
//                    redirection to B, VT-100+, 9600.
sim::Bmc& biosBmc(AppEnvironment& env, const std::string& profile = "standard")
{
    sim::Bmc& bmc = env.simulate(profile);
    initializeCorvane(0);
    const uint8_t blocks[3][11] = {
        // 0 1  2 3  4     5     6     7     8     9     10
        {0x5A, 0, 1, 0, 0x1B, 0x06, 0x49, 0x58, 0x05, 0x07, 0x01},
        {0x5A, 0, 1, 0, 0x03, 0x17, 0x7C, 0xF7, 0x00, 0x01, 0x00},
        {0x5A, 0, 1, 0, 0x13, 0x07, 0x36, 0x58, 0x04, 0x05, 0x01},
    };
    for (uint8_t block = 0; block < 3; ++block) {
        for (uint8_t offset = 0; offset < 11; ++offset) {
            setByte(bmc, block, offset, blocks[block][offset]);
        }
    }
    bmc.clearExchanges();
    return bmc;
}

// Runs what is queued on CoreJobs and delivers the results.
void settle()
{
    coreJobs().waitForIdle();
    QCoreApplication::sendPostedEvents();
}

// Answers the requests `refused` picks with completion code 0xCC; everything
// else reaches the simulated BMC. Installed for its lifetime.
class RefusingEndpoint {
public:
    RefusingEndpoint(sim::Bmc& bmc, std::function<bool(std::span<const uint8_t>)> refused)
        : endpoint_([&bmc, refused](uint32_t code, std::span<const uint8_t> request,
                                    std::vector<uint8_t>& response) {
              if (refused(request)) {
                  response = {request[0], request[1], 0xCC};
                  return true;
              }
              return bmc.handle(code, request, response);
          })
    {
        host::setIpmiEndpoint(&endpoint_);
    }
    ~RefusingEndpoint()
    {
        coreJobs().waitForIdle();
        host::setIpmiEndpoint(nullptr);
    }

private:
    host::InProcessEndpoint endpoint_;
};

QString current(const CBiosPage& page, Page::Setting setting)
{
    return page.item<QLabel>(Page::currentId(setting))->text();
}

}  // namespace

class BiosSheetTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void showsBothColumns();
    void withoutStandbyPowerSaving();
    void applyChecks_data();
    void applyChecks();
    void valueChangedAndReadBack();
    void lockHeldByAnotherWriter();
    void failedWriteReleasesTheLock();
    void closedWhileWritingReleasesTheLock();
    void unreadableAreaDoesNotOpen();
    void defaultValueTakesTheDefaults();
    void mainMenusOpenTheSheet();
};

void BiosSheetTest::cleanup()
{
    settle();
}

void BiosSheetTest::showsBothColumns()
{
    AppEnvironment env;
    biosBmc(env);
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    QCOMPARE(sheet.windowTitle(), QStringLiteral("BIOS Configuration"));
    QCOMPARE(sheet.button(CBiosTabPage::IDC_APPLY)->text(), QStringLiteral("Apply"));
    QCOMPARE(sheet.button(CBiosTabPage::IDC_DEFAULT)->text(), QStringLiteral("Default Value"));
    const CBiosPage& page = *sheet.page();

    // Current values: block 0.
    QCOMPARE(current(page, Page::PostErrorPause), QStringLiteral("Enable"));
    QCOMPARE(current(page, Page::MemoryError), QStringLiteral("Boot"));
    QCOMPARE(current(page, Page::StandbyPowerSave), QStringLiteral("Enable"));
    QCOMPARE(current(page, Page::SerialPortA), QStringLiteral("Enable"));
    QCOMPARE(current(page, Page::SerialABase), QStringLiteral("3E8h"));
    QCOMPARE(current(page, Page::SerialAIrq), QStringLiteral("IRQ 4"));
    QCOMPARE(current(page, Page::SerialPortB), QStringLiteral("Disable"));
    QCOMPARE(current(page, Page::RedirectionPort), QStringLiteral("Serial Port A"));
    QCOMPARE(current(page, Page::TerminalType), QStringLiteral("VT-UTF8"));
    QCOMPARE(current(page, Page::BaudRate), QStringLiteral("19200"));
    QCOMPARE(current(page, Page::DataBits), QStringLiteral("8"));
    QCOMPARE(current(page, Page::Parity), QStringLiteral("None"));
    QCOMPARE(current(page, Page::FlowControl), QStringLiteral("Hardware RTS/CTS"));
    QCOMPARE(current(page, Page::ContinueAfterPost), QStringLiteral("Enable"));

    // Choices: block 1.
    const std::pair<Page::Setting, int> next[] = {
        {Page::PostErrorPause, 0},   {Page::MemoryError, 0},     {Page::CliSetup, 1},
        {Page::StandbyPowerSave, 1}, {Page::SerialPortA, 0},     {Page::SerialABase, 0},
        {Page::SerialAIrq, 0},       {Page::SerialPortB, 0},     {Page::SerialBBase, 1},
        {Page::SerialBIrq, 1},       {Page::RedirectionPort, 0}, {Page::TerminalType, 2},
        {Page::BaudRate, 3},         {Page::DataBits, 0},        {Page::StopBits, 1},
        {Page::Parity, 2},           {Page::FlowControl, 0},     {Page::ContinueAfterPost, 1},
    };
    for (const auto& [setting, index] : next) {
        QVERIFY2(page.chosenIndex(setting) == index, qPrintable(QString::number(setting)));
    }
    QCOMPARE(page.item<QComboBox>(Page::choiceId(Page::BaudRate))->currentText(), QStringLiteral("115200"));
    QVERIFY(!page.item<QWidget>(Page::choiceId(Page::StandbyPowerSave))->isHidden());

    // A port switched off switches its lists off.
    QVERIFY(page.item<QWidget>(Page::choiceId(Page::SerialBBase))->isEnabled());
    page.item<QAbstractButton>(Page::choiceId(Page::SerialPortB) + 1)->click();
    QVERIFY(!page.item<QWidget>(Page::choiceId(Page::SerialBBase))->isEnabled());
    QVERIFY(!page.item<QWidget>(Page::choiceId(Page::SerialBIrq))->isEnabled());
    QVERIFY(page.item<QWidget>(Page::choiceId(Page::SerialABase))->isEnabled());
    // Reading wrote nothing.
    QVERIFY(writes(env.bmc()).empty());
}

void BiosSheetTest::withoutStandbyPowerSaving()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env, "standard2");
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    CBiosPage& page = *sheet.page();
    QVERIFY(page.item<QWidget>(Page::choiceId(Page::StandbyPowerSave))->isHidden());
    QVERIFY(page.item<QWidget>(Page::currentId(Page::StandbyPowerSave))->isHidden());
    // Apply writes the POST byte and leaves the standby byte alone.
    page.setChosenIndex(Page::SerialBIrq, 0);
    page.setChosenIndex(Page::SerialAIrq, 1);
    sheet.button(CBiosTabPage::IDC_APPLY)->click();
    settle();
    QVERIFY(sheet.ended());
    for (const auto& [offset, value] : writes(bmc)) {
        QVERIFY(offset != kStandby);
    }
    QCOMPARE(sheet.records().basic[1][3], -2);
}

void BiosSheetTest::applyChecks_data()
{
    QTest::addColumn<int>("portA");  // 0 Enable, 1 Disable
    QTest::addColumn<int>("baseA");
    QTest::addColumn<int>("irqA");
    QTest::addColumn<int>("portB");
    QTest::addColumn<int>("baseB");
    QTest::addColumn<int>("irqB");
    QTest::addColumn<int>("redirection");  // 0 Disabled, 1 A, 2 B
    QTest::addColumn<QString>("message");
    const QString sameBase =
        QStringLiteral("Serial A Base I/O and Serial B Base I/O can not be set the same value.");
    const QString sameIrq =
        QStringLiteral("Serial A Interrupt and Serial B Interrupt can not be set the same value.");
    const QString disabledPort = QStringLiteral("Disabled serial port is set to BIOS redirection port.");
    const QString confirm = QStringLiteral("Apply Configuration?");
    QTest::newRow("both on 3F8h") << 0 << 0 << 0 << 0 << 0 << 1 << 0 << sameBase;
    QTest::newRow("same base and IRQ: base first") << 0 << 1 << 1 << 0 << 1 << 1 << 0 << sameBase;
    QTest::newRow("both on IRQ 3") << 0 << 0 << 0 << 0 << 1 << 0 << 0 << sameIrq;
    QTest::newRow("same base, B off") << 0 << 0 << 0 << 1 << 0 << 0 << 0 << confirm;
    QTest::newRow("redirection to disabled B") << 0 << 0 << 0 << 1 << 1 << 1 << 2 << disabledPort;
    QTest::newRow("redirection to disabled A") << 1 << 0 << 0 << 0 << 1 << 1 << 1 << disabledPort;
    QTest::newRow("redirection to enabled B") << 0 << 0 << 0 << 0 << 1 << 1 << 2 << confirm;
}

void BiosSheetTest::applyChecks()
{
    QFETCH(int, portA);
    QFETCH(int, baseA);
    QFETCH(int, irqA);
    QFETCH(int, portB);
    QFETCH(int, baseB);
    QFETCH(int, irqB);
    QFETCH(int, redirection);
    QFETCH(QString, message);
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    CBiosPage& page = *sheet.page();
    page.setChosenIndex(Page::SerialPortA, portA);
    page.setChosenIndex(Page::SerialABase, baseA);
    page.setChosenIndex(Page::SerialAIrq, irqA);
    page.setChosenIndex(Page::SerialPortB, portB);
    page.setChosenIndex(Page::SerialBBase, baseB);
    page.setChosenIndex(Page::SerialBIrq, irqB);
    page.setChosenIndex(Page::RedirectionPort, redirection);
    bmc.clearExchanges();  // those of the reading

    env.messages.answers = {IDCANCEL};  // the question, when it comes, is answered Cancel
    sheet.button(CBiosTabPage::IDC_APPLY)->click();
    settle();
    QCOMPARE(env.messages.texts(), QStringList{message});
    QCOMPARE(env.messages.shown[0].icon,
             message == QStringLiteral("Apply Configuration?") ? MsgIcon::Question : MsgIcon::Warning);
    QVERIFY(!sheet.ended());
    QVERIFY(bmc.exchanges().empty());  // not even the lock was asked for
}

void BiosSheetTest::valueChangedAndReadBack()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    {
        CBiosTabPage sheet(T(6055));
        QVERIFY(sheet.initialise());
        CBiosPage& page = *sheet.page();
        page.setChosenIndex(Page::MemoryError, 1);       // Boot
        page.setChosenIndex(Page::StandbyPowerSave, 0);  // Enable
        page.setChosenIndex(Page::SerialABase, 3);       // 2E8h
        page.setChosenIndex(Page::SerialAIrq, 0);
        page.setChosenIndex(Page::SerialBIrq, 1);
        page.setChosenIndex(Page::RedirectionPort, 2);  // Serial Port B
        page.setChosenIndex(Page::BaudRate, 2);         // 57600
        page.setChosenIndex(Page::FlowControl, 1);
        sheet.button(CBiosTabPage::IDC_APPLY)->click();
        QVERIFY(sheet.applying());
        QVERIFY(!sheet.button(CBiosTabPage::IDC_CANCEL)->isEnabled());
        settle();
        QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
        QVERIFY(sheet.ended());
        QCOMPARE(sheet.endResult(), IDOK);
        QVERIFY(env.logHas(QStringLiteral("apply_biosSettings 0")));
    }
    const sim::BiosArea written = area(bmc);
    QCOMPARE(written.blocks[1][kSerialA], uint8_t(0x0F));  // enabled, 2E8h, IRQ 3
    QCOMPARE(written.blocks[1][kSerialB], uint8_t(0x17));  // unchanged
    QCOMPARE(written.blocks[1][kConsole1] & 0x73, 0x62);   // port B, 57600
    QCOMPARE(written.blocks[1][kConsole3] & 0x01, 0x01);   // RTS/CTS
    QCOMPARE(written.blocks[1][kPostEnd], uint8_t(0x03));  // pause, boot, no CLI
    QCOMPARE(written.blocks[1][kStandby], uint8_t(0x01));
    QCOMPARE(written.blocks[1][kFlags], uint8_t(0x03));    // released, changed
    QCOMPARE(written.blocks[0][kSerialA], uint8_t(0x1B));  // the current block is never written

    // Read back by the next sheet.
    CBiosTabPage again(T(6055));
    QVERIFY(again.initialise());
    const CBiosPage& page = *again.page();
    QCOMPARE(page.chosenIndex(Page::MemoryError), 1);
    QCOMPARE(page.chosenIndex(Page::StandbyPowerSave), 0);
    QCOMPARE(page.chosenIndex(Page::SerialABase), 3);
    QCOMPARE(page.chosenIndex(Page::RedirectionPort), 2);
    QCOMPARE(page.chosenIndex(Page::BaudRate), 2);
    QCOMPARE(page.chosenIndex(Page::FlowControl), 1);
    QCOMPARE(page.chosenIndex(Page::Parity), 2);  // untouched choices written as read
    QCOMPARE(page.chosenIndex(Page::StopBits), 1);
}

void BiosSheetTest::lockHeldByAnotherWriter()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    sheet.page()->setChosenIndex(Page::SerialBIrq, 1);
    bmc.withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
        state.ext<sim::BiosArea>().holdByOtherWriter(host::clock().nowMs());
    });
    sheet.button(CBiosTabPage::IDC_APPLY)->click();
    settle();
    QCOMPARE(env.messages.texts(),
             (QStringList{"Apply Configuration?",
                          "Other software is changing System BIOS Configuration. Please wait a minutes."}));
    QCOMPARE(env.messages.shown[1].icon, MsgIcon::Warning);
    QVERIFY(writes(bmc).empty());
    QVERIFY(area(bmc).locked());  // still the other writer's
    // The sheet stays and can be applied once the other writer is done.
    QVERIFY(!sheet.ended());
    QVERIFY(sheet.button(CBiosTabPage::IDC_APPLY)->isEnabled());
    bmc.withModuleState(sim::Module::Default,
                        [](sim::ModuleState& state) { state.ext<sim::BiosArea>().blocks[1][kFlags] = 0x01; });
    sheet.button(CBiosTabPage::IDC_APPLY)->click();
    settle();
    QVERIFY(sheet.ended());
    QVERIFY(!area(bmc).locked());
}

void BiosSheetTest::failedWriteReleasesTheLock()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    sheet.page()->setChosenIndex(Page::SerialBIrq, 0);
    sheet.page()->setChosenIndex(Page::SerialAIrq, 1);
    {
        // The BMC refuses the serial port B byte.
        RefusingEndpoint refusing(bmc, [](std::span<const uint8_t> r) {
            return r.size() == 5 && r[0] == 0xF8 && r[1] == 0x21 && r[3] == kSerialB;
        });
        sheet.button(CBiosTabPage::IDC_APPLY)->click();
        settle();
    }
    QCOMPARE(env.messages.texts(),
             (QStringList{"Apply Configuration?", "Failed to apply BIOS Configuration."}));
    QVERIFY(!sheet.ended());
    const sim::BiosArea after = area(bmc);
    QVERIFY(!after.locked());
    QCOMPARE(after.blocks[1][kFlags], uint8_t(0x03));  // released, and changed: port A was written
    QCOMPARE(after.blocks[1][kSerialA], uint8_t(0x13));
    // Nothing after the failure was written.
    for (const auto& [offset, value] : writes(bmc)) {
        QVERIFY(offset != kConsole1 && offset != kConsole2 && offset != kConsole3);
    }
}

void BiosSheetTest::closedWhileWritingReleasesTheLock()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    auto sheet = std::make_unique<CBiosTabPage>(T(6055));
    QVERIFY(sheet->initialise());
    sheet->page()->setChosenIndex(Page::SerialBIrq, 0);
    sheet->page()->setChosenIndex(Page::SerialAIrq, 1);
    // The worker is busy with another job while the sheet's write is queued.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    QObject holder;
    coreJobs().post(
        &holder, [held] { held.wait(); }, [] {});
    sheet->button(CBiosTabPage::IDC_APPLY)->click();
    QVERIFY(sheet->applying());
    // Cancel and Escape while the write is on its way do not end it ...
    static_cast<QDialog*>(sheet.get())->reject();
    QVERIFY(!sheet->ended());
    // ... but the sheet may still go away (its owner closes).
    sheet.reset();
    hold.set_value();
    settle();

    const sim::BiosArea after = area(bmc);
    QVERIFY(!after.locked());
    QCOMPARE(after.blocks[1][kFlags], uint8_t(0x03));
    QCOMPARE(after.blocks[1][kSerialA], uint8_t(0x13));
    QCOMPARE(after.blocks[1][kSerialB], uint8_t(0x07));
    QCOMPARE(env.messages.texts(), QStringList{"Apply Configuration?"});
}

void BiosSheetTest::unreadableAreaDoesNotOpen()
{
    AppEnvironment env;
    sim::Bmc& bmc = biosBmc(env);
    sim::Fault fault;
    fault.netfn = 0x3E;
    fault.command = 0x22;
    fault.completionCode = 0xC1;
    fault.times = -1;
    bmc.addFault(fault);
    CBiosTabPage sheet(T(6055));
    QVERIFY(!sheet.initialise());
    QCOMPARE(sheet.endResult(), IDCANCEL);
    QCOMPARE(env.messages.texts(), QStringList(3, QStringLiteral("Failed to access BIOS Configuration.")));
    QVERIFY(writes(bmc).empty());
}

void BiosSheetTest::defaultValueTakesTheDefaults()
{
    AppEnvironment env;
    biosBmc(env);
    CBiosTabPage sheet(T(6055));
    QVERIFY(sheet.initialise());
    CBiosPage& page = *sheet.page();
    page.setChosenIndex(Page::SerialPortB, 1);
    sheet.button(CBiosTabPage::IDC_DEFAULT)->click();
    // Block 2: A on 3F8h IRQ 4, B on 2F8h IRQ 3, redirection to B, VT-100+,
    // 9600; the current column stays.
    QCOMPARE(page.chosenIndex(Page::SerialPortB), 0);
    QVERIFY(page.item<QWidget>(Page::choiceId(Page::SerialBBase))->isEnabled());
    QCOMPARE(page.chosenIndex(Page::SerialAIrq), 1);
    QCOMPARE(page.chosenIndex(Page::SerialBIrq), 0);
    QCOMPARE(page.chosenIndex(Page::RedirectionPort), 2);
    QCOMPARE(page.chosenIndex(Page::TerminalType), 0);
    QCOMPARE(page.chosenIndex(Page::BaudRate), 0);
    QCOMPARE(page.chosenIndex(Page::CliSetup), 0);
    QCOMPARE(current(page, Page::BaudRate), QStringLiteral("19200"));
    // Nothing is written until Apply.
    QVERIFY(writes(env.bmc()).empty());
}

void BiosSheetTest::mainMenusOpenTheSheet()
{
    AppEnvironment env;
    biosBmc(env);
    registerProgramDialogs(dialogRegistry());
    {
        CMainMenuDlg menu;
        QVERIFY(menu.initialise());
        QVERIFY(menu.button(CMainMenuDlg::IDC_BIOS)->isEnabled());
        QVERIFY(menu.button(CMainMenuDlg::IDC_BATTERY)->isEnabled());
        menu.button(CMainMenuDlg::IDC_BIOS)->click();
        menu.button(CMainMenuDlg::IDC_BATTERY)->click();
    }
    QCOMPARE(env.modals.shown, (std::vector<std::string>{"CBiosTabPage", "CBatteryMenuDlg"}));

    env.modals.shown.clear();
    env.simulate("pesca", "071B");
    initializeCorvane(0);
    CPescaMainMenuDlg pesca;
    QVERIFY(pesca.initialise());
    QVERIFY(pesca.button(CPescaMainMenuDlg::IDC_BIOS)->isEnabled());
    pesca.button(CPescaMainMenuDlg::IDC_BIOS)->click();
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CBiosTabPage"});
    QVERIFY2(env.messages.shown.empty(), qPrintable(env.messages.texts().join(" | ")));
}

REGISTER_APP_TEST(BiosSheetTest);
#include "bios_sheet_test.moc"
