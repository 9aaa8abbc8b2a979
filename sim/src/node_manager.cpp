// The Node Manager controller behind the BMC, reached over IPMB with Send
// Message and answered with Get Message. Its commands are registered in
// tables.nodeManager; a command nobody registered answers 0xC1.
//
// It keeps four power policies of domain 0 (node_manager.h), answers their
// capabilities per trigger type and keeps statistics. The BMC's own answers
// about power (management engine health, reference power consumption, CPU
// core counts) are registered here too, in tables.bmc.
#include "node_manager.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "command_table.h"

namespace sim {

NodeManagerState::NodeManagerState()
{
    // Disabled policies with plausible values, as a server leaves the factory.
    policies[1] = NmPolicy{false, 0x50, 0x01, 400, 10000, 0, 60};
    policies[2] = NmPolicy{false, 0x30, 0x01, 350, 10000, 0, 60};
    policies[3] = NmPolicy{false, 0x14, 0x00, 0x00, 0, 0, 60};
    policies[4] = NmPolicy{false, 0x52, 0x00, 200, 6000, 100, 60};
    capabilities[trigger::kPowerLimit] = NmCapabilities{500, 100, 1000, 600000, 1, 3600};
    capabilities[trigger::kMissingReading] = NmCapabilities{500, 150, 6000, 600000, 1, 1800};
    capabilities[trigger::kBootTime] = NmCapabilities{0, 0, 0, 0, 1, 600};
    statistics[0x01] = NmStatistics{220, 150, 310, 230};
    statistics[0x1D] = NmStatistics{5, 0, 40, 8};
    statistics[0x1E] = NmStatistics{2, 0, 25, 3};
    // Reference power: flags in byte 2, upper 6-7, value 3 8-9, value 2
    // 10-11, lower 12-13, byte 14 bit 0 "safe power capping not used".
    referenceData = {0x0D, 0x01, 0x01, 0x00, 0x00, 0x00, 0xC2, 0x01,  // 450 W
                     0x7C, 0x01,                                      // 380 W
                     0x2C, 0x01,                                      // 300 W
                     0x96, 0x00,                                      // 150 W
                     0x00};
}

namespace {

constexpr uint8_t kNodeManagerAddress = 0x2C;
constexpr uint8_t kNodeManagerChannel = 0x06;
constexpr uint8_t kNetfnNodeManager = 0x2E;
constexpr uint8_t kNetfnOem = 0x3E;
constexpr uint8_t kIntelId[3] = {0x57, 0x01, 0x00};

class NodeManager final : public IpmbController {
public:
    explicit NodeManager(const CommandTable& table) : table_(table) {}
    uint8_t slaveAddress() const override { return kNodeManagerAddress; }
    uint8_t channel() const override { return kNodeManagerChannel; }

