// Alert section: the mail, SMTP and SNMP page records, and the PEF alert
// string. The getters fill a record from the process-wide copy (after
// reading the section when asked to refresh); the setters put a record back
// into the copy (and write the section when asked to send).
//
// A flag is 0 for "on" when the copy holds 1, else 1; written back, 0 gives
// 1. A choice (date format, alert process) the page left as it showed it
// keeps the BMC's text, also one the page has no entry for.
#include <array>
#include <cstring>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/alert.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "host/boundary.h"
#include "maintenance/parameters.h"
#include "sections/alert_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"

namespace corvane {
namespace {

// The index of each text is the value the page holds in flags[6]: 0 for MMDDYYYY, 1 for DDMMYYYY,
// 2 for YYYYMMDD.
constexpr const char* kDateFormats[] = {"MMDDYYYY", "DDMMYYYY", "YYYYMMDD"};

// Only a copy value of exactly 1 shows as 0 ("on"); 0, 2 or any other value shows as 1.
int32_t flagOf(int32_t value)
{
    return value == 1 ? 0 : 1;
}

// The reverse of flagOf for the write-back: only a page flag of 0 gives 1, so a flag of 2 is
// written as 0 ("off").
int32_t valueOf(int32_t flag)
{
    return flag == 0 ? 1 : 0;
}

// Any text other than the first two maps to 2, including empty or unknown texts, so an unknown BMC
// format shows as YYYYMMDD without being changed.
int32_t dateFormatIndex(std::string_view text)
{
    if (text == kDateFormats[0]) {
        return 0;
    }
    return text == kDateFormats[1] ? 1 : 2;
}

// Only "ALL" gives 1; "ONE", empty and unknown texts all give 0.
int32_t processIndex(std::string_view text)
{
    return text == "ALL" ? 1 : 0;
}

// PEF alert strings: parameter 13, string 2 (the one the SNMP test alert
// sends), two blocks of 16 bytes.
constexpr uint8_t kAlertStringsParameter = 13;
// The alert string selector that the SNMP test alert in alert_test.cpp sends.
constexpr uint8_t kTestAlertString = 2;
constexpr size_t kAlertStringBlock = 16;

// The request data is 18 bytes: string selector 2, the block number, then the 16 bytes of the
// block.
int setAlertStringBlock(uint8_t block, const std::array<uint8_t, kAlertStringBlock>& bytes)
{
    std::array<uint8_t, 2 + kAlertStringBlock> data{};
    data[0] = kTestAlertString;
    data[1] = block;
    std::copy(bytes.begin(), bytes.end(), data.begin() + 2);
    return params::setParameter(params::kPef, kAlertStringsParameter, data);
}

// The two blocks under the set-in-progress handshake: the computer name
// padded with spaces, then "Test Alert" padded with NULs.
int writeAlertStrings(const AltSnmpRecord& record)
{
    // The lambda stops at the first failing block, so "Test Alert" is not written when the
    // computer name could not be set.
    return params::withSetInProgress(params::kPef, "setPEF_AlertStrings", [&]() {
        std::array<uint8_t, kAlertStringBlock> name;
        name.fill(' ');
        // The name is taken only up to the block width, so a shorter name keeps the space padding;
        // "HOST" becomes "HOST" followed by 12 spaces.
        const std::string_view text = textOf(record.name, kAlertStringBlock);
        std::copy(text.begin(), text.end(), name.begin());
        if (setAlertStringBlock(0x01, name) != 0) {
            writeLog("setPEF_AlertStrings", __LINE__, "Failed to set Computer name");
            return -1;
        }
        // Zero-filled: the 10 characters of "Test Alert" are followed by 6 NULs.
        std::array<uint8_t, kAlertStringBlock> test{};
        const std::string_view testAlert = "Test Alert";
        std::copy(testAlert.begin(), testAlert.end(), test.begin());
        if (setAlertStringBlock(0x02, test) != 0) {
            writeLog("setPEF_AlertStrings", __LINE__, "Failed to set Test Alert");
            return -1;
        }
        return 0;
    });
}

}  // namespace
}  // namespace corvane

using namespace corvane;

