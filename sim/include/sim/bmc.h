#pragma once
// The simulated BMC. A Bmc takes the request code and the request bytes and
// gives the response bytes (netfn/LUN byte, command, completion code, data)
// as a BMC behind the IPMI driver would. Tests use it in process through
// SimEndpointScope; the daemon corvane-bmcsim serves it over a Unix socket.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/ipmi_endpoint.h"

namespace sim {

struct Options {
    std::string profile = "standard";  // standard, standard2, dyad, dyad1, dyad2, brevon, pesca
    std::string productId;             // four hex digits, e.g. "071B" (pesca default "0700")
    std::string stateDir;              // when set: section documents kept there across runs
    int preparePolls = 2;              // prepare answers "still preparing" this many times
    int applyPolls = 2;                // completion poll answers "still applying" this many times
    bool nodeManager = true;           // a Node Manager on IPMB with its SDR locator record
    bool pescaDevice = false;          // pesca: 0x36/0x40 reports a Pesca device
    // A transfer left without requests this long is dropped at the next
    // start, so that a client that died does not hold its section for ever
    // (host clock; 0 = never).
    uint32_t transferTimeoutMs = 60000;
    // After Warm Reset, the Pesca reset request and the configuration clear
    // the BMC restarts and answers nothing this long (host clock);
    // kNeverBack: it never answers again.
    static constexpr uint64_t kNeverBack = UINT64_MAX;
    uint64_t restartMs = 20000;
    // Clear SEL status requests that find the erasure still in progress
    // after it was started (-1: the erasure never completes).
    int selErasePolls = 2;
    // Status requests of a test alert (Alert Immediate, test mail) that
    // answer "in progress" before its outcome.
    int alertTestPolls = 2;
};

// Which module of a two-module profile a request code addresses.
// Default stands for the module that the default request code reaches (the
// common module); on one-BMC profiles every value means the one BMC.
enum class Module { Default, Module0, Module1 };

// A fault applied to matching requests.
struct Fault {
    // Matching: netfn and command; phase = first data byte when set;
    // module = the request code's module when set.
    uint8_t netfn = 0;
    uint8_t command = 0;
    std::optional<uint8_t> phase;
    std::optional<Module> module;
    enum class Action {
        CompletionCode,  // answer with `completionCode` and no data (request not carried out)
        ShortResponse,   // answer only the first `shortLength` bytes of the normal response
        NoAnswer,        // transport failure: no response at all (request not carried out)
        DelayPolls,      // prepare / apply take `delayPolls` more polls
        FailState,       // prepare / completion poll answer state 2 (failed)
    } action = Action::CompletionCode;
    uint8_t completionCode = 0xC0;
    size_t shortLength = 2;
    int delayPolls = 0;
    int times = 1;  // how many matching requests; -1 = always
};

struct Exchange {
    uint32_t code;
    std::vector<uint8_t> request;
    std::optional<std::vector<uint8_t>> response;  // empty: no answer
};

// What the BMC's watchdog was told.
struct WatchdogRecord {
    std::optional<std::array<uint8_t, 6>> settings;  // last Set Watchdog Timer data
    int sets = 0;
    int resets = 0;  // accepted Reset Watchdog Timer requests
};

struct ModuleState;

class Bmc {
public:
    // nullptr (with the reason in *error) for an unknown profile or product ID,
    // or an unreadable state folder.
    static std::unique_ptr<Bmc> create(const Options& options, std::string* error = nullptr);
    virtual ~Bmc() = default;

    // One request. False: no answer (transport failure).
    virtual bool handle(uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) = 0;

    // Fault injection and the record of every exchange.
    virtual void addFault(const Fault& fault) = 0;
    virtual void clearFaults() = 0;
    virtual std::vector<Exchange> exchanges() const = 0;
    virtual void clearExchanges() = 0;

    // Section documents (per module on the two-module profiles). document()
    // is empty for a section the module does not have; setDocument() stores
    // the text as given (also text that is no JSON) and adds the section.
    virtual std::string document(uint8_t section, Module module = Module::Default) const = 0;
    virtual void setDocument(uint8_t section, const std::string& text, Module module = Module::Default) = 0;

    // Whether a module answers at all (two-module profiles; on one-BMC
    // profiles any value switches the one BMC).
    virtual void setModulePresent(Module module, bool present) = 0;
    // The BMC's own common-module setting (two-module profiles): the module
    // that the default request code reaches and that answers 0x3C/0x17 with 1.
    virtual void setCommonModule(Module module) = 0;

    // Recorded events.
    virtual std::vector<uint8_t> configNotices(Module module = Module::Default) const = 0;
    virtual WatchdogRecord watchdog(Module module = Module::Default) const = 0;
    // Cancels the current SDR reservation, as another requester's
    // reservation would: the next Get SDR with it answers 0xC5.
    virtual void cancelSdrReservation(Module module = Module::Default) = 0;

    // Direct access to a module's state for tests of later command groups
    // (sim/src/command_table.h), under the simulator's lock.
    virtual void withModuleState(Module module, const std::function<void(ModuleState&)>& fn) = 0;
};

// The section numbers a profile holds documents for (empty for an unknown
// profile).
std::vector<uint8_t> profileSections(const std::string& profile);
// The profile names.
std::vector<std::string> profileNames();

// Installs an in-process endpoint backed by `bmc` as the process's IPMI
// endpoint for the lifetime of the object.
class SimEndpointScope {
public:
    explicit SimEndpointScope(Bmc& bmc);
    ~SimEndpointScope();
    SimEndpointScope(const SimEndpointScope&) = delete;
    SimEndpointScope& operator=(const SimEndpointScope&) = delete;
    host::InProcessEndpoint& endpoint() { return *endpoint_; }

private:
    std::unique_ptr<host::InProcessEndpoint> endpoint_;
};

}  // namespace sim