    std::vector<uint8_t> handle(Context& ctx, std::span<const uint8_t> request) override
    {
        std::vector<uint8_t> response = dispatch(table_, ctx, 0, request);
        // A responder answers with the response network function (netfn + 1).
        response[0] = static_cast<uint8_t>((((request[0] >> 2) | 1) << 2) | (request[0] & 0x03));
        return response;
    }

private:
    const CommandTable& table_;
};

NodeManagerState& state(Context& ctx)
{
    return ctx.module.ext<NodeManagerState>();
}

bool bootTimeSupported(Context& ctx)
{
    // The Brevon family's management engine has no boot-time policies.
    return state(ctx).bootTimeSupported.value_or(ctx.profile.name != "brevon");
}

const NmCapabilities* capabilitiesOf(Context& ctx, uint8_t triggerType)
{
    if (triggerType == trigger::kBootTime && !bootTimeSupported(ctx))
        return nullptr;
    auto& caps = state(ctx).capabilities;
    auto found = caps.find(triggerType);
    return found == caps.end() ? nullptr : &found->second;
}

// Node Manager OEM data starts with the manufacturer ID.
bool fromIntel(const Request& request)
{
    return std::equal(std::begin(kIntelId), std::end(kIntelId), request.data.begin());
}

Reply answer(std::vector<uint8_t> data = {})
{
    std::vector<uint8_t> out(std::begin(kIntelId), std::end(kIntelId));
    out.insert(out.end(), data.begin(), data.end());
    return Reply::ok(std::move(out));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    putLe16(out, static_cast<uint16_t>(value & 0xFFFF));
    putLe16(out, static_cast<uint16_t>(value >> 16));
}

// A Node Manager OEM command taking the manufacturer ID and `Size` bytes of
// its own: a failure injected by a test and the manufacturer ID first.
template <size_t Size, class Fn> void addNmCommand(CommandTable& table, uint8_t command, Fn fn)
{
    table.add(kNetfnNodeManager, command, exactly(3 + Size),
              [command, fn](Context& ctx, const Request& request) {
                  auto& failures = state(ctx).failCommand;
                  if (auto fail = failures.find(command); fail != failures.end()) {
                      return Reply::error(fail->second);
                  }
                  if (!fromIntel(request))
                      return Reply::error(cc::kInvalidField);
                  return fn(ctx, request.data.subspan(3));
              });
}

// Get Device ID of the Node Manager (management engine firmware).
Reply nmGetDeviceId(Context& ctx, const Request&)
{
    return Reply::ok({
        0x50,                           // device ID
        0x01,                           // device revision
        0x04, 0x02,                     // firmware revision
        0x02,                           // IPMI version 2.0
        0x21,                           // additional device support
        0x57, 0x01, 0x00,               // manufacturer ID (Intel)
        state(ctx).productIdLow, 0x00,  // product ID, low byte first
        0x00, 0x00, 0x00, 0x00,         // auxiliary firmware revision
    });
}

// 0xC0: flags (0/1 global, 2/3 domain, 4/5 one policy), domain, policy.
Reply enableDisableControl(Context& ctx, std::span<const uint8_t> data)
{
    NodeManagerState& nm = state(ctx);
    const uint8_t flags = data[0] & 0x07;
    if ((data[1] & 0x0F) != 0)
        return Reply::error(nmcc::kInvalidDomainId);
    switch (flags) {
    case 0:
        nm.globalControl = false;
        break;
    case 1:
        nm.globalControl = true;
        break;
    case 2:
        nm.domainControl = false;
        break;
    case 3:
        nm.domainControl = true;
        break;
    case 4:
    case 5: {
        auto policy = nm.policies.find(data[2]);
        if (policy == nm.policies.end())
            return Reply::error(nmcc::kInvalidPolicyId);
        policy->second.enabled = flags == 5;
        break;
    }
    default:
        return Reply::error(cc::kInvalidField);
    }
    return answer();
}

// 0xC1: domain | enabled 0x10, policy ID, trigger byte (0x10 add, else
// remove), actions, limit, correction time, trigger limit, period.
Reply setPolicy(Context& ctx, std::span<const uint8_t> data)
{
    NodeManagerState& nm = state(ctx);
    if ((data[0] & 0x0F) != 0)
        return Reply::error(nmcc::kInvalidDomainId);
    const uint8_t id = data[1];
    if (id == 0)
        return Reply::error(nmcc::kInvalidPolicyId);
    const uint8_t triggerByte = data[2];
    if ((triggerByte & 0x10) == 0) {  // remove the policy
        if (nm.policies.erase(id) == 0)
            return Reply::error(nmcc::kInvalidPolicyId);
        return answer();
    }
    const uint8_t type = triggerByte & 0x0F;
    const NmCapabilities* caps = capabilitiesOf(ctx, type);
    if (caps == nullptr)
        return Reply::error(nmcc::kUnknownTriggerType);
    NmPolicy policy;
    policy.enabled = (data[0] & 0x10) != 0;
    policy.trigger = triggerByte;
    policy.actions = data[3];
    policy.limit = le16(data, 4);
    policy.correctionMs = le32(data, 6);
    policy.triggerLimit = le16(data, 10);
    policy.periodS = le16(data, 12);
    if (type == trigger::kBootTime) {
        // Byte 4 carries (cores to disable x 2) + performance mode; nothing else.
        if (data[5] != 0 || policy.correctionMs != 0 || policy.triggerLimit != 0) {
            return Reply::error(cc::kInvalidField);
        }
    } else {
        if (policy.limit < caps->minPower || policy.limit > caps->maxPower) {
            return Reply::error(nmcc::kPowerLimitOutOfRange);
        }
        if (policy.correctionMs < caps->minCorrectionMs || policy.correctionMs > caps->maxCorrectionMs) {
            return Reply::error(nmcc::kCorrectionTimeOutOfRange);
        }
    }
    if (policy.periodS < caps->minPeriodS || policy.periodS > caps->maxPeriodS) {
        return Reply::error(nmcc::kPeriodOutOfRange);
    }
    nm.policies[id] = policy;
    return answer();
}

// 0xC2: domain, policy ID.
Reply getPolicy(Context& ctx, std::span<const uint8_t> data)
{
    NodeManagerState& nm = state(ctx);
    if ((data[0] & 0x0F) != 0)
        return Reply::error(nmcc::kInvalidDomainId);
    auto found = nm.policies.find(data[1]);
    if (found == nm.policies.end())
        return Reply::error(nmcc::kInvalidPolicyId);
    const NmPolicy& p = found->second;
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>((p.enabled ? 0x10 : 0x00) | (nm.domainControl ? 0x20 : 0x00) |
                                       (nm.globalControl ? 0x40 : 0x00)));
    out.push_back(static_cast<uint8_t>(p.trigger & 0x6F));  // type and correction bits
    out.push_back(p.actions);
    putLe16(out, p.limit);
    put32(out, p.correctionMs);
    putLe16(out, p.triggerLimit);
    putLe16(out, p.periodS);
    return answer(std::move(out));
}

bool knownMode(uint8_t mode)
{
    return mode == 0x01 || mode == 0x1D || mode == 0x1E;
}

// 0xC7: mode (0x00 global incl. power, 0x1D, 0x1E), domain, policy.
Reply resetStatistics(Context& ctx, std::span<const uint8_t> data)
{
    NodeManagerState& nm = state(ctx);
    const uint8_t mode = data[0] == 0x00 ? 0x01 : data[0];
    if (!knownMode(mode))
        return Reply::error(nmcc::kInvalidMode);
    auto found = nm.statistics.find(mode);
    if (found == nm.statistics.end())
        return Reply::error(nmcc::kInvalidMode);
    NmStatistics& s = found->second;
    s.minimum = s.maximum = s.average = s.current;
    return answer();
}

// 0xC8: mode, domain, policy.
Reply getStatistics(Context& ctx, std::span<const uint8_t> data)
{
    NodeManagerState& nm = state(ctx);
    if (!knownMode(data[0]))
        return Reply::error(nmcc::kInvalidMode);
    auto found = nm.statistics.find(data[0]);
    if (found == nm.statistics.end())
        return Reply::error(nmcc::kInvalidMode);
    const NmStatistics& s = found->second;
    std::vector<uint8_t> out;
    putLe16(out, s.current);
    putLe16(out, s.minimum);
    putLe16(out, s.maximum);
    putLe16(out, s.average);
    put32(out, static_cast<uint32_t>(ctx.nowMs / 1000));  // timestamp
    put32(out, 3600);                                     // statistics reporting period
    out.push_back(0x70);                                  // domain 0, operational, measurements
    return answer(std::move(out));
}

// 0xC9: domain, trigger byte (0x10 power control + trigger type).
Reply getCapabilities(Context& ctx, std::span<const uint8_t> data)
{
    if ((data[0] & 0x0F) != 0)
        return Reply::error(nmcc::kInvalidDomainId);
    const NmCapabilities* caps = capabilitiesOf(ctx, data[1] & 0x0F);
    if (caps == nullptr)
        return Reply::error(nmcc::kUnknownTriggerType);
    std::vector<uint8_t> out;
    out.push_back(16);  // maximum concurrent settings
    putLe16(out, caps->maxPower);
    putLe16(out, caps->minPower);
    put32(out, caps->minCorrectionMs);
    put32(out, caps->maxCorrectionMs);
    putLe16(out, caps->minPeriodS);
    putLe16(out, caps->maxPeriodS);
    out.push_back(0x00);  // domain limiting scope
    return answer(std::move(out));
}

// 0xDF 0x02: the Node Manager's configuration back to its defaults.
Reply clearConfiguration(Context& ctx, std::span<const uint8_t> data)
{
    if (data[0] != 0x02)
        return Reply::error(cc::kInvalidField);
    NodeManagerState& nm = state(ctx);
    NodeManagerState fresh;
    nm.policies = fresh.policies;
    nm.globalControl = fresh.globalControl;
    nm.domainControl = fresh.domainControl;
    ++nm.clears;
    return answer();
}

// The BMC's answers.

Reply meHealth(Context& ctx, const Request&)
{
    return Reply::ok({state(ctx).meHealth});
}

Reply referencePower(Context& ctx, const Request& request)
{
    static constexpr uint8_t kQuery[] = {0x0D, 0x01, 0x00, 0x0D};
    if (!std::equal(request.data.begin(), request.data.end(), std::begin(kQuery))) {
        return Reply::error(cc::kInvalidField);
    }
    return Reply::ok(state(ctx).referenceData);
}

// 0x3E/0x0D 0x00 index: index 10, 18, 26, 34 ask for CPU socket 0..3; a
// present socket answers its core count as decimal text after the two
// echoed bytes, an empty socket only the echo.
Reply cpuCore(Context& ctx, const Request& request)
{
    const uint8_t index = request.data[1];
    if (request.data[0] != 0x00 || index < 10 || (index - 10) % 8 != 0 || index > 34) {
        return Reply::error(cc::kInvalidField);
    }
    std::vector<uint8_t> out = {0x00, index};
    const size_t socket = (index - 10) / 8;
    const auto& sockets = state(ctx).coresPerSocket;
    if (socket < sockets.size() && sockets[socket] > 0) {
        for (char c : std::to_string(sockets[socket]))
            out.push_back(static_cast<uint8_t>(c));
    }
    return Reply::ok(std::move(out));
}

}  // namespace

std::unique_ptr<IpmbController> makeNodeManager(const CommandTable& table)
{
    return std::make_unique<NodeManager>(table);
}

void registerNodeManagerCommands(CommandTables& tables, const Profile& profile)
{
    CommandTable& nm = tables.nodeManager;
    nm.add(0x06, 0x01, exactly(0), nmGetDeviceId);
    addNmCommand<3>(nm, 0xC0, enableDisableControl);
    addNmCommand<14>(nm, 0xC1, setPolicy);
    addNmCommand<2>(nm, 0xC2, getPolicy);
    addNmCommand<3>(nm, 0xC7, resetStatistics);
    addNmCommand<3>(nm, 0xC8, getStatistics);
    addNmCommand<2>(nm, 0xC9, getCapabilities);
    addNmCommand<1>(nm, 0xDF, clearConfiguration);

    if (!profile.nodeManager)
        return;
    tables.bmc.add(kNetfnOem, 0xC7, exactly(0), meHealth);
    tables.bmc.addSelector(kNetfnOem, 0x2E, 0x0D, exactly(4), referencePower);
    tables.bmc.add(kNetfnOem, 0x0D, exactly(2), cpuCore);
}

}  // namespace sim
