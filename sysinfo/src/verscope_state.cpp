// Verscope's process-wide state, in one place.
#include "verscope_internal.h"

namespace verscope {

VerscopeState& verscopeState()
{
    static VerscopeState* const state = new VerscopeState;  // never destroyed: used until exit
    return *state;
}

void resetVerscopeState()
{
    verscopeState() = VerscopeState{};
    reloadAccessLog();
}

}  // namespace verscope
