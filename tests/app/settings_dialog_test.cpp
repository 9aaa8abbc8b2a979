// The settings dialog: the read job fills the section buffers and statuses
// and names failed and busy sections in one box; a read without any section
// opens no sheet; the write job sends back only what was read and names its
// failures, on the two-module series with the module the BMC names.
#include <cstring>

#include <QLabel>
#include <QTest>

#include "corvane/transfer.h"
#include "dialogs/bmc_data_setting_dlg.h"
#include "menus/menu_routines.h"
#include "settings/settings_jobs.h"
#include "settings_fixture.h"
#include "startup/core_jobs.h"

using namespace settings_test;

namespace {

// The items of a list as the outcome joins them.
QString list(const QStringList& items)
{
    return items.join('\n');
}

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void readFillsTheSectionsAndOpensTheSheet();
    void sectionsOfEachFamily_data();
    void sectionsOfEachFamily();
    void miscWithoutTheBiosAreaIsStillRead();
    void readNamesFailedAndBusySections();
    void readWithoutAnySectionOpensNoSheet_data();
    void readWithoutAnySectionOpensNoSheet();
    void dyadReadsEachModule();
    void writeSendsOnlyWhatWasRead();
    void writeNamesEachFailure();
    void dyadWriteNamesTheFailedModule();
    void jobOutlivesAnUnrunDialog();
    void backupAndRestoreJobsComeFromTheirMaker();
};

void SettingsDialogTest::readFillsTheSectionsAndOpensTheSheet()
{
    Server server("standard");
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(server.env.modals.shown, (std::vector<std::string>{"CQm3BmcDataSettingDlg", "CQmBmcTabPage"}));
    QVERIFY(server.env.messages.shown.empty());

    const SettingsState& state = settingsState();
    QCOMPARE(state.netStatus, 0);
    QCOMPARE(state.ecoStatus, 0);
    QCOMPARE(state.net1Status, kNotRead);
    QCOMPARE(state.standbyStatus, kNotRead);
    QCOMPARE(programState().settingsAborted, 0);
    QCOMPARE(QString::fromLatin1(state.network[0].prop.ipAddress), QStringLiteral("192.168.1.10"));
    QCOMPARE(QString::fromLatin1(state.network[0].srvc.httpsPort), QStringLiteral("443"));
    QCOMPARE(state.userStatus, 0);
    QCOMPARE(QString::fromLatin1(state.users.accounts[0].password), QStringLiteral("admin123"));
    QCOMPARE(state.alertStatus, 0);
    QCOMPARE(QString::fromLatin1(state.alerts.smtp.server), QStringLiteral("smtp.corvane.test"));
    QCOMPARE(QString::fromLatin1(state.alerts.snmp.community), QStringLiteral("public"));
    // The item table points into the section buffers' policy block.
    QVERIFY(state.alerts.table.items[0][0].levelState != nullptr);
    QCOMPARE(appFlags().nodeManagerSupported, 1);
    for (const char* line :
         {"get_bmcNetProp success.", "Node Manager Support Device.", "get_bmcEcoRefer success.",
          "get_NodeManagerPowerInfo success.", "get_bmcUsrAcct success."}) {
        QVERIFY2(server.env.logHas(QString::fromLatin1(line)), line);
    }
    // The selection of the network section is back on the LAN.
    QCOMPARE(getNetworkKind(), CORVANE_NETWORK_LAN);
}

void SettingsDialogTest::sectionsOfEachFamily_data()
{
    // The statuses of operation, power capping, ECO, control, miscellaneous
    // and extended functionality after a read (-1: not read).
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QList<int>>("statuses");
    QTest::newRow("standard") << "standard" << QList<int>{0, -1, 0, 0, 0, -1};
    QTest::newRow("standard2 (no ECO)") << "standard2" << QList<int>{0, -1, -1, 0, 0, -1};
    QTest::newRow("dyad") << "dyad" << QList<int>{0, -1, -1, 0, 0, -1};
    QTest::newRow("pesca") << "pesca" << QList<int>{0, 0, -1, -1, 0, 0};
}

