#pragma once
/*
 * Alert section: mail (SMTP) and SNMP alerts, section 3, with the individual
 * entries that say which sensor events raise an alert for which receiver;
 * the PEF alert string shown in SNMP alerts; the catalogues of alert items
 * per platform kind; and the test alerts.
 *
 * The library keeps a process-wide copy of the section. get_bmcAlert fills it
 * from the BMC; the page getters and setters move parts of it to and from the
 * records below; set_bmcAlert writes the copy back whole (on the two-module
 * series to each active module). A getter with refresh 1 reads the section
 * first (get_bmcAltMail always does); a setter with send 1 writes it last.
 *
 * Only a copy whose last read succeeded is written. A field the pages left as
 * they were shown goes back as the BMC holds it, also where the record could
 * not show it whole (a text longer than its field, a number with more digits
 * than its page text holds, a choice outside the page's list).
 *
 * Flags hold 0 for "on" and 1 for "off" unless said otherwise, as the pages
 * bind them to radio-button indexes.
 */
#include <stdint.h>

#include "host/export.h"

/* Alert item tables: three mail receiver tables and the SNMP table. */
#define ALERT_TABLES 4
#define ALERT_TABLE_SNMP 3
/* Items of a table: the standard catalogue; the Pesca and two-module
 * catalogues use the first 42 and 19. */
#define ALERT_ITEMS_MAX 44
#define ALERT_ITEMS_STANDARD 44
#define ALERT_ITEMS_PESCA 42
#define ALERT_ITEMS_DYAD 19
/* Severity levels of an item: 0 error, 1 warning, 2 information. */
#define ALERT_LEVELS 3
/* A state of AlertPolicyBlock: sent, not sent, no entry on the BMC. */
#define ALERT_STATE_SENT 0
#define ALERT_STATE_NOT_SENT 1
#define ALERT_STATE_NO_ENTRY (-2)
/* Policy levels: error; error and warning; all three; separate setting. */
#define ALERT_POLICY_CRITICAL 0
#define ALERT_POLICY_NONCRITICAL 1
#define ALERT_POLICY_INFO 2
#define ALERT_POLICY_INDIVIDUAL 3
/* int32 values of AlertPolicyBlock for a table of n items: per table one
 * policy level followed by n state triples. */
#define ALERT_POLICY_VALUES(n) (ALERT_TABLES * (1 + ALERT_LEVELS * (n)))

typedef struct AltMailRecord {
    char timeout[4]; /* SMTP response time, decimal, at most 3 digits;
                        empty when the BMC's value has more */
    char to[3][256]; /* receiver 1, 2, 3 address */
    char from[256];
    char replyTo[256];
    char subject[64];
    int32_t flags[7]; /* [0] mail alerting, [1]-[3] receiver 1-3,
                         [4] severity in subject, [5] X-Priority header
                         (0 on, 1 off; [4] and [5] only in the newer
                         layout); [6] date format: 0 "MMDDYYYY",
                         1 "DDMMYYYY", 2 "YYYYMMDD" */
} AltMailRecord;

typedef struct AltSmtpRecord {
    char server[256]; /* SMTP server address */
    char port[6];     /* decimal, at most 5 digits */
    char userName[65];
    char password[21]; /* at most 19 characters are taken */
    int32_t flags[5];  /* [0] SMTP authentication, [1] CRAM-MD5,
                          [2] LOGIN, [3] PLAIN (0 on, 1 off);
                          [4] IPv6 server address supported (0 yes,
                          1 no; read only) */
} AltSmtpRecord;

typedef struct AltSnmpRecord {
    char name[17]; /* computer name */
    char community[17];
    char retry[2];    /* alert retry count, one digit */
    char timeout[3];  /* alert timeout, at most 2 digits */
    int32_t flags[3]; /* [0] SNMP alerting, [1] acknowledge (0 on,
                         1 off); [2] alert process: 1 all receivers
                         ("ALL"), 0 one receiver ("ONE") */
    char destination[3][16];
    int32_t destinationState[3]; /* 0 enabled, 1 disabled */
} AltSnmpRecord;

typedef struct AlertItem {
    int32_t readingType;                    /* IPMI event/reading type */
    int32_t sensorType;                     /* IPMI sensor type */
    int32_t levelUnavailable[ALERT_LEVELS]; /* 1: level 0, 1, 2 not offered */
    int32_t* levelState;                    /* the caller's state triple */
} AlertItem;

/* Tables 0-2: mail receivers 1-3; table 3: SNMP. */
typedef struct AlertItemTable {
    AlertItem items[ALERT_TABLES][ALERT_ITEMS_MAX];
} AlertItemTable;

