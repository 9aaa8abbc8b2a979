// Configuration transfer: section documents moved 16 bytes at a time through
// the OEM read (0x3E/0x35) and write (0x3E/0x34) requests inside one transfer
// that the BMC opens with a handle and closes; the configuration-written
// notice of the two-module series.
//
// The user-account, alert and basic sections hold passwords: their chunks
// travel under a SecretScope (as does any document while the caller holds
// one), so that the log shows "**" for the document bytes, and every buffer
// that held such a document is wiped before it is freed.
#include <string.h>  // explicit_bzero

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "host/clock.h"

namespace corvane {
namespace {

constexpr uint8_t kOemNetfnLun = 0xF8;  // OEM netfn 0x3E
constexpr uint8_t kReadCommand = 0x35;
constexpr uint8_t kWriteCommand = 0x34;
constexpr uint8_t kBusy = 0x80;  // another writer holds the section
constexpr uint32_t kChunk = 16;
constexpr int kStartAttempts = 5;
constexpr uint32_t kStartWaitMs = 2000;
constexpr int kPreparePolls = 20;
constexpr int kCompletionPolls = 90;
constexpr uint32_t kPollWaitMs = 1000;
constexpr size_t kInitialCapacity = 2048;
constexpr size_t kGrowth = 1024;

// Read phases.
constexpr uint8_t kReadStart = 0, kReadPrepare = 1, kReadChunk = 2, kReadEnd = 3;
// Write phases.
constexpr uint8_t kWriteStart = 0, kWriteChunk = 1, kWriteEnd = 2, kWriteCompletion = 3;

// Where the document bytes are: from byte 8 of a write request, from
// byte 4 of a read answer (byte 3 is the last-chunk flag).
constexpr size_t kWriteChunkAt = 8;
constexpr size_t kReadChunkAt = 4;

// The sections whose documents hold passwords: basic (management password),
// user accounts, alerts (SMTP password).
bool holdsSecrets(uint8_t section)
{
    return section == SECTION_BASICCONFIG || section == SECTION_USERACCOUNTCONFIG ||
           section == SECTION_ALERTCONFIG;
}

// A mask over the chunks of a secret document while it lives (nothing for
// other documents).
class ChunkSecrecy {
public:
    ChunkSecrecy(bool secret, size_t requestFrom, size_t answerFrom)
    {
        if (secret)
            scope_.emplace(requestFrom, answerFrom);
    }

private:
    std::optional<SecretScope> scope_;
};

void putOffset(uint8_t* at, uint32_t offset)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(offset >> (8 * i));
}

enum class Start { Opened, Busy, Failed };

// The start request with its busy retries: up to 5 attempts, 2000 ms apart
// while the BMC answers 0x80.
Start startTransfer(uint8_t command, uint8_t section, uint8_t& handle, int& status, int& attempts)
{
    const uint8_t request[4] = {kOemNetfnLun, command, 0, section};
    Response response;
    for (attempts = 1; attempts <= kStartAttempts; ++attempts) {
        status = sendRequest(request, response);
        if (const auto data = response.data(1)) {
            handle = (*data)[0];
            return Start::Opened;
        }
        if (status == 0) {
            // Taken, but without the handle: no transfer to go on with.
            CORE_LOG("start answer without a handle : %zu bytes", response.length());
            status = -1;
            return Start::Failed;
        }
        if (response.completionCode() != kBusy)
            return Start::Failed;
        if (attempts < kStartAttempts)
            host::clock().sleepMs(kStartWaitMs);
    }
    attempts = kStartAttempts;
    return Start::Busy;
}

// Grows the document buffer by 1024 bytes, zeroing the new part so that the
// document always ends with a NUL. A buffer that held a secret document is
// wiped before it is let go (realloc would free it as it stands).
bool growDocument(char** document, size_t& capacity, bool secret)
{
    char* grown = nullptr;
    if (secret) {
        grown = static_cast<char*>(std::malloc(capacity + kGrowth));
        if (grown) {
            std::memcpy(grown, *document, capacity);
            explicit_bzero(*document, capacity);
            std::free(*document);
        }
    } else {
        grown = static_cast<char*>(std::realloc(*document, capacity + kGrowth));
    }
    if (!grown)
        return false;
    std::memset(grown + capacity, 0, kGrowth);
    capacity += kGrowth;
    *document = grown;
    return true;
}

}  // namespace

}  // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_EXPORT int32_t getBmcBackupData(uint8_t section, char** document)
try {
    CORE_LOG_BANNER();
    if (!document) {
        CORE_LOG("getBmcBackupData invalid argument");
        return -1;
    }
    size_t capacity = kInitialCapacity;
    char* buffer = static_cast<char*>(std::calloc(capacity, 1));
    *document = buffer;
    if (!buffer) {
        CORE_LOG("malloc error");
        return -1;
    }

    uint8_t handle = 0;
    int status = 0;
    int attempts = 0;
    switch (startTransfer(kReadCommand, section, handle, status, attempts)) {
    case Start::Failed:
        CORE_LOG("getBmcBackupData bmcCommand(start) error : %d", status);
        return -1;
    case Start::Busy:
        CORE_LOG("GetBmcBackupData bmcCommand(start) retry timeout : %d\n", attempts);
        return 1;
    case Start::Opened:
        break;
    }

    int32_t result = 0;
    Response response;
    const bool secret = holdsSecrets(section) || SecretScope::active();

    // Prepare: poll until the BMC has the document ready.
    bool ready = false;
    const uint8_t prepare[4] = {kOemNetfnLun, kReadCommand, kReadPrepare, handle};
    for (int poll = 1; poll <= kPreparePolls; ++poll) {
        status = sendRequest(prepare, response);
        if (status != 0) {
            CORE_LOG("GetBmcBackupData bmcCommand(prep) error : %d\n", status);
            result = -1;
            break;
        }
        const auto state = response.data(1);
        if (!state) {
            CORE_LOG("GetBmcBackupData prep answer without its state\n");
            result = -1;
            break;
        }
        if ((*state)[0] == 0) {
            ready = true;
            break;
        }
        if ((*state)[0] == 2) {
            CORE_LOG("GetBmcBackupData Prep error\n");
            result = -1;
            break;
        }
        // Every poll that finds the BMC still preparing is followed by a
        // wait, the twentieth too.
        host::clock().sleepMs(kPollWaitMs);
    }
    if (!ready && result == 0) {
        CORE_LOG("GetBmcBackupData retry count over : %d\n", kPreparePolls);
        result = -1;
    }

    // Read 16-byte chunks until the last-chunk flag.
    if (result == 0) {
        uint8_t read[9] = {kOemNetfnLun, kReadCommand, kReadChunk, handle, 0, 0, 0, 0, kChunk};
        uint32_t offset = 0;
        for (;;) {
            putOffset(&read[4], offset);
            {
                const ChunkSecrecy chunkSecrecy(secret, SecretScope::kNothing, kReadChunkAt);
                status = sendRequest(read, response);
            }
            if (status != 0) {
                CORE_LOG("bmcCommand(read) error : %d\n", status);
                result = -1;
                break;
            }
            // The flag and all 16 bytes of the chunk, or no chunk at all:
            // a short answer is never taken for document bytes.
            const auto chunk = response.data(1 + kChunk);
            if (!chunk) {
                CORE_LOG("bmcCommand(read) answer too short : %zu\n", response.length());
                result = -1;
                break;
            }
            std::memcpy(*document + offset, chunk->bytes().data() + 1, kChunk);
            const bool lastChunk = (*chunk)[0] == 1;
            if (secret)
                response.wipe();
            offset += kChunk;
            // Grow before looking at the flag: a full last chunk still
            // leaves room for the terminating NUL.
            if (offset >= capacity && !growDocument(document, capacity, secret)) {
                CORE_LOG("realloc error");
                (*document)[capacity - 1] = '\0';
                result = -1;
                break;
            }
            if (lastChunk)
                break;
            if (offset >= CORVANE_MAX_DOCUMENT_SIZE) {
                CORE_LOG("document exceeds %u bytes without its last chunk\n", CORVANE_MAX_DOCUMENT_SIZE);
                result = -1;
                break;
            }
        }
    }

    // End: always once the transfer was opened, so that the BMC closes it.
    const uint8_t end[4] = {kOemNetfnLun, kReadCommand, kReadEnd, handle};
    status = sendRequest(end, response);
    if (status != 0) {
        CORE_LOG("GetBmcBackupData bmcCommand(end) error : %d\n", status);
        result = -1;
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setBmcBackupData(uint8_t section, const char* document)
try {
    CORE_LOG_BANNER();
    if (!document) {
        CORE_LOG("setBmcBackupData invalid argument");
        return -1;
    }
    const size_t length = std::strlen(document);
    if (length > CORVANE_MAX_DOCUMENT_SIZE) {
        CORE_LOG("setBmcBackupData document too long : %zu", length);
        return -1;
    }

    uint8_t handle = 0;
    int status = 0;
    int attempts = 0;
    switch (startTransfer(kWriteCommand, section, handle, status, attempts)) {
    case Start::Failed:
        CORE_LOG("setBmcBackup bmcCommand(start) error : %d\n", status);
        return -1;
    case Start::Busy:
        CORE_LOG("SetBmcBackupData bmcCommand(start) retry timeout : %d\n", attempts);
        return 1;
    case Start::Opened:
        break;
    }

    int32_t result = 0;
    Response response;
    const bool secret = holdsSecrets(section) || SecretScope::active();

    // Write 16-byte chunks; the last one (possibly empty) is shorter or full.
    uint8_t write[kWriteChunkAt + kChunk] = {kOemNetfnLun, kWriteCommand, kWriteChunk, handle};
    for (uint32_t offset = 0;; offset += kChunk) {
        putOffset(&write[4], offset);
        std::memset(&write[kWriteChunkAt], 0, kChunk);
        const size_t remaining = length - offset;
        const bool last = remaining <= kChunk;
        const size_t size = last ? remaining : kChunk;
        std::memcpy(&write[kWriteChunkAt], document + offset, size);
        {
            const ChunkSecrecy chunkSecrecy(secret, kWriteChunkAt, SecretScope::kNothing);
            status = sendRequest(std::span<const uint8_t>(write, kWriteChunkAt + size), response);
        }
        if (status != 0) {
            CORE_LOG("bmcCommand(write) error : %d\n", status);
            result = -1;
            break;
        }
        if (last)
            break;
    }
    if (secret)
        explicit_bzero(write, sizeof write);

    const uint8_t end[4] = {kOemNetfnLun, kWriteCommand, kWriteEnd, handle};
    status = sendRequest(end, response);
    if (status != 0) {
        CORE_LOG("setBmcBackupData bmcCommand(end) error : %d\n", status);
        result = -1;
    }

    // Completion: poll until the BMC has applied the section.
    if (result == 0) {
        bool done = false;
        const uint8_t completion[4] = {kOemNetfnLun, kWriteCommand, kWriteCompletion, handle};
        for (int poll = 1; poll <= kCompletionPolls; ++poll) {
            status = sendRequest(completion, response);
            if (status != 0) {
                CORE_LOG("bmcCommand(comp) error : %d\n", status);
                result = -1;
                break;
            }
            // The state is valid only in a 4-byte answer.
            const auto state = response.data(1);
            const bool stateValid = state && state->size() == 1;
            if (stateValid && (*state)[0] == 0) {
                done = true;
                break;
            }
            if (stateValid && (*state)[0] == 2) {
                CORE_LOG("Comp error is_comp : %d\n", (*state)[0]);
                result = -1;
                break;
            }
            // Still applying: a wait after every such poll, the last too.
            host::clock().sleepMs(kPollWaitMs);
        }
        if (!done && result == 0) {
            CORE_LOG("setBmcBackup comp retry count over : %d\n", kCompletionPolls);
            result = -1;
        }
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t setCorvaneFlag(int32_t index)
try {
    CORE_LOG_BANNER();
    if (index < 0 || index > 4) {
        CORE_LOG("setCorvaneFlag invalid argument : %d", index);
        return -1;
    }
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    const uint8_t notice[6] = {0xF0, 0x1D, 0x00, bit, 0x00, bit};
    Response response;
    if (sendRequest(notice, response) != 0) {
        g_config_flag_result = -1;
        CORE_LOG("Failed to Set BMC Config flag Command.(%d)", index);
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getResultBmcFlag(void)
try {
    const int32_t result = g_config_flag_result;
    g_config_flag_result = 0;
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_GetMessageFlag(uint8_t* flags)
try {
    if (!flags)
        return -1;
    const uint8_t request[2] = {0x18, 0x31};
    Response response;
    sendRequest(request, response);
    const auto data = response.data(1);
    if (!data)
        return -1;
    *flags = (*data)[0];
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t clear_MessageFlag(uint8_t* flags)
try {
    if (!flags)
        return -1;
    const uint8_t request[3] = {0x18, 0x30, *flags};
    Response response;
    return sendRequest(request, response);
}
CORVANE_BOUNDARY(-1)

}  // extern "C"
