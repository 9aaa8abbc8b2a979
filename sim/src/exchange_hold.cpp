// Multi-request exchanges held by one client (exchange_hold.h).
#include "exchange_hold.h"

namespace sim {

bool ExchangeHold::expired(uint64_t nowMs) const
{
    // The nowMs > touchedMs_ test keeps a backward clock step from expiring a lock. Example:
    // touched at 1000 with a 500 ms time-out, the lock is free at 1500 but not at 1499.
    return kind_ == Kind::Lock && timeoutMs_ != 0 && holder_ != 0 && nowMs > touchedMs_ &&
           nowMs - touchedMs_ >= timeoutMs_;
}

std::optional<uint16_t> ExchangeHold::take(uint64_t nowMs)
{
    if (kind_ == Kind::Lock && holder(nowMs) != 0)
        return std::nullopt;
    // IDs wrap from 65535 to 1 and skip 0, which means "nobody holds it".
    last_ = static_cast<uint16_t>(last_ + 1);
    if (last_ == 0)
        last_ = 1;
    holder_ = last_;
    touchedMs_ = nowMs;
    return holder_;
}

bool ExchangeHold::holds(uint16_t id, uint64_t nowMs)
{
    // holder() clears an expired lock first, so a late request fails.
    if (id == 0 || id != holder(nowMs))
        return false;
    touchedMs_ = nowMs;
    return true;
}

void ExchangeHold::release(uint16_t id)
{
    if (id != 0 && id == holder_)
        holder_ = 0;
}

uint16_t ExchangeHold::holder(uint64_t nowMs)
{
    if (expired(nowMs))
        holder_ = 0;
    return holder_;
}

}  // namespace sim