/* The caller's states: for each table t in turn one int32 policy level
 * followed by n state triples (n the catalogue's item count); block 0's
 * level is the mail policy, block 3's the SNMP policy. */
typedef struct AlertPolicyBlock {
    int32_t values[ALERT_POLICY_VALUES(ALERT_ITEMS_MAX)];
} AlertPolicyBlock;

/* Alert test status bytes (test mail and SNMP test). */
#define ALERT_TEST_IN_PROGRESS 0xFF
#define ALERT_TEST_SENT 0x01
#define ALERT_TEST_NO_ACKNOWLEDGE 0x03

CORVANE_EXTERN_C_BEGIN

/* Reads section 3 into the copy: 0, the getBmcBackupData result (1 busy,
 * -1 failure), or -1 (unreadable document, missing key, too long a list). */
CORVANE_EXPORT int32_t get_bmcAlert(void);
/* Writes the copy back: 0, the setBmcBackupData result (on the two-module
 * series a failed module's failure, see getErrorBmcMod), or -1 (also, with
 * nothing sent, when the section's last read did not succeed). */
CORVANE_EXPORT int32_t set_bmcAlert(void);

/* Reads the section, then fills the record. */
CORVANE_EXPORT int32_t get_bmcAltMail(AltMailRecord* record);
CORVANE_EXPORT int32_t set_bmcAltMail(const AltMailRecord* record, int32_t send);
CORVANE_EXPORT int32_t get_bmcAltSmtp(AltSmtpRecord* record, int32_t refresh);
/* -1 (nothing changed) for a password longer than the section holds. */
CORVANE_EXPORT int32_t set_bmcAltSmtp(const AltSmtpRecord* record, int32_t send);
CORVANE_EXPORT int32_t get_bmcAltSnmp(AltSnmpRecord* record, int32_t refresh);
/* Stores, sends when asked, then always writes the PEF alert string. */
CORVANE_EXPORT int32_t set_bmcAltSnmp(const AltSnmpRecord* record, int32_t send);

/* Fills the state triples of the platform's items (mail non-zero: tables 0-2
 * and the mail policy; 0: table 3 and the SNMP policy) and the policy level.
 * With initialise 1 the level-unavailable flags are set and every state of
 * all four tables becomes ALERT_STATE_NO_ENTRY first. -1 when a state
 * pointer the call needs is null. */
CORVANE_EXPORT int32_t get_bmcAltSensor(AlertItemTable* table, int32_t* level, int32_t mail, int32_t refresh,
                                        int32_t initialise);
/* Rewrites the level digits of the copy's entries from the state triples
 * and the policy type from the level; sends when asked. */
CORVANE_EXPORT int32_t set_bmcAltSensor(const AlertItemTable* table, int32_t level, int32_t mail,
                                        int32_t send);

/* Fill the reading type, sensor type and state pointer of every item of the
 * four tables from the platform's catalogue (standard, Pesca, two-module);
 * items past the catalogue are cleared. */
CORVANE_EXPORT void init_compPolicyAlert(AlertItemTable* table, AlertPolicyBlock* blocks);
CORVANE_EXPORT void init_compPolicyAlert_pesca(AlertItemTable* table, AlertPolicyBlock* blocks);
CORVANE_EXPORT void init_compPolicyAlert_dyad(AlertItemTable* table, AlertPolicyBlock* blocks);
/* Sets the level-unavailable flags of the first n items of the four tables
 * for the device kind; items without a rule keep theirs. */
CORVANE_EXPORT void init_compAlertSensorItem(AlertItemTable* table, int32_t n);

/* Writes PEF alert string 2: the computer name padded with spaces to 16
 * bytes, then "Test Alert". 0 or -1. */
CORVANE_EXPORT int32_t setPEF_AlertStrings(const AltSnmpRecord* record);

/* Test alerts. The receiver bit of a mail test: 0x01, 0x02, 0x04 (receivers
 * 1-3, combinable); the destination selector of an SNMP test: 1, 2, 3. Start:
 * 0 when the BMC accepted the test, -1 otherwise (getAgentLastError holds
 * its completion code; 0x81/0x82: another alert is on its way). Status: the
 * status byte (ALERT_TEST_...), or -1 when the request failed. A value
 * outside the allowed ones is refused with -1 and nothing is sent. */
CORVANE_EXPORT int32_t test_alertMail(uint8_t receiver);
CORVANE_EXPORT int32_t get_testAlertMailStatus(uint32_t receiver);
CORVANE_EXPORT int32_t alertTest(uint8_t destination);
CORVANE_EXPORT int32_t getAlertTestStatus(int32_t destination);

CORVANE_EXTERN_C_END
