#pragma once
// The process-wide copy of the alert section (not exported), held in its
// section holder (section.h) in alert.cpp. get_bmcAlert clears and fills it;
// the mail, SMTP, SNMP and sensor pages share it; set_bmcAlert writes it back
// (on the two-module series to each active module: one copy serves both).
// Texts are NUL-terminated within their width.
//
// Individual entries are the BMC's list of alert items, each "SS_RR_digits"
// (sensor type, event/reading type, then the level digits from character 6:
// three for mail, one for SNMP). Only the digits are ever rewritten; the BMC's
// list decides which entries exist, so a list longer than the copy holds is
// refused rather than cut (a cut list would lose alert items on write-back).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sections/section.h"

namespace corvane {

constexpr int kAlertReceivers = 3;
constexpr size_t kMailEntryWidth = 10;  // "SS_RR_ddd" and the NUL
constexpr size_t kSnmpEntryWidth = 8;   // "SS_RR_d" and the NUL
// Entries a list may hold: the largest catalogue is 44 items; the rest is
// room for entries of items the catalogue does not know, which are kept.
constexpr int kMaxAlertEntries = 128;

struct AlertReceiver {
    int32_t valid;
    char addr[256];
};

struct AlertDestination {
    int32_t valid;
    char addr[16];
};

struct AlertSection {
    // SUPPORTCONFIG (read only, never written back).
    int32_t smtpAddrIpv6;
    // SMTP.
    int32_t smtpValid;
    int32_t smtpTimeout;
    AlertReceiver to[kAlertReceivers];
    char from[256];
    char replyTo[256];
    char subject[64];
    int32_t subjectSeverity;
    int32_t xPriority;
    char dateFormat[9];
    char serverAddr[256];
    int32_t serverPort;
    int32_t smtpAuth;
    int32_t authMd5Valid;
    int32_t authLoginValid;
    int32_t authPlainValid;
    char userName[65];
    char password[20];
    char mailPolicyType[16];
    int32_t mailEntryCount;
    char mailEntries[kMaxAlertEntries][kMailEntryWidth];
    // SNMP.
    int32_t snmpValid;
    char name[17];
    char community[17];
    int32_t acknowledge;
    char process[8];
    int32_t retry;
    int32_t snmpTimeout;
    AlertDestination dst[kAlertReceivers];
    char snmpPolicyType[16];
    int32_t snmpEntryCount;
    char snmpEntries[kMaxAlertEntries][kSnmpEntryWidth];
};

// The holder of the alert section and its copy.
Section<AlertSection>& alertHolder();
AlertSection& alertSection();
// Forgets the section read: nothing is loaded afterwards (tests, and the
// reset of the library's process-wide state).
void resetAlertSection();

// ---- alert items (alert_catalogue.cpp)

struct AlertCatalogueItem {
    uint8_t readingType;
    uint8_t sensorType;
};

// The catalogue of the current device kind (two-module, Pesca, standard).
std::span<const AlertCatalogueItem> alertCatalogue();

// The pair and the place of the level digits of an entry "SS_RR_digits"
// (each type one or two hexadecimal digits); empty when it has another form.
struct AlertEntryKey {
    uint8_t sensorType;
    uint8_t readingType;
    size_t digitsAt;
};
std::optional<AlertEntryKey> parseAlertEntry(std::string_view entry);

// Policy TYPE texts and the level index the pages hold for them.
int32_t alertPolicyLevel(std::string_view type);
const char* alertPolicyType(int32_t level);

}  // namespace corvane
