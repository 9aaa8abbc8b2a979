#pragma once
// The "Network(Standby)" page of the Pesca family: the management LAN of the
// standby network (connection type, DHCP and the IPv4 addresses), edited in
// the standby network records.
#include "pages/page_base.h"

class CQm3BmcNetworkStandbyPage : public CPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_NOTE = 1906,
        IDC_LAN_GROUP = 1363,
        IDC_MAC = 12010,
        IDC_DHCP_ENABLE = 12011,
        IDC_DHCP_DISABLE = 12012,
        IDC_CONTYPE = 12013,
        IDC_IP = 12014,
        IDC_SUBNET = 12015,
        IDC_GATEWAY = 12016,
    };

    explicit CQm3BmcNetworkStandbyPage(QWidget* parent = nullptr);

    void OnBnClickedDhcp();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    void enableRows();
    bool checkFields();
};
