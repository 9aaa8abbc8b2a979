// The menus' column layout: a hidden button gives its row back, a caption
// longer than the template widens the whole column instead of being cut.
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "dialogs/dialog_base.h"
#include "menus/menu_layout.h"

class MenuLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenButtonGivesItsRowBack();
    void longCaptionWidensTheColumn();
};

void MenuLayoutTest::hiddenButtonGivesItsRowBack()
{
    QDialog dialog;
    // Template 320 wide with 240-wide buttons; the first button is centred at x = (320 - 240) / 2
    // = 40, sits at y = 16 and is 30 high.
    MenuLayout menu(dialog, 320, 240, 16, 16);
    QPushButton* first = menu.addButton(10, QStringLiteral("First"));
    QPushButton* second = menu.addButton(11, QStringLiteral("Second"));
    QPushButton* third = menu.addButton(12, QStringLiteral("Third"));
    menu.finish();
    const QRect secondPlace = second->geometry();
    const int height = dialog.height();
    QCOMPARE(dialog.width(), 320);
    QCOMPARE(first->geometry(), QRect(40, 16, 240, 30));

    second->hide();
    // settleLayout lets the layout react to the hide before geometry is read; the dialog then
    // shrinks by one row, 30 high plus 8 between rows.
    settleLayout(dialog);
    QCOMPARE(third->geometry(), secondPlace);
    QCOMPARE(dialog.height(), height - (30 + 8));
    second->show();
    settleLayout(dialog);
    QCOMPARE(second->geometry(), secondPlace);
    QCOMPARE(dialog.height(), height);
}

void MenuLayoutTest::longCaptionWidensTheColumn()
{
    QDialog dialog;
    MenuLayout menu(dialog, 320, 240, 16, 16);
    QPushButton* shortOne = menu.addButton(10, QStringLiteral("OK"));
    // The long caption needs more than 240, so the whole column grows to fit it: the short button
    // gets the same width and the dialog grows past 320.
    QPushButton* longOne = menu.addButton(
        11, QStringLiteral("A caption far longer than the template's button was ever meant to hold"));
    menu.finish();
    QVERIFY(longOne->width() >= longOne->sizeHint().width());
    QVERIFY(longOne->width() > 240);
    QCOMPARE(shortOne->width(), longOne->width());
    QVERIFY(dialog.width() > 320);
}

REGISTER_APP_TEST(MenuLayoutTest);
#include "menu_layout_test.moc"
