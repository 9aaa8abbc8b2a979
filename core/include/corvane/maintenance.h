#pragma once
// Maintenance and platform commands: the BMC account of the maker's
// management agent, and the IPMI user-management commands it is made of.
#include <stdint.h>

#include "host/export.h"

CORVANE_EXTERN_C_BEGIN

// The management agent's BMC account (natural alignment of the int32 fields).
typedef struct OrvisMngAccount {
    char password[17];  // at most 16 characters
    char userName[17];  // at most 16 characters
    int32_t userId;     // BMC user number to configure
    int32_t channel;    // LAN channel
} OrvisMngAccount;

// Creates the account: Set User Access, Set User Name, Set User Password
// (enable, then set), Set User Payload Access (serial over LAN) for the
// account, then disables user 1 (the anonymous user). Each step runs only if
// all before it succeeded; the result is the first failing step's result, or
// 0. A record with a user ID outside 1..63, a channel outside 0..15, or a
// name or password that is not terminated within its field is refused with -1
// and nothing is sent.
CORVANE_EXPORT int32_t set_OrvisMng(const OrvisMngAccount* account);
// Zeroes the record and fills user ID, channel and user name (at most 16
// characters kept). 0; -1 for a null record.
CORVANE_EXPORT int32_t clear_OrvisMng(OrvisMngAccount* account, int32_t userId, int32_t channel,
                                      const char* userName);

// IPMI user commands of the user account section (netfn 0x06). Each returns
// 0 or -1. A channel above 15, a user ID above 63, or a name or password
// longer than 16 bytes is refused with -1 and nothing is sent.
// Set User Access: IPMI messaging and link authentication enabled,
// administrator privilege limit.
CORVANE_EXPORT int32_t set_UserAccess(uint8_t userId, uint8_t channel);
// Set User Name: the name zero-padded to 16 bytes.
CORVANE_EXPORT int32_t set_UserName(uint8_t userId, const char* name);
// Set User Password: enable the user, then (only if that succeeded) set the
// password zero-padded to 16 bytes. The result is that of the last request.
CORVANE_EXPORT int32_t set_UserPassword(uint8_t userId, const char* password);
// Set User Payload Access: serial over LAN enabled for the user.
CORVANE_EXPORT int32_t set_UserPayloadAccessEnable(uint8_t channel, uint8_t userId);
// Set User Password with the disable operation.
CORVANE_EXPORT int32_t set_DisableUser(uint8_t userId);

CORVANE_EXTERN_C_END
