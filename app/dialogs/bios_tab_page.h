#pragma once
// "BIOS Configuration": the property sheet of the BIOS settings with its one
// page CBiosPage, "Default Value", "Apply" and "Cancel".
//
// The sheet reads the three BIOS records when it opens; a record that cannot
// be read ends it after the warning, since block 1 would then be written
// from values that were never read. Apply checks the page, asks, and writes
// block 1 under the settings area's lock as one job of CoreJobs
// (apply_biosSettings): the lock is taken and released within that job, so
// no path leaves it held, not a failed write and not a sheet closed while
// the job runs. While the write runs the sheet cannot be cancelled.
#include <QString>

#include "dialogs/bios_page.h"
#include "dialogs/dialog_base.h"

class QScrollArea;
class QTabWidget;

class CBiosTabPage : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_APPLY = 1, IDC_CANCEL = 2, IDC_DEFAULT = 1500, IDC_TABS = 1502 };

    explicit CBiosTabPage(const QString& caption, QWidget* parent = nullptr);

    void OnBnClickedDefault();

    CBiosPage* page() const { return m_page; }
    const BiosRecords& records() const { return m_records; }
    // A write is on its way (queued or running).
    bool applying() const { return m_applying; }

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply
    void OnCancel() override;

private:
    bool readRecords();
    void finishApply(int32_t result);
    void setButtonsEnabled(bool enabled);

    BiosRecords m_records;
    QTabWidget* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    CBiosPage* m_page = nullptr;
    bool m_applying = false;
};
