// Application commands of the BMC itself: Get Device ID and the watchdog.
#include <algorithm>

#include "command_table.h"

namespace sim {

namespace {

constexpr uint8_t kApp = 0x06;

// Get Device ID (0x06/0x01): 15 data bytes, so 18 response bytes in all.
// Byte 3 device ID, 5-6 firmware revision, 12-13 product ID (low byte
// first), 14-17 auxiliary firmware revision.
Reply getDeviceId(Context& ctx, const Request&)
{
    const Profile& p = ctx.profile;
    return Reply::ok({
        p.deviceId,
        p.deviceRevision,
        p.firmware1,
        p.firmware2,
        0x02,  // IPMI version 2.0
        0xBF,  // additional device support (SDR, SEL, FRU, ...)
        0x9C,
        0x3A,
        0x00,  // manufacturer ID
        static_cast<uint8_t>(p.productId & 0xFF),
        static_cast<uint8_t>(p.productId >> 8),
        p.aux[0],
        p.aux[1],
        p.aux[2],
        p.aux[3],
    });
}

// Set Watchdog Timer (0x06/0x24): use, actions, pre-timeout interval, flags
// to clear, initial countdown (2 bytes).
Reply setWatchdog(Context& ctx, const Request& request)
{
    std::array<uint8_t, 6> settings{};
    std::copy(request.data.begin(), request.data.end(), settings.begin());
    ctx.module.watchdog.settings = settings;
    ++ctx.module.watchdog.sets;
    return Reply::ok();
}

// Reset Watchdog Timer (0x06/0x22): 0x80 while the watchdog was never set.
Reply resetWatchdog(Context& ctx, const Request&)
{
    if (!ctx.module.watchdog.settings)
        return Reply::error(cc::kBusy);
    ++ctx.module.watchdog.resets;
    return Reply::ok();
}

}  // namespace

void registerApplicationCommands(CommandTables& tables, const Profile&)
{
    tables.bmc.add(kApp, 0x01, exactly(0), getDeviceId);
    tables.bmc.add(kApp, 0x22, exactly(0), resetWatchdog);
    tables.bmc.add(kApp, 0x24, exactly(6), setWatchdog);
}

}  // namespace sim
