// The configuration transfer (OEM netfn 0x3E):
//   0x35 read:  phase 0 start (section) -> handle; 1 prepare -> state
//               (0 ready, 2 failed, 1 still preparing); 2 read (offset, size)
//               -> last-chunk flag and the chunk, zero-padded; 3 end.
//   0x34 write: phase 0 start (section) -> handle; 1 write (offset, chunk);
//               2 end; 3 completion poll -> state (0 applied, 2 failed,
//               1 still applying), a 4-byte answer.
// One transfer at a time holds a section: a start for a held section answers
// 0x80. A written document is applied when the completion poll reports it;
// a document that cannot be stored as valid JSON leaves the stored one
// unchanged and the poll answers 2 (the client reports the write failed).
#include <algorithm>

#include "command_table.h"
#include "json_doc.h"

namespace sim {

namespace {

constexpr uint8_t kOem = 0x3E;
constexpr uint8_t kWriteCommand = 0x34;
constexpr uint8_t kReadCommand = 0x35;
constexpr uint8_t kStateDone = 0;
constexpr uint8_t kStateBusy = 1;
constexpr uint8_t kStateFailed = 2;
constexpr size_t kChunk = 16;
constexpr size_t kMaxDocument = 64 * 1024;
constexpr size_t kMaxTransfers = 32;

// Drops transfers nobody has touched for the time-out (a client that died).
void expire(Context& ctx)
{
    if (ctx.options.transferTimeoutMs == 0)
        return;
    auto& transfers = ctx.module.transfers;
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                   [&](const Transfer& t) {
                                       return ctx.nowMs > t.touchedMs &&
                                              ctx.nowMs - t.touchedMs >= ctx.options.transferTimeoutMs;
                                   }),
                    transfers.end());
}

Transfer* find(Context& ctx, uint8_t handle, bool write)
{
    for (Transfer& t : ctx.module.transfers) {
        if (t.handle == handle && t.write == write) {
            t.touchedMs = ctx.nowMs;
            return &t;
        }
    }
    return nullptr;
}

void close(Context& ctx, uint8_t handle)
{
    auto& transfers = ctx.module.transfers;
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                   [&](const Transfer& t) { return t.handle == handle; }),
                    transfers.end());
}

// The polls still to answer "busy", with a delay fault applied once.
bool stillBusy(Context& ctx, Transfer& t)
{
    if (ctx.fault && ctx.fault->action == Fault::Action::DelayPolls && !t.delayed) {
        t.delayed = true;
        t.pollsLeft += std::max(0, ctx.fault->delayPolls);
    }
    if (t.pollsLeft > 0) {
        --t.pollsLeft;
        return true;
    }
    return false;
}

bool failFault(Context& ctx)
{
    return ctx.fault && ctx.fault->action == Fault::Action::FailState;
}

Reply start(Context& ctx, const Request& request, bool write)
{
    const uint8_t section = request.data[1];
    ModuleState& m = ctx.module;
    if (!m.documents.count(section))
        return Reply::error(cc::kInvalidField);
    expire(ctx);
    for (const Transfer& t : m.transfers) {
        // An ended write only waits for its completion poll.
        if (t.section == section && !t.ended)
            return Reply::error(cc::kBusy);
    }
    if (m.transfers.size() >= kMaxTransfers) {
        // Ended writes hold no section any more; forget them first.
        m.transfers.erase(
            std::remove_if(m.transfers.begin(), m.transfers.end(), [](const Transfer& t) { return t.ended; }),
            m.transfers.end());
        if (m.transfers.size() >= kMaxTransfers)
            return Reply::error(cc::kBusy);
    }
    uint8_t handle = m.nextHandle;
    while (std::any_of(m.transfers.begin(), m.transfers.end(),
                       [&](const Transfer& t) { return t.handle == handle; }) ||
           handle == 0) {
        ++handle;
    }
    m.nextHandle = static_cast<uint8_t>(handle + 1);

    Transfer t;
    t.handle = handle;
    t.section = section;
    t.write = write;
    t.touchedMs = ctx.nowMs;
    if (write) {
        t.pollsLeft = ctx.options.applyPolls;
    } else {
        t.pollsLeft = ctx.options.preparePolls;
        t.text = m.documents[section];
    }
    m.transfers.push_back(std::move(t));
    return Reply::ok({handle});
}

// The transfer a request names in its byte after the phase; refreshed.
Transfer* named(Context& ctx, const Request& request, bool write)
{
    return find(ctx, request.data[1], write);
}

Reply unknownPhase(Context&, const Request&)
{
    return Reply::error(cc::kInvalidField);
}

Reply startRead(Context& ctx, const Request& request)
{
    return start(ctx, request, false);
}

