/*
 * Collects the management agent's key, checks it, and hands it to set_OrvisMng inside the program
 * state's account. The constructor builds the form and wires Default, Apply and Cancel, and
 * OnInitDialog sets the icon and focus. Apply keeps the dialog open when a check fails. Once
 * set_OrvisMng has been called, Apply ends the dialog with IDOK, after first warning on a non-zero
 * result.
 */
#include "dialogs/orvis_mng_dlg.h"

#include <cstring>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "corvane/maintenance.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

// Letters and digits of the 7-bit character set only.
bool halfSizeAlphanumeric(const QString& text)
{
    // Each UTF-16 unit must fall in one of the three ASCII ranges, so a full-width digit or an
    // accented letter fails the whole text. An empty text passes here, which is why OnOK refuses
    // it first.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

COrvisMngDlg::COrvisMngDlg(QWidget* parent) : CDialogBase(parent)
{
    setWindowTitle(T("COrvisMngDlg.Caption"));
    using namespace form;
    build(*this,
          {note(0, "COrvisMngDlg.Note"),
           group(0, {}, {password(IDC_KEY_LABEL, "COrvisMngDlg.304", IDC_KEY).limit(kKeyLimit).width(200)})});
    addButtonRow(*this, {control(Kind::Button, IDC_DEFAULT, "COrvisMngDlg.306")},
                 {control(Kind::Button, IDC_APPLY, "Common.Apply"),
                  control(Kind::Button, IDC_CANCEL, "Common.Cancel")});
    fitDialog(*this, 420);
    button(IDC_APPLY)->setDefault(true);

    connect(button(IDC_DEFAULT), &QPushButton::clicked, this, &COrvisMngDlg::OnBnClickedDefault);
    connect(button(IDC_APPLY), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void COrvisMngDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    item<QLineEdit>(IDC_KEY)->setFocus();
}

void COrvisMngDlg::OnBnClickedDefault()
{
    // Only fills the field. Nothing is sent until Apply, which runs the same checks on this text
    // as on a typed one.
    item<QLineEdit>(IDC_KEY)->setText(QStringLiteral("holvi"));
}

void COrvisMngDlg::OnOK()
{
    // With the letter and digit check below, this cut means the Latin-1 bytes are at most
    // kKeyLimit, one byte per character.
    const QString key = item<QLineEdit>(IDC_KEY)->text().left(kKeyLimit);
    if (key.isEmpty()) {
        const QString label = item<QLabel>(IDC_KEY_LABEL)->text();
        // The warning names the field by its label's current text, inserted into message 6270.
        messageBox(this, texts::format(6270, label.toUtf8().constData()), MsgIcon::Warning);
        return;
    }
    if (!halfSizeAlphanumeric(key)) {
        messageBox(this, T(6001), MsgIcon::Warning);
        return;
    }
    OrvisMngAccount& account = programState().orvisAccount;
    const QByteArray bytes = key.toLatin1();  // letters and digits only, at most 16
    std::memset(account.password, 0, sizeof(account.password));
    std::memcpy(account.password, bytes.constData(), static_cast<size_t>(bytes.size()));
    // call returns set_OrvisMng's result here, so the clearing below happens only after the call
    // has been made.
    const int32_t result = coreJobs().call([&account] { return set_OrvisMng(&account); });
    // The key is not kept once it has been handed over.
    std::memset(account.password, 0, sizeof(account.password));
    if (result != 0) {
        messageBox(this, T(6271), MsgIcon::Warning);
    }
    APP_LOG("set_OrvisMng %d", result);
    // Ends with IDOK even when the result was non-zero; that failure shows only in the warning and
    // the log.
    EndDialog(IDOK);
}
