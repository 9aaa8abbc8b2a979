#pragma once
// The BIOS settings area the simulated BMC keeps for the BIOS: three blocks
// of the same layout, read byte by byte with 0x3E/0x22 [block, offset, 1] and
// written (block 1 only) with 0x3E/0x21 [1, offset, value]. Tests reach the
// bytes through Bmc::withModuleState and ModuleState::ext<BiosArea>().
//
// The lock among the area's writers is bit 2 of the area flags (offset 2)
// in block 1, and bit 1 tells that a writer changed block 1; both are plain
// bits of the area, set and cleared by the writers themselves. Tests play
// another writer (the BIOS, another tool) with holdByOtherWriter.
#include <array>
#include <cstdint>

#include "command_table.h"

namespace sim {

struct BiosArea {
    static constexpr size_t kBlocks = 3;
    static constexpr size_t kSize = 16;
    std::array<std::array<uint8_t, kSize>, kBlocks> blocks{};
    static constexpr size_t kLockBlock = 1;
    static constexpr size_t kFlagsOffset = 2;
    static constexpr uint8_t kChanged = 0x02;
    static constexpr uint8_t kInProgress = 0x04;
    int writes = 0;  // accepted write requests

    BiosArea();

    // Another writer takes the lock now; with a duration (ms, host clock) it
    // releases the lock that long after, with the changed bit set, as seen
    // by the next read of the flags; without one it keeps it.
    void holdByOtherWriter(uint64_t nowMs, uint64_t durationMs = 0);
    // The other writer lets go once its time is over.
    void settle(uint64_t nowMs);
    bool locked() const { return (blocks[kLockBlock][kFlagsOffset] & kInProgress) != 0; }

private:
    uint64_t otherReleasesAtMs_ = 0;  // 0: no other writer with a release time
};

void registerBiosAreaCommands(CommandTables& tables, const Profile& profile);

}  // namespace sim
