// The settings sheet: the pages the read offers on each server family, a page
// that keeps the user until its fields are right, "Default Value" on the
// pages that were shown only, and Apply: confirmation, the write job, and
// the change read back by the next "Set Corvane".
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "menus/bmc_menu_dlg.h"
#include "menus/dyad_main_menu_dlg.h"
#include "menus/menu_routines.h"
#include "pages/bmc_tab_page.h"
#include "pages/network_page.h"
#include "pages/service_page.h"
#include "settings_fixture.h"

using namespace settings_test;

namespace {

// Collects the captions of the sheet's tab widget in tab order, so a test can compare the pages a
// read offered with the list it expects.
QStringList tabCaptions(const CQmBmcTabPage& sheet)
{
    QStringList captions;
    const auto* tabs = sheet.item<QTabWidget>(CQmBmcTabPage::IDC_TABS);
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
    }
    return captions;
}

// Finds the first page whose class is exactly Page. qobject_cast alone would also accept a
// subclass of Page, so comparing metaObject against Page::staticMetaObject skips those. When index
// is given, it receives that page's position in pages(). The result is nullptr when no page
// matches.
template <class Page> Page* pageOf(const CQmBmcTabPage& sheet, int* index = nullptr)
{
    for (size_t i = 0; i < sheet.pages().size(); ++i) {
        if (auto* page = qobject_cast<Page*>(sheet.pages()[i]);
            page != nullptr && page->metaObject() == &Page::staticMetaObject) {
            if (index != nullptr) {
                *index = static_cast<int>(i);
            }
            return page;
        }
    }
    return nullptr;
}

// A section write starts with a request whose second byte is command 0x34 and whose third byte is
// 0, the same start that holdSection sends. Any such exchange recorded since the last
// clearExchanges means a write was begun.
bool writesStarted(sim::Bmc& bmc)
{
    for (const sim::Exchange& exchange : bmc.exchanges()) {
        if (exchange.request.size() >= 3 && exchange.request[1] == 0x34 && exchange.request[2] == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Each slot builds its own Server, so every case starts from a freshly simulated BMC with the
// flags that start-up gives it.
class SettingsSheetTest : public QObject {
    Q_OBJECT
private slots:
    void setCorvaneButtons();
    void pagesOfEachFamily_data();
    void pagesOfEachFamily();
    void networkEditIsWrittenAndReadBack();
    void refusedEntrySendsNothing();
    void pageKeepsTheUserUntilItsFieldsAreRight();
    void defaultValueTouchesVisitedPagesOnly();
    void applyQuestionOfEachServer();
};

// The "Set Corvane" button of both menus must lead to the read dialog and then the sheet. On the
// dyad the read also fills module 1's network status.
void SettingsSheetTest::setCorvaneButtons()
{
    // The order in which the modals are shown: the read dialog first, then the sheet it opens.
    const std::vector<std::string> opened = {"CQm3BmcDataSettingDlg", "CQmBmcTabPage"};
    {
        Server server("standard");
        CBMCMenuDlg menu;
        QVERIFY(menu.initialise());
        QVERIFY(menu.button(9227)->isEnabled());
        menu.button(9227)->click();
        QCOMPARE(server.env.modals.shown, opened);
    }
    {
        Server server("dyad");
        CDyadMainMenuDlg menu;
        QVERIFY(menu.initialise());
        QVERIFY(menu.button(11000)->isEnabled());
        menu.button(11000)->click();
        QCOMPARE(server.env.modals.shown, opened);
        QCOMPARE(settingsState().net1Status, 0);
    }
}

// Each row gives a profile, whether module 1 answers, and the tab captions the sheet must show.
// Without module 1 the dyad drops its Network1 and Service1 pages. Pesca has a standby network
// page, no Mail Alert page, no Control page, and an extended page.
void SettingsSheetTest::pagesOfEachFamily_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("module1");
    QTest::addColumn<QStringList>("captions");
    const QStringList users = {"User Account", "Active Directory", "LDAP"};
    const QStringList alerts = {"Mail Alert", "SNMP Alert"};
    const QStringList others = {"System Operation", "Control", "Miscellaneous"};
    QTest::newRow("standard") << "standard" << true
                              << QStringList{"Network", "Service"} + users + alerts +
                                     QStringList{"System Operation", "ECO", "Control", "Miscellaneous"};
    QTest::newRow("dyad") << "dyad" << true
                          << QStringList{"Network0", "Service0", "Network1", "Service1"} + users + alerts +
                                 others;
    QTest::newRow("dyad without module 1")
        << "dyad" << false << QStringList{"Network0", "Service0"} + users + alerts + others;
    QTest::newRow("pesca") << "pesca" << true
                           << QStringList{"Network(Master)", "Network(Standby)", "Service(Master)"} + users +
                                  QStringList{"SNMP Alert", "System Operation", "ECO", "Miscellaneous",
                                              "Extended Functionality"};
}

void SettingsSheetTest::pagesOfEachFamily()
{
    QFETCH(QString, profile);
    QFETCH(bool, module1);
    QFETCH(QStringList, captions);
    Server server(profile.toStdString());
    server.bmc().setModulePresent(sim::Module::Module1, module1);
    server.checkModules();
    QStringList shown;
    // The driver records the captions and ends the sheet with IDCANCEL only if the first page is
    // already active and visited; otherwise it returns -1.
    server.env.modals.drivers["CQmBmcTabPage"] = [&shown](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        shown = tabCaptions(sheet);
        // The first page is shown (and so visited) at once.
        return sheet.activeIndex() == 0 && sheet.pages().front()->visited() ? IDCANCEL : -1;
    };
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(shown, captions);
    QCOMPARE(server.env.modals.shown.back(), std::string("CQmBmcTabPage"));
}

// The driver edits the network page and clicks Apply, then returns the sheet's end result. The
// confirmation gets the message double's default answer, so the write goes ahead.
void SettingsSheetTest::networkEditIsWrittenAndReadBack()
{
    Server server("standard");
    server.env.modals.drivers["CQmBmcTabPage"] = [](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        auto* network = pageOf<CQm3BmcNetworkPage>(sheet);
        network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->setText("192.168.1.77");
        network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_HOST)->setText("bmc-edited");
        network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_GATEWAY)->clear();
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        return sheet.endResult();
    };
    menus::runSettings(nullptr, T(5369));
    // The third modal is the settings dialog again, now running the write job that Apply started.
    QCOMPARE(server.env.modals.shown,
             (std::vector<std::string>{"CQm3BmcDataSettingDlg", "CQmBmcTabPage", "CQm3BmcDataSettingDlg"}));
    QCOMPARE(server.env.messages.texts(), QStringList{"Apply Configuration?"});
    QCOMPARE(server.env.messages.shown.front().buttons, MsgButtons::OkCancel);
    // The write run clears writeMode when it ends, so a later "Set Corvane" reads instead of
    // writing.
    QCOMPARE(settingsState().writeMode, 0);
    const QString document = QString::fromStdString(server.bmc().document(CORVANE_NETWORK_LAN));
    QVERIFY2(document.contains(R"("IPADDR" : "192.168.1.77")"), qPrintable(document));
    // An empty gateway goes as 0.0.0.0.
    QVERIFY(document.contains(R"("GATEWAYADDR" : "0.0.0.0")"));

    // The next "Set Corvane" shows what was written.
    QString shownAddress;
    QString shownHost;
    server.env.modals.drivers["CQmBmcTabPage"] = [&](CDialogBase& dialog) {
        auto& sheet = static_cast<CQmBmcTabPage&>(dialog);
        auto* network = pageOf<CQm3BmcNetworkPage>(sheet);
        shownAddress = network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->text();
        shownHost = network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_HOST)->text();
        return IDCANCEL;
    };
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(shownAddress, QStringLiteral("192.168.1.77"));
    QCOMPARE(shownHost, QStringLiteral("bmc-edited"));
}