void SettingsDialogTest::sectionsOfEachFamily()
{
    QFETCH(QString, profile);
    QFETCH(QList<int>, statuses);
    Server server(profile.toStdString());
    server.checkModules();
    server.readSettings();
    const SettingsState& state = settingsState();
    QCOMPARE((QList<int>{state.oprtStatus, state.powerCapStatus, state.ecoStatus, state.ctrlStatus,
                         state.miscStatus, state.extStatus}),
             statuses);
    if (state.powerCapStatus == 0) {
        // The ECO page of the Pesca family compares with the reference power.
        QVERIFY(state.ecoReference.refUpper[0] != '\0');
    }
    if (profile == "standard2") {
        QVERIFY(server.env.logHas("Eco tab not view."));
    }
}

void SettingsDialogTest::miscWithoutTheBiosAreaIsStillRead()
{
    // The BIOS area does not answer: everything but its standby power saving
    // is read, and the miscellaneous page is offered with that field marked.
    Server server("standard");
    server.bmc().addFault(answer(0x3E, 0x22, 0xC1));
    server.readSettings();
    QCOMPARE(settingsState().miscStatus, 0);
    QCOMPARE(settingsState().misc.flags[7], CORVANE_MISC_UNREACHABLE);
    QVERIFY(server.env.logHas("get_bmcMisc success."));
}

void SettingsDialogTest::readNamesFailedAndBusySections()
{
    Server server("standard");
    server.bmc().addFault(busyReads());                     // the network section: another writer
    server.bmc().addFault(answer(0x3E, 0x2E, 0xC1, 0x0D));  // ECO: no reference power
    menus::runSettings(nullptr, T(5369));

    // Every section is a transfer but the boot device and ECO.
    const QString busy = list({"- Network / Service", "- User Account / Active Directory / LDAP",
                               "- Mail Alert / SNMP Alert", "- System Operation", "- Miscellaneous"});
    QCOMPARE(server.env.messages.texts(),
             QStringList{"Failed to access BMC.\r\n- ECO\r\n\r\n"
                         "Other software is changing the Configuration. Please wait a minutes.\r\n" +
                         busy});
    QCOMPARE(server.env.messages.shown.front().icon, MsgIcon::Warning);
    QCOMPARE(settingsState().netStatus, 1);
    QCOMPARE(settingsState().ecoStatus, -1);
    QVERIFY(server.env.logHas("get_bmcNetProp other."));
    QVERIFY(server.env.logHas("get_bmcEcoRefer eroor."));
    QVERIFY(server.env.logHas("get_bmcOprtKvm other"));
    QCOMPARE(settingsState().ctrlStatus, 0);
}

void SettingsDialogTest::readWithoutAnySectionOpensNoSheet_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("message");
    QTest::newRow("standard") << "standard"
                              << "Failed to access BMC.\r\n" +
                                     list({"- Network / Service", "- User Account / Active Directory / LDAP",
                                           "- Mail Alert / SNMP Alert", "- System Operation", "- ECO",
                                           "- Control", "- Miscellaneous"});
    // The Pesca family reads no control section; a read of nothing still
    // opens no sheet there.
    QTest::newRow("pesca") << "pesca"
                           << "Failed to access BMC.\r\n" +
                                  list({"- Network(Master) / Service(Master)", "- Network(Standby)",
                                        "- User Account / Active Directory / LDAP", "- SNMP Alert",
                                        "- System Operation", "- ECO", "- Miscellaneous",
                                        "- Extended Functionality"});
}

void SettingsDialogTest::readWithoutAnySectionOpensNoSheet()
{
    QFETCH(QString, profile);
    QFETCH(QString, message);
    Server server(profile.toStdString());
    server.bmc().addFault(failedReads());
    server.bmc().addFault(answer(0x3E, 0x2E, 0xC1, 0x0D));  // ECO
    server.bmc().addFault(answer(0x00, 0x09, 0xC1));        // the boot device
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(server.env.messages.texts(), QStringList{message});
    QCOMPARE(programState().settingsAborted, 1);
    QCOMPARE(server.env.modals.shown, std::vector<std::string>{"CQm3BmcDataSettingDlg"});
    QVERIFY(server.env.logHas("get_bmcNetProp error."));
}

