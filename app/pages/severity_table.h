#pragma once
// The sensor severity table of the alert pages: one row per alert item of the
// server's catalogue (the item table the core library's init_compPolicyAlert
// family fills), with check boxes Error / Warning / Information. The mail page
// has one set of boxes per receiver (item tables 0, 1, 2 for To:1, To:2, To:3),
// chosen with tabs above the table; the SNMP page one set (item table 3).
//
// A severity an item does not offer on this server has no check box. An item
// the BMC keeps no entry for (state ALERT_STATE_NO_ENTRY) has its boxes shown
// without a choice and its states are left as they are: the BMC's list decides
// which items exist.
//
// The pages' alert level lists drive the table: "Error", "Error/Warning" and
// "Error/Warning/Information" set the boxes of every row and lock them,
// "Separate Setting" leaves them to the user.
#include <cstdint>
#include <vector>

#include <QWidget>

#include "corvane/alert.h"
#include "resources/texts.h"

class QStackedWidget;
class QTabBar;
class QTableWidget;
struct AlertBuffers;

// The items of the server's catalogue (ALERT_ITEMS_...).
int32_t alertCatalogueItems();
// The policy level of an item table's block (block 0 the mail policy, block 3
// the SNMP policy).
int32_t& alertPolicyLevel(AlertBuffers& alerts, int table);
// The entries of an alert level list, in the order of the policy levels.
std::vector<TextId> alertLevelItems();
// The name of an alert item as the tables show it.
QString alertItemName(int32_t readingType, int32_t sensorType);

class CSeverityTable : public QWidget {
    Q_OBJECT
public:
    // The item tables the widget shows (0-2 mail receivers, 3 SNMP); with
    // more than one, tabs with `tabCaptions` choose between them.
    CSeverityTable(std::vector<int> tables, std::vector<TextId> tabCaptions, QWidget* parent = nullptr);

    // Rows and boxes from the item table (after the section was read).
    void load(const AlertItemTable& items);
    // The boxes' states into the item table: 0 checked (sent), 1 clear. Only
    // boxes the table offers for items the BMC has an entry for.
    void store(const AlertItemTable& items) const;
    // The alert level list's entry: 0-2 set and lock the boxes, 3 frees them.
    void applyLevel(int level);

    int rows() const;
    QString itemName(int row) const;
    // `table` is the item table's number (0-3).
    bool offered(int table, int row, int level) const;
    bool hasEntry(int table, int row) const;
    bool isChecked(int table, int row, int level) const;
    // The user can change the box now.
    bool isEditable(int table, int row, int level) const;
    // Changes a box as a click does; false (nothing changed) when the box is
    // not offered or not open to a choice.
    bool setChecked(int table, int row, int level, bool checked);

    // The receiver whose boxes are shown (mail page).
    void showTable(int table);
    int shownTable() const;

private:
    struct Row {
        bool offered[ALERT_LEVELS] = {};
        bool entry = false;
    };
    int indexOf(int table) const;
    QTableWidget* view(int table) const;
    void fillView(QTableWidget& view, int index);
    void setLevelCell(QTableWidget& view, int row, int level, const Row& spec, bool checked);
    bool editable(const Row& spec, int level) const;

    std::vector<int> tables_;
    std::vector<QTableWidget*> views_;
    // Per shown table, per row.
    std::vector<std::vector<Row>> rows_;
    std::vector<QString> names_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    bool locked_ = false;
};
