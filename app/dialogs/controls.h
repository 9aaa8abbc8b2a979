#pragma once
// Controls are named by their control id (object name "1281") so that code
// and tests find them with CDialogBase::item<T>(id); id 0 leaves a control
// unnamed (static texts nobody looks up).
#include <QString>
#include <QWidget>

template <class Control> Control* named(Control* control, int id)
{
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    return control;
}

#include <cstddef>
#include <cstring>

// The text of a record's fixed-size character field (the core library's
// records): up to its terminator, never past the field, as the BMC's 8-bit
// characters.
template <std::size_t N> QString recordText(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(::strnlen(field, N)));
}
