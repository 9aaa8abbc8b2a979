#pragma once
/*
 * The "Miscellaneous", "System Operation" and "Control" settings:
 *   - the basic section (section 0): what the BMC does when its event log is
 *     full, which accesses it logs (kept, not on a page), what the server
 *     does when AC power returns and after which delay, and the management
 *     by the maker's agent; with three facts read beside it: PEF on or off,
 *     the power-restore delay the BMC offers, and the BIOS's standby power
 *     saving;
 *   - the operation section (section 4): remote KVM and remote media;
 *   - the boot device of the next start.
 *
 * A section is written only after a successful read in this process, and a
 * value a record cannot show whole (a delay or port with more digits than
 * its field, a management password longer than 19 characters) goes back to
 * the BMC as the BMC holds it unless the page changed it. A decimal text
 * the page changed must be digits only; anything else is refused with -1
 * and nothing is changed or sent.
 *
 * Inverted flags hold 0 for "on", as the pages bind them to radio-button
 * indexes. Functions return 0 or -1 unless they say otherwise; section
 * readers and writers return 1 when another program was changing the
 * configuration.
 */
#include <stdint.h>

#include "corvane/maintenance.h" /* the boot device indexes */
#include "host/export.h"

/* Values of MiscRecord.flags[5] and [7] when the BMC or the BIOS does not
 * offer the setting, and of [7] when the BIOS settings were not reachable. */
#define CORVANE_MISC_NOT_OFFERED (-2)
#define CORVANE_MISC_UNREACHABLE (-1)
/* get_bmcMisc's result when everything but the BIOS setting was read. */
#define CORVANE_MISC_BIOS_UNREACHABLE 10

typedef struct MiscRecord {
    char delayTime[4]; /* seconds, decimal, at most 3 digits; empty when the
                          BMC's delay has more */
    char password[20]; /* management password, at most 19 characters and
                          terminated (set_bmcMisc refuses one that is not) */
    /* [0] PEF: 0 enabled, 1 disabled
     * [1] management by the agent ("Orvis Management"): 0 on, 1 off
     * [2] redirection: 0 on, 1 off
     * [3] SEL full: 0 "STOP", 1 "CLEAR", 2 "OVERWRITE"
     * [4] AC link: 0 "POWEROFF", 1 "LASTSTATE", 2 "POWERON"
     * [5] random delay: 0 on (delay 0), 1 off (the delay text), -2 not offered
     * [6] the smallest delay the BMC accepts (seconds)
     * [7] standby power saving (BIOS): 0 on, 1 off, -2 not offered,
     *     -1 the BIOS settings were not reachable */
    int32_t flags[8];
} MiscRecord;

typedef struct OprtKvmRecord {
    char port[6];          /* decimal, at most 5 digits */
    char encryptedPort[6]; /* decimal, at most 5 digits */
    /* [0] encryption: 0 on, 1 off; [1] cursor: 0 "SINGLE", 1 "DOUBLE";
     * [2] coordinates: 0 "RELATIVE", 1 "ABSOLUTE";
     * [3] keyboard: 0 "JP", 1 "EN", 2 "FR", 3 "DE" */
    int32_t flags[4];
} OprtKvmRecord;

typedef struct OprtMdiaRecord {
    char port[6];
    char encryptedPort[6];
    int32_t encryption; /* 0 on, 1 off */
} OprtMdiaRecord;

CORVANE_EXTERN_C_BEGIN

/* Reads section 0 and the three facts beside it into the record. 0; 10
 * (CORVANE_MISC_BIOS_UNREACHABLE) when all but the BIOS setting was read
 * (flags[7] -1); the transfer's result (-1 or 1) or -1 otherwise. */
CORVANE_EXPORT int32_t get_bmcMisc(MiscRecord* record);
/* Writes section 0 from the record (on the two-module series to each alive
 * module, each followed by PEF on or off there), then the
 * configuration-written notice. Refused without a read of the section. */
CORVANE_EXPORT int32_t set_bmcMisc(const MiscRecord* record);
/* The power-restore delay the BMC offers: the smallest delay in seconds
 * (0 to 255), or -1; *support 1 when the BMC offers a delay setting. */
CORVANE_EXPORT int32_t getPowerRestDelay(int32_t* support);

/* Reads section 4 into the library's copy. */
CORVANE_EXPORT int32_t get_bmcOperation(void);
/* Writes the copy as section 4 (on the two-module series to each alive
 * module, then the notice). Refused without a successful read. */
CORVANE_EXPORT int32_t set_bmcOperation(void);
/* Fill a record from the copy, reading section 4 first when refresh is 1. */
CORVANE_EXPORT int32_t get_bmcOprtKvm(OprtKvmRecord* record, int32_t refresh);
CORVANE_EXPORT int32_t get_bmcOprtMdia(OprtMdiaRecord* record, int32_t refresh);
/* Put a record into the copy; the KVM setter writes the section when send is
 * 1, the media setter always does. */
CORVANE_EXPORT int32_t set_bmcOprtKvm(const OprtKvmRecord* record, int32_t send);
CORVANE_EXPORT int32_t set_bmcOprtMdia(const OprtMdiaRecord* record);

/* The boot device index of the next start (CORVANE_BOOT_..., maintenance.h). */
CORVANE_EXPORT int32_t get_bmcCtrl(int32_t* index);
/* Sets it (on the two-module series on each alive module; a failed module
 * is added to the failed-module record, which is not cleared first). An
 * index outside 0 to 7 is refused and nothing is sent. */
CORVANE_EXPORT int32_t set_bmcCtrl(const int32_t* index);

CORVANE_EXTERN_C_END
