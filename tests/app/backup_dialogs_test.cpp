// The backup, restore and initialisation dialogs against the simulated BMC:
// a backup and a restore through the menus on a standard and a two-module
// profile (with the archive), the folder checks, the files a restore offers,
// foreign and broken archives, the restore password, restore steps whose
// preparation failed, clearing the SEL, initialising and resetting, and
// dialogs that cannot be closed while their job runs.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "corvane/backup.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "dialogs/backup_dlg.h"
#include "dialogs/backup_folders.h"
#include "dialogs/backup_run.h"
#include "dialogs/bmc_data_setting_dlg.h"
#include "dialogs/dyad_backup_dlg.h"
#include "dialogs/file_choice.h"
#include "dialogs/reset_initialize_dlg.h"
#include "host/process.h"
#include "menus/bmc_menu_dlg.h"
#include "menus/dyad_main_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "settings/settings_jobs.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"

namespace fs = std::filesystem;

namespace {

// Each section file of a full backup, every name preceded by a newline, in the order the finished
// message lists them. Appended to "Backup was finished.\r\n", this gives a blank line and then the
// seven names, matching the seven files a full backup writes.
const std::string kAllSections =
    "\nuseraccount.json\nnetwork.json\nalert.json\noperation.json\neco.json\nbasic.json\nbattery.json";

// Lets a dialog's job run and its outcome arrive, as the modal loop would.
int runUntilEnded(CDialogBase& dialog)
{
    // Bounded at 1000 turns so a dialog that never ends cannot hang the test. Each turn lets the
    // core worker finish its queued jobs and then delivers the events they posted back to the GUI
    // thread, which is how a job's outcome reaches the dialog. After the loop the dialog's end
    // result is returned whether or not it ended.
    for (int turn = 0; turn < 1000 && !dialog.ended(); ++turn) {
        coreJobs().waitForIdle();
        QCoreApplication::sendPostedEvents();
    }
    return dialog.endResult();
}

// Reads the whole file as bytes, so "\r\n" and binary images compare exactly. A file that cannot
// be opened yields an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream truncates the file and closes it at the end of the statement, so the
// content is on disk before the next line reads it.
void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Keeps the permission bits together with the setuid, setgid and sticky bits and drops the file
// type, so the result compares directly with 0700 or 0600. If stat fails, the zeroed struct gives
// 0.
mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Only the file names, sorted by the set. A folder that does not exist gives an empty set instead
// of letting directory_iterator throw.
std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

// Replaces the first `from` of a module's section document.
void changeDocument(sim::Bmc& bmc, uint8_t section, sim::Module module, const std::string& from,
                    const std::string& to)
{
    // If `from` is absent, QVERIFY2 records the failure and returns before the document is written
    // back, and the message names the missing text.
    std::string text = bmc.document(section, module);
    const size_t at = text.find(from);
    QVERIFY2(at != std::string::npos, from.c_str());
    text.replace(at, from.size(), to);
    bmc.setDocument(section, text, module);
}

// Plain substring test, used for documents that must hold one value without being compared whole.
bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A fault matching one netfn and command pair, answered with completion code 0xC1. times is set to
// -1, and the other fields keep their defaults.
sim::Fault failAlways(uint8_t netfn, uint8_t command)
{
    sim::Fault fault;
    fault.netfn = netfn;
    fault.command = command;
    fault.completionCode = 0xC1;
    fault.times = -1;
    return fault;
}

// Stands in for the folder and archive browsers. It returns whatever `folder` or `archive` holds,
// an empty QString when unset, and records each call in `asked`: a folder request as
// "title|start", an archive request as its start file.
class FakeChooser final : public FileChooser {
public:
    QString folder;
    QString archive;
    QStringList asked;

    QString chooseFolder(QWidget*, const QString& title, const QString& start) override
    {
        asked << title + QLatin1Char('|') + start;
        return folder;
    }
    QString chooseArchive(QWidget*, const QString& startFile) override
    {
        asked << startFile;
        return archive;
    }
};

}  // namespace

// Qt Test calls each slot ending in _data first to build the rows, then calls the matching slot
// once per row. init and cleanup run around every row.
class BackupDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Creates a fresh environment for every test function and row: an installation folder with the
    // tools, a separate working folder, the BIOS image, the core log path, the chooser and the
    // dialog registry.
    void init();
    // Undoes init in reverse: the core log and the chooser are detached before the environment and
    // the working folder are destroyed.
    void cleanup();
    void standardBackupAndRestoreThroughTheMenu();
    void backupFolderChecks_data();
    void backupFolderChecks();
    void restoreOffersOnlyTheFilesFound();
    void failedAndInvalidFilesAreReported();
    void dyadBackupAndRestoreWithTheArchive();
    void archivesThatAreNoBackup_data();
    void archivesThatAreNoBackup();
    void restorePassword();
    void restoreStepsWhosePreparationFailedDoNotRun();
    void clearSelInitialiseAndReset_data();
    void clearSelInitialiseAndReset();
    void dialogsCannotCloseWhileTheJobRuns();

private:
    // Starts the simulated BMC of `profile`, initialises the core, and sets the flags that make
    // every standard section offered.
    void standard(const std::string& profile = "standard");
    // Starts the two-module profile and points the series' registry key at a BIOS tool inside
    // dbg_.
    void dyad();
    // The dyad menu's Backup or Restore button with the dialog driven by
    // `driver` (and the password dialog answered with `password`).
    void dyadMenu(int button, std::function<int(CDialogBase&)> driver, const QString& password = "pluvesk");
    // The core's own log, which init directs to BMC_Access.txt in the working folder.
    std::string coreLog() const { return readFile(dir_->path().toStdString() + "/BMC_Access.txt"); }

    // Held by pointer so that init can build them anew and cleanup can destroy them; the test
    // object itself lives across all functions.
    std::unique_ptr<AppEnvironment> env_;
    std::unique_ptr<QTemporaryDir> dir_;
    // tools_ is the installation folder ("PathName"), dbg_ the BIOS tool's folder, and nvram_ the
    // image the sample BIOS scripts save and restore.
    fs::path tools_;
    fs::path dbg_;
    fs::path nvram_;
    FakeChooser chooser_;
};

