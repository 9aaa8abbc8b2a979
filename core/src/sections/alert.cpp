// Alert section: the process-wide copy in its holder, reading it from the
// BMC's document and writing it back as a document.
#include <string>
#include <vector>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/alert.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "sections/alert_internal.h"
#include "sections/section_document.h"
#include "transfer/json_internal.h"

namespace corvane {

namespace {

// The holder of the alert section (process-wide; see alert_internal.h).
Section<AlertSection> g_alert_section("alert(3)");

// The alert section joins the one reset of the core's state.
const bool g_alertResetRegistered = (registerStateReset(&resetAlertSection), true);

// The member `key` of `parent` when it is an array; nullptr (logged) when it
// is missing or of another kind.
json_object* arrayMember(json_object* parent, const char* key)
{
    // A missing member comes back from member as nullptr without a log here. Only a member that is
    // present but not an array is logged and turned into nullptr.
    json_object* array = member(parent, key);
    if (array != nullptr && !json_object_is_type(array, json_type_array)) {
        CORE_LOG("%s is not an array.", key);
        return nullptr;
    }
    return array;
}

// Element i of an array, logged when it cannot be taken.
json_object* elementAt(json_object* array, const char* key, size_t count, size_t i)
{
    // json_object_array_get_idx returns NULL for an index past the end. The count is logged along
    // with the index to show which bound was hit.
    json_object* element = json_object_array_get_idx(array, i);
    if (element == nullptr) {
        CORE_LOG("Failed to json_object_array_get_idx(%s)[cnt=%zu, i=%zu].", key, count, i);
    }
    return element;
}

// TO or DST: elements 0 up to the smaller of the array's length and 3; the
// receivers the BMC does not list stay disabled and empty.
template <class Entry>
bool readReceivers(Section<AlertSection>& holder, json_object* parent, const char* key,
                   Entry (&entries)[kAlertReceivers])
{
    // A missing or non-array member fails the whole read.
    json_object* array = arrayMember(parent, key);
    if (array == nullptr) {
        return false;
    }
    const size_t length = json_object_array_length(array);
    // Extra receivers are ignored. A five-element TO array reads elements 0 to 2 and skips 3 and
    // 4. A one-element array fills entries[0] only and leaves entries[1] and [2] untouched here.
    const size_t count = length < kAlertReceivers ? length : kAlertReceivers;
    for (size_t i = 0; i < count; ++i) {
        json_object* element = elementAt(array, key, length, i);
        // The reads short-circuit: the first element that cannot be taken, or the first missing
        // VALID or ADDR, stops the loop. Receivers read before it keep their new values.
        if (element == nullptr || !holder.readFlag(element, "VALID", entries[i].valid) ||
            !holder.readText(element, "ADDR", entries[i].addr)) {
            return false;
        }
    }
    return true;
}

// POLICY: TYPE and the INDIVIDUALENTRY list, each element's POLICY text.
template <size_t W>
bool readPolicy(Section<AlertSection>& holder, json_object* parent, char (&type)[16], int32_t& count,
                char (&entries)[kMaxAlertEntries][W])
{
    json_object* policy = member(parent, "POLICY");
    if (!holder.readText(policy, "TYPE", type)) {
        return false;
    }
    json_object* list = arrayMember(policy, "INDIVIDUALENTRY");
    if (list == nullptr) {
        return false;
    }
    const size_t length = json_object_array_length(list);
    // Unlike the receiver arrays, a list longer than kMaxAlertEntries fails the read instead of
    // being cut off. An empty list succeeds with a count of 0.
    if (length > static_cast<size_t>(kMaxAlertEntries)) {
        CORE_LOG("Number of individual entries(%zu) is more than %d.", length, kMaxAlertEntries);
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        json_object* element = elementAt(list, "INDIVIDUALENTRY", length, i);
        if (element == nullptr || !holder.readText(element, "POLICY", entries[i])) {
            return false;
        }
    }
    // count is written only after every entry was read. On failure it keeps its earlier value,
    // though some entries may already be overwritten.
    count = static_cast<int32_t>(length);
    return true;
}

bool readSmtp(Section<AlertSection>& holder, json_object* config, AlertSection& s)
{
    // The IPv6 capability is optional, as is the object that holds it.
    json_object* support = nullptr;
    // Both SUPPORTCONFIG and its SMTPADDRIPV6 key are probed first, so their absence is not an
    // error. The result of readFlag is ignored, so even a failed read of the flag does not fail
    // the section.
    if (json_object_object_get_ex(config, "SUPPORTCONFIG", &support)) {
        json_object* ipv6 = nullptr;
        if (json_object_object_get_ex(support, "SMTPADDRIPV6", &ipv6)) {
            holder.readFlag(support, "SMTPADDRIPV6", s.smtpAddrIpv6);
        }
    }
    json_object* smtp = member(config, "SMTP");
    if (!holder.readFlag(smtp, "VALID", s.smtpValid) || !holder.readInt(smtp, "TIMEOUT", s.smtpTimeout)) {
        return false;
    }
    json_object* header = member(smtp, "HEADER");
    if (!readReceivers(holder, header, "TO", s.to) || !holder.readText(header, "FROM", s.from) ||
        !holder.readText(header, "REPLYTO", s.replyTo) || !holder.readText(header, "SUBJECT", s.subject)) {
        return false;
    }
    // The three extra header fields are read only when is_JsonFormat returns 1. The same test
    // decides whether alertFragments writes them back.
    if (is_JsonFormat() == 1 && (!holder.readFlag(header, "SUBJECTSEVERITY", s.subjectSeverity) ||
                                 !holder.readFlag(header, "XPRIORITY", s.xPriority) ||
                                 !holder.readText(header, "DATEFORMAT", s.dateFormat))) {
        return false;
    }
    json_object* server = member(smtp, "SERVER");
    // The chain stops at the first failing read. The mail POLICY comes last and is read from SMTP
    // itself, not from SERVER.
    return holder.readText(server, "ADDR", s.serverAddr) && holder.readInt(server, "PORT", s.serverPort) &&
           holder.readFlag(server, "SMTPAUTH", s.smtpAuth) &&
           holder.readFlag(server, "AUTHMD5VALID", s.authMd5Valid) &&
           holder.readFlag(server, "AUTHLOGINVALID", s.authLoginValid) &&
           holder.readFlag(server, "AUTHPLAINVALID", s.authPlainValid) &&
           holder.readText(server, "USERNAME", s.userName) &&
           holder.readText(server, "PASSWORD", s.password) &&
           readPolicy(holder, smtp, s.mailPolicyType, s.mailEntryCount, s.mailEntries);
}

bool readSnmp(Section<AlertSection>& holder, json_object* config, AlertSection& s)
{
    json_object* snmp = member(config, "SNMP");
    // The SNMP fields are read in document order, ending with its DST receivers and its POLICY.
    // The first failure returns false, and the fields already read keep their values.
    return holder.readFlag(snmp, "VALID", s.snmpValid) && holder.readText(snmp, "NAME", s.name) &&
           holder.readText(snmp, "COMMUNITY", s.community) &&
           holder.readFlag(snmp, "ACKNOWLEDGE", s.acknowledge) &&
           holder.readText(snmp, "PROCESS", s.process) && holder.readInt(snmp, "RETRY", s.retry) &&
           holder.readInt(snmp, "TIMEOUT", s.snmpTimeout) && readReceivers(holder, snmp, "DST", s.dst) &&
           readPolicy(holder, snmp, s.snmpPolicyType, s.snmpEntryCount, s.snmpEntries);
}

// The INDIVIDUALENTRY list of a policy piece.
template <size_t W>
std::string entryList(const Section<AlertSection>& holder, const char (&entries)[kMaxAlertEntries][W],
                      int32_t count)
{
    std::string list;
    // The loop is bounded by kMaxAlertEntries as well as by count, so a larger count cannot run
    // past the array, and a negative count gives an empty list. For entries "A" and "B" the result
    // is { "POLICY" : "A" } , { "POLICY" : "B" } with a trailing space.
    for (int32_t i = 0; i < count && i < kMaxAlertEntries; ++i) {
        if (i > 0) {
            list += ", ";
        }
        list += format("{ \"POLICY\" : \"%s\" } ", QTEXT(entries[i]));
    }
    return list;
}

// The fragments, concatenated in order, form one JSON object. The lambdas capture s and holder by
// reference and are rendered later by appendFragments. Only the SERVER fragment names its forLog
// parameter, the one that formats the password through QSECRET.
std::vector<Fragment> alertFragments(const Section<AlertSection>& holder)
{
    const AlertSection& s = holder.value();
    std::vector<Fragment> fragments;
    addFragment(fragments, [](bool) { return std::string(" { \"ALERTCONFIG\" : { "); });
    // On the Pesca kind the SMTP block is left out, as get_bmcAlert skips reading it. ALERTCONFIG
    // then opens directly with SNMP.
    if (getDeviceKind() != CORVANE_KIND_PESCA) {
        addFragment(fragments, [&](bool) {
            return format(
                "\"SMTP\" : { \"VALID\" : %s , \"TIMEOUT\" : %s , \"HEADER\" : { \"TO\" : [ "
                "{ \"VALID\" : %s , \"ADDR\" : \"%s\" } , { \"VALID\" : %s , \"ADDR\" : \"%s\" } , "
                "{ \"VALID\" : %s , \"ADDR\" : \"%s\" } ] , \"FROM\" : \"%s\" , \"REPLYTO\" : \"%s\" , "
                "\"SUBJECT\" : \"%s\"",
                jsonBool(s.smtpValid), QNUMBER(s.smtpTimeout), jsonBool(s.to[0].valid), QTEXT(s.to[0].addr),
                jsonBool(s.to[1].valid), QTEXT(s.to[1].addr), jsonBool(s.to[2].valid), QTEXT(s.to[2].addr),
                QTEXT(s.from), QTEXT(s.replyTo), QTEXT(s.subject));
        });
        // This must test the same condition as readSmtp, so the three fields are written back only
        // when they were read.
        if (is_JsonFormat() == 1) {
            addFragment(fragments, [&](bool) {
                return format(" , \"SUBJECTSEVERITY\" : %s , \"XPRIORITY\" : %s , \"DATEFORMAT\" : \"%s\"",
                              jsonBool(s.subjectSeverity), jsonBool(s.xPriority), QTEXT(s.dateFormat));
            });
        }
        // This closes the HEADER object; the SMTP object stays open for SERVER and POLICY.
        addFragment(fragments, [](bool) { return std::string(" } , "); });
        addFragment(fragments, [&](bool forLog) {
            return format("\"SERVER\" : { \"ADDR\" : \"%s\" , \"PORT\" : %s , \"SMTPAUTH\" : %s , "
                          "\"AUTHMD5VALID\" : %s , \"AUTHLOGINVALID\" : %s , \"AUTHPLAINVALID\" : %s , "
                          "\"USERNAME\" : \"%s\" , \"PASSWORD\" : \"%s\" }  , ",
                          QTEXT(s.serverAddr), QNUMBER(s.serverPort), jsonBool(s.smtpAuth),
                          jsonBool(s.authMd5Valid), jsonBool(s.authLoginValid), jsonBool(s.authPlainValid),
                          QTEXT(s.userName), QSECRET(s.password));
        });
        // The closing braces end POLICY and then SMTP. The trailing comma leads into the SNMP
        // block that always follows.
        addFragment(fragments, [&](bool) {
            return format("\"POLICY\" : { \"TYPE\" : \"%s\" , \"INDIVIDUALENTRY\" : [ %s] } }  , ",
                          QTEXT(s.mailPolicyType),
                          entryList(holder, s.mailEntries, s.mailEntryCount).c_str());
        });
    }
    addFragment(fragments, [&](bool) {
        return format(
            "\"SNMP\" : { \"VALID\" : %s , \"NAME\" : \"%s\" , \"COMMUNITY\" : \"%s\" , "
            "\"ACKNOWLEDGE\" : %s , \"PROCESS\" : \"%s\" , \"RETRY\" : %s , \"TIMEOUT\" : %s , "
            "\"DST\" : [ { \"VALID\" : %s , \"ADDR\" : \"%s\" } , { \"VALID\" : %s , \"ADDR\" : \"%s\" } , "
            "{ \"VALID\" : %s , \"ADDR\" : \"%s\" } ] , ",
            jsonBool(s.snmpValid), QTEXT(s.name), QTEXT(s.community), jsonBool(s.acknowledge),
            QTEXT(s.process), QNUMBER(s.retry), QNUMBER(s.snmpTimeout), jsonBool(s.dst[0].valid),
            QTEXT(s.dst[0].addr), jsonBool(s.dst[1].valid), QTEXT(s.dst[1].addr), jsonBool(s.dst[2].valid),
            QTEXT(s.dst[2].addr));
    });
    // The four closing braces end POLICY, SNMP, ALERTCONFIG and the outer object.
    addFragment(fragments, [&](bool) {
        return format("\"POLICY\" : { \"TYPE\" : \"%s\" , \"INDIVIDUALENTRY\" : [ %s] } } } } ",
                      QTEXT(s.snmpPolicyType), entryList(holder, s.snmpEntries, s.snmpEntryCount).c_str());
    });
    return fragments;
}

}  // namespace

Section<AlertSection>& alertHolder()
{
    return g_alert_section;
}

// This hands out the value directly, without startRead or any check made by the holder.
AlertSection& alertSection()
{
    return g_alert_section.value();
}

// This runs through the core's single state reset, which the registration at startup hooks it
// into.
void resetAlertSection()
{
    g_alert_section.reset();
}

}  // namespace corvane

