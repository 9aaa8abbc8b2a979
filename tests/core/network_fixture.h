#pragma once
// Fixture of the network section tests: the shared folder, clock and
// simulator set-up of SimFixture with the core log in the folder; no network
// section read yet; a simulated BMC of a chosen profile; and json-c helpers to
// read and edit the section documents the simulator holds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <unistd.h>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/network.h"
#include "corvane/transfer.h"
#include "host/clock.h"
#include "section_fixture.h"
#include "sections/network_internal.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace nettest {

namespace fs = std::filesystem;

using sectiontest::at;
using sectiontest::Json;
using sectiontest::put;
using sectiontest::textAt;

// The NETWORK object of a document.
inline json_object* network(json_object* root)
{
    return at(root, {"NETWORKCONFIG", "NETWORK"});
}

class NetworkFixture : public sectiontest::SectionFixture {
protected:
    NetworkFixture() : SectionFixture("net", CORVANE_NETWORK_LAN) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SectionFixture::SetUp());
        corvane::resetNetworkSection();
    }
    void TearDown() override
    {
        corvane::resetNetworkSection();
        setNetworkKind(CORVANE_NETWORK_LAN);
        SectionFixture::TearDown();
    }

    // A simulated BMC of the profile, identified by the core library.
    void start(const std::string& profile, const std::string& productId = "")
    {
        ASSERT_NO_FATAL_FAILURE(SectionFixture::start(profile, productId));
        setNetworkKind(CORVANE_NETWORK_LAN);
    }
};

}  // namespace nettest

