#pragma once
// A multi-request exchange that one client holds on a BMC, kept per module
// like the configuration transfers:
//   - a reservation (Reserve SDR Repository, Reserve SEL before a clear):
//     every new one cancels the one before, and a request that names an
//     older one is refused (0xC5, reservation cancelled);
//   - a lock (set in progress of PEF or LAN parameters, the BIOS lock): one
//     holder at a time; taking it while another holds it is refused with the
//     command's own busy code. A lock nobody has touched for its time-out is
//     free again, so that a client that died does not hold it for ever.
// The handler keeps the holder's ID where the command carries one and
// answers with the completion codes of its command.
#include <cstdint>
#include <optional>

namespace sim {

class ExchangeHold {
public:
    enum class Kind { Reservation, Lock };

    // timeoutMs: how long a lock stays held without a request (host clock;
    // 0 = until released). Reservations do not time out.
    explicit ExchangeHold(Kind kind, uint64_t timeoutMs = 0) : kind_(kind), timeoutMs_(timeoutMs) {}

    // A new holder's ID (never 0). A reservation always gets one and
    // cancels the one before; a lock gives nullopt while another holds it.
    std::optional<uint16_t> take(uint64_t nowMs);
    // Whether `id` holds the exchange now (0 never does); a request of the
    // holder keeps a lock from timing out.
    bool holds(uint16_t id, uint64_t nowMs);
    // The holder lets go; any other ID changes nothing.
    void release(uint16_t id);
    // The BMC ends the exchange itself (another requester, a reset).
    void cancel() { holder_ = 0; }
    // The current holder's ID; 0 when nobody holds it.
    uint16_t holder(uint64_t nowMs);

private:
    bool expired(uint64_t nowMs) const;

    Kind kind_;
    uint64_t timeoutMs_;
    uint16_t holder_ = 0;
    uint16_t last_ = 0;       // the last ID given out
    uint64_t touchedMs_ = 0;  // the holder's last request
};

}  // namespace sim
