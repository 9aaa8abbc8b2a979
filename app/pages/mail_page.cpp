/*
 * Builds the mail alert page from a declarative form description and loads the alert section's
 * mail, SMTP and item-table records into its controls at OnInitDialog. It writes them back in
 * OnKillActive only after checkFields accepts every field. Platform answers fetched once through
 * coreJobs decide which rows are usable and which characters the subject and user name may hold.
 * Record flags use 0 for on and 1 for off, so every load and store inverts the check state that
 * way. Alert Test hands a snapshot of the unsaved controls to a modal test dialog.
 */
#include "pages/mail_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include "corvane/identity.h"
#include "dialogs/alert_test_dlgs.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "pages/severity_table.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcMailPage;

// The three receivers: their check box, address and refusal.
struct Recipient {
    // Id of the check box that turns this receiver on.
    int check;
    // Id of the receiver's address edit; the same row holds the check box.
    int address;
    // Text shown when this receiver's address is refused.
    TextId refused;
};
// The position here is the receiver's index everywhere: it selects mail.to[i], mail.flags[1 + i]
// and the bit 1 << i in the test settings, so reordering entries would cross receivers.
constexpr Recipient kRecipients[] = {
    {Page::IDC_TO1_CHECK, Page::IDC_TO1, 6018},
    {Page::IDC_TO2_CHECK, Page::IDC_TO2, 6019},
    {Page::IDC_TO3_CHECK, Page::IDC_TO3, 6020},
};

// The text fields of the page, all as wide: addresses, names, the subject.
constexpr int kTextWidth = 220;
// Bounds passed to coreInRange for the response time and the SMTP port.
constexpr int kTimeoutMinimum = 30;
constexpr int kTimeoutMaximum = 600;
constexpr int kPortMinimum = 1;
constexpr int kPortMaximum = 65535;

// Characters of mail addresses besides letters and digits.
const QString kAddressCharacters = QStringLiteral(".-_@");
// Characters of an SMTP server name besides letters and digits.
const QString kServerCharacters = QStringLiteral("-_.");
// Characters a subject, a user name and a password must not hold; the newer
// layouts refuse the single quote too.
const QString kSubjectRefused = QStringLiteral("+\"?=<>#\\");
// Unlike the subject set, this one refuses a space and allows a plus: "a b" is refused as a user
// name but accepted as a subject, while "a+b" is the reverse.
const QString kCredentialRefused = QStringLiteral(" \"?=<>#\\");
// Appended to the subject or user name set only on the newer platforms; the password check never
// adds it.
const QString kSingleQuote = QStringLiteral("'");

// A check box in the field column beside its label.
form::Row labelledCheck(TextId label, int checkId, TextId caption)
{
    form::Row row;
    row.label = label;
    row.controls = {form::control(form::Kind::Check, checkId, caption)};
    return row;
}

// The combo index is what mail.flags[6] stores, so the three entries must stay in this order.
std::vector<TextId> dateFormats()
{
    return {"CQm3BmcMailPage.MMDDYYYY", "CQm3BmcMailPage.DDMMYYYY", "CQm3BmcMailPage.YYYYMMDD"};
}

