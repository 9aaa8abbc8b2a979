/*
 * Builds the standby LAN page from a form description and moves its values between the widgets and
 * the standby network record in the shared settings state. OnInitDialog copies the record into the
 * fields. The DHCP radios switch the address rows through enableRows. OnKillActive runs
 * checkFields before writing anything back, so while an address is invalid the page can't be left
 * and the record stays unchanged. OnDefaultValue only refills the fields; the record changes when
 * the page is next left.
 */
#include "pages/standby_network_page.h"

#include <QButtonGroup>
#include <QComboBox>

#include "pages/network_page.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"

namespace {

using Page = CQm3BmcNetworkStandbyPage;

form::Description description()
{
    using namespace form;
    return {
        note(Page::IDC_NOTE, "CQm3BmcNetworkPage.1906"),
        group(Page::IDC_LAN_GROUP, "CQm3BmcNetworkPage.1363",
              {
                  combo(0, "CQm3BmcNetworkPage.1365", Page::IDC_CONTYPE).width(180),
                  display(0, "CQm3BmcNetworkPage.1367", Page::IDC_MAC, "CQm3BmcNetworkPage.1231"),
                  radios(
                      0, "CQm3BmcNetworkPage.1368",
                      {{Page::IDC_DHCP_ENABLE, "Common.Enable"}, {Page::IDC_DHCP_DISABLE, "Common.Disable"}}),
                  edit(0, "CQm3BmcNetworkPage.1371", Page::IDC_IP).limit(15).width(180).required(),
                  edit(0, "CQm3BmcNetworkPage.1373", Page::IDC_SUBNET).limit(15).width(180).required(),
                  edit(0, "CQm3BmcNetworkPage.1375", Page::IDC_GATEWAY).limit(15).width(180),
              }),
    };
}

BmcNetProp& standby()
{
    // Returns a reference, so OnKillActive edits the stored record in place rather than a copy.
    return settingsState().standby.prop;
}

}  // namespace

CQm3BmcNetworkStandbyPage::CQm3BmcNetworkStandbyPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcNetworkStandbyPage.Caption"));
    buildForm(description());
    // Any click in the DHCP choice group re-runs enableRows. The clicked id is ignored because
    // enableRows reads the current choice itself.
    connect(form().choice(IDC_DHCP_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedDhcp(); });
}

void CQm3BmcNetworkStandbyPage::OnInitDialog()
{
    const BmcNetProp& prop = standby();
    // The standby LAN exists on the Pesca family only.
    fillConnectionTypes(item<QComboBox>(IDC_CONTYPE), prop, true);
    // When the record's MAC text is empty, the MAC display is left as the form built it.
    if (prop.macAddress[0] != '\0') {
        setFieldText(IDC_MAC, recordText(prop.macAddress));
    }
    // staticIp 0 means DHCP: 0 selects Enable, and any other value selects Disable.
    choose(prop.staticIp == 0 ? IDC_DHCP_ENABLE : IDC_DHCP_DISABLE);
    setFieldText(IDC_IP, recordText(prop.ipAddress));
    setFieldText(IDC_SUBNET, recordText(prop.subnetMask));
    setFieldText(IDC_GATEWAY, recordText(prop.gateway));
    // Must come after choose, so the address rows follow the DHCP choice just restored.
    enableRows();
}

void CQm3BmcNetworkStandbyPage::enableRows()
{
    const bool dhcp = chosen(IDC_DHCP_ENABLE) == IDC_DHCP_ENABLE;
    for (int field : {IDC_IP, IDC_SUBNET, IDC_GATEWAY}) {
        form().setRowEnabled(field, !dhcp);
    }
}

void CQm3BmcNetworkStandbyPage::OnBnClickedDhcp()
{
    enableRows();
}

bool CQm3BmcNetworkStandbyPage::checkFields()
{
    using page_checks::isIpv4Address;
    // With DHCP on, the address rows are disabled and none of them is checked, so leftover invalid
    // text there never stops the page from being left.
    if (chosen(IDC_DHCP_ENABLE) == IDC_DHCP_ENABLE) {
        return true;
    }
    if (!isIpv4Address(fieldText(IDC_IP), false)) {
        return refuse(IDC_IP, T(6004));
    }
    if (!isIpv4Address(fieldText(IDC_SUBNET), false)) {
        return refuse(IDC_SUBNET, T(6005));
    }
    const QString gateway = fieldText(IDC_GATEWAY);
    // An empty gateway passes here; OnKillActive then stores it as 0.0.0.0.
    if (!gateway.isEmpty() && !isIpv4Address(gateway, false)) {
        return refuse(IDC_GATEWAY, T(6006));
    }
    return true;
}

bool CQm3BmcNetworkStandbyPage::OnKillActive()
{
    if (!checkFields()) {
        return false;
    }
    BmcNetProp& prop = standby();
    // A negative index (no selection in the combo) keeps the stored connection type.
    const int type = comboIndex(IDC_CONTYPE);
    if (type >= 0) {
        prop.conTypeIndex = type;
    }
    // The inverse of the mapping in OnInitDialog: Enable stores 0, Disable stores 1.
    prop.staticIp = chosen(IDC_DHCP_ENABLE) == IDC_DHCP_ENABLE ? 0 : 1;
    setRecordText(prop.ipAddress, fieldText(IDC_IP));
    setRecordText(prop.subnetMask, fieldText(IDC_SUBNET));
    const QString gateway = fieldText(IDC_GATEWAY);
    setRecordText(prop.gateway, gateway.isEmpty() ? QStringLiteral("0.0.0.0") : gateway);
    return true;
}

void CQm3BmcNetworkStandbyPage::OnDefaultValue()
{
    // Only the DHCP choice comes from the record, through defaultStaticIp. The addresses are fixed
    // texts, and none of this reaches the record until OnKillActive passes.
    choose(standby().defaultStaticIp == 0 ? IDC_DHCP_ENABLE : IDC_DHCP_DISABLE);
    setFieldText(IDC_IP, QStringLiteral("192.168.1.101"));
    setFieldText(IDC_SUBNET, QStringLiteral("255.255.255.0"));
    setFieldText(IDC_GATEWAY, QStringLiteral("0.0.0.0"));
    enableRows();
}