// The environment must exist first, because the installation folder comes from its stage().
void BackupDialogsTest::init()
{
    env_ = std::make_unique<AppEnvironment>();
    dir_ = std::make_unique<QTemporaryDir>();
    const fs::path root = dir_->path().toStdString();
    // The installation folder holds the archive tools of the build, the
    // sample BIOS scripts and "version" beside the program.
    tools_ = env_->stage();
    // The archive tools and BIOS scripts come from the folder the test program runs from. The
    // programs are linked there and the scripts copied.
    const fs::path build = QCoreApplication::applicationDirPath().toStdString();
    for (const char* program : {"corvzip", "corvunz"}) {
        fs::create_symlink(build / program, tools_ / program);
    }
    for (const char* script : {"backup_bios.sh", "restore_bios.sh"}) {
        fs::copy_file(build / script, tools_ / script);
    }
    // "version" beside the program. Its content is written here and not checked by these tests.
    writeFile(tools_ / "version", "1.0.0\n");
    // The sample scripts save and restore this image.
    nvram_ = root / "nvram.bin";
    writeFile(nvram_, "NVRAM image of the server");
    ::setenv("CORVANE_BIOS_NVRAM", nvram_.c_str(), 1);
    dbg_ = root / "dbg";
    fs::create_directories(dbg_);
    // The core's log path is set through the core worker's call, in this test's working folder, so
    // coreLog() can read what the core logged.
    coreJobs().call([path = root.string() + "/BMC_Access.txt"] { setLogFilePath(path.c_str()); });

    // The chooser is a member and so outlives a single test function; resetting it clears the
    // previous test's answers and recorded calls.
    chooser_ = FakeChooser{};
    setFileChooser(&chooser_);
    // The settings dialog that carries each backup or restore job is run to its end instead of a
    // modal loop, so every run started from a dialog finishes before the click returns.
    env_->modals.drivers["CQm3BmcDataSettingDlg"] = runUntilEnded;
    registerProgramDialogs(dialogRegistry());
}

void BackupDialogsTest::cleanup()
{
    // Clears the core's log path before the working folder that holds the log file is removed.
    coreJobs().call([] { setLogFilePath(""); });
    setFileChooser(nullptr);
    ::unsetenv("CORVANE_BIOS_NVRAM");
    // The environment goes before the working folder, so the simulated BMC and its endpoint are
    // torn down first.
    env_.reset();
    dir_.reset();
}

// initializeCorvane must report a positive kind for the profile. With ecoAllowed and batteryModel
// set to 1, the ECO and battery sections are offered; the tests that set them to 0 show those
// boxes hidden.
void BackupDialogsTest::standard(const std::string& profile)
{
    env_->simulate(profile);
    QVERIFY(initializeCorvane(0) > 0);
    appFlags().ecoAllowed = 1;
    appFlags().sdrProbeState = -2;
    appFlags().batteryModel = 1;
}

// The two-module profile must be reported as CORVANE_KIND_DYAD.
void BackupDialogsTest::dyad()
{
    env_->simulate("dyad");
    QCOMPARE(initializeCorvane(0), CORVANE_KIND_DYAD);
    appFlags().dyadSeries = 1;
    // The BIOS tool's folder, as the series' registry key names it.
    writeFile(dbg_ / "dbg.exe", "tool");
    // Appends the series' key to the registry store, so the BIOS tool's folder is dbg_. The BIOS
    // image goes there during a restore, and removing dbg_ makes that step fail.
    std::ofstream(env_->registryPath(), std::ios::app)
        << "[SOFTWARE\\VYR\\dyadseries]\n\"dbgPath\"=\"" << (dbg_ / "dbg.exe").string() << "\"\n";
}

// Button 11001 opens the backup dialog; any other button is taken to open the restore dialog.
void BackupDialogsTest::dyadMenu(int button, std::function<int(CDialogBase&)> driver, const QString& password)
{
    const char* name = button == 11001 ? "CDyadBackupDlg" : "CDyadRestoreDlg";
    env_->modals.drivers[name] = std::move(driver);
    // Types the password and presses OK. A wrong password leaves the dialog open, so it is then
    // counted as cancelled, and the menu never opens the restore dialog.
    env_->modals.drivers["CDyadPasswordDlg"] = [password](CDialogBase& dialog) {
        dialog.item<QLineEdit>(CDyadPasswordDlg::IDC_PASSWORD)->setText(password);
        dialog.button(CDyadPasswordDlg::IDC_OK)->click();
        return dialog.ended() ? dialog.endResult() : int(IDCANCEL);
    };
    // The menu must initialise against the simulated BMC before its buttons are clicked.
    CDyadMainMenuDlg menu;
    QVERIFY(menu.initialise());
    menu.button(button)->click();
}

