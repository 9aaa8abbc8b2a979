// Alert section: the per-item alert states of the pages and the level digits
// of the BMC's individual entries.
//
// A mail entry's digit k (k = 0, 1, 2) stands for severity level 2 - k and is
// '0' plus a mask of the receivers it goes to (1, 2, 4 for receivers 1, 2, 3);
// an SNMP entry's one digit is '0' plus a mask of levels (1 level 2, 2 level 1,
// 4 level 0). A page state is 0 when the alert is sent, 1 when not.
#include <algorithm>
#include <string>

#include "command/command_internal.h"
#include "corvane/alert.h"
#include "host/boundary.h"
#include "sections/alert_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"

namespace corvane {
namespace {

constexpr int kMailDigits = 3;
constexpr int kSnmpDigits = 1;

// The tables a call works on: 0 to 2 for mail, 3 for SNMP.
struct TableRange {
    size_t first;
    size_t last;
};

TableRange tablesOf(int32_t mail)
{
    return mail != 0 ? TableRange{0, kAlertReceivers - 1} : TableRange{ALERT_TABLE_SNMP, ALERT_TABLE_SNMP};
}

// True when the first n items of tables first..last all have their state
// triple; logs the first that has none.
bool statesSet(const AlertItemTable& table, TableRange range, size_t n, const char* caller)
{
    for (size_t t = range.first; t <= range.last; ++t) {
        for (size_t i = 0; i < n; ++i) {
            if (table.items[t][i].levelState == nullptr) {
                writeLogf(caller, __LINE__, "state of item %zu of table %zu is not set", i, t);
                return false;
            }
        }
    }
    return true;
}

// The item of the first n of `items` with the entry's pair, or -1.
int findItem(const AlertItem (&items)[ALERT_ITEMS_MAX], size_t n, const AlertEntryKey& key)
{
    for (size_t i = 0; i < n; ++i) {
        if (items[i].readingType == key.readingType && items[i].sensorType == key.sensorType) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// True when the entry holds `count` level digits ('0' to '7') from digitsAt.
bool levelDigits(std::string_view entry, const AlertEntryKey& key, int count)
{
    if (entry.size() < key.digitsAt + count) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const char c = entry[key.digitsAt + k];
        if (c < '0' || c > '7') {
            return false;
        }
    }
    return true;
}

int32_t stateOf(int value, int bit)
{
    return (value & bit) != 0 ? ALERT_STATE_SENT : ALERT_STATE_NOT_SENT;
}

// The mask bit when a page state says "sent" (its lowest bit clear).
int bitIf(const int32_t* state, int level, int bit)
{
    return (state[level] & 1) == 0 ? bit : 0;
}

// The TYPE of the policy that `mail` selects.
char (&policyType(AlertSection& s, int32_t mail))[16]
{
    return mail != 0 ? s.mailPolicyType : s.snmpPolicyType;
}

// Calls fn(entry, digits) for each entry of the policy that `mail` selects
// (entry: the char array of the copy; digits: how many level digits it has).
template <class Fn> void forEachEntry(AlertSection& s, int32_t mail, Fn&& fn)
{
    if (mail != 0) {
        for (int32_t e = 0; e < s.mailEntryCount && e < kMaxAlertEntries; ++e) {
            fn(s.mailEntries[e], kMailDigits);
        }
    } else {
        for (int32_t e = 0; e < s.snmpEntryCount && e < kMaxAlertEntries; ++e) {
            fn(s.snmpEntries[e], kSnmpDigits);
        }
    }
}

}  // namespace
}  // namespace corvane

using namespace corvane;

extern "C" int32_t get_bmcAltSensor(AlertItemTable* table, int32_t* level, int32_t mail, int32_t refresh,
                                    int32_t initialise)
try {
    CORE_LOG_BANNER();
    if (table == nullptr || level == nullptr) {
        CORE_LOG("get_bmcAltSensor invalid argument");
        return -1;
    }
    const size_t n = alertCatalogue().size();
    const TableRange range = initialise == 1 ? TableRange{0, ALERT_TABLES - 1} : tablesOf(mail);
    if (!statesSet(*table, range, n, __func__)) {
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcAlert, __func__, __LINE__, "get_bmcAlert(Sensor) error");
        result != 0) {
        return result;
    }
    if (initialise == 1) {
        init_compAlertSensorItem(table, static_cast<int32_t>(n));
        for (auto& items : table->items) {
            for (size_t i = 0; i < n; ++i) {
                for (int j = 0; j < ALERT_LEVELS; ++j) {
                    items[i].levelState[j] = ALERT_STATE_NO_ENTRY;
                }
            }
        }
    }

