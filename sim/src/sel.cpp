// The event log (SEL): its information, reservations and the erasure that
// Clear SEL starts and reports on.
#include "maintenance.h"

namespace sim {

namespace {

constexpr uint8_t kStorage = 0x0A;
constexpr uint8_t kActionInitiate = 0xAA;
constexpr uint8_t kActionStatus = 0x00;
constexpr uint8_t kInProgress = 0x00;
constexpr uint8_t kCompleted = 0x01;
constexpr uint16_t kSelCapacity = 512;  // entries

// The erasure ends: the log is empty.
void finishErasure(SelState& sel)
{
    sel.entries.clear();
    sel.erasure.reset();
    ++sel.erasures;
}

// Get SEL Info: version, entries, free space, two time stamps, operations.
Reply selInfo(Context& ctx, const Request&)
{
    const SelState& sel = ctx.module.ext<SelState>();
    std::vector<uint8_t> data{0x51};
    putLe16(data, static_cast<uint16_t>(sel.entries.size()));
    putLe16(data, static_cast<uint16_t>((kSelCapacity - sel.entries.size()) * 16));
    data.insert(data.end(), 8, 0x00);  // most recent addition and erase
    data.push_back(0x02);              // reserve supported
    return Reply::ok(std::move(data));
}

// Each reservation cancels the one before it; another SEL user may reserve
// right after (interleavedReservations).
Reply reserve(Context& ctx, const Request&)
{
    SelState& sel = ctx.module.ext<SelState>();
    std::vector<uint8_t> data;
    putLe16(data, *sel.reservation.take(ctx.nowMs));
    if (sel.interleavedReservations > 0) {
        --sel.interleavedReservations;
        sel.reservation.take(ctx.nowMs);
    }
    return Reply::ok(std::move(data));
}

// Clear SEL: reservation ID, 'C', 'L', 'R', action (0xAA start the erasure,
// 0x00 its status). Answers the erasure progress: 0x00 in progress, 0x01
// completed.
Reply clear(Context& ctx, const Request& request)
{
    SelState& sel = ctx.module.ext<SelState>();
    const std::span<const uint8_t> d = request.data;
    if (!sel.reservation.holds(le16(d, 0), ctx.nowMs))
        return Reply::error(cc::kReservationCancelled);
    if (d[2] != 'C' || d[3] != 'L' || d[4] != 'R')
        return Reply::error(cc::kInvalidField);
    if (d[5] == kActionInitiate) {
        sel.erasure = ctx.options.selErasePolls;
        if (*sel.erasure == 0)
            finishErasure(sel);
    } else if (d[5] == kActionStatus) {
        if (sel.erasure && *sel.erasure == 0)
            finishErasure(sel);
        else if (sel.erasure && *sel.erasure > 0)
            --*sel.erasure;
    } else {
        return Reply::error(cc::kInvalidField);
    }
    return Reply::ok({sel.erasure ? kInProgress : kCompleted});
}

}  // namespace

SelState::SelState()
{
    // A few entries from the last start, so that an erasure shows.
    for (uint8_t id = 1; id <= 3; ++id) {
        Entry entry{};
        entry[0] = id;
        entry[2] = 0x02;  // system event record
        entries.push_back(entry);
    }
}

void registerSelCommands(CommandTables& tables, const Profile&)
{
    tables.bmc.add(kStorage, 0x40, exactly(0), selInfo);
    tables.bmc.add(kStorage, 0x42, exactly(0), reserve);
    tables.bmc.add(kStorage, 0x47, exactly(6), clear);
}

}  // namespace sim
