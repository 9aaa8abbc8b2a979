#pragma once
// What the main menus share: the title, the start of a menu (a second copy
// ends it), the three version steps, and the buttons that open the same
// dialogs from several menus.
#include <QString>

#include "startup/dialog_registry.h"

class CDialogBase;
class QWidget;

namespace menus {

// The title: string 6000, a blank and the program's file version, logged as
// "QM Version = %s" under CMainMenuDlg::SetTitleVar. False (after message
// 5363 or 5364, shown over `parent`) when the system's registry key or its
// "PathName" cannot be read; `title` is then string 6000 alone.
bool setTitleVar(QWidget* parent, QString& title);

// The start of the Brevon, Pesca and Dyad menus: a second copy of the
// program, or a title that cannot be set, ends `menu` (false); otherwise
// `menu` takes the title and the program icon.
bool startMenu(CDialogBase& menu);

// The texts of the System Information lines.
struct VersionTexts {
    QString bmcFirmware;
    QString bootFirmware;
    QString sdr;
    QString bios;
};

// The BIOS, firmware and SDR steps in this order. A version that cannot be
// collected shows its warning over `parent` and leaves its label alone. The
// log lines go under `function`.
VersionTexts collectVersions(QWidget* parent, const char* function);

// "Corvane": the BMC sub-menu.
void runBmcMenu(QWidget* parent);
// "BIOS Configuration": the BIOS area must be usable (else message 6045).
void runBiosConfiguration(QWidget* parent);
// The initialisation button: the initialisation flag is set, the SEL flag
// cleared; after confirmation 6203 the reset/initialise dialog.
void runInitialization(QWidget* parent);
// "Set Corvane": reads the settings and opens the settings sheet with
// `caption` unless the read ended in a way that must not open it.
void runSettings(QWidget* parent, const QString& caption);
// The about box.
void runAbout(QWidget* parent);

}  // namespace menus
