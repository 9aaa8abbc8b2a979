#pragma once
// Inside the simulated BMC: how commands are registered and what a handler
// reaches.
//
// Every command the simulator answers is one handler registered in a
// CommandTable under its network function and command (and, for commands
// whose first data byte selects a parameter or a phase, under that byte as
// well), with the request data length it takes. The dispatcher looks the
// request up and answers 0xC1 when nothing is registered, 0xC7 to data
// shorter and 0xC8 to data longer than the registered length; it never
// needs to change when commands are added.
//
// Command groups. Each group lives in its own source file and has one
// registration function
//
//     void registerXxxCommands(CommandTables& tables, const Profile& profile);
//
// listed once in command_groups.cpp. A group registers BMC commands into
// tables.bmc and commands of the Node Manager controller (reached over IPMB
// through Send Message) into tables.nodeManager. The profile says which
// device is simulated, so a group can leave out what a profile does not have.
//
// Handlers. A handler has the signature
//
//     Reply handler(Context& ctx, const Request& request);
//
// and is called with the simulator's lock held: one request at a time, so a
// handler may read and change state freely. Through the context it reaches
//   - ctx.profile:  the device (device ID, product ID, format flags, ...);
//   - ctx.options:  the options the simulator was created with;
//   - ctx.module:   the BMC that the request code addressed (one of the two
//                   modules on two-module profiles), with its section
//                   documents, transfers, SDR repository, message queue and
//                   recorded events. A group keeps its own state per module
//                   with ctx.module.ext<MyState>() (created on first use);
//   - ctx.nodeManager: the IPMB controller behind this BMC (or nullptr).
// A handler returns the completion code and the response data; the
// dispatcher puts the request's netfn/LUN byte and command in front. A
// handler runs only with data of its registered length, so it reads its
// fixed fields without checks of its own; it answers 0xCC for a bad field.
// The little-endian readers below never read past the request: a field
// beyond its end answers 0xC7.
//
// Multi-request exchanges (reservations, set in progress, locks) keep their
// holder in an ExchangeHold (exchange_hold.h) per module.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "exchange_hold.h"
#include "sim/bmc.h"

namespace sim {

// Completion codes the simulator answers with.
namespace cc {
constexpr uint8_t kOk = 0x00;
constexpr uint8_t kBusy = 0x80;        // section held / no message / not initialised
constexpr uint8_t kNakOnWrite = 0x83;  // no device at that IPMB address
constexpr uint8_t kNodeBusy = 0xC0;
constexpr uint8_t kInvalidCommand = 0xC1;
constexpr uint8_t kReservationCancelled = 0xC5;
constexpr uint8_t kLengthInvalid = 0xC7;
constexpr uint8_t kLengthExceeded = 0xC8;
constexpr uint8_t kOutOfRange = 0xC9;
constexpr uint8_t kCannotReturnBytes = 0xCA;
constexpr uint8_t kNotPresent = 0xCB;
constexpr uint8_t kInvalidField = 0xCC;
constexpr uint8_t kNotInPresentState = 0xD5;
}  // namespace cc

// The simulated device. Filled from the profile name (profiles.cpp).
struct Profile {
    std::string name;
    uint8_t deviceId = 0;
    int kind = 0;             // the device kind the identity code derives (1..5)
    int modules = 1;          // 2 on the two-module (Dyad) profiles
    bool jsonFormat = false;  // newer section layouts (device ID 0x43)
    bool ipv6 = false;        // IPv6 settings in the network section
    bool pesca = false;       // Pesca family: no mail alerts, sections 80/81/82
    uint8_t deviceRevision = 0x81;
    uint8_t firmware1 = 0;  // Get Device ID bytes 5-6
    uint8_t firmware2 = 0;
    uint8_t aux[4] = {0, 0, 0, 0};           // bytes 14-17
    uint16_t productId = 0;                  // bytes 12 (low) and 13 (high)
    bool sharedLanSupport = false;           // 0x3E/0x29
    bool sntpSupport = false;                // 0x3E/0x31
    bool standbyPowerSavingSupport = false;  // 0x3E/0x2E selector 0x04
    // 0x3E/0x02: whether AC power restore can be delayed, and the smallest
    // delay (seconds) the BMC accepts.
    bool powerRestoreDelay = true;
    uint8_t minimumRestoreDelay = 30;
    bool pescaDevice = false;       // 0x36/0x40 answer (Pesca only)
    bool nodeManager = true;        // Node Manager on IPMB and its SDR locator record
    std::string sdrVersion;         // text of the OEM SDR version record
    std::vector<uint8_t> sections;  // configuration sections this device has
};

// nullopt (with the reason) for an unknown name or a bad product ID.
std::optional<Profile> makeProfile(const Options& options, std::string* error);

// One request as the dispatcher saw it.
struct Request {
    uint32_t code = 0;  // request code (module addressing)
    uint8_t netfn = 0;
    uint8_t lun = 0;
    uint8_t command = 0;
    std::span<const uint8_t> bytes;  // the whole request
    std::span<const uint8_t> data;   // bytes 2..
};

struct Reply {
    uint8_t completionCode = cc::kOk;
    std::vector<uint8_t> data;

