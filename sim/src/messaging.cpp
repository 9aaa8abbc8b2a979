// Messaging: Get/Clear Message Flags, Send Message bridging to the IPMB
// controller behind the BMC, Get Message, and the OEM message-queue commands
// (netfn 0x3C: 0x01 read, 0x02 clear).
#include <numeric>

#include "command_table.h"

namespace sim {

namespace {

constexpr uint8_t kApp = 0x06;
constexpr uint8_t kOemModule = 0x3C;
constexpr uint8_t kPrimaryIpmb = 0x00;
constexpr uint8_t kReceiveMessageAvailable = 0x01;
constexpr size_t kQueueLimit = 16;

uint8_t checksum(std::span<const uint8_t> bytes)
{
    unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    return static_cast<uint8_t>(-sum & 0xFF);
}

Reply getMessageFlags(Context& ctx, const Request&)
{
    uint8_t flags = ctx.module.receiveQueue.empty() ? 0 : kReceiveMessageAvailable;
    return Reply::ok({flags});
}

// Clearing bit 0 empties the receive message queue.
Reply clearMessageFlags(Context& ctx, const Request& request)
{
    if (request.data[0] & kReceiveMessageAvailable)
        ctx.module.receiveQueue.clear();
    return Reply::ok();
}

// Send Message: channel, then the IPMB request (responder address,
// netfn/LUN, checksum 1, requester address, sequence/LUN, command, data,
// checksum 2). The controller's response is queued for Get Message.
Reply sendMessage(Context& ctx, const Request& request)
{
    std::span<const uint8_t> d = request.data;
    const uint8_t channel = d[0] & 0x0F;
    std::span<const uint8_t> ipmb = d.subspan(1);
    if (checksum(ipmb.subspan(0, 2)) != ipmb[2])
        return Reply::error(cc::kInvalidField);
    std::span<const uint8_t> body = ipmb.subspan(3, ipmb.size() - 4);
    if (checksum(body) != ipmb.back())
        return Reply::error(cc::kInvalidField);

    // The primary IPMB and the Node Manager's channel exist; nobody answers
    // at another address (NAK).
    IpmbController* target = ctx.nodeManager;
    const bool controllerChannel = target != nullptr && channel == target->channel();
    if (channel != kPrimaryIpmb && !controllerChannel)
        return Reply::error(cc::kInvalidField);
    if (!controllerChannel || ipmb[0] != target->slaveAddress())
        return Reply::error(cc::kNakOnWrite);

    const uint8_t responderAddress = ipmb[0];
    const uint8_t innerNetfnLun = ipmb[1];
    const uint8_t requesterAddress = ipmb[3];
    const uint8_t sequenceLun = ipmb[4];
    std::vector<uint8_t> inner;
    inner.push_back(innerNetfnLun);
    inner.push_back(ipmb[5]);
    inner.insert(inner.end(), ipmb.begin() + 6, ipmb.end() - 1);
    std::vector<uint8_t> innerResponse = target->handle(ctx, inner);

    // Get Message data: channel, then the IPMB response from its netfn/LUN
    // byte on (the requester address is the BMC's own and not repeated).
    std::vector<uint8_t> message;
    message.push_back(channel);
    const uint8_t responseNetfnLun = static_cast<uint8_t>((innerResponse[0] & 0xFC) | (sequenceLun & 0x03));
    message.push_back(responseNetfnLun);
    const uint8_t header[2] = {requesterAddress, responseNetfnLun};
    message.push_back(checksum(header));
    const size_t bodyStart = message.size();
    message.push_back(responderAddress);
    message.push_back(static_cast<uint8_t>((sequenceLun & 0xFC) | (innerNetfnLun & 0x03)));
    message.insert(message.end(), innerResponse.begin() + 1, innerResponse.end());  // command, cc, data
    message.push_back(checksum(std::span<const uint8_t>(message).subspan(bodyStart)));

    if (ctx.module.receiveQueue.size() >= kQueueLimit)
        ctx.module.receiveQueue.pop_front();
    ctx.module.receiveQueue.push_back(std::move(message));
    return Reply::ok();
}

Reply getMessage(Context& ctx, const Request&)
{
    if (ctx.module.receiveQueue.empty())
        return Reply::error(cc::kBusy);
    std::vector<uint8_t> message = std::move(ctx.module.receiveQueue.front());
    ctx.module.receiveQueue.pop_front();
    return Reply::ok(std::move(message));
}

// OEM queue read (0xF0 0x01 q): the queue argument, then the oldest message
// as Get Message would give it (so byte 8 is its sequence/LUN byte); the
// message stays queued. 0x80 when none is queued.
Reply readQueue(Context& ctx, const Request& request)
{
    if (ctx.module.receiveQueue.empty())
        return Reply::error(cc::kBusy);
    std::vector<uint8_t> data{request.data[0]};
    const auto& message = ctx.module.receiveQueue.front();
    data.insert(data.end(), message.begin(), message.end());
    return Reply::ok(std::move(data));
}

// OEM queue clear (0xF0 0x02 q).
Reply clearQueue(Context& ctx, const Request&)
{
    ctx.module.receiveQueue.clear();
    return Reply::ok();
}

}  // namespace

void registerMessagingCommands(CommandTables& tables, const Profile&)
{
    tables.bmc.add(kApp, 0x30, exactly(1), clearMessageFlags);
    tables.bmc.add(kApp, 0x31, exactly(0), getMessageFlags);
    tables.bmc.add(kApp, 0x33, exactly(0), getMessage);
    // Channel, the IPMB header (responder, netfn/LUN, checksum), requester,
    // sequence/LUN, command, data, checksum.
    tables.bmc.add(kApp, 0x34, atLeast(8), sendMessage);
    tables.bmc.add(kOemModule, 0x01, exactly(1), readQueue);
    tables.bmc.add(kOemModule, 0x02, exactly(1), clearQueue);
}

}  // namespace sim