    AlertSection& section = alertSection();
    *level = alertPolicyLevel(textOf(policyType(section, mail)));
    const auto& items = table->items[mail != 0 ? 0 : ALERT_TABLE_SNMP];
    forEachEntry(section, mail, [&](const auto& field, int digits) {
        const std::string entry(textOf(field));
        const std::optional<AlertEntryKey> key = parseAlertEntry(entry);
        const int i = key ? findItem(items, n, *key) : -1;
        if (i < 0) {
            CORE_LOG("Unmatch sensor : %s", entry.c_str());
            return;
        }
        if (!levelDigits(entry, *key, digits)) {
            CORE_LOG("Unreadable level digits : %s", entry.c_str());
            return;
        }
        if (mail != 0) {
            for (int k = 0; k < kMailDigits; ++k) {
                const int v = entry[key->digitsAt + k] - '0';
                const int j = 2 - k;
                table->items[0][i].levelState[j] = stateOf(v, 1);
                table->items[1][i].levelState[j] = stateOf(v, 2);
                table->items[2][i].levelState[j] = stateOf(v, 4);
            }
        } else {
            const int v = entry[key->digitsAt] - '0';
            int32_t* state = table->items[ALERT_TABLE_SNMP][i].levelState;
            state[2] = stateOf(v, 1);
            state[1] = stateOf(v, 2);
            state[0] = stateOf(v, 4);
        }
    });
    return 0;
}
CORVANE_BOUNDARY(-1)

extern "C" int32_t set_bmcAltSensor(const AlertItemTable* table, int32_t level, int32_t mail, int32_t send)
try {
    CORE_LOG_BANNER();
    if (table == nullptr) {
        CORE_LOG("set_bmcAltSensor invalid argument");
        return -1;
    }
    const size_t n = alertCatalogue().size();
    if (!statesSet(*table, tablesOf(mail), n, __func__)) {
        return -1;
    }
    Section<AlertSection>& holder = alertHolder();
    AlertSection& section = holder.value();
    // A level the page left as it showed it keeps the BMC's TYPE.
    char(&type)[16] = policyType(section, mail);
    if (level != alertPolicyLevel(textOf(type))) {
        putText(type, alertPolicyType(level));
    }

    const auto& items = table->items[mail != 0 ? 0 : ALERT_TABLE_SNMP];
    forEachEntry(section, mail, [&](auto& field, int digits) {
        const std::string_view entry = textOf(field);
        const std::optional<AlertEntryKey> key = parseAlertEntry(entry);
        const int i = key ? findItem(items, n, *key) : -1;
        if (i < 0 || !levelDigits(entry, *key, digits)) {
            return;  // left as the BMC holds it
        }
        // An entry longer than the copy holds is not rewritten: its digits
        // would go into a cut text, which would then replace the BMC's own.
        if (holder.text(field).size() != entry.size()) {
            CORE_LOG("Entry %s... is longer than %zu characters: kept as the BMC holds it.",
                     std::string(entry).c_str(), sizeof field - 1);
            return;
        }
        char* at = field + key->digitsAt;
        if (mail != 0) {
            for (int k = 0; k < kMailDigits; ++k) {
                const int j = 2 - k;
                at[k] = static_cast<char>('0' + bitIf(table->items[0][i].levelState, j, 1) +
                                          bitIf(table->items[1][i].levelState, j, 2) +
                                          bitIf(table->items[2][i].levelState, j, 4));
            }
        } else {
            const int32_t* state = table->items[ALERT_TABLE_SNMP][i].levelState;
            at[0] = static_cast<char>('0' + bitIf(state, 2, 1) + bitIf(state, 1, 2) + bitIf(state, 0, 4));
        }
    });
    return whenAsked(send, set_bmcAlert, __func__, __LINE__, "set_bmcAlert(Sensor) error");
}
CORVANE_BOUNDARY(-1)