// Covers a full backup and a two-section restore through the main menu, the files written and
// their modes, and the folders remembered for the next dialog.
void BackupDialogsTest::standardBackupAndRestoreThroughTheMenu()
{
    standard();
    sim::Bmc& bmc = env_->bmc();
    const fs::path folder = dir_->path().toStdString() + "/backup";
    CMainMenuDlg menu;
    QVERIFY(menu.initialise());
    // Buttons 1282 (backup) and 1283 (restore) are clicked below; 1280 is only checked to be
    // enabled.
    QVERIFY(menu.button(1282)->isEnabled());
    QVERIFY(menu.button(1283)->isEnabled());
    QVERIFY(menu.button(1280)->isEnabled());

    // Checks the starting folder and browses to the backup folder. An unexpected start cancels,
    // which makes the comparisons that follow fail and prints the folder shown.
    env_->modals.drivers["CQm3BmcBackupDlg"] = [&](CDialogBase& dialog) {
        // No folder remembered yet: "json" in the program folder.
        const QString shown = dialog.item<QLineEdit>(CQm3BmcBackupDlg::IDC_FOLDER)->text();
        if (shown != QString::fromStdString((tools_ / "json").string())) {
            qWarning("initial folder %s", qPrintable(shown));
            return int(IDCANCEL);
        }
        chooser_.folder = QString::fromStdString(folder.string());
        dialog.button(CQm3BmcBackupDlg::IDC_BROWSE)->click();
        dialog.button(CBackupFolderDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    menu.button(1282)->click();
    // The backup dialog ran first, then the settings dialog that carried the job.
    QCOMPARE(env_->modals.shown, (std::vector<std::string>{"CQm3BmcBackupDlg", "CQm3BmcDataSettingDlg"}));
    // The browser was asked once, with its title and the folder shown as its start.
    QCOMPARE(chooser_.asked,
             QStringList{"Please select a folder.|" + QString::fromStdString((tools_ / "json").string())});
    // Only two messages appear: the confirmation, answered OK by the recorder, and the finished
    // message.
    QCOMPARE(env_->messages.shown.size(), size_t{2});
    const MessageRequest& confirm = env_->messages.shown[0];
    QCOMPARE(confirm.text, T(6137));
    QCOMPARE(confirm.icon, MsgIcon::Question);
    QCOMPARE(confirm.buttons, MsgButtons::OkCancel);
    // The confirmation defaults to Cancel, so only an explicit OK starts the backup.
    QVERIFY(confirm.defaultCancel);
    QCOMPARE(env_->messages.shown[1].text, QString::fromStdString("Backup was finished.\r\n" + kAllSections));
    QCOMPARE(env_->messages.shown[1].icon, MsgIcon::Information);
    // The folder was made for the backup; every file is the owner's only.
    QCOMPARE(modeOf(folder), 0700u);
    QCOMPARE(entries(folder).size(), size_t{7});
    for (const std::string& name : entries(folder)) {
        QCOMPARE(modeOf(folder / name), 0600u);
    }
    // Each file is the BMC's section document byte for byte, as shown for the network section.
    QCOMPARE(readFile(folder / "network.json"), bmc.document(SECTION_NETWORKCONFIG));
    // The remembered backup folder is written as a single line ending in a newline.
    QCOMPARE(readFile(tools_ / "json_config.ini"), "BACKUP_PATH=" + folder.string() + "\n");
    QVERIFY(
        env_->logHas(QStringLiteral("success_json(useraccount.json network.json alert.json operation.json "
                                    "eco.json basic.json battery.json)")));

    // The BMC changes; the network and alert sections are restored.
    changeDocument(bmc, SECTION_NETWORKCONFIG, sim::Module::Default, "bmc0", "changed0");
    changeDocument(bmc, SECTION_ALERTCONFIG, sim::Module::Default, "true", "false");
    // Cleared so that the restore's messages and dialogs compare from empty.
    env_->messages.shown.clear();
    env_->modals.shown.clear();
    // If OK is already enabled, the default folder offered a backup, which would be wrong, so the
    // run is cancelled. Otherwise the backup folder is typed in and only the network and alert
    // sections are ticked.
    env_->modals.drivers["CQm3BmcRestoreDlg"] = [&](CDialogBase& dialog) {
        // No restore folder remembered yet: the default one, which holds no
        // backup.
        if (dialog.button(CBackupFolderDlg::IDC_OK)->isEnabled()) {
            return int(IDCANCEL);
        }
        dialog.item<QLineEdit>(CQm3BmcRestoreDlg::IDC_FOLDER)
            ->setText(QString::fromStdString(folder.string()));
        for (int section = 0; section < kBackupSectionCount; ++section) {
            const bool wanted = section == kSectionNetwork || section == kSectionAlert;
            dialog.item<QCheckBox>(CBackupFolderDlg::targetId(section))->setChecked(wanted);
        }
        dialog.button(CBackupFolderDlg::IDC_OK)->click();
        return dialog.endResult();
    };
    menu.button(1283)->click();
    QCOMPARE(env_->modals.shown, (std::vector<std::string>{"CQm3BmcRestoreDlg", "CQm3BmcDataSettingDlg"}));
    // The restore's confirmation, then a finished list that names only the two sections restored.
    QCOMPARE(env_->messages.texts(),
             (QStringList{T(6138), "Restore was finished.\r\n\nnetwork.json\nalert.json"}));
    QCOMPARE(env_->messages.shown[1].icon, MsgIcon::Information);
    // The network section must hold "bmc0" again, and the alert section must equal its file
    // exactly.
    QVERIFY(holds(bmc.document(SECTION_NETWORKCONFIG), "\"bmc0\""));
    QVERIFY(!holds(bmc.document(SECTION_NETWORKCONFIG), "changed0"));
    QCOMPARE(bmc.document(SECTION_ALERTCONFIG), readFile(folder / "alert.json"));
    // RESTORE_PATH follows the existing BACKUP_PATH line, without a newline of its own.
    QCOMPARE(readFile(tools_ / "json_config.ini"),
             "BACKUP_PATH=" + folder.string() + "\nRESTORE_PATH=" + folder.string());

    // The next dialogs start in the folders remembered.
    CQm3BmcBackupDlg backup;
    // Both new dialogs read the remembered folders during initialise.
    QVERIFY(backup.initialise());
    QCOMPARE(backup.folderText(), QString::fromStdString(folder.string()));
    CQm3BmcRestoreDlg restore;
    QVERIFY(restore.initialise());
    QCOMPARE(restore.folderText(), QString::fromStdString(folder.string()));
}

// Each row names a folder, the refusal it must cause (if any), and the answer given when
// overwriting is asked.
void BackupDialogsTest::backupFolderChecks_data()
{
    QTest::addColumn<QString>("folder");   // below the test's folder; "/..." as it stands
    QTest::addColumn<QString>("message");  // empty: the backup runs
    QTest::addColumn<int>("overwrite");    // the answer to 6141 (0: not asked)
    QTest::newRow("missing folder is created") << "new" << QString() << 0;
    // A refused folder's message follows the confirmation and carries a warning icon, as checked
    // below.
    QTest::newRow("read-only parent") << "locked/new" << T(6140) << 0;
    QTest::newRow("read-only folder") << "locked" << T(6140) << 0;
    QTest::newRow("parent missing") << "none/new" << T(6158) << 0;
    QTest::newRow("relative") << "@relative" << T(6139) << 0;
    // "/" followed by 259 characters is 260 in all, and it is refused with the same message as a
    // relative path.
    QTest::newRow("260 characters") << "@long" << T(6139) << 0;
    QTest::newRow("existing file, overwrite") << "full" << QString() << int(IDOK);
    QTest::newRow("existing file, keep") << "full" << QString() << int(IDCANCEL);
}

// Checks which folders a backup refuses, whether an existing file is overwritten only on request,
// and that a refused folder is never created.
void BackupDialogsTest::backupFolderChecks()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(int, overwrite);
    standard();
    const fs::path root = dir_->path().toStdString();
    fs::create_directories(root / "locked");
    // Read and execute only, so nothing can be made in or below the locked folder.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directories(root / "full");
    // An existing alert.json makes the backup ask before it overwrites.
    writeFile(root / "full" / "alert.json", "old");
    // Every folder is taken below the working folder unless the row names one of the two markers.
    QString text = QString::fromStdString((root / folder.toStdString()).string());
    if (folder == "@relative") {
        text = QStringLiteral("backup");
    } else if (folder == "@long") {
        text = QStringLiteral("/") + QString(259, QLatin1Char('a'));
    }

    CQm3BmcBackupDlg dialog;
    QVERIFY(dialog.initialise());
    // Chosen or typed alike: a folder too long is refused, never cut.
    chooser_.folder = text;
    dialog.button(CQm3BmcBackupDlg::IDC_BROWSE)->click();
    // The full text is kept even at 260 characters; each section's line shows the folder with its
    // file name appended.
    QCOMPARE(dialog.folderText(), text);
    QCOMPARE(dialog.item<QLineEdit>(CBackupFolderDlg::pathId(kSectionAlert))->text(),
             text + QStringLiteral("/alert.json"));
    if (overwrite != 0) {
        // The queue is read from the front: OK for the confirmation, then the row's answer for the
        // overwrite question.
        env_->messages.answers = {IDOK, overwrite};
    }
    dialog.button(CBackupFolderDlg::IDC_OK)->click();
    // The owner's rights are restored before any check, so a failing comparison cannot leave a
    // folder that the temporary folder cannot remove.
    fs::permissions(root / "locked", fs::perms::owner_all);

    // Builds the expected sequence: the confirmation always comes first, then either the refusal
    // or the overwrite question, then the finished message if the backup ran.
    QStringList expected{T(6137)};
    if (!message.isEmpty()) {
        expected << message;
    } else if (overwrite != 0) {
        expected << T(6141);
    }
    // In "existing file, keep" the message is empty but the answer is IDCANCEL, so nothing runs
    // and alert.json stays "old".
    const bool runs = message.isEmpty() && overwrite != int(IDCANCEL);
    if (runs) {
        expected << QString::fromStdString("Backup was finished.\r\n" + kAllSections);
    }
    QCOMPARE(env_->messages.texts(), expected);
    if (!message.isEmpty()) {
        QCOMPARE(env_->messages.shown[1].icon, MsgIcon::Warning);
    }
    // Only a run ends the dialog and shows the settings dialog, the one modal counted.
    QCOMPARE(dialog.ended(), runs);
    QCOMPARE(env_->modals.shown.size(), size_t{runs ? 1u : 0u});
    // The refused paths locked/new and none/new must not exist, not even in part.
    QCOMPARE(fs::exists(root / "locked" / "new"), false);
    QCOMPARE(fs::exists(root / "none"), false);
    if (folder == "full") {
        // The old content survives exactly when the backup did not run.
        QCOMPARE(readFile(root / "full" / "alert.json") == "old", !runs);
    }
    if (runs) {
        QCOMPARE(entries(root / folder.toStdString()).size(), size_t{7});
    }
}

// With no battery controller, the battery box is hidden and its file counts as not found even
// though battery.json exists. Only network and alert are found, enabled and ticked.
void BackupDialogsTest::restoreOffersOnlyTheFilesFound()
{
    standard();
    appFlags().batteryModel = 0;  // no battery controller: not offered at all
    const fs::path folder = dir_->path().toStdString() + "/set";
    fs::create_directories(folder);
    for (const char* name : {"network.json", "alert.json", "battery.json"}) {
        writeFile(folder / name, "{}");
    }
    CQm3BmcRestoreDlg dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(CQm3BmcRestoreDlg::IDC_FOLDER)->setText(QString::fromStdString(folder.string()));
    // Each section's box is enabled and ticked exactly when its file was found. Its line shows the
    // file's full path, or the bare name followed by "(File not found)".
    for (int section = 0; section < kBackupSectionCount; ++section) {
        const QCheckBox* target = dialog.item<QCheckBox>(CBackupFolderDlg::targetId(section));
        const QString path = dialog.item<QLineEdit>(CBackupFolderDlg::pathId(section))->text();
        const QString file = QString::fromLatin1(backupSectionFile(section));
        const bool found = section == kSectionNetwork || section == kSectionAlert;
        QCOMPARE(target->isEnabled(), found);
        QCOMPARE(target->isChecked(), found);
        QCOMPARE(path, found ? QString::fromStdString((folder / file.toStdString()).string())
                             : file + QStringLiteral("(File not found)"));
        QCOMPARE(target->isVisibleTo(&dialog), section != kSectionBattery);
    }
    QVERIFY(dialog.button(CBackupFolderDlg::IDC_OK)->isEnabled());
    // Nothing to restore: OK cannot be pressed.
    dialog.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionNetwork))->setChecked(false);
    dialog.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionAlert))->setChecked(false);
    QVERIFY(!dialog.button(CBackupFolderDlg::IDC_OK)->isEnabled());
    // A folder that does not exist leaves nothing to offer.
    dialog.item<QLineEdit>(CQm3BmcRestoreDlg::IDC_FOLDER)->setText(QStringLiteral("/nonexistent"));
    QVERIFY(!dialog.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionAlert))->isEnabled());
    // A backup does not offer ECO when the ECO settings are not allowed.
    appFlags().ecoAllowed = 0;
    CQm3BmcBackupDlg backup;
    QVERIFY(backup.initialise());
    QVERIFY(!backup.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionEco))->isVisibleTo(&backup));
    QVERIFY(!backup.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionEco))->isChecked());
    QVERIFY(backup.item<QCheckBox>(CBackupFolderDlg::targetId(kSectionBasic))->isChecked());
}

