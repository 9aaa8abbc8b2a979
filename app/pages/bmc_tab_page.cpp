/*
 * Builds the settings sheet: one tab per page the registry creates, each page in a scroll area
 * without a horizontal bar, plus Default Value, Apply and Cancel. Page switching rests on active_
 * and switching_. showPage moves the tab with switching_ set, so onTabChanged ignores that signal.
 * A click on a tab asks the current page to deactivate and moves the tab back if it refuses. Apply
 * deactivates the current page and every visited page, then asks a question chosen from the
 * settings state. It then runs the write dialog with writeMode set and ends the sheet.
 */
#include "pages/bmc_tab_page.h"

#include <algorithm>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/bmc_data_setting_dlg.h"
#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "pages/page_base.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

CQmBmcTabPage::CQmBmcTabPage(const QString& caption, QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = named(new QTabWidget(this), IDC_TABS);
    layout->addWidget(tabs_);

    // The pages the last read offers, each in a scroll area of its own.
    int widest = 0;
    int tallest = 0;
    for (CPageBase* page : dialogRegistry().createShownPages(this)) {
        auto* scroller = new QScrollArea(tabs_);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidget(page);
        widest = std::max(widest, page->minimumSizeHint().width());
        tallest = std::max(tallest, page->sizeHint().height());
        pages_.push_back(page);
        scrollers_.push_back(scroller);
        tabs_->addTab(scroller, page->caption());
    }
    form::addButtonRow(*this, {form::control(form::Kind::Button, IDC_DEFAULT_VALUE, 5400)},
                       {form::control(form::Kind::Button, IDC_APPLY, 5375),
                        form::control(form::Kind::Button, IDC_CANCEL, "Common.Cancel")});
    button(IDC_APPLY)->setDefault(true);

    // The fixed size of the sheet, wider where a page needs more (other
    // fonts, the Japanese texts); taller pages scroll.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (QScrollArea* scroller : scrollers_) {
        // Each scroll area leaves room for the widest page, a vertical scroll bar and 4 more
        // pixels, so a page that scrolls is not clipped sideways.
        scroller->setMinimumWidth(widest + scrollBar + 4);
    }
    const int width = std::max(kWidth, layout->minimumSize().width());
    // Around the page: the tab bar and frame, the button row and margins.
    const int chrome = tabs_->tabBar()->sizeHint().height() + button(IDC_APPLY)->sizeHint().height() + 60;
    // The height is the tallest page plus chrome, held between 465 and 640. For example, a
    // 300-pixel page with 100 pixels of chrome gives 465, while a 700-pixel page gives 640 and
    // scrolls.
    setFixedSize(width, std::clamp(tallest + chrome, kHeight, kMaxHeight));

    connect(tabs_, &QTabWidget::currentChanged, this, &CQmBmcTabPage::onTabChanged);
    connect(button(IDC_DEFAULT_VALUE), &QPushButton::clicked, this, &CQmBmcTabPage::OnDefaultValue);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    // Every focus change in the application reaches scrollToFocus, which ignores widgets outside
    // the sheet's pages.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { scrollToFocus(now); });
}

void CQmBmcTabPage::OnInitDialog()
{
    setWindowIcon(programIcon());
    // An empty sheet ends itself with IDCANCEL, so showPage(0) is never reached with no pages.
    if (pages_.empty()) {
        APP_LOG("no settings page to show");
        EndDialog(IDCANCEL);
        return;
    }
    showPage(0);
}

CPageBase* CQmBmcTabPage::activePage() const
{
    // An active_ of -1 means no page has been shown yet.
    return active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr;
}

void CQmBmcTabPage::showPage(int index)
{
    // switching_ is set around setCurrentIndex so that onTabChanged ignores the currentChanged
    // signal this emits. active_ is updated afterwards and the new page is activated.
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
    active_ = index;
    pages_[static_cast<size_t>(index)]->activate();
}

bool CQmBmcTabPage::setActivePage(int index)
{
    // An out-of-range index is refused, and the current index succeeds without doing anything.
    // Otherwise the current page must deactivate first.
    if (index < 0 || index >= static_cast<int>(pages_.size())) {
        return false;
    }
    if (index == active_) {
        return true;
    }
    if (CPageBase* page = activePage(); page != nullptr && !page->deactivate()) {
        return false;
    }
    showPage(index);
    return true;
}

void CQmBmcTabPage::onTabChanged(int index)
{
    // Ignored while the sheet moves the tab itself, before any page is shown, or when the index
    // did not actually change.
    if (switching_ || active_ < 0 || index == active_) {
        return;
    }
    if (!activePage()->deactivate()) {
        // The page keeps the user until its fields are right.
        switching_ = true;
        tabs_->setCurrentIndex(active_);
        switching_ = false;
        return;
    }
    active_ = index;
    pages_[static_cast<size_t>(index)]->activate();
}

void CQmBmcTabPage::scrollToFocus(QWidget* focused)
{
    if (focused == nullptr) {
        return;
    }
    for (QScrollArea* scroller : scrollers_) {
        // Only the scroll area holding the focused widget scrolls; a focus change outside every
        // page does nothing.
        if (scroller->widget() != nullptr && scroller->widget()->isAncestorOf(focused)) {
            scroller->ensureWidgetVisible(focused);
            return;
        }
    }
}

void CQmBmcTabPage::OnDefaultValue()
{
    // Each page is given its defaults, including pages not on screen.
    for (CPageBase* page : pages_) {
        page->defaultValues();
    }
}

QString CQmBmcTabPage::applyQuestion() const
{
    const AppFlags& flags = appFlags();
    const SettingsState& state = settingsState();
    // Policy 1 enabled with its exception action "Shut down the system".
    const NodeManagerPowerInfo& power = state.nodeManagerPower;
    // The shutdown question needs all five conditions at once. Failing that, the Pesca standby
    // case is tried, and otherwise the question is 5460.
    if (flags.ecoAllowed == 1 && flags.nodeManagerSupported == 1 && state.ecoStatus == 0 &&
        power.paState == 0 && power.paShutdown == 1) {
        return T(6204);
    }
    if (flags.pescaSeries == 1 && flags.pescaDevice == 0 && state.standbyStatus == 0) {
        return T(6289);
    }
    return T(5460);
}

void CQmBmcTabPage::OnOK()
{
    // The page shown, then every other page that was shown: their fields into
    // the section buffers ("Default Value" may have changed pages left
    // before).
    if (CPageBase* page = activePage(); page != nullptr && !page->deactivate()) {
        return;
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
        // The first visited page that refuses is brought forward with showPage, which does not ask
        // the current page again, and Apply stops there.
        if (static_cast<int>(i) != active_ && pages_[i]->visited() && !pages_[i]->deactivate()) {
            showPage(static_cast<int>(i));
            return;
        }
    }
    if (messageBox(this, applyQuestion(), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    SettingsState& state = settingsState();
    // With writeMode at 1, the data setting dialog writes the buffers instead of reading them.
    state.writeMode = 1;
    {
        // The writer is scoped so that it is destroyed before writeMode is cleared and the sheet
        // ends.
        CQm3BmcDataSettingDlg writer(this);
        writer.DoModal();
    }
    // The write outcome clears it; a write that never ran must not turn the
    // next read into a write.
    state.writeMode = 0;
    // The writer's own result is not examined here; once the question is answered OK, the sheet
    // ends with IDOK.
    EndDialog(IDOK);
}

void CQmBmcTabPage::OnCancel()
{
    EndDialog(IDCANCEL);
}
