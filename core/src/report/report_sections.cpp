// Report sections of the system information, the network, the user
// accounts, ECO and the battery controller. Each reads its data through the
// section's getters first and prints only when that succeeded.
#include <cstring>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/battery.h"
#include "corvane/eco.h"
#include "corvane/extension.h"
#include "corvane/identity.h"
#include "corvane/network.h"
#include "corvane/report.h"
#include "corvane/user_account.h"
#include "host/boundary.h"
#include "host/log.h"
#include "report/report_internal.h"
#include "sections/section_fields.h"
#include "verscope/verscope.h"

using namespace corvane;
using namespace corvane::report;

namespace {

// The capacity of the product-name and serial-number buffers handed to their getters.
constexpr size_t kHostTextCapacity = 256;

bool isPesca()
{
    return getDeviceKind() == CORVANE_KIND_PESCA;
}

// The network section's transfers go to `section` while the object lives;
// the number the caller had set comes back afterwards.
class NetworkKindScope {
public:
    // The previous kind is captured before the new one is set and is restored in the destructor,
    // so every return path inside the scope puts it back.
    explicit NetworkKindScope(int32_t section) : previous_(getNetworkKind()) { setNetworkKind(section); }
    ~NetworkKindScope() { setNetworkKind(previous_); }
    NetworkKindScope(const NetworkKindScope&) = delete;
    NetworkKindScope& operator=(const NetworkKindScope&) = delete;

private:
    int32_t previous_;
};

// The speed/duplex setting as the network page shows it: from the BMC's own
// list when it offered one (the index counts in that list), else from the
// list the page offers of its own.
std::string_view connectionType(const BmcNetProp& prop)
{
    // A non-zero defaultConTypes means the index counts in the built-in list. For example, index 1
    // reads "1Gbps Full" on Pesca and "100Mbps Full" elsewhere. Otherwise the index is bounded by
    // BMC_CONTYPE_ENTRIES before the BMC's own list is read.
    if (prop.defaultConTypes != 0) {
        return defaultConnectionType(prop.conTypeIndex, isPesca());
    }
    if (prop.conTypeIndex < 0 || prop.conTypeIndex >= BMC_CONTYPE_ENTRIES) {
        return {};
    }
    return textOf(prop.conTypes[prop.conTypeIndex].display);
}

// The first seven network lines, of the LAN or (with the suffix
// " (Standby)") of the standby network.
void addNetworkLines(SectionText& text, const BmcNetProp& prop, std::string_view suffix)
{
    // Appends the suffix to each label, for example "Management LAN (Standby)".
    const auto label = [&](const char* name) { return std::string(name).append(suffix); };
    text.line(label("Management LAN"), word(Words::LanKind, prop.sharedLan));
    text.line(label("Connection Type"), connectionType(prop));
    text.line(label("BMC MAC Address"), textOf(prop.macAddress));
    // staticIp is shown through the State list, so a value of 0 prints "Enable" on the DHCP line.
    text.line(label("DHCP"), word(Words::State, prop.staticIp));
    text.line(label("BMC IP Address"), textOf(prop.ipAddress));
    text.line(label("Subnet Mask"), textOf(prop.subnetMask));
    text.line(label("Default Gateway"), textOf(prop.gateway));
}

// The privilege of a user slot or group: empty when it holds no name.
std::string_view privilegeOf(const char* name, int32_t privilege)
{
    // name must be a valid string; when it is empty, index 3 of the Privilege list gives empty
    // text whatever privilege holds.
    return name[0] == '\0' ? word(Words::Privilege, 3) : word(Words::Privilege, privilege);
}

// ECO through the Node Manager's policies: false when they cannot be read.
bool addNodeManagerPolicies(SectionText& text)
{
    NodeManagerPowerInfo info{};
    // Without the Node Manager data the whole ECO section is reported as failed.
    if (get_NodeManagerPowerInfo(&info) != 0) {
        return false;
    }
    PowerConsumptionInfo reference{};
    // A failed reference read does not fail the section; it only leaves out the Safe Power Capping
    // line.
    const bool referenceRead = get_bmcEcoRefer(&reference) == 0;
    const int32_t period = get_MaxStatReportPeriod(1);
    // The boot-time lines appear only when the period is neither 1 nor -1.
    const bool bootTime = period != 1 && period != -1;

    // An absent policy shows "Disable" and no values.
    const bool paAbsent = info.paAbsent == 1;
    // Index 1 of the State list is "Disable", so an absent policy prints "Disable" whatever its
    // state holds.
    text.line("Aggressive Mode", paAbsent ? word(Words::State, 1) : word(Words::State, info.paState));
    text.line("Power Threshold(Pa) (watts)", paAbsent ? "" : textOf(info.paLimit));
    text.line("Correction time limit(Pa) (seconds)", paAbsent ? "" : textOf(info.paTime));
    text.line("Shutdown System", paAbsent ? "" : word(Words::Shutdown, info.paShutdown));

    const bool pnAbsent = info.pnAbsent == 1;
    text.line("Non-Aggressive Mode", pnAbsent ? word(Words::State, 1) : word(Words::State, info.pnState));
    text.line("Power Threshold(Pn) (watts)", pnAbsent ? "" : textOf(info.pnLimit));
    text.line("Correction time limit(Pn) (seconds)", pnAbsent ? "" : textOf(info.pnTime));

    if (referenceRead) {
        // A server whose reference power says the safe power capping policy
        // is not used has none to read: shown as an absent policy.
        const bool safeAbsent = info.safeAbsent == 1 || reference.safeNotApplicable == 1;
        text.line("Safe Power Capping",
                  safeAbsent ? word(Words::State, 1) : word(Words::State, info.safeState));
    }

    if (bootTime) {
        const bool bootAbsent = info.bootAbsent == 1;
        text.line("Boot Time Configuration",
                  bootAbsent ? word(Words::State, 1) : word(Words::State, info.bootState));
        text.line("Performance Mode", bootAbsent ? "" : word(Words::BootMode, info.bootMode));
        text.line("Disable CPU Cores", bootAbsent ? "" : textOf(info.bootCores));
    }
    return true;
}

// ECO of the Pesca family: its power capping section. False when it cannot
// be read.
bool addPowerCapping(SectionText& text)
{
    PowerCapRecord record{};
    if (get_bmcPowerCapConfigPesca(&record) != 0) {
        return false;
    }
    text.line("Proactive Mode", word(Words::State, record.flags[0]));
    text.line("Power Threshold(Pa) (watts)", textOf(record.paThreshold));
    // Only when flags[2] is 1 are the three alert-mode lines printed; otherwise the section ends
    // after the Pa threshold.
    if (record.flags[2] == 1) {
        text.line("Alert Mode", word(Words::State, record.flags[1]));
        text.line("Power Threshold(Pn) (watts)", textOf(record.pnThreshold));
        text.line("Correction time limit(Pn) (seconds)", textOf(record.correctionTime));
    }
    return true;
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcOutputDataSystemInfo(FILE* file)
try {
    CORE_LOG_BANNER();
    SectionText text;
    bool complete = true;
    text.line("Date", host::formatLocalTime("%Y/%m/%d %H:%M:%S"));

    char productName[kHostTextCapacity] = {};
    if (getProductName(productName, sizeof productName) == 0) {
        text.line("Model Name", textOf(productName));
    } else {
        CORE_LOG("getProductName() error..");
        complete = false;
    }
    char serialNumber[kHostTextCapacity] = {};
    if (getSerialNumber(serialNumber, sizeof serialNumber) == 0) {
        text.line("Serial Number", textOf(serialNumber));
    } else {
        CORE_LOG("getSerialNumber() error.");
        complete = false;
    }
    uint8_t revision[2] = {};
    uint8_t auxRevision[2] = {};
    if (getBmcFwRevision(revision, auxRevision) == 0) {
        char shown[8];
        // Each revision byte is printed as two hex digits, so 0x01 and 0x2a print as "01.2a"; the
        // 8-byte buffer holds those 5 characters and the terminator.
        std::snprintf(shown, sizeof shown, "%02x.%02x", revision[0], revision[1]);
        text.line("BMCFW Revision", shown);
    } else {
        CORE_LOG("getBmcFwRevision() error.");
        complete = false;
    }
    // This section has no banner and ends with its own blank line. The lines that could be read
    // are still printed, and a failed getter only changes the return value.
    text.raw("\n");
    put_Data(text.text().c_str(), file);
    return complete ? 0 : kSectionFailed;
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataNetwork(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Network";
    const bool pesca = isPesca();
    BmcNetProp prop{};
    BmcNetSrvc service{};
    {
        NetworkKindScope lan(CORVANE_NETWORK_LAN);
        // If either getter fails, nothing but the failed section is printed.
        if (get_bmcNetProp(&prop, 1) != 0 || get_bmcNetSrvc(&service, 0) != 0) {
            CORE_LOG("Network error.");
            return putFailedSection(file, kTitle);
        }
    }

    SectionText text;
    int result = 0;
    text.header(pesca ? "[Network(Master)]" : "[Network]");
    addNetworkLines(text, prop, "");
    text.line("Dynamic DNS", word(Words::State, prop.ddnsOff));
    text.line("DNS Server", textOf(prop.dnsServer));
    text.line("Host Name", textOf(prop.hostName));
    text.line("Domain Name", textOf(prop.domainName));
    if (pesca) {
        text.line("GUID", textOf(prop.guid));
    }
    text.line("Access Limitation Type", word(Words::AccessLimitation, prop.filterMode));
    text.line("Access Limitation IP Address", textOf(prop.filterList));

    // The standby part appears only on Pesca when checkDevicePesca returns 0. A failed standby
    // read prints the failed line in place of its lines, yet the rest of the section is still
    // printed.
    if (pesca && checkDevicePesca() == 0) {
        text.raw("\n[Network(Standby)]\n");
        BmcNetProp standby{};
        // The standby kind stays in force until the end of this if block, covering the read and
        // the lines built from it.
        NetworkKindScope standbyKind(CORVANE_NETWORK_STANDBY);
        if (get_bmcNetProp(&standby, 1) == 0) {
            addNetworkLines(text, standby, " (Standby)");
        } else {
            CORE_LOG("Network(Standby) error.");
            text.raw("Get BMC information was failed.\n");
            result = kSectionFailed;
        }
    }

    text.header(pesca ? "[Service(Master)]" : "[Service]");
    text.line("HTTP", word(Words::State, service.httpOff));
    text.line("HTTP Port", textOf(service.httpPort));
    text.line("HTTPS", word(Words::State, service.httpsOff));
    text.line("HTTPS Port", textOf(service.httpsPort));
    text.line("SSH", word(Words::State, service.sshOff));
    text.line("SSH Port", textOf(service.sshPort));
    // putSection always returns 0; result carries only the standby failure.
    putSection(file, kTitle, text);
    return result;
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataUser(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "User";
    // The records carry the users' and the directories' passwords; none is
    // printed, and they are wiped when the section is done.
    Wiped<UsrAcctRecord[USR_ACCT_ENTRIES]> users;
    Wiped<UsrActdPropRecord> directory;
    Wiped<UsrActdGrpRecord[USR_GROUP_ENTRIES]> groups;
    Wiped<UsrLdapRecord> ldap;
    // If any of the four getters fails, the whole section is reported as failed, and the Wiped
    // destructors still clear whatever was read.
    if (get_bmcUsrAcct(*users) != 0 || get_bmcUsrActdProp(directory.get(), 0) != 0 ||
        get_bmcUsrActdGrp(*groups, 0) != 0 || get_bmcUsrLdap(ldap.get(), 0) != 0) {
        CORE_LOG("User error.");
        return putFailedSection(file, kTitle);
    }

    SectionText text;
    char label[64];
    text.header("[User Account]");
    for (int i = 0; i < USR_ACCT_ENTRIES; ++i) {
        const UsrAcctRecord& user = (*users)[i];
        const int id = i + 1;
        // "%2d" pads single-digit ids with a space, as in "User ID 1" and "User ID10", so all
        // these labels have the same length.
        std::snprintf(label, sizeof label, "User ID%2d", id);
        text.line(label, word(Words::State, user.state));
        std::snprintf(label, sizeof label, " User Name (User ID%2d)", id);
        text.line(label, textOf(user.name));
        std::snprintf(label, sizeof label, " Privilege (User ID%2d)", id);
        text.line(label, privilegeOf(user.name, user.privilege));
    }

    text.header("[Active Directory]");
    text.line("Active Directory Authentication", word(Words::State, directory->flags[0]));
    text.line("User Domain Name", textOf(directory->userDomain));
    text.line("Timeout of Domain Controller Server (seconds)", textOf(directory->timeout));
    // flags[0] is the overall switch; flags[1] to flags[3] belong to controllers 1 to 3 and are
    // printed next to domainController[0] to [2].
    for (int i = 0; i < 3; ++i) {
        std::snprintf(label, sizeof label, "Domain Controller Server%d", i + 1);
        text.line(label, word(Words::State, directory->flags[i + 1]));
        std::snprintf(label, sizeof label, "Domain Controller Server%d IP Address", i + 1);
        text.line(label, textOf(directory->domainController[i]));
    }
    for (int i = 0; i < USR_GROUP_ENTRIES; ++i) {
        const UsrActdGrpRecord& group = (*groups)[i];
        std::snprintf(label, sizeof label, "Group Name   (Group%d)", i + 1);
        text.line(label, textOf(group.name));
        std::snprintf(label, sizeof label, "Group Domain (Group%d)", i + 1);
        text.line(label, textOf(group.domain));
        std::snprintf(label, sizeof label, "Privilege    (Group%d)", i + 1);
        text.line(label, privilegeOf(group.name, group.privilege));
    }

    text.header("[LDAP]");
    text.line("LDAP Authentication", word(Words::State, ldap->state));
    text.line("LDAP IP Address", textOf(ldap->address));
    text.line("LDAP Port", textOf(ldap->port));
    text.line("Search Base", textOf(ldap->searchBase));
    text.line("Bind Domain Name", textOf(ldap->bindDomain));
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataEco(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "ECO";
    SectionText text;
    text.header("[ECO]");
    // On Pesca the section shows its power capping record; elsewhere it shows the Node Manager
    // policies. Either reader fails the whole section when its first getter fails.
    const bool read = isPesca() ? addPowerCapping(text) : addNodeManagerPolicies(text);
    if (!read) {
        CORE_LOG("Eco error.");
        return putFailedSection(file, kTitle);
    }
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataBattery(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Battery Controller Configuration";
    BatteryControllerConfig config{};
    if (get_BatteryController(&config) != 0) {
        CORE_LOG("Battery error.");
        return putFailedSection(file, kTitle);
    }
    SectionText text;
    text.header("[Battery Controller Configuration]");
    // Printed through the State list, so a value of 0 reads "Enable" and 1 reads "Disable".
    text.line("Shutdown at power lost", word(Words::State, config.shutdownOnPowerLoss));
    text.line("Shutdown delay time (seconds)", textOf(config.shutdownDelay));
    text.line("Battery turn off delay time (seconds)", textOf(config.batteryOffDelay));
    text.line("Boot after power recovery", word(Words::State, config.bootAfterRecovery));
    text.line("Boot timeout after DC-ON (seconds)", textOf(config.bootTimeout));
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXTERN_C_END
