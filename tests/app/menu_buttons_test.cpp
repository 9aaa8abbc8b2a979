// Every button of every main menu (and of the BMC sub-menu) of each server
// family is enabled and opens its dialog, with the program's own dialogs
// registered as start-up registers them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>

#include "menus/bmc_menu_dlg.h"
#include "menus/brevon_main_menu_dlg.h"
#include "menus/dyad_main_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "menus/pesca_main_menu_dlg.h"
#include "settings_fixture.h"

using namespace settings_test;

namespace {

using Opened = std::vector<std::string>;

// One button to click and the class names of the dialogs its click opens, compared as a whole
// list.
struct ButtonCase {
    int id;
    Opened opened;  // the dialogs the click opens, in order
};

// profile and productId set up the simulated server, make builds a new menu for each row, and
// buttons lists every visible button except Close.
struct MenuCase {
    std::string profile;
    std::string productId;
    std::function<std::unique_ptr<CDialogBase>()> make;
    std::vector<ButtonCase> buttons;
};

// Wraps a menu type in a factory so that one table can hold different menu classes behind
// CDialogBase.
template <class Menu> std::function<std::unique_ptr<CDialogBase>()> menu()
{
    return [] { return std::make_unique<Menu>(); };
}

// Settings buttons open the data-setting dialog and then its tab page, in that order.
const Opened kSettings = {"CQm3BmcDataSettingDlg", "CQmBmcTabPage"};

// Keyed by row name; std::map orders the rows by that name, which is the order the data rows run
// in. The table is built once on first use and shared by the data and test functions.
const std::map<QString, MenuCase>& cases()
{
    // One menu a block, one button a line.
    // clang-format off
    static const std::map<QString, MenuCase> table = {
        {"standard", {"standard", "", menu<CMainMenuDlg>(), {
            {1284, {"CBMCMenuDlg"}},
            {1281, {"CBiosTabPage"}},
            {1020, {"CBatteryMenuDlg"}},
            {1282, {"CQm3BmcBackupDlg"}},
            {1283, {"CQm3BmcRestoreDlg"}},
            {1280, {"CQm3BmcResetInitializeDlg"}},
        }}},
        {"standard, kind 2", {"standard2", "", menu<CMainMenuDlg>(), {
            {1284, {"CBMCMenuDlg"}},
            {1281, {"CBiosTabPage"}},
            {1020, {"CBatteryMenuDlg"}},
            {1282, {"CQm3BmcBackupDlg"}},
            {1283, {"CQm3BmcRestoreDlg"}},
            {1280, {"CQm3BmcResetInitializeDlg"}},
        }}},
        {"BMC sub-menu", {"standard", "", menu<CBMCMenuDlg>(), {
            {9227, kSettings},
            {9228, {"CQm3BmcResetInitializeDlg"}},
            {9231, {"CQm3BmcResetInitializeDlg"}},
        }}},
        {"pesca", {"pesca", "0700", menu<CPescaMainMenuDlg>(), {
            {12001, {"CBMCMenuDlg"}},
            {12002, {"CBiosTabPage"}},
            {12003, {"CQm3BmcResetInitializeDlg"}},
            {12141, {"CMonitoringMenu"}},
        }}},
        {"BMC sub-menu of pesca", {"pesca", "0700", menu<CBMCMenuDlg>(), {
            {9227, kSettings},
            {9228, {"CQm3BmcResetInitializeDlg"}},
            {9231, {"CQm3BmcResetInitializeDlg"}},
        }}},
        {"dyad", {"dyad", "", menu<CDyadMainMenuDlg>(), {
            {11000, kSettings},
            {11001, {"CDyadBackupDlg"}},
            {11002, {"CDyadPasswordDlg"}},  // the restore asks for the password first
        }}},
        {"brevon", {"brevon", "", menu<CBrevonMainMenuDlg>(), {
            {301, {"COrvisMngDlg"}},
        }}},
    };
    // clang-format on
    return table;
}

}  // namespace

class MenuButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void everyButtonOpensItsDialog_data();
    void everyButtonOpensItsDialog();
};

void MenuButtonsTest::everyButtonOpensItsDialog_data()
{
    QTest::addColumn<QString>("menu");
    // Rows are named after the map keys, so the test function can look its case up again with
    // at().
    for (const auto& [name, unused] : cases()) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void MenuButtonsTest::everyButtonOpensItsDialog()
{
    QFETCH(QString, menu);
    const MenuCase& menuCase = cases().at(menu);
    Server server(menuCase.profile, menuCase.productId);
    // The program's own dialogs are registered after the server is set up and before the menu is
    // built, so each click opens them as start-up would.
    registerProgramDialogs(dialogRegistry());
    const std::unique_ptr<CDialogBase> dialog = menuCase.make();
    QVERIFY(dialog->initialise());

    // Every button the menu shows can be used.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->isHidden()) {
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        }
    }
    for (const ButtonCase& button : menuCase.buttons) {
        // The shown list is cleared before each click so that each comparison sees only what that
        // click opened.
        server.env.modals.shown.clear();
        QVERIFY2(!dialog->button(button.id)->isHidden(), qPrintable(QString::number(button.id)));
        dialog->button(button.id)->click();
        QVERIFY2(server.env.modals.shown == button.opened, qPrintable(QString::number(button.id)));
    }
    // The buttons of the menu's own work and "Close" are all there is.
    int shown = 0;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        shown += button->isHidden() ? 0 : 1;
    }
    // The count has one extra button for Close, so a visible button missing from the table fails
    // here.
    QCOMPARE(shown, int(menuCase.buttons.size()) + 1);
}

REGISTER_APP_TEST(MenuButtonsTest);
#include "menu_buttons_test.moc"
