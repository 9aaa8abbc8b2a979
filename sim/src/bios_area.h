#pragma once
// The BIOS settings area the simulated BMC keeps for the BIOS: three blocks
// of the same layout, read byte by byte with 0x3E/0x22 [block, offset, 1] and
// written (block 1 only) with 0x3E/0x21 [1, offset, value]. Tests reach the
// bytes through Bmc::withModuleState and ModuleState::ext<BiosArea>().
#include <array>
#include <cstdint>

#include "command_table.h"

namespace sim {

struct BiosArea {
    static constexpr size_t kBlocks = 3;
    static constexpr size_t kSize = 16;
    std::array<std::array<uint8_t, kSize>, kBlocks> blocks{};
    int writes = 0;  // accepted write requests

    BiosArea();
};

void registerBiosAreaCommands(CommandTables& tables, const Profile& profile);

}  // namespace sim
