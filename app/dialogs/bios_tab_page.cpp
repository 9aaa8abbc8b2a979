/*
 * A dialog that holds one CBiosPage in a scrolling tab, owns the BiosRecords the page edits, and
 * runs the read and the write. OnInitDialog reads all three records before activating the page.
 * Apply has the page check and store its choices, asks for confirmation, then posts the write with
 * copies of block 1. m_applying and disabled buttons hold off Default, Apply and Cancel until
 * finishApply runs.
 */
#include "dialogs/bios_tab_page.h"

#include <algorithm>
#include <array>

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "corvane/bios.h"
#include "dialogs/controls.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {
// A page taller than this scrolls inside the sheet.
constexpr int kMostPageHeight = 520;
}  // namespace

CBiosTabPage::CBiosTabPage(const QString& caption, QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = named(new QTabWidget(this), IDC_TABS);
    // m_records is a member of this dialog, so the page's reference lasts as long as the sheet;
    // setWidget reparents the page into the scroll area.
    m_page = new CBiosPage(m_records);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabs->addTab(m_scroll, m_page->caption());
    layout->addWidget(m_tabs);

    using namespace form;
    addButtonRow(*this, {},
                 {control(Kind::Button, IDC_DEFAULT, 5400), control(Kind::Button, IDC_APPLY, 5375),
                  control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 420);
    // The whole width of the page, and as much of its height as fits; the
    // rest scrolls (wheel, scroll bar, and to the field that takes the focus).
    const QSize page = m_page->sizeHint();
    // The scroll bar's width is added so a page tall enough to scroll is not clipped sideways;
    // e.g. a page 700 high gets a view 520 high.
    m_scroll->setMinimumSize(page.width() + m_scroll->verticalScrollBar()->sizeHint().width(),
                             std::min(page.height(), kMostPageHeight));
    button(IDC_APPLY)->setDefault(true);

    connect(button(IDC_DEFAULT), &QPushButton::clicked, this, &CBiosTabPage::OnBnClickedDefault);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CBiosTabPage::OnInitDialog()
{
    setWindowIcon(programIcon());
    if (!readRecords()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_page->activate();
}

bool CBiosTabPage::readRecords()
{
    struct Results {
        int32_t basic;
        int32_t serial;
        int32_t console;
    };
    // All three reads run in one job, each into its own record; their results are checked
    // afterwards.
    const Results results = coreJobs().call([this] {
        return Results{get_biosBasic(m_records.basic), get_biosSrlPort(m_records.serial),
                       get_biosConsRedir(m_records.console)};
    });
    bool read = true;
    // Each failure logs its call name and shows the warning, so up to three messages can appear;
    // any single failure fails the whole read.
    for (const auto& [name, result] :
         {std::pair{"get_biosBasic", results.basic}, std::pair{"get_biosSrlPort", results.serial},
          std::pair{"get_biosConsRedir", results.console}}) {
        if (result != 0) {
            APP_LOG("%s %d", name, result);
            messageBox(this, T(6161), MsgIcon::Warning);
            read = false;
        }
    }
    return read;
}

void CBiosTabPage::OnBnClickedDefault()
{
    // Ignored while a write is posted.
    if (!m_applying) {
        m_page->defaultValues();
    }
}

void CBiosTabPage::OnOK()
{
    // deactivate returning false keeps the dialog open before the question is asked.
    if (m_applying || !m_page->deactivate()) {
        return;
    }
    if (messageBox(this, T(5460), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    // The job gets its own copy of block 1: it may outlive the sheet.
    std::array<int32_t, 4> basic;
    std::array<int32_t, 6> serial;
    std::array<int32_t, 8> console;
    std::copy(std::begin(m_records.basic[BiosRecords::kAfterReboot]),
              std::end(m_records.basic[BiosRecords::kAfterReboot]), basic.begin());
    std::copy(std::begin(m_records.serial[BiosRecords::kAfterReboot]),
              std::end(m_records.serial[BiosRecords::kAfterReboot]), serial.begin());
    std::copy(std::begin(m_records.console[BiosRecords::kAfterReboot]),
              std::end(m_records.console[BiosRecords::kAfterReboot]), console.begin());
    // Set before posting and cleared only in finishApply, so no second Apply, Default or Cancel
    // starts while the job runs.
    m_applying = true;
    setButtonsEnabled(false);
    // The job works on the copies captured by value; finishApply gets its result on this dialog.
    coreJobs().post(
        this,
        [basic, serial, console] { return apply_biosSettings(basic.data(), serial.data(), console.data()); },
        [this](int32_t result) { finishApply(result); });
}

void CBiosTabPage::finishApply(int32_t result)
{
    m_applying = false;
    setButtonsEnabled(true);
    // Every result is logged, success included.
    APP_LOG("apply_biosSettings %d", result);
    if (result == 0) {
        EndDialog(IDOK);
        return;
    }
    // 1: another writer holds the area; anything else: the lock could not be
    // taken, or a write failed (the lock was released all the same).
    messageBox(this, result == 1 ? T(6150) : T(6205), MsgIcon::Warning);
}

void CBiosTabPage::OnCancel()
{
    if (m_applying) {
        return;  // the write and the lock's release are under way
    }
    EndDialog(IDCANCEL);
}

void CBiosTabPage::setButtonsEnabled(bool enabled)
{
    // The same three buttons are switched together at the start and end of a write.
    for (int id : {IDC_DEFAULT, IDC_APPLY, IDC_CANCEL}) {
        button(id)->setEnabled(enabled);
    }
}
