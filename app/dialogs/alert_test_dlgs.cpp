/*
 * Builds the two alert test dialogs (mail and SNMP) and runs the test that their OK starts. Each
 * constructor lays out a receiver combo box and one read-only edit per page setting, and
 * OnInitDialog then fills them from the settings copied in at construction. OK turns the combo's
 * index into the receiver's mask and hands it to runTest. runTest calls startAlertTest on the core
 * jobs worker and waits for its result. On success it opens CTestStatusDlg; otherwise it reads the
 * error record through refusal and warnNotStarted to pick the warnings, and the dialog then ends.
 */
#include "dialogs/alert_test_dlgs.h"

#include <initializer_list>
#include <optional>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "corvane/alert.h"
#include "corvane/command.h"
#include "dialogs/program_icon.h"
#include "pages/form.h"
#include "resources/texts.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

// Source names passed to APP_LOG_AS, so each log line shows which dialog's OK wrote it.
constexpr const char* kMailHandler = "CQm3BmcMailAlertTestDlg::OnOK";
constexpr const char* kSnmpHandler = "CQm3BmcSnmpAlertTestDlg::OnOK";

// The commands that start a test: the OEM test mail and Alert Immediate.
constexpr uint8_t kTestMailCommand = 0x52;
constexpr uint8_t kAlertImmediateCommand = 0x16;
// Completion codes of a BMC that is sending another alert.
constexpr uint8_t kAlertInProgress = 0x81;
constexpr uint8_t kAlertInProgress2 = 0x82;

constexpr int kDialogWidth = 460;
constexpr int kFieldWidth = 340;

// Every on/off setting of both dialogs is shown through this pair of texts.
QString onOff(bool on)
{
    return on ? T(6102) : T(6103);
}

// A label plus an edit with no label id, all at one width; both dialogs use it for every listed
// setting.
form::Row shown(TextId label, int id)
{
    return form::edit(0, label, id).width(kFieldWidth);
}

// The fields only show what the page holds.
void makeReadOnly(CDialogBase& dialog, std::initializer_list<int> ids)
{
    // Ids that are not a QLineEdit are skipped. Moving the cursor to 0 makes a long value show its
    // start rather than its end.
    for (int id : ids) {
        if (auto* field = dialog.item<QLineEdit>(id)) {
            field->setReadOnly(true);
            field->setCursorPosition(0);
        }
    }
}

// The id must name an existing QLineEdit, since the result of item() is used without a check.
void setField(CDialogBase& dialog, int id, const QString& text)
{
    dialog.item<QLineEdit>(id)->setText(text);
}

// Both dialogs take their ids from the mail dialog's enum; this works because the two enums give
// OK and Cancel the same values, 1 and 2. fitDialog runs after the button row is added so the
// width covers it.
void addButtons(CDialogBase& dialog)
{
    using namespace form;
    addButtonRow(dialog, {},
                 {control(Kind::Button, CQm3BmcMailAlertTestDlg::IDC_OK, "Common.OK"),
                  control(Kind::Button, CQm3BmcMailAlertTestDlg::IDC_CANCEL, "Common.Cancel")});
    fitDialog(dialog, kDialogWidth);
    QPushButton* ok = dialog.button(CQm3BmcMailAlertTestDlg::IDC_OK);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(dialog.button(CQm3BmcMailAlertTestDlg::IDC_CANCEL), &QPushButton::clicked, &dialog,
                     &QDialog::reject);
}

// Items are added in the order of `receivers`, so combo index i stands for receivers[i]. An empty
// list leaves no current item (-1), which chosenMask turns into 0.
void fillReceivers(QComboBox* list, const std::vector<AlertReceiver>& receivers)
{
    list->clear();
    for (const AlertReceiver& receiver : receivers) {
        list->addItem(receiver.address);
    }
    list->setCurrentIndex(receivers.empty() ? -1 : 0);
}

// The receiver mask of the chosen entry; 0 when the entry maps to none.
int chosenMask(const std::vector<AlertReceiver>& receivers, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= receivers.size()) {
        return 0;
    }
    return receivers[static_cast<size_t>(index)].mask;
}

// The completion code the BMC refused this start with, when the error
// record holds one for it.
std::optional<uint8_t> refusal(const AlertTestStart& start, AlertTestKind kind)
{
    const uint8_t command = kind == AlertTestKind::Mail ? kTestMailCommand : kAlertImmediateCommand;
    if (start.error[0] != AGENT_ERROR_COMPLETION_CODE || start.error[2] != command) {
        return std::nullopt;
    }
    return start.error[3];
}