// Lays out the four groups; the ids given here are the ones the handlers, enableRows and the
// checks later look up.
form::Description description()
{
    using namespace form;
    // Enable comes first, so chosen(enable id) equal to that id means the feature is on.
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    // Pairs a receiver's check box with its address edit in one row, limited to the record width.
    const auto recipient = [](const Recipient& r, TextId caption) {
        return checkedEdit(r.check, caption, r.address)
            .limit(Page::kAddressLimit)
            .width(kTextWidth)
            .required();
    };
    Row methods;
    methods.controls = {control(Kind::Check, Page::IDC_CRAM_MD5, "CQm3BmcMailPage.1204"),
                        control(Kind::Check, Page::IDC_LOGIN, "CQm3BmcMailPage.1205"),
                        control(Kind::Check, Page::IDC_PLAIN, "CQm3BmcMailPage.1206")};
    // The three method check boxes share one unlabelled row under the fields, so enableRows
    // switches all three through the IDC_CRAM_MD5 id.
    methods.underFields = true;
    Row test;
    test.controls = {control(Kind::Button, Page::IDC_ALERT_TEST, "CQm3BmcMailPage.1623")};
    test.underFields = true;
    return {
        group(Page::IDC_MAIL_ALERT_GROUP, "CQm3BmcMailPage.MailAlert",
              {
                  radios(0, "CQm3BmcMailPage.Alert",
                         enableDisable(Page::IDC_ALERT_ENABLE, Page::IDC_ALERT_DISABLE)),
                  edit(0, "CQm3BmcMailPage.ResponseTime", Page::IDC_TIMEOUT)
                      .limit(Page::kTimeoutDigits)
                      .width(60)
                      .withNote(0, "CQm3BmcMailPage.Range1164"),
                  test,
              }),
        group(
            Page::IDC_MAIL_GROUP, "CQm3BmcMailPage.Mail",
            {
                recipient(kRecipients[0], "CQm3BmcMailPage.1193"),
                recipient(kRecipients[1], "CQm3BmcMailPage.1194"),
                recipient(kRecipients[2], "CQm3BmcMailPage.1196"),
                edit(0, "CQm3BmcMailPage.From", Page::IDC_FROM).limit(Page::kAddressLimit).width(kTextWidth),
                edit(0, "CQm3BmcMailPage.ReplyTo", Page::IDC_REPLY_TO)
                    .limit(Page::kAddressLimit)
                    .width(kTextWidth),
                edit(0, "CQm3BmcMailPage.Subject", Page::IDC_SUBJECT)
                    .limit(Page::kSubjectLimit)
                    .width(kTextWidth),
                labelledCheck("CQm3BmcMailPage.SubjectOption", Page::IDC_SUBJECT_OPTION,
                              "CQm3BmcMailPage.1976"),
                labelledCheck("CQm3BmcMailPage.XPriority", Page::IDC_XPRIORITY, "CQm3BmcMailPage.1978"),
                combo(0, "CQm3BmcMailPage.DateFormats", Page::IDC_DATE_FORMAT, dateFormats()).width(140),
            }),
        group(Page::IDC_SMTP_GROUP, "CQm3BmcMailPage.SmtpServerGroup",
              {
                  edit(0, "CQm3BmcMailPage.SmtpServer", Page::IDC_SMTP_SERVER)
                      .limit(Page::kAddressLimit)
                      .width(kTextWidth)
                      .required(),
                  noteLine(Page::IDC_SMTP_SERVER_NOTE, "CQm3BmcNetworkPage.1394"),
                  edit(0, "CQm3BmcMailPage.SmtpPort", Page::IDC_SMTP_PORT)
                      .limit(Page::kPortDigits)
                      .width(80)
                      .withNote(0, "CQm3BmcServicePage.PortRange"),
                  radios(0, "CQm3BmcMailPage.SmtpAuthentication",
                         enableDisable(Page::IDC_AUTH_ENABLE, Page::IDC_AUTH_DISABLE)),
                  methods,
                  edit(0, "CQm3BmcMailPage.UserName", Page::IDC_USER_NAME)
                      .limit(Page::kUserNameLimit)
                      .width(kTextWidth)
                      .required(),
                  password(0, "CQm3BmcMailPage.Password", Page::IDC_PASSWORD)
                      .limit(Page::kPasswordLimit)
                      .width(kTextWidth)
                      .required(),
              }),
        group(Page::IDC_LEVEL_GROUP, "CQm3BmcMailPage.AlertLevelGroup",
              {
                  combo(0, "CQm3BmcMailPage.AlertLevel", Page::IDC_ALERT_LEVEL, alertLevelItems()).width(220),
              }),
    };
}

// The level list's entry for a policy level (anything else is a separate
// setting).
int levelEntry(int32_t level)
{
    // Inside the CRITICAL to INFO range the level is its own combo index; any other stored level
    // maps to the separate individual entry.
    return level >= ALERT_POLICY_CRITICAL && level <= ALERT_POLICY_INFO ? level : ALERT_POLICY_INDIVIDUAL;
}

}  // namespace

