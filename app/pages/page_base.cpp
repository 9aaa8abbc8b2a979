/*
 * Drives a page's life cycle and gives it access to its controls by id. activate() runs
 * OnInitDialog only on the first show and marks the page visited. deactivate() and defaultValues()
 * forward to the page only after it has been initialised or visited. Controls are found by their
 * object name, which is the decimal control id.
 */
#include "pages/page_base.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "startup/message_service.h"

CPageBase::CPageBase(QWidget* parent) : QWidget(parent) {}

void CPageBase::activate()
{
    // Loading happens once, so returning to a page keeps whatever the user has typed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    visited_ = true;
    OnSetActive();
}

bool CPageBase::deactivate()
{
    // A page never shown has no loaded fields, so it passes without checks and writes nothing into
    // the records.
    return !initialised_ || OnKillActive();
}

void CPageBase::defaultValues()
{
    if (visited_) {
        OnDefaultValue();
    }
}

form::Form& CPageBase::buildForm(const form::Description& description)
{
    form_ = form::build(*this, description);
    return form_;
}

bool CPageBase::refuse(int fieldId, const QString& message)
{
    // The warning comes before the focus move, so the offending field is focused once the message
    // box closes.
    messageBox(this, message, MsgIcon::Warning);
    if (QWidget* field = item<QWidget>(fieldId)) {
        field->setFocus();
    }
    return false;
}

QString CPageBase::fieldText(int id) const
{
    // The lookups run in the order line edit, multi-line edit, label. An id matching none of them
    // reads as empty text.
    if (const auto* edit = item<QLineEdit>(id)) {
        return edit->text();
    }
    if (const auto* edit = item<QPlainTextEdit>(id)) {
        return edit->toPlainText();
    }
    if (const auto* label = item<QLabel>(id)) {
        return label->text();
    }
    return {};
}

void CPageBase::setFieldText(int id, const QString& text)
{
    if (auto* edit = item<QLineEdit>(id)) {
        edit->setText(text);
    } else if (auto* edit = item<QPlainTextEdit>(id)) {
        edit->setPlainText(text);
    } else if (auto* label = item<QLabel>(id)) {
        label->setText(text);
    }
}

int CPageBase::chosen(int radioId) const
{
    // checkedId() is -1 when no radio of the group is checked; an id with no group also gives -1.
    const QButtonGroup* group = form_.choice(radioId);
    return group == nullptr ? -1 : group->checkedId();
}

void CPageBase::choose(int radioId)
{
    if (auto* radio = item<QAbstractButton>(radioId)) {
        radio->setChecked(true);
    }
}

bool CPageBase::isChecked(int id) const
{
    const auto* box = item<QAbstractButton>(id);
    return box != nullptr && box->isChecked();
}

void CPageBase::setChecked(int id, bool checked)
{
    if (auto* box = item<QAbstractButton>(id)) {
        box->setChecked(checked);
    }
}

int CPageBase::comboIndex(int id) const
{
    const auto* list = item<QComboBox>(id);
    return list == nullptr ? -1 : list->currentIndex();
}

void CPageBase::setComboIndex(int id, int index)
{
    if (auto* list = item<QComboBox>(id)) {
        list->setCurrentIndex(index);
    }
}
