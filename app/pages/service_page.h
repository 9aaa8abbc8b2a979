#pragma once
// The "Service" page of the settings sheet: the BMC's web server (HTTP and
// HTTPS) and SSH with their ports, edited in the service record of module 0
// (the one LAN of other servers); CQm3BmcDyadService1Page edits that of
// CPU/IO module 1 on the two-module series.
#include "pages/page_base.h"

struct NetworkBuffers;

class CQm3BmcServicePage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_NOTE = 1905,
        IDC_WEB_GROUP = 1401,
        IDC_HTTP_LABEL = 1402,
        IDC_HTTP_ENABLE = 1403,
        IDC_HTTP_DISABLE = 1404,
        IDC_HTTP_PORT_LABEL = 1405,
        IDC_HTTP_PORT = 1406,
        IDC_HTTPS_LABEL = 1408,
        IDC_HTTPS_ENABLE = 1409,
        IDC_HTTPS_DISABLE = 1410,
        IDC_HTTPS_PORT_LABEL = 1411,
        IDC_HTTPS_PORT = 1412,
        IDC_HTTP_NOTE = 1690,
        IDC_SSH_GROUP = 1413,
        IDC_SSH_LABEL = 1414,
        IDC_SSH_ENABLE = 1415,
        IDC_SSH_DISABLE = 1416,
        IDC_SSH_PORT_LABEL = 1417,
        IDC_SSH_PORT = 1418,
    };
    static constexpr int kPortDigits = 5;

    explicit CQm3BmcServicePage(QWidget* parent = nullptr);

    void OnBnClickedHttp();
    void OnBnClickedHttps();
    void OnBnClickedSsh();

protected:
    // module 0 or 1: whose service record the page edits.
    CQm3BmcServicePage(int module, QWidget* parent);

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    NetworkBuffers& buffers() const;
    void enableRows();
    bool checkFields();

    int module_ = 0;
};

class CQm3BmcDyadService1Page : public CQm3BmcServicePage {
    Q_OBJECT
public:
    explicit CQm3BmcDyadService1Page(QWidget* parent = nullptr);
};
