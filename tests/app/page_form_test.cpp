// The settings pages' foundation: a page built from a form description (its
// controls found by id, rows lined up, radios grouped, whole rows switched and
// hidden), the page life cycle the sheet drives, and the page registry.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "app_fixture.h"
#include "pages/page_base.h"
#include "startup/dialog_registry.h"

namespace {

// A small page as a settings page describes itself (captions borrowed from
// the table).
class CSamplePage : public CPageBase {
    Q_OBJECT
public:
    // Labels, fields, notes and groups each have their own id, and the tests find every control by
    // these numbers through `item<T>()`.
    enum : int {
        IDC_NOTE = 100,
        IDC_GROUP = 200,
        IDC_MODE_LABEL = 201,
        IDC_ENABLE = 202,
        IDC_DISABLE = 203,
        IDC_ADDRESS_LABEL = 204,
        IDC_ADDRESS = 205,
        IDC_PORT_LABEL = 206,
        IDC_PORT = 207,
        IDC_PORT_RANGE = 208,
        IDC_LIST_LABEL = 209,
        IDC_LIST = 210,
        IDC_LIST_NOTE = 211,
        IDC_ACTION_LABEL = 212,
        IDC_ACTION = 213,
        IDC_VERSION_LABEL = 214,
        IDC_VERSION = 215,
        IDC_SECOND_GROUP = 300,
        IDC_SERVER_CHECK = 301,
        IDC_SERVER = 302,
    };

    explicit CSamplePage(QWidget* parent = nullptr) : CPageBase(parent)
    {
        using namespace form;
        // Rows are described from top to bottom. `limit(15).required()` gives the address edit a
        // maximum length of 15 and a "[Required]" label named "205.required" after the field id.
        // `width(60)` fixes the port edit's width, and `withNote` places the range note after it.
        // `checkedEdit` pairs a check box with an edit. Caption keys such as "COrvisMngDlg.Note"
        // or "6212" are looked up in the text table, as the expected captions in
        // `controlsAreFoundById` show.
        buildForm({
            note(IDC_NOTE, "COrvisMngDlg.Note"),
            group(IDC_GROUP, "Common.SystemInformation",
                  {
                      radios(IDC_MODE_LABEL, "CMonitoringShutdown.12115",
                             {{IDC_ENABLE, "Common.Enable"}, {IDC_DISABLE, "Common.Disable"}}),
                      edit(IDC_ADDRESS_LABEL, "COrvisMngDlg.304", IDC_ADDRESS).limit(15).required(),
                      edit(IDC_PORT_LABEL, "Monitoring.Timeout", IDC_PORT)
                          .width(60)
                          .withNote(IDC_PORT_RANGE, "CMonitoringWdt.12139"),
                      multiLineEdit(IDC_LIST_LABEL, "Monitoring.Interval", IDC_LIST),
                      noteLine(IDC_LIST_NOTE, "6212"),
                      combo(IDC_ACTION_LABEL, "Monitoring.ActionAfterTimeout", IDC_ACTION,
                            {"Monitoring.System", "Monitoring.Reset", "Monitoring.PowerOff"}),
                      display(IDC_VERSION_LABEL, "5388", IDC_VERSION, "Text.SdrVersion"),
                  }),
            group(IDC_SECOND_GROUP, "CDyadMainMenuDlg.11010",
                  {checkedEdit(IDC_SERVER_CHECK, "CMainMenuDlg.1282", IDC_SERVER)}),
        });
        // `choice(IDC_ENABLE)` is the button group of the radio row that holds Enable. A click on
        // either radio therefore reevaluates the address row.
        connect(form().choice(IDC_ENABLE), &QButtonGroup::idClicked, this,
                [this](int) { OnBnClickedMode(); });
    }

    // The address row's label, edit and required marker are enabled only while Enable is the radio
    // chosen in its row.
    void OnBnClickedMode() { form().setRowEnabled(IDC_ADDRESS, chosen(IDC_ENABLE) == IDC_ENABLE); }
    void showRow(int id, bool visible) { form().setRowVisible(id, visible); }

