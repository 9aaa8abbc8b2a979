/*
 * Registers the task dialogs for backup, restore, initialisation and the two-module backup and
 * restore with the dialog registry. Each lambda opens its dialog modally on the given parent and
 * ignores the string argument. The two-module restore dialog opens only after the password dialog
 * ends with IDOK.
 */
#include "dialogs/backup_tasks.h"

#include "dialogs/backup_dlg.h"
#include "dialogs/dyad_backup_dlg.h"
#include "dialogs/reset_initialize_dlg.h"
#include "startup/dialog_registry.h"

void registerBackupDialogs(DialogRegistry& registry)
{
    registry.registerTask(TaskDialog::Backup, [](QWidget* parent, const QString&) {
        CQm3BmcBackupDlg dialog(parent);
        dialog.DoModal();
    });
    registry.registerTask(TaskDialog::Restore, [](QWidget* parent, const QString&) {
        CQm3BmcRestoreDlg dialog(parent);
        dialog.DoModal();
    });
    registry.registerTask(TaskDialog::ResetInitialise, [](QWidget* parent, const QString&) {
        CQm3BmcResetInitializeDlg dialog(parent);
        dialog.DoModal();
    });
    registry.registerTask(TaskDialog::DyadBackup, [](QWidget* parent, const QString&) {
        CDyadBackupDlg dialog(parent);
        dialog.DoModal();
    });
    // The restore of the two-module series asks for its password first.
    registry.registerTask(TaskDialog::DyadRestore, [](QWidget* parent, const QString&) {
        {
            CDyadPasswordDlg password(parent);
            if (password.DoModal() != IDOK) {
                return;
            }
        }
        CDyadRestoreDlg dialog(parent);
        dialog.DoModal();
    });
}
