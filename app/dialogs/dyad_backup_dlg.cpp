/*
 * Builds the backup, password and restore dialogs of the two-module series and turns their choices
 * into a BackupRunRequest handed to runBackupRun. Backup takes a folder and FRU, BIOS and BMC
 * ticks, empties the work folder, then starts the run. Restore unpacks a chosen archive into the
 * work folder and offers only the targets whose files it found. unpacked_ stays true while the
 * work folder holds that content, so browsing again, cancelling or destroying the dialog empties
 * it. OnOK clears unpacked_ because the run takes the folder over. Calls into the backup library
 * go through coreJobs().call.
 */
#include "dialogs/dyad_backup_dlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "corvane/backup.h"
#include "dialogs/backup_folders.h"
#include "dialogs/file_choice.h"
#include "dialogs/program_icon.h"
#include "host/system_info.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

constexpr const char* kArchiveName = "bkupdata.zip";
constexpr int kFieldWidth = 340;
// A separator and the archive's name after the folder.
constexpr int kArchiveSuffix = 1 + 12;
constexpr const char* kFruProduct = "fru_product.dat";
constexpr const char* kFruUuid = "fru_uuid.dat";
constexpr const char* kBiosImage = "biosnvram.bin";
constexpr const char* kOtherBmc = "bmc_other.dat";

// The common part of the BMC data: every section the program offers but the
// network, which each module saves for itself ("network0.json",
// "network1.json").
std::array<bool, kBackupSectionCount> dyadSections()
{
    // All sections start chosen. The network is left out, and eco and battery are chosen only when
    // their application flag is exactly 1.
    std::array<bool, kBackupSectionCount> sections{};
    sections.fill(true);
    sections[kSectionNetwork] = false;
    sections[kSectionEco] = appFlags().ecoAllowed == 1;
    sections[kSectionBattery] = appFlags().batteryModel == 1;
    return sections;
}

BackupRunRequest dyadRequest(bool restore)
{
    const ProgramState& state = programState();
    BackupRunRequest request;
    request.restore = restore;
    request.dyad = true;
    // The set is built in the work folder. The chosen target folder goes in the request
    // separately, as recordFolder (and archivePath for a backup).
    request.folder = workFolder();
    request.toolFolder = programFolder();
    request.sections = dyadSections();
    request.dbgDirectory = state.dbgDirectory;
    request.module0Status = state.module0Status;
    request.module1Status = state.module1Status;
    return request;
}

// The folder "bkup_rstr_config.ini" remembers for the kind; empty when none.
std::string rememberedFolder(int32_t kind)
{
    const std::string tool = programFolder();
    // The buffer is zero-filled and its last byte is forced to a terminator after the call, so
    // even a buffer filled to the end becomes a valid string. Any non-zero result gives an empty
    // string, and callers then fall back to another folder.
    char path[CORVANE_BACKUP_PATH_SIZE] = {};
    const int32_t result = coreJobs().call([&] { return read_bkup_rstr_config(tool.c_str(), kind, path); });
    path[sizeof(path) - 1] = '\0';
    return result == 0 ? std::string(path) : std::string();
}

bool isChecked(const CDialogBase& dialog, int id)
{
    const QCheckBox* box = dialog.item<QCheckBox>(id);
    // A ticked but disabled box counts as unchecked, so targets the dialog has switched off never
    // reach the request.
    return box->isEnabled() && box->isChecked();
}

}  // namespace

// --- CDyadBackupDlg ------------------------------------------------------------

