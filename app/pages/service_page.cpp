/*
 * Edits the HTTP, HTTPS and SSH service settings of one network module, chosen by module_ in
 * settingsState().network. Clicking a service's radio keeps HTTP and HTTPS consistent and enables
 * only the port rows of running services. OnKillActive checks the ports of running services,
 * refusing bad or duplicate ones, and then writes the flags and all three port texts.
 * CQm3BmcDyadService1Page is the same page bound to module 1.
 */
#include "pages/service_page.h"

#include <utility>
#include <vector>

#include <QButtonGroup>

#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"

namespace {

using Page = CQm3BmcServicePage;

QString pageCaption(int module)
{
    // Module 1 always gets its own caption; otherwise the application's series flags choose the
    // caption, with the dyad check taking precedence.
    if (module == 1) {
        return T("CQm3BmcDyadService1Page.Caption");
    }
    if (appFlags().dyadSeries == 1) {
        return T(6229);
    }
    return appFlags().pescaSeries == 1 ? T(6282) : T("CQm3BmcServicePage.Caption");
}

form::Description description()
{
    using namespace form;
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    // Every port row is limited to kPortDigits characters, is 80 pixels wide and carries the
    // shared range note.
    const auto port = [](int labelId, TextId label, int editId) {
        return edit(labelId, label, editId)
            .limit(Page::kPortDigits)
            .width(80)
            .withNote(0, "CQm3BmcServicePage.PortRange");
    };
    return {
        note(Page::IDC_NOTE, "CQm3BmcNetworkPage.1906"),
        group(Page::IDC_WEB_GROUP, "CQm3BmcServicePage.1401",
              {
                  radios(Page::IDC_HTTP_LABEL, "CQm3BmcServicePage.1402",
                         enableDisable(Page::IDC_HTTP_ENABLE, Page::IDC_HTTP_DISABLE)),
                  port(Page::IDC_HTTP_PORT_LABEL, "CQm3BmcServicePage.1405", Page::IDC_HTTP_PORT),
                  radios(Page::IDC_HTTPS_LABEL, "CQm3BmcServicePage.1408",
                         enableDisable(Page::IDC_HTTPS_ENABLE, Page::IDC_HTTPS_DISABLE)),
                  port(Page::IDC_HTTPS_PORT_LABEL, "CQm3BmcServicePage.1411", Page::IDC_HTTPS_PORT),
                  noteLine(Page::IDC_HTTP_NOTE, "CQm3BmcServicePage.1690"),
              }),
        group(Page::IDC_SSH_GROUP, "CQm3BmcServicePage.1413",
              {
                  radios(Page::IDC_SSH_LABEL, "CQm3BmcServicePage.1414",
                         enableDisable(Page::IDC_SSH_ENABLE, Page::IDC_SSH_DISABLE)),
                  port(Page::IDC_SSH_PORT_LABEL, "CQm3BmcServicePage.1417", Page::IDC_SSH_PORT),
              }),
    };
}

}  // namespace

CQm3BmcServicePage::CQm3BmcServicePage(QWidget* parent) : CQm3BmcServicePage(0, parent) {}

// module_ indexes settingsState().network, so it must name a module that array holds.
CQm3BmcServicePage::CQm3BmcServicePage(int module, QWidget* parent) : CPageBase(parent), module_(module)
{
    setCaption(pageCaption(module));
    buildForm(description());
    // form().choice(id) returns the button group of the row holding that radio. idClicked fires
    // only on user clicks, not on choose(), so the handlers below never re-enter one another.
    connect(form().choice(IDC_HTTP_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedHttp(); });
    connect(form().choice(IDC_HTTPS_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedHttps(); });
    connect(form().choice(IDC_SSH_ENABLE), &QButtonGroup::idClicked, this, [this](int) { OnBnClickedSsh(); });
}

CQm3BmcDyadService1Page::CQm3BmcDyadService1Page(QWidget* parent) : CQm3BmcServicePage(1, parent) {}

NetworkBuffers& CQm3BmcServicePage::buffers() const
{
    return settingsState().network[module_];
}

void CQm3BmcServicePage::OnInitDialog()
{
    const BmcNetSrvc& srvc = buffers().srvc;
    choose(srvc.httpOff == 0 ? IDC_HTTP_ENABLE : IDC_HTTP_DISABLE);
    choose(srvc.httpsOff == 0 ? IDC_HTTPS_ENABLE : IDC_HTTPS_DISABLE);
    choose(srvc.sshOff == 0 ? IDC_SSH_ENABLE : IDC_SSH_DISABLE);
    setFieldText(IDC_HTTP_PORT, recordText(srvc.httpPort));
    setFieldText(IDC_HTTPS_PORT, recordText(srvc.httpsPort));
    setFieldText(IDC_SSH_PORT, recordText(srvc.sshPort));
    // Rows are enabled only after the radios are set, because enableRows reads them.
    enableRows();
}

