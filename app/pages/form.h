#pragma once
// The form builder: a page or dialog described as the templates describe it
// (notes, group boxes, and in each group rows of a label, the controls and a
// note such as a range) and turned into widgets on layouts. Every control is
// named by its control id, so code and tests find it with item<T>(id).
//
//     using namespace form;
//     const Description page = {
//         note(1906, "CQm3BmcNetworkPage.1906"),
//         group(1363, "CQm3BmcNetworkPage.1363", {
//             combo(1365, "CQm3BmcNetworkPage.1365", 1366),
//             display(1367, "CQm3BmcNetworkPage.1367", 1231),
//             radios(1368, "CQm3BmcNetworkPage.1368", {{1369, "Common.Enable"}, {1370, "Common.Disable"}}),
//             edit(1371, "CQm3BmcNetworkPage.1371", 1372).limit(15).required(),
//             edit(1965, "CQm3BmcNetworkPage.1965", 1971).width(60).note(0, "CQm3BmcNetworkPage.Range1971"),
//             noteLine(1389, "CQm3BmcNetworkPage.1389"),
//         }),
//     };
//     form::Form& controls = buildForm(page);   // CPageBase; form::build() elsewhere
//
// Each group is a QGroupBox holding a QGridLayout of three columns: labels,
// fields (the row's controls left to right) and notes (the "[Required]" mark
// and the note), so fields and notes line up from row to row; the label column
// is as wide in every group, so fields line up down the page. Groups and notes
// stand one below the other; a hidden row or group gives its place back.
#include <map>
#include <variant>
#include <vector>

#include <QString>

#include "resources/texts.h"

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace form {

enum class Kind {
    Edit,           // single-line edit
    Password,       // single-line edit, masked
    MultiLineEdit,  // several lines (an address list)
    Combo,          // drop-down list
    Radio,          // one radio button of the row's choice
    Check,          // check box
    Display,        // a value shown, not edited (a MAC address)
    Button,         // push button
};

struct Control {
    Kind kind = Kind::Edit;
    int id = 0;
    TextId caption;             // radio, check box and button caption; a display's first text
    std::vector<TextId> items;  // combo entries
    int maxLength = 0;          // edits: characters that can be typed (0: no limit)
    int width = 0;              // edits and combos: the field's width in pixels; others: the least
                                // width (0: as the style sizes it)
};

struct Row {
    // The label at the left: a static text, or a check box that switches the
    // row ("Domain Controller Server Address1"). Id 0 leaves it unnamed; no
    // caption leaves the label column empty.
    int labelId = 0;
    TextId label;
    bool labelIsCheck = false;
    std::vector<Control> controls;
    bool requiredMark = false;  // "[Required]" after the controls
    int noteId = 0;
    TextId note;               // after the controls ("(1 - 65535)")
    bool noteLine = false;     // a line of text under the fields, no label
    bool underFields = false;  // no label, yet the controls start in the field column (headings)

    // Modifiers for descriptions (they act on the row's first control).
    Row& limit(int characters);
    Row& width(int pixels);
    Row& required();
    Row& withNote(int id, TextId text);
    // Another control after the first ones in the field column.
    Row& then(Control control);
};

struct Group {
    int id = 0;
    TextId title;  // no title: the rows stand without a frame
    std::vector<Row> rows;
};

struct Note {
    int id = 0;
    TextId text;
};

using Item = std::variant<Note, Group>;
using Description = std::vector<Item>;

// --- rows and items of a description ------------------------------------------

Control control(Kind kind, int id, TextId caption = {});
Row edit(int labelId, TextId label, int editId);
Row password(int labelId, TextId label, int editId);
Row multiLineEdit(int labelId, TextId label, int editId);
Row combo(int labelId, TextId label, int comboId, std::vector<TextId> items = {});
Row display(int labelId, TextId label, int displayId, TextId initial = {});
struct Choice {
    int id;
    TextId caption;
};
Row radios(int labelId, TextId label, std::vector<Choice> choices);
Row check(int checkId, TextId caption);
// A check box in the label column that switches the edit beside it.
Row checkedEdit(int checkId, TextId caption, int editId);
Row noteLine(int id, TextId text);
// Headings over the field column of the rows below ("Current value", "Value
// of after rebooting"): static texts that start where the fields start.
Row headings(std::vector<Choice> texts);
Group group(int id, TextId title, std::vector<Row> rows);
Note note(int id, TextId text);

// --- what the builder made ---------------------------------------------------

// The widgets of one row.
struct BuiltRow {
    QWidget* label = nullptr;
    std::vector<QWidget*> controls;
    QWidget* required = nullptr;
    QWidget* note = nullptr;
    QButtonGroup* choice = nullptr;  // radios: checkedId() is the control id
};

class Form {
public:
    // The row holding the control (any of its controls, or its label check box).
    const BuiltRow* row(int controlId) const;
    // Enables or disables a whole row: label, controls, "[Required]" and note.
    void setRowEnabled(int controlId, bool enabled);
    // Shows or hides a whole row; the rows below close up.
    void setRowVisible(int controlId, bool visible);
    // The group box (hiding it closes up the groups below).
    QGroupBox* group(int groupId) const;
    // The radio group of a row: checkedId() gives the chosen radio's id.
    QButtonGroup* choice(int radioId) const;

private:
    friend Form build(QWidget& host, const Description& description);
    std::vector<BuiltRow> rows_;
    std::map<int, size_t> rowOf_;
    std::map<int, QGroupBox*> groups_;
};

// Builds the description into `host` (which gets a QVBoxLayout holding the
// notes and groups; it must have none yet). Texts are taken in the current
// language.
Form build(QWidget& host, const Description& description);

// A row of push buttons under what build() made: `leading` at the left,
// `trailing` at the right (Apply, Cancel).
void addButtonRow(QWidget& host, const std::vector<Control>& leading, const std::vector<Control>& trailing);

// Gives every widget the width of the widest and `gap` pixels more, so that
// widgets standing one below the other in the rows' field columns (a column
// of values under its heading) line up, apart from the column beside them.
void sameWidth(const std::vector<QWidget*>& widgets, int gap = 0);

// Sizes a dialog made of a form to what it holds, at least `leastWidth`
// wide, with the margins of the program's dialogs.
void fitDialog(QWidget& host, int leastWidth);

// The caption of the "[Required]" mark.
TextId requiredMarkText();

}  // namespace form