// Checks how saving failures, files missing at restore time and files of another section are
// reported, and what is still done alongside them.
void BackupDialogsTest::failedAndInvalidFilesAreReported()
{
    standard();
    sim::Bmc& bmc = env_->bmc();
    const fs::path folder = dir_->path().toStdString() + "/set";
    const QString folderText = QString::fromStdString(folder.string());
    // An empty operation section cannot be saved.
    const std::string operation = bmc.document(SECTION_OPERATIONCONFIG);
    // An empty document for the operation section.
    bmc.setDocument(SECTION_OPERATIONCONFIG, "");
    {
        CQm3BmcBackupDlg dialog;
        QVERIFY(dialog.initialise());
        dialog.item<QLineEdit>(CQm3BmcBackupDlg::IDC_FOLDER)->setText(folderText);
        dialog.button(CBackupFolderDlg::IDC_OK)->click();
    }
    // Index 0 is the confirmation. The failure list comes first, then a blank line pair, then the
    // finished list without operation.json.
    QCOMPARE(env_->messages.shown.at(1).text,
             QStringLiteral("Failed to save the file as follows:\r\n\noperation.json\r\n\r\n"
                            "Backup was finished.\r\n\nuseraccount.json\nnetwork.json\nalert.json\neco.json\n"
                            "basic.json\nbattery.json"));
    QCOMPARE(env_->messages.shown.at(1).icon, MsgIcon::Warning);
    QVERIFY(env_->logHas(QStringLiteral("err_json(operation.json)")));

    // Nothing saved at all: only the failure.
    env_->messages.shown.clear();
    {
        CQm3BmcBackupDlg dialog;
        QVERIFY(dialog.initialise());
        // Only the failing section is ticked, so the finished part is left out entirely.
        for (int section = 0; section < kBackupSectionCount; ++section) {
            dialog.item<QCheckBox>(CBackupFolderDlg::targetId(section))
                ->setChecked(section == kSectionOperation);
        }
        dialog.button(CBackupFolderDlg::IDC_OK)->click();
    }
    QCOMPARE(env_->messages.texts().last(),
             QStringLiteral("Failed to save the file as follows:\r\n\noperation.json"));
    // The original document is put back so the restore below works with a complete BMC.
    bmc.setDocument(SECTION_OPERATIONCONFIG, operation);

    // A restore with a file of another section and a file that went away.
    writeFile(folder / "eco.json", "{ \"NETWORKCONFIG\" : {} }");
    env_->messages.shown.clear();
    CQm3BmcRestoreDlg dialog;
    QVERIFY(dialog.initialise());
    dialog.item<QLineEdit>(CQm3BmcRestoreDlg::IDC_FOLDER)->setText(folderText);
    // Removed after the dialog found the file but before OK, so applying it fails.
    fs::remove(folder / "battery.json");
    dialog.button(CBackupFolderDlg::IDC_OK)->click();
    // Failed applies come first, then invalid files, then the sections restored: four, because
    // operation.json was never saved.
    QCOMPARE(
        env_->messages.texts().last(),
        QStringLiteral("Can not restore, because failed to apply from the file as follows:\r\n\nbattery.json"
                       "\r\n\r\nCan not restore, because invalid file as follows:\r\n\neco.json\r\n\r\n"
                       "Restore was finished.\r\n\nuseraccount.json\nnetwork.json\nalert.json\nbasic.json"));
    QCOMPARE(env_->messages.shown.back().icon, MsgIcon::Warning);
    QVERIFY(env_->logHas(QStringLiteral("invalid_json(eco.json)")));
}

