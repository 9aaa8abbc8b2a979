// The BMC account of the maker's management agent (Orvis): prepared by the
// main menu, created by the management dialog.
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"

namespace {

// True when the text ends within its field.
template <size_t N> bool terminated(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t set_OrvisMng(const OrvisMngAccount* account)
try {
    if (account == nullptr || !terminated(account->password) || !terminated(account->userName) ||
        account->userId < 1 || account->userId > 63 || account->channel < 0 || account->channel > 15) {
        CORE_LOG("set_OrvisMng invalid account record");
        return -1;
    }
    const auto userId = static_cast<uint8_t>(account->userId);
    const auto channel = static_cast<uint8_t>(account->channel);
    int32_t result = set_UserAccess(userId, channel);
    if (result == 0) {
        result = set_UserName(userId, account->userName);
    }
    if (result == 0) {
        result = set_UserPassword(userId, account->password);
    }
    if (result == 0) {
        result = set_UserPayloadAccessEnable(channel, userId);
    }
    if (result == 0) {
        // The BMC's anonymous user is switched off.
        result = set_DisableUser(1);
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t clear_OrvisMng(OrvisMngAccount* account, int32_t userId, int32_t channel,
                                      const char* userName)
try {
    if (account == nullptr) {
        return -1;
    }
    std::memset(account, 0, sizeof(*account));
    account->userId = userId;
    account->channel = channel;
    std::snprintf(account->userName, sizeof(account->userName), "%s", userName != nullptr ? userName : "");
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