// A start the BMC did not take: why, then what to check.
void warnNotStarted(QWidget* parent, const AlertTestStart& start, AlertTestKind kind)
{
    // An empty optional compares unequal to both codes, so a record with no matching code falls
    // through to the general text 5396.
    const std::optional<uint8_t> code = refusal(start, kind);
    if (code == kAlertInProgress) {
        messageBox(parent, T(5394), MsgIcon::Warning);
    } else if (code == kAlertInProgress2) {
        messageBox(parent, T(5395), MsgIcon::Warning);
    } else {
        messageBox(parent, T(5396), MsgIcon::Warning);
    }
    // The second warning follows every refusal, whichever first text was shown.
    messageBox(parent, T(5397), MsgIcon::Warning);
}

// OK of a test dialog: starts the test for the chosen receiver and follows
// it, or says why it could not start; the dialog closes either way.
void runTest(CDialogBase& dialog, AlertTestKind kind, int mask)
{
    const bool mail = kind == AlertTestKind::Mail;
    const char* handler = mail ? kMailHandler : kSnmpHandler;
    // A mail test sends the mask itself. An SNMP test needs the mask to map to a destination, so a
    // mask that maps to 0 is refused here, before the BMC is asked.
    if (mask == 0 || (!mail && destinationOfMask(mask) == 0)) {
        APP_LOG_AS(handler, "no receiver for the test : %d", mask);
        messageBox(&dialog, T(5396), MsgIcon::Warning);
        dialog.EndDialog(IDCANCEL);
        return;
    }
    // call() returns the start's result, so OK waits here until the worker has run it. kind and
    // mask are captured by value.
    const AlertTestStart start = coreJobs().call([kind, mask] { return startAlertTest(kind, mask); });
    // Result 0 means the BMC took the test. The status dialog runs modally first, and this dialog
    // closes with IDOK only after it is closed.
    if (start.result == 0) {
        APP_LOG_AS(handler, mail ? "test_alertMail success" : "alertTest success");
        CTestStatusDlg status(kind, mask, &dialog);
        status.DoModal();
        dialog.EndDialog(IDOK);
        return;
    }
    if (mail) {
        APP_LOG_AS(handler, "test_alertMail error");
    } else {
        // Only the SNMP path logs the result and error bytes 1 to 3.
        APP_LOG_AS(handler, "alertTest %d %02x %02x %02x", start.result, start.error[1], start.error[2],
                   start.error[3]);
    }
    warnNotStarted(&dialog, start, kind);
    dialog.EndDialog(IDCANCEL);
}

}  // namespace

AlertTestStart startAlertTest(AlertTestKind kind, int mask)
{
    AlertTestStart start;
    setAgentLastError(0, 0, 0, 0);
    if (kind == AlertTestKind::Mail) {
        start.result = test_alertMail(static_cast<uint8_t>(mask));
    } else {
        start.result = alertTest(static_cast<uint8_t>(destinationOfMask(mask)));
    }
    getAgentLastError(start.error);
    return start;
}

// --- CQm3BmcMailAlertTestDlg -------------------------------------------------------

CQm3BmcMailAlertTestDlg::CQm3BmcMailAlertTestDlg(const MailTestSettings& settings, QWidget* parent)
    : CDialogBase(parent), m_settings(settings)
{
    // Only the layout is built here. The values are filled in OnInitDialog, so the settings are
    // shown as they were when the dialog was constructed.
    setWindowTitle(T("AlertTestDlg.Caption"));
    using namespace form;
    build(*this,
          {group(
              0, {},
              {combo(0, "CQm3BmcMailAlertTestDlg.To", IDC_TO).width(kFieldWidth),
               shown("CQm3BmcMailPage.Alert", IDC_ALERT), shown("CQm3BmcMailPage.From", IDC_FROM),
               shown("CQm3BmcMailPage.ReplyTo", IDC_REPLY_TO), shown("CQm3BmcMailPage.Subject", IDC_SUBJECT),
               shown("CQm3BmcMailPage.SubjectOption", IDC_SUBJECT_OPTION),
               shown("CQm3BmcMailPage.XPriority", IDC_XPRIORITY),
               shown("CQm3BmcMailPage.DateFormats", IDC_DATE_FORMAT),
               shown("CQm3BmcMailPage.SmtpServer", IDC_SERVER), shown("CQm3BmcMailPage.SmtpPort", IDC_PORT),
               shown("CQm3BmcMailPage.SmtpAuthentication", IDC_AUTHENTICATION),
               shown("CQm3BmcMailPage.1204", IDC_CRAM_MD5), shown("CQm3BmcMailPage.1205", IDC_LOGIN),
               shown("CQm3BmcMailPage.1206", IDC_PLAIN), shown("CQm3BmcMailPage.UserName", IDC_USER_NAME)})});
    addButtons(*this);
}

