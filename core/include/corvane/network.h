#pragma once
/*
 * Network section: the BMC's LAN settings (IPv4, IPv6, link speed, address
 * filter, NTP time settings, web and SSH services), section 2, or 81 for the
 * standby network of the Pesca family (chosen with setNetworkKind, see
 * identity.h).
 *
 * The library keeps a process-wide copy of the section, one for each network
 * kind and, on the two-module series, for each module (the one selected, else
 * the common module). get_bmcNetwork fills it from the BMC; the four
 * getter/setter pairs move parts of it to and from the page records;
 * set_bmcNetwork writes the copy back whole. A getter with refresh 1 reads the
 * section first; a setter with send 1 writes it last, so one read and one
 * write serve all network pages.
 *
 * Only a copy whose last read succeeded is written. A field the pages left
 * as they were shown goes back as the BMC holds it, also where the record
 * could not show it whole (a text longer than its field, a port of more than
 * five digits, a prefix length of more than three).
 *
 * Records are cleared by the getters and read by the setters. Inverted flags
 * ("...Off") hold 0 for "on", as the pages bind them to radio-button indexes.
 */
#include <stdint.h>

#include "host/export.h"

/* Speed/duplex choices a record can offer. */
#define BMC_CONTYPE_ENTRIES 9
/* Entries of the time-zone table; a timeZoneIndex of this value means "the
 * BMC's zone is not in the table" (and, written back, "leave it as it is"). */
#define BMC_TIME_ZONE_COUNT 134

typedef struct BmcConType {
    char display[33]; /* "1Gbps Full" */
    char keyword[16]; /* "1GFULL" */
} BmcConType;

typedef struct BmcNetProp {
    char ipAddress[16];
    char subnetMask[16];
    char gateway[16];
    char dnsServer[16];
    char hostName[256];
    char domainName[256];
    char macAddress[18];
    char filterList[256];
    char guid[48];            /* Pesca LAN only, else empty */
    int32_t sharedLanSupport; /* getShLan_Support: 0 supported, 1 not */
    int32_t staticIp;         /* 0 DHCP, 1 static address */
    int32_t ddnsOff;          /* 0 dynamic DNS on, 1 off */
    int32_t conTypeIndex;     /* index of the current speed/duplex entry */
    int32_t sharedLan;        /* 1 shared LAN */
    int32_t filterMode;       /* 0 disabled, 1 allow, 2 deny */
    int32_t defaultStaticIp;  /* 0 when the BMC's default is DHCP, else 1 */
    int32_t defaultConTypes;  /* 1: the BMC offered no list; the page offers its own */
    BmcConType conTypes[BMC_CONTYPE_ENTRIES];
} BmcNetProp;

typedef struct BmcNetIPv6Prop {
    char staticAddress[40];
    char prefixLength[3]; /* up to 3 digits, no NUL when 3; empty when the
                             BMC's text is longer */
    char gateway[40];
    char linkLocal[47];
    char global[47];
    char dns[40];
    int32_t ipv6Off;      /* 0 IPv6 on */
    int32_t advertiseOff; /* 0 advertising on */
    int32_t dnsAbsent;    /* 1 when the section has no IPv6 DNS entry */
} BmcNetIPv6Prop;

typedef struct BmcNetTmset {
    char ntpServer[48];
    int32_t ntpOff;        /* 0 NTP on */
    int32_t intervalIndex; /* 0 HOUR, 1 DAY, 2 WEEK, 3 MONTH */
    int32_t timeZoneIndex; /* index into the time-zone table */
} BmcNetTmset;

typedef struct BmcNetSrvc {
    char httpPort[6]; /* decimal texts, at most 5 digits; empty when the BMC's
                         port does not fit (left as it is when written back empty) */
    char httpsPort[6];
    char sshPort[6];
    int32_t httpOff; /* 0 service on */
    int32_t httpsOff;
    int32_t sshOff;
} BmcNetSrvc;

CORVANE_EXTERN_C_BEGIN

/* Reads the section into the process-wide copy: 0, the getBmcBackupData
 * result (1 busy, -1 failure), or -1 (unreadable document, missing key). */
CORVANE_EXPORT int32_t get_bmcNetwork(void);
/* Writes the copy back: the setBmcBackupData result, or -1 (also, with
 * nothing sent, when the section's last read did not succeed). */
CORVANE_EXPORT int32_t set_bmcNetwork(void);

/* 0; -1 when the shared-LAN query gets no answer; else the get_bmcNetwork
 * failure. */
CORVANE_EXPORT int32_t get_bmcNetProp(BmcNetProp* prop, int32_t refresh);
/* 0, or the set_bmcNetwork result; -1 (nothing changed) for a speed/duplex
 * index outside the offered list. When the record offers no choice at all
 * (the BMC's list holds no keyword of the table), the BMC's setting stays. */
CORVANE_EXPORT int32_t set_bmcNetProp(const BmcNetProp* prop, int32_t send);
CORVANE_EXPORT int32_t get_bmcNetIPv6Prop(BmcNetIPv6Prop* prop, int32_t refresh);
CORVANE_EXPORT int32_t set_bmcNetIPv6Prop(const BmcNetIPv6Prop* prop, int32_t send);
CORVANE_EXPORT int32_t get_bmcNetTmset(BmcNetTmset* tmset, int32_t refresh);
/* -1 (nothing changed) for a time-zone index outside 0..BMC_TIME_ZONE_COUNT. */
CORVANE_EXPORT int32_t set_bmcNetTmset(const BmcNetTmset* tmset, int32_t send);
CORVANE_EXPORT int32_t get_bmcNetSrvc(BmcNetSrvc* srvc, int32_t refresh);
CORVANE_EXPORT int32_t set_bmcNetSrvc(const BmcNetSrvc* srvc, int32_t send);

/* The time-zone name at an index (0..133), or null. */
CORVANE_EXPORT const char* get_bmcTimeZoneName(int32_t index);
/* The display text of a speed/duplex keyword ("1GFULL" -> "1Gbps Full"), or
 * null when the keyword is not in the table. */
CORVANE_EXPORT const char* get_bmcConTypeDisplay(const char* keyword);

CORVANE_EXTERN_C_END
