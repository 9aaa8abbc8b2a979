#pragma once
// The alert test dialogs that "Alert Test" of the alert pages opens: the
// receiver of the test is chosen among the enabled ones, the settings the
// page shows are listed, and OK asks the BMC to send a test alert (a test mail
// with test_alertMail, an SNMP trap with alertTest). When the BMC accepted
// it, CTestStatusDlg follows the test; when it did not, the user is told why
// (5394/5395 while the BMC is busy with another alert, else 5396, each
// followed by 5397). The dialog closes either way.
#include <cstdint>
#include <vector>

#include <QString>

#include "dialogs/dialog_base.h"
#include "dialogs/test_status_dlg.h"

// An enabled receiver of the page: its bit in the receiver mask (1, 2, 4) and
// its address.
struct AlertReceiver {
    int mask = 0;
    QString address;
};

// What the mail page shows, for the test dialog.
struct MailTestSettings {
    bool alertEnabled = false;
    std::vector<AlertReceiver> receivers;  // the enabled ones, in order
    QString from;
    QString replyTo;
    QString subject;
    bool subjectSeverity = false;
    bool xPriority = false;
    QString dateFormat;  // as the page's list shows it
    QString server;
    QString port;
    bool authentication = false;
    bool cramMd5 = false;
    bool login = false;
    bool plain = false;
    QString userName;
};

// What the SNMP page shows, for the test dialog.
struct SnmpTestSettings {
    bool alertEnabled = false;
    std::vector<AlertReceiver> receivers;  // the enabled ones, in order
    QString computerName;
    QString community;
    bool allReceivers = false;  // alert process
    bool acknowledge = false;
};

// A test alert's start: the result and the core's error record read after it.
struct AlertTestStart {
    int32_t result = -1;
    uint8_t error[20] = {};
};

// Runs a test alert's start on the CoreJobs worker: the error record is
// cleared first, so what it holds afterwards concerns this start.
AlertTestStart startAlertTest(AlertTestKind kind, int mask);

class CQm3BmcMailAlertTestDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_TO = 1420,
        IDC_ALERT = 1422,
        IDC_FROM = 1423,
        IDC_REPLY_TO = 1424,
        IDC_SUBJECT = 1425,
        IDC_SUBJECT_OPTION = 1426,
        IDC_XPRIORITY = 1427,
        IDC_DATE_FORMAT = 1428,
        IDC_SERVER = 1429,
        IDC_PORT = 1430,
        IDC_AUTHENTICATION = 1431,
        IDC_CRAM_MD5 = 1432,
        IDC_LOGIN = 1433,
        IDC_PLAIN = 1434,
        IDC_USER_NAME = 1435,
    };

    explicit CQm3BmcMailAlertTestDlg(const MailTestSettings& settings, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    MailTestSettings m_settings;
};

class CQm3BmcSnmpAlertTestDlg : public CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_ADDRESS = 1421,
        IDC_ALERT = 1440,
        IDC_COMPUTER_NAME = 1441,
        IDC_COMMUNITY = 1442,
        IDC_PROCESS = 1443,
        IDC_ACKNOWLEDGE = 1444,
    };

    explicit CQm3BmcSnmpAlertTestDlg(const SnmpTestSettings& settings, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    SnmpTestSettings m_settings;
};
