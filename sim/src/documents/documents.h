#pragma once
// The default section documents of the simulated BMC, one source file per
// section, each in the layout that fits the profile.
#include <cstdint>
#include <map>
#include <string>

#include "../command_table.h"
#include "../json_doc.h"

namespace sim::documents {

// Section number -> default document for every section of the profile.
std::map<uint8_t, std::string> defaults(const Profile& profile, int module);

json::Value basic(const Profile& profile, int module);                     // 0 basic.cpp
json::Value userAccount(const Profile& profile, int module);               // 1 user_account.cpp
json::Value network(const Profile& profile, int module, uint8_t section);  // 2, 81 network.cpp
json::Value alert(const Profile& profile, int module);                     // 3 alert.cpp
json::Value operation(const Profile& profile, int module);                 // 4 operation.cpp
json::Value eco(const Profile& profile, int module);                       // 6 eco.cpp
json::Value battery(const Profile& profile, int module);                   // 8 battery_config.cpp
json::Value extension(const Profile& profile, int module);                 // 80 extension.cpp
json::Value powerCapping(const Profile& profile, int module);              // 82 power_capping.cpp

}  // namespace sim::documents
