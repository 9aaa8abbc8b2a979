// The text table: every caption of every dialog exists in both languages,
// and formatted texts take their arguments.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "app_fixture.h"
#include "dialogs/monitoring_menu.h"
#include "dialogs/monitoring_shutdown.h"
#include "dialogs/monitoring_wdt.h"
#include "dialogs/orvis_mng_dlg.h"
#include "menus/about_dlg.h"
#include "menus/bmc_menu_dlg.h"
#include "menus/brevon_main_menu_dlg.h"
#include "menus/dyad_main_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "menus/pesca_main_menu_dlg.h"
#include "resources/texts.h"

namespace {

// Every text a dialog shows that comes from the table.
QStringList captions(QWidget& dialog)
{
    QStringList out{dialog.windowTitle()};
    for (auto* control : dialog.findChildren<QAbstractButton*>()) out << control->text();
    for (auto* control : dialog.findChildren<QLabel*>()) out << control->text();
    for (auto* control : dialog.findChildren<QGroupBox*>()) out << control->title();
    for (auto* control : dialog.findChildren<QComboBox*>()) {
        for (int i = 0; i < control->count(); ++i) out << control->itemText(i);
    }
    return out;
}

template <class Dialog>
void checkCaptions()
{
    Dialog dialog;
    for (const QString& caption : captions(dialog)) {
        QVERIFY2(!caption.startsWith(QLatin1Char('#')),
                 qPrintable(QString::fromLatin1(Dialog::staticMetaObject.className()) + ": " + caption));
    }
}

} // namespace

class TextsTest : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionExists_data();
    void everyCaptionExists();
    void formattedTexts();
};

void TextsTest::everyCaptionExists_data()
{
    QTest::addColumn<uint>("lcid");
    QTest::newRow("English") << uint(texts::kLcidEnglish);
    QTest::newRow("Japanese") << uint(texts::kLcidJapanese);
}

void TextsTest::everyCaptionExists()
{
    QFETCH(uint, lcid);
    AppEnvironment env;
    texts::setLanguage(lcid);
    checkCaptions<CMainMenuDlg>();
    checkCaptions<CBMCMenuDlg>();
    checkCaptions<CPescaMainMenuDlg>();
    checkCaptions<CDyadMainMenuDlg>();
    checkCaptions<CBrevonMainMenuDlg>();
    checkCaptions<CAboutDlg>();
    checkCaptions<CMonitoringMenu>();
    checkCaptions<CMonitoringWdt>();
    checkCaptions<CMonitoringShutdown>();
    checkCaptions<COrvisMngDlg>();
    for (int id : {101, 103, 5363, 5364, 5369, 5387, 5388, 5431, 5432, 5433, 5460, 5470, 6000, 6001, 6045,
                   6046, 6048, 6055, 6203, 6210, 6211, 6212, 6234, 6235, 6237, 6246, 6270, 6271, 6290, 6291,
                   6292, 6293}) {
        QVERIFY2(texts::has(std::to_string(id).c_str()), qPrintable(QString::number(id)));
    }
    QCOMPARE(T(99999), QStringLiteral("#99999"));
}

void TextsTest::formattedTexts()
{
    AppEnvironment env;
    QCOMPARE(texts::format(6291, 60, 600), QStringLiteral("Timeout must be specified with digit (60 - 600)."));
    QCOMPARE(texts::format(6210, "0/1"), QStringLiteral("Can not access BMC. (CPU/IO module0/1)"));
    QCOMPARE(texts::forDisplay(T(6046)), QStringLiteral("It will take a few minutes to restart BMC.\nDo you really reset BMC?"));
    texts::setLanguage(texts::kLcidJapanese);
    QCOMPARE(texts::format(6270, T("COrvisMngDlg.304").toUtf8().constData()),
             QString::fromUtf8("認証キーを入力してください。"));
}

REGISTER_APP_TEST(TextsTest);
#include "texts_test.moc"
