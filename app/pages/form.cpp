/*
 * Turns a Description of notes and groups into Qt widgets, and records where each control landed
 * so a page can find its row again later. The free functions such as edit, radios, headings and
 * the Row modifiers only fill plain structs. build() then walks those structs and makes, for each
 * titled group, a QGroupBox holding a QGridLayout. It keeps the widgets of every row in
 * Form::rows_, and rowOf_ maps each control id to that row's index. Form's methods look rows up by
 * any of their ids to enable, hide or query them. addButtonRow and fitDialog work on the box
 * layout that build() set on the host.
 */
#include "pages/form.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/controls.h"

namespace form {

// --- descriptions --------------------------------------------------------------

Row& Row::limit(int characters)
{
    // The modifiers act only on the first control; on a row with no controls (a noteLine) they
    // change nothing.
    if (!controls.empty()) {
        controls.front().maxLength = characters;
    }
    return *this;
}

Row& Row::width(int pixels)
{
    if (!controls.empty()) {
        controls.front().width = pixels;
    }
    return *this;
}

Row& Row::required()
{
    requiredMark = true;
    return *this;
}

Row& Row::withNote(int id, TextId text)
{
    noteId = id;
    note = text;
    return *this;
}

// Appends after the existing controls; limit and width still apply to the first control, not to
// the one added here.
Row& Row::then(Control next)
{
    controls.push_back(std::move(next));
    return *this;
}

Control control(Kind kind, int id, TextId caption)
{
    Control made;
    made.kind = kind;
    made.id = id;
    made.caption = caption;
    return made;
}

namespace {

// Every row made through here holds exactly one field control, the one limit and width then act
// on.
Row labelled(int labelId, TextId label, Control field)
{
    Row row;
    row.labelId = labelId;
    row.label = label;
    row.controls.push_back(std::move(field));
    return row;
}

}  // namespace

Row edit(int labelId, TextId label, int editId)
{
    return labelled(labelId, label, control(Kind::Edit, editId));
}

Row password(int labelId, TextId label, int editId)
{
    return labelled(labelId, label, control(Kind::Password, editId));
}

Row multiLineEdit(int labelId, TextId label, int editId)
{
    return labelled(labelId, label, control(Kind::MultiLineEdit, editId));
}

Row combo(int labelId, TextId label, int comboId, std::vector<TextId> items)
{
    Control list = control(Kind::Combo, comboId);
    list.items = std::move(items);
    return labelled(labelId, label, std::move(list));
}

Row display(int labelId, TextId label, int displayId, TextId initial)
{
    return labelled(labelId, label, control(Kind::Display, displayId, initial));
}

// Each choice becomes a Radio control; build() puts all radios of one row into a single
// QButtonGroup keyed by their control ids.
Row radios(int labelId, TextId label, std::vector<Choice> choices)
{
    Row row;
    row.labelId = labelId;
    row.label = label;
    for (const Choice& choice : choices) {
        row.controls.push_back(control(Kind::Radio, choice.id, choice.caption));
    }
    return row;
}

Row check(int checkId, TextId caption)
{
    Row row;
    row.controls.push_back(control(Kind::Check, checkId, caption));
    return row;
}

// The check box id is also the row's labelId, and build() maps it to the row too, so
// setRowEnabled(checkId) reaches the edit beside it.
Row checkedEdit(int checkId, TextId caption, int editId)
{
    Row row = labelled(checkId, caption, control(Kind::Edit, editId));
    row.labelIsCheck = true;
    return row;
}

Row noteLine(int id, TextId text)
{
    Row row;
    row.noteId = id;
    row.note = text;
    row.noteLine = true;
    return row;
}

// underFields makes build() start these texts in the field column although the row has no label,
// so they stand over the fields below.
Row headings(std::vector<Choice> texts)
{
    Row row;
    for (const Choice& text : texts) {
        row.controls.push_back(control(Kind::Display, text.id, text.caption));
    }
    row.underFields = true;
    return row;
}

Group group(int id, TextId title, std::vector<Row> rows)
{
    return Group{id, title, std::move(rows)};
}

Note note(int id, TextId text)
{
    return Note{id, text};
}

TextId requiredMarkText()
{
    return "Common.Required";
}

// --- building ----------------------------------------------------------------

namespace {

// Makes one widget for a control description and passes it to named() with its control id; the
// caller lays it out.
QWidget* makeControl(const Control& spec, QWidget* parent)
{
    QWidget* made = nullptr;
    switch (spec.kind) {
    case Kind::Edit:
    case Kind::Password: {
        auto* edit = new QLineEdit(parent);
        if (spec.kind == Kind::Password) {
            edit->setEchoMode(QLineEdit::Password);
        }
        if (spec.maxLength > 0) {
            edit->setMaxLength(spec.maxLength);
        }
        made = edit;
        break;
    }
    case Kind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(parent);
        // Tab moves focus instead of typing a tab character, so tabbing through the form does not
        // stop in this field.
        edit->setTabChangesFocus(true);
        made = edit;
        break;
    }
    case Kind::Combo: {
        auto* list = new QComboBox(parent);
        for (TextId item : spec.items) {
            // Items are translated once here; the combo keeps the texts of the language current at
            // build time.
            list->addItem(T(item));
        }
        made = list;
        break;
    }
    case Kind::Radio:
        made = new QRadioButton(T(spec.caption), parent);
        break;
    case Kind::Check:
        made = new QCheckBox(T(spec.caption), parent);
        break;
    case Kind::Display:
        made = new QLabel(T(spec.caption), parent);
        break;
    case Kind::Button: {
        auto* button = new QPushButton(T(spec.caption), parent);
        // Not an auto-default button, so Enter pressed in an edit does not press it.
        button->setAutoDefault(false);
        made = button;
        break;
    }
    }
    // For example width(80) on the port edit fixes it at 80 pixels, while a width on a radio or
    // label is only a minimum its caption may exceed.
    if (spec.width > 0) {
        // A field of a given width (a port, a prefix length); other controls
        // grow past it when their caption needs more.
        const bool field = spec.kind == Kind::Edit || spec.kind == Kind::Password || spec.kind == Kind::Combo;
        if (field) {
            made->setFixedWidth(spec.width);
        } else {
            made->setMinimumWidth(spec.width);
        }
    }
    return named(made, spec.id);
}

// Kinds that fill the field column unless given a width of their own.
bool fillsTheField(const Control& spec)
{
    // For example an edit without width fills the column, so build() adds no stretch; the port
    // edit with width(80) does not, so a stretch keeps it at the left.
    switch (spec.kind) {
    case Kind::Edit:
    case Kind::Password:
    case Kind::MultiLineEdit:
    case Kind::Combo:
        return spec.width == 0;
    default:
        return false;
    }
}

}  // namespace

