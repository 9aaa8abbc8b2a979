/*
 * Keeps the task openers, one per TaskDialog, and the settings page entries, one per class and
 * sorted by order, that the program's parts register at start-up. open finds a task's opener by
 * linear search and runs it. createShownPages asks each page whether it belongs and builds those
 * that do. registerProgramDialogs fills the shared registry that dialogRegistry returns.
 */
#include "startup/dialog_registry.h"

#include <algorithm>

#include "dialogs/backup_tasks.h"
#include "dialogs/battery_menu_dlg.h"
#include "dialogs/bios_tab_page.h"
#include "settings/settings_dialogs.h"

void DialogRegistry::registerTask(TaskDialog task, TaskOpener opener)
{
    // A task that is already known keeps its place and gets the new opener.
    for (auto& [registered, existing] : tasks_) {
        if (registered == task) {
            existing = std::move(opener);
            return;
        }
    }
    tasks_.emplace_back(task, std::move(opener));
}

bool DialogRegistry::open(TaskDialog task, QWidget* parent, const QString& caption) const
{
    for (const auto& [registered, opener] : tasks_) {
        // An entry whose opener is empty counts as missing.
        if (registered == task && opener) {
            opener(parent, caption);
            return true;
        }
    }
    return false;
}

void DialogRegistry::registerPage(SettingsPageEntry entry)
{
    // Dropping the old entry of the class keeps one entry per class, even if its order changes.
    const auto same = std::find_if(pages_.begin(), pages_.end(), [&entry](const SettingsPageEntry& page) {
        return page.className == entry.className;
    });
    if (same != pages_.end()) {
        pages_.erase(same);
    }
    // Stable: pages of one order keep the order they were registered in.
    const auto place =
        std::upper_bound(pages_.begin(), pages_.end(), entry.order,
                         [](int order, const SettingsPageEntry& page) { return order < page.order; });
    // upper_bound relies on pages_ staying sorted, which holds because only this insert adds to
    // it; with orders 10, 20, 20, 30, a new 20 lands at index 3.
    pages_.insert(place, std::move(entry));
}

std::vector<CPageBase*> DialogRegistry::createShownPages(QWidget* parent) const
{
    std::vector<CPageBase*> made;
    for (const SettingsPageEntry& page : pages_) {
        if (page.create && (!page.shown || page.shown())) {
            if (CPageBase* created = page.create(parent)) {
                made.push_back(created);
            }
        }
    }
    return made;
}

void DialogRegistry::clear()
{
    tasks_.clear();
    pages_.clear();
}

DialogRegistry& dialogRegistry()
{
    static DialogRegistry registry;
    return registry;
}

void registerProgramDialogs(DialogRegistry& registry)
{
    registerBackupDialogs(registry);
    registerSettingsDialogs(registry);
    registry.registerTask(TaskDialog::BiosSheet, [](QWidget* parent, const QString& caption) {
        CBiosTabPage sheet(caption, parent);
        sheet.DoModal();
    });
    registry.registerTask(TaskDialog::BatteryMenu, [](QWidget* parent, const QString&) {
        CBatteryMenuDlg menu(parent);
        menu.DoModal();
    });
}
