// Start-up: the dispatch on the BMC kind, the flags it sets, an unidentified
// BMC, the operating-system branch of the standard path, a second copy.
#include <regex>

#include <QTest>

#include "app_fixture.h"
#include "corvane/identity.h"
#include "host/named_mutex.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/qlx_agent_app.h"

// Each slot builds a fresh AppEnvironment and CQLXAgentApp. It then checks three things: the value
// InitInstance returns, the modal dialogs and message boxes the environment recorded, and the
// flags read back through appFlags() and programState().
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void dispatch_data();
    void dispatch();
    void unidentifiedBmc_data();
    void unidentifiedBmc();
    void olderOperatingSystem_data();
    void olderOperatingSystem();
    void secondCopyEndsSilently();
    void missingRegistryEndsTheProgram();
    void japaneseUser();
};

// Each row names a simulated profile and product id for env.simulate and the one modal menu class
// expected. The last five columns are the values the AppFlags members of the same names must hold
// afterwards. Only the "standard" row expects ecoAllowed 1 and sdrProbeState -2; every other row
// expects 0 and -1.
void StartupTest::dispatch_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("productId");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("bmcKind2");
    QTest::addColumn<int>("dyadSeries");
    QTest::addColumn<int>("pescaSeries");
    QTest::addColumn<int>("ecoAllowed");
    QTest::addColumn<int>("sdrProbeState");
    QTest::newRow("standard") << "standard"
                              << ""
                              << "CMainMenuDlg" << 0 << 0 << 0 << 1 << -2;
    QTest::newRow("second variant") << "standard2"
                                    << ""
                                    << "CMainMenuDlg" << 1 << 0 << 0 << 0 << -1;
    QTest::newRow("two-module") << "dyad"
                                << ""
                                << "CDyadMainMenuDlg" << 0 << 1 << 0 << 0 << -1;
    QTest::newRow("brevon") << "brevon"
                            << ""
                            << "CBrevonMainMenuDlg" << 0 << 0 << 0 << 0 << -1;
    QTest::newRow("pesca") << "pesca"
                           << "071B"
                           << "CPescaMainMenuDlg" << 0 << 0 << 1 << 0 << -1;
}

// QTEST compares a flag against the column of the same name in the current row. A new flag column
// therefore needs both an addColumn in dispatch_data and a QTEST below.
void StartupTest::dispatch()
{
    QFETCH(QString, profile);
    QFETCH(QString, productId);
    QFETCH(QString, menu);
    AppEnvironment env;
    env.simulate(profile.toStdString(), productId.toStdString());

    CQLXAgentApp app;
    // A return of 1 with exactly one modal, named after the row's menu class, shows the dispatch
    // picked that menu. An empty message list shows no box came up on the way. The message texts
    // are joined into the failure note so an unexpected box can be read in the output.
    QCOMPARE(app.InitInstance(), 1);
    QCOMPARE(env.modals.shown, std::vector<std::string>{menu.toStdString()});
    QVERIFY2(env.messages.shown.empty(), qPrintable(env.messages.texts().join(" | ")));

    const AppFlags& flags = appFlags();
    QTEST(flags.bmcKind2, "bmcKind2");
    QTEST(flags.dyadSeries, "dyadSeries");
    QTEST(flags.pescaSeries, "pescaSeries");
    QTEST(flags.ecoAllowed, "ecoAllowed");
    QTEST(flags.sdrProbeState, "sdrProbeState");
    // These checks hold for every row: nodeManagerSupported stays 0, userLcid is 0x0409, and the
    // log carries the version string host::fileVersion() reports.
    QCOMPARE(flags.nodeManagerSupported, 0);
    QCOMPARE(flags.userLcid, 0x0409u);
    QVERIFY(env.logHas(QStringLiteral("QM Version = ") + QString::fromLatin1(host::fileVersion())));
    // Only the pesca row compares pescaDevice, against a fresh call to checkDevicePesca(). Only
    // the brevon row checks the OrvisMngAccount left in programState().
    if (profile == "pesca") {
        QCOMPARE(flags.pescaDevice, checkDevicePesca());
    }
    if (profile == "brevon") {
        const OrvisMngAccount& account = programState().orvisAccount;
        QCOMPARE(account.userId, 10);
        QCOMPARE(account.channel, 1);
        QCOMPARE(QString::fromLatin1(account.userName), QStringLiteral("QLX"));
    }
}

// noAnswer picks the failure: env.noBmc() for no answer at all, or device ID 0x55 otherwise.
// logged says whether the " : initCorvane " line must be in the log; it is expected only when no
// BMC answers.
void StartupTest::unidentifiedBmc_data()
{
    QTest::addColumn<bool>("noAnswer");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no BMC answers (-1)") << true << true;
    QTest::newRow("unknown device ID (-2)") << false << false;
}