using namespace corvane;

extern "C" int32_t get_bmcAlert(void)
try {
    CORE_LOG_BANNER();
    try {
        Section<AlertSection>& holder = alertHolder();
        // s is the holder's own value, and the parsers write into it field by field. A read that
        // fails partway can leave some fields replaced while finishRead is never called.
        AlertSection& s = holder.startRead();

        json_object* root = nullptr;
        // A nonzero result from fetchSection is passed to the caller unchanged. The parse failures
        // below all return -1.
        const int32_t read =
            fetchSection(holder, SECTION_ALERTCONFIG, "alert", SECTION_ALERTCONFIG, __func__, __LINE__, root);
        if (read != 0) {
            return read;
        }
        json_object* config = member(root, "ALERTCONFIG");
        if (config == nullptr) {
            return -1;
        }
        // The Pesca family has no mail alerting.
        if (getDeviceKind() != CORVANE_KIND_PESCA && !readSmtp(holder, config, s)) {
            return -1;
        }
        // SNMP is read on every kind, so the Pesca kind depends on this block alone.
        if (!readSnmp(holder, config, s)) {
            return -1;
        }
        // finishRead is reached only when fetching and every parse step succeeded.
        holder.finishRead();
        return 0;
    } catch (...) {
        CORE_LOG("get_bmcAlert unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcAlert(void)
try {
    CORE_LOG_BANNER();
    try {
        const Section<AlertSection>& holder = alertHolder();
        // When the holder is not writable, nothing is built or sent. writable gets the caller's
        // name and line for its own reporting.
        if (!holder.writable(__func__, __LINE__)) {
            return -1;
        }
        DocumentBuffer document;
        if (!document.allocate()) {
            CORE_LOG("set_bmcAlert malloc error");
            return -1;
        }
        std::vector<Fragment> fragments = alertFragments(holder);
        // If the fragments cannot be rendered into the buffer, the function returns -1 before
        // anything is sent.
        if (!appendFragments(document, fragments, __func__, __LINE__)) {
            return -1;
        }
        // The result of sendSection is returned unchanged as the result of set_bmcAlert.
        return sendSection(SECTION_ALERTCONFIG, document, "setBmcBackupData(alert)", NOTICE_ALERT, __func__,
                           __LINE__);
    } catch (...) {
        CORE_LOG("set_bmcAlert unexpected failure");
        return -1;
    }
}
CORVANE_BOUNDARY(-1)
