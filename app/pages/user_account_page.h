#pragma once
// The "User Account" page of the settings sheet: the BMC's twelve users, each
// row with its name, its privilege, "Edit" (the Add dialog for a free row, the
// Edit dialog for a used one) and "Delete". The dialogs store into the user
// records of settingsState() as soon as their checks pass; the write job sends
// the records with the rest of the section.
//
// RecordTable is the table the three user account pages share: numbered rows
// of read-only texts with "Edit" and "Delete".
#include <cstddef>
#include <vector>

#include <QPushButton>

#include "dialogs/user_account_dlgs.h"
#include "pages/page_base.h"
#include "pages/record_text.h"

class QGroupBox;
class QLineEdit;

class RecordTable {
public:
    struct Column {
        TextId heading;
        int firstId;                     // the text of row 1; the rows below count up
        std::vector<TextId> shownWhole;  // texts the column always shows whole (privileges)
    };
    struct Layout {
        int groupId;
        TextId title;
        std::vector<Column> columns;
        int rows;
        int firstEditId;
        int firstDeleteId;
    };

    // Adds the table in a group box under what the page's form holds.
    RecordTable(QWidget& page, const Layout& layout);

    QGroupBox* box() const { return box_; }
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    QPushButton* editButton(int row) const { return edits_[static_cast<size_t>(row)]; }
    QPushButton* deleteButton(int row) const { return deletes_[static_cast<size_t>(row)]; }
    int rows() const { return static_cast<int>(edits_.size()); }

    // The group rows of the Active Directory and LDAP pages (columns: name,
    // `second` (domain, search base), privilege); Delete only where a group is.
    template <class Group, std::size_t M> void showGroups(const Group* groups, const char (Group::*second)[M])
    {
        for (int row = 0; row < rows(); ++row) {
            const Group& group = groups[row];
            const bool used = group.name[0] != '\0';
            setText(row, 0, recordText(group.name));
            setText(row, 1, recordText(group.*second));
            setText(row, 2, used ? T(privilege::text(group.privilege)) : QString());
            deleteButton(row)->setEnabled(used);
        }
    }

private:
    QGroupBox* box_ = nullptr;
    std::vector<std::vector<QLineEdit*>> texts_;  // [row][column]
    std::vector<QPushButton*> edits_;
    std::vector<QPushButton*> deletes_;
};

// Shows every edit of the widget from the start of its text (a long text set
// into a narrow field shows its end otherwise).
void showTextStarts(QWidget& widget);

class CQm3BmcUserAcPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_GROUP = 9016,
        IDC_NAME_1 = 9017,  // to 9028
        IDC_PRIVILEGE_1 = 9029,
        IDC_EDIT_1 = 9041,
        IDC_DELETE_1 = 9053,
    };

    explicit CQm3BmcUserAcPage(QWidget* parent = nullptr);

    // Row 0 to 11.
    void OnBnClickedEdit(int row);
    void OnBnClickedDelete(int row);

protected:
    void OnInitDialog() override;

private:
    // Shows the records' names and privileges and switches the rows' buttons.
    void refreshList();

    RecordTable table_;
};