void CQm3BmcServicePage::enableRows()
{
    // A disabled service's port row is greyed out, and checkFields skips it.
    form().setRowEnabled(IDC_HTTP_PORT, chosen(IDC_HTTP_ENABLE) == IDC_HTTP_ENABLE);
    form().setRowEnabled(IDC_HTTPS_PORT, chosen(IDC_HTTPS_ENABLE) == IDC_HTTPS_ENABLE);
    form().setRowEnabled(IDC_SSH_PORT, chosen(IDC_SSH_ENABLE) == IDC_SSH_ENABLE);
}

void CQm3BmcServicePage::OnBnClickedHttp()
{
    // HTTP does not run without HTTPS.
    if (chosen(IDC_HTTP_ENABLE) == IDC_HTTP_ENABLE) {
        // Together with OnBnClickedHttps, this keeps HTTP from being enabled while HTTPS is
        // disabled.
        choose(IDC_HTTPS_ENABLE);
    }
    enableRows();
}

void CQm3BmcServicePage::OnBnClickedHttps()
{
    // Disabling HTTPS also disables HTTP, the converse of OnBnClickedHttp.
    if (chosen(IDC_HTTPS_ENABLE) == IDC_HTTPS_DISABLE) {
        choose(IDC_HTTP_DISABLE);
    }
    enableRows();
}

void CQm3BmcServicePage::OnBnClickedSsh()
{
    enableRows();
}

bool CQm3BmcServicePage::checkFields()
{
    struct Service {
        int enable;
        int port;
        TextId refused;
    };
    const Service services[] = {
        {IDC_HTTP_ENABLE, IDC_HTTP_PORT, 6014},
        {IDC_HTTPS_ENABLE, IDC_HTTPS_PORT, 6015},
        {IDC_SSH_ENABLE, IDC_SSH_PORT, 6016},
    };
    // Each port of a service that runs, then no two of them alike.
    std::vector<std::pair<int, int>> running;  // field, port
    for (const Service& service : services) {
        // A stopped service is neither checked nor counted for clashes. For example, HTTP on 443
        // is accepted while HTTP is disabled, even if HTTPS uses 443.
        if (chosen(service.enable) != service.enable) {
            continue;
        }
        const QString port = fieldText(service.port);
        if (!page_checks::isPort(port)) {
            return refuse(service.port, T(service.refused));
        }
        // toInt() is reached only after isPort() has accepted the text.
        running.emplace_back(service.port, port.toInt());
    }
    // The later service of a clashing pair is refused. For example, HTTP and HTTPS both on 443
    // focuses the HTTPS field.
    for (size_t i = 0; i < running.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (running[i].second == running[j].second) {
                return refuse(running[i].first, T(6017));
            }
        }
    }
    return true;
}

bool CQm3BmcServicePage::OnKillActive()
{
    if (!checkFields()) {
        return false;
    }
    BmcNetSrvc& srvc = buffers().srvc;
    srvc.httpOff = chosen(IDC_HTTP_ENABLE) == IDC_HTTP_ENABLE ? 0 : 1;
    srvc.httpsOff = chosen(IDC_HTTPS_ENABLE) == IDC_HTTPS_ENABLE ? 0 : 1;
    srvc.sshOff = chosen(IDC_SSH_ENABLE) == IDC_SSH_ENABLE ? 0 : 1;
    // Port texts are stored whatever the service's state, so a disabled service keeps the port the
    // user left in its field.
    setRecordText(srvc.httpPort, fieldText(IDC_HTTP_PORT));
    setRecordText(srvc.httpsPort, fieldText(IDC_HTTPS_PORT));
    setRecordText(srvc.sshPort, fieldText(IDC_SSH_PORT));
    return true;
}

void CQm3BmcServicePage::OnDefaultValue()
{
    // Only the ports are reset; the enable radios and the row states stay as they are.
    setFieldText(IDC_HTTP_PORT, QStringLiteral("80"));
    setFieldText(IDC_HTTPS_PORT, QStringLiteral("443"));
    setFieldText(IDC_SSH_PORT, QStringLiteral("22"));
}