// The severity table gets one column per receiver, with the receivers' captions as headers.
CQm3BmcMailPage::CQm3BmcMailPage(QWidget* parent)
    : CPageBase(parent),
      m_table(new CSeverityTable(
          {0, 1, 2}, {"CQm3BmcMailPage.1193", "CQm3BmcMailPage.1194", "CQm3BmcMailPage.1196"}, this))
{
    setCaption(T("CQm3BmcMailPage.Caption"));
    buildForm(description());
    // The cast relies on the level group's layout being a grid; the table is then placed in a new
    // row spanning every column under the level combo.
    auto* levels = static_cast<QGridLayout*>(form().group(IDC_LEVEL_GROUP)->layout());
    levels->addWidget(m_table, levels->rowCount(), 0, 1, levels->columnCount());

    for (const Recipient& r : kRecipients) {
        connect(item<QAbstractButton>(r.check), &QAbstractButton::clicked, this,
                [this] { OnBnClickedRecipient(); });
    }
    // The choice group contains both authentication radios, so a click on either re-runs
    // enableRows.
    connect(form().choice(IDC_AUTH_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAuthentication(); });
    connect(item<QComboBox>(IDC_ALERT_LEVEL), &QComboBox::currentIndexChanged, this,
            [this](int) { OnCbnSelchangeAlertLevel(); });
    connect(item<QPushButton>(IDC_ALERT_TEST), &QPushButton::clicked, this,
            [this] { OnBnClickedAlertTest(); });
}

// Every read and write goes to the shared settings state, so the page edits the records in place
// rather than a copy.
AlertBuffers& CQm3BmcMailPage::buffers() const
{
    return settingsState().alerts;
}

void CQm3BmcMailPage::OnInitDialog()
{
    struct Platform {
        int32_t json;
        int32_t subject;
        int32_t user;
    };
    // The three platform queries run as one job and come back together.
    const Platform platform = coreJobs().call([] {
        return Platform{is_JsonFormat(), is_SmtpSubjectNewFormat(), is_SmtpUserNewFormat()};
    });
    // Only a reply of exactly 1 turns a capability on; any other value leaves it off.
    m_jsonFormat = platform.json == 1;
    m_subjectNew = platform.subject == 1;
    m_userNew = platform.user == 1;
    // Follows the record's 0-for-on convention for flag 4 of the SMTP record.
    m_ipv6Server = buffers().smtp.flags[4] == 0;
    // Called after the capability members are set, because enableRows reads m_jsonFormat.
    showRecords();
}

void CQm3BmcMailPage::showRecords()
{
    const AltMailRecord& mail = buffers().mail;
    const AltSmtpRecord& smtp = buffers().smtp;
    choose(mail.flags[0] == 0 ? IDC_ALERT_ENABLE : IDC_ALERT_DISABLE);
    setFieldText(IDC_TIMEOUT, recordText(mail.timeout));
    for (int i = 0; i < 3; ++i) {
        setChecked(kRecipients[i].check, mail.flags[1 + i] == 0);
        setFieldText(kRecipients[i].address, recordText(mail.to[i]));
    }
    setFieldText(IDC_FROM, recordText(mail.from));
    setFieldText(IDC_REPLY_TO, recordText(mail.replyTo));
    setFieldText(IDC_SUBJECT, recordText(mail.subject));
    setChecked(IDC_SUBJECT_OPTION, mail.flags[4] == 0);
    setChecked(IDC_XPRIORITY, mail.flags[5] == 0);
    // A stored date format outside 0 to 2 falls back to the last entry, so the combo is never left
    // without a selection.
    setComboIndex(IDC_DATE_FORMAT, mail.flags[6] >= 0 && mail.flags[6] <= 2 ? mail.flags[6] : 2);

    setFieldText(IDC_SMTP_SERVER, recordText(smtp.server));
    setFieldText(IDC_SMTP_PORT, recordText(smtp.port));
    choose(smtp.flags[0] == 0 ? IDC_AUTH_ENABLE : IDC_AUTH_DISABLE);
    setChecked(IDC_CRAM_MD5, smtp.flags[1] == 0);
    setChecked(IDC_LOGIN, smtp.flags[2] == 0);
    setChecked(IDC_PLAIN, smtp.flags[3] == 0);
    setFieldText(IDC_USER_NAME, recordText(smtp.userName));
    setFieldText(IDC_PASSWORD, recordText(smtp.password));

    m_table->load(buffers().table);
    // The combo and the table both take the levelEntry result, so a level outside the policy range
    // shows as the individual entry in both.
    const int level = levelEntry(alertPolicyLevel(buffers(), 0));
    setComboIndex(IDC_ALERT_LEVEL, level);
    m_table->applyLevel(level);
    enableRows();
}