// Unlike the SMTP and SNMP getters, this one takes no refresh argument and always reads the
// section first.
extern "C" int32_t get_bmcAltMail(AltMailRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcAltMail invalid argument");
        return -1;
    }
    // A failed read returns its result as is and leaves the record untouched.
    if (const int32_t result =
            whenAsked(1, get_bmcAlert, __func__, __LINE__, "get_bmcAlert(Mail Common) error");
        result != 0) {
        return result;
    }
    const Section<AlertSection>& holder = alertHolder();
    const AlertSection& s = holder.value();
    *record = AltMailRecord{};
    showNumberText(record->timeout, s.smtpTimeout, holder, "SMTP response time");
    // Flag layout: flags[0] turns SMTP on, flags[1] to flags[3] turn receivers 1 to 3 on.
    record->flags[0] = flagOf(s.smtpValid);
    for (int i = 0; i < kAlertReceivers; ++i) {
        copyField(record->to[i], s.to[i].addr);
        record->flags[1 + i] = flagOf(s.to[i].valid);
    }
    copyField(record->from, s.from);
    copyField(record->replyTo, s.replyTo);
    copyField(record->subject, s.subject);
    if (is_JsonFormat() == 1) {
        record->flags[4] = flagOf(s.subjectSeverity);
        record->flags[5] = flagOf(s.xPriority);
        record->flags[6] = dateFormatIndex(textOf(s.dateFormat));
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcAltMail(const AltMailRecord* record, int32_t send)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcAltMail invalid argument");
        return -1;
    }
    // Only the mail fields are overwritten; the rest of the copy, including the entry lists, keeps
    // what the last read or other setters left.
    AlertSection& s = alertSection();
    s.smtpValid = valueOf(record->flags[0]);
    takeNumberText(s.smtpTimeout, record->timeout);
    for (int i = 0; i < kAlertReceivers; ++i) {
        s.to[i].valid = valueOf(record->flags[1 + i]);
        copyField(s.to[i].addr, record->to[i]);
    }
    copyField(s.from, record->from);
    copyField(s.replyTo, record->replyTo);
    copyField(s.subject, record->subject);
    if (is_JsonFormat() == 1) {
        s.subjectSeverity = valueOf(record->flags[4]);
        s.xPriority = valueOf(record->flags[5]);
        // The format is rewritten only when the page changed the index. For example, an unknown
        // BMC text shows as 2; a page that still holds 2 keeps that text, while a page holding 0
        // writes "MMDDYYYY".
        if (record->flags[6] != dateFormatIndex(textOf(s.dateFormat))) {
            // Any index other than 0 or 1 becomes 2, so a negative or large flag cannot index past
            // kDateFormats.
            const int32_t index = record->flags[6] == 0 || record->flags[6] == 1 ? record->flags[6] : 2;
            putText(s.dateFormat, kDateFormats[index]);
        }
    }
    // The section is written to the BMC only when send asks for it; otherwise the change stays in
    // the copy for a later write.
    return whenAsked(send, set_bmcAlert, __func__, __LINE__, "set_bmcAlert(Mail Common) error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcAltSmtp(AltSmtpRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcAltSmtp invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcAlert, __func__, __LINE__, "get_bmcAlert(Smtp) error");
        result != 0) {
        return result;
    }
    const Section<AlertSection>& holder = alertHolder();
    const AlertSection& s = holder.value();
    *record = AltSmtpRecord{};
    copyField(record->server, s.serverAddr);
    showNumberText(record->port, s.serverPort, holder, "SMTP port");
    record->flags[0] = flagOf(s.smtpAuth);
    record->flags[1] = flagOf(s.authMd5Valid);
    record->flags[2] = flagOf(s.authLoginValid);
    record->flags[3] = flagOf(s.authPlainValid);
    // flags[4] comes from the read-only SUPPORTCONFIG value, so set_bmcAltSmtp never writes it
    // back.
    record->flags[4] = flagOf(s.smtpAddrIpv6);
    copyField(record->userName, s.userName);
    copyField(record->password, s.password);
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcAltSmtp(const AltSmtpRecord* record, int32_t send)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcAltSmtp invalid argument");
        return -1;
    }
    AlertSection& s = alertSection();
    // A password the section cannot hold whole is refused: cut, it would
    // become another password on the BMC.
    const size_t passwordLength = textOf(record->password).size();
    // The check runs before any field changes, so a refused call leaves the copy as it was. The
    // 20-byte field holds up to 19 characters, so a 20-character password is refused.
    if (passwordLength > sizeof s.password - 1) {
        CORE_LOG("set_bmcAltSmtp password longer than %zu characters (%zu): nothing changed",
                 sizeof s.password - 1, passwordLength);
        return -1;
    }
    copyField(s.serverAddr, record->server);
    takeNumberText(s.serverPort, record->port);
    s.smtpAuth = valueOf(record->flags[0]);
    s.authMd5Valid = valueOf(record->flags[1]);
    s.authLoginValid = valueOf(record->flags[2]);
    s.authPlainValid = valueOf(record->flags[3]);
    copyField(s.userName, record->userName);
    copyField(s.password, record->password);
    return whenAsked(send, set_bmcAlert, __func__, __LINE__, "set_bmcAlert(Smtp) error");
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t get_bmcAltSnmp(AltSnmpRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcAltSnmp invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcAlert, __func__, __LINE__, "get_bmcAlert(Snmp) error");
        result != 0) {
        return result;
    }
    const Section<AlertSection>& holder = alertHolder();
    const AlertSection& s = holder.value();
    *record = AltSnmpRecord{};
    copyField(record->name, s.name);
    copyField(record->community, s.community);
    showNumberText(record->retry, s.retry, holder, "SNMP alert retry count");
    showNumberText(record->timeout, s.snmpTimeout, holder, "SNMP alert timeout");
    // flags[0] turns SNMP on, flags[1] is acknowledge, and flags[2] is the process index; the
    // destination states go in their own array.
    record->flags[0] = flagOf(s.snmpValid);
    record->flags[1] = flagOf(s.acknowledge);
    record->flags[2] = processIndex(textOf(s.process));
    for (int i = 0; i < kAlertReceivers; ++i) {
        copyField(record->destination[i], s.dst[i].addr);
        record->destinationState[i] = flagOf(s.dst[i].valid);
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcAltSnmp(const AltSnmpRecord* record, int32_t send)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcAltSnmp invalid argument");
        return -1;
    }
    AlertSection& s = alertSection();
    s.snmpValid = valueOf(record->flags[0]);
    copyField(s.name, record->name);
    copyField(s.community, record->community);
    // The process text follows the same rule as the date format: 1 writes "ALL", any other changed
    // value writes "ONE". For example, copy "ALL" with page 0 becomes "ONE".
    if (record->flags[2] != processIndex(textOf(s.process))) {
        putText(s.process, record->flags[2] == 1 ? "ALL" : "ONE");
    }
    s.acknowledge = valueOf(record->flags[1]);
    takeNumberText(s.retry, record->retry);
    takeNumberText(s.snmpTimeout, record->timeout);
    for (int i = 0; i < kAlertReceivers; ++i) {
        s.dst[i].valid = valueOf(record->destinationState[i]);
        copyField(s.dst[i].addr, record->destination[i]);
    }
    // A failed section write returns before the PEF alert strings are written.
    if (const int32_t result = whenAsked(send, set_bmcAlert, __func__, __LINE__, "set_bmcAlert(Snmp) error");
        result != 0) {
        return result;
    }
    // The PEF alert string, on the two-module series on each active module.
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    // On the two-module series, a module whose write fails is logged by number and marked through
    // setErrorBmcMod; on other kinds, only the error is logged.
    return runOnModules([&]() -> int {
        const int32_t result = setPEF_AlertStrings(record);
        if (result != 0 && dyad) {
            const int32_t module = targetBmcModule();
            CORE_LOG("setPEF_AlertStrings error(%d)", module);
            setErrorBmcMod(module);
        } else if (result != 0) {
            CORE_LOG("setPEF_AlertStrings error");
        }
        // Any nonzero result from setPEF_AlertStrings is reported as -1.
        return result == 0 ? 0 : -1;
    });
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t setPEF_AlertStrings(const AltSnmpRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("setPEF_AlertStrings invalid argument");
        return -1;
    }
    // Writes both blocks under the set-in-progress handshake and returns -1 at the first failure.
    return writeAlertStrings(*record);
}
CORVANE_BOUNDARY(-1)