    // These count how often the life-cycle hooks ran, so `lifeCycle` can check that initialisation
    // happens once and that each activation is seen.
    int initialised = 0;
    int shown = 0;

protected:
    void OnInitDialog() override
    {
        // Disable is chosen and the mode rule applied, so the address row starts disabled. The
        // port starts at 8080, which is outside 180–600, so the first check of an initialised page
        // fails.
        ++initialised;
        choose(IDC_DISABLE);
        OnBnClickedMode();
        setFieldText(IDC_PORT, QStringLiteral("8080"));
    }
    void OnSetActive() override { ++shown; }
    bool OnKillActive() override
    {
        // Text that is not a number, or a number outside 180..600 inclusive, is refused. `refuse`
        // shows the formatted message, puts the focus on the field and makes the page stay. For
        // example, "8080" parses, but 8080 > 600, so it is refused, while "300" passes.
        bool ok = false;
        const int port = fieldText(IDC_PORT).toInt(&ok);
        if (!ok || port < 180 || port > 600) {
            return refuse(IDC_PORT, texts::format(6291, 180, 600));
        }
        return true;
    }
    // 300 lies inside the accepted range, so a page reset to defaults passes its check.
    void OnDefaultValue() override { setFieldText(IDC_PORT, QStringLiteral("300")); }
};

}  // namespace

class PageFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreFoundById();
    void rowsLineUp();
    void radiosAndRowSwitching();
    void hiddenGroupGivesItsPlaceBack();
    void japaneseCaptions();
    void lifeCycle();
    void registryHoldsThePagesInOrder();
};

void PageFormTest::controlsAreFoundById()
{
    AppEnvironment env;
    CSamplePage page;
    // Each expected text is the English caption behind the key given in the form description.
    QCOMPARE(page.item<QLabel>(CSamplePage::IDC_NOTE)->text(),
             QStringLiteral("*Please set the authentication key for  Orvis Management."));
    QCOMPARE(page.item<QGroupBox>(CSamplePage::IDC_GROUP)->title(), QStringLiteral("System Information"));
    QCOMPARE(page.item<QLabel>(CSamplePage::IDC_MODE_LABEL)->text(),
             QStringLiteral("Monitor Shutdown Hangs"));
    QCOMPARE(page.item<QRadioButton>(CSamplePage::IDC_ENABLE)->text(), QStringLiteral("Enable"));
    QCOMPARE(page.item<QRadioButton>(CSamplePage::IDC_DISABLE)->text(), QStringLiteral("Disable"));
    QCOMPARE(page.item<QLineEdit>(CSamplePage::IDC_ADDRESS)->maxLength(), 15);
    // The required marker has no id of its own and is found by its object name.
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("205.required"))->text(), QStringLiteral("[Required]"));
    QVERIFY(page.item<QLineEdit>(CSamplePage::IDC_PORT) != nullptr);
    QCOMPARE(page.item<QLabel>(CSamplePage::IDC_PORT_RANGE)->text(), QStringLiteral("(180 - 600)"));
    QVERIFY(page.item<QPlainTextEdit>(CSamplePage::IDC_LIST) != nullptr);
    QCOMPARE(page.item<QLabel>(CSamplePage::IDC_LIST_NOTE)->text(),
             QStringLiteral("Cannot get information to access BIOS."));
    QComboBox* action = page.item<QComboBox>(CSamplePage::IDC_ACTION);
    QCOMPARE(action->count(), 3);
    QCOMPARE(action->itemText(2), QStringLiteral("Power off"));
    QCOMPARE(page.item<QLabel>(CSamplePage::IDC_VERSION)->text(), QStringLiteral("SDR Version"));
    QCOMPARE(page.item<QCheckBox>(CSamplePage::IDC_SERVER_CHECK)->text(), QStringLiteral("Backup"));
    QVERIFY(page.item<QLineEdit>(CSamplePage::IDC_SERVER) != nullptr);
    // Labels are named by their own ids, never by a field's.
    QVERIFY(page.item<QLineEdit>(CSamplePage::IDC_ADDRESS_LABEL) == nullptr);
}

