// Configuration parameter groups with a "set in progress" parameter 0: PEF
// configuration parameters (0 set in progress, 1 PEF control, 11 number of
// alert strings, 13 alert strings) and System Boot Options (0 set in
// progress, 3 boot flag valid bit clearing, 5 boot flags).
#include "maintenance.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kSensorEvent = 0x04;
constexpr uint8_t kChassis = 0x00;
constexpr uint8_t kCcNotSupported = 0x80;       // parameter not supported
constexpr uint8_t kCcSetInProgressHeld = 0x81;  // set in progress while not set complete
constexpr uint8_t kPefRevision = 0x11;
constexpr uint8_t kBootOptionsVersion = 0x01;
constexpr uint8_t kRevisionOnly = 0x80;  // Get PEF: first data byte bit 7
constexpr uint8_t kParameterMask = 0x7F;
constexpr uint8_t kNumberOfAlertStrings = 11;  // read-only
constexpr uint8_t kAlertStrings = 13;

// Writes parameter 0 for the system interface: 0 set complete, 1 set in
// progress, 2 commit write.
Reply writeSetInProgress(SetInProgress& flag, uint8_t value, uint64_t nowMs)
{
    switch (value & 0x03) {
    case 0x00:
        if (flag.systemInterface != 0 && flag.hold.holds(flag.systemInterface, nowMs)) {
            flag.hold.release(flag.systemInterface);
            ++flag.releases;
        } else {
            // Set complete from a client that does not hold it ends the
            // other's too, as on a BMC that cannot tell its clients apart.
            flag.hold.cancel();
        }
        flag.systemInterface = 0;
        return Reply::ok();
    case 0x01: {
        const std::optional<uint16_t> id = flag.hold.take(nowMs);
        if (!id)
            return Reply::error(kCcSetInProgressHeld);
        flag.systemInterface = *id;
        ++flag.takes;
        return Reply::ok();
    }
    case 0x02:
        return Reply::ok();
    default:
        return Reply::error(cc::kInvalidField);
    }
}

uint8_t readSetInProgress(SetInProgress& flag, uint64_t nowMs)
{
    return flag.held(nowMs) ? 0x01 : 0x00;
}

// Get PEF Configuration Parameters: parameter, set selector, block selector.
Reply getPef(Context& ctx, const Request& request)
{
    PefState& pef = ctx.module.ext<PefState>();
    const uint8_t parameter = request.data[0] & kParameterMask;
    if (parameter != 0 && parameter != 1 && parameter != kNumberOfAlertStrings && parameter != kAlertStrings)
        return Reply::error(kCcNotSupported);
    if (request.data[0] & kRevisionOnly)
        return Reply::ok({kPefRevision});
    switch (parameter) {
    case 0:
        return Reply::ok({kPefRevision, readSetInProgress(pef.setInProgress, ctx.nowMs)});
    case 1:
        return Reply::ok({kPefRevision, pef.control});
    case kNumberOfAlertStrings:
        return Reply::ok({kPefRevision, PefState::kAlertStrings});
    default: {
        // String selector, block selector, then the block's 16 bytes.
        const uint8_t selector = request.data[1] & kParameterMask;
        const uint8_t block = request.data[2];
        if (selector > PefState::kAlertStrings || block == 0 || block > PefState::kAlertStringBlocks)
            return Reply::error(cc::kInvalidField);
        const auto& text = pef.alertStrings[selector];
        const auto from = text.begin() + (block - 1) * PefState::kAlertStringBlockSize;
        std::vector<uint8_t> data{kPefRevision, selector, block};
        data.insert(data.end(), from, from + PefState::kAlertStringBlockSize);
        return Reply::ok(std::move(data));
    }
    }
}

Reply setPefSetInProgress(Context& ctx, const Request& request)
{
    return writeSetInProgress(ctx.module.ext<PefState>().setInProgress, request.data[1], ctx.nowMs);
}

Reply setPefControl(Context& ctx, const Request& request)
{
    ctx.module.ext<PefState>().control = request.data[1];
    return Reply::ok();
}

