/*
 * Builds the alert severity grid that the mail and SNMP pages share, plus free helpers that size
 * the catalogue, find a table's policy level and name an item. The constructor makes one
 * QTableWidget per item table inside a stack, and adds a tab bar only when there is more than one
 * table. load takes the row names from the first item table. For every table it then records, per
 * row, which severities are offered and whether the BMC has an entry, and builds the cells. store
 * writes the check states back through the same levelState pointers. applyLevel sets locked_,
 * which editable consults, so the lock also governs cells that a later load creates.
 */
#include "pages/severity_table.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "settings/settings_state.h"
#include "startup/app_state.h"

namespace {

// The names of the alert items by event/reading type and sensor type. The
// Pesca family names the pair 07,02 as the plain voltage item.
struct ItemName {
    int32_t readingType;
    int32_t sensorType;
    TextId name;
};
// alertItemName searches this list linearly, and the first pair that matches wins.
constexpr ItemName kItemNames[] = {
    {0x01, 0x01, 6061}, {0x01, 0x02, 6062}, {0x01, 0x04, 6063}, {0x01, 0x0A, 6064}, {0x01, 0xF8, 6065},
    {0x03, 0x01, 6066}, {0x03, 0x0E, 6067}, {0x03, 0x15, 6068}, {0x03, 0xF3, 6069}, {0x05, 0x02, 6070},
    {0x07, 0x02, 6071}, {0x07, 0x0A, 6072}, {0x0A, 0x09, 6073}, {0x0A, 0x16, 6074}, {0x0B, 0x09, 6075},
    {0x6F, 0x05, 6076}, {0x6F, 0x06, 6077}, {0x6F, 0x07, 6078}, {0x6F, 0x08, 6079}, {0x6F, 0x09, 6080},
    {0x6F, 0x0C, 6081}, {0x6F, 0x0D, 6082}, {0x6F, 0x0F, 6083}, {0x6F, 0x10, 6084}, {0x6F, 0x12, 6085},
    {0x6F, 0x13, 6086}, {0x6F, 0x14, 6087}, {0x6F, 0x19, 6088}, {0x6F, 0x1B, 6089}, {0x6F, 0x1D, 6090},
    {0x6F, 0x1E, 6091}, {0x6F, 0x1F, 6092}, {0x6F, 0x20, 6093}, {0x6F, 0x21, 6094}, {0x6F, 0x22, 6095},
    {0x6F, 0x23, 6096}, {0x6F, 0x25, 6097}, {0x6F, 0x29, 6098}, {0x6F, 0x2B, 6099}, {0x6F, 0xF0, 6100},
    {0x6F, 0xFE, 6101}, {0x72, 0xDC, 6243}, {0x73, 0xF6, 6267}, {0x75, 0xDC, 6268}, {0x07, 0x15, 6272},
    {0x07, 0x07, 6273}, {0x09, 0x15, 6274}, {0x09, 0x21, 6275}, {0x0A, 0x07, 6276}, {0x0A, 0x15, 6277},
    {0x0A, 0x21, 6278}, {0x0B, 0x04, 6279}, {0x0B, 0x0C, 6280}, {0x78, 0xFC, 6104},
};

// Headings of the check columns after the item column, in level-index order; applyLevel compares
// that index against the policy level.
constexpr TextId kLevelHeadings[ALERT_LEVELS] = {"SeverityTable.Error", "SeverityTable.Warning",
                                                 "SeverityTable.Information"};
// Rows visible at once; the table scrolls through the rest.
constexpr int kVisibleRows = 10;

}  // namespace

int32_t alertCatalogueItems()
{
    // The dyad flag is tested first, so a server flagged as both dyad and Pesca gets the dyad
    // catalogue.
    if (appFlags().dyadSeries == 1) {
        return ALERT_ITEMS_DYAD;
    }
    return appFlags().pescaSeries == 1 ? ALERT_ITEMS_PESCA : ALERT_ITEMS_STANDARD;
}