// Covers a backup of the two-module profile into one archive, what the archive holds, and a full
// restore from it, including the UUID.
void BackupDialogsTest::dyadBackupAndRestoreWithTheArchive()
{
    dyad();
    sim::Bmc& bmc = env_->bmc();
    const fs::path folder = dir_->path().toStdString() + "/dyad";
    const fs::path work = tools_ / "temp";
    // Kept to compare with the image the restore puts back.
    const std::string image = readFile(nvram_);
    QStringList problems;
    // The backup driver collects problems instead of using QVERIFY, since QVERIFY cannot be used
    // in a lambda that returns int.
    dyadMenu(11001, [&](CDialogBase& dialog) {
        for (int id : {CDyadBackupDlg::IDC_FRU, CDyadBackupDlg::IDC_BIOS, CDyadBackupDlg::IDC_BMC}) {
            if (!dialog.item<QCheckBox>(id)->isChecked()) {
                problems << QStringLiteral("target %1 not ticked").arg(id);
            }
        }
        dialog.item<QLineEdit>(CDyadBackupDlg::IDC_FOLDER)->setText(QString::fromStdString(folder.string()));
        dialog.button(CDyadBackupDlg::IDC_OK)->click();
        return dialog.endResult();
    });
    QCOMPARE(problems, QStringList{});
    // The backup shows no password dialog, although dyadMenu registers a driver for one.
    QCOMPARE(env_->modals.shown, (std::vector<std::string>{"CDyadBackupDlg", "CQm3BmcDataSettingDlg"}));
    // The backup's confirmation, then its single finished message.
    QCOMPARE(env_->messages.texts(), (QStringList{T(6213), QStringLiteral("Backup was executed.")}));
    // The folder holds only the archive, readable by its owner alone.
    QCOMPARE(entries(folder), std::set<std::string>{"bkupdata.zip"});
    QCOMPARE(modeOf(folder / "bkupdata.zip"), 0600u);
    // The work folder held the set with its passwords only while it was packed.
    QVERIFY(entries(work).empty());
    QVERIFY(!fs::exists(dbg_ / "biosnvram.bin"));
    QCOMPARE(readFile(tools_ / "bkup_rstr_config.ini"), "BACKUP_PATH=" + folder.string() + "\n");
    QVERIFY(env_->logHas(QStringLiteral("set_bmcflag success.")));

    // What the archive holds: each module's network settings of its own, the
    // common sections once, the FRU images, the BIOS image, the other BMC
    // settings and the marker.
    const fs::path unpacked = dir_->path().toStdString() + "/unpacked";
    fs::create_directories(unpacked);
    // Unpacks the archive with the archive tool into a separate folder, which serves as the tool's
    // working directory.
    QCOMPARE(host::runProcess({(tools_ / "corvunz").string(), "-x", "-o", (folder / "bkupdata.zip").string()},
                              unpacked.string())
                 .exitStatus,
             0);
    // Eleven entries: no eco.json or battery.json is packed for this profile.
    QCOMPARE(entries(unpacked),
             (std::set<std::string>{"_corvane_zip", "alert.json", "basic.json", "biosnvram.bin",
                                    "bmc_other.dat", "fru_product.dat", "fru_uuid.dat", "network0.json",
                                    "network1.json", "operation.json", "useraccount.json"}));
    // The archive's BIOS image is the one the backup script saved.
    QCOMPARE(readFile(unpacked / "biosnvram.bin"), image);
    QVERIFY(holds(readFile(unpacked / "network0.json"), "\"bmc0\""));
    QVERIFY(holds(readFile(unpacked / "network1.json"), "\"bmc1\""));

    // The server changes; everything is restored.
    changeDocument(bmc, SECTION_NETWORKCONFIG, sim::Module::Module0, "bmc0", "changed0");
    changeDocument(bmc, SECTION_NETWORKCONFIG, sim::Module::Module1, "bmc1", "changed1");
    const std::string alert = bmc.document(SECTION_ALERTCONFIG, sim::Module::Module1);
    changeDocument(bmc, SECTION_ALERTCONFIG, sim::Module::Module1, "true", "false");
    writeFile(nvram_, "another image");
    env_->messages.shown.clear();
    env_->modals.shown.clear();
    // The path the archive browser returns when Browse is pressed.
    chooser_.archive = QString::fromStdString((folder / "bkupdata.zip").string());
    dyadMenu(
        11002,
        [&](CDialogBase& dialog) {
            // Checks that OK stays disabled until an archive is chosen and that the three targets
            // are enabled and ticked. The UUID box must be enabled but unticked; the test then
            // ticks it.
            if (dialog.button(CDyadRestoreDlg::IDC_OK)->isEnabled()) {
                problems << QStringLiteral("OK before an archive was chosen");
            }
            dialog.button(CDyadRestoreDlg::IDC_BROWSE)->click();
            for (int id : {CDyadRestoreDlg::IDC_FRU, CDyadRestoreDlg::IDC_BIOS, CDyadRestoreDlg::IDC_BMC}) {
                if (!dialog.item<QCheckBox>(id)->isEnabled() || !dialog.item<QCheckBox>(id)->isChecked()) {
                    problems << QStringLiteral("target %1 not offered").arg(id);
                }
            }
            QCheckBox* uuid = dialog.item<QCheckBox>(CDyadRestoreDlg::IDC_UUID);
            if (!uuid->isEnabled() || uuid->isChecked()) {
                problems << QStringLiteral("include UUID not offered unticked");
            }
            uuid->setChecked(true);
            dialog.button(CDyadRestoreDlg::IDC_OK)->click();
            return dialog.endResult();
        },
        QStringLiteral("PluVesk"));
    QCOMPARE(problems, QStringList{});
    // The password dialog comes before the restore dialog, and the job's settings dialog runs
    // last.
    QCOMPARE(env_->modals.shown,
             (std::vector<std::string>{"CDyadPasswordDlg", "CDyadRestoreDlg", "CQm3BmcDataSettingDlg"}));
    // The archive's folder is where the browser starts the next time.
    QCOMPARE(chooser_.asked, QStringList{QString::fromStdString((folder / "bkupdata.zip").string())});
    // The restore's confirmation is two texts joined by "\r\n", followed by the final instruction.
    QCOMPARE(env_->messages.texts(),
             (QStringList{T(6217) + "\r\n" + T(6215), "The system has restored all necessary contents.\r\n"
                                                      "Shut down the Windows and unplug ac cables."}));
    // Every change was undone on both modules and in the BIOS image, and nothing was left in the
    // work folder or the tool's folder.
    QVERIFY(holds(bmc.document(SECTION_NETWORKCONFIG, sim::Module::Module0), "\"bmc0\""));
    QVERIFY(holds(bmc.document(SECTION_NETWORKCONFIG, sim::Module::Module1), "\"bmc1\""));
    QCOMPARE(bmc.document(SECTION_ALERTCONFIG, sim::Module::Module1), alert);
    QCOMPARE(readFile(nvram_), image);
    QVERIFY(entries(work).empty());
    QVERIFY(!fs::exists(dbg_ / "biosnvram.bin"));
    // This file puts RESTORE_PATH first and ends every line with a newline, unlike
    // json_config.ini.
    QCOMPARE(readFile(tools_ / "bkup_rstr_config.ini"),
             "RESTORE_PATH=" + folder.string() + "\nBACKUP_PATH=" + folder.string() + "\n");
}