CDyadBackupDlg::CDyadBackupDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T(6244));
    using namespace form;
    build(*this, {group(0, {},
                        {edit(IDC_FOLDER_LABEL, "BackupDlg.Folder", IDC_FOLDER)
                             .width(kFieldWidth)
                             .then(control(Kind::Button, IDC_BROWSE, "BackupDlg.Browse"))}),
                  group(IDC_TARGETS, "BackupDlg.BackupTarget",
                        {check(IDC_FRU, "CDyadBackupDlg.11017"), check(IDC_BIOS, "CDyadBackupDlg.11018"),
                         check(IDC_BMC, "CDyadBackupDlg.11019")})});
    addButtonRow(
        *this, {},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 520);
    button(IDC_OK)->setDefault(true);

    // Each target toggle re-evaluates whether OK can be pressed.
    for (int id : {IDC_FRU, IDC_BIOS, IDC_BMC}) {
        connect(item<QCheckBox>(id), &QCheckBox::toggled, this, [this] { updateOk(); });
    }
    connect(button(IDC_BROWSE), &QPushButton::clicked, this, &CDyadBackupDlg::OnBnClickedBrowse);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CDyadBackupDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    item<QLineEdit>(IDC_FOLDER)->setText(pathText(rememberedFolder(CORVANE_PATH_BACKUP)));
    item<QCheckBox>(IDC_FRU)->setChecked(true);
    // Without the BIOS tool's folder the image cannot be saved (the menu has
    // said so); the target stays for the user to choose.
    item<QCheckBox>(IDC_BIOS)->setChecked(!programState().dbgDirectory.empty());
    item<QCheckBox>(IDC_BMC)->setChecked(true);
    updateOk();
}

void CDyadBackupDlg::updateOk()
{
    // OK needs at least one target. It is disabled when all three are unticked.
    button(IDC_OK)->setEnabled(isChecked(*this, IDC_FRU) || isChecked(*this, IDC_BIOS) ||
                               isChecked(*this, IDC_BMC));
}

void CDyadBackupDlg::OnBnClickedBrowse()
{
    QLineEdit* folder = item<QLineEdit>(IDC_FOLDER);
    const QString chosen = fileChooser().chooseFolder(this, T(6136), folder->text());
    if (!chosen.isEmpty()) {
        folder->setText(chosen);
    }
}

void CDyadBackupDlg::OnOK()
{
    // Enter reaches OnOK through accept() even while the OK button is disabled, so this check
    // repeats the button's rule.
    if (!button(IDC_OK)->isEnabled()) {
        return;
    }
    // The steps run in order: confirm, prepare the target folder, confirm overwriting an existing
    // archive, empty the work folder, then run. Any refusal or failure returns with the dialog
    // still open.
    if (messageBox(this, T(6213), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    std::string folder;
    if (!readyBackupFolder(this, item<QLineEdit>(IDC_FOLDER)->text(), kArchiveSuffix, folder)) {
        return;
    }
    const std::string archive = host::joinPath(folder, kArchiveName);
    if (regularFileExists(archive) &&
        messageBox(this, T(6141), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    // The set is made in an empty work folder.
    const std::string work = workFolder();
    // The work folder is prepared, then emptied on the core side. A failure in either step is
    // logged and warned about, and no run starts.
    if (!prepareWorkFolder(work) ||
        coreJobs().call([&work] { return clearBackupFiles(work.c_str()); }) != 0) {
        APP_LOG("cannot empty the work folder : %s", work.c_str());
        messageBox(this, T(6233), MsgIcon::Warning);
        return;
    }
    BackupRunRequest request = dyadRequest(false);
    request.archivePath = archive;
    request.recordFolder = folder;
    // Only targets that are enabled and ticked are requested.
    request.fru = isChecked(*this, IDC_FRU);
    request.bios = isChecked(*this, IDC_BIOS);
    request.bmc = isChecked(*this, IDC_BMC);
    runBackupRun(this, request);
    // The dialog ends with IDOK once runBackupRun returns.
    EndDialog(IDOK);
}

// --- CDyadPasswordDlg ----------------------------------------------------------

CDyadPasswordDlg::CDyadPasswordDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("CDyadPasswordDlg.Caption"));
    using namespace form;
    build(*this, {note(IDC_NOTE, "CDyadPasswordDlg.Note"),
                  group(0, {}, {password(0, {}, IDC_PASSWORD).limit(kPasswordLimit).width(240)})});
    addButtonRow(
        *this, {},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 320);
    button(IDC_OK)->setDefault(true);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CDyadPasswordDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    item<QLineEdit>(IDC_PASSWORD)->setFocus();
}

void CDyadPasswordDlg::OnOK()
{
    QLineEdit* edit = item<QLineEdit>(IDC_PASSWORD);
    // Any letter case.
    if (edit->text().left(kPasswordLimit).toLower() == QLatin1String("pluvesk")) {
        EndDialog(IDOK);
        return;
    }
    // A wrong entry leaves the dialog open with the field emptied and focused for another try.
    messageBox(this, T(6214), MsgIcon::Warning);
    edit->clear();
    edit->setFocus();
}

// --- CDyadRestoreDlg -----------------------------------------------------------

CDyadRestoreDlg::CDyadRestoreDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T(6245));
    using namespace form;
    build(*this, {group(0, {},
                        {edit(IDC_FILE_LABEL, "CDyadRestoreDlg.11023", IDC_FILE)
                             .width(kFieldWidth)
                             .then(control(Kind::Button, IDC_BROWSE, "BackupDlg.Browse"))}),
                  group(IDC_TARGETS, "BackupDlg.RestoreTarget",
                        {check(IDC_FRU, "CDyadBackupDlg.11017"), check(IDC_UUID, "CDyadRestoreDlg.11027"),
                         check(IDC_BIOS, "CDyadBackupDlg.11018"), check(IDC_BMC, "CDyadBackupDlg.11019")})});
    addButtonRow(
        *this, {},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 520);
    // The archive is chosen with "Browse", which unpacks it.
    item<QLineEdit>(IDC_FILE)->setReadOnly(true);
    button(IDC_OK)->setDefault(true);

    // FRU triggers offerTargets rather than only updateOk, because whether UUID is offered depends
    // on FRU being ticked.
    connect(item<QCheckBox>(IDC_FRU), &QCheckBox::toggled, this, [this] { offerTargets(); });
    for (int id : {IDC_BIOS, IDC_BMC}) {
        connect(item<QCheckBox>(id), &QCheckBox::toggled, this, [this] { updateOk(); });
    }
    connect(button(IDC_BROWSE), &QPushButton::clicked, this, &CDyadRestoreDlg::OnBnClickedBrowse);
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

CDyadRestoreDlg::~CDyadRestoreDlg()
{
    // If an archive is still unpacked when the dialog is destroyed, the work folder is emptied.
    releaseArchive();
}

void CDyadRestoreDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    // Every target is disabled until an archive is opened, so updateOk starts with OK disabled.
    for (int id : {IDC_FRU, IDC_UUID, IDC_BIOS, IDC_BMC}) {
        item<QCheckBox>(id)->setEnabled(false);
    }
    updateOk();
}