void StartupTest::unidentifiedBmc()
{
    QFETCH(bool, noAnswer);
    QFETCH(bool, logged);
    AppEnvironment env;
    if (noAnswer) {
        env.noBmc();
    } else {
        env.deviceId(0x55);
    }
    CQLXAgentApp app;
    // Both failures end InitInstance with 0 before any menu opens. Each shows exactly one error
    // box with no parent window.
    QCOMPARE(app.InitInstance(), 0);
    QVERIFY(env.modals.shown.empty());
    QCOMPARE(env.messages.shown.size(), size_t{1});
    const MessageRequest& box = env.messages.shown.front();
    QCOMPARE(box.text, QStringLiteral("Failed to identify the BMC type."));
    QCOMPARE(box.caption, QStringLiteral("Corvane"));
    QCOMPARE(box.icon, MsgIcon::Error);
    QCOMPARE(box.parent, nullptr);
    QCOMPARE(env.logText().find(" : initCorvane ") != std::string::npos, logged);
}

// Only major 5 together with the agent's registry key turns ecoAllowed to 0. Version 5 without the
// key, version 6, and an unknown version (-1) all leave it at 1.
void StartupTest::olderOperatingSystem_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<bool>("agentKey");
    QTest::addColumn<int>("ecoAllowed");
    QTest::newRow("5 with the agent's key") << 5 << true << 0;
    QTest::newRow("5 without it") << 5 << false << 1;
    QTest::newRow("6 with the agent's key") << 6 << true << 1;
    QTest::newRow("unknown (Linux)") << -1 << true << 1;
}

void StartupTest::olderOperatingSystem()
{
    QFETCH(int, major);
    QFETCH(bool, agentKey);
    AppEnvironment env;
    env.simulate("standard");
    if (agentKey) {
        env.setDword("SOFTWARE\\VYR\\OrvisAgent", "Installed", 1);
    }
    // The lambda captures major by value. A negative major makes the source return std::nullopt
    // instead of a number, which is how the "unknown" row reaches InitInstance.
    CQLXAgentApp::setOsMajorVersionSource(
        [major]() -> std::optional<int> { return major < 0 ? std::nullopt : std::optional<int>(major); });
    CQLXAgentApp app;
    QCOMPARE(app.InitInstance(), 1);
    QTEST(appFlags().ecoAllowed, "ecoAllowed");
    // Both lines are the start-up's own.
    const std::string log = env.logText();
    // The patterns require the InitInstance prefix, a number in parentheses and a trailing
    // newline, so a line only matches in the start-up's own format. The MajorVersion line is
    // expected only for version 5. The OrvisAgent line is expected only for version 5 with the
    // key.
    QCOMPARE(std::regex_search(log, std::regex(R"( : CQLXAgentApp::InitInstance\(\d+\) : MajorVersion=5\n)")),
             major == 5);
    QCOMPARE(
        std::regex_search(log, std::regex(R"( : CQLXAgentApp::InitInstance\(\d+\) : OrvisAgent Open\.\n)")),
        major == 5 && agentKey);
    // sdrProbeState ends at -2 in every row here, the value the standard row of dispatch_data
    // expects.
    QCOMPARE(appFlags().sdrProbeState, -2);
}

void StartupTest::secondCopyEndsSilently()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("standard");
    bool exists = false;
    // Holding the exclusive mutex named "Corvane.exe" before InitInstance makes the app find an
    // existing copy. It still returns 1, but shows neither a box nor a menu.
    auto first = host::NamedMutex::createExclusive("Corvane.exe", &exists);
    QVERIFY(first);
    // Clearing here leaves only the exchanges InitInstance makes for the loop below to inspect.
    bmc.clearExchanges();

    CQLXAgentApp app;
    QCOMPARE(app.InitInstance(), 1);
    QVERIFY(env.messages.shown.empty());
    QVERIFY(env.modals.shown.empty());
    // Identification only: the menu asked the BMC nothing.
    for (const sim::Exchange& e : bmc.exchanges()) {
        // Every request made during InitInstance must carry 0x01 at index 1. at() throws if a
        // request is shorter than two bytes, so a short request also fails the test.
        QCOMPARE(e.request.at(1), uint8_t{0x01});
    }
}

void StartupTest::missingRegistryEndsTheProgram()
{
    AppEnvironment env;
    env.simulate("standard");
    // With writeRegistry(false), InitInstance still returns 1. No menu opens, and the only box is
    // the "Registry Open Error" text with the error icon.
    env.writeRegistry(false);
    CQLXAgentApp app;
    QCOMPARE(app.InitInstance(), 1);
    QVERIFY(env.modals.shown.empty());
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("Registry Open Error")});
    QCOMPARE(env.messages.shown.front().icon, MsgIcon::Error);
}

void StartupTest::japaneseUser()
{
    AppEnvironment env;
    env.noBmc();
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    CQLXAgentApp app;
    QCOMPARE(app.InitInstance(), 0);
    QCOMPARE(env.messages.texts(), QStringList{QString::fromUtf8("BMC の種類を特定できませんでした。")});
}

REGISTER_APP_TEST(StartupTest);
#include "startup_test.moc"
