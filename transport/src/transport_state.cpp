// The transport library's process-wide state, in one place.
#include "transport_internal.h"

namespace portico {

TransportState& transportState()
{
    static TransportState* const state = new TransportState;  // never destroyed: used until exit
    return *state;
}

RouteState& routeState()
{
    return transportState().route;
}

void resetTransportState()
{
    transportState() = TransportState{};
    reloadAccessLog();
}

}  // namespace portico
