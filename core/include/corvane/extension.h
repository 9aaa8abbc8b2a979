#pragma once
/*
 * The Pesca family's extended functionality section (80) and power capping
 * section (82). On other device kinds every function here refuses with -1
 * and sends nothing: their BMCs have neither section.
 *
 * Section 80 holds three copies (slots) of eight server hardware settings:
 * the values in force (CURRENT), those for the next start (NEXT) and the
 * defaults (DEFAULT). The getters fill all three slots of a page record; the
 * setters take the NEXT part only, and only the NEXT slot is written.
 *
 * Both sections are written only after a successful read in this process, to
 * the BMC that requests go to. A power or time value with more digits than
 * its PowerCapRecord field is shown empty and goes back to the BMC as the BMC
 * holds it unless the page changed it; a changed text must be digits only,
 * anything else is refused with -1 and nothing is changed or sent.
 * Functions return 0 or -1, the section readers and writers also 1 when
 * another program was changing the configuration.
 */
#include <stdint.h>

#include "corvane/power_cap_record.h"
#include "host/export.h"

/* Slots of the extended functionality records. */
#define CORVANE_EXT_CURRENT 0
#define CORVANE_EXT_NEXT 1
#define CORVANE_EXT_DEFAULT 2
#define CORVANE_EXT_SLOTS 3

CORVANE_EXTERN_C_BEGIN

/* Reads section 80 into the library's copy. */
CORVANE_EXPORT int32_t get_bmcExtension(void);
/* Writes the copy's NEXT slot as section 80. */
CORVANE_EXPORT int32_t set_bmcExtension(void);

/* Cooling, per slot: the battery backup unit on a PCI slot (0 not installed,
 * 1 installed). Always reads the section first. */
CORVANE_EXPORT int32_t get_bmcExtCool(int32_t cooling[CORVANE_EXT_SLOTS]);
CORVANE_EXPORT int32_t set_bmcExtCool(const int32_t* next, int32_t send);
/* Fault handling, per slot: [0] degraded server boot policy (0 boot, 1 not
 * boot), [1] failing unit removal, [2] FRB2 monitoring (0 enable, 1 disable). */
CORVANE_EXPORT int32_t get_bmcExtFault(int32_t fault[CORVANE_EXT_SLOTS][3], int32_t refresh);
CORVANE_EXPORT int32_t set_bmcExtFault(const int32_t next[3], int32_t send);
/* Diagnostics, per slot: periodic diagnosis (0 enable, 1 disable). */
CORVANE_EXPORT int32_t get_bmcExtDiagnostics(int32_t diagnostics[CORVANE_EXT_SLOTS], int32_t refresh);
CORVANE_EXPORT int32_t set_bmcExtDiagnostics(const int32_t* next, int32_t send);
/* Configuration, per slot: [0] master clock module (0 Clock1, 1 Clock2),
 * [1] spare memory and [2] spare PCIe configuration mode (0 static,
 * 1 dynamic). The setter always writes the section. */
CORVANE_EXPORT int32_t get_bmcExtConfig(int32_t config[CORVANE_EXT_SLOTS][3], int32_t refresh);
CORVANE_EXPORT int32_t set_bmcExtConfig(const int32_t next[3]);

/* Reads section 82 into the library's copy. */
CORVANE_EXPORT int32_t get_bmcPowerCappingPesca(void);
/* Writes the copy as section 82 (the current power value as read). */
CORVANE_EXPORT int32_t set_bmcPowerCappingPesca(void);
/* Reads section 82, then fills the record. */
CORVANE_EXPORT int32_t get_bmcPowerCapConfigPesca(PowerCapRecord* record);
/* Puts the record into the copy and writes the section. The alert mode, Pn
 * and the correction time are taken only where the BMC offers the alert
 * mode. */
CORVANE_EXPORT int32_t set_bmcPowerCapConfigPesca(const PowerCapRecord* record);

CORVANE_EXTERN_C_END
