#pragma once
// The BMC's user table on the simulated BMC, changed by the IPMI user
// commands (netfn 0x06: 0x43 Set User Access, 0x45 Set User Name, 0x47 Set
// User Password, 0x4C Set User Payload Access). Tests reach it through
// Bmc::withModuleState and ModuleState::ext<UserTable>().
#include <array>
#include <cstdint>
#include <string>

#include "command_table.h"

namespace sim {

struct SimUser {
    std::string name;
    std::string password;
    bool enabled = false;
    uint8_t accessChannel = 0;   // channel of the last Set User Access
    uint8_t accessFlags = 0;     // its bits 4..6 (messaging, link auth, callback)
    uint8_t privilegeLimit = 0;  // 0x0F none
    bool solEnabled = false;     // standard payload 1 enabled by Set User Payload Access
};

struct UserTable {
    static constexpr uint8_t kMaxUsers = 15;     // user IDs 1..15
    std::array<SimUser, kMaxUsers + 1> users{};  // index = user ID; 0 unused

    UserTable();
};

void registerUserCommands(CommandTables& tables, const Profile& profile);

}  // namespace sim
