/*
 * Registers two settings tasks: reading settings runs the data-setting dialog modally, the
 * settings sheet opens a tab page captioned by the caller, then every section's pages are added.
 */
#include "settings/settings_dialogs.h"

#include "dialogs/bmc_data_setting_dlg.h"
#include "pages/bmc_tab_page.h"
#include "settings/settings_sections.h"
#include "startup/dialog_registry.h"

void registerSettingsDialogs(DialogRegistry& registry)
{
    registry.registerTask(TaskDialog::ReadSettings, [](QWidget* parent, const QString&) {
        CQm3BmcDataSettingDlg reader(parent);
        reader.DoModal();
    });
    registry.registerTask(TaskDialog::SettingsSheet, [](QWidget* parent, const QString& caption) {
        CQmBmcTabPage sheet(caption, parent);
        sheet.DoModal();
    });
    registerSectionPages(registry);
}