// Walks the description in order, laying notes and groups one below the other, and collects every
// row's widgets and ids into the returned Form.
Form build(QWidget& host, const Description& description)
{
    Form built;
    auto* page = new QVBoxLayout(&host);
    // The label columns of all groups are as wide as the widest label, so that
    // fields line up down the whole page.
    std::vector<QGridLayout*> grids;
    int labelWidth = 0;

    for (const Item& item : description) {
        // A page-level note sits directly on the page layout, outside any grid, and is not
        // recorded in the Form.
        if (const Note* text = std::get_if<Note>(&item)) {
            auto* label = named(new QLabel(T(text->text), &host), text->id);
            label->setWordWrap(true);
            page->addWidget(label);
            continue;
        }
        const Group& spec = std::get<Group>(item);
        QWidget* frame = &host;
        QGridLayout* grid = new QGridLayout;
        // A group with neither title nor id gets no frame and no entry in groups_; its grid goes
        // straight onto the page.
        if (spec.title.valid() || spec.id != 0) {
            auto* box = named(new QGroupBox(T(spec.title), &host), spec.id);
            box->setLayout(grid);
            page->addWidget(box);
            built.groups_[spec.id] = box;
            frame = box;
        } else {
            page->addLayout(grid);
        }
        // Room to spare goes to the right of the notes: fields keep their
        // size and the notes stay beside them.
        grid->setColumnStretch(3, 1);
        grid->setVerticalSpacing(8);
        grid->setHorizontalSpacing(12);
        grids.push_back(grid);

        int line = 0;
        for (const Row& rowSpec : spec.rows) {
            BuiltRow row;
            // A note line spans the field and note columns under the fields and is registered
            // under its noteId so it can be hidden or disabled by that id.
            if (rowSpec.noteLine) {
                auto* label = named(new QLabel(T(rowSpec.note), frame), rowSpec.noteId);
                label->setWordWrap(true);
                grid->addWidget(label, line++, 1, 1, 2);
                row.note = label;
                built.rowOf_[rowSpec.noteId] = built.rows_.size();
                built.rows_.push_back(row);
                continue;
            }
            if (rowSpec.label.valid()) {
                if (rowSpec.labelIsCheck) {
                    row.label = named(new QCheckBox(T(rowSpec.label), frame), rowSpec.labelId);
                } else {
                    row.label = named(new QLabel(T(rowSpec.label), frame), rowSpec.labelId);
                }
                grid->addWidget(row.label, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
                // The widest label over all groups so far; it is applied to every grid only after
                // the last group is built.
                labelWidth = std::max(labelWidth, row.label->sizeHint().width());
            }

            auto* field = new QHBoxLayout;
            bool fills = false;
            for (const Control& spec : rowSpec.controls) {
                QWidget* made = makeControl(spec, frame);
                // The first radio of the row creates the group, parented to the frame; the button
                // id is the control id, so checkedId() returns it directly.
                if (spec.kind == Kind::Radio) {
                    if (row.choice == nullptr) {
                        row.choice = new QButtonGroup(frame);
                    }
                    row.choice->addButton(static_cast<QRadioButton*>(made), spec.id);
                }
                field->addWidget(made);
                row.controls.push_back(made);
                fills = fills || fillsTheField(spec);
            }
            // Without a filling control, the stretch pushes fixed-width fields and radios to the
            // left of the field column.
            if (!fills) {
                field->addStretch();
            }
            // Labelled rows and headings start in column 1; the rest span columns 0 and 1.
            if (row.label != nullptr || rowSpec.underFields) {
                grid->addLayout(field, line, 1);
            } else {
                // A row without label (a check box that switches the dialog)
                // starts at the left edge.
                grid->addLayout(field, line, 0, 1, 2);
            }

            // Column 2 gets the "[Required]" mark first, then the note; the mark is named after
            // the first control id plus ".required", e.g. "1372.required".
            if (rowSpec.requiredMark || rowSpec.note.valid()) {
                auto* trailing = new QHBoxLayout;
                if (rowSpec.requiredMark) {
                    auto* mark = new QLabel(T(requiredMarkText()), frame);
                    if (!rowSpec.controls.empty()) {
                        mark->setObjectName(QString::number(rowSpec.controls.front().id) +
                                            QStringLiteral(".required"));
                    }
                    trailing->addWidget(mark);
                    row.required = mark;
                }
                if (rowSpec.note.valid()) {
                    row.note = named(new QLabel(T(rowSpec.note), frame), rowSpec.noteId);
                    trailing->addWidget(row.note);
                }
                trailing->addStretch();
                grid->addLayout(trailing, line, 2);
            }
            ++line;

            // The index this row will have once pushed below; each control with a nonzero id maps
            // to it, and a repeated id points to the later row.
            const size_t index = built.rows_.size();
            for (const Control& spec : rowSpec.controls) {
                if (spec.id != 0) {
                    built.rowOf_[spec.id] = index;
                }
            }
            // Lets a checkedEdit row be found by its check box id as well as by its edit id.
            if (rowSpec.labelIsCheck && rowSpec.labelId != 0) {
                built.rowOf_[rowSpec.labelId] = index;
            }
            built.rows_.push_back(row);
        }
    }
    // Done after all groups, so an earlier group's label column also widens to a later group's
    // longest label.
    for (QGridLayout* grid : grids) {
        grid->setColumnMinimumWidth(0, labelWidth);
    }
    // The trailing stretch keeps the groups at the top when the host is taller than they need.
    page->addStretch();
    return built;
}

void addButtonRow(QWidget& host, const std::vector<Control>& leading, const std::vector<Control>& trailing)
{
    // Reuses the box layout build() created, so the button row lands under the groups; a host
    // without one gets a new vertical layout.
    auto* page = qobject_cast<QBoxLayout*>(host.layout());
    if (page == nullptr) {
        page = new QVBoxLayout(&host);
    }
    auto* row = new QHBoxLayout;
    for (const Control& spec : leading) {
        row->addWidget(makeControl(spec, &host));
    }
    row->addStretch();
    for (const Control& spec : trailing) {
        row->addWidget(makeControl(spec, &host));
    }
    page->addLayout(row);
}

// For example sizes of 70 and 95 pixels with gap 10 give both widgets a minimum width of 105.
void sameWidth(const std::vector<QWidget*>& widgets, int gap)
{
    int widest = 0;
    for (const QWidget* widget : widgets) {
        widest = std::max(widest, widget->sizeHint().width());
    }
    for (QWidget* widget : widgets) {
        widget->setMinimumWidth(widest + gap);
    }
}

// Does nothing on a host without a box layout, so call it after build().
void fitDialog(QWidget& host, int leastWidth)
{
    auto* page = qobject_cast<QBoxLayout*>(host.layout());
    if (page == nullptr) {
        return;
    }
    // SetFixedSize fixes the dialog at its layout's size hint, so it grows and shrinks with rows
    // shown or hidden.
    page->setSizeConstraint(QLayout::SetFixedSize);
    page->setContentsMargins(16, 14, 16, 16);
    page->setSpacing(14);
    // The strut sets the layout's least width; 32 is the left and right margins of 16 each, so a
    // leastWidth of 400 gives 368.
    page->addStrut(leastWidth - 32);  // inside the margins
}

// --- the built form ------------------------------------------------------------

const BuiltRow* Form::row(int controlId) const
{
    // Returns nullptr for an id that no row registered; the pointer is into rows_, which build()
    // fills and nothing changes afterwards.
    const auto found = rowOf_.find(controlId);
    return found == rowOf_.end() ? nullptr : &rows_[found->second];
}

namespace {

template <class Action> void eachWidget(const BuiltRow& row, Action action)
{
    // The label, mark and note are optional and skipped when absent; every row control is visited.
    for (QWidget* widget : {row.label, row.required, row.note}) {
        if (widget != nullptr) {
            action(widget);
        }
    }
    for (QWidget* widget : row.controls) {
        action(widget);
    }
}

}  // namespace

void Form::setRowEnabled(int controlId, bool enabled)
{
    // An unknown id is ignored.
    if (const BuiltRow* found = row(controlId)) {
        eachWidget(*found, [enabled](QWidget* widget) { widget->setEnabled(enabled); });
    }
}

void Form::setRowVisible(int controlId, bool visible)
{
    if (const BuiltRow* found = row(controlId)) {
        eachWidget(*found, [visible](QWidget* widget) { widget->setVisible(visible); });
    }
}

QGroupBox* Form::group(int groupId) const
{
    const auto found = groups_.find(groupId);
    return found == groups_.end() ? nullptr : found->second;
}

QButtonGroup* Form::choice(int radioId) const
{
    const BuiltRow* found = row(radioId);
    // nullptr both for an unknown id and for a row that has no radios.
    return found == nullptr ? nullptr : found->choice;
}

}  // namespace form