// The sheet is built and initialised directly, without a modal runner. The refused Apply therefore
// must neither open a dialog nor start a write.
void SettingsSheetTest::refusedEntrySendsNothing()
{
    Server server("standard");
    server.readSettings();
    server.bmc().clearExchanges();
    CQmBmcTabPage sheet(T(5369));
    QVERIFY(sheet.initialise());
    auto* network = pageOf<CQm3BmcNetworkPage>(sheet);
    // 256 is outside 0-255 in the last octet, so validation stops Apply before the confirmation
    // and leaves the records unchanged.
    network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->setText("10.0.0.256");
    sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
    QCOMPARE(
        server.env.messages.texts(),
        QStringList{
            "IP Address is invalid. It must be specified with half-size numeric(0-255.0-255.0-255.0-255)."});
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    QVERIFY(!sheet.ended());
    QVERIFY(server.env.modals.shown.empty());
    QVERIFY(!writesStarted(server.bmc()));
    QCOMPARE(QString::fromLatin1(settingsState().network[0].prop.ipAddress), QStringLiteral("192.168.1.10"));

    // Cancel at the confirmation keeps the sheet open and sends nothing.
    network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->setText("10.0.0.25");
    // The next message box gets IDCANCEL, so only the confirmation is refused.
    server.env.messages.answers = {IDCANCEL};
    sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
    QVERIFY(!sheet.ended());
    QVERIFY(!writesStarted(server.bmc()));
    sheet.button(CQmBmcTabPage::IDC_CANCEL)->click();
    QVERIFY(sheet.ended());
    QVERIFY(!writesStarted(server.bmc()));
}

