#pragma once
// The one registration point of the program's task dialogs and settings pages.
//
// Task dialogs are what the main menus open and what comes with its own part
// of the program: the settings progress dialog and sheet, backup and restore,
// the BIOS sheet, the battery menu, the reset/initialise dialog. Start-up
// registers every one of them (registerProgramDialogs), so every menu button
// opens its dialog.
//
// Settings pages are the pages of the settings sheet, in the sheet's order;
// each says from the program's state after a read whether the sheet holds it.
//
// Each part registers its entries here at start-up, before the main menu
// opens; tests register recorders instead.
#include <functional>
#include <string>
#include <vector>

#include <QString>

class QWidget;
class CPageBase;

enum class TaskDialog {
    ReadSettings,     // CQm3BmcDataSettingDlg in read mode (it may set settingsAborted)
    SettingsSheet,    // CQmBmcTabPage, with its caption
    BiosSheet,        // the BIOS property sheet, with its caption (6055)
    BatteryMenu,      // the battery menu
    Backup,           // CQm3BmcBackupDlg
    Restore,          // CQm3BmcRestoreDlg
    ResetInitialise,  // CQm3BmcResetInitializeDlg (reads the maintenance mode flags)
    DyadBackup,       // CDyadBackupDlg
    DyadRestore,      // CDyadRestoreDlg
};

// Opens a task dialog modally under `parent`; `caption` is the window title
// for the sheets and empty for the others.
using TaskOpener = std::function<void(QWidget* parent, const QString& caption)>;

struct SettingsPageEntry {
    // The page's place in the sheet: pages are shown in rising order.
    int order = 0;
    // The page's class ("CQm3BmcNetworkPage"); one entry per class.
    std::string className;
    // Whether the sheet holds the page, from the section statuses and flags
    // of the last read (always, when empty).
    std::function<bool()> shown;
    // Makes the page (owned by `parent`).
    std::function<CPageBase*(QWidget* parent)> create;
};

class DialogRegistry {
public:
    void registerTask(TaskDialog task, TaskOpener opener);
    // Opens the task dialog; false when none is registered.
    bool open(TaskDialog task, QWidget* parent, const QString& caption = {}) const;

    // Adds a page, or replaces the entry of the same class.
    void registerPage(SettingsPageEntry entry);
    // Every registered page in the sheet's order.
    const std::vector<SettingsPageEntry>& pages() const { return pages_; }
    // The pages the sheet holds now (their `shown` says so), made under
    // `parent`, in the sheet's order.
    std::vector<CPageBase*> createShownPages(QWidget* parent) const;

    // Forgets everything (tests).
    void clear();

private:
    std::vector<std::pair<TaskDialog, TaskOpener>> tasks_;
    std::vector<SettingsPageEntry> pages_;
};

DialogRegistry& dialogRegistry();

// Registers the program's own task dialogs (start-up, before the main menu).
void registerProgramDialogs(DialogRegistry& registry);
