// The battery controller's commands (OEM netfn 0x3E, commands 0xAA-0xAD),
// answered by the BMC:
//   0xAA 0x00 selector  one item of controller or pack information
//   0xAB 7 bytes        write the controller configuration
//   0xAC                read the controller configuration
//   0xAD                the two approximate run times (minutes)
// Only the standard profiles carry a battery controller with two packs.
#include "battery.h"

#include "command_table.h"

namespace sim {

BatteryState::BatteryState()
{
    // Shutdown on power loss enabled, boot after recovery disabled; 30 s
    // shutdown delay, 300 s battery off delay, 600 s boot timeout.
    config = {0x01, 30, 0x2C, 0x01, 0x00, 0x58, 0x02};
    // Selector 0x19 answers these five words in order 0, 1, 2, then a zero word, then 3 and 4.
    power = {0x0320, 0xFFFF, 0x0280, 1500, 1200};
    ratedCapacity = 2600;
    texts = {{0x10, "VYRPOWER"}, {0x11, "BCU-2000"}, {0x12, "LI-ION"}};
    runTimeMinutes = {125, 0xFFFF};
    for (size_t i = 0; i < packs.size(); ++i) {
        BatteryPackModel& pack = packs[i];
        pack.capacity = 2500;
        pack.chargePercent = i == 0 ? 100 : 80;
        pack.status2 = i == 0 ? 0x04 : 0x01;
        pack.voltage = 12600;
        pack.current = i == 0 ? 0 : 350;
        pack.serial = static_cast<uint16_t>(1201 + i);
        // The date is packed as the year since 1980 in bits 15-9, the month in bits 8-5 and the
        // day in bits 4-0: 44<<9 | 3<<5 | 15 = 0x586F.
        pack.date = static_cast<uint16_t>(((2024 - 1980) << 9) | (3 << 5) | 15);
        // Selectors that packItem's switch does not handle are looked up here, numbers first.
        pack.numbers = {{0x5B, 2600}, {0x5E, 42}, {0x62, 8760}, {0x63, 12}};
        pack.texts = {{0x5F, "VYRPOWER"}, {0x60, "BP-26"}, {0x61, "LI-ION"}};
    }
}

namespace {

constexpr uint8_t kNetfnOem = 0x3E;
// Pack 2 selectors are pack 1's plus 0x14, i.e. 0x65 to 0x77; for example 0x6C is read as 0x58,
// the capacity of pack 2.
constexpr uint8_t kPack2Offset = 0x14;
constexpr uint8_t kNotAvailable = 0xCE;

BatteryState& state(Context& ctx)
{
    return ctx.module.ext<BatteryState>();
}

// Always exactly 8 bytes: longer text is cut, and shorter text such as "LI-ION" is padded with two
// spaces.
void putText8(std::vector<uint8_t>& out, const std::string& text)
{
    for (size_t i = 0; i < 8; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : static_cast<uint8_t>(' '));
    }
}

// The low word goes first, so the whole value is little-endian: 12600 (0x3138) gives 38 31 00 00.
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    putLe16(out, static_cast<uint16_t>(value & 0xFFFF));
    putLe16(out, static_cast<uint16_t>(value >> 16));
}

// One item of pack information; pack 1 selectors.
Reply packItem(const BatteryPackModel& pack, uint8_t selector)
{
    // A disconnected pack answers 0xCE for every selector, even unknown ones.
    if (!pack.connected)
        return Reply::error(kNotAvailable);
    // Each successful item begins with a 0x00 byte ahead of its value.
    std::vector<uint8_t> out = {0x00};
    switch (selector) {
    case 0x51:
        out.push_back(pack.status1);
        out.push_back(pack.status2);
        break;
    case 0x56:
        put32(out, pack.voltage);
        break;
    case 0x57:
        put32(out, static_cast<uint32_t>(pack.current));
        break;
    case 0x58:
        putLe16(out, pack.capacity);
        break;
    case 0x59:
        putLe16(out, pack.chargePercent);
        break;
    case 0x5C:
        putLe16(out, pack.serial);
        break;
    case 0x5D:
        putLe16(out, pack.date);
        break;
    default:
        // A selector listed both as a number and as a text answers the number.
        if (auto number = pack.numbers.find(selector); number != pack.numbers.end()) {
            putLe16(out, number->second);
        } else if (auto text = pack.texts.find(selector); text != pack.texts.end()) {
            putText8(out, text->second);
        } else {
            return Reply::error(cc::kOutOfRange);
        }
    }
    return Reply::ok(std::move(out));
}