void PageFormTest::rowsLineUp()
{
    AppEnvironment env;
    CSamplePage page;
    // The page is sized and its layout settled before any position is read, so geometry reflects
    // the applied layout.
    page.resize(520, 480);
    settleLayout(page);
    // Positions are mapped into page coordinates, so controls inside different group boxes can be
    // compared.
    const auto left = [&page](int id) { return page.item<QWidget>(id)->mapTo(&page, QPoint(0, 0)).x(); };
    const auto top = [&page](int id) { return page.item<QWidget>(id)->mapTo(&page, QPoint(0, 0)).y(); };
    // One column of labels, one of fields, the notes after the fields.
    QCOMPARE(left(CSamplePage::IDC_ADDRESS_LABEL), left(CSamplePage::IDC_MODE_LABEL));
    QCOMPARE(left(CSamplePage::IDC_PORT_LABEL), left(CSamplePage::IDC_MODE_LABEL));
    QCOMPARE(left(CSamplePage::IDC_ADDRESS), left(CSamplePage::IDC_ENABLE));
    QCOMPARE(left(CSamplePage::IDC_PORT), left(CSamplePage::IDC_ENABLE));
    QCOMPARE(left(CSamplePage::IDC_LIST_NOTE), left(CSamplePage::IDC_ENABLE));
    QVERIFY(left(CSamplePage::IDC_ENABLE) > left(CSamplePage::IDC_MODE_LABEL));
    QVERIFY(left(CSamplePage::IDC_DISABLE) > left(CSamplePage::IDC_ENABLE));
    QCOMPARE(left(CSamplePage::IDC_SERVER), left(CSamplePage::IDC_ENABLE));  // across groups too
    QCOMPARE(page.item<QWidget>(CSamplePage::IDC_PORT)->width(), 60);
    // The range note starts at least 60 pixels right of the port edit's left edge, that is, after
    // the fixed-width field.
    QVERIFY(left(CSamplePage::IDC_PORT_RANGE) >= left(CSamplePage::IDC_PORT) + 60);
    QVERIFY(left(CSamplePage::IDC_PORT_RANGE) > left(CSamplePage::IDC_ADDRESS));
    // Rows in the order described, groups one below the other.
    const int order[] = {CSamplePage::IDC_NOTE,   CSamplePage::IDC_ENABLE,  CSamplePage::IDC_ADDRESS,
                         CSamplePage::IDC_PORT,   CSamplePage::IDC_LIST,    CSamplePage::IDC_LIST_NOTE,
                         CSamplePage::IDC_ACTION, CSamplePage::IDC_VERSION, CSamplePage::IDC_SERVER};
    // Each row must lie strictly below the one before, and a failure names the id that broke the
    // order.
    for (size_t i = 1; i < std::size(order); ++i) {
        QVERIFY2(top(order[i]) > top(order[i - 1]), qPrintable(QString::number(order[i])));
    }
}

void PageFormTest::radiosAndRowSwitching()
{
    AppEnvironment env;
    CSamplePage page;
    // Activation runs `OnInitDialog`, which chose Disable.
    page.activate();
    QCOMPARE(page.item<QRadioButton>(CSamplePage::IDC_DISABLE)->isChecked(), true);
    // Disabled by its rule: label, edit and "[Required]" together.
    for (QWidget* widget :
         {page.item<QWidget>(CSamplePage::IDC_ADDRESS_LABEL), page.item<QWidget>(CSamplePage::IDC_ADDRESS),
          page.findChild<QWidget*>(QStringLiteral("205.required"))}) {
        QVERIFY(!widget->isEnabled());
    }
    // The click emits the group's `idClicked`, which runs `OnBnClickedMode` and enables the
    // address row.
    page.item<QRadioButton>(CSamplePage::IDC_ENABLE)->click();
    QVERIFY(!page.item<QRadioButton>(CSamplePage::IDC_DISABLE)->isChecked());  // one choice per row
    QVERIFY(page.item<QWidget>(CSamplePage::IDC_ADDRESS_LABEL)->isEnabled());
    QVERIFY(page.item<QWidget>(CSamplePage::IDC_ADDRESS)->isEnabled());
    QVERIFY(page.findChild<QWidget*>(QStringLiteral("205.required"))->isEnabled());
    // Other rows are not touched.
    QVERIFY(page.item<QWidget>(CSamplePage::IDC_PORT)->isEnabled());
}

void PageFormTest::hiddenGroupGivesItsPlaceBack()
{
    AppEnvironment env;
    CSamplePage page;
    page.resize(520, 480);
    settleLayout(page);
    QGroupBox* first = page.item<QGroupBox>(CSamplePage::IDC_GROUP);
    QGroupBox* second = page.item<QGroupBox>(CSamplePage::IDC_SECOND_GROUP);
    // Once the first group is hidden, the second moves up to the first's old top. Showing it again
    // restores the layout before the row test below.
    const int firstTop = first->y();
    first->hide();
    settleLayout(page);
    QCOMPARE(second->y(), firstTop);
    first->show();
    settleLayout(page);

    // A hidden row: the rows below move up within the group.
    const int portTop = page.item<QWidget>(CSamplePage::IDC_PORT)->y();
    // Hiding a row hides its label and note together with the field.
    page.showRow(CSamplePage::IDC_PORT, false);
    settleLayout(page);
    QVERIFY(page.item<QWidget>(CSamplePage::IDC_PORT_LABEL)->isHidden());
    QVERIFY(page.item<QWidget>(CSamplePage::IDC_PORT_RANGE)->isHidden());
    QCOMPARE(page.item<QWidget>(CSamplePage::IDC_LIST)->y(), portTop);
}