    static Reply ok(std::vector<uint8_t> data = {}) { return Reply{cc::kOk, std::move(data)}; }
    static Reply error(uint8_t code) { return Reply{code, {}}; }
};

// One configuration transfer (0x3E/0x35 read, 0x3E/0x34 write).
struct Transfer {
    uint8_t handle = 0;
    uint8_t section = 0;
    bool write = false;
    bool ready = false;                 // read: prepared
    bool failed = false;                // read: preparation failed
    bool ended = false;                 // write: end received, applying
    bool delayed = false;               // a DelayPolls fault has been applied
    int pollsLeft = 0;                  // "still preparing / applying" answers left
    std::optional<uint8_t> finalState;  // write: 0 applied, 2 failed
    std::string text;                   // read: snapshot; write: received so far
    uint64_t touchedMs = 0;             // last request on this transfer (host clock)
};

struct SdrRecord {
    uint16_t id = 0;
    std::vector<uint8_t> bytes;  // header (5 bytes) and body
};

// One BMC.
struct ModuleState {
    int index = 0;
    bool present = true;
    uint64_t offlineUntilMs = 0;  // restarting: no answer before this time (host clock)

    // Section documents by section number, as the BMC holds them.
    std::map<uint8_t, std::string> documents;
    std::set<uint8_t> changedSections;  // to be written to the state folder

    std::vector<Transfer> transfers;
    uint8_t nextHandle = 1;

    std::vector<SdrRecord> sdr;
    ExchangeHold sdrReservation{ExchangeHold::Kind::Reservation};

    std::deque<std::vector<uint8_t>> receiveQueue;  // Get Message data (bridged responses)

    std::vector<uint8_t> notices;  // configuration-written notice bits, in order
    WatchdogRecord watchdog;

    // State of a later command group, created on first use.
    template <class T> T& ext()
    {
        auto& slot = extensions_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

class IpmbController;

struct Context {
    const Profile& profile;
    const Options& options;
    ModuleState& module;
    int commonModule;             // the module the default request code reaches
    IpmbController* nodeManager;  // nullptr when the profile has none
    uint64_t nowMs;               // host clock
    // A DelayPolls or FailState fault that matched this request (the
    // handlers of polled commands apply it), else nullptr.
    const Fault* fault = nullptr;
};

using Handler = std::function<Reply(Context& ctx, const Request& request)>;

// The request data a command takes (the bytes after netfn/LUN and command;
// a selector counts as data).
struct DataLength {
    size_t min = 0;
    size_t max = 0;
};
constexpr DataLength exactly(size_t bytes)
{
    return {bytes, bytes};
}
constexpr DataLength between(size_t min, size_t max)
{
    return {min, max};
}
constexpr DataLength atLeast(size_t min)
{
    return {min, SIZE_MAX};
}

class CommandTable {
public:
    struct Entry {
        DataLength length;
        Handler handler;
    };

    // A handler for every request of this netfn and command.
    void add(uint8_t netfn, uint8_t command, DataLength length, Handler handler);
    // A handler for requests whose first data byte is `selector`; it wins
    // over a plain handler of the same command.
    void addSelector(uint8_t netfn, uint8_t command, uint8_t selector, DataLength length, Handler handler);
    // nullptr when nothing answers this request.
    const Entry* find(uint8_t netfn, uint8_t command, std::span<const uint8_t> data) const;

private:
    std::map<std::pair<uint8_t, uint8_t>, Entry> plain_;
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, Entry> selected_;
};

struct CommandTables {
    CommandTable bmc;          // requests to the BMC itself
    CommandTable nodeManager;  // requests bridged to the Node Manager controller
};

// A controller on the IPMB behind the BMC, reached with Send Message.
class IpmbController {
public:
    virtual ~IpmbController() = default;
    virtual uint8_t slaveAddress() const = 0;
    virtual uint8_t channel() const = 0;
    // The inner request (netfn<<2|LUN, command, data) gives the inner
    // response (response netfn<<2|LUN, command, completion code, data).
    virtual std::vector<uint8_t> handle(Context& ctx, std::span<const uint8_t> request) = 0;
};

// The Node Manager controller (node_manager.cpp), answering from `table`.
std::unique_ptr<IpmbController> makeNodeManager(const CommandTable& table);

// Runs one request through a table: the full response bytes.
std::vector<uint8_t> dispatch(const CommandTable& table, Context& ctx, uint32_t code,
                              std::span<const uint8_t> request);

// The SDR repository a module starts with (sdr.cpp).
std::vector<SdrRecord> defaultSdr(const Profile& profile, int module);

// All command groups (command_groups.cpp).
void registerCommandGroups(CommandTables& tables, const Profile& profile);

// The groups, one source file each.
void registerApplicationCommands(CommandTables& tables, const Profile& profile);  // app_commands.cpp
void registerMessagingCommands(CommandTables& tables, const Profile& profile);    // messaging.cpp
void registerSdrCommands(CommandTables& tables, const Profile& profile);          // sdr.cpp
void registerTransferCommands(CommandTables& tables, const Profile& profile);     // transfer.cpp
void registerPlatformCommands(CommandTables& tables, const Profile& profile);     // platform_commands.cpp
void registerNodeManagerCommands(CommandTables& tables, const Profile& profile);  // node_manager.cpp
void registerBatteryCommands(CommandTables& tables, const Profile& profile);      // battery.cpp

// Helpers for handlers.

// A field read past the end of the request; the dispatcher answers 0xC7.
struct FieldPastRequest : std::exception {
    const char* what() const noexcept override { return "field past the end of the request"; }
};

inline uint16_t le16(std::span<const uint8_t> bytes, size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 2)
        throw FieldPastRequest();
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t le32(std::span<const uint8_t> bytes, size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        throw FieldPastRequest();
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
inline void putLe16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace sim
