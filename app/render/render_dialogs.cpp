// corvane-render-dialogs OUTDIR: renders every dialog of the program, and the
// message boxes its checks show, to PNG files in English and Japanese, so that
// the screens can be reviewed without clicking. Each picture comes from the
// program's own code path (start-up, menu initialisation, dialog opening)
// against the simulated BMC in this process; where the program would run a
// dialog modally, the dialog is drawn instead.
//
// Files: OUTDIR/<Class>[-<variant>]-<en|ja>.png and
//        OUTDIR/message-<scenario>-<en|ja>.png
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "corvane/alert.h"
#include "corvane/backup.h"
#include "corvane/bios.h"
#include "corvane/command.h"
#include "corvane/eco.h"
#include "corvane/identity.h"
#include "dialogs/alert_test_dlgs.h"
#include "dialogs/backup_dlg.h"
#include "dialogs/backup_folders.h"
#include "dialogs/backup_run.h"
#include "dialogs/battery_config_dlg.h"
#include "dialogs/battery_info_dlg.h"
#include "dialogs/battery_menu_dlg.h"
#include "dialogs/bios_tab_page.h"
#include "dialogs/bmc_data_setting_dlg.h"
#include "dialogs/dyad_backup_dlg.h"
#include "dialogs/eco_info_dlg.h"
#include "dialogs/monitoring_menu.h"
#include "dialogs/monitoring_shutdown.h"
#include "dialogs/monitoring_wdt.h"
#include "dialogs/orvis_mng_dlg.h"
#include "dialogs/reset_initialize_dlg.h"
#include "dialogs/user_account_dlgs.h"
#include "host/clock.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "menus/about_dlg.h"
#include "menus/bmc_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "menus/menu_routines.h"
#include "pages/active_directory_page.h"
#include "pages/bmc_tab_page.h"
#include "pages/eco_page.h"
#include "pages/eco_pesca_page.h"
#include "pages/ldap_page.h"
#include "pages/miscellaneous_page.h"
#include "pages/network_page.h"
#include "pages/operation_page.h"
#include "pages/page_base.h"
#include "pages/service_page.h"
#include "pages/user_account_page.h"
#include "resources/texts.h"
#include "settings/settings_jobs.h"
#include "settings/settings_state.h"
#include "sim/bmc.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"
#include "startup/program_log.h"
#include "startup/qlx_agent_app.h"
#include "startup/single_instance.h"

