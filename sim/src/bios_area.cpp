// The BIOS settings area (OEM netfn 0x3E: 0x22 read one byte, 0x21 write one
// byte of block 1), on the profiles whose main menu offers the BIOS settings.
#include "bios_area.h"

namespace sim {

namespace {
constexpr uint8_t kNetFnOem = 0x3E;
constexpr uint8_t kCmdWrite = 0x21;
constexpr uint8_t kCmdRead = 0x22;
}  // namespace

BiosArea::BiosArea()
{
    for (auto& block : blocks) {
        block.fill(0);
        block[0] = 0x5A;  // signature
        block[2] = 0x01;  // block valid
        block[4] = 0x03;  // serial port A: enabled, 3F8h, IRQ 4 off
        block[5] = 0x07;  // serial port B: enabled, 2F8h
        block[6] = 0x00;  // console redirection disabled
        block[7] = 0x58;  // 8 data bits, no parity, 1 stop bit
        block[8] = 0x00;
        block[9] = 0x05;  // pause on POST error, command-line setup
        block[10] = 0x00;
    }
}

void BiosArea::holdByOtherWriter(uint64_t nowMs, uint64_t durationMs)
{
    blocks[kLockBlock][kFlagsOffset] |= kInProgress;
    otherReleasesAtMs_ = durationMs == 0 ? 0 : nowMs + durationMs;
}

void BiosArea::settle(uint64_t nowMs)
{
    if (otherReleasesAtMs_ == 0 || nowMs < otherReleasesAtMs_)
        return;
    uint8_t& flags = blocks[kLockBlock][kFlagsOffset];
    flags = static_cast<uint8_t>((flags & ~kInProgress) | kChanged);
    otherReleasesAtMs_ = 0;
}

void registerBiosAreaCommands(CommandTables& tables, const Profile& profile)
{
    if (profile.kind != 1 && profile.kind != 2 && profile.kind != 5) {
        return;
    }
    // Block, offset, count (always 1).
    tables.bmc.add(kNetFnOem, kCmdRead, exactly(3), [](Context& ctx, const Request& request) {
        const uint8_t block = request.data[0];
        const uint8_t offset = request.data[1];
        if (block >= BiosArea::kBlocks || offset >= BiosArea::kSize || request.data[2] != 1) {
            return Reply::error(cc::kInvalidField);
        }
        auto& area = ctx.module.ext<BiosArea>();
        area.settle(ctx.nowMs);
        return Reply::ok({0x01, area.blocks[block][offset]});
    });
    // Block, offset, value.
    tables.bmc.add(kNetFnOem, kCmdWrite, exactly(3), [](Context& ctx, const Request& request) {
        const uint8_t block = request.data[0];
        const uint8_t offset = request.data[1];
        if (block != 1 || offset >= BiosArea::kSize) {
            return Reply::error(cc::kInvalidField);
        }
        auto& area = ctx.module.ext<BiosArea>();
        area.settle(ctx.nowMs);
        area.blocks[block][offset] = request.data[2];
        ++area.writes;
        return Reply::ok();
    });
}

}  // namespace sim
