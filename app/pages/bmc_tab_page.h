#pragma once
// The settings sheet: the pages of the BMC settings that the last read
// offers (dialog_registry.h, registered by the sections of
// settings/settings_sections.h) on tabs, with "Default Value", Apply and
// Cancel. A page that is left must accept its fields first; Apply checks and
// stores every page that was shown, asks for confirmation and runs the
// settings dialog's write job, then closes the sheet.
//
// The sheet keeps a fixed size; pages taller than it scroll, and the page
// scrolls to the control that gets the focus.
#include <vector>

#include "dialogs/dialog_base.h"

class CPageBase;
class QScrollArea;
class QTabWidget;

class CQmBmcTabPage : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_APPLY = 1, IDC_CANCEL = 2, IDC_DEFAULT_VALUE = 1500, IDC_TABS = 12320 };
    static constexpr int kWidth = 479;
    static constexpr int kHeight = 465;
    // Taller pages make the sheet taller, up to what a 1024x768 console shows
    // beside its task bar; beyond that they scroll.
    static constexpr int kMaxHeight = 640;

    explicit CQmBmcTabPage(const QString& caption, QWidget* parent = nullptr);

    const std::vector<CPageBase*>& pages() const { return pages_; }
    CPageBase* activePage() const;
    int activeIndex() const { return active_; }
    // Shows the page at `index` as a click on its tab does: the page shown
    // now must accept its fields first. False when it did not.
    bool setActivePage(int index);

    // "Default Value": the defaults of every page that was shown.
    void OnDefaultValue();

protected:
    void OnInitDialog() override;
    void OnOK() override;  // Apply
    void OnCancel() override;

private:
    void onTabChanged(int index);
    // Shows the page without asking the page that is left.
    void showPage(int index);
    // The confirmation question of Apply.
    QString applyQuestion() const;
    void scrollToFocus(QWidget* focused);

    QTabWidget* tabs_ = nullptr;
    std::vector<CPageBase*> pages_;
    std::vector<QScrollArea*> scrollers_;
    int active_ = -1;
    bool switching_ = false;
};
