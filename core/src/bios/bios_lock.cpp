// The lock of the BIOS settings area: bit 2 of the area flags in block 1,
// shared with every other writer of the area (the BIOS itself, other tools).
// A writer takes it, writes block 1, and releases it with the changed bit set.
#include "bios/bios_internal.h"
#include "command/command_internal.h"
#include "corvane/bios.h"
#include "host/boundary.h"
#include "host/clock.h"

namespace corvane::bios {
namespace {
// Another writer's lock is waited for once, this long.
constexpr uint32_t kLockWaitMs = 5000;
}  // namespace
}  // namespace corvane::bios

using namespace corvane;
using namespace corvane::bios;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t getBios_inProgress(uint8_t* flags, uint32_t /*unused*/)
try {
    CORE_LOG_BANNER();
    if (flags == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    if (readByte(kWriteBlock, kOffsetAreaFlags, flags) != 0) {
        return -1;
    }
    if ((*flags & kAreaInProgress) == 0) {
        return 0;
    }
    CORE_LOG("BIOS area in progress : %x", *flags);
    host::clock().sleepMs(kLockWaitMs);
    return readByte(kWriteBlock, kOffsetAreaFlags, flags);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBios_inProgress(uint8_t flags)
try {
    CORE_LOG_BANNER();
    return writeByte(kOffsetAreaFlags, flags);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t catch_biosInProg(uint8_t* flags)
try {
    CORE_LOG_BANNER();
    if (flags == nullptr) {
        CORE_LOG("invalid argument");
        return -1;
    }
    if (getBios_inProgress(flags, 0) != 0) {
        return -1;
    }
    if ((*flags & kAreaInProgress) != 0) {
        CORE_LOG("Other writer holds the BIOS area : %x", *flags);
        return 1;
    }
    const uint8_t asRead = *flags;
    *flags |= kAreaInProgress;
    bool answered = false;
    if (writeByte(kOffsetAreaFlags, *flags, &answered) == 0) {
        return 0;
    }
    // Refused: nothing was taken. Without any answer the BMC may have taken
    // the byte: it is put back as it was read, so the lock is not left held.
    if (!answered) {
        CORE_LOG("BIOS area lock write unanswered : restoring %x", asRead);
        writeByte(kOffsetAreaFlags, asRead);
    }
    *flags = asRead;
    return -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t release_biosInProg(uint8_t flags, int32_t changed)
try {
    CORE_LOG_BANNER();
    uint8_t released = flags & static_cast<uint8_t>(~kAreaInProgress);
    if (changed == 1) {
        released |= kAreaChanged;
    }
    return setBios_inProgress(released);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
