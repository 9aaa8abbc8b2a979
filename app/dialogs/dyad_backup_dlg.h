#pragma once
// Backup and restore of the two-module series: FRU, BIOS and BMC data of
// both CPU/IO modules in one archive "bkupdata.zip". The set is made and
// unpacked in the work folder "temp" of the program folder, which holds it
// only while a dialog or its run needs it.
#include <string>

#include "dialogs/backup_run.h"
#include "dialogs/dialog_base.h"
#include "pages/form.h"

class CDyadBackupDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_BROWSE = 11013,
        IDC_FOLDER_LABEL = 11014,
        IDC_FOLDER = 11015,
        IDC_TARGETS = 11016,
        IDC_FRU = 11017,
        IDC_BIOS = 11018,
        IDC_BMC = 11019,
    };

    explicit CDyadBackupDlg(QWidget* parent = nullptr);

    void OnBnClickedBrowse();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void updateOk();
};

// The password asked before a restore of the two-module series.
class CDyadPasswordDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_OK = 1, IDC_CANCEL = 2, IDC_NOTE = 11031, IDC_PASSWORD = 11032 };
    static constexpr int kPasswordLimit = 20;

    explicit CDyadPasswordDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class CDyadRestoreDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_BROWSE = 11022,
        IDC_FILE = 11023,
        IDC_FILE_LABEL = 11024,
        IDC_TARGETS = 11025,
        IDC_FRU = 11026,
        IDC_UUID = 11027,
        IDC_BIOS = 11028,
        IDC_BMC = 11029,
    };

    explicit CDyadRestoreDlg(QWidget* parent = nullptr);
    ~CDyadRestoreDlg() override;

    void OnBnClickedBrowse();
    // Unpacks the archive into the work folder and offers what it holds;
    // false (after its message) when it is no usable backup.
    bool openArchive(const QString& archive);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void offerTargets();
    void updateOk();
    // Empties the work folder when it holds an unpacked archive.
    void releaseArchive();

    QString archive_;
    bool unpacked_ = false;
    bool hasBmcData_ = false;
};