// Re-run after every receiver or authentication click, so the usable rows always follow the
// current controls.
void CQm3BmcMailPage::enableRows()
{
    for (const Recipient& r : kRecipients) {
        // The check box heads its row and stays usable.
        form().setRowEnabled(r.address, isChecked(r.check));
        // The address row also holds the check box, so disabling that row would leave an unticked
        // receiver impossible to tick again; the box is re-enabled after each change.
        item<QWidget>(r.check)->setEnabled(true);
    }
    const bool authentication = chosen(IDC_AUTH_ENABLE) == IDC_AUTH_ENABLE;
    for (int field : {int(IDC_CRAM_MD5), int(IDC_USER_NAME), int(IDC_PASSWORD)}) {
        form().setRowEnabled(field, authentication);
    }
    // The older layouts have no subject option, X-Priority or date format.
    for (int field : {int(IDC_SUBJECT_OPTION), int(IDC_XPRIORITY), int(IDC_DATE_FORMAT)}) {
        // These rows are stored only when m_jsonFormat holds, so disabling them on older layouts
        // keeps the page and the record consistent.
        form().setRowEnabled(field, m_jsonFormat);
    }
}

void CQm3BmcMailPage::OnBnClickedRecipient()
{
    enableRows();
}

void CQm3BmcMailPage::OnBnClickedAuthentication()
{
    enableRows();
}

void CQm3BmcMailPage::OnCbnSelchangeAlertLevel()
{
    m_table->applyLevel(comboIndex(IDC_ALERT_LEVEL));
}

