/*
 * Implements the shared backup/restore folder dialog and its two subclasses. The constructor
 * builds a folder row with Browse and, for each section, a check box with its file path, taking
 * the folder and Browse ids from the subclass. OnInitDialog hides sections that are not offered,
 * sets the first ticks and loads the remembered or default folder. showPaths then runs on every
 * folder change, refreshing the paths and, for a restore, enabling only the files that exist. Each
 * check box change re-runs updateOk. The subclasses' OnOK methods check the folder and confirm
 * with the user, then call run() and end the dialog.
 */
#include "dialogs/backup_dlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/backup_folders.h"
#include "dialogs/file_choice.h"
#include "dialogs/program_icon.h"
#include "host/system_info.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/message_service.h"

namespace {

// Indexed by section number; the array size ties it to kBackupSectionCount.
constexpr TextId kTargetCaptions[kBackupSectionCount] = {
    "BackupDlg.UserManagement",  "BackupDlg.Network", "BackupDlg.Alert",
    "BackupDlg.SystemOperation", "BackupDlg.Eco",     "BackupDlg.Miscellaneous",
    "BackupDlg.Battery"};

// Folder and paths are long: their fields are wide.
constexpr int kFieldWidth = 420;

// The folder shown when "json_config.ini" remembers none.
std::string defaultFolder()
{
    return host::joinPath(programFolder(), "json");
}

}  // namespace

