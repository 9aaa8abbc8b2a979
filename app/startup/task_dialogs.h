#pragma once
// The task dialogs that the main menus open and that come with their own
// parts of the program: the settings progress dialog and sheet, backup and
// restore, the BIOS sheet, the battery menu and the reset/initialise dialog.
// Each part registers its entry here; a menu button whose dialog is not
// registered stays disabled. Tests register recorders.
#include <functional>
#include <string>

#include <QString>

class QWidget;

struct TaskDialogs {
    // CQm3BmcDataSettingDlg in read mode (it may set settingsAborted).
    std::function<void(QWidget* parent)> readSettings;
    // The settings sheet CQmBmcTabPage with its caption.
    std::function<void(QWidget* parent, const QString& caption)> settingsSheet;
    // The BIOS property sheet (caption 6055).
    std::function<void(QWidget* parent, const QString& caption)> biosSheet;
    // The battery menu.
    std::function<void(QWidget* parent)> batteryMenu;
    // Backup and restore dialogs.
    std::function<void(QWidget* parent)> backup;
    std::function<void(QWidget* parent)> restore;
    // The reset/initialise dialog (reads the maintenance mode flags).
    std::function<void(QWidget* parent)> resetInitialise;
    // Two-module series: CDyadBackupDlg and CDyadRestoreDlg.
    std::function<void(QWidget* parent)> dyadBackup;
    std::function<void(QWidget* parent)> dyadRestore;
};

TaskDialogs& taskDialogs();