// Archives the restore must refuse, with the warning each one produces.
void BackupDialogsTest::archivesThatAreNoBackup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign archive") << "foreign" << T(6231);
    QTest::newRow("marker only") << "marker" << T(6231);
    QTest::newRow("not an archive") << "broken" << T(6232);
}

// An archive that is not a backup must leave the restore dialog with nothing offered and the work
// folder empty.
void BackupDialogsTest::archivesThatAreNoBackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    dyad();
    const fs::path root = dir_->path().toStdString();
    const fs::path archive = root / "bkupdata.zip";
    if (kind == "foreign") {
        // An archive of the right tool, without the marker.
        fs::create_directories(root / "other");
        // Packed by the program's own archive tool, but without the marker file.
        writeFile(root / "other" / "bmc_other.dat", "0 0 00000000 00000000");
        QCOMPARE(host::runProcess({(tools_ / "corvzip").string(), "-o", archive.string(), "bmc_other.dat"},
                                  (root / "other").string())
                     .exitStatus,
                 0);
    } else if (kind == "marker") {
        // The "marker only" row builds its archive with the core's execute_zip in the installation
        // folder, which must return 0.
        QCOMPARE(execute_zip(tools_.c_str(), archive.c_str(), CORVANE_ZIP_PACK), 0);
    } else {
        // Begins like an archive but cannot be unpacked, which leads to the other message.
        writeFile(archive, "PK but no archive");
    }
    // Something left in the work folder from before is not taken for the
    // archive's content.
    fs::create_directories(tools_ / "temp");
    // After the refusal the work folder must be empty, including this leftover.
    writeFile(tools_ / "temp" / "bmc_other.dat", "0 0 00000000 00000000");

    CDyadRestoreDlg dialog;
    QVERIFY(dialog.initialise());
    // openArchive reports the refusal with a single warning.
    QVERIFY(!dialog.openArchive(QString::fromStdString(archive.string())));
    QCOMPARE(env_->messages.texts(), QStringList{message});
    QCOMPARE(env_->messages.shown[0].icon, MsgIcon::Warning);
    // Every target, OK and the file field stay disabled or empty.
    for (int id : {CDyadRestoreDlg::IDC_FRU, CDyadRestoreDlg::IDC_UUID, CDyadRestoreDlg::IDC_BIOS,
                   CDyadRestoreDlg::IDC_BMC}) {
        QVERIFY(!dialog.item<QCheckBox>(id)->isEnabled());
    }
    QVERIFY(!dialog.button(CDyadRestoreDlg::IDC_OK)->isEnabled());
    QVERIFY(dialog.item<QLineEdit>(CDyadRestoreDlg::IDC_FILE)->text().isEmpty());
    QVERIFY(entries(tools_ / "temp").empty());
}

