#pragma once
// Test alerts on the simulated BMC: Alert Immediate (0x04/0x16) sends an SNMP
// trap to one of the alert section's destinations, the OEM test mail
// (0x3E/0x52) a mail to one or more of its receivers. Each test answers
// "in progress" (0xFF) to Options::alertTestPolls status requests, then its
// outcome, which it keeps until the next test of its kind:
//   0x01  sent (the destination is enabled and has an address, and for mail
//         the mail alert and the SMTP server are set up);
//   0x03  no acknowledgement (anything else).
// A second test of a kind while one of that kind is in progress is refused
// with 0x81. Tests reach
// the state through Bmc::withModuleState and ModuleState::ext<AlertTests>();
// a DelayPolls fault on a status request adds polls, a FailState fault ends
// the test with 0x03.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "command_table.h"

namespace sim {

struct AlertTests {
    static constexpr uint8_t kInProgress = 0xFF;
    static constexpr uint8_t kNoStatus = 0x00;
    static constexpr uint8_t kSent = 0x01;
    static constexpr uint8_t kNoAcknowledge = 0x03;

    struct Run {
        uint8_t status = kNoStatus;  // kInProgress while polls are left
        int pollsLeft = 0;
        uint8_t outcome = kSent;  // the status once no polls are left
    };
    // Status per SNMP destination selector and per mail receiver mask.
    std::map<uint8_t, Run> snmp;
    std::map<uint8_t, Run> mail;
    // When set, every test started from now ends with this status.
    std::optional<uint8_t> forcedOutcome;
    // What the last SNMP test sent: its destination and the alert string
    // (empty when the request asked for none).
    std::optional<uint8_t> lastDestination;
    std::string lastAlertString;
    int snmpTests = 0;  // accepted starts
    int mailTests = 0;

    // A test of the kind (the SNMP or the mail runs) is in progress.
    static bool inProgress(const std::map<uint8_t, Run>& runs);
    // Ends every test in progress (the BMC restarts).
    void abort();
};

void registerAlertTestCommands(CommandTables& tables, const Profile& profile);  // alert_tests.cpp

}  // namespace sim
