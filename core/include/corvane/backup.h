#pragma once
/*
 * Backup and restore of the BMC's configuration: the backup set's files
 * (seven section documents, the other BMC settings, the FRU images, the BIOS
 * NVRAM image), the archive of the two-module series and the path-memory
 * files. Every file of a set is created readable by its owner only (0600)
 * and written to a temporary name that is renamed into place only when the
 * file is complete.
 *
 * Outside programs are started from the tool folder with an argument vector
 * (never a shell command line), with a time bound, and their exit status is
 * examined: "corvzip" and "corvunz" pack and unpack the staging folder (the
 * tool folder's "temp", kept at 0700), and "/bin/sh" runs the site scripts
 * "backup_bios.sh" and "restore_bios.sh" with the folder as argument.
 */
#include <stdint.h>

#include "host/export.h"

/* Section files of a backup set, in the order of BackupRequest.skip. */
#define CORVANE_BACKUP_SECTIONS 7
/* Size of each result list of execute_backup and execute_restore: names are
 * appended (a line feed and the name) only while they fit, terminator
 * included. */
#define CORVANE_BACKUP_LIST_SIZE 300
/* Paths of the request record and of read_bkup_rstr_config. */
#define CORVANE_BACKUP_PATH_SIZE 256

/* execute_zip modes and its result for an archive of another kind. */
#define CORVANE_ZIP_PACK 0
#define CORVANE_ZIP_UNPACK 1
#define CORVANE_ZIP_NOT_A_BACKUP 15

/* Kinds of the path-memory files. */
#define CORVANE_PATH_BACKUP 0
#define CORVANE_PATH_RESTORE 1

typedef struct BackupRequest {
    char dir[CORVANE_BACKUP_PATH_SIZE];     /* backup folder, no trailing separator */
    char iniPath[CORVANE_BACKUP_PATH_SIZE]; /* path-memory file to update ("json_config.ini") */
    /* Non-zero leaves the file out: useraccount, network, alert, operation,
     * eco, basic, battery. */
    int32_t skip[CORVANE_BACKUP_SECTIONS];
} BackupRequest;

CORVANE_EXTERN_C_BEGIN

/* Saves each section that is not skipped into its file of `dir`, appending
 * its name to the error or the success list (CORVANE_BACKUP_LIST_SIZE bytes
 * each, NUL-terminated, owned and cleared by the caller). Outside the
 * two-module series "BACKUP_PATH=" in iniPath is updated afterwards. */
CORVANE_EXPORT void execute_backup(const BackupRequest* request, char* errorList, char* successList);
/* Writes each section file that is not skipped back into the BMC, 2000 ms
 * apart; each file ends in exactly one list. On the two-module series a
 * section goes to every active module ("network.json" only to the module the
 * caller selected). Outside that series "RESTORE_PATH=" in iniPath is
 * updated afterwards. */
CORVANE_EXPORT void execute_restore(const BackupRequest* request, char* errorList, char* invalidList,
                                    char* successList);

/* Reads a section file into a newly allocated, NUL-terminated text
 * (*data; the caller frees it with free()). In a file named "network.json"
 * every line holding "\"CURTIME\" :" (the BMC's clock) is left out. 0 / -1. */
CORVANE_EXPORT int32_t read_backupData(char** data, const char* path);
/* Writes `size` bytes (mode 1 binary, otherwise text: the same on this
 * system) to `path`; nothing is written for 0 bytes. 0 / -1. */
CORVANE_EXPORT int32_t write_backupData(const char* data, const char* path, int32_t size, int32_t mode);
/* 0 when `json` parses and, for the seven section codes, holds the section's
 * top-level key; -1 otherwise. */
CORVANE_EXPORT int32_t check_backupData(int32_t kind, const char* json);

/* The last backup (kind 0) or restore (kind 1) folder recorded in
 * "bkup_rstr_config.ini" of `folder`, into `path`
 * (CORVANE_BACKUP_PATH_SIZE bytes). 0 / -1. */
CORVANE_EXPORT int32_t read_bkup_rstr_config(const char* folder, int32_t kind, char* path);
/* Records `path` as the last backup or restore folder, keeping the other
 * kind's line. */
CORVANE_EXPORT void write_bkup_rstr_config(const char* folder, const char* path, int32_t kind);

/* Deletes every file of `folder` (folders in it stay). 0 / -1. */
CORVANE_EXPORT int32_t clearBackupFiles(const char* folder);

/* Mode 0 packs the staging folder (the marker "_corvane_zip" and at most 16
 * files) into `archivePath`, which is replaced only when packing succeeded;
 * more files than that fail. Mode 1 unpacks `archivePath` into the staging
 * folder: 15 when it holds no marker (nothing else is extracted). Any other
 * mode does nothing. 0, -1 or 15. */
CORVANE_EXPORT int32_t execute_zip(const char* toolDir, const char* archivePath, int32_t mode);

/* "bmc_other.dat": PEF state, boot device and the two agent addresses. */
CORVANE_EXPORT int32_t execute_other_bmc_backup(const char* folder);
/* Checks every field of "bmc_other.dat", then writes the settings to every
 * active module. 0, -1, or the first failing result of a write. */
CORVANE_EXPORT int32_t execute_other_bmc_restore(const char* folder);

/* Runs "backup_bios.sh" of the tool folder, which leaves "biosnvram.bin" in
 * `outputFolder`; an older image there is removed first. 0 / -1. */
CORVANE_EXPORT int32_t execute_bios_backup(const char* toolDir, const char* outputFolder);
/* Runs "restore_bios.sh" of the tool folder on `inputFolder`. 0 / -1. */
CORVANE_EXPORT int32_t execute_bios_restore(const char* toolDir, const char* inputFolder);

CORVANE_EXTERN_C_END