void SettingsDialogTest::dyadReadsEachModule()
{
    Server server("dyad");
    server.bmc().setModulePresent(sim::Module::Module1, false);
    server.checkModules();
    menus::runSettings(nullptr, T(5369));

    const SettingsState& state = settingsState();
    QCOMPARE(state.netStatus, 0);
    QCOMPARE(state.net1Status, -1);
    QCOMPARE(QString::fromLatin1(state.network[0].prop.ipAddress), QStringLiteral("192.168.1.10"));
    // The unreachable module was reported by the menu: a log line, no item.
    QVERIFY(server.env.logHas("Failed to access CPU/IO module1."));
    QVERIFY(server.env.messages.shown.empty());
    QCOMPARE(server.env.modals.shown.back(), std::string("CQmBmcTabPage"));

    // Both modules: each its own addresses.
    server.bmc().setModulePresent(sim::Module::Module1, true);
    server.checkModules();
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(state.net1Status, 0);
    QCOMPARE(QString::fromLatin1(state.network[1].prop.ipAddress), QStringLiteral("192.168.1.11"));
    QCOMPARE(QString::fromLatin1(state.network[1].ipv6.staticAddress), QStringLiteral("2001:db8:0:1::b"));
}

void SettingsDialogTest::writeSendsOnlyWhatWasRead()
{
    Server server("pesca");
    QCOMPARE(appFlags().pescaDevice, 0);
    // Another program is changing the standby LAN while the settings are read.
    holdSection(server.bmc(), CORVANE_NETWORK_STANDBY);
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(
        server.env.messages.texts(),
        QStringList{
            "Other software is changing the Configuration. Please wait a minutes.\r\n- Network(Standby)"});
    QCOMPARE(settingsState().netStatus, 0);
    QCOMPARE(settingsState().standbyStatus, 1);
    QVERIFY(server.env.logHas("get_bmcNetProp(network(Standby)) other."));
    QCOMPARE(server.env.modals.shown.back(), std::string("CQmBmcTabPage"));

    // Only the LAN goes back.
    std::strcpy(settingsState().network[0].prop.hostName, "written-back");
    server.env.messages.shown.clear();
    server.bmc().clearExchanges();
    settingsState().writeMode = 1;
    {
        CQm3BmcDataSettingDlg writer;
        QCOMPARE(writer.DoModal(), IDOK);
    }
    QCOMPARE(settingsState().writeMode, 0);
    QVERIFY(server.env.messages.shown.empty());
    QVERIFY(server.env.logHas("set_bmcNetSrvc success."));
    QVERIFY(QString::fromStdString(server.bmc().document(CORVANE_NETWORK_LAN)).contains("written-back"));
    std::vector<int> written;
    for (const sim::Exchange& exchange : server.bmc().exchanges()) {
        if (exchange.request.size() == 4 && exchange.request[1] == 0x34 && exchange.request[2] == 0) {
            written.push_back(exchange.request[3]);
        }
    }
    QCOMPARE(written, (std::vector<int>{CORVANE_NETWORK_LAN, SECTION_USERACCOUNTCONFIG, SECTION_ALERTCONFIG,
                                        SECTION_OPERATIONCONFIG, SECTION_POWERCAPPING, SECTION_BASICCONFIG,
                                        SECTION_EXTENDEDCONFIG_NEXT}));
}

void SettingsDialogTest::writeNamesEachFailure()
{
    {
        Server server("pesca");
        menus::runSettings(nullptr, T(5369));
        QCOMPARE(settingsState().standbyStatus, 0);

        // Another program holds both sections: each write is "other".
        holdSection(server.bmc(), CORVANE_NETWORK_LAN);
        holdSection(server.bmc(), CORVANE_NETWORK_STANDBY);
        settingsState().writeMode = 1;
        {
            CQm3BmcDataSettingDlg writer;
            writer.DoModal();
        }
        QCOMPARE(server.env.messages.texts(),
                 QStringList{"Other software is changing the Configuration. Please wait a minutes.\r\n"
                             "- Network(Master) / Service(Master)\n- Network(Standby)"});
        QVERIFY(server.env.logHas("set_bmcNetSrvc other."));
        QVERIFY(server.env.logHas("set_bmcNetSrvc(Network(Standby)) other."));
    }
    // A refused write is an error: "Failed to apply configuration." names it.
    {
        Server refusing("pesca");
        menus::runSettings(nullptr, T(5369));
        refusing.bmc().addFault(answer(0x3E, 0x34, 0xC1, 0));
        settingsState().writeMode = 1;
        {
            CQm3BmcDataSettingDlg writer;
            writer.DoModal();
        }
        QCOMPARE(refusing.env.messages.texts(),
                 QStringList{
                     "Failed to apply configuration.\r\n" +
                     list({"- Network(Master) / Service(Master)", "- Network(Standby)",
                           "- User Account / Active Directory / LDAP", "- SNMP Alert", "- System Operation",
                           "- ECO", "- Miscellaneous", "- Extended Functionality"})});
        QVERIFY(refusing.env.logHas("set_bmcNetSrvc error."));
        QVERIFY(refusing.env.logHas("set_bmcNetSrvc(Network(Standby)) error."));
    }
}

