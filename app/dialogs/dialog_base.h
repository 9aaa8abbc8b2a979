#pragma once
// The base of every dialog of the program. Dialogs are built on layouts (the
// menus' MenuLayout, the form builder of pages/form.h); every control is named
// by its control id (object name "1281", dialogs/controls.h) so that code and
// tests find it. DoModal() runs OnInitDialog() and then the modal loop through
// the process's ModalRunner; a dialog that ended during its initialisation is
// not shown.
#include <QDialog>
#include <QString>

#include "dialogs/dialog_results.h"
#include "resources/texts.h"

class QPushButton;
class CDialogBase;

// A control of a template with its caption.
struct ControlCaption {
    int id;
    TextId caption;
};

// Runs a dialog's modal loop. The program uses QDialog::exec(); tests install
// a runner that records which dialog would be shown (and may drive it), and
// the picture renderer one that saves the dialog to a PNG file.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual int run(CDialogBase& dialog) = 0;
};

ModalRunner& modalRunner();
void setModalRunner(ModalRunner* runner);  // not owned; nullptr: QDialog::exec()

// Places a dialog's controls by its layout now, before it is on screen (after
// building it, and after its initialisation hid or showed controls), so that
// its size and the controls' places are final.
void settleLayout(QWidget& dialog);

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBase(QWidget* parent = nullptr);

    // Initialises the dialog (once) and runs it modally; the result of
    // EndDialog() or of the modal loop.
    int DoModal();
    // Initialises the dialog without running it (tests, pictures). False when
    // the dialog ended during its initialisation. A dialog on layouts is
    // placed again afterwards.
    bool initialise();
    bool ended() const { return ended_; }
    int endResult() const { return endResult_; }

    // Ends the dialog with a result (IDOK 1, IDCANCEL 2).
    void EndDialog(int result);

    // The control with the id.
    template <class T> T* item(int id) const { return findChild<T*>(QString::number(id)); }
    QPushButton* button(int id) const;

protected:
    // Called once before the dialog is shown; EndDialog() may be called here.
    virtual void OnInitDialog() {}
    // Button 1 and Enter; button 2 and Escape.
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    bool initialised_ = false;
    bool ended_ = false;
    int endResult_ = 0;
};
