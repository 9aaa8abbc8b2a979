/*
 * Sends every message box through a replaceable MessageService. messageBox fills a request with
 * the program's caption, and messageService picks the installed service or the built-in Qt one.
 * show refuses requests made off the user-interface thread and hands the rest to present. The Qt
 * service builds the box with makeMessageBox, runs it modally and turns the clicked button's role
 * into IDOK or IDCANCEL.
 */
#include "startup/message_service.h"

#include <memory>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "resources/texts.h"
#include "startup/program_log.h"

namespace {

class QtMessageService final : public MessageService {
protected:
    int present(const MessageRequest& request) override
    {
        // The box is owned here and deleted on return.
        std::unique_ptr<QMessageBox> box(makeMessageBox(request));
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // Only a clicked accept-role button means OK; when no button was clicked, the answer is
        // also IDCANCEL.
        return clicked != nullptr && box->buttonRole(clicked) == QMessageBox::AcceptRole ? IDOK : IDCANCEL;
    }
};

QtMessageService g_qtService;
MessageService* g_service = nullptr;

}  // namespace

bool onUserInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

int MessageService::show(const MessageRequest& request)
{
    if (!onUserInterfaceThread()) {
        // The refusal is logged before the assertion, so a debug build's log also records the
        // refused text.
        APP_LOG("message box refused outside the user-interface thread: %s",
                request.text.toUtf8().constData());
        Q_ASSERT_X(false, "MessageService::show", "a message box outside the user-interface thread");
        return IDCANCEL;
    }
    return present(request);
}

QMessageBox* makeMessageBox(const MessageRequest& request)
{
    auto* box = new QMessageBox(request.parent);
    box->setWindowTitle(request.caption);
    box->setText(texts::forDisplay(request.text));
    switch (request.icon) {
    case MsgIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case MsgIcon::None:
        break;
    }
    QPushButton* ok = box->addButton(T("Common.OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    // With only OK, Escape presses OK and so answers IDOK; with OK and Cancel, Escape presses
    // Cancel.
    if (request.buttons == MsgButtons::OkCancel) {
        cancel = box->addButton(T("Common.Cancel"), QMessageBox::RejectRole);
        box->setEscapeButton(cancel);
    } else {
        box->setEscapeButton(ok);
    }
    // defaultCancel has no effect without a Cancel button.
    box->setDefaultButton(request.defaultCancel && cancel != nullptr ? cancel : ok);
    return box;
}

MessageService& messageService()
{
    return g_service != nullptr ? *g_service : g_qtService;
}

void setMessageService(MessageService* service)
{
    g_service = service;
}

int messageBox(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons, bool defaultCancel)
{
    MessageRequest request;
    request.parent = parent;
    request.text = text;
    request.caption = T(6000);
    request.icon = icon;
    request.buttons = buttons;
    request.defaultCancel = defaultCancel;
    return messageService().show(request);
}