// Checks run in a fixed order and stop at the first failure, which refuse reports against that
// field; later fields are not checked until it passes.
bool CQm3BmcMailPage::checkFields()
{
    using namespace page_checks;
    const bool alert = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE;
    // 1. An enabled alert goes to somebody.
    if (alert && !isChecked(IDC_TO1_CHECK) && !isChecked(IDC_TO2_CHECK) && !isChecked(IDC_TO3_CHECK)) {
        // Only an enabled alert needs a receiver; with the alert disabled, all three may be off.
        return refuse(IDC_TO1_CHECK, T(6028));
    }
    // 2. The response time.
    const QString timeout = fieldText(IDC_TIMEOUT);
    // The response time is checked whether or not the alert is enabled.
    if (coreIsNull(timeout) || !coreIsDigits(timeout) ||
        !coreInRange(timeout, kTimeoutMinimum, kTimeoutMaximum)) {
        return refuse(IDC_TIMEOUT, T(6060));
    }
    // 3. and 4. The addresses.
    for (const Recipient& r : kRecipients) {
        // An unticked receiver's address is not checked at all, although storeRecords still writes
        // it.
        if (!isChecked(r.check)) {
            continue;
        }
        const QString address = fieldText(r.address);
        if (isEmpty(address) || !onlyLettersDigitsAnd(address, kAddressCharacters)) {
            return refuse(r.address, T(r.refused));
        }
    }
    // From and Reply-To get only the character check; unlike the receivers, they have no isEmpty
    // test.
    if (!onlyLettersDigitsAnd(fieldText(IDC_FROM), kAddressCharacters)) {
        return refuse(IDC_FROM, T(6021));
    }
    if (!onlyLettersDigitsAnd(fieldText(IDC_REPLY_TO), kAddressCharacters)) {
        return refuse(IDC_REPLY_TO, T(6022));
    }
    // 5. The subject.
    const QString subject = fieldText(IDC_SUBJECT);
    // The newer subject format also refuses the single quote and reports with its own text.
    if (m_subjectNew) {
        if (hasForbiddenOrNonAscii(subject, kSubjectRefused + kSingleQuote)) {
            return refuse(IDC_SUBJECT, T(6298));
        }
    } else if (hasForbiddenOrNonAscii(subject, kSubjectRefused)) {
        return refuse(IDC_SUBJECT, T(6023));
    }
    // 6. The SMTP server: a name, or where the BMC takes one an IPv6 address.
    const QString server = fieldText(IDC_SMTP_SERVER);
    // The refusal text depends on whether the BMC accepts an IPv6 server.
    const QString serverRefused = m_ipv6Server ? T(6299) : T(6024);
    // An empty server is refused even with the alert disabled.
    if (isEmpty(server)) {
        return refuse(IDC_SMTP_SERVER, serverRefused);
    }
    // The character check applies only to an enabled alert. A name with letters, digits, '-', '_'
    // and '.' passes. An address containing colons fails the character set and passes only when
    // m_ipv6Server is set and coreIsIpv6Address accepts it.
    if (alert && !onlyLettersDigitsAnd(server, kServerCharacters) &&
        !(m_ipv6Server && coreIsIpv6Address(server))) {
        return refuse(IDC_SMTP_SERVER, serverRefused);
    }
    // 7. The SMTP port.
    const QString port = fieldText(IDC_SMTP_PORT);
    if (coreIsNull(port) || !coreIsDigits(port) || !coreInRange(port, kPortMinimum, kPortMaximum)) {
        return refuse(IDC_SMTP_PORT, T(6025));
    }
    // 8. The authentication.
    if (chosen(IDC_AUTH_ENABLE) == IDC_AUTH_ENABLE) {
        if (!isChecked(IDC_CRAM_MD5) && !isChecked(IDC_LOGIN) && !isChecked(IDC_PLAIN)) {
            return refuse(IDC_CRAM_MD5, T(6029));
        }
        const QString user = fieldText(IDC_USER_NAME);
        // An empty user name is refused, as is any forbidden or non-ASCII character; the single
        // quote is refused only on the newer user format.
        if (isEmpty(user) || hasForbiddenOrNonAscii(user, m_userNew ? kCredentialRefused + kSingleQuote
                                                                    : kCredentialRefused)) {
            return refuse(IDC_USER_NAME, m_userNew ? T(6300) : T(6026));
        }
        const QString password = fieldText(IDC_PASSWORD);
        if (isEmpty(password) || hasForbiddenOrNonAscii(password, kCredentialRefused)) {
            return refuse(IDC_PASSWORD, T(6027));
        }
    }
    return true;
}

// Mirrors showRecords, turning on-states back into 0 and off-states into 1.
void CQm3BmcMailPage::storeRecords()
{
    AltMailRecord& mail = buffers().mail;
    AltSmtpRecord& smtp = buffers().smtp;
    mail.flags[0] = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE ? 0 : 1;
    setRecordText(mail.timeout, fieldText(IDC_TIMEOUT));
    for (int i = 0; i < 3; ++i) {
        mail.flags[1 + i] = isChecked(kRecipients[i].check) ? 0 : 1;
        setRecordText(mail.to[i], fieldText(kRecipients[i].address));
    }
    setRecordText(mail.from, fieldText(IDC_FROM));
    setRecordText(mail.replyTo, fieldText(IDC_REPLY_TO));
    setRecordText(mail.subject, fieldText(IDC_SUBJECT));
    // On the older layouts, flags 4 to 6 are not written and keep the values that were read, since
    // their rows are disabled there.
    if (m_jsonFormat) {
        mail.flags[4] = isChecked(IDC_SUBJECT_OPTION) ? 0 : 1;
        mail.flags[5] = isChecked(IDC_XPRIORITY) ? 0 : 1;
        mail.flags[6] = comboIndex(IDC_DATE_FORMAT);
    }

    setRecordText(smtp.server, fieldText(IDC_SMTP_SERVER));
    setRecordText(smtp.port, fieldText(IDC_SMTP_PORT));
    smtp.flags[0] = chosen(IDC_AUTH_ENABLE) == IDC_AUTH_ENABLE ? 0 : 1;
    smtp.flags[1] = isChecked(IDC_CRAM_MD5) ? 0 : 1;
    smtp.flags[2] = isChecked(IDC_LOGIN) ? 0 : 1;
    smtp.flags[3] = isChecked(IDC_PLAIN) ? 0 : 1;
    setRecordText(smtp.userName, fieldText(IDC_USER_NAME));
    setRecordText(smtp.password, fieldText(IDC_PASSWORD));

    // The combo index is written as policy level 0, which levelEntry maps back on the next load.
    alertPolicyLevel(buffers(), 0) = comboIndex(IDC_ALERT_LEVEL);
    m_table->store(buffers().table);
}

