// Platform queries and module commands:
//   0x3E/0x29 shared LAN support, 0x3E/0x31 SNTP support (bit 0 of byte 3);
//   0x3E/0x02 power restore delay: the smallest delay in data byte 1 and,
//   where the delay can be set, 0x01 in data byte 3 (a BMC without the
//   setting answers three data bytes only);
//   0x3E/0x2E selector 0x04: standby power saving support (bit 6 of byte 5);
//   0x36/0x40 Pesca device check (Pesca profile only; byte 3 = 1 for a
//   Pesca device);
//   0x3C/0x17 common module query and 0x3C/0x1D configuration-written notice
//   (two-module profiles only).
#include "command_table.h"

namespace sim {

namespace {

constexpr uint8_t kOem = 0x3E;
constexpr uint8_t kOemModule = 0x3C;
constexpr uint8_t kOemPesca = 0x36;

Handler supportFlag(bool Profile::*flag)
{
    return [flag](Context& ctx, const Request&) {
        return Reply::ok({static_cast<uint8_t>(ctx.profile.*flag ? 0x01 : 0x00)});
    };
}

// 0x3E/0x2E 0x04 0x05 0x00 0x01: the BIOS standby power saving parameter.
// Answer: parameter, block, flags (bit 6: standby power saving offered).
Reply standbyPowerSaving(Context& ctx, const Request& request)
{
    return Reply::ok({request.data[0], request.data[1],
                      static_cast<uint8_t>(ctx.profile.standbyPowerSavingSupport ? 0x40 : 0x00)});
}

Reply powerRestoreDelay(Context& ctx, const Request&)
{
    if (!ctx.profile.powerRestoreDelay)
        return Reply::ok({0x00, 0x00, 0x00});
    return Reply::ok({0x00, ctx.profile.minimumRestoreDelay, 0x00, 0x01});
}

Reply pescaCheck(Context& ctx, const Request&)
{
    return Reply::ok({static_cast<uint8_t>(ctx.profile.pescaDevice ? 1 : 0)});
}

Reply commonModule(Context& ctx, const Request&)
{
    return Reply::ok({static_cast<uint8_t>(ctx.module.index == ctx.commonModule ? 1 : 0)});
}

// 0x00 bit 0x00 bit, bit one of 1, 2, 4, 8, 16 (basic, user accounts,
// network, alerts, operation).
Reply configWritten(Context& ctx, const Request& request)
{
    std::span<const uint8_t> d = request.data;
    const uint8_t bit = d[1];
    const bool single = bit != 0 && (bit & (bit - 1)) == 0 && bit <= 0x10;
    if (d[0] != 0 || d[2] != 0 || d[3] != bit || !single)
        return Reply::error(cc::kInvalidField);
    ctx.module.notices.push_back(bit);
    return Reply::ok();
}

}  // namespace

void registerPlatformCommands(CommandTables& tables, const Profile& profile)
{
    tables.bmc.add(kOem, 0x29, exactly(0), supportFlag(&Profile::sharedLanSupport));
    tables.bmc.add(kOem, 0x31, exactly(0), supportFlag(&Profile::sntpSupport));
    tables.bmc.add(kOem, 0x02, exactly(0), powerRestoreDelay);
    tables.bmc.addSelector(kOem, 0x2E, 0x04, exactly(4), standbyPowerSaving);
    if (profile.pesca)
        tables.bmc.add(kOemPesca, 0x40, exactly(0), pescaCheck);
    if (profile.modules == 2) {
        tables.bmc.add(kOemModule, 0x17, exactly(0), commonModule);
        tables.bmc.add(kOemModule, 0x1D, exactly(4), configWritten);
    }
}

}  // namespace sim