void SettingsDialogTest::dyadWriteNamesTheFailedModule()
{
    Server server("dyad");
    server.checkModules();
    menus::runSettings(nullptr, T(5369));
    QCOMPARE(settingsState().net1Status, 0);

    // Module 1 refuses the write.
    sim::Fault refused = answer(0x3E, 0x34, 0xC1, 0);
    refused.module = sim::Module::Module1;
    server.bmc().addFault(refused);
    settingsState().writeMode = 1;
    {
        CQm3BmcDataSettingDlg writer;
        writer.DoModal();
    }
    QCOMPARE(server.env.messages.texts(),
             QStringList{"Failed to apply configuration.\r\n" +
                         list({"- Network1 / Service1 (CPU/IO module1)",
                               "- User Account / Active Directory / LDAP (CPU/IO module1)",
                               "- Mail Alert / SNMP Alert (CPU/IO module1)",
                               "- System Operation (CPU/IO module1)", "- Miscellaneous (CPU/IO module1)"})});
    QVERIFY(server.env.logHas("set_bmcNetSrvc(CPU/IO module1) CPU/IO module1 error."));
    QVERIFY(server.env.logHas("set_bmcNetSrvc success."));
    QVERIFY(server.env.logHas("set_bmcflag success."));
    // The users' passwords went both ways; none reached the program's log.
    for (const char* secret : {"admin123", "bindpass", "adpass"}) {
        QVERIFY2(server.env.logText().find(secret) == std::string::npos, secret);
    }
}

void SettingsDialogTest::jobOutlivesAnUnrunDialog()
{
    // A dialog whose loop never ran (the runner returned at once) waits for
    // its job when it goes: the job never runs on after it.
    Server server("standard");
    server.env.modals.drivers.clear();
    {
        CQm3BmcDataSettingDlg reader;
        QCOMPARE(reader.DoModal(), IDCANCEL);
        QVERIFY(reader.running());
        QCOMPARE(reader.item<QLabel>(CQm3BmcDataSettingDlg::IDC_STATUS)->text(),
                 QStringLiteral("Loading the parameters."));
        QCOMPARE(reader.windowTitle(), QStringLiteral("Set Corvane"));
    }
    QVERIFY(coreJobs().idle());
    QCOMPARE(settingsState().netStatus, 0);
}

namespace {

// A backup or restore job as the backup dialogs' part makes one.
class RecordingJob final : public SettingsJob {
public:
    explicit RecordingJob(bool backup) : backup_(backup) {}
    QString caption() const override { return backup_ ? T(6172) : T(6173); }
    QString statusText() const override { return backup_ ? T(6142) : T(6143); }
    void run() override { ranOnWorker = coreJobs().onWorkerThread(); }
    void showOutcome(QWidget*) override
    {
        outcomes << (backup_ ? "backup" : "restore");
        settingsState().backupMode = 0;
        settingsState().restoreMode = 0;
    }
    static inline bool ranOnWorker = false;
    static inline QStringList outcomes;

private:
    bool backup_;
};

}  // namespace

void SettingsDialogTest::backupAndRestoreJobsComeFromTheirMaker()
{
    Server server("standard");
    // No maker: nothing runs, and the mode does not stick.
    settingsState().backupMode = 1;
    {
        CQm3BmcDataSettingDlg dialog;
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QVERIFY(dialog.job() == nullptr);
    }
    QCOMPARE(settingsState().backupMode, 0);

    setArchiveJobMaker([](bool backup) { return std::make_unique<RecordingJob>(backup); });
    RecordingJob::outcomes.clear();
    settingsState().restoreMode = 1;
    {
        CQm3BmcDataSettingDlg dialog;
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Restore"));
        QCOMPARE(dialog.item<QLabel>(CQm3BmcDataSettingDlg::IDC_STATUS)->text(),
                 QStringLiteral("Applying the parameters from the file."));
    }
    QVERIFY(RecordingJob::ranOnWorker);
    QCOMPARE(RecordingJob::outcomes, QStringList{"restore"});
    setArchiveJobMaker(nullptr);
}

REGISTER_APP_TEST(SettingsDialogTest);
#include "settings_dialog_test.moc"