namespace {

// Set once in main. Every picture path is built under this folder.
QString g_outDir;
// Set by renderLanguage at the start of each pass and appended to every file name.
QString g_language;  // "en" or "ja"
// Consumed and cleared by the next PictureRunner::run, so it tags exactly one dialog picture. save
// and savePage ignore it.
QString g_variant;   // suffix of the next dialog picture
QString g_scenario;  // name of the message pictures of the current scenario
// Every path saved successfully. main prints them at the end and exits with 1 if the list is
// empty.
std::vector<QString> g_written;

// Shows the widget so its layout and style settle, grabs the client area, then hides it again. The
// PNG is that grab with a 26-pixel title strip painted above it. For example, a 400x300 dialog in
// the English pass becomes a 400x326 file named <name>-en.png.
void save(QWidget& widget, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    const QPixmap client = widget.grab();
    widget.hide();
    // A caption bar above the client area, so that the window title shows.
    const int bar = 26;
    QPixmap picture(client.width(), client.height() + bar);
    picture.fill(QColor(0x2B, 0x4A, 0x6F));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    // The title is inset 8 pixels on each side and centred vertically in the strip.
    painter.drawText(QRect(8, 0, client.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     widget.windowTitle());
    painter.drawPixmap(0, bar, client);
    painter.end();
    const QString path =
        QDir(g_outDir).filePath(name + QLatin1Char('-') + g_language + QStringLiteral(".png"));
    // A failed write is reported but does not stop the run. The path is simply left out of
    // g_written.
    if (picture.save(path)) {
        g_written.push_back(path);
    } else {
        std::fprintf(stderr, "corvane-render-dialogs: cannot write %s\n", qPrintable(path));
    }
}

// Draws each dialog that would run modally.
class PictureRunner final : public ModalRunner {
public:
    // Takes the place of a modal run. The picture is named after the dialog's class, plus the
    // pending variant if one is set. It returns IDCANCEL, so the caller goes on as if the user had
    // cancelled.
    int run(CDialogBase& dialog) override
    {
        QString name = QString::fromLatin1(dialog.metaObject()->className());
        if (!g_variant.isEmpty()) {
            name += QLatin1Char('-') + g_variant;
            // Cleared here so that a variant never carries over to a later dialog.
            g_variant.clear();
        }
        save(dialog, name);
        return IDCANCEL;
    }
};

// Draws each message box and answers OK.
class PictureMessages final : public MessageService {
public:
    // Starts a new message scenario. The count restarts, so the first box of each scenario gets no
    // number.
    void nextScenario(const QString& scenario)
    {
        g_scenario = scenario;
        count_ = 0;
    }

protected:
    int present(const MessageRequest& request) override
    {
        // With no scenario set, boxes are answered without a picture. This lets setup steps raise
        // messages that are not recorded.
        if (!g_scenario.isEmpty()) {
            std::unique_ptr<QMessageBox> box(makeMessageBox(request));
            QString name = QStringLiteral("message-") + g_scenario;
            // For example, in scenario user-delete the first box is saved as message-user-delete
            // and the third as message-user-delete-3.
            if (++count_ > 1) {
                name += QLatin1Char('-') + QString::number(count_);
            }
            save(*box, name);
        }
        // Every box is answered IDOK, so confirmation prompts, such as the delete question, go
        // ahead.
        return IDOK;
    }

private:
    int count_ = 0;
};

// Answers only the bios_version DMI field, from biosVersion, and reports a fixed OS name.
// Resetting biosVersion makes that field read as absent.
class PictureSystemInfo final : public host::SystemInfoSource {
public:
    std::optional<std::string> dmiField(const std::string& field) override
    {
        if (field == "bios_version") {
            return biosVersion;
        }
        return std::nullopt;
    }
    std::optional<std::string> osName() override { return std::string("Linux"); }
    std::optional<std::string> biosVersion = std::string("R1.07.0");
};

class Scene {
public:
    // Restores the BIOS version at the start of each scene, because a scenario may have cleared
    // it.
    explicit Scene(PictureSystemInfo& info) : info_(info) { info_.biosVersion = std::string("R1.07.0"); }
    // Tear-down order matters. Running jobs finish first, then the IPMI endpoint is cleared, then
    // the endpoint scope is dropped before the BMC it was made from.
    ~Scene()
    {
        // A dialog drawn instead of run may have left its job running (the
        // reset dialog starts it when it opens): it ends before its BMC goes.
        coreJobs().waitForIdle();
        host::setIpmiEndpoint(nullptr);
        scope_.reset();
        bmc_.reset();
    }

    // Swaps in a new simulated BMC. Pending jobs finish and the old scope goes before the new BMC
    // is created. The new scope is then installed, the program state is reset and the
    // single-instance hold is released. If the simulator can't be created, the whole run ends with
    // exit code 1.
    sim::Bmc& simulate(const std::string& profile, const std::string& productId = {})
    {
        coreJobs().waitForIdle();
        // The old scope has to go before bmc_ is reassigned, because the scope was made from the
        // old BMC, which the assignment destroys.
        scope_.reset();
        sim::Options options;
        options.profile = profile;
        options.productId = productId;
        std::string error;
        bmc_ = sim::Bmc::create(options, &error);
        if (!bmc_) {
            std::fprintf(stderr, "corvane-render-dialogs: simulator: %s\n", error.c_str());
            std::exit(1);
        }
        scope_ = std::make_unique<sim::SimEndpointScope>(*bmc_);
        resetProgramState();
        releaseSingleInstance();
        return *bmc_;
    }

private:
    PictureSystemInfo& info_;
    std::unique_ptr<sim::Bmc> bmc_;
    std::unique_ptr<sim::SimEndpointScope> scope_;
};

// Each call site passes the netfn and command to fail. A third argument replaces the default
// completion code, as in the battery-not-available scenario.
sim::Fault failAlways(uint8_t netfn, uint8_t command, uint8_t completionCode = 0xC1)
{
    sim::Fault fault;
    fault.netfn = netfn;
    fault.command = command;
    fault.completionCode = completionCode;
    fault.times = -1;
    return fault;
}

// Writes the registry file that main points CORVANE_REGISTRY at. The install path names the stage
// folder, and the watchdog and shutdown values and their bounds are fixed dwords. Truncating the
// file means each run starts from these values alone.
void writeRegistry(const std::string& path, const std::string& stage)
{
    std::ofstream out(path, std::ios::trunc);
    out << "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"" << stage << "\"\n\"DebugMode\"=\"0\"\n";
    out << "[SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters]\n"
           "\"WDTEnable\"=dword:00000001\n\"WDTCountValue\"=dword:0000012c\n\"WDTPollingTime\"=dword:"
           "0000002d\n"
           "\"WDTTimeoutAction\"=dword:00000021\n\"WDTPreTimeoutInterval\"=dword:0000000a\n"
           "\"SDMonitorEnable\"=dword:00000001\n\"SDCountValue\"=dword:00000384\n\"SDTimeoutAction\"=dword:"
           "00000002\n";
    out << "[SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters\\default]\n"
           "\"WDTCountValueMax\"=dword:00000258\n\"WDTCountValueMin\"=dword:000000b4\n"
           "\"WDTPollingTimeMax\"=dword:0000003c\n\"WDTPollingTimeMin\"=dword:0000001e\n"
           "\"SDCountValueMax\"=dword:00001770\n\"SDCountValueMin\"=dword:0000012c\n";
}

// A page at its whole height (the sheet shows the top of a tall page).
void savePage(QWidget& page, const QString& name)
{
    // Grabs the page without showing it and without a title strip, so a tall page comes out whole
    // instead of clipped to the sheet.
    const QPixmap picture = page.grab();
    const QString path =
        QDir(g_outDir).filePath(name + QLatin1Char('-') + g_language + QStringLiteral(".png"));
    if (picture.save(path)) {
        g_written.push_back(path);
    } else {
        std::fprintf(stderr, "corvane-render-dialogs: cannot write %s\n", qPrintable(path));
    }
}

// The server identified with the flags start-up gives it; on the two-module
// series both modules found.
void identify()
{
    AppFlags& flags = appFlags();
    // Only the dyad kind also checks both modules, and only the pesca kind also queries the
    // device. Any kind not listed allows ECO and sets the SDR probe state to -2.
    switch (initializeCorvane(0)) {
    case CORVANE_KIND_STANDARD2:
        flags.bmcKind2 = 1;
        break;
    case CORVANE_KIND_DYAD:
        flags.dyadSeries = 1;
        checkBmcModules(&programState().module0Status, &programState().module1Status);
        break;
    case CORVANE_KIND_PESCA:
        flags.pescaSeries = 1;
        flags.pescaDevice = checkDevicePesca();
        break;
    case CORVANE_KIND_BREVON:
        break;
    default:
        flags.ecoAllowed = 1;
        flags.sdrProbeState = -2;
        break;
    }
}

// The settings as "Set Corvane" reads them.
void readSettings()
{
    // The job is a local captured by reference, so the call has to finish before readSettings
    // returns. The sheets built next read its results.
    ReadSettingsJob read;
    coreJobs().call([&read] { read.run(); });
}

// The sheet with each of its pages in front, and each page at its whole
// height.
void renderSettingsSheet(const QString& family)
{
    readSettings();
    CQmBmcTabPage sheet(T(5369));
    sheet.initialise();
    for (size_t i = 0; i < sheet.pages().size(); ++i) {
        CPageBase* page = sheet.pages()[i];
        // A page that can't be brought to the front is reported and skipped, so the rest of the
        // sheet still renders.
        if (!sheet.setActivePage(static_cast<int>(i))) {
            std::fprintf(stderr, "corvane-render-dialogs: page %zu of the %s sheet refused to be left\n", i,
                         qPrintable(family));
            continue;
        }
        const QString pageClass = QString::fromLatin1(page->metaObject()->className());
        // The sheet's DoModal goes through PictureRunner, which uses this variant. For example,
        // the network page of the standard family gives CQmBmcTabPage-standard-CQm3BmcNetworkPage.
        g_variant = family + QLatin1Char('-') + pageClass;
        sheet.DoModal();
        // Then the front page alone at full height, for example
        // CQm3BmcNetworkPage-standard-en.png.
        savePage(*page, pageClass + QLatin1Char('-') + family);
    }
}

// The backup, restore and initialisation dialogs. The installation folder
// gets the archive tools of the build, a remembered backup folder with a few
// section files, and an archive of the two-module series to open.
void renderBackupDialogs(PictureMessages& messages, PictureSystemInfo& info, const QString& stage)
{
    const std::string tools = stage.toStdString();
    // The backup folder is per language, so the English and Japanese passes don't share section
    // files.
    const std::string folder = (stage + QStringLiteral("/backup-") + g_language).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    const QString build = QCoreApplication::applicationDirPath();
    // The archive tools beside this executable are linked into the stage, where the dialogs look
    // for them as the installation folder.
    for (const char* program : {"corvzip", "corvunz"}) {
        QFile::link(build + QLatin1Char('/') + QLatin1String(program),
                    stage + QLatin1Char('/') + QLatin1String(program));
    }
    // One config line names the folder for both backup and restore. The four JSON files are empty
    // section files for the dialogs to list.
    std::ofstream(tools + "/json_config.ini")
        << "BACKUP_PATH=" << folder << "\nRESTORE_PATH=" << folder << "\n";
    for (const char* file : {"useraccount.json", "network.json", "alert.json", "basic.json"}) {
        std::ofstream(folder + "/" + file) << "{}";
    }

    Scene scene(info);
    scene.simulate("standard");
    initializeCorvane(0);
    appFlags().ecoAllowed = 1;
    appFlags().batteryModel = 1;
    // Both dialogs are drawn by PictureRunner instead of running.
    CQm3BmcBackupDlg(nullptr).DoModal();
    CQm3BmcRestoreDlg(nullptr).DoModal();
    // The settings dialog running a backup and a restore (of no section, in
    // a folder of the stage).
    for (bool restore : {false, true}) {
        BackupRunRequest request;
        request.restore = restore;
        request.folder = (stage + QStringLiteral("/render-backup")).toStdString();
        QDir().mkpath(QString::fromStdString(request.folder));
        g_variant = restore ? QStringLiteral("restore") : QStringLiteral("backup");
        // The variant names whatever dialog this backup or restore run opens.
        runBackupRun(nullptr, request);
    }
    // The reset dialog as it opens (its job held back behind another) and
    // when its job has ended.
    const std::pair<MaintenanceMode, const char*> modes[] = {
        {{1, 0}, "clear-sel"}, {{0, 1}, "initialise"}, {{0, 0}, "reset"}};
    for (const auto& [mode, name] : modes) {
        programState().maintenanceMode = mode;
        std::promise<void> release;
        QObject holder;
        // A job that blocks on the promise is posted first. The job the reset dialog starts when
        // it initialises then waits behind it, so the first picture shows the dialog still
        // pending.
        coreJobs().post(
            &holder, [held = release.get_future().share()] { held.wait(); }, [] {});
        CQm3BmcResetInitializeDlg dialog;
        dialog.initialise();
        settleLayout(dialog);
        save(dialog, QStringLiteral("CQm3BmcResetInitializeDlg-%1").arg(QLatin1String(name)));
        // Releasing the blocker lets both jobs run. waitForIdle and then sendPostedEvents deliver
        // the result to the dialog before the "-done" picture is taken.
        release.set_value();
        coreJobs().waitForIdle();
        QCoreApplication::sendPostedEvents();
        save(dialog, QStringLiteral("CQm3BmcResetInitializeDlg-%1-done").arg(QLatin1String(name)));
    }

    scene.simulate("dyad");
    initializeCorvane(0);
    appFlags().dyadSeries = 1;
    coreJobs().call([] {
        ProgramState& state = programState();
        checkBmcModules(&state.module0Status, &state.module1Status);
    });
    // The trailing slash matters: the debug directory is used as a path prefix.
    programState().dbgDirectory = tools + "/";
    write_bkup_rstr_config(tools.c_str(), folder.c_str(), CORVANE_PATH_BACKUP);
    CDyadBackupDlg(nullptr).DoModal();
    CDyadPasswordDlg(nullptr).DoModal();
    CDyadRestoreDlg(nullptr).DoModal();
    {  // An archive opened: its targets offered.
        // Four placeholder files are zipped from the work folder into bkupdata.zip and the work
        // folder is cleared. The restore dialog then opens that archive, so its list of targets is
        // filled in.
        const std::string staging = workFolder();
        prepareWorkFolder(staging);
        for (const char* file : {"fru_product.dat", "fru_uuid.dat", "bmc_other.dat", "network0.json"}) {
            std::ofstream(staging + "/" + file) << "data";
        }
        const std::string archive = folder + "/bkupdata.zip";
        execute_zip(tools.c_str(), archive.c_str(), CORVANE_ZIP_PACK);
        clearBackupFiles(staging.c_str());
        CDyadRestoreDlg dialog;
        dialog.initialise();
        dialog.openArchive(QString::fromStdString(archive));
        settleLayout(dialog);
        save(dialog, QStringLiteral("CDyadRestoreDlg-archive"));
    }

    // Messages of the checks.
    scene.simulate("standard");
    initializeCorvane(0);
    // From here on, message boxes are saved under this scenario name.
    messages.nextScenario(QStringLiteral("backup-folder-invalid"));
    {
        CQm3BmcBackupDlg dialog;
        dialog.initialise();
        // A relative path, so that clicking OK triggers the folder check's message.
        dialog.item<QLineEdit>(CQm3BmcBackupDlg::IDC_FOLDER)->setText(QStringLiteral("relative/folder"));
        dialog.button(CBackupFolderDlg::IDC_OK)->click();
    }
    messages.nextScenario(QStringLiteral("dyad-password"));
    {
        CDyadPasswordDlg dialog;
        dialog.initialise();
        dialog.item<QLineEdit>(CDyadPasswordDlg::IDC_PASSWORD)->setText(QStringLiteral("secret"));
        dialog.button(CDyadPasswordDlg::IDC_OK)->click();
    }
    messages.nextScenario(QStringLiteral("backup-outcome"));
    {
        BackupRunRequest request;
        BackupRunResult result;
        // Backup outcome with one failed and three succeeded sections. The same result, marked as
        // a dyad restore with the BIOS and module 1 failed, then gives the second scenario.
        result.failedList = "\noperation.json";
        result.successList = "\nuseraccount.json\nnetwork.json\nalert.json";
        backuprun::showOutcome(nullptr, request, result);
        request.dyad = true;
        request.restore = true;
        result.biosFailed = true;
        result.module1Failed = true;
        messages.nextScenario(QStringLiteral("dyad-restore-outcome"));
        backuprun::showOutcome(nullptr, request, result);
    }
    // Clearing the scenario stops pictures of later boxes. The wait lets any job the dialogs
    // started finish before the scene tears down its BMC.
    messages.nextScenario({});
    coreJobs().waitForIdle();
}

void renderLanguage(uint32_t lcid, PictureMessages& messages, PictureSystemInfo& info, const QString& stage)
{
    // The texts, the file suffix and LANG change together, so one pass renders exactly one
    // language.
    texts::setLanguage(lcid);
    g_language = lcid == texts::kLcidJapanese ? QStringLiteral("ja") : QStringLiteral("en");
    ::setenv("LANG", lcid == texts::kLcidJapanese ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
    // Runs the program's start-up as a launch would. The main menu it opens is drawn by
    // PictureRunner.
    const auto start = [] {
        CQLXAgentApp app;
        app.InitInstance();
    };

    {  // The main menus, as start-up opens them.
        Scene scene(info);
        scene.simulate("standard");
        messages.nextScenario({});
        start();
        // Same profile with a fault added, so start-up takes a different path. The variant tags
        // that menu picture.
        scene.simulate("standard").addFault(failAlways(0x3E, 0xAA));
        g_variant = QStringLiteral("no-battery");
        start();
        scene.simulate("pesca", "0700");
        start();
        scene.simulate("pesca", "060C");
        // Another product id of the same profile, with its own variant tag.
        g_variant = QStringLiteral("no-monitoring");
        start();
        scene.simulate("dyad");
        start();
        scene.simulate("brevon");
        start();
    }
    {  // The dialogs the menus open.
        Scene scene(info);
        scene.simulate("standard");
        initializeCorvane(0);
        CBMCMenuDlg(nullptr).DoModal();
        CAboutDlg(nullptr).DoModal();
        scene.simulate("pesca", "0700");
        initializeCorvane(0);
        CMonitoringMenu(nullptr).DoModal();
        CMonitoringWdt(nullptr).DoModal();
        CMonitoringShutdown(nullptr).DoModal();
        scene.simulate("brevon");
        initializeCorvane(0);
        COrvisMngDlg(nullptr).DoModal();

        // BIOS and battery, from the standard main menu.
        scene.simulate("standard");
        initializeCorvane(0);
        CBiosTabPage(T(6055), nullptr).DoModal();
        {
            // The whole page, which scrolls inside the sheet.
            BiosRecords records;
            get_biosBasic(records.basic);
            get_biosSrlPort(records.serial);
            get_biosConsRedir(records.console);
            CBiosPage page(records);
            page.setWindowTitle(T(6055));
            page.activate();
            save(page, QStringLiteral("CBiosPage"));
        }
        CBatteryMenuDlg(nullptr).DoModal();
        CBatteryInfoMenuDlg(nullptr).DoModal();
        CBatteryPackInfoDlg(nullptr).DoModal();
        CBatteryControllerDlg(nullptr).DoModal();
        CBatteryConfigDlg(nullptr).DoModal();

        // The ECO information dialogs of the ECO pages.
        get_SdrInfo();
        PowerConsumptionInfo reference{};
        get_bmcEcoRefer(&reference);
        NodeManagerStatus status{};
        get_NodeManagerStatus(&status);
        CQm3BmcEcoInfoDlg(reference, status, nullptr).DoModal();
        CQm3BmcEcoInfoMemThrDlg(reference, status, nullptr).DoModal();
        scene.simulate("pesca", "0700");
        initializeCorvane(0);
        get_bmcEcoRefer(&reference);
        // The power capping record as the Pesca ECO page reads it.
        PowerCapRecord record{};
        record.flags[0] = 0;
        std::snprintf(record.currentPower, sizeof(record.currentPower), "%d", 182);
        // A fixed record with current power 182, plus a reader that returns the same record with
        // status 0, so any re-read shows the same values.
        const auto reader = [record](PowerCapRecord& out) {
            out = record;
            return int32_t{0};
        };
        CQm3BmcEcoInfoPescaDlg(reference, record, reader, nullptr).DoModal();

        // The alert test dialogs of the alert pages, and the test's status
        // while it runs and once the BMC sent the alert.
        scene.simulate("standard");
        initializeCorvane(0);
        {
            MailTestSettings mail;
            mail.alertEnabled = true;
            mail.receivers = {{1, QStringLiteral("admin@corvane.test")},
                              {4, QStringLiteral("ops@corvane.test")}};
            mail.from = QStringLiteral("bmc@corvane.test");
            mail.replyTo = QStringLiteral("noreply@corvane.test");
            mail.subject = QStringLiteral("BMC alert");
            mail.subjectSeverity = true;
            mail.dateFormat = QStringLiteral("YYYY/MM/DD");
            mail.server = QStringLiteral("smtp.corvane.test");
            mail.port = QStringLiteral("25");
            mail.authentication = true;
            mail.cramMd5 = true;
            mail.userName = QStringLiteral("mailer");
            CQm3BmcMailAlertTestDlg(mail, nullptr).DoModal();
            SnmpTestSettings snmp;
            snmp.alertEnabled = true;
            snmp.receivers = {{1, QStringLiteral("192.168.1.200")}};
            snmp.computerName = QStringLiteral("CORVANE01");
            snmp.community = QStringLiteral("public");
            snmp.allReceivers = true;
            CQm3BmcSnmpAlertTestDlg(snmp, nullptr).DoModal();

            // The first status dialog is drawn right after the test starts. A second one is polled
            // until it stops polling and is then drawn with the variant "sent".
            alertTest(1);
            CTestStatusDlg(AlertTestKind::Snmp, 1, nullptr).DoModal();
            CTestStatusDlg sent(AlertTestKind::Snmp, 1, nullptr);
            sent.initialise();
            // Each pass forces a poll, lets its job finish and delivers the result. The loop ends
            // when the dialog stops polling, not when a timer fires.
            while (sent.polling()) {
                sent.pollTimer().refreshNow();
                coreJobs().waitForIdle();
                QCoreApplication::sendPostedEvents();
            }
            g_variant = QStringLiteral("sent");
            sent.DoModal();
        }
    }
    {  // The settings dialog and the settings sheet of each family.
        Scene scene(info);
        scene.simulate("standard");
        identify();
        g_variant = QStringLiteral("read");
        CQm3BmcDataSettingDlg(nullptr).DoModal();
        // writeMode switches the settings dialog between its read and write forms. It is set back
        // to 0 before the sheets are drawn.
        settingsState().writeMode = 1;
        g_variant = QStringLiteral("write");
        CQm3BmcDataSettingDlg(nullptr).DoModal();
        settingsState().writeMode = 0;
        renderSettingsSheet(QStringLiteral("standard"));
        scene.simulate("dyad");
        identify();
        renderSettingsSheet(QStringLiteral("dyad"));
        scene.simulate("pesca", "0700");
        identify();
        renderSettingsSheet(QStringLiteral("pesca"));
    }
    {  // Message boxes of the checks.
        Scene scene(info);
        auto& bmc = scene.simulate("standard");
        // Every call of this command fails, which gives the start-unidentified message during
        // start-up.
        bmc.addFault(failAlways(0x06, 0x01));
        messages.nextScenario(QStringLiteral("start-unidentified"));
        start();

        scene.simulate("standard");
        initializeCorvane(0);
        // With the BIOS version absent, building the main menu shows its message. Afterwards the
        // version is restored and the single-instance hold released.
        info.biosVersion.reset();
        messages.nextScenario(QStringLiteral("menu-bios-version"));
        {
            CMainMenuDlg menu;
            menu.initialise();
        }
        info.biosVersion = std::string("R1.07.0");
        releaseSingleInstance();

        messages.nextScenario(QStringLiteral("menu-initialise"));
        menus::runInitialization(nullptr);

        // The read job fails on this command, and its outcome box is recorded.
        scene.simulate("standard").addFault(failAlways(0x3E, 0x35));
        identify();
        messages.nextScenario(QStringLiteral("settings-read-failed"));
        {
            ReadSettingsJob read;
            coreJobs().call([&read] { read.run(); });
            read.showOutcome(nullptr);
        }
        scene.simulate("standard");
        identify();
        readSettings();
        {
            CQmBmcTabPage sheet(T(5369));
            sheet.initialise();
            auto* address = sheet.pages().front()->item<QLineEdit>(CQm3BmcNetworkPage::IDC_IP);
            address->setText(QStringLiteral("10.0.0.256"));
            messages.nextScenario(QStringLiteral("network-address"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
            // Answered OK: the write job's dialog is drawn.
            address->setText(QStringLiteral("10.0.0.25"));
            messages.nextScenario(QStringLiteral("settings-apply"));
            g_variant = QStringLiteral("apply");
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        }
        scene.simulate("dyad");
        identify();
        readSettings();
        {
            CQmBmcTabPage sheet(T(5369));
            sheet.initialise();
            CPageBase* network = sheet.pages().front();
            // 65 fails the prefix check. 64 is then put back so the next Apply gets past the
            // network page and reaches the service page's check.
            network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_PREFIX)->setText(QStringLiteral("65"));
            messages.nextScenario(QStringLiteral("network-prefix"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
            network->item<QLineEdit>(CQm3BmcNetworkPage::IDC_PREFIX)->setText(QStringLiteral("64"));
            sheet.setActivePage(1);
            CPageBase* service = sheet.pages()[1];
            // SSH is switched on with port 443 for the service-ports check.
            service->item<QAbstractButton>(CQm3BmcServicePage::IDC_SSH_ENABLE)->click();
            service->item<QLineEdit>(CQm3BmcServicePage::IDC_SSH_PORT)->setText(QStringLiteral("443"));
            messages.nextScenario(QStringLiteral("service-ports"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        }

        scene.simulate("pesca", "0700");
        initializeCorvane(0);
        messages.nextScenario(QStringLiteral("wdt-timeout"));
        {
            CMonitoringWdt dialog;
            dialog.initialise();
            // 900 is entered so that Apply shows the timeout message.
            dialog.item<QLineEdit>(CMonitoringWdt::IDC_TIMEOUT)->setText(QStringLiteral("900"));
            dialog.button(CMonitoringWdt::IDC_APPLY)->click();
        }
        scene.simulate("brevon");
        initializeCorvane(0);
        messages.nextScenario(QStringLiteral("orvis-key"));
        {
            COrvisMngDlg dialog;
            dialog.initialise();
            // A key is entered so that Apply shows this scenario's message.
            dialog.item<QLineEdit>(COrvisMngDlg::IDC_KEY)->setText(QStringLiteral("key-1"));
            dialog.button(COrvisMngDlg::IDC_APPLY)->click();
        }

        scene.simulate("standard");
        initializeCorvane(0);
        messages.nextScenario(QStringLiteral("bios-same-interrupt"));
        {
            // Both serial ports of the simulated area are on IRQ 3.
            CBiosTabPage sheet(T(6055));
            sheet.initialise();
            sheet.button(CBiosTabPage::IDC_APPLY)->click();
        }
        messages.nextScenario(QStringLiteral("battery-shutdown-delay"));
        {
            CBatteryConfigDlg dialog;
            dialog.initialise();
            // A delay of 256 is entered so that Apply shows the shutdown-delay message.
            dialog.item<QLineEdit>(CBatteryConfigDlg::IDC_SHUTDOWN_DELAY)->setText(QStringLiteral("256"));
            dialog.button(CBatteryConfigDlg::IDC_APPLY)->click();
        }
        messages.nextScenario(QStringLiteral("eco-reset"));
        {
            get_SdrInfo();
            PowerConsumptionInfo reference{};
            get_bmcEcoRefer(&reference);
            NodeManagerStatus status{};
            get_NodeManagerStatus(&status);
            CQm3BmcEcoInfoDlg dialog(reference, status);
            dialog.initialise();
            // The reset of the power statistics is sent as a job. waitForIdle lets it and its
            // message finish inside this scenario.
            dialog.button(CQm3BmcEcoInfoDlg::resetId(CQm3BmcEcoInfoDlg::PowerStatistics))->click();
            coreJobs().waitForIdle();
        }
        // Same fault pattern, but with a completion code passed explicitly.
        scene.simulate("standard").addFault(failAlways(0x3E, 0xAA, 0xCE));
        initializeCorvane(0);
        messages.nextScenario(QStringLiteral("battery-not-available"));
        CBatteryPackInfoDlg(nullptr).DoModal();

        // The system operation and miscellaneous pages: their checks, and
        // the AC-LINK choice when the BIOS settings cannot be read.
        const auto showPageOf = [](CQmBmcTabPage& sheet, const char* pageClass) -> CPageBase* {
            for (size_t i = 0; i < sheet.pages().size(); ++i) {
                CPageBase* page = sheet.pages()[i];
                if (std::strcmp(page->metaObject()->className(), pageClass) == 0 &&
                    sheet.setActivePage(static_cast<int>(i))) {
                    return page;
                }
            }
            std::fprintf(stderr, "corvane-render-dialogs: no page %s to show\n", pageClass);
            std::exit(1);
        };
        scene.simulate("standard");
        identify();
        readSettings();
        {
            CQmBmcTabPage sheet(T(5369));
            sheet.initialise();
            CPageBase* operation = showPageOf(sheet, "CQm3BmcOpnPage");
            // Each Apply records the box of one check. The field is then set to a value that lets
            // the next Apply reach the following check.
            operation->item<QLineEdit>(CQm3BmcOpnPage::IDC_CD_PORT)->setText(QStringLiteral("65533"));
            messages.nextScenario(QStringLiteral("operation-media-port"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
            operation->item<QLineEdit>(CQm3BmcOpnPage::IDC_CD_PORT)->setText(QStringLiteral("5120"));
            operation->item<QLineEdit>(CQm3BmcOpnPage::IDC_KVM_PORT_ENC)->setText(QStringLiteral("5900"));
            messages.nextScenario(QStringLiteral("operation-ports"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
            operation->item<QLineEdit>(CQm3BmcOpnPage::IDC_KVM_PORT_ENC)->setText(QStringLiteral("5901"));
            CPageBase* misc = showPageOf(sheet, "CQm3BmcMiscellaneousPage");
            misc->item<QLineEdit>(CQm3BmcMiscellaneousPage::IDC_DELAY)->setText(QStringLiteral("10"));
            messages.nextScenario(QStringLiteral("misc-delay"));
            sheet.button(CQmBmcTabPage::IDC_APPLY)->click();
        }
        // Failing this command makes the BIOS settings unreadable, so merely showing the
        // miscellaneous page records its message.
        scene.simulate("standard").addFault(failAlways(0x3E, 0x22));
        identify();
        readSettings();
        {
            CQmBmcTabPage sheet(T(5369));
            sheet.initialise();
            messages.nextScenario(QStringLiteral("misc-bios-unreachable"));
            showPageOf(sheet, "CQm3BmcMiscellaneousPage");
        }
        messages.nextScenario({});
        // The extended functionality page in front, on the Pesca family and
        // on its D series without cooling.
        for (const char* productId : {"0700", "0748"}) {
            // Product id 0700 becomes "pesca" and 0748 becomes "pesca-d" in the file names.
            scene.simulate("pesca", productId);
            identify();
            readSettings();
            CQmBmcTabPage sheet(T(5369));
            sheet.initialise();
            CPageBase* extended = showPageOf(sheet, "CQm3BmcExtendFuncPage");
            const QString family =
                std::strcmp(productId, "0700") == 0 ? QStringLiteral("pesca") : QStringLiteral("pesca-d");
            g_variant = family + QStringLiteral("-CQm3BmcExtendFuncPage");
            sheet.DoModal();
            savePage(*extended, QStringLiteral("CQm3BmcExtendFuncPage-") + family);
        }
    }
    {  // The dialogs of the user account pages, and the messages of their checks.
        Scene scene(info);
        scene.simulate("dyad");
        identify();
        readSettings();
        UserAccountBuffers& users = settingsState().users;
        CQm3BmcUserAcAddDlg(users.accounts, 2, nullptr).DoModal();
        CQm3BmcUserAcEditDlg(users.accounts, 0, nullptr).DoModal();
        CQm3BmcADAddEditDlg(users.activeDirectoryGroups, 0, nullptr).DoModal();
        CQm3BmcLDAPAddEditDlg(users.ldapGroups, 0, nullptr).DoModal();

        messages.nextScenario(QStringLiteral("user-name-reserved"));
        {
            CQm3BmcUserAcAddDlg dialog(users.accounts, 2);
            dialog.initialise();
            // The name "eng" in the Add dialog gives the reserved-name message.
            dialog.item<QLineEdit>(CQm3BmcUserAcAddDlg::IDC_NAME)->setText(QStringLiteral("eng"));
            dialog.button(CQm3BmcUserAcAddDlg::IDC_OK)->click();
        }
        messages.nextScenario(QStringLiteral("user-delete"));
        {
            CQm3BmcUserAcPage page;
            page.activate();
            // Delete ids count up from row 0, so this is the second row's Delete button. Its
            // confirmation box is drawn and answered OK.
            page.item<QPushButton>(CQm3BmcUserAcPage::IDC_DELETE_1 + 1)->click();
        }
        messages.nextScenario(QStringLiteral("ad-password"));
        {
            CQm3BmcADPage page;
            page.activate();
            page.item<QAbstractButton>(CQm3BmcADPage::IDC_ENABLE)->click();
            page.item<QLineEdit>(CQm3BmcADPage::IDC_USER)->setText(QStringLiteral("bind"));
            page.item<QLineEdit>(CQm3BmcADPage::IDC_PASSWORD)->setText(QStringLiteral("abcde"));
            // deactivate runs the page's leave checks, and that is what shows the password
            // message.
            page.deactivate();
        }
        messages.nextScenario(QStringLiteral("ldap-bind-password"));
        {
            CQm3BmcLDAPPage page;
            page.activate();
            page.item<QAbstractButton>(CQm3BmcLDAPPage::IDC_ENABLE)->click();
            page.item<QLineEdit>(CQm3BmcLDAPPage::IDC_BIND_PASSWORD)->setText(QStringLiteral("pass#1"));
            page.deactivate();
        }
        messages.nextScenario(QStringLiteral("group-search-base"));
        {
            CQm3BmcLDAPAddEditDlg dialog(users.ldapGroups, 1);
            dialog.initialise();
            dialog.item<QLineEdit>(CQm3BmcLDAPAddEditDlg::IDC_NAME)->setText(QStringLiteral("ops"));
            dialog.button(CAccountGroupDlg::IDC_OK)->click();
        }
        messages.nextScenario({});
    }
    {  // The ECO pages with every mode on, and the messages of their checks.
        Scene scene(info);
        scene.simulate("standard");
        identify();
        readSettings();
        NodeManagerPowerInfo& power = settingsState().nodeManagerPower;
        // All four states are set to 0 and Pa shutdown to 1 before the page activates and reads
        // them.
        power.paState = power.pnState = power.bootState = power.safeState = 0;
        power.paShutdown = 1;
        {
            CQm3BmcEcoPage page;
            page.activate();
            savePage(page, QStringLiteral("CQm3BmcEcoPage-modes-on"));
            messages.nextScenario(QStringLiteral("eco-threshold-pa"));
            // Pn 420 gives the threshold message. 380 then clears it, and 99 cores gives the cores
            // message; each message comes from deactivate.
            page.item<QLineEdit>(CQm3BmcEcoPage::IDC_PN)->setText(QStringLiteral("420"));
            page.deactivate();
            messages.nextScenario(QStringLiteral("eco-cores"));
            page.item<QLineEdit>(CQm3BmcEcoPage::IDC_PN)->setText(QStringLiteral("380"));
            page.item<QLineEdit>(CQm3BmcEcoPage::IDC_CORES)->setText(QStringLiteral("99"));
            page.deactivate();
            messages.nextScenario({});
        }
        scene.simulate("pesca", "0700");
        identify();
        readSettings();
        {
            // A Pa of 800 W lies above the simulated reference power.
            std::snprintf(settingsState().powerCap.paThreshold, sizeof(PowerCapRecord::paThreshold), "%d",
                          800);
            // The stored threshold of 800 is checked when the page activates, so activate alone
            // brings up the message.
            messages.nextScenario(QStringLiteral("eco-out-of-range"));
            CQm3BmcEcoPescaPage page;
            page.activate();
            messages.nextScenario({});
        }
        // These stored values are the ones the next page reads when it activates.
        std::snprintf(settingsState().ecoReference.refUpper, sizeof(PowerConsumptionInfo::refUpper), "%d",
                      1000);
        settingsState().powerCap.flags[1] = 0;
        {
            CQm3BmcEcoPescaPage page;
            page.activate();
            savePage(page, QStringLiteral("CQm3BmcEcoPescaPage-alert-on"));
            messages.nextScenario(QStringLiteral("eco-correction-time"));
            page.item<QLineEdit>(CQm3BmcEcoPescaPage::IDC_TIME)->setText(QStringLiteral("0"));
            page.deactivate();
            messages.nextScenario({});
        }
    }
    renderBackupDialogs(messages, info, stage);
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument that does not start with '-' is accepted. Anything else prints the
    // usage text and exits with 2.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: corvane-render-dialogs OUTDIR\n"
                             "Renders every dialog and the message boxes of its checks to PNG files\n"
                             "in English and Japanese (run with QT_QPA_PLATFORM=offscreen).\n");
        return 2;
    }
    QApplication application(argc, argv);
    g_outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_outDir)) {
        std::fprintf(stderr, "corvane-render-dialogs: cannot create %s\n", argv[1]);
        return 1;
    }

    // A staging installation of our own: registry store, logs, lock folder.
    QTemporaryDir work;
    const std::string stage = (work.path() + QStringLiteral("/stage")).toStdString();
    QDir().mkpath(QString::fromStdString(stage) + QStringLiteral("/logs"));
    QDir().mkpath(work.path() + QStringLiteral("/locks"));
    const std::string registryPath = (work.path() + QStringLiteral("/registry")).toStdString();
    writeRegistry(registryPath, stage);
    ::setenv("CORVANE_REGISTRY", registryPath.c_str(), 1);
    ::setenv("CORVANE_LOCK_DIR", (work.path() + QStringLiteral("/locks")).toUtf8().constData(), 1);

    // Lasts for the whole run, so the waits of the simulated BMC take no real time.
    host::ScopedVirtualClock clock;  // the simulated BMC's waits cost no time
    PictureSystemInfo info;
    // The three hooks are installed before any dialog exists and removed after both passes, while
    // the objects they point to are still alive.
    host::setSystemInfo(&info);
    PictureRunner runner;
    setModalRunner(&runner);
    PictureMessages messages;
    setMessageService(&messages);

    // The program's own dialogs, as its start registers them.
    registerProgramDialogs(dialogRegistry());
    // English first, then Japanese. Each pass repeats every scene.
    for (uint32_t lcid : {texts::kLcidEnglish, texts::kLcidJapanese}) {
        renderLanguage(lcid, messages, info, QString::fromStdString(stage));
    }

    setMessageService(nullptr);
    setModalRunner(nullptr);
    host::setSystemInfo(nullptr);
    for (const QString& path : g_written) {
        std::printf("%s\n", qPrintable(path));
    }
    // Exits with 1 when no picture was written at all.
    return g_written.empty() ? 1 : 0;
}
