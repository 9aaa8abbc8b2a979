#pragma once
// CPageBase: the base of every page of the settings sheets. A page edits the
// core library's records in place: it shows them when it is first shown,
// checks its fields and copies them back when it is left or applied, and puts
// its fields back to their defaults on "Default Value" once it has been shown.
//
// The sheet drives a page through activate() (shown), deactivate() (left, or
// Apply on the active page) and defaultValues() ("Default Value"); a page
// overrides the On... handlers. Its controls come from a form description
// (pages/form.h) and are named by their control ids.
#include <QString>
#include <QWidget>

#include "pages/form.h"
#include "pages/page_checks.h"
#include "resources/texts.h"

class CPageBase : public QWidget {
    Q_OBJECT
public:
    explicit CPageBase(QWidget* parent = nullptr);

    // The tab caption.
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // The page is shown: initialised the first time (OnInitDialog), marked
    // visited, then OnSetActive.
    void activate();
    // The page is left, or applied while shown: its checks and the copy of
    // its fields into the records (OnKillActive). False keeps the page.
    bool deactivate();
    // "Default Value": the defaults of a page that was shown (others keep
    // what was read).
    void defaultValues();

    // Whether the page was shown since the sheet was built ("Default Value"
    // touches only such pages).
    bool visited() const { return visited_; }

    // The control with the id.
    template <class T> T* item(int id) const { return findChild<T*>(QString::number(id)); }

protected:
    // Builds the page's controls from its description (once, in the
    // constructor).
    form::Form& buildForm(const form::Description& description);
    form::Form& form() { return form_; }
    const form::Form& form() const { return form_; }

    virtual void OnInitDialog() {}
    virtual void OnSetActive() {}
    virtual bool OnKillActive() { return true; }
    virtual void OnDefaultValue() {}

    // A failed check: the warning (caption 6000), the focus on the field, and
    // false so that the page stays.
    bool refuse(int fieldId, const QString& message);

    // Field access by control id.
    QString fieldText(int id) const;  // edits, multi-line edits, displays
    void setFieldText(int id, const QString& text);
    int chosen(int radioId) const;  // the id of the chosen radio of that row, or -1
    void choose(int radioId);
    bool isChecked(int id) const;
    void setChecked(int id, bool checked);
    int comboIndex(int id) const;
    void setComboIndex(int id, int index);

    // Check boxes that each switch a field (`rows`: entries with the ids
    // `check` and `address`, such as an alert's receivers): whether at least
    // one is ticked and every ticked one's field holds a text.
    template <class Rows> bool anyTickedAndAllFilled(const Rows& rows) const
    {
        bool any = false;
        for (const auto& row : rows) {
            if (!isChecked(row.check)) {
                continue;
            }
            if (page_checks::isEmpty(fieldText(row.address))) {
                return false;
            }
            any = true;
        }
        return any;
    }

private:
    form::Form form_;
    QString caption_;
    bool initialised_ = false;
    bool visited_ = false;
};
