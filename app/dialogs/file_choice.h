#pragma once
// Choosing a folder or a backup archive with Qt's file dialogs. The program
// asks the process's chooser, which shows the dialog; tests install one that
// answers without a dialog.
#include <QString>

class QWidget;

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // A folder, starting at `start`; empty when the user cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    // An existing zip archive, starting at `startFile` (a folder and the
    // default file name); empty when the user cancelled.
    virtual QString chooseArchive(QWidget* parent, const QString& startFile) = 0;
};

FileChooser& fileChooser();
void setFileChooser(FileChooser* chooser);  // not owned; nullptr: Qt's dialogs
