/*
 * Gives the program one FileChooser for folder and zip archive dialogs: fileChooser() returns the
 * chooser installed with setFileChooser, or the built-in QtFileChooser when none is, so tests can
 * swap in their own. The built-in one asks dialogOptions on every call whether to use the
 * platform's dialog or Qt's.
 */
#include "dialogs/file_choice.h"

#include <QFileDialog>
#include <QFileInfo>

#include "host/process.h"

namespace {

// Qt's own dialog, unless a desktop shell of the kind the browser was made
// for runs (then the platform's dialog, as the newer browser style).
QFileDialog::Options dialogOptions()
{
    return host::isProcessRunning("explorer.exe") ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

class QtFileChooser final : public FileChooser {
public:
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, title, start,
                                                 QFileDialog::ShowDirsOnly | dialogOptions());
    }

    QString chooseArchive(QWidget* parent, const QString& startFile) override
    {
        QFileDialog dialog(parent);
        dialog.setOptions(dialogOptions());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters({QStringLiteral("zip Files (*.zip)"), QStringLiteral("All Files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        // The start path is split: its folder becomes the dialog's directory and its last part the
        // preselected name, so "C:/backup/a.zip" opens in C:/backup with a.zip selected.
        dialog.setDirectory(QFileInfo(startFile).absolutePath());
        dialog.selectFile(QFileInfo(startFile).fileName());
        // A cancelled dialog, or an accepted one with no file, gives an empty string, which
        // callers take as a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }
};

QtFileChooser g_qtChooser;
FileChooser* g_chooser = nullptr;

}  // namespace

FileChooser& fileChooser()
{
    return g_chooser != nullptr ? *g_chooser : g_qtChooser;
}

void setFileChooser(FileChooser* chooser)
{
    g_chooser = chooser;
}
