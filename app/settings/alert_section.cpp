// The alert section: mail (not on the Pesca family) and SNMP alerts with the
// sensor events that raise them. One read fills the records and the item
// table of the server's catalogue; one write sends them back, the SNMP
// sensor table's setter sending the section (on the two-module series to
// each module).
#include <string>

#include "corvane/alert.h"
#include "pages/mail_page.h"
#include "pages/severity_table.h"
#include "pages/snmp_page.h"
#include "resources/texts.h"
#include "settings/settings_sections.h"
#include "startup/app_state.h"

namespace {

bool pesca()
{
    return appFlags().pescaSeries == 1;
}

// Points the item table into the policy block by the server's catalogue.
void bindCatalogue(AlertBuffers& alerts)
{
    if (appFlags().dyadSeries == 1) {
        init_compPolicyAlert_dyad(&alerts.table, &alerts.blocks);
    } else if (pesca()) {
        init_compPolicyAlert_pesca(&alerts.table, &alerts.blocks);
    } else {
        init_compPolicyAlert(&alerts.table, &alerts.blocks);
    }
}

SectionResult readAlerts()
{
    AlertBuffers& alerts = settingsState().alerts;
    if (pesca()) {
        const int32_t result = get_bmcAltSnmp(&alerts.snmp, 1);
        if (result == 0) {
            bindCatalogue(alerts);
            get_bmcAltSensor(&alerts.table, &alertPolicyLevel(alerts, ALERT_TABLE_SNMP), 0, 0, 1);
        }
        return SectionResult::of(result, "get_bmcAltSnmp");
    }
    const int32_t result = get_bmcAltMail(&alerts.mail);
    if (result == 0) {
        get_bmcAltSmtp(&alerts.smtp, 0);
        bindCatalogue(alerts);
        get_bmcAltSensor(&alerts.table, &alertPolicyLevel(alerts, 0), 1, 0, 1);
        get_bmcAltSnmp(&alerts.snmp, 0);
        get_bmcAltSensor(&alerts.table, &alertPolicyLevel(alerts, ALERT_TABLE_SNMP), 0, 0, 0);
    }
    return SectionResult::of(result, "get_bmcAltMail");
}

SectionResult writeAlerts()
{
    AlertBuffers& alerts = settingsState().alerts;
    // The mail parts: the first that the core refuses stops the section.
    if (!pesca()) {
        struct Step {
            const char* call;
            int32_t result;
        };
        Step step{"set_bmcAltMail", set_bmcAltMail(&alerts.mail, 0)};
        if (step.result == 0) {
            step = {"set_bmcAltSmtp", set_bmcAltSmtp(&alerts.smtp, 0)};
        }
        if (step.result == 0) {
            step = {"set_bmcAltSensor", set_bmcAltSensor(&alerts.table, alertPolicyLevel(alerts, 0), 1, 0)};
        }
        if (step.result != 0) {
            return SectionResult::of(step.result, step.call);
        }
    }
    // The SNMP setter writes the PEF alert string at once; a failure of it
    // does not hold back the section, but the group reports it.
    const int32_t snmp = set_bmcAltSnmp(&alerts.snmp, 0);
    const int32_t sent = set_bmcAltSensor(&alerts.table, alertPolicyLevel(alerts, ALERT_TABLE_SNMP), 0, 1);
    if (sent != 0 || snmp == 0) {
        return SectionResult::of(sent, "set_bmcAltSensor");
    }
    return SectionResult::of(snmp, "set_bmcAltSnmp");
}

}  // namespace

SettingsSection alertSection()
{
    SettingsSection section;
    section.name = "alerts";
    section.status = &SettingsState::alertStatus;
    section.read = readAlerts;
    section.write = writeAlerts;
    section.item = [](const std::string& module) {
        if (!module.empty()) {
            return texts::format(6219, module.c_str());
        }
        return pesca() ? T(6285) : T(6166);
    };
    section.pages = {
        {page_order::kMailAlert, "CQm3BmcMailPage", [] { return !pesca(); },
         [](QWidget* parent) -> CPageBase* { return new CQm3BmcMailPage(parent); }},
        {page_order::kSnmpAlert,
         "CQm3BmcSnmpPage",
         {},
         [](QWidget* parent) -> CPageBase* { return new CQm3BmcSnmpPage(parent); }},
    };
    return section;
}
