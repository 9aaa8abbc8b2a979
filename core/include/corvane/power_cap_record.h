#pragma once
/*
 * The page record of the power capping section of the Pesca platform. The
 * section's reader and writer live with the section; the ECO range check of
 * the Pesca thresholds reads the record too.
 */
#include <stdint.h>

typedef struct PowerCapRecord {
    /* [0] proactive mode (0 on, 1 off); [1] alert mode (0 on, 1 off);
     * [2] alert mode support (1 = the alert mode exists). */
    int32_t flags[3];
    char currentPower[5];   /* watts, at most 4 digits */
    char paThreshold[5];    /* proactive power threshold Pa, watts */
    char pnThreshold[5];    /* alert power threshold Pn, watts */
    char correctionTime[4]; /* correction time limit, seconds */
} PowerCapRecord;
