#pragma once
// Every message box of the program goes through this one service. The
// program shows a modal QMessageBox; tests install a recorder that notes what
// would have been shown and answers OK or Cancel.
//
// Boxes belong to the user-interface thread: a worker reports its outcome to
// the dialog (CoreJobs delivers it there) and the dialog shows it. A request
// from any other thread is refused: a debug build stops at an assertion, a
// release build logs the refusal and answers Cancel, so that nothing goes on
// as if the user had agreed.
#include <QString>

#include "dialogs/dialog_results.h"

class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel };

struct MessageRequest {
    QWidget* parent = nullptr;
    QString text;  // as the resources hold it ("\r\n" line breaks)
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool defaultCancel = false;  // Cancel preselected
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // IDOK or IDCANCEL; IDCANCEL without showing anything when called outside
    // the user-interface thread.
    int show(const MessageRequest& request);

protected:
    // Shows the box (always on the user-interface thread).
    virtual int present(const MessageRequest& request) = 0;
};

// True on the thread of the application object (true while there is none:
// nothing runs a second thread before it exists).
bool onUserInterfaceThread();

// The process's service: a modal QMessageBox unless another is installed.
MessageService& messageService();
// Installs a service (not owned; nullptr restores the message box).
void setMessageService(MessageService* service);

// The message box the program shows for a request (also used to render the
// boxes to pictures). Its result: the OK button is the accept role.
class QMessageBox;
QMessageBox* makeMessageBox(const MessageRequest& request);

// Shows a box with caption string 6000 ("Corvane").
int messageBox(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
               bool defaultCancel = false);
