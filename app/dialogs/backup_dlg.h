#pragma once
// "Backup" and "Restore" of the standard platforms: a folder and the
// sections to save into it or apply from it, one JSON file per section. The
// folder is remembered in "json_config.ini" of the program folder; the run
// itself goes behind its progress dialog (dialogs/backup_run.h).
#include <array>
#include <string>

#include "dialogs/backup_run.h"
#include "dialogs/dialog_base.h"
#include "pages/form.h"

// What the two dialogs share: the folder with "Browse", the group of targets
// (a check box and the file's path each), OK enabled while a target is
// ticked.
class CBackupFolderDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_FOLDER_LABEL = 9233,
        IDC_TARGETS = 9239,
        IDC_TARGET_FIRST = 9240,  // check box of section i: 9240 + i
        IDC_PATH_FIRST = 9250,    // its path: 9250 + i
    };
    static constexpr int targetId(int section) { return IDC_TARGET_FIRST + section; }
    static constexpr int pathId(int section) { return IDC_PATH_FIRST + section; }

    int folderId() const { return folderId_; }
    int browseId() const { return browseId_; }
    QString folderText() const;

    void OnBnClickedBrowse();

protected:
    CBackupFolderDlg(bool restore, QWidget* parent);

    void OnInitDialog() override;
    // The targets' paths after the folder changed.
    void showPaths();
    void updateOk();
    // Whether the section is offered at all (ECO and Battery may not be).
    bool offered(int section) const;
    // The ticked targets.
    std::array<bool, kBackupSectionCount> tickedSections() const;
    std::string sectionPath(const std::string& folder, int section) const;
    // Runs the job with the folder and the ticked sections.
    void run(const std::string& folder);

    const bool restore_;
    const int folderId_;
    const int browseId_;
    form::Form form_;
};

class CQm3BmcBackupDlg : public CBackupFolderDlg {
    Q_OBJECT
public:
    enum : int { IDC_FOLDER = 9235, IDC_BROWSE = 9236 };
    explicit CQm3BmcBackupDlg(QWidget* parent = nullptr);

protected:
    void OnOK() override;
};

class CQm3BmcRestoreDlg : public CBackupFolderDlg {
    Q_OBJECT
public:
    enum : int { IDC_FOLDER = 9229, IDC_BROWSE = 9230 };
    explicit CQm3BmcRestoreDlg(QWidget* parent = nullptr);

protected:
    void OnOK() override;
};