namespace nettest {

// All four page records of the network section.
struct NetworkRecords {
    BmcNetProp prop{};
    BmcNetIPv6Prop ipv6{};
    BmcNetTmset time{};
    BmcNetSrvc service{};
};

// Reads as the settings program does: refresh on the first getter only, the
// IPv6 getter only where IPv6 is offered.
inline void readAll(NetworkRecords& records)
{
    ASSERT_EQ(get_bmcNetProp(&records.prop, 1), 0);
    if (is_Ipv6() == 1) {
        ASSERT_EQ(get_bmcNetIPv6Prop(&records.ipv6, 0), 0);
    }
    ASSERT_EQ(get_bmcNetTmset(&records.time, 0), 0);
    ASSERT_EQ(get_bmcNetSrvc(&records.service, 0), 0);
}

// Writes as the settings program does: one send, on the last setter.
inline void writeAll(const NetworkRecords& records)
{
    ASSERT_EQ(set_bmcNetProp(&records.prop, 0), 0);
    if (is_Ipv6() == 1) {
        ASSERT_EQ(set_bmcNetIPv6Prop(&records.ipv6, 0), 0);
    }
    ASSERT_EQ(set_bmcNetTmset(&records.time, 0), 0);
    ASSERT_EQ(set_bmcNetSrvc(&records.service, 1), 0);
}

// Changes every editable field; `tag` makes the texts of one run unique.
inline void editAll(NetworkRecords& r, const std::string& tag)
{
    r.prop.staticIp = 1;
    put(r.prop.ipAddress, "10.20.30." + tag);
    put(r.prop.subnetMask, "255.255.0.0");
    put(r.prop.gateway, "10.20.0.1");
    put(r.prop.dnsServer, "10.20.0.53");
    put(r.prop.hostName, "edited-" + tag);
    put(r.prop.domainName, "example.test");
    r.prop.ddnsOff = 0;
    r.prop.filterMode = 2;
    put(r.prop.filterList, "10.9.*.*,10.8.0.1");
    // The last speed/duplex choice on offer.
    int choices = 0;
    if (r.prop.defaultConTypes == 1) {
        choices = 5;  // the shortest page list
    } else {
        while (choices < BMC_CONTYPE_ENTRIES && r.prop.conTypes[choices].keyword[0] != '\0') {
            ++choices;
        }
    }
    r.prop.conTypeIndex = choices - 1;

    r.ipv6.ipv6Off = 0;
    r.ipv6.advertiseOff = 0;
    put(r.ipv6.staticAddress, "2001:db8:5::" + tag);
    put(r.ipv6.prefixLength, "48");
    put(r.ipv6.gateway, "2001:db8:5::1");
    if (r.ipv6.dnsAbsent == 0) {
        put(r.ipv6.dns, "2001:db8:5::35");
    }

    r.time.ntpOff = 0;
    put(r.time.ntpServer, "ntp-" + tag + ".example.test");
    r.time.intervalIndex = 2;
    r.time.timeZoneIndex = 36;

    put(r.service.httpPort, "8080");
    put(r.service.httpsPort, "8443");
    put(r.service.sshPort, "2222");
    r.service.httpOff = 1;
    r.service.httpsOff = 0;
    r.service.sshOff = 0;
}

// The records read back hold what was written.
inline void expectSame(const NetworkRecords& a, const NetworkRecords& b, bool ipv6)
{
    EXPECT_STREQ(a.prop.ipAddress, b.prop.ipAddress);
    EXPECT_STREQ(a.prop.subnetMask, b.prop.subnetMask);
    EXPECT_STREQ(a.prop.gateway, b.prop.gateway);
    EXPECT_STREQ(a.prop.dnsServer, b.prop.dnsServer);
    EXPECT_STREQ(a.prop.hostName, b.prop.hostName);
    EXPECT_STREQ(a.prop.domainName, b.prop.domainName);
    EXPECT_STREQ(a.prop.macAddress, b.prop.macAddress);
    EXPECT_STREQ(a.prop.filterList, b.prop.filterList);
    EXPECT_STREQ(a.prop.guid, b.prop.guid);
    EXPECT_EQ(a.prop.staticIp, b.prop.staticIp);
    EXPECT_EQ(a.prop.ddnsOff, b.prop.ddnsOff);
    EXPECT_EQ(a.prop.filterMode, b.prop.filterMode);
    EXPECT_EQ(a.prop.conTypeIndex, b.prop.conTypeIndex);
    EXPECT_EQ(a.prop.sharedLan, b.prop.sharedLan);
    if (ipv6) {
        EXPECT_EQ(a.ipv6.ipv6Off, b.ipv6.ipv6Off);
        EXPECT_EQ(a.ipv6.advertiseOff, b.ipv6.advertiseOff);
        EXPECT_STREQ(a.ipv6.staticAddress, b.ipv6.staticAddress);
        EXPECT_STREQ(a.ipv6.prefixLength, b.ipv6.prefixLength);
        EXPECT_STREQ(a.ipv6.gateway, b.ipv6.gateway);
        EXPECT_STREQ(a.ipv6.dns, b.ipv6.dns);
        EXPECT_EQ(a.ipv6.dnsAbsent, b.ipv6.dnsAbsent);
    }
    EXPECT_EQ(a.time.ntpOff, b.time.ntpOff);
    EXPECT_STREQ(a.time.ntpServer, b.time.ntpServer);
    EXPECT_EQ(a.time.intervalIndex, b.time.intervalIndex);
    EXPECT_EQ(a.time.timeZoneIndex, b.time.timeZoneIndex);
    EXPECT_STREQ(a.service.httpPort, b.service.httpPort);
    EXPECT_STREQ(a.service.httpsPort, b.service.httpsPort);
    EXPECT_STREQ(a.service.sshPort, b.service.sshPort);
    EXPECT_EQ(a.service.httpOff, b.service.httpOff);
    EXPECT_EQ(a.service.httpsOff, b.service.httpsOff);
    EXPECT_EQ(a.service.sshOff, b.service.sshOff);
}

// Read, edit, write, read back: the records survive the trip through the BMC.
inline void roundTrip(const std::string& tag)
{
    NetworkRecords original;
    ASSERT_NO_FATAL_FAILURE(readAll(original));
    NetworkRecords edited = original;
    editAll(edited, tag);
    ASSERT_NO_FATAL_FAILURE(writeAll(edited));
    NetworkRecords back;
    ASSERT_NO_FATAL_FAILURE(readAll(back));
    expectSame(back, edited, is_Ipv6() == 1);
}

}  // namespace nettest
