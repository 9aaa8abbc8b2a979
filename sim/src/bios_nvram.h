#pragma once
// The BIOS NVRAM image of the simulated server. A BIOS keeps it in its own
// flash, out of the BMC's reach; the simulator keeps a stand-in as
// "bios-nvram.bin" in its state folder, for the sample BIOS scripts
// (tools/bios) to save and restore.
#include <string>

#include "command_table.h"

namespace sim {

constexpr const char* kBiosNvramFile = "bios-nvram.bin";
constexpr size_t kBiosNvramSize = 8192;

// Creates the image in `stateDir` (owner-only) when it is missing; an image
// already there is kept as it is. False (with the reason) when it cannot be
// written.
bool ensureBiosNvram(const std::string& stateDir, const Profile& profile, std::string* error);

}  // namespace sim