void CDyadRestoreDlg::releaseArchive()
{
    if (!unpacked_) {
        return;
    }
    // The flag is cleared before emptying, so a failed emptying is logged only once and is not
    // retried.
    unpacked_ = false;
    const std::string work = workFolder();
    if (coreJobs().call([&work] { return clearBackupFiles(work.c_str()); }) != 0) {
        APP_LOG("cannot empty the work folder : %s", work.c_str());
    }
}

void CDyadRestoreDlg::OnBnClickedBrowse()
{
    // The starting folder falls back in turn: the remembered restore folder, then the remembered
    // backup folder, then the program folder. The archive name is suggested inside it.
    std::string start = rememberedFolder(CORVANE_PATH_RESTORE);
    if (start.empty()) {
        start = rememberedFolder(CORVANE_PATH_BACKUP);
    }
    if (start.empty()) {
        start = programFolder();
    }
    const QString chosen = fileChooser().chooseArchive(this, pathText(host::joinPath(start, kArchiveName)));
    if (!chosen.isEmpty()) {
        openArchive(chosen);
    }
}

bool CDyadRestoreDlg::openArchive(const QString& archive)
{
    // Anything unpacked earlier is emptied, and the previous archive is forgotten first, so a
    // failed open leaves no stale archive offered.
    releaseArchive();
    archive_.clear();
    item<QLineEdit>(IDC_FILE)->clear();
    const std::string work = workFolder();
    const std::string tool = programFolder();
    const std::string path = pathBytes(QFileInfo(archive).absoluteFilePath());
    // Unpacked into the emptied work folder.
    const int32_t result = coreJobs().call([&] {
        if (clearBackupFiles(work.c_str()) != 0) {
            return -1;
        }
        return execute_zip(tool.c_str(), path.c_str(), CORVANE_ZIP_UNPACK);
    });
    // This is set even on failure, so releaseArchive below also empties whatever a partial unpack
    // left behind.
    unpacked_ = true;
    const auto present = [&work](const char* name) { return regularFileExists(host::joinPath(work, name)); };
    // The archive counts as a backup only if at least one of the four known data files appeared in
    // the work folder.
    const bool holdsData =
        present(kFruProduct) || present(kFruUuid) || present(kBiosImage) || present(kOtherBmc);
    if (result != 0 || !holdsData) {
        APP_LOG("execute_zip %d : %s", result, path.c_str());
        releaseArchive();
        offerTargets();
        // A result of -1, which is what a failed emptying yields, picks the first warning; any
        // other failure picks the second.
        messageBox(this, result == -1 ? T(6232) : T(6231), MsgIcon::Warning);
        return false;
    }
    archive_ = archive;
    item<QLineEdit>(IDC_FILE)->setText(archive);
    // This decides whether OnOK warns that no BMC data will be restored.
    hasBmcData_ = present(kOtherBmc);
    // What the archive holds is offered, ticked; the UUID only on request.
    item<QCheckBox>(IDC_FRU)->setChecked(present(kFruProduct));
    item<QCheckBox>(IDC_UUID)->setChecked(false);
    // The BIOS image is ticked only when it is present and the BIOS tool directory is known.
    // Otherwise the box is enabled but left for the user.
    item<QCheckBox>(IDC_BIOS)->setChecked(present(kBiosImage) && !programState().dbgDirectory.empty());
    item<QCheckBox>(IDC_BMC)->setChecked(hasBmcData_);
    offerTargets();
    return true;
}

