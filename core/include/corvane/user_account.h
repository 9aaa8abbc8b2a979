#pragma once
/*
 * User account section: the BMC's local users, its LDAP settings and its
 * Active Directory settings, section 1 (USERACCOUNTCONFIG).
 *
 * The library keeps one process-wide copy of the section. get_bmcUserAccount
 * fills it from the BMC; the page getters and setters move parts of it to and
 * from the records below; set_bmcUserAccount writes the copy back whole (on
 * the two-module series to each module that answered, then the
 * configuration-written notice). A getter with refresh 1 reads the section
 * first (get_bmcUsrAcct always does); a setter with send 1 writes it last
 * (set_bmcUsrLdap always does), so one read and one write serve all pages.
 * On the newer layout (is_JsonFormat() == 1) the section also holds LDAP
 * groups and the Active Directory bind user; on the older one those record
 * parts stay empty and are not written.
 *
 * Only a copy whose last read succeeded is written. A field the pages left as
 * they were shown goes back as the BMC holds it, also where the record could
 * not show it whole (a text longer than its field, a number of more digits
 * than its text). Every text is escaped in the document written, and no
 * password reaches the log.
 *
 * The IPMI user commands (set_UserAccess and its siblings) are declared in
 * maintenance.h.
 *
 * Records: fields in order, int32 little-endian with natural alignment, char
 * arrays NUL-terminated. Privilege indexes: 0 administrator, 1 operator,
 * 2 user. States: 0 enabled, 1 disabled.
 */
#include <stdint.h>

#include "host/export.h"

#define USR_ACCT_ENTRIES 12
#define USR_GROUP_ENTRIES 5

typedef struct UsrAcctRecord {
    char name[16];     /* at most 15 characters */
    char password[20]; /* at most 19 characters */
    int32_t state;     /* 0 enabled, 1 disabled */
    int32_t privilege; /* 0 administrator, 1 operator, 2 user */
} UsrAcctRecord;

typedef struct UsrLdapRecord {
    char address[16];      /* at most 15 characters */
    char port[6];          /* decimal, at most 5 digits; empty when the BMC's
                              port does not fit (kept when written back empty) */
    char searchBase[63];   /* at most 62 characters */
    char bindDomain[63];   /* at most 62 characters */
    char bindPassword[32]; /* at most 31 characters */
    int32_t state;         /* 0 enabled, 1 disabled */
} UsrLdapRecord;

typedef struct UsrLdapGrpRecord {
    char name[256];      /* at most 255 characters; empty: no group */
    char searchBase[64]; /* at most 62 characters as filled by the library,
                            63 accepted */
    int32_t privilege;
} UsrLdapGrpRecord;

typedef struct UsrActdPropRecord {
    char userDomain[256];         /* at most 255 characters */
    char timeout[4];              /* decimal seconds, at most 3 digits; empty
                                     when the BMC's value does not fit */
    char domainController[3][16]; /* at most 15 characters each */
    char bindUserName[65];        /* at most 64; newer layout only */
    char bindPassword[128];       /* at most 127; newer layout only */
    int32_t flags[4];             /* [0] state; [1..3] 1 when domain
                                     controller 1..3 is not set */
} UsrActdPropRecord;

typedef struct UsrActdGrpRecord {
    char name[256];   /* at most 255 characters; empty: no group */
    char domain[256]; /* at most 255 characters */
    int32_t privilege;
} UsrActdGrpRecord;

CORVANE_EXTERN_C_BEGIN

/* Reads the section into the process-wide copy: 0, the getBmcBackupData
 * result (1 busy, -1 failure), or -1 (unreadable document, missing key, too
 * short a list). */
CORVANE_EXPORT int32_t get_bmcUserAccount(void);
/* Writes the copy back: 0; 1 when the BMC (or a module) stayed busy; -1 on a
 * failure (on the two-module series getErrorBmcMod tells the module), also,
 * with nothing sent, when the section's last read did not succeed. */
CORVANE_EXPORT int32_t set_bmcUserAccount(void);

/* Page getters: 0, or with refresh the get_bmcUserAccount failure (the
 * records untouched); -1 for a null record. Page setters: 0 without send,
 * else the set_bmcUserAccount result; -1 for a null record. */
CORVANE_EXPORT int32_t get_bmcUsrAcct(UsrAcctRecord records[USR_ACCT_ENTRIES]);
CORVANE_EXPORT int32_t set_bmcUsrAcct(const UsrAcctRecord records[USR_ACCT_ENTRIES], int32_t send);
CORVANE_EXPORT int32_t get_bmcUsrLdap(UsrLdapRecord* record, int32_t refresh);
CORVANE_EXPORT int32_t set_bmcUsrLdap(const UsrLdapRecord* record);
CORVANE_EXPORT int32_t get_bmcUsrLdapGrp(UsrLdapGrpRecord records[USR_GROUP_ENTRIES], int32_t refresh);
CORVANE_EXPORT int32_t set_bmcUsrLdapGrp(const UsrLdapGrpRecord records[USR_GROUP_ENTRIES], int32_t send);
CORVANE_EXPORT int32_t get_bmcUsrActdProp(UsrActdPropRecord* record, int32_t refresh);
CORVANE_EXPORT int32_t set_bmcUsrActdProp(const UsrActdPropRecord* record, int32_t send);
CORVANE_EXPORT int32_t get_bmcUsrActdGrp(UsrActdGrpRecord records[USR_GROUP_ENTRIES], int32_t refresh);
CORVANE_EXPORT int32_t set_bmcUsrActdGrp(const UsrActdGrpRecord records[USR_GROUP_ENTRIES], int32_t send);

CORVANE_EXTERN_C_END