// The fields are made read-only after their text is set, so setCursorPosition(0) acts on the final
// value.
void CQm3BmcMailAlertTestDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    fillReceivers(item<QComboBox>(IDC_TO), m_settings.receivers);
    const MailTestSettings& s = m_settings;
    setField(*this, IDC_ALERT, onOff(s.alertEnabled));
    setField(*this, IDC_FROM, s.from);
    setField(*this, IDC_REPLY_TO, s.replyTo);
    setField(*this, IDC_SUBJECT, s.subject);
    // Each of these bools picks one of two fixed texts instead of the on/off pair.
    setField(*this, IDC_SUBJECT_OPTION, s.subjectSeverity ? T(6306) : T(6307));
    setField(*this, IDC_XPRIORITY, s.xPriority ? T(6308) : T(6309));
    setField(*this, IDC_DATE_FORMAT, s.dateFormat);
    setField(*this, IDC_SERVER, s.server);
    setField(*this, IDC_PORT, s.port);
    setField(*this, IDC_AUTHENTICATION, onOff(s.authentication));
    setField(*this, IDC_CRAM_MD5, onOff(s.cramMd5));
    setField(*this, IDC_LOGIN, onOff(s.login));
    setField(*this, IDC_PLAIN, onOff(s.plain));
    setField(*this, IDC_USER_NAME, s.userName);
    makeReadOnly(*this, {IDC_ALERT, IDC_FROM, IDC_REPLY_TO, IDC_SUBJECT, IDC_SUBJECT_OPTION, IDC_XPRIORITY,
                         IDC_DATE_FORMAT, IDC_SERVER, IDC_PORT, IDC_AUTHENTICATION, IDC_CRAM_MD5, IDC_LOGIN,
                         IDC_PLAIN, IDC_USER_NAME});
}

// The combo's current index is mapped to that receiver's mask; with no selection, the mask is 0.
void CQm3BmcMailAlertTestDlg::OnOK()
{
    runTest(*this, AlertTestKind::Mail,
            chosenMask(m_settings.receivers, item<QComboBox>(IDC_TO)->currentIndex()));
}

// --- CQm3BmcSnmpAlertTestDlg -------------------------------------------------------

CQm3BmcSnmpAlertTestDlg::CQm3BmcSnmpAlertTestDlg(const SnmpTestSettings& settings, QWidget* parent)
    : CDialogBase(parent), m_settings(settings)
{
    setWindowTitle(T("AlertTestDlg.Caption"));
    using namespace form;
    build(*this, {group(0, {},
                        {combo(0, "CQm3BmcSnmpAlertTestDlg.1421", IDC_ADDRESS).width(kFieldWidth),
                         shown("CQm3BmcMailPage.Alert", IDC_ALERT),
                         shown("CQm3BmcSnmpPage.ComputerName", IDC_COMPUTER_NAME),
                         shown("CQm3BmcSnmpPage.CommunityName", IDC_COMMUNITY),
                         shown("CQm3BmcSnmpPage.AlertProcess", IDC_PROCESS),
                         shown("CQm3BmcSnmpPage.AlertAcknowledge", IDC_ACKNOWLEDGE)})});
    addButtons(*this);
}

void CQm3BmcSnmpAlertTestDlg::OnInitDialog()
{
    setWindowIcon(programIcon());
    fillReceivers(item<QComboBox>(IDC_ADDRESS), m_settings.receivers);
    const SnmpTestSettings& s = m_settings;
    setField(*this, IDC_ALERT, onOff(s.alertEnabled));
    setField(*this, IDC_COMPUTER_NAME, s.computerName);
    setField(*this, IDC_COMMUNITY, s.community);
    // allReceivers chooses 6107, otherwise 6106.
    setField(*this, IDC_PROCESS, s.allReceivers ? T(6107) : T(6106));
    setField(*this, IDC_ACKNOWLEDGE, onOff(s.acknowledge));
    makeReadOnly(*this, {IDC_ALERT, IDC_COMPUTER_NAME, IDC_COMMUNITY, IDC_PROCESS, IDC_ACKNOWLEDGE});
}

// Same path as the mail dialog, with the address combo and the SNMP kind.
void CQm3BmcSnmpAlertTestDlg::OnOK()
{
    runTest(*this, AlertTestKind::Snmp,
            chosenMask(m_settings.receivers, item<QComboBox>(IDC_ADDRESS)->currentIndex()));
}