// Checks the password dialog on its own, and that a wrong password from the menu opens no restore.
void BackupDialogsTest::restorePassword()
{
    dyad();
    CDyadPasswordDlg dialog;
    QVERIFY(dialog.initialise());
    QLineEdit* edit = dialog.item<QLineEdit>(CDyadPasswordDlg::IDC_PASSWORD);
    // The field hides what is typed and accepts at most 20 characters.
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->maxLength(), 20);
    // A wrong password produces a warning, clears the field and keeps the dialog open.
    edit->setText(QStringLiteral("pluvesk!"));
    dialog.button(CDyadPasswordDlg::IDC_OK)->click();
    QCOMPARE(env_->messages.texts(),
             QStringList{"The password is invalid.\r\nPlease enter the correct password."});
    QCOMPARE(env_->messages.shown[0].icon, MsgIcon::Warning);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!dialog.ended());
    // Accepted in upper case; OK then ends the dialog with IDOK.
    edit->setText(QStringLiteral("PLUVESK"));
    dialog.button(CDyadPasswordDlg::IDC_OK)->click();
    QCOMPARE(dialog.endResult(), int(IDOK));

    // From the menu: a wrong password and Cancel open no restore.
    env_->messages.answers.clear();
    // The password driver sees the dialog still open and returns IDCANCEL, so the restore driver
    // given here is never called.
    dyadMenu(
        11002, [](CDialogBase&) { return int(IDCANCEL); }, QStringLiteral("wrong"));
    QCOMPARE(env_->modals.shown, std::vector<std::string>{"CDyadPasswordDlg"});
}

// A restore whose files for one module, and whose BIOS image, cannot be put in place must skip
// those steps and still restore the rest.
void BackupDialogsTest::restoreStepsWhosePreparationFailedDoNotRun()
{
    dyad();
    sim::Bmc& bmc = env_->bmc();
    const fs::path folder = dir_->path().toStdString() + "/dyad";
    dyadMenu(11001, [&](CDialogBase& dialog) {
        dialog.item<QLineEdit>(CDyadBackupDlg::IDC_FOLDER)->setText(QString::fromStdString(folder.string()));
        dialog.button(CDyadBackupDlg::IDC_OK)->click();
        return dialog.endResult();
    });
    QCOMPARE(env_->messages.texts().last(), QStringLiteral("Backup was executed."));
    changeDocument(bmc, SECTION_NETWORKCONFIG, sim::Module::Module0, "bmc0", "changed0");
    changeDocument(bmc, SECTION_NETWORKCONFIG, sim::Module::Module1, "bmc1", "changed1");
    writeFile(nvram_, "another image");
    env_->messages.shown.clear();

    CDyadRestoreDlg dialog;
    QVERIFY(dialog.initialise());
    // Opening the archive unpacks it into the installation folder's "temp".
    QVERIFY(dialog.openArchive(QString::fromStdString((folder / "bkupdata.zip").string())));
    // Module 1's file cannot be put in place, and the BIOS image cannot be
    // moved to the tool's folder.
    fs::remove(tools_ / "temp" / "network1.json");
    fs::remove_all(dbg_);
    dialog.button(CDyadRestoreDlg::IDC_OK)->click();
    // The warning names the steps skipped.
    QCOMPARE(env_->messages.texts().last(),
             QStringLiteral("Some information could not be restored. (BIOS/CPUIO1 BMC)\r\n"
                            "The configuration may be incorrect. Confirm the settings."));
    QCOMPARE(env_->messages.shown.back().icon, MsgIcon::Warning);
    // The log records both failures.
    QVERIFY(env_->logHas(QStringLiteral("Failed to copy file(network1.json).")));
    QVERIFY(env_->logHas(QStringLiteral("execute_bios_restore error(MoveFileEx error(GetLastError=2)).")));
    // Module 0 was restored; module 1 and the BIOS were not touched.
    QVERIFY(holds(bmc.document(SECTION_NETWORKCONFIG, sim::Module::Module0), "\"bmc0\""));
    QVERIFY(holds(bmc.document(SECTION_NETWORKCONFIG, sim::Module::Module1), "changed1"));
    QCOMPARE(readFile(nvram_), std::string("another image"));
    // The core log shows the backup script ran but the restore script never did.
    QVERIFY(holds(coreLog(), "backup_bios.sh"));
    QVERIFY(!holds(coreLog(), "restore_bios.sh"));
    // The work folder is emptied even after a partial restore.
    QVERIFY(entries(tools_ / "temp").empty());
}

// clearSel and initialise choose the job, and both at 0 means a reset. battery changes the
// initialisation's caption. fails adds a fault. log lists lines the program log must contain.
void BackupDialogsTest::clearSelInitialiseAndReset_data()
{
    QTest::addColumn<int>("clearSel");
    QTest::addColumn<int>("initialise");
    QTest::addColumn<int>("battery");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("log");
    // Both clear-SEL rows show the same caption although initialise is 1 in one and 0 in the
    // other, so clearSel decides first.
    QTest::newRow("clear SEL") << 1 << 1 << 0 << false << "Clear BMC SEL" << T(6238) << T(6239)
                               << QStringList{"Clear BMC SEL start.", "Clear BMC SEL success."};
    QTest::newRow("clear SEL fails") << 1 << 0 << 0 << true << "Clear BMC SEL" << T(6238) << T(6240)
                                     << QStringList{"Clear BMC SEL start.", "Clear BMC SEL error."};
    QTest::newRow("initialise") << 0 << 1 << 0 << false << "BMC Initialization" << T(6052) << T(6054)
                                << QStringList{"BMC Initialization start.", "BMC Initialization success."};
    QTest::newRow("initialise with battery")
        << 0 << 1 << 1 << false << "BMC/Battery Configuration Initialization" << T(6052) << T(6054)
        << QStringList{"BMC Initialization success."};
    QTest::newRow("initialise fails") << 0 << 1 << 0 << true << "BMC Initialization" << T(6052) << T(6050)
                                      << QStringList{"BMC Initialization error."};
    QTest::newRow("reset") << 0 << 0 << 0 << false << "Reset BMC" << T(6051) << T(6053)
                           << QStringList{"BMC Reset start.", "BMC Reset success."};
    QTest::newRow("reset fails") << 0 << 0 << 0 << true << "Reset BMC" << T(6051) << T(6049)
                                 << QStringList{"BMC Reset error."};
}

