#pragma once
// The identity state (device kind, product ID, flags, network kind) is part
// of the core library's process-wide state, kept with the rest of it in
// common/core_state.h; areas that branch on the platform read it there or
// through the exported queries of corvane/identity.h.
#include "common/core_state.h"
