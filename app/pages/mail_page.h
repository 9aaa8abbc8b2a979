#pragma once
// The "Mail Alert" page of the settings sheet (not on the Pesca family): mail
// alerting with its three receivers and the mail header, the SMTP server with
// its authentication, and the alert level with the per-sensor severity table
// of each receiver. It edits the mail, SMTP and item-table records of the
// alert section in place; "Alert Test" sends a test mail.
#include "pages/page_base.h"

class CSeverityTable;
struct AlertBuffers;
struct MailTestSettings;

class CQm3BmcMailPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_MAIL_ALERT_GROUP = 1611,
        IDC_ALERT_ENABLE = 1619,
        IDC_ALERT_DISABLE = 1620,
        IDC_TIMEOUT = 1164,
        IDC_ALERT_TEST = 1623,
        IDC_MAIL_GROUP = 1612,
        IDC_TO1_CHECK = 1193,
        IDC_TO1 = 1163,
        IDC_TO2_CHECK = 1194,
        IDC_TO2 = 1195,
        IDC_TO3_CHECK = 1196,
        IDC_TO3 = 1197,
        IDC_FROM = 1172,
        IDC_REPLY_TO = 1198,
        IDC_SUBJECT = 1199,
        IDC_SUBJECT_OPTION = 1976,
        IDC_XPRIORITY = 1978,
        IDC_DATE_FORMAT = 1980,
        IDC_SMTP_GROUP = 1613,
        IDC_SMTP_SERVER = 1200,
        IDC_SMTP_SERVER_NOTE = 1210,
        IDC_SMTP_PORT = 1201,
        IDC_AUTH_ENABLE = 1203,
        IDC_AUTH_DISABLE = 1202,
        IDC_CRAM_MD5 = 1204,
        IDC_LOGIN = 1205,
        IDC_PLAIN = 1206,
        IDC_USER_NAME = 1207,
        IDC_PASSWORD = 1208,
        IDC_LEVEL_GROUP = 1614,
        IDC_ALERT_LEVEL = 1209,
    };
    // Characters the fields take: the records' fields less their NUL (the
    // password as the section holds it).
    static constexpr int kTimeoutDigits = 3;
    static constexpr int kAddressLimit = 255;
    static constexpr int kSubjectLimit = 63;
    static constexpr int kPortDigits = 5;
    static constexpr int kUserNameLimit = 64;
    static constexpr int kPasswordLimit = 19;

    explicit CQm3BmcMailPage(QWidget* parent = nullptr);

    CSeverityTable& severityTable() const { return *m_table; }

    void OnBnClickedRecipient();
    void OnBnClickedAuthentication();
    void OnCbnSelchangeAlertLevel();
    void OnBnClickedAlertTest();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    AlertBuffers& buffers() const;
    void showRecords();
    void enableRows();
    bool checkFields();
    void storeRecords();
    MailTestSettings testSettings() const;

    CSeverityTable* m_table;
    bool m_jsonFormat = false;  // is_JsonFormat: subject option, X-Priority and date format
    bool m_subjectNew = false;  // is_SmtpSubjectNewFormat: no single quote in the subject
    bool m_userNew = false;     // is_SmtpUserNewFormat: no single quote in the user name
    bool m_ipv6Server = false;  // the BMC takes an IPv6 address as SMTP server
};