void PageFormTest::japaneseCaptions()
{
    AppEnvironment env;
    // The language is set before the page is built, so its captions come out in Japanese.
    texts::setLanguage(texts::kLcidJapanese);
    CSamplePage page;
    QCOMPARE(page.item<QRadioButton>(CSamplePage::IDC_ENABLE)->text(), QString::fromUtf8("有効"));
    QCOMPARE(page.item<QGroupBox>(CSamplePage::IDC_GROUP)->title(), QString::fromUtf8("システム情報"));
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("205.required"))->text(), QString::fromUtf8("[必須]"));
}

void PageFormTest::lifeCycle()
{
    AppEnvironment env;
    CSamplePage page;
    // Never shown: nothing to check, "Default Value" leaves it alone.
    QVERIFY(page.deactivate());
    page.defaultValues();
    QCOMPARE(page.item<QLineEdit>(CSamplePage::IDC_PORT)->text(), QString());
    QVERIFY(!page.visited());
    QCOMPARE(page.initialised, 0);

    // Two activations initialise once and count two showings.
    page.activate();
    page.activate();
    QCOMPARE(page.initialised, 1);
    QCOMPARE(page.shown, 2);
    QVERIFY(page.visited());
    // A failed check: its message, the focus on the field, the page stays.
    QVERIFY(!page.deactivate());
    QCOMPARE(env.messages.texts(), QStringList{"Timeout must be specified with digit (180 - 600)."});
    QCOMPARE(env.messages.shown.front().icon, MsgIcon::Warning);
    QCOMPARE(env.messages.shown.front().caption, QStringLiteral("Corvane"));
    QCOMPARE(page.focusWidget(), page.item<QWidget>(CSamplePage::IDC_PORT));
    page.defaultValues();
    QCOMPARE(page.item<QLineEdit>(CSamplePage::IDC_PORT)->text(), QStringLiteral("300"));
    // With 300 the check passes and no second message is added.
    QVERIFY(page.deactivate());
    QCOMPARE(env.messages.shown.size(), size_t{1});
}

void PageFormTest::registryHoldsThePagesInOrder()
{
    AppEnvironment env;
    DialogRegistry& registry = dialogRegistry();
    // Captured by reference, so changing it changes what the next `createShownPages` includes.
    bool serviceShown = true;
    // Returns a factory that builds a sample page under the given parent with a caption, so the
    // caption shows which entry produced each page.
    const auto page = [](const char* caption) {
        return [caption](QWidget* parent) {
            auto* made = new CSamplePage(parent);
            made->setCaption(QString::fromLatin1(caption));
            return static_cast<CPageBase*>(made);
        };
    };
    // Each entry holds an order key, a name, an optional predicate (empty means always shown) and
    // a factory. Registration order is deliberately not the order key's order.
    registry.registerPage({30, "CQm3BmcUserAcPage", {}, page("User Account")});
    registry.registerPage({10, "CQm3BmcNetworkPage", {}, page("Network")});
    registry.registerPage(
        {20, "CQm3BmcServicePage", [&serviceShown] { return serviceShown; }, page("Service")});
    registry.registerPage({10, "CQm3BmcNetworkStandbyPage", [] { return false; }, page("Network(Standby)")});

    QWidget sheet;
    // Each call builds a new set of pages. A page that is not a child of the sheet shows up as
    // "(not in the sheet)" and fails the comparisons.
    const auto captions = [&] {
        QStringList out;
        for (CPageBase* made : registry.createShownPages(&sheet)) {
            out << (made->parentWidget() == &sheet ? made->caption() : QStringLiteral("(not in the sheet)"));
        }
        return out;
    };
    // Pages come out sorted by order key (10, 20, 30), and the standby entry is left out because
    // its predicate returns false.
    QCOMPARE(captions(), (QStringList{"Network", "Service", "User Account"}));
    serviceShown = false;
    QCOMPARE(captions(), (QStringList{"Network", "User Account"}));
    // A part registered again replaces its entry.
    registry.registerPage({5, "CQm3BmcUserAcPage", {}, page("Users first")});
    // Replacing an entry keeps the count at four. Its new order key 5 puts it first.
    QCOMPARE(registry.pages().size(), size_t{4});
    QCOMPARE(captions(), (QStringList{"Users first", "Network"}));
}

REGISTER_APP_TEST(PageFormTest);
#include "page_form_test.moc"
