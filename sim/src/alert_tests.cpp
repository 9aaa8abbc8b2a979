// Test alerts: Alert Immediate (0x04/0x16) and the OEM test mail (0x3E/0x52)
// with their status requests (alert_tests.h).
#include "alert_tests.h"

#include <algorithm>
#include <memory>

#include "json_doc.h"
#include "maintenance.h"

namespace sim {

namespace {

// The two netfns this file answers on: Alert Immediate sits under the sensor/event netfn, the test
// mail under the OEM netfn.
constexpr uint8_t kSensorEvent = 0x04;
constexpr uint8_t kOem = 0x3E;
constexpr uint8_t kAlertImmediate = 0x16;
constexpr uint8_t kTestMail = 0x52;
constexpr uint8_t kAlertSection = 3;
// Answered as a completion code, with no data, by both kinds of test when a new start finds a run
// of its own kind still in progress.
constexpr uint8_t kAlertInProgress = 0x81;  // another alert immediate runs

// Alert Immediate byte 2: operation in bits 7-6, destination in bits 3-0.
constexpr uint8_t kOperationMask = 0xC0;
// The value of byte 2 masked with kOperationMask; 0xC0 matches none of the three and is refused as
// an invalid field.
constexpr uint8_t kInitiate = 0x00;
constexpr uint8_t kGetStatus = 0x40;
constexpr uint8_t kClearStatus = 0x80;
constexpr uint8_t kDestinationMask = 0x0F;
// Bits 5-4 of byte 2 must be zero, whatever the operation.
constexpr uint8_t kReservedDestinationBits = 0x30;
// Byte 3: bit 7 sends the alert string of the selector in bits 6-0.
constexpr uint8_t kSendAlertString = 0x80;
// The test mail's byte: receiver bits 0-2, bit 6 asks for the status.
constexpr uint8_t kMailReceivers = 0x07;
// Any set bit other than 0-2 and 6 refuses the request; for example 0x43 asks the status of
// receivers 0x03, while 0x08 is invalid.
constexpr uint8_t kMailStatus = 0x40;

// SNMP destinations 1 to 3 map to DST indices 0 to 2, and mail receiver bits 0 to 2 map to TO
// indices 0 to 2.
constexpr size_t kDestinations = 3;

// Drops the reference the parser handed out, so a parsed section is released when its Document
// leaves scope.
struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using Document = std::unique_ptr<json_object, JsonRelease>;

// Gives nullptr for a null or non-object argument, so calls can be chained and a missing level
// anywhere makes the whole chain nullptr.
json_object* member(json_object* object, const char* key)
{
    json_object* value = nullptr;
    if (object == nullptr || !json_object_is_type(object, json_type_object) ||
        !json_object_object_get_ex(object, key, &value))
        return nullptr;
    return value;
}

// Element `index` of the array member `key`, or nullptr.
json_object* element(json_object* object, const char* key, size_t index)
{
    json_object* array = member(object, key);
    if (array == nullptr || !json_object_is_type(array, json_type_array) ||
        index >= json_object_array_length(array))
        return nullptr;
    return json_object_array_get_idx(array, index);
}

// Only a non-empty JSON string counts; a number or "" counts as no address.
bool hasText(json_object* object, const char* key)
{
    json_object* value = member(object, key);
    return value != nullptr && json_object_is_type(value, json_type_string) &&
           json_object_get_string_len(value) > 0;
}

// Only a JSON boolean true enables an entry; a string "true" or the number 1 does not.
bool enabled(json_object* object)
{
    json_object* valid = member(object, "VALID");
    return valid != nullptr && json_object_is_type(valid, json_type_boolean) &&
           json_object_get_boolean(valid);
}

// An enabled entry with an address.
bool reachable(json_object* entry)
{
    return entry != nullptr && enabled(entry) && hasText(entry, "ADDR");
}

// The module's alert section, parsed (nullptr when it has none or it is no JSON).
Document alertSection(Context& ctx)
{
    // Looked up only when a test starts, so the outcome is fixed then; changing the section later
    // does not alter a run already started.
    const auto found = ctx.module.documents.find(kAlertSection);
    if (found == ctx.module.documents.end())
        return nullptr;
    return Document(json::parse(found->second));
}

uint8_t snmpOutcome(Context& ctx, uint8_t destination)
{
    const Document root = alertSection(ctx);
    json_object* snmp = member(member(root.get(), "ALERTCONFIG"), "SNMP");
    // The destination is 1-based: destination 2 checks DST[1], and 0 or above 3 gives no
    // acknowledgement.
    const bool ok =
        destination >= 1 && destination <= kDestinations && reachable(element(snmp, "DST", destination - 1u));
    return ok ? AlertTests::kSent : AlertTests::kNoAcknowledge;
}

uint8_t mailOutcome(Context& ctx, uint8_t receivers)
{
    const Document root = alertSection(ctx);
    json_object* smtp = member(member(root.get(), "ALERTCONFIG"), "SMTP");
    // The SMTP server address is needed whatever the receivers; then each requested receiver must
    // be reachable, e.g. mask 0x05 checks TO[0] and TO[2].
    bool ok = hasText(member(smtp, "SERVER"), "ADDR");
    for (size_t i = 0; i < kDestinations; ++i) {
        if (receivers & (1u << i))
            ok = ok && reachable(element(member(smtp, "HEADER"), "TO", i));
    }
    return ok ? AlertTests::kSent : AlertTests::kNoAcknowledge;
}

void start(Context& ctx, AlertTests& tests, AlertTests::Run& run, uint8_t outcome)
{
    run.status = AlertTests::kInProgress;
    // Clamped at 0, so a negative alertTestPolls makes the first status request answer the
    // outcome.
    run.pollsLeft = std::max(0, ctx.options.alertTestPolls);
    run.outcome = tests.forcedOutcome.value_or(outcome);
}

// A status request: "in progress" while polls are left, then the outcome.
uint8_t poll(Context& ctx, AlertTests::Run& run)
{
    // A finished run keeps answering its stored status, and faults only act on runs still in
    // progress.
    if (run.status != AlertTests::kInProgress)
        return run.status;
    if (ctx.fault && ctx.fault->action == Fault::Action::FailState) {
        run.status = AlertTests::kNoAcknowledge;
        return run.status;
    }
    // Extra polls are added before the decrement: with 2 polls left and delayPolls 3, this request
    // and four more answer in progress, and the sixth answers the outcome.
    if (ctx.fault && ctx.fault->action == Fault::Action::DelayPolls)
        run.pollsLeft += std::max(0, ctx.fault->delayPolls);
    if (run.pollsLeft > 0) {
        --run.pollsLeft;
        return AlertTests::kInProgress;
    }
    run.status = run.outcome;
    return run.status;
}

// Channel, operation and destination, alert string.
Reply alertImmediate(Context& ctx, const Request& request)
{
    // The registration admits 3 to 11 bytes, so d[0] to d[2] are always present.
    const std::span<const uint8_t> d = request.data;
    AlertTests& tests = ctx.module.ext<AlertTests>();
    const uint8_t destination = d[1] & kDestinationMask;
    // The channel may use only the low nibble of byte 1.
    if ((d[0] & 0xF0) != 0 || (d[1] & kReservedDestinationBits) != 0)
        return Reply::error(cc::kInvalidField);
    switch (d[1] & kOperationMask) {
    case kInitiate: {
        // Only a start checks the range; status and clear take any destination nibble, and a
        // status for one never started answers kNoStatus.
        if (destination < 1 || destination > kDestinations)
            return Reply::error(cc::kInvalidField);
        const bool withString = (d[2] & kSendAlertString) != 0;
        const uint8_t selector = d[2] & 0x7F;
        // The selector is checked only when bit 7 asks for the string.
        if (withString && selector > PefState::kAlertStrings)
            return Reply::error(cc::kInvalidField);
        // A run in progress for any destination blocks a start for every destination; finished
        // runs do not.
        if (AlertTests::inProgress(tests.snmp))
            return Reply::error(kAlertInProgress);
        // operator[] creates the run when absent and restarts a finished one, replacing its
        // earlier outcome.
        start(ctx, tests, tests.snmp[destination], snmpOutcome(ctx, destination));
        tests.lastDestination = destination;
        tests.lastAlertString = withString ? ctx.module.ext<PefState>().alertString(selector) : std::string();
        ++tests.snmpTests;
        return Reply::ok();
    }
    case kGetStatus: {
        const auto found = tests.snmp.find(destination);
        return Reply::ok({found == tests.snmp.end() ? AlertTests::kNoStatus : poll(ctx, found->second)});
    }
    case kClearStatus:
        // Clearing also ends a run in progress, so a new start is accepted afterwards and this
        // destination's status answers kNoStatus.
        tests.snmp.erase(destination);
        return Reply::ok();
    default:
        return Reply::error(cc::kInvalidField);
    }
}

// Receiver bits, with bit 6 for the status.
Reply testMail(Context& ctx, const Request& request)
{
    // The registration admits exactly one byte.
    const uint8_t byte = request.data[0];
    const uint8_t receivers = byte & kMailReceivers;
    if (receivers == 0 || (byte & ~(kMailReceivers | kMailStatus)) != 0)
        return Reply::error(cc::kInvalidField);
    AlertTests& tests = ctx.module.ext<AlertTests>();
    if (byte & kMailStatus) {
        // Status is kept per exact receiver mask: after starting 0x03, asking the status of 0x01
        // answers kNoStatus.
        const auto found = tests.mail.find(receivers);
        return Reply::ok({found == tests.mail.end() ? AlertTests::kNoStatus : poll(ctx, found->second)});
    }
    // Mail runs are checked apart from SNMP runs, so one of each kind may run at once.
    if (AlertTests::inProgress(tests.mail))
        return Reply::error(kAlertInProgress);
    start(ctx, tests, tests.mail[receivers], mailOutcome(ctx, receivers));
    ++tests.mailTests;
    return Reply::ok();
}

}  // namespace

bool AlertTests::inProgress(const std::map<uint8_t, Run>& runs)
{
    return std::any_of(runs.begin(), runs.end(),
                       [](const auto& entry) { return entry.second.status == kInProgress; });
}

void AlertTests::abort()
{
    // Runs in progress end with no acknowledgement, and finished runs keep their status; pollsLeft
    // is left as it is because poll ignores it once a run is no longer in progress.
    for (auto* runs : {&snmp, &mail}) {
        for (auto& [key, run] : *runs) {
            if (run.status == kInProgress)
                run.status = kNoAcknowledge;
        }
    }
}

void registerAlertTestCommands(CommandTables& tables, const Profile& profile)
{
    // Channel; operation and destination; alert string. The event data of a
    // platform-event alert (8 more bytes) is taken and not used.
    tables.bmc.add(kSensorEvent, kAlertImmediate, between(3, 11), alertImmediate);
    // The Pesca family has no mail alerting.
    if (!profile.pesca)
        tables.bmc.add(kOem, kTestMail, exactly(1), testMail);
}

}  // namespace sim
