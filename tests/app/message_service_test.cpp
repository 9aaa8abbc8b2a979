// The message service: boxes are shown on the user-interface thread only.
#include <thread>

#include <QTest>

#include "app_fixture.h"
#include "startup/message_service.h"

class MessageServiceTest : public QObject {
    Q_OBJECT
private slots:
    void userInterfaceThreadShowsTheBox();
    void otherThreadIsRefused();
};

void MessageServiceTest::userInterfaceThreadShowsTheBox()
{
    AppEnvironment env;
    QVERIFY(onUserInterfaceThread());
    env.messages.answers = {IDCANCEL};
    QCOMPARE(messageBox(nullptr, T(5460), MsgIcon::Question, MsgButtons::OkCancel), IDCANCEL);
    QCOMPARE(messageBox(nullptr, T(6293), MsgIcon::Warning), IDOK);
    QCOMPARE(env.messages.texts(), (QStringList{"Apply Configuration?", "Failed to apply configuration."}));
}

void MessageServiceTest::otherThreadIsRefused()
{
#ifndef QT_NO_DEBUG
    QSKIP("a debug build stops at the assertion instead");
#else
    AppEnvironment env;
    // Even a recorder that would answer OK is not asked: the question is
    // answered Cancel so that nothing goes on as if the user had agreed.
    env.messages.answers = {IDOK};
    int answer = 0;
    bool onUiThread = true;
    std::thread worker([&] {
        onUiThread = onUserInterfaceThread();
        answer = messageBox(nullptr, T(5460), MsgIcon::Question, MsgButtons::OkCancel);
    });
    worker.join();
    QVERIFY(!onUiThread);
    QCOMPARE(answer, IDCANCEL);
    QVERIFY(env.messages.shown.empty());
    QVERIFY2(env.logHas(QStringLiteral(
                 "message box refused outside the user-interface thread: Apply Configuration?")),
             env.logText().c_str());
#endif
}

REGISTER_APP_TEST(MessageServiceTest);
#include "message_service_test.moc"