Reply information(Context& ctx, const Request& request)
{
    if (request.data[0] != 0x00)
        return Reply::error(cc::kInvalidField);
    BatteryState& battery = state(ctx);
    const uint8_t selector = request.data[1];
    // An injected completion code wins over everything else for its selector, even for selectors
    // that are unknown or marked not available.
    if (auto fail = battery.failSelector.find(selector); fail != battery.failSelector.end()) {
        return Reply::error(fail->second);
    }
    if (battery.notAvailable.count(selector) != 0)
        return Reply::error(kNotAvailable);

    std::vector<uint8_t> out = {0x00};
    switch (selector) {
    case 0x00:
        out.push_back(battery.firmware[0]);
        out.push_back(battery.firmware[1]);
        return Reply::ok(std::move(out));
    case 0x0C:
        putLe16(out, battery.ratedCapacity);
        return Reply::ok(std::move(out));
    case 0x10:
    case 0x11:
    case 0x12:
        putText8(out, battery.texts[selector]);
        return Reply::ok(std::move(out));
    case 0x19:
        putLe16(out, battery.power[0]);
        putLe16(out, battery.power[1]);
        putLe16(out, battery.power[2]);
        // The fourth word is always zero, so power[3] and power[4] come out as words 5 and 6.
        putLe16(out, 0);
        putLe16(out, battery.power[3]);
        putLe16(out, battery.power[4]);
        return Reply::ok(std::move(out));
    case 0x50: {
        const uint8_t bits = static_cast<uint8_t>((battery.packs[0].connected ? 0x01 : 0x00) |
                                                  (battery.packs[1].connected ? 0x02 : 0x00));
        // Bit 0 reports pack 1 and bit 1 reports pack 2; unlike the other items, this one has no
        // leading 0x00.
        return Reply::ok({bits});
    }
    default:
        break;
    }
    if (selector >= 0x51 && selector <= 0x63)
        return packItem(battery.packs[0], selector);
    // Selector 0x64 lies between the two pack ranges and answers out of range.
    if (selector >= 0x51 + kPack2Offset && selector <= 0x63 + kPack2Offset) {
        return packItem(battery.packs[1], static_cast<uint8_t>(selector - kPack2Offset));
    }
    return Reply::error(cc::kOutOfRange);
}

Reply setConfiguration(Context& ctx, const Request& request)
{
    // Only bits 0-1 may be set in byte 0, and byte 4 must be zero; a refused write leaves the
    // stored configuration unchanged.
    if ((request.data[0] & ~0x03) != 0 || request.data[4] != 0)
        return Reply::error(cc::kInvalidField);
    BatteryState& battery = state(ctx);
    // The registration admits exactly 7 bytes, and each one replaces the matching byte of config.
    std::copy(request.data.begin(), request.data.end(), battery.config.begin());
    ++battery.configWrites;
    return Reply::ok();
}

Reply getConfiguration(Context& ctx, const Request&)
{
    const auto& config = state(ctx).config;
    return Reply::ok(std::vector<uint8_t>(config.begin(), config.end()));
}

Reply runTimes(Context& ctx, const Request&)
{
    std::vector<uint8_t> out;
    putLe16(out, state(ctx).runTimeMinutes[0]);
    putLe16(out, state(ctx).runTimeMinutes[1]);
    return Reply::ok(std::move(out));
}

bool hasBattery(const Profile& profile)
{
    // Only these two profile names register the four battery commands.
    return profile.name == "standard" || profile.name == "standard2";
}

}  // namespace

void registerBatteryCommands(CommandTables& tables, const Profile& profile)
{
    if (!hasBattery(profile))
        return;
    tables.bmc.add(kNetfnOem, 0xAA, exactly(2), information);
    tables.bmc.add(kNetfnOem, 0xAB, exactly(7), setConfiguration);
    tables.bmc.add(kNetfnOem, 0xAC, exactly(0), getConfiguration);
    tables.bmc.add(kNetfnOem, 0xAD, exactly(0), runTimes);
}

}  // namespace sim