int32_t& alertPolicyLevel(AlertBuffers& alerts, int table)
{
    // Each item table's block is one policy value followed by ALERT_LEVELS values per catalogue
    // item, so block t starts at t * (1 + ALERT_LEVELS * items). For example, with three levels
    // and 40 items, table 3's policy value sits at index 3 * 121 = 363.
    return alerts.blocks.values[table * (1 + ALERT_LEVELS * alertCatalogueItems())];
}

std::vector<TextId> alertLevelItems()
{
    // The order must match the policy level numbers, because the pages store the combo index
    // directly as the level.
    return {"AlertLevel.Error", "AlertLevel.ErrorWarning", "AlertLevel.All", "AlertLevel.Separate"};
}

QString alertItemName(int32_t readingType, int32_t sensorType)
{
    // This is checked before the list, which also holds 07,02, so on Pesca servers the override
    // wins and the pair shows the name the list gives to 05,02.
    if (readingType == 0x07 && sensorType == 0x02 && appFlags().pescaSeries == 1) {
        return T(6070);
    }
    // A pair that is not found falls through to two hex types, each padded to two digits and
    // upper-cased; for example, 0x6F and 0x2A give "6F,2A".
    for (const ItemName& item : kItemNames) {
        if (item.readingType == readingType && item.sensorType == sensorType) {
            return T(item.name);
        }
    }
    // An item without a name of its own: its two types.
    return QStringLiteral("%1,%2")
        .arg(readingType, 2, 16, QLatin1Char('0'))
        .arg(sensorType, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Tab i and stack page i both belong to tables_[i]. One rows_ entry per table is reserved here for
// load to fill.
CSeverityTable::CSeverityTable(std::vector<int> tables, std::vector<TextId> tabCaptions, QWidget* parent)
    : QWidget(parent), tables_(std::move(tables))
{
    setObjectName(QStringLiteral("severityTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (tables_.size() > 1) {
        tabs_ = new QTabBar(this);
        tabs_->setObjectName(QStringLiteral("severityTabs"));
        tabs_->setDrawBase(false);
        for (TextId caption : tabCaptions) {
            tabs_->addTab(T(caption));
        }
        layout->addWidget(tabs_);
    }
    stack_ = new QStackedWidget(this);
    for (int table : tables_) {
        // One item column plus one check column per severity; load adds the rows.
        auto* view = new QTableWidget(0, 1 + ALERT_LEVELS, stack_);
        view->setObjectName(QStringLiteral("severityTable%1").arg(table));
        QStringList headings{T("SeverityTable.Item")};
        for (TextId heading : kLevelHeadings) {
            headings << T(heading);
        }
        view->setHorizontalHeaderLabels(headings);
        view->verticalHeader()->hide();
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setWordWrap(true);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QHeaderView* header = view->horizontalHeader();
        // The item name stretches into the width that the check columns leave after sizing to
        // their headings, since horizontal scrolling is off.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            header->setSectionResizeMode(1 + level, QHeaderView::ResizeToContents);
        }
        // Sized for kVisibleRows rows at 1.5 text lines each. With a 14-pixel font that is 10 * 14
        // * 3 / 2 = 210 pixels, plus the header and both frames.
        view->setFixedHeight(header->sizeHint().height() +
                             kVisibleRows * view->fontMetrics().height() * 3 / 2 + 2 * view->frameWidth());
        stack_->addWidget(view);
        views_.push_back(view);
    }
    layout->addWidget(stack_);
    rows_.resize(tables_.size());
    if (tabs_ != nullptr) {
        // Only the tabs drive the stack here; showTable sets both when the shown table changes
        // from code.
        connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    }
}

int CSeverityTable::indexOf(int table) const
{
    // Linear search. A table this widget does not show gives -1, which view turns into nullptr and
    // the query methods into false.
    for (size_t i = 0; i < tables_.size(); ++i) {
        if (tables_[i] == table) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QTableWidget* CSeverityTable::view(int table) const
{
    const int index = indexOf(table);
    return index < 0 ? nullptr : views_[static_cast<size_t>(index)];
}

void CSeverityTable::load(const AlertItemTable& items)
{
    // The rows are the catalogue's items: those the core gave a state triple.
    names_.clear();
    // Row names come from the first table alone, and the loop stops at the first item without a
    // state pointer. Every table's rows are indexed by that same position i, so each table's row
    // list gets the same length.
    const AlertItem* first = items.items[tables_.front()];
    for (int i = 0; i < ALERT_ITEMS_MAX && first[i].levelState != nullptr; ++i) {
        names_.push_back(alertItemName(first[i].readingType, first[i].sensorType));
    }
    for (size_t index = 0; index < tables_.size(); ++index) {
        const AlertItem* row = items.items[tables_[index]];
        std::vector<Row>& specs = rows_[index];
        // Rows are reset to defaults on each load, so a second load rebuilds the offered and entry
        // flags from scratch.
        specs.assign(names_.size(), Row{});
        QTableWidget& shown = *views_[index];
        shown.setRowCount(static_cast<int>(names_.size()));
        for (size_t i = 0; i < names_.size(); ++i) {
            Row& spec = specs[i];
            const int32_t* state = row[i].levelState;
            for (int level = 0; level < ALERT_LEVELS; ++level) {
                // A severity is offered when its unavailable flag is zero. The row has an entry
                // when any severity's state differs from ALERT_STATE_NO_ENTRY; a null state
                // pointer leaves the row without one.
                spec.offered[level] = row[i].levelUnavailable[level] == 0;
                spec.entry = spec.entry || (state != nullptr && state[level] != ALERT_STATE_NO_ENTRY);
            }
            auto* name = new QTableWidgetItem(names_[i]);
            name->setFlags(Qt::ItemIsEnabled);
            shown.setItem(static_cast<int>(i), 0, name);
            for (int level = 0; level < ALERT_LEVELS; ++level) {
                // state is read only when entry is true, which implies the pointer is non-null.
                // Rows without an entry start with every box clear.
                const bool sent = spec.entry && state[level] == ALERT_STATE_SENT;
                setLevelCell(shown, static_cast<int>(i), level, spec, sent);
            }
        }
        // Word wrap is on, so long item names can take several lines.
        shown.resizeRowsToContents();
    }
}

bool CSeverityTable::editable(const Row& spec, int level) const
{
    // A box is open to the user only when no fixed level locks the table, the BMC has an entry for
    // the row and the severity is offered.
    return !locked_ && spec.entry && spec.offered[level];
}

void CSeverityTable::setLevelCell(QTableWidget& view, int row, int level, const Row& spec, bool checked)
{
    auto* cell = new QTableWidgetItem;
    // An offered box that is not editable keeps ItemIsUserCheckable but loses ItemIsEnabled, so
    // its state shows greyed. A severity that is not offered gets no check state and no flags, so
    // no box is drawn.
    if (spec.offered[level]) {
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        cell->setFlags(editable(spec, level) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                             : Qt::ItemIsUserCheckable);
    } else {
        cell->setFlags(Qt::NoItemFlags);
    }
    view.setItem(row, 1 + level, cell);
}

void CSeverityTable::store(const AlertItemTable& items) const
{
    for (size_t index = 0; index < tables_.size(); ++index) {
        const AlertItem* row = items.items[tables_[index]];
        const std::vector<Row>& specs = rows_[index];
        for (size_t i = 0; i < specs.size(); ++i) {
            // Rows without an entry keep the BMC's values, and a null state pointer is never
            // written through.
            if (!specs[i].entry || row[i].levelState == nullptr) {
                continue;
            }
            for (int level = 0; level < ALERT_LEVELS; ++level) {
                if (specs[i].offered[level]) {
                    const bool checked =
                        views_[index]->item(static_cast<int>(i), 1 + level)->checkState() == Qt::Checked;
                    // Every offered box is written, locked or not, so the pattern a fixed level
                    // set through applyLevel reaches the record as sent or not sent.
                    row[i].levelState[level] = checked ? ALERT_STATE_SENT : ALERT_STATE_NOT_SENT;
                }
            }
        }
    }
}

void CSeverityTable::applyLevel(int level)
{
    // Levels from ALERT_POLICY_CRITICAL to ALERT_POLICY_INFO lock the boxes. Any other value, such
    // as Separate, unlocks them and leaves their states as they are.
    locked_ = level >= ALERT_POLICY_CRITICAL && level <= ALERT_POLICY_INFO;
    for (size_t index = 0; index < tables_.size(); ++index) {
        QTableWidget& shown = *views_[index];
        const std::vector<Row>& specs = rows_[index];
        for (size_t i = 0; i < specs.size(); ++i) {
            for (int severity = 0; severity < ALERT_LEVELS; ++severity) {
                if (!specs[i].offered[severity]) {
                    continue;
                }
                QTableWidgetItem* cell = shown.item(static_cast<int>(i), 1 + severity);
                // Error up to the level's last severity is sent, the rest not;
                // an item without entry keeps what it shows.
                if (locked_ && specs[i].entry) {
                    // For example, level 1 (Error/Warning) checks severities 0 and 1 and clears 2,
                    // while level 0 checks Error only.
                    cell->setCheckState(severity <= level ? Qt::Checked : Qt::Unchecked);
                }
                // Flags are refreshed on every offered cell, so switching back to Separate
                // re-enables the boxes of rows that have an entry.
                cell->setFlags(editable(specs[i], severity) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                                            : Qt::ItemIsUserCheckable);
            }
        }
    }
}

int CSeverityTable::rows() const
{
    // All tables share one row count, taken from names_.
    return static_cast<int>(names_.size());
}

QString CSeverityTable::itemName(int row) const
{
    // A row out of range gives an empty string.
    return row >= 0 && row < rows() ? names_[static_cast<size_t>(row)] : QString();
}

bool CSeverityTable::offered(int table, int row, int level) const
{
    const int index = indexOf(table);
    return index >= 0 && row >= 0 && row < rows() && level >= 0 && level < ALERT_LEVELS &&
           rows_[static_cast<size_t>(index)][static_cast<size_t>(row)].offered[level];
}

bool CSeverityTable::hasEntry(int table, int row) const
{
    const int index = indexOf(table);
    return index >= 0 && row >= 0 && row < rows() &&
           rows_[static_cast<size_t>(index)][static_cast<size_t>(row)].entry;
}

bool CSeverityTable::isChecked(int table, int row, int level) const
{
    if (!offered(table, row, level)) {
        return false;
    }
    // offered has already proved that the table and row exist, so view is non-null and the cell is
    // there.
    return view(table)->item(row, 1 + level)->checkState() == Qt::Checked;
}

bool CSeverityTable::isEditable(int table, int row, int level) const
{
    if (!offered(table, row, level)) {
        return false;
    }
    // Reads the live ItemIsEnabled flag that setLevelCell and applyLevel maintain, so the answer
    // reflects the current lock.
    return (view(table)->item(row, 1 + level)->flags() & Qt::ItemIsEnabled) != 0;
}

bool CSeverityTable::setChecked(int table, int row, int level, bool checked)
{
    // Locked boxes, boxes not offered and rows without an entry are refused, mirroring what a
    // click could change.
    if (!isEditable(table, row, level)) {
        return false;
    }
    view(table)->item(row, 1 + level)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

void CSeverityTable::showTable(int table)
{
    const int index = indexOf(table);
    if (index < 0) {
        return;
    }
    if (tabs_ != nullptr) {
        // Setting the tab also moves the stack through the currentChanged connection; the direct
        // stack call covers a widget without tabs.
        tabs_->setCurrentIndex(index);
    }
    stack_->setCurrentIndex(index);
}

int CSeverityTable::shownTable() const
{
    // Maps the stack's current page back to its item table number through tables_.
    return tables_[static_cast<size_t>(stack_->currentIndex())];
}
