#pragma once
// Maintenance and platform commands: resetting the BMC, clearing its
// configuration and its event log, the BMC account of the maker's management
// agent and the IPMI user-management commands it is made of, PEF on or off,
// the boot device of the next start, and the agent's address in the BMC's
// non-volatile memory.
#include <stdint.h>

#include "host/export.h"

/* Boot device indexes of getBoot_Device and setBoot_Device. */
#define CORVANE_BOOT_NO_CHANGE 0
#define CORVANE_BOOT_PXE 1
#define CORVANE_BOOT_HDD 2
#define CORVANE_BOOT_CD_DVD 3
#define CORVANE_BOOT_REMOTE_FD 4
#define CORVANE_BOOT_REMOTE_CD_DVD 5
#define CORVANE_BOOT_REMOTE_USB 6
#define CORVANE_BOOT_FD 7

CORVANE_EXTERN_C_BEGIN

// Resets the BMC (Warm Reset; on a Pesca device the OEM reset request
// 0x36/0x37), waits 30 s and then asks Get Device ID up to 30 times, 1 s
// apart. 0 when the BMC answered again; -1 when the reset was refused or
// the BMC did not come back ("Warm Reset getDeviceID retry over").
CORVANE_EXPORT int32_t reset_Bmc(void);
// Returns the BMC's configuration to its defaults (OEM 0x3E/0x05 "VYR" 1 2),
// then waits for the BMC as reset_Bmc does. 0 or -1.
CORVANE_EXPORT int32_t clear_Corvane(void);
// Erases the SEL: Reserve SEL and Clear SEL (initiate), then Reserve SEL and
// Clear SEL (erasure status) until the erasure completed, 1 s apart. A
// reservation cancelled by another SEL user (0xC5) is retried with a new
// one, up to 20 attempts per pass. 0 when the SEL was erased; -1 otherwise.
CORVANE_EXPORT int32_t clear_BmcSel(void);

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

// PEF control (PEF configuration parameter 1): 0 PEF enabled, 1 disabled,
// -1 failure.
CORVANE_EXPORT int32_t getPEF_Enable(void);
// Switches PEF on (enable 1) or off (anything else) under the PEF
// set-in-progress handshake; the other control bits keep their values. The
// set-in-progress flag, once set here, is cleared again on every path. 0 or
// -1.
CORVANE_EXPORT int32_t setPEF_Enable(uint8_t enable);
// The boot device of the next start (System Boot Options parameter 5):
// the index of the device selector, 0 for any selector not listed; -1 failure.
CORVANE_EXPORT int32_t getBoot_Device(void);
// Chooses the boot device of the next start under the boot options'
// set-in-progress handshake: the boot flag valid bit clearing (parameter 3)
// gets bit 3, then the boot flags (parameter 5) are marked valid with the
// device's selector (index 0: valid bit and selector cleared); the other
// bits, the persistent bit among them, and data bytes 3 to 5 keep their
// values. The set-in-progress flag is cleared again on every path. 0 or -1.
CORVANE_EXPORT int32_t setBoot_Device(int32_t index);
// The management agent's two addresses kept in the BMC's non-volatile
// memory (8 bytes from offset 0x0010). 0 or -1.
CORVANE_EXPORT int32_t getNvram_AgentIp(uint8_t first[4], uint8_t second[4]);
CORVANE_EXPORT int32_t setNvram_AgentIp(const uint8_t first[4], const uint8_t second[4]);

CORVANE_EXTERN_C_END