// Set alert strings: string selector, block selector (1-based), then up to
// 16 bytes of the block; a shorter block is padded with NULs.
Reply setPefAlertString(Context& ctx, const Request& request)
{
    PefState& pef = ctx.module.ext<PefState>();
    const uint8_t selector = request.data[1] & kParameterMask;
    const uint8_t block = request.data[2];
    if (selector > PefState::kAlertStrings || block == 0 || block > PefState::kAlertStringBlocks)
        return Reply::error(cc::kInvalidField);
    const std::span<const uint8_t> bytes = request.data.subspan(3);
    const auto at = pef.alertStrings[selector].begin() + (block - 1) * PefState::kAlertStringBlockSize;
    std::fill(at, at + PefState::kAlertStringBlockSize, 0);
    std::copy(bytes.begin(), bytes.end(), at);
    ++pef.alertStringWrites;
    return Reply::ok();
}

// Get System Boot Options: parameter, set selector, block selector.
Reply getBootOptions(Context& ctx, const Request& request)
{
    BootOptionsState& boot = ctx.module.ext<BootOptionsState>();
    const uint8_t parameter = request.data[0] & kParameterMask;
    std::vector<uint8_t> data{kBootOptionsVersion, parameter};
    switch (parameter) {
    case 0:
        data.push_back(readSetInProgress(boot.setInProgress, ctx.nowMs));
        break;
    case 3:
        data.push_back(boot.validBitClearing);
        break;
    case 5:
        data.insert(data.end(), boot.flags.begin(), boot.flags.end());
        break;
    default:
        return Reply::error(kCcNotSupported);
    }
    return Reply::ok(std::move(data));
}

Reply setBootSetInProgress(Context& ctx, const Request& request)
{
    return writeSetInProgress(ctx.module.ext<BootOptionsState>().setInProgress, request.data[1], ctx.nowMs);
}

Reply setBootValidBitClearing(Context& ctx, const Request& request)
{
    ctx.module.ext<BootOptionsState>().validBitClearing = request.data[1];
    return Reply::ok();
}

Reply setBootFlags(Context& ctx, const Request& request)
{
    auto& flags = ctx.module.ext<BootOptionsState>().flags;
    std::copy(request.data.begin() + 1, request.data.end(), flags.begin());
    return Reply::ok();
}

Reply notSupported(Context&, const Request&)
{
    return Reply::error(kCcNotSupported);
}

}  // namespace

std::string PefState::alertString(uint8_t selector) const
{
    if (selector > kAlertStrings)
        return {};
    const AlertString& bytes = alertStrings[selector];
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

void SetInProgress::holdByOther(uint64_t nowMs, uint64_t timeoutMs)
{
    hold = ExchangeHold(ExchangeHold::Kind::Lock, timeoutMs);
    hold.take(nowMs);
    systemInterface = 0;
}

void registerParameterCommands(CommandTables& tables, const Profile&)
{
    // Parameter, set selector, block selector.
    tables.bmc.add(kSensorEvent, 0x13, exactly(3), getPef);
    // Parameter, then its data.
    tables.bmc.add(kSensorEvent, 0x12, atLeast(1), notSupported);
    tables.bmc.addSelector(kSensorEvent, 0x12, 0, exactly(2), setPefSetInProgress);
    tables.bmc.addSelector(kSensorEvent, 0x12, 1, exactly(2), setPefControl);
    // String selector, block selector, 1 to 16 bytes of the block.
    tables.bmc.addSelector(kSensorEvent, 0x12, kAlertStrings, between(4, 3 + PefState::kAlertStringBlockSize),
                           setPefAlertString);

    tables.bmc.add(kChassis, 0x09, exactly(3), getBootOptions);
    tables.bmc.add(kChassis, 0x08, atLeast(1), notSupported);
    tables.bmc.addSelector(kChassis, 0x08, 0, exactly(2), setBootSetInProgress);
    tables.bmc.addSelector(kChassis, 0x08, 3, exactly(2), setBootValidBitClearing);
    tables.bmc.addSelector(kChassis, 0x08, 5, exactly(6), setBootFlags);
}

}  // namespace sim