void CDyadRestoreDlg::offerTargets()
{
    const std::string work = workFolder();
    const auto present = [this, &work](const char* name) {
        // Nothing counts as present unless an archive is both unpacked and named. After a failed
        // open, every box is therefore disabled.
        return unpacked_ && !archive_.isEmpty() && regularFileExists(host::joinPath(work, name));
    };
    QCheckBox* fru = item<QCheckBox>(IDC_FRU);
    QCheckBox* uuid = item<QCheckBox>(IDC_UUID);
    // FRU's state is set before UUID's, because UUID reads FRU's fresh enabled state.
    fru->setEnabled(present(kFruProduct));
    // UUID is offered only with its file present and FRU enabled and ticked. Unticking FRU
    // therefore disables and unticks UUID.
    uuid->setEnabled(present(kFruUuid) && fru->isEnabled() && fru->isChecked());
    item<QCheckBox>(IDC_BIOS)->setEnabled(present(kBiosImage));
    item<QCheckBox>(IDC_BMC)->setEnabled(present(kOtherBmc));
    for (int id : {IDC_FRU, IDC_UUID, IDC_BIOS, IDC_BMC}) {
        QCheckBox* box = item<QCheckBox>(id);
        // A disabled box is also unticked, so it cannot stay ticked after its file disappears.
        if (!box->isEnabled()) {
            box->setChecked(false);
        }
    }
    updateOk();
}

void CDyadRestoreDlg::updateOk()
{
    // UUID does not count on its own, since it can only be ticked together with FRU.
    button(IDC_OK)->setEnabled(isChecked(*this, IDC_FRU) || isChecked(*this, IDC_BIOS) ||
                               isChecked(*this, IDC_BMC));
}

void CDyadRestoreDlg::OnOK()
{
    if (!button(IDC_OK)->isEnabled()) {
        return;
    }
    const bool includeUuid = isChecked(*this, IDC_UUID);
    QString question = T(6217);
    if (includeUuid) {
        // Extra lines are appended to the question when the UUID is included and when the archive
        // holds no BMC data.
        question += QStringLiteral("\r\n") + T(6215);
    }
    if (!hasBmcData_) {
        question += QStringLiteral("\r\n") + T(6216);
    }
    if (messageBox(this, question, MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    std::string folder;
    // The archive's own folder is recorded with the run, passed with a suffix of 0.
    if (!usableFolder(QFileInfo(archive_).absolutePath(), 0, folder)) {
        messageBox(this, T(6139), MsgIcon::Warning);
        return;
    }
    BackupRunRequest request = dyadRequest(true);
    request.recordFolder = folder;
    request.fru = isChecked(*this, IDC_FRU);
    request.includeUuid = includeUuid;
    request.bios = isChecked(*this, IDC_BIOS);
    request.bmc = isChecked(*this, IDC_BMC);
    // The run empties the work folder when it ends.
    unpacked_ = false;
    runBackupRun(this, request);
    EndDialog(IDOK);
}

void CDyadRestoreDlg::OnCancel()
{
    // Cancel empties the work folder of any unpacked archive before ending.
    releaseArchive();
    EndDialog(IDCANCEL);
}