Reply prepare(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, false);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    if (t->failed || failFault(ctx)) {
        t->failed = true;
        return Reply::ok({kStateFailed});
    }
    if (!t->ready && stillBusy(ctx, *t))
        return Reply::ok({kStateBusy});
    t->ready = true;
    return Reply::ok({kStateDone});
}

Reply readChunk(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, false);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    if (!t->ready)
        return Reply::error(cc::kNotInPresentState);
    const uint32_t offset = le32(request.data, 2);
    const uint8_t size = request.data[6];
    if (size == 0 || size > kChunk)
        return Reply::error(cc::kInvalidField);
    std::vector<uint8_t> data(1 + size, 0);
    for (size_t i = 0; i < size && offset + i < t->text.size(); ++i)
        data[1 + i] = static_cast<uint8_t>(t->text[offset + i]);
    data[0] = static_cast<uint64_t>(offset) + size >= t->text.size() ? 1 : 0;
    return Reply::ok(std::move(data));
}

Reply endRead(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, false);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    close(ctx, t->handle);
    return Reply::ok();
}

// Applies a completely written document: 0 stored, 2 refused. Only valid
// JSON is ever stored: a document that is no JSON object, holds a number
// the BMC cannot keep, or cannot be merged into what is stored (a stored
// document that is no longer strict JSON) leaves the stored one unchanged.
uint8_t apply(Context& ctx, const Transfer& t)
{
    json_object* written = json::parse(t.text);
    std::optional<std::string> merged;
    if (written != nullptr && json_object_is_type(written, json_type_object))
        merged = json::merge(ctx.module.documents[t.section], t.text, written);
    json_object_put(written);
    if (!merged)
        return kStateFailed;
    ctx.module.documents[t.section] = std::move(*merged);
    ctx.module.changedSections.insert(t.section);
    return kStateDone;
}

Reply startWrite(Context& ctx, const Request& request)
{
    return start(ctx, request, true);
}

Reply writeChunk(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, true);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    if (t->ended)
        return Reply::error(cc::kNotInPresentState);
    const uint32_t offset = le32(request.data, 2);
    std::span<const uint8_t> chunk = request.data.subspan(6);
    // Chunks come in order; one may be sent again, none may leave a gap.
    if (offset > t->text.size() || offset + chunk.size() > kMaxDocument)
        return Reply::error(cc::kInvalidField);
    if (t->text.size() < offset + chunk.size())
        t->text.resize(offset + chunk.size());
    std::copy(chunk.begin(), chunk.end(), t->text.begin() + offset);
    return Reply::ok();
}

// The end of a write: the BMC starts applying.
Reply endWrite(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, true);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    if (t->ended)
        return Reply::error(cc::kNotInPresentState);
    t->ended = true;
    return Reply::ok();
}

Reply completionPoll(Context& ctx, const Request& request)
{
    Transfer* t = named(ctx, request, true);
    if (t == nullptr)
        return Reply::error(cc::kInvalidField);
    if (!t->ended)
        return Reply::error(cc::kNotInPresentState);
    if (!t->finalState) {
        if (failFault(ctx)) {
            t->finalState = kStateFailed;
        } else if (stillBusy(ctx, *t)) {
            return Reply::ok({kStateBusy});
        } else {
            t->finalState = apply(ctx, *t);
            t->text.clear();
        }
    }
    return Reply::ok({*t->finalState});
}

}  // namespace

// Each phase (the first data byte) is registered with its length: the phase
// and the section or handle, then for a read the offset (4 bytes) and the
// chunk size, for a write the offset and a chunk of at most 16 bytes.
void registerTransferCommands(CommandTables& tables, const Profile&)
{
    CommandTable& bmc = tables.bmc;
    bmc.add(kOem, kReadCommand, atLeast(1), unknownPhase);
    bmc.addSelector(kOem, kReadCommand, 0, exactly(2), startRead);
    bmc.addSelector(kOem, kReadCommand, 1, exactly(2), prepare);
    bmc.addSelector(kOem, kReadCommand, 2, exactly(7), readChunk);
    bmc.addSelector(kOem, kReadCommand, 3, exactly(2), endRead);
    bmc.add(kOem, kWriteCommand, atLeast(1), unknownPhase);
    bmc.addSelector(kOem, kWriteCommand, 0, exactly(2), startWrite);
    bmc.addSelector(kOem, kWriteCommand, 1, between(6, 6 + kChunk), writeChunk);
    bmc.addSelector(kOem, kWriteCommand, 2, exactly(2), endWrite);
    bmc.addSelector(kOem, kWriteCommand, 3, exactly(2), completionPoll);
}

}  // namespace sim