// Records change only once every check passes; on a refusal nothing is written.
bool CQm3BmcMailPage::OnKillActive()
{
    if (!checkFields()) {
        return false;
    }
    storeRecords();
    return true;
}

// Resets only text fields; radios, method boxes, the combos and the severity table keep their
// current state.
void CQm3BmcMailPage::OnDefaultValue()
{
    setFieldText(IDC_TIMEOUT, QStringLiteral("30"));
    for (const Recipient& r : kRecipients) {
        setFieldText(r.address, {});
    }
    setFieldText(IDC_FROM, {});
    setFieldText(IDC_REPLY_TO, {});
    setFieldText(IDC_SUBJECT, {});
    setFieldText(IDC_SMTP_SERVER, QStringLiteral("0.0.0.0"));
    setFieldText(IDC_SMTP_PORT, QStringLiteral("25"));
    setFieldText(IDC_USER_NAME, {});
    setFieldText(IDC_PASSWORD, {});
}

// Built from the controls, not the records, so a test uses unsaved edits; the password is not
// included.
MailTestSettings CQm3BmcMailPage::testSettings() const
{
    MailTestSettings settings;
    settings.alertEnabled = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE;
    for (int i = 0; i < 3; ++i) {
        if (isChecked(kRecipients[i].check)) {
            // Each ticked receiver carries the bit 1 << i: with receivers 1 and 3 ticked, the
            // entries carry 1 and 4.
            settings.receivers.push_back({1 << i, fieldText(kRecipients[i].address)});
        }
    }
    settings.from = fieldText(IDC_FROM);
    settings.replyTo = fieldText(IDC_REPLY_TO);
    settings.subject = fieldText(IDC_SUBJECT);
    settings.subjectSeverity = isChecked(IDC_SUBJECT_OPTION);
    settings.xPriority = isChecked(IDC_XPRIORITY);
    const auto* formats = item<QComboBox>(IDC_DATE_FORMAT);
    // Passes the combo's displayed text, not the index that the record stores.
    settings.dateFormat = formats->currentText();
    settings.server = fieldText(IDC_SMTP_SERVER);
    settings.port = fieldText(IDC_SMTP_PORT);
    settings.authentication = chosen(IDC_AUTH_ENABLE) == IDC_AUTH_ENABLE;
    settings.cramMd5 = isChecked(IDC_CRAM_MD5);
    settings.login = isChecked(IDC_LOGIN);
    settings.plain = isChecked(IDC_PLAIN);
    settings.userName = fieldText(IDC_USER_NAME);
    return settings;
}

// This gate does not run checkFields, so the character rules are not applied before a test.
void CQm3BmcMailPage::OnBnClickedAlertTest()
{
    // A receiver to send to, every enabled receiver with an address, and a
    // server to send through.
    if (!anyTickedAndAllFilled(kRecipients) || page_checks::isEmpty(fieldText(IDC_SMTP_SERVER))) {
        messageBox(this, T(6164), MsgIcon::Warning);
        return;
    }
    // The dialog runs modally and gets its own settings value from testSettings.
    CQm3BmcMailAlertTestDlg dialog(testSettings(), this);
    dialog.DoModal();
}
