// The command table and the dispatcher of the simulated BMC.
#include "command_table.h"

#include "host/ipmi_endpoint.h"

namespace sim {

// Assigning into the map replaces any entry already registered for this netfn and command, so a
// later registration of the same pair wins over an earlier one.
void CommandTable::add(uint8_t netfn, uint8_t command, DataLength length, Handler handler)
{
    plain_[{netfn, command}] = Entry{length, std::move(handler)};
}

// Overwrites like add; the key also holds the selector, so one command can carry several selector
// handlers side by side with a plain one.
void CommandTable::addSelector(uint8_t netfn, uint8_t command, uint8_t selector, DataLength length,
                               Handler handler)
{
    selected_[{netfn, command, selector}] = Entry{length, std::move(handler)};
}

const CommandTable::Entry* CommandTable::find(uint8_t netfn, uint8_t command,
                                              std::span<const uint8_t> data) const
{
    // A selector entry can match only when the request has at least one data byte; empty data goes
    // straight to the plain lookup. Example: data [0x04] for a command with a selector 0x04 entry
    // picks that entry, and data [0x05] falls back to the plain handler, or nullptr if there is
    // none.
    if (!data.empty()) {
        auto it = selected_.find({netfn, command, data[0]});
        if (it != selected_.end())
            return &it->second;
    }
    auto it = plain_.find({netfn, command});
    return it == plain_.end() ? nullptr : &it->second;
}

namespace {

// The length limits are checked before the handler runs, which lets handlers index their fixed
// fields directly. Only FieldPastRequest, thrown by le16/le32, is turned into a completion code;
// any other exception leaves this function.
Reply run(const CommandTable::Entry& entry, Context& ctx, const Request& request)
{
    if (request.data.size() < entry.length.min)
        return Reply::error(cc::kLengthInvalid);
    if (request.data.size() > entry.length.max)
        return Reply::error(cc::kLengthExceeded);
    try {
        return entry.handler(ctx, request);
    } catch (const FieldPastRequest&) {
        return Reply::error(cc::kLengthInvalid);
    }
}

}  // namespace

std::vector<uint8_t> dispatch(const CommandTable& table, Context& ctx, uint32_t code,
                              std::span<const uint8_t> request)
{
    // The caller guarantees at least the netfn/LUN byte and the command.
    Request parsed;
    parsed.code = code;
    // The first byte packs the netfn into the high six bits and the LUN into the low two, e.g.
    // 0xB8 gives netfn 0x2E and LUN 0.
    parsed.netfn = static_cast<uint8_t>(request[0] >> 2);
    parsed.lun = static_cast<uint8_t>(request[0] & 0x03);
    parsed.command = request[1];
    parsed.bytes = request;
    parsed.data = request.subspan(2);

    // An odd netfn is never looked up, so such requests always answer 0xC1.
    const CommandTable::Entry* entry =
        (parsed.netfn & 1) ? nullptr : table.find(parsed.netfn, parsed.command, parsed.data);
    const Reply reply = entry ? run(*entry, ctx, parsed) : Reply::error(cc::kInvalidCommand);
    std::vector<uint8_t> response;
    response.reserve(3 + reply.data.size());
    // The response repeats the request's netfn/LUN byte and command unchanged; only the completion
    // code and data come from the reply.
    response.push_back(request[0]);
    response.push_back(request[1]);
    response.push_back(reply.completionCode);
    response.insert(response.end(), reply.data.begin(), reply.data.end());
    // An overlong reply loses its trailing data bytes, and the completion code is kept.
    if (response.size() > host::kIpmiMaxResponse)
        response.resize(host::kIpmiMaxResponse);
    return response;
}

}  // namespace sim