// Runs the reset and initialise dialog in each mode, checking its caption, the text while it runs,
// the outcome, the logged lines and the OK button.
void BackupDialogsTest::clearSelInitialiseAndReset()
{
    QFETCH(int, clearSel);
    QFETCH(int, initialise);
    QFETCH(int, battery);
    QFETCH(bool, fails);
    QFETCH(QString, caption);
    QFETCH(QString, running);
    QFETCH(QString, outcome);
    QFETCH(QStringList, log);
    standard();
    sim::Bmc& bmc = env_->bmc();
    appFlags().batteryModel = battery;
    appFlags().sdrProbeState = -2;
    // The two fields are set from the row in the order {clearSel, initialise}.
    programState().maintenanceMode = MaintenanceMode{clearSel, initialise};
    if (fails) {
        // The fault is chosen with the same precedence as the caption: clear SEL, then initialise,
        // then reset.
        bmc.addFault(clearSel == 1     ? failAlways(0x0A, 0x47)
                     : initialise == 1 ? failAlways(0x3E, 0x05)
                                       : failAlways(0x06, 0x03));
    }
    CQm3BmcResetInitializeDlg dialog;
    // initialise starts the job, so the dialog is already running and OK is disabled.
    QVERIFY(dialog.initialise());
    QCOMPARE(dialog.windowTitle(), caption);
    QLabel* status = dialog.item<QLabel>(CQm3BmcResetInitializeDlg::IDC_STATUS);
    QCOMPARE(status->text(), texts::forDisplay(running));
    QVERIFY(!dialog.button(CQm3BmcResetInitializeDlg::IDC_OK)->isEnabled());
    QVERIFY(dialog.running());
    // Lets the job finish and its outcome reach the dialog.
    coreJobs().waitForIdle();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!dialog.running());
    QCOMPARE(status->text(), texts::forDisplay(outcome));
    QVERIFY(dialog.button(CQm3BmcResetInitializeDlg::IDC_OK)->isEnabled());
    for (const QString& line : log) {
        QVERIFY2(env_->logHas(line), qPrintable(line));
    }
    // Once the job has ended, OK closes the dialog with IDOK.
    dialog.button(CQm3BmcResetInitializeDlg::IDC_OK)->click();
    QCOMPARE(dialog.endResult(), int(IDOK));
    if (initialise == 1 && clearSel == 0 && !fails) {
        // The SDR probe ran on the way and found the Node Manager.
        QCOMPARE(appFlags().sdrProbeState, 0);
    }
}

// While a job runs, neither the reset dialog nor the settings dialog carrying a backup may close
// by Escape, Return, reject or a close event.
void BackupDialogsTest::dialogsCannotCloseWhileTheJobRuns()
{
    standard();
    // Another job holds the core worker.
    std::promise<void> release;
    // Shared, so the blocking job can wait on its own copy until release is set.
    std::shared_future<void> released = release.get_future().share();
    QObject holder;
    // The job blocks the core worker until released, so every job queued after it keeps its dialog
    // running.
    coreJobs().post(
        &holder, [released] { released.wait(); }, [] {});
    // Tries every way of closing a dialog. The close event must be refused, and the dialog must
    // stay visible and not ended.
    const auto cannotClose = [](CDialogBase& dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        static_cast<QDialog&>(dialog).reject();
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(!dialog.ended());
        QVERIFY(dialog.isVisible());
    };

    // The clear-SEL job queues behind the blocking job, so the reset dialog stays running.
    programState().maintenanceMode = MaintenanceMode{1, 0};
    CQm3BmcResetInitializeDlg reset;
    QVERIFY(reset.initialise());
    cannotClose(reset);

    // A backup runs as the settings dialog's job, which cannot be closed
    // either while it waits for the worker.
    BackupRunRequest request;
    // A backup of the alert section alone, into a folder that already exists.
    request.folder = dir_->path().toStdString() + "/set";
    fs::create_directories(request.folder);
    request.sections[kSectionAlert] = true;
    bool driven = false;
    // Replaces runUntilEnded for this run. The checks sit in an inner lambda, so a failing check
    // returns only from it, and release is still set; otherwise the worker would stay blocked.
    env_->modals.drivers["CQm3BmcDataSettingDlg"] = [&](CDialogBase& dialog) {
        driven = true;
        [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Backup"));
            QCOMPARE(dialog.item<QLabel>(CQm3BmcDataSettingDlg::IDC_STATUS)->text(),
                     QStringLiteral("Saving the parameters to the file."));
            QCOMPARE(settingsState().backupMode, 1);
            cannotClose(dialog);
        }();
        // Frees the worker: the blocking job ends, then the jobs queued behind it.
        release.set_value();
        return runUntilEnded(dialog);
    };
    // Starts the backup with no parent; it returns once the settings dialog's driver has run it to
    // its end.
    runBackupRun(nullptr, request);
    QVERIFY(driven);
    QVERIFY(fs::exists(fs::path(request.folder) / "alert.json"));
    // The run leaves no mode behind for the next "Set Corvane".
    QCOMPARE(settingsState().backupMode, 0);
    QCOMPARE(settingsState().restoreMode, 0);
    QVERIFY(makeSettingsJob() != nullptr);
    QVERIFY(dynamic_cast<ReadSettingsJob*>(makeSettingsJob().get()) != nullptr);

    // The wait inside runUntilEnded already finished the reset's job; delivering its outcome lets
    // the dialog stop running.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!reset.running());
    // With no job running, reject ends the dialog with IDCANCEL.
    static_cast<QDialog&>(reset).reject();
    QCOMPARE(reset.endResult(), int(IDCANCEL));
}

// Registers the class when the program starts; the .moc include provides the code Q_OBJECT needs
// for a class declared in this file.
REGISTER_APP_TEST(BackupDialogsTest);
#include "backup_dialogs_test.moc"
