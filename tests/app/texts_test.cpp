// The text table: both languages for every entry, the same printf
// conversions in both, formatted texts and the guard against a wrong number of
// values.
#include <QTest>
#include <set>
#include <string>

#include "app_fixture.h"
#include "resources/texts.h"

class TextsTest : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionExists();
    void conversionsOfAText_data();
    void conversionsOfAText();
    void bothLanguagesHaveTheSameConversions();
    void formattedTexts();
    void wrongNumberOfValuesIsNotFormatted();
    void lookupAtRunTime();
};

void TextsTest::everyCaptionExists()
{
    // Which ids exist is settled by the compiler; what it cannot see is a
    // text left empty in one language, or a key given twice (the look-up
    // would take the first and the second would never show).
    std::set<std::string> keys;
    for (const texts::TextEntry& entry : texts::table()) {
        QVERIFY2(entry.key != nullptr && *entry.key != '\0', "an entry without key");
        QVERIFY2(keys.insert(entry.key).second, entry.key);
        QVERIFY2(entry.en != nullptr && *entry.en != '\0', entry.key);
        QVERIFY2(entry.ja != nullptr && *entry.ja != '\0', entry.key);
    }
    AppEnvironment env;
    texts::setLanguage(texts::kLcidJapanese);
    QCOMPARE(T("Common.Close"), QString::fromUtf8("閉じる"));
    texts::setLanguage(texts::kLcidEnglish);
    QCOMPARE(T("Common.Close"), QStringLiteral("Close"));
    QCOMPARE(T(TextId()), QString());
}

void TextsTest::conversionsOfAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("conversions");
    QTest::newRow("none") << "Apply Configuration?" << QStringList{};
    QTest::newRow("two numbers") << "Timeout (%d - %d)." << QStringList{"%d", "%d"};
    QTest::newRow("percent sign") << "100%% done, %s" << QStringList{"%s"};
    QTest::newRow("flags, width, length")
        << "%02x.%-5s%ld%5.2f" << QStringList{"%02x", "%-5s", "%ld", "%5.2f"};
    QTest::newRow("percent at the end") << "50%" << QStringList{"%"};
    QTest::newRow("Japanese around them")
        << QString::fromUtf8("タイムアウトは %d から %d まで") << QStringList{"%d", "%d"};
}

void TextsTest::conversionsOfAText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, conversions);
    QStringList found;
    for (const std::string& conversion : texts::conversions(text.toStdString())) {
        found << QString::fromStdString(conversion);
    }
    QCOMPARE(found, conversions);
}

void TextsTest::bothLanguagesHaveTheSameConversions()
{
    // A translation that swaps, drops or changes a conversion would read the
    // wrong argument in one language only.
    QVERIFY(texts::conversions("%s of %d") != texts::conversions("%d の %s"));
    QVERIFY(texts::conversions("Enter %s.") != texts::conversions("入力してください。"));
    for (const texts::TextEntry& entry : texts::table()) {
        QVERIFY2(texts::conversions(entry.en) == texts::conversions(entry.ja), entry.key);
    }
}

void TextsTest::formattedTexts()
{
    AppEnvironment env;
    QCOMPARE(texts::format(6291, 60, 600),
             QStringLiteral("Timeout must be specified with digit (60 - 600)."));
    QCOMPARE(texts::format(6210, "0/1"), QStringLiteral("Can not access BMC. (CPU/IO module0/1)"));
    QCOMPARE(texts::forDisplay(T(6046)),
             QStringLiteral("It will take a few minutes to restart BMC.\nDo you really reset BMC?"));
    texts::setLanguage(texts::kLcidJapanese);
    QCOMPARE(texts::format(6270, T("COrvisMngDlg.304").toUtf8().constData()),
             QString::fromUtf8("認証キーを入力してください。"));
}

void TextsTest::wrongNumberOfValuesIsNotFormatted()
{
    AppEnvironment env;
    // One value for two conversions: printf would read a value that is not
    // there; the text is shown as it stands instead.
    QCOMPARE(texts::format(6291, 60), QStringLiteral("Timeout must be specified with digit (%d - %d)."));
    QVERIFY2(env.logHas(QStringLiteral("text 6291 takes 2 values, 1 given")), env.logText().c_str());
    QCOMPARE(texts::format(6000, 1), QStringLiteral("Corvane"));
}

void TextsTest::lookupAtRunTime()
{
    const std::optional<TextId> found = texts::find("6000");
    QVERIFY(found.has_value());
    QVERIFY(*found == TextId(6000));
    QCOMPARE(T(*found), QStringLiteral("Corvane"));
    QVERIFY(texts::has("CMainMenuDlg.1284"));
    QVERIFY(!texts::has("99999"));
    QVERIFY(!texts::find("CMainMenuDlg.9999").has_value());
}

REGISTER_APP_TEST(TextsTest);
#include "texts_test.moc"
