#pragma once
// The menus' templates on layouts: a column of buttons of one size, group
// boxes and gaps, top to bottom. A hidden control gives its place back: the
// controls below move up and the dialog shrinks by that row, with nothing
// moved by hand. Sizes are those of the templates in the current language
// (Japanese captions need taller buttons and lines); they are least sizes, so
// that a longer caption or a larger font widens the column instead of being
// cut.
#include <array>
#include <initializer_list>
#include <vector>

#include <QString>

#include "dialogs/dialog_base.h"

class QGroupBox;
class QPushButton;
class QVBoxLayout;

struct MenuMetrics {
    int buttonHeight;  // 30, Japanese 32
    int buttonGap;     // between two buttons of the column
    int lineHeight;    // a line of the System Information group: 22, Japanese 24
};
MenuMetrics menuMetrics();

class MenuLayout {
public:
    // The column in `dialog`: `width` is the dialog's width, `buttonWidth` the
    // width of every button (centred); `top` and `bottom` the margins.
    MenuLayout(QDialog& dialog, int width, int buttonWidth, int top, int bottom);

    // The gap between two buttons (default: the template's).
    void setButtonGap(int pixels);
    QPushButton* addButton(int id, const QString& caption);
    // Extra room before the next control (on top of the button gap).
    void addSpace(int pixels);
    // A group of `groupWidth` (centred) showing one static per line.
    QGroupBox* addLinesGroup(int id, const QString& title, int groupWidth, const std::array<int, 4>& lineIds);
    // A group of `groupWidth` (centred) framing buttons of the column's width.
    QGroupBox* addButtonGroup(int id, const QString& title, int groupWidth,
                              std::initializer_list<ControlCaption> buttons);

    // Places the controls now (the dialog is not shown yet, and tests and the
    // menus' own steps read the geometry).
    void finish();

private:
    QDialog& dialog_;
    QVBoxLayout* column_;
    MenuMetrics metrics_;
    int buttonWidth_;
    std::vector<QPushButton*> buttons_;
};
