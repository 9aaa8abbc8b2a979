#pragma once
// Fixture of the alert section tests: the section fixture with no alert
// section read yet, the page records of the section with their item tables,
// and reading and writing them in the order the settings program uses.
#include <string>

#include "corvane/alert.h"
#include "corvane/transfer.h"
#include "section_fixture.h"
#include "sections/alert_internal.h"

namespace alerttest {

using sectiontest::at;
using sectiontest::Json;
using sectiontest::put;
using sectiontest::textAt;

class AlertFixture : public sectiontest::SectionFixture {
protected:
    AlertFixture() : SectionFixture("alert", SECTION_ALERTCONFIG) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SectionFixture::SetUp());
        corvane::resetAlertSection();
    }
    void TearDown() override
    {
        corvane::resetAlertSection();
        SectionFixture::TearDown();
    }

    // A simulated BMC of the profile, identified, and on the two-module
    // series both modules found alive, as the program's start finds them.
    void start(const std::string& profile) { ASSERT_NO_FATAL_FAILURE(startWithModules(profile)); }
};

inline bool pesca()
{
    return getDeviceKind() == CORVANE_KIND_PESCA;
}

// Items of the catalogue of the identified device.
inline int items()
{
    return getDeviceKind() == CORVANE_KIND_DYAD ? ALERT_ITEMS_DYAD
                                                : (pesca() ? ALERT_ITEMS_PESCA : ALERT_ITEMS_STANDARD);
}

// All page records of the alert section. The item tables point into the
// record's own blocks: a copy is bound again (bind) before it is used.
struct AlertRecords {
    AltMailRecord mail{};
    AltSmtpRecord smtp{};
    AltSnmpRecord snmp{};
    AlertItemTable table{};
    AlertPolicyBlock blocks{};

    // The catalogue of the identified device, pointing into `blocks`.
    void bind()
    {
        if (getDeviceKind() == CORVANE_KIND_DYAD) {
            init_compPolicyAlert_dyad(&table, &blocks);
        } else if (pesca()) {
            init_compPolicyAlert_pesca(&table, &blocks);
        } else {
            init_compPolicyAlert(&table, &blocks);
        }
    }
    // The policy level of table t, and the state triple of item i of it.
    int32_t& level(int t) { return blocks.values[t * (1 + ALERT_LEVELS * items())]; }
    int32_t* state(int t, int i) { return &level(t) + 1 + ALERT_LEVELS * i; }
};

// Reads as the settings program does.
inline void readAll(AlertRecords& r)
{
    if (!pesca()) {
        ASSERT_EQ(get_bmcAltMail(&r.mail), 0);
        ASSERT_EQ(get_bmcAltSmtp(&r.smtp, 0), 0);
        r.bind();
        ASSERT_EQ(get_bmcAltSensor(&r.table, &r.level(0), 1, 0, 1), 0);
        ASSERT_EQ(get_bmcAltSnmp(&r.snmp, 0), 0);
        ASSERT_EQ(get_bmcAltSensor(&r.table, &r.level(ALERT_TABLE_SNMP), 0, 0, 0), 0);
    } else {
        ASSERT_EQ(get_bmcAltSnmp(&r.snmp, 1), 0);
        r.bind();
        ASSERT_EQ(get_bmcAltSensor(&r.table, &r.level(ALERT_TABLE_SNMP), 0, 0, 1), 0);
    }
}

// Writes as the settings program does: one send, on the last setter.
inline void writeAll(AlertRecords& r)
{
    r.bind();
    if (!pesca()) {
        ASSERT_EQ(set_bmcAltMail(&r.mail, 0), 0);
        ASSERT_EQ(set_bmcAltSmtp(&r.smtp, 0), 0);
        ASSERT_EQ(set_bmcAltSensor(&r.table, r.level(0), 1, 0), 0);
    }
    ASSERT_EQ(set_bmcAltSnmp(&r.snmp, 0), 0);
    ASSERT_EQ(set_bmcAltSensor(&r.table, r.level(ALERT_TABLE_SNMP), 0, 1), 0);
}

}  // namespace alerttest
