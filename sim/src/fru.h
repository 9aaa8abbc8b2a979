#pragma once
// The FRU inventory devices 2 and 3 of the simulated BMC (netfn 0x0A: 0x11
// Read FRU Data, 0x12 Write FRU Data), 256 bytes each, per module. Both
// start with the same image of the profile: a common header, an internal
// use area holding the UUID record, and a product info area. Writes are
// kept in the state folder ("module<N>/fru-<ID>.bin"), so that a restored
// FRU survives a restart of the daemon.
//
// A busy device is played with a fault: completion code 0x81 for command
// 0x11 or 0x12 with `phase` set to the device ID (the first data byte).
// Tests reach the images through Bmc::withModuleState and
// ModuleState::ext<FruDevices>() once a FRU request has made them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "command_table.h"

namespace sim {

struct FruDevices {
    static constexpr size_t kSize = 256;
    static constexpr uint8_t kFirstId = 2;  // devices 2 and 3
    static constexpr size_t kCount = 2;
    // Where the default image puts its areas.
    static constexpr size_t kInternalUseAt = 8;
    static constexpr size_t kUuidRecordAt = kInternalUseAt + 1;
    static constexpr size_t kUuidRecordSize = 21;
    static constexpr size_t kProductAt = 40;
    static constexpr size_t kProductSize = 88;

    using Image = std::array<uint8_t, kSize>;
    std::array<Image, kCount> images{};
    bool ready = false;  // filled from the profile and the state folder
    int writes = 0;      // accepted Write FRU Data requests

    Image& device(uint8_t id) { return images[id - kFirstId]; }
};

// The image a module of `profile` starts with.
FruDevices::Image defaultFruImage(const Profile& profile, int module);

// The FRU zero checksum of `bytes`: the byte that makes their sum 0 modulo 256.
uint8_t fruChecksum(const uint8_t* bytes, size_t count);

void registerFruCommands(CommandTables& tables, const Profile& profile);

}  // namespace sim