// The folder and Browse ids depend on the mode, so one constructor builds both dialogs with their
// own ids.
CBackupFolderDlg::CBackupFolderDlg(bool restore, QWidget* parent)
    : CDialogBase(parent), restore_(restore),
      folderId_(restore ? int(CQm3BmcRestoreDlg::IDC_FOLDER) : int(CQm3BmcBackupDlg::IDC_FOLDER)),
      browseId_(restore ? int(CQm3BmcRestoreDlg::IDC_BROWSE) : int(CQm3BmcBackupDlg::IDC_BROWSE))
{
    setWindowTitle(restore ? T(6173) : T(6172));
    using namespace form;
    std::vector<Row> targets;
    // Section i gets check box 9240+i and path 9250+i; for example, section 2 uses 9242 and 9252.
    for (int section = 0; section < kBackupSectionCount; ++section) {
        targets.push_back(
            checkedEdit(targetId(section), kTargetCaptions[section], pathId(section)).width(kFieldWidth));
    }
    form_ =
        build(*this, {group(0, {},
                            {edit(IDC_FOLDER_LABEL, "BackupDlg.Folder", folderId_)
                                 .width(kFieldWidth)
                                 .then(control(Kind::Button, browseId_, "BackupDlg.Browse"))}),
                      group(IDC_TARGETS,
                            restore ? TextId("BackupDlg.RestoreTarget") : TextId("BackupDlg.BackupTarget"),
                            std::move(targets))});
    addButtonRow(
        *this, {},
        {control(Kind::Button, IDC_OK, "Common.OK"), control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 520);
    // The paths are display-only, and each tick change re-evaluates whether OK may be enabled.
    for (int section = 0; section < kBackupSectionCount; ++section) {
        QLineEdit* path = item<QLineEdit>(pathId(section));
        path->setReadOnly(true);
        path->setFocusPolicy(Qt::NoFocus);
        connect(item<QCheckBox>(targetId(section)), &QCheckBox::toggled, this, [this] { updateOk(); });
    }
    button(IDC_OK)->setDefault(true);

    // Typing and Browse both change the text, so both refresh the paths through this one
    // connection.
    connect(item<QLineEdit>(folderId_), &QLineEdit::textChanged, this, [this] { showPaths(); });
    connect(button(browseId_), &QPushButton::clicked, this, &CBackupFolderDlg::OnBnClickedBrowse);
    // OnOK is virtual, so this lambda reaches the subclass's check sequence.
    connect(button(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CBackupFolderDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    for (int section = 0; section < kBackupSectionCount; ++section) {
        form_.setRowVisible(targetId(section), offered(section));
        // A backup offers every section ticked; a restore ticks the files
        // found (showPaths() ticks a target when it becomes available).
        QCheckBox* target = item<QCheckBox>(targetId(section));
        // A restore starts with every box unticked and disabled; showPaths then ticks each found
        // file because its box is still disabled. Reversing these steps would leave restore
        // targets unticked.
        target->setChecked(!restore_ && offered(section));
        target->setEnabled(!restore_);
    }
    // Backup and restore each remember their own folder under a separate key; an empty read falls
    // back to the default.
    std::string folder = readPathMemory(jsonConfigPath(), restore_ ? kRestorePathKey : kBackupPathKey);
    if (folder.empty()) {
        folder = defaultFolder();
    }
    item<QLineEdit>(folderId_)->setText(pathText(folder));
    showPaths();
}

QString CBackupFolderDlg::folderText() const
{
    return item<QLineEdit>(folderId_)->text();
}

// ECO and Battery are offered only when their flag equals exactly 1.
bool CBackupFolderDlg::offered(int section) const
{
    switch (section) {
    case kSectionEco:
        return appFlags().ecoAllowed == 1;
    case kSectionBattery:
        return appFlags().batteryModel == 1;
    default:
        return true;
    }
}

std::string CBackupFolderDlg::sectionPath(const std::string& folder, int section) const
{
    return host::joinPath(folder, backupSectionFile(section));
}

void CBackupFolderDlg::showPaths()
{
    const std::string folder = pathBytes(folderText());
    for (int section = 0; section < kBackupSectionCount; ++section) {
        const std::string path = sectionPath(folder, section);
        QLineEdit* shown = item<QLineEdit>(pathId(section));
        if (!restore_) {
            shown->setText(pathText(path));
            continue;
        }
        // A restore offers only the files that are there.
        QCheckBox* target = item<QCheckBox>(targetId(section));
        // A box that was already enabled keeps the user's choice. A box that becomes enabled is
        // ticked. A missing file shows its name followed by T(6151), and its box is unticked and
        // disabled.
        const bool found = offered(section) && regularFileExists(path);
        if (found) {
            shown->setText(pathText(path));
            if (!target->isEnabled()) {
                target->setChecked(true);
            }
        } else {
            shown->setText(
                QStringLiteral("%1(%2)").arg(QString::fromLatin1(backupSectionFile(section)), T(6151)));
            target->setChecked(false);
        }
        target->setEnabled(found);
    }
    updateOk();
}

// Counts a box only when its section is offered and the box is enabled, so a hidden or disabled
// box never counts even if it is checked.
std::array<bool, kBackupSectionCount> CBackupFolderDlg::tickedSections() const
{
    std::array<bool, kBackupSectionCount> ticked{};
    for (int section = 0; section < kBackupSectionCount; ++section) {
        const QCheckBox* target = item<QCheckBox>(targetId(section));
        ticked[static_cast<size_t>(section)] = offered(section) && target->isEnabled() && target->isChecked();
    }
    return ticked;
}

void CBackupFolderDlg::updateOk()
{
    const auto ticked = tickedSections();
    // OK is enabled while at least one section counts as ticked.
    button(IDC_OK)->setEnabled(std::find(ticked.begin(), ticked.end(), true) != ticked.end());
}

void CBackupFolderDlg::OnBnClickedBrowse()
{
    // An empty result (the chooser was cancelled) leaves the folder text unchanged.
    const QString chosen = fileChooser().chooseFolder(this, T(6136), folderText());
    if (!chosen.isEmpty()) {
        item<QLineEdit>(folderId_)->setText(chosen);
    }
}

// The sections are read from the boxes at call time, so the request matches what OK confirmed.
void CBackupFolderDlg::run(const std::string& folder)
{
    BackupRunRequest request;
    request.restore = restore_;
    request.folder = folder;
    request.sections = tickedSections();
    request.iniPath = jsonConfigPath();
    runBackupRun(this, request);
}

CQm3BmcBackupDlg::CQm3BmcBackupDlg(QWidget* parent) : CBackupFolderDlg(false, parent) {}

// Checks in order: OK enabled, user confirmation, then a usable folder, created if needed. Each
// ticked section whose file already exists asks one overwrite question, and cancelling any of them
// abandons the whole backup.
void CQm3BmcBackupDlg::OnOK()
{
    if (!button(IDC_OK)->isEnabled()) {
        return;
    }
    if (messageBox(this, T(6137), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    std::string folder;
    if (!readyBackupFolder(this, folderText(), 0, folder)) {
        return;
    }
    const auto ticked = tickedSections();
    for (int section = 0; section < kBackupSectionCount; ++section) {
        if (ticked[static_cast<size_t>(section)] && regularFileExists(sectionPath(folder, section)) &&
            messageBox(this, T(6141), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
            return;
        }
    }
    run(folder);
    EndDialog(IDOK);
}

CQm3BmcRestoreDlg::CQm3BmcRestoreDlg(QWidget* parent) : CBackupFolderDlg(true, parent) {}

// A restore never creates the folder: it must be usable and already be a folder, or 6139 is shown.
void CQm3BmcRestoreDlg::OnOK()
{
    if (!button(IDC_OK)->isEnabled()) {
        return;
    }
    if (messageBox(this, T(6138), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    std::string folder;
    if (!usableFolder(folderText(), 0, folder) || !QFileInfo(pathText(folder)).isDir()) {
        messageBox(this, T(6139), MsgIcon::Warning);
        return;
    }
    run(folder);
    EndDialog(IDOK);
}
