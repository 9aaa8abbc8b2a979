// The command groups of the simulated BMC. A new group adds one line here and
// keeps its handlers in its own source file (see command_table.h).
#include "alert_tests.h"
#include "bios_area.h"
#include "command_table.h"
#include "fru.h"
#include "maintenance.h"
#include "users.h"

namespace sim {

void registerCommandGroups(CommandTables& tables, const Profile& profile)
{
    registerApplicationCommands(tables, profile);  // Get Device ID, watchdog
    registerMessagingCommands(tables, profile);    // message flags, Send/Get Message, OEM queue
    registerSdrCommands(tables, profile);          // SDR repository
    registerTransferCommands(tables, profile);     // configuration transfer 0x3E/0x34, 0x3E/0x35
    registerPlatformCommands(tables, profile);     // support queries, modules, notices
    registerNodeManagerCommands(tables, profile);  // Node Manager behind IPMB
    registerBatteryCommands(tables, profile);      // battery controller
    registerBiosAreaCommands(tables, profile);     // BIOS settings area 0x3E/0x21, 0x3E/0x22
    registerUserCommands(tables, profile);         // IPMI user commands 0x06/0x43, 0x45, 0x47, 0x4C
    registerMaintenanceCommands(tables, profile);  // resets, configuration clear, agent NVRAM
    registerSelCommands(tables, profile);          // SEL information, reservation, clear
    registerParameterCommands(tables, profile);    // PEF parameters 0/1/11/13, boot options 0/3/5
    registerFruCommands(tables, profile);          // FRU devices 2 and 3: 0x0A/0x11, 0x0A/0x12
    registerAlertTestCommands(tables, profile);    // Alert Immediate, test mail
}

}  // namespace sim