// Changing the tab works like a click on a tab. While the host name is invalid, the sheet puts the
// tab back to index 0 and warns, so the service page is never shown.
void SettingsSheetTest::pageKeepsTheUserUntilItsFieldsAreRight()
{
    Server server("standard");
    server.readSettings();
    CQmBmcTabPage sheet(T(5369));
    QVERIFY(sheet.initialise());
    auto* tabs = sheet.item<QTabWidget>(CQmBmcTabPage::IDC_TABS);
    auto* network = pageOf<CQm3BmcNetworkPage>(sheet);
    network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_HOST)->setText("bad host");
    tabs->setCurrentIndex(1);  // as a click on the "Service" tab
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(sheet.activeIndex(), 0);
    QVERIFY(server.env.messages.texts().front().startsWith("Host Name is invalid."));
    QVERIFY(!pageOf<CQm3BmcServicePage>(sheet)->visited());

    // With a valid host name the same change goes through, and leaving the page stores its fields
    // in the settings records.
    network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_HOST)->setText("good-host");
    tabs->setCurrentIndex(1);
    QCOMPARE(sheet.activeIndex(), 1);
    QVERIFY(pageOf<CQm3BmcServicePage>(sheet)->visited());
    // Left with right fields: the page's fields are in the records.
    QCOMPARE(QString::fromLatin1(settingsState().network[0].prop.hostName), QStringLiteral("good-host"));
}

// The HTTP port is set in the records before the sheet is built, so the service page shows 8080
// until its defaults are applied.
void SettingsSheetTest::defaultValueTouchesVisitedPagesOnly()
{
    Server server("standard");
    server.readSettings();
    std::strcpy(settingsState().network[0].srvc.httpPort, "8080");
    CQmBmcTabPage sheet(T(5369));
    QVERIFY(sheet.initialise());
    int serviceIndex = -1;
    auto* network = pageOf<CQm3BmcNetworkPage>(sheet);
    auto* service = pageOf<CQm3BmcServicePage>(sheet, &serviceIndex);

    // Only the network page was shown.
    sheet.button(CQmBmcTabPage::IDC_DEFAULT_VALUE)->click();
    QCOMPARE(network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_HOST)->text(), QString());
    // setActivePage returns true once the change is allowed, which makes the service page visited.
    QVERIFY(sheet.setActivePage(serviceIndex));
    QCOMPARE(service->item<QLineEdit>(CQm3BmcServicePage::IDC_HTTP_PORT)->text(), QStringLiteral("8080"));

    // Now both were shown. Apply takes the defaults of the page left before
    // too, even when the question is answered with Cancel.
    sheet.button(CQmBmcTabPage::IDC_DEFAULT_VALUE)->click();
    QCOMPARE(service->item<QLineEdit>(CQm3BmcServicePage::IDC_HTTP_PORT)->text(), QStringLiteral("80"));
    network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP)->setText("192.168.1.3");
    server.env.messages.answers = {IDCANCEL};
    // The confirmation is cancelled, yet the records hold both the service defaults and the edited
    // address, and the sheet stays on the service page.
    sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
    QCOMPARE(QString::fromLatin1(settingsState().network[0].srvc.httpPort), QStringLiteral("80"));
    QCOMPARE(QString::fromLatin1(settingsState().network[0].prop.ipAddress), QStringLiteral("192.168.1.3"));
    QCOMPARE(sheet.activeIndex(), serviceIndex);
}

// The text of the Apply question depends on the server. Pesca puts a warning that the change may
// take minutes before the question.
void SettingsSheetTest::applyQuestionOfEachServer()
{
    // Pesca with its standby LAN: the change may take minutes.
    {
        Server server("pesca");
        server.readSettings();
        CQmBmcTabPage sheet(T(5369));
        QVERIFY(sheet.initialise());
        server.env.messages.answers = {IDCANCEL};
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        QCOMPARE(server.env.messages.texts(),
                 QStringList{"The change of the setting may take a few minutes.\r\nApply Configuration?"});
    }
    // Node Manager policy 1 enabled with the system shut down as its action.
    {
        Server server("standard");
        server.readSettings();
        QCOMPARE(settingsState().ecoStatus, 0);
        // With these two Node Manager power fields, the Apply question opens with a warning that
        // the server may not boot correctly.
        settingsState().nodeManagerPower.paState = 0;
        settingsState().nodeManagerPower.paShutdown = 1;
        CQmBmcTabPage sheet(T(5369));
        QVERIFY(sheet.initialise());
        server.env.messages.answers = {IDCANCEL};
        sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        QVERIFY(server.env.messages.texts().front().startsWith("The server may not boot correctly"));
    }
}

// Registers the class with the application test runner. Because the Q_OBJECT class is declared in
// this .cpp, the generated moc file is included after it.
REGISTER_APP_TEST(SettingsSheetTest);
#include "settings_sheet_test.moc"
