// Restarting the BMC (Warm Reset, the Pesca reset request), returning its
// configuration to defaults, and the agent-address NVRAM.
#include "maintenance.h"

#include <algorithm>

#include "alert_tests.h"
#include "documents/documents.h"

namespace sim {

namespace {

constexpr uint8_t kApp = 0x06;
constexpr uint8_t kOemPesca = 0x36;
constexpr uint8_t kOem = 0x3E;
constexpr uint8_t kOemNvram = 0x30;
constexpr uint8_t kNvramMaxCount = 64;  // bytes per NVRAM request

Reply warmReset(Context& ctx, const Request&)
{
    restartModule(ctx);
    return Reply::ok();
}

// 0x36/0x37 [0x00, 0x00, 0x07]: the Pesca BMC's reset request.
Reply pescaReset(Context& ctx, const Request& request)
{
    const std::span<const uint8_t> d = request.data;
    if (d[0] != 0x00 || d[1] != 0x00 || d[2] != 0x07)
        return Reply::error(cc::kInvalidField);
    restartModule(ctx);
    return Reply::ok();
}

// 0x3E/0x05 "VYR" 0x01 0x02: every section back to its default document,
// then a restart.
Reply clearConfiguration(Context& ctx, const Request& request)
{
    const std::span<const uint8_t> d = request.data;
    if (d[0] != 'V' || d[1] != 'Y' || d[2] != 'R' || d[3] != 0x01 || d[4] != 0x02)
        return Reply::error(cc::kInvalidField);
    ModuleState& m = ctx.module;
    for (const auto& [section, text] : m.documents)
        m.changedSections.insert(section);
    m.documents = documents::defaults(ctx.profile, m.index);
    for (const auto& [section, text] : m.documents)
        m.changedSections.insert(section);
    restartModule(ctx);
    return Reply::ok();
}

// Read: offset (LS first), count; answers the count and the bytes.
Reply nvramRead(Context& ctx, const Request& request)
{
    const uint16_t offset = le16(request.data, 0);
    const uint8_t count = request.data[2];
    if (count == 0 || count > kNvramMaxCount)
        return Reply::error(cc::kInvalidField);
    if (offset + count > AgentNvram::kSize)
        return Reply::error(cc::kOutOfRange);
    const auto& nvram = ctx.module.ext<AgentNvram>().bytes;
    std::vector<uint8_t> data{count};
    data.insert(data.end(), nvram.begin() + offset, nvram.begin() + offset + count);
    return Reply::ok(std::move(data));
}

// Write: offset (LS first), then the bytes.
Reply nvramWrite(Context& ctx, const Request& request)
{
    const uint16_t offset = le16(request.data, 0);
    const std::span<const uint8_t> bytes = request.data.subspan(2);
    if (offset + bytes.size() > AgentNvram::kSize)
        return Reply::error(cc::kOutOfRange);
    AgentNvram& nvram = ctx.module.ext<AgentNvram>();
    std::copy(bytes.begin(), bytes.end(), nvram.bytes.begin() + offset);
    ++nvram.writes;
    return Reply::ok();
}

}  // namespace

void restartModule(Context& ctx)
{
    ModuleState& m = ctx.module;
    const uint64_t downtime = ctx.options.restartMs;
    m.offlineUntilMs = downtime > UINT64_MAX - ctx.nowMs ? UINT64_MAX : ctx.nowMs + downtime;
    m.transfers.clear();
    m.sdrReservation.cancel();
    m.receiveQueue.clear();
    m.ext<SelState>().reservation.cancel();
    for (SetInProgress* flag : {&m.ext<PefState>().setInProgress, &m.ext<BootOptionsState>().setInProgress}) {
        flag->hold.cancel();
        flag->systemInterface = 0;
    }
    // The volatile alert string and the test alerts on their way are lost.
    m.ext<PefState>().alertStrings[0].fill(0);
    m.ext<AlertTests>().abort();
}

void registerMaintenanceCommands(CommandTables& tables, const Profile& profile)
{
    tables.bmc.add(kApp, 0x03, exactly(0), warmReset);
    if (profile.pesca)
        tables.bmc.add(kOemPesca, 0x37, exactly(3), pescaReset);
    tables.bmc.add(kOem, 0x05, exactly(5), clearConfiguration);
    tables.bmc.add(kOemNvram, 0xEC, exactly(3), nvramRead);
    tables.bmc.add(kOemNvram, 0xEB, between(3, 2 + kNvramMaxCount), nvramWrite);
}

}  // namespace sim
