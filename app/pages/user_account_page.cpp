#include "pages/user_account_page.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/user_account_dlgs.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/message_service.h"

// --- the table -------------------------------------------------------------------

namespace {

// Read-only texts: at least this wide, and the frame and margins of a line
// edit around a text.
constexpr int kLeastTextWidth = 60;
constexpr int kTextFrame = 16;

template <class Widget> Widget* withId(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QPushButton* tableButton(TextId caption, int id, QWidget* parent)
{
    auto* button = withId(new QPushButton(T(caption), parent), id);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

RecordTable::RecordTable(QWidget& page, const Layout& layout)
{
    box_ = withId(new QGroupBox(T(layout.title), &page), layout.groupId);
    auto* grid = new QGridLayout(box_);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    grid->addWidget(new QLabel(T("CQm3BmcUserAcPage.No"), box_), 0, 0);
    for (size_t column = 0; column < layout.columns.size(); ++column) {
        grid->addWidget(new QLabel(T(layout.columns[column].heading), box_), 0, static_cast<int>(column) + 1);
        // The first column (the name) takes the room to spare.
        grid->setColumnStretch(static_cast<int>(column) + 1, column == 0 ? 3 : 2);
    }
    const int editColumn = static_cast<int>(layout.columns.size()) + 1;
    for (int row = 0; row < layout.rows; ++row) {
        const int line = row + 1;
        grid->addWidget(new QLabel(QString::number(row + 1), box_), line, 0,
                        Qt::AlignRight | Qt::AlignVCenter);
        std::vector<QLineEdit*> texts;
        for (size_t column = 0; column < layout.columns.size(); ++column) {
            auto* shown = withId(new QLineEdit(box_), layout.columns[column].firstId + row);
            shown->setReadOnly(true);
            shown->setFocusPolicy(Qt::ClickFocus);
            int least = kLeastTextWidth;
            for (TextId whole : layout.columns[column].shownWhole) {
                least = std::max(least, shown->fontMetrics().horizontalAdvance(T(whole)) + kTextFrame);
            }
            shown->setMinimumWidth(least);
            grid->addWidget(shown, line, static_cast<int>(column) + 1);
            texts.push_back(shown);
        }
        texts_.push_back(std::move(texts));
        edits_.push_back(tableButton("CQm3BmcUserAcPage.Edit", layout.firstEditId + row, box_));
        deletes_.push_back(tableButton("CQm3BmcUserAcPage.Delete", layout.firstDeleteId + row, box_));
        grid->addWidget(edits_.back(), line, editColumn);
        grid->addWidget(deletes_.back(), line, editColumn + 1);
    }

    // Under the form the page holds (before its closing stretch), or as the
    // page's only content.
    if (auto* column = qobject_cast<QBoxLayout*>(page.layout())) {
        column->insertWidget(column->count() - 1, box_);
    } else {
        auto* own = new QVBoxLayout(&page);
        own->addWidget(box_);
        own->addStretch();
    }
}

void RecordTable::setText(int row, int column, const QString& text)
{
    QLineEdit* shown = texts_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    shown->setText(text);
    shown->setCursorPosition(0);
}

QString RecordTable::text(int row, int column) const
{
    return texts_[static_cast<size_t>(row)][static_cast<size_t>(column)]->text();
}

void showTextStarts(QWidget& widget)
{
    for (QLineEdit* edit : widget.findChildren<QLineEdit*>()) {
        edit->setCursorPosition(0);
    }
}

// --- the page --------------------------------------------------------------------

namespace {

constexpr int kNameColumn = 0;
constexpr int kPrivilegeColumn = 1;

UsrAcctRecord (&accounts())[USR_ACCT_ENTRIES]
{
    return settingsState().users.accounts;
}

}  // namespace

CQm3BmcUserAcPage::CQm3BmcUserAcPage(QWidget* parent)
    : CPageBase(parent),
      table_(*this, {IDC_GROUP,
                     "CQm3BmcUserAcPage.Group",
                     {{"CQm3BmcUserAcPage.Name", IDC_NAME_1, {}},
                      {"CQm3BmcUserAcPage.Privilege", IDC_PRIVILEGE_1, privilege::items()}},
                     USR_ACCT_ENTRIES,
                     IDC_EDIT_1,
                     IDC_DELETE_1})
{
    setCaption(T("CQm3BmcUserAcPage.Caption"));
    for (int row = 0; row < table_.rows(); ++row) {
        connect(table_.editButton(row), &QPushButton::clicked, this, [this, row] { OnBnClickedEdit(row); });
        connect(table_.deleteButton(row), &QPushButton::clicked, this,
                [this, row] { OnBnClickedDelete(row); });
    }
}

void CQm3BmcUserAcPage::OnInitDialog()
{
    refreshList();
}

void CQm3BmcUserAcPage::refreshList()
{
    for (int row = 0; row < table_.rows(); ++row) {
        const UsrAcctRecord& account = accounts()[row];
        const bool used = account.name[0] != '\0';
        table_.setText(row, kNameColumn, recordText(account.name));
        // A free row shows no privilege, as a deleted one does.
        table_.setText(row, kPrivilegeColumn, used ? T(privilege::text(account.privilege)) : QString());
        // Every row can be edited: a free one takes a new user, and an account
        // the BMC holds disabled (account.state 1) opens with "Disable" chosen,
        // the one way to enable it again. Locking such rows would leave an
        // account switched off here beyond the program's reach.
        table_.editButton(row)->setEnabled(true);
        table_.deleteButton(row)->setEnabled(used);
    }
}

void CQm3BmcUserAcPage::OnBnClickedEdit(int row)
{
    if (accounts()[row].name[0] == '\0') {
        CQm3BmcUserAcAddDlg dialog(accounts(), row, this);
        dialog.DoModal();
    } else {
        CQm3BmcUserAcEditDlg dialog(accounts(), row, this);
        dialog.DoModal();
    }
    refreshList();
}

void CQm3BmcUserAcPage::OnBnClickedDelete(int row)
{
    if (messageBox(this, T(6177), MsgIcon::Question, MsgButtons::OkCancel, true) != IDOK) {
        return;
    }
    UsrAcctRecord& account = accounts()[row];
    setRecordText(account.name, {});
    setRecordText(account.password, {});
    // The free row goes back disabled: an enabled account without name and
    // password would be left on the BMC.
    account.state = 1;
    table_.setText(row, kNameColumn, {});
    table_.setText(row, kPrivilegeColumn, {});
    refreshList();
}
