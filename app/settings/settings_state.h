#pragma once
// The BMC settings as the program holds them between the read job and the
// write job: the section statuses of the last read, the mode of the next
// job of the settings dialog, and the section buffers, the core library's
// page records that the settings pages edit in place.
//
// Written by the settings dialog's job on the core worker while the dialog
// is open (it is modal and cannot be closed early), and by the pages on the
// user-interface thread while the sheet is open; never by both at once.
#include <cstdint>

#include "corvane/alert.h"
#include "corvane/eco.h"
#include "corvane/extension.h"
#include "corvane/misc.h"
#include "corvane/network.h"
#include "corvane/user_account.h"

// What the last read gave for a section: 0 read, -1 BMC error, 1 another
// program was changing it; kNotRead for a section the read did not reach (not
// on this server, or not offered). Only sections with status 0 are shown and
// written back.
constexpr int32_t kNotRead = -1;

// The records of one network section (the LAN of a module, or the Pesca
// standby LAN), as one read of the section fills them.
struct NetworkBuffers {
    BmcNetProp prop{};
    BmcNetIPv6Prop ipv6{};
    BmcNetTmset tmset{};
    BmcNetSrvc srvc{};
};

// The records of the user account section.
struct UserAccountBuffers {
    UsrAcctRecord accounts[USR_ACCT_ENTRIES]{};
    UsrActdPropRecord activeDirectory{};
    UsrActdGrpRecord activeDirectoryGroups[USR_GROUP_ENTRIES]{};
    UsrLdapRecord ldap{};
    UsrLdapGrpRecord ldapGroups[USR_GROUP_ENTRIES]{};  // newer layout only (is_JsonFormat)
};

// The records of the alert section. The item table points into the policy
// block: it is bound again (init_compPolicyAlert...) by every read.
struct AlertBuffers {
    AltMailRecord mail{};
    AltSmtpRecord smtp{};
    AltSnmpRecord snmp{};
    AlertItemTable table{};
    AlertPolicyBlock blocks{};
};

// Remote KVM and remote media (the operation section).
struct OperationBuffers {
    OprtKvmRecord kvm{};
    OprtMdiaRecord media{};
};

// The Pesca family's extended functionality: each value in its three slots
// (CORVANE_EXT_CURRENT, _NEXT, _DEFAULT); only the NEXT slot is written.
struct ExtendedBuffers {
    int32_t cooling[CORVANE_EXT_SLOTS]{};
    int32_t fault[CORVANE_EXT_SLOTS][3]{};
    int32_t diagnostics[CORVANE_EXT_SLOTS]{};
    int32_t config[CORVANE_EXT_SLOTS][3]{};
};

struct SettingsState {
    // The job of the next settings dialog: write, else backup, else
    // restore, else read. The write outcome clears writeMode, the backup and
    // restore outcomes clear theirs.
    int32_t writeMode = 0;
    int32_t backupMode = 0;
    int32_t restoreMode = 0;

    // Section statuses of the last read.
    int32_t netStatus = kNotRead;       // network and services (module 0 on Dyad)
    int32_t net1Status = kNotRead;      // Dyad: network and services of CPU/IO module 1
    int32_t standbyStatus = kNotRead;   // Pesca: standby network
    int32_t userStatus = kNotRead;      // user accounts, Active Directory, LDAP
    int32_t alertStatus = kNotRead;     // mail and SNMP alerts
    int32_t oprtStatus = kNotRead;      // remote KVM and media
    int32_t powerCapStatus = kNotRead;  // Pesca: power capping
    int32_t ecoStatus = kNotRead;       // ECO / Node Manager
    int32_t ctrlStatus = kNotRead;      // control
    int32_t miscStatus = kNotRead;      // miscellaneous
    int32_t extStatus = kNotRead;       // Pesca: extended functionality

    // Support found by the read job's ECO step.
    int32_t bootTimeConfigSupported = 0;
    int32_t memoryThrottlingSupported = 0;

    // Section buffers.
    NetworkBuffers network[2];  // [0] the LAN (module 0 on Dyad), [1] Dyad CPU/IO module 1
    NetworkBuffers standby;     // Pesca standby LAN (section 81)
    UserAccountBuffers users;
    AlertBuffers alerts;
    OperationBuffers operation;
    PowerConsumptionInfo ecoReference{};
    NodeManagerPowerInfo nodeManagerPower{};
    PowerCapRecord powerCap{};  // Pesca: power capping
    int32_t bootDevice = 0;     // control: the boot device of the next start
    MiscRecord misc{};
    ExtendedBuffers extended;
};

SettingsState& settingsState();

// Every status back to kNotRead, the support flags to 0 and every buffer
// cleared, the modes kept: where each read job starts.
void clearSectionData();
// Everything, the modes included (tests run several start-ups in one process).
void resetSettingsState();
