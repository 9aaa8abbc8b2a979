/*
 * Builds the menus' layouts: one fixed-size vertical column in the dialog, with buttons, gaps and
 * group boxes added in call order. Each button created here is kept in buttons_, so that finish
 * can give them one common width. Sizes come from menuMetrics, which switches on the text
 * language. The order is the constructor, then the additions, then finish, which settles the
 * layout.
 */
#include "menus/menu_layout.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/controls.h"
#include "resources/texts.h"

namespace {

// Where the content of a group starts below its top edge and beside its
// left edge, whatever room the style gives the title and the frame.
constexpr int kLinesTop = 24;
constexpr int kLinesSide = 12;
constexpr int kLinesBottom = 6;
constexpr int kButtonsTop = 26;
constexpr int kButtonsBottom = 10;

// Subtracts the style's own frame margins from the wanted offsets, so content lands in the same
// place whatever the style. A result below zero is clamped to 0. Polishing first makes the margins
// current before they are read. Example: top 24 with a frame top of 18 gives 6.
QMargins innerMargins(QGroupBox& group, int top, int side, int bottom)
{
    group.ensurePolished();
    const QMargins frame = group.contentsMargins();
    return {std::max(0, side - frame.left()), std::max(0, top - frame.top()),
            std::max(0, side - frame.right()), std::max(0, bottom - frame.bottom())};
}

}  // namespace

MenuMetrics menuMetrics()
{
    // Japanese texts get 32-pixel buttons and 24-pixel lines; the gap stays 8 in both languages.
    if (texts::japanese()) {
        return {32, 8, 24};
    }
    return {30, 8, 22};
}

MenuLayout::MenuLayout(QDialog& dialog, int width, int buttonWidth, int top, int bottom)
    : dialog_(dialog), column_(new QVBoxLayout(&dialog)), metrics_(menuMetrics()), buttonWidth_(buttonWidth)
{
    // SetFixedSize ties the dialog's size to the layout, so hiding a control shrinks the dialog.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    column_->setContentsMargins(0, top, 0, bottom);
    column_->setSpacing(metrics_.buttonGap);
    // The strut keeps the column at least `width` wide even when all its controls are narrower.
    column_->addStrut(width);
}

void MenuLayout::setButtonGap(int pixels)
{
    column_->setSpacing(pixels);
}

QPushButton* MenuLayout::addButton(int id, const QString& caption)
{
    auto* button = named(new QPushButton(caption, &dialog_), id);
    // Auto-default off keeps a menu button from becoming the default button that takes Enter.
    button->setAutoDefault(false);
    button->setMinimumSize(buttonWidth_, metrics_.buttonHeight);
    column_->addWidget(button, 0, Qt::AlignHCenter);
    buttons_.push_back(button);
    return button;
}

void MenuLayout::addSpace(int pixels)
{
    column_->addSpacing(pixels);
}

QGroupBox* MenuLayout::addLinesGroup(int id, const QString& title, int groupWidth,
                                     const std::array<int, 4>& lineIds)
{
    auto* group = named(new QGroupBox(title, &dialog_), id);
    group->setMinimumWidth(groupWidth);
    auto* lines = new QVBoxLayout(group);
    lines->setContentsMargins(innerMargins(*group, kLinesTop, kLinesSide, kLinesBottom));
    lines->setSpacing(0);
    for (int lineId : lineIds) {
        auto* line = named(new QLabel(group), lineId);
        line->setFixedHeight(metrics_.lineHeight);
        lines->addWidget(line);
    }
    column_->addWidget(group, 0, Qt::AlignHCenter);
    return group;
}

QGroupBox* MenuLayout::addButtonGroup(int id, const QString& title, int groupWidth,
                                      std::initializer_list<ControlCaption> buttons)
{
    auto* group = named(new QGroupBox(title, &dialog_), id);
    group->setMinimumWidth(groupWidth);
    auto* inner = new QVBoxLayout(group);
    // The side margin centres buttons of the column's width inside the group. Example: group 312
    // with buttons 280 gives 16 on each side.
    const int side = (groupWidth - buttonWidth_) / 2;
    inner->setContentsMargins(innerMargins(*group, kButtonsTop, side, kButtonsBottom));
    inner->setSpacing(metrics_.buttonGap);
    for (const ControlCaption& control : buttons) {
        auto* button = named(new QPushButton(T(control.caption), group), control.id);
        button->setAutoDefault(false);
        button->setMinimumSize(buttonWidth_, metrics_.buttonHeight);
        inner->addWidget(button, 0, Qt::AlignHCenter);
        // Group buttons join buttons_ too, so finish widens them along with the column's buttons.
        buttons_.push_back(button);
    }
    column_->addWidget(group, 0, Qt::AlignHCenter);
    return group;
}

void MenuLayout::finish()
{
    // A caption longer than the template's button widens every button of the
    // column alike (and the dialog with them) rather than being cut.
    int width = buttonWidth_;
    // Example: buttonWidth 280 and one caption whose size hint is 300 make all the buttons at
    // least 300 wide.
    for (const QPushButton* button : buttons_) {
        width = std::max(width, button->sizeHint().width());
    }
    for (QPushButton* button : buttons_) {
        button->setMinimumWidth(width);
    }
    // Must come after all additions; a control added later misses the common width.
    settleLayout(dialog_);
}
