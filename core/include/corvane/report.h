#pragma once
/*
 * Configuration report: a plain-text record of the BMC's configuration,
 * section by section, for a command-line caller (corvane-report). Each
 * get_bmcOutputData... function reads its section through the section's
 * getters and prints it to a file, or to the standard output when the file
 * is null: a banner of 69 characters, the section header in square brackets,
 * lines of a label padded to 45 characters, ":" and the value, and an empty
 * line. A section whose data cannot be read prints
 * "Get BMC information was failed." in place of its header and lines, logs
 * why and answers REPORT_SECTION_FAILED; the caller goes on with the next.
 *
 * No password of any section reaches the report.
 *
 * The argument analysis selects the sections by option letters; the option
 * record carries one flag per section (1 print it, 0 not selected, -1 not
 * available on this BMC), preset by check_SupportData.
 */
#include <stdint.h>
#include <stdio.h>

#include "corvane/alert.h"
#include "host/export.h"

/* Results of check_ArgumentAnalysis besides 0 and -1. */
#define REPORT_ARGUMENTS_HELP 6
#define REPORT_ARGUMENTS_VERSION 7
/* Result of a report section whose data was not available. */
#define REPORT_SECTION_FAILED 10

/* Values of a section flag of ReportOptions. */
#define REPORT_SECTION_SELECTED 1
#define REPORT_SECTION_NOT_SELECTED 0
#define REPORT_SECTION_UNAVAILABLE (-1)

/* The option flags record. The leading area belongs to the caller and is
 * never touched; the flags follow in the order of their option letters. */
typedef struct ReportOptions {
    char area[256];
    int32_t user;            /* "u" user accounts */
    int32_t network;         /* "n" network */
    int32_t alert;           /* "a" alerts */
    int32_t systemOperation; /* "s" system operation (remote KVM and media) */
    int32_t eco;             /* "e" ECO */
    int32_t control;         /* "c" control (next boot device) */
    int32_t misc;            /* "m" miscellaneous */
    int32_t battery;         /* "t" battery controller */
    int32_t extended;        /* "x" extended functionality */
} ReportOptions;

/* The alert policy table the sensor alert tables are printed from: the item
 * tables of init_compPolicyAlert (or its Pesca and two-module siblings) and
 * the policy blocks their state pointers point into, filled by
 * get_bmcAltSensor with the mail policy level in block 0 and the SNMP policy
 * level in block 3. */
typedef struct AlertPolicyTable {
    AlertItemTable items;
    AlertPolicyBlock blocks;
} AlertPolicyTable;

CORVANE_EXTERN_C_BEGIN

/* Opens `path` with the fopen mode text `mode` into *file. A file created or
 * written is readable by its owner only (it holds addresses and user names).
 * 0; -1 after logging "fopen error(errno:%d)(filename:%s)(type:%s).". */
CORVANE_EXPORT int32_t file_open(FILE** file, const char* path, const char* mode);
/* Closes the file; null is ignored. */
CORVANE_EXPORT void file_close(FILE* file);
/* Writes the text to the file, or verbatim to the standard output when the
 * file is null. */
CORVANE_EXPORT void put_Data(const char* text, FILE* file);

/* Reads the arguments (argv[0] the program name): 6 when "-h" comes first
 * of "-h" and "-v", 7 when "-v" does; otherwise "-o" (taking nothing) and
 * "-bmc LETTERS" are accepted and the letters select sections, -1 for any
 * other argument or a refused letter. Without any section selected, every
 * available one is. 0 on success. */
CORVANE_EXPORT int32_t check_ArgumentAnalysis(ReportOptions* options, int32_t argc, char* const argv[]);
/* Selects the sections of the letters "acemnstux"; -1 at an unknown letter
 * or one of a section not available (the letters before it stay selected). */
CORVANE_EXPORT int32_t check_OptionArg(ReportOptions* options, const char* letters);
/* Presets the availability: ECO by the ECO support check, control (not on
 * the Pesca family), extended functionality (only there) and the battery
 * controller; the other flags stay. The battery check's result. */
CORVANE_EXPORT int32_t check_SupportData(ReportOptions* options);

/* The report sections: 0, or REPORT_SECTION_FAILED. */
CORVANE_EXPORT int32_t get_bmcOutputDataSystemInfo(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataNetwork(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataUser(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataAlert(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataControl(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataMisc(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataEco(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataBattery(FILE* file);
/* The extended functionality as the server takes it at its next start. */
CORVANE_EXPORT int32_t get_bmcOutputDataExtendFunc(FILE* file);
CORVANE_EXPORT int32_t get_bmcOutputDataSystemOperate(FILE* file);

/* Prints a sensor alert table: mail 1 the three mail receivers' (with the
 * mail policy level), any other value SNMP's. Each item the BMC lists gives
 * three lines, one per severity level, with a cell per receiver:
 * "Not-Support", "Disable" or "Enable". */
CORVANE_EXPORT void output_sensor_data(const AlertPolicyTable* table, FILE* file, int32_t mail);

CORVANE_EXTERN_C_END
