#pragma once
#include <QIcon>

class QWidget;

// Icon 128: the program's icon, large and small.
QIcon programIcon();

#include <functional>

// The "About" item of a menu's system menu (string 101, command 0x10). The
// toolkit has no system menu; the item goes, after a separator, into the
// dialog's context menu, when string 101 is not empty. `onAbout` runs when it
// is chosen.
void addAboutItem(QWidget* dialog, const std::function<void()>& onAbout);
