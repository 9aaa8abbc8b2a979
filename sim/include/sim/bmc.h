#pragma once
// The simulated BMC. A Bmc takes the request code and the request bytes and
// gives the response bytes (netfn/LUN byte, command, completion code, data)
// as a BMC behind the IPMI driver would. Tests use it in process through
// SimEndpointScope; the daemon corvane-bmcsim serves it over a Unix socket.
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
    std::string productId;             // pesca: four hex digits, e.g. "071B"
    std::string stateDir;              // when set: section documents kept there across runs
    int preparePolls = 2;              // prepare answers "still preparing" this many times
    int applyPolls = 2;                // completion poll answers "still applying" this many times
};

// Which module of a two-module profile a request code addresses.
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
        CompletionCode,  // answer with `completionCode` and no data
        ShortResponse,   // answer only the first `shortLength` bytes of the normal response
        NoAnswer,        // transport failure: no response at all
        DelayPolls,      // prepare / apply take `delayPolls` more polls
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

class Bmc {
public:
    // nullptr (with the reason in *error) for an unknown profile or product ID,
    // or an unreadable state folder.
    static std::unique_ptr<Bmc> create(const Options& options, std::string* error = nullptr);
    virtual ~Bmc() = default;

    // One request. False: no answer (transport failure).
    virtual bool handle(uint32_t code, std::span<const uint8_t> request,
                        std::vector<uint8_t>& response) = 0;

    // Fault injection and the record of every exchange.
    virtual void addFault(const Fault& fault) = 0;
    virtual void clearFaults() = 0;
    virtual std::vector<Exchange> exchanges() const = 0;
    virtual void clearExchanges() = 0;

    // Section documents (per module on the two-module profiles).
    virtual std::string document(uint8_t section, Module module = Module::Default) const = 0;
    virtual void setDocument(uint8_t section, const std::string& text,
                             Module module = Module::Default) = 0;

    // Whether a module answers at all (two-module profiles).
    virtual void setModulePresent(Module module, bool present) = 0;
};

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

} // namespace sim
