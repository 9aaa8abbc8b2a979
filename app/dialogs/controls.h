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
