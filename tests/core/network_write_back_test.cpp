// Network section write-back through its holder: nothing is written without a
// successful read of that very section (network kind and module), and values
// the page records cannot carry whole (a three-digit prefix length, ports out
// of five digits, texts longer than their fields) go back to the BMC as it
// holds them.
#include <cstring>
#include <string>
#include <vector>

#include "network_fixture.h"

namespace nettest {
namespace {

using ::testing::HasSubstr;

TEST_F(NetworkFixture, WriteWithoutASuccessfulReadIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    const std::string original = bmc_->document(CORVANE_NETWORK_LAN);

    // Never read: the empty copy would store an empty host name on the BMC.
    EXPECT_EQ(set_bmcNetwork(), -1);
    BmcNetSrvc service{};
    put(service.httpPort, "80");
    EXPECT_EQ(set_bmcNetSrvc(&service, 1), -1);
    EXPECT_EQ(writesOf(), 0u);
    EXPECT_THAT(log(), HasSubstr("section has not been read from the BMC: nothing is written."));

    // A read that fails after one that succeeded leaves nothing to write.
    sim::Fault busy = refuse(0x3E, 0x35, 0, 0x80);
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"broken document", [&] { bmc_->setDocument(CORVANE_NETWORK_LAN, R"({ "NETWORKCONFIG" : )"); }},
        {"missing key",
         [&] {
             edit([](json_object* root) {
                 json_object_object_del(at(root, {"NETWORKCONFIG", "NETWORK", "BASIC"}), "HOSTNAME");
             });
         }},
        {"busy BMC", [&] { bmc_->addFault(busy); }},
    };
    for (const auto& c : cases) {
        bmc_->clearFaults();
        bmc_->setDocument(CORVANE_NETWORK_LAN, original);
        ASSERT_EQ(get_bmcNetwork(), 0) << c.name;
        c.spoil();
        EXPECT_NE(get_bmcNetwork(), 0) << c.name;
        bmc_->clearFaults();
        bmc_->clearExchanges();
        EXPECT_EQ(set_bmcNetwork(), -1) << c.name;
        EXPECT_EQ(writesOf(), 0u) << c.name;
    }

    // A good read makes the section writable again.
    bmc_->setDocument(CORVANE_NETWORK_LAN, original);
    ASSERT_EQ(get_bmcNetwork(), 0);
    EXPECT_EQ(set_bmcNetwork(), 0);
    EXPECT_GT(writesOf(), 0u);
}

void setDhcpAddress(json_object* root, const char* address)
{
    json_object* basic = at(root, {"NETWORKCONFIG", "NETWORK", "BASIC"});
    json_object_object_add(basic, "DHCP", json_object_new_boolean(1));
    json_object_object_add(basic, "IPADDR", json_object_new_string(address));
}

TEST_F(NetworkFixture, LanAndStandbyAreHeldApart)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca", "071B"));
    edit([](json_object* root) { setDhcpAddress(root, "10.1.1.2"); }, CORVANE_NETWORK_LAN);
    edit([](json_object* root) { setDhcpAddress(root, "10.8.8.81"); }, CORVANE_NETWORK_STANDBY);

    // The settings program reads the LAN, then the standby network, and
    // writes them in the same order.
    NetworkRecords lan;
    NetworkRecords standby;
    setNetworkKind(CORVANE_NETWORK_LAN);
    ASSERT_NO_FATAL_FAILURE(readAll(lan));
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    ASSERT_NO_FATAL_FAILURE(readAll(standby));
    put(lan.prop.hostName, "lan-edited");
    put(standby.prop.hostName, "standby-edited");
    setNetworkKind(CORVANE_NETWORK_LAN);
    ASSERT_NO_FATAL_FAILURE(writeAll(lan));
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    ASSERT_NO_FATAL_FAILURE(writeAll(standby));

    // Under DHCP the addresses are not in the records: each network keeps its own.
    Json lanDoc = parsed(CORVANE_NETWORK_LAN);
    Json standbyDoc = parsed(CORVANE_NETWORK_STANDBY);
    EXPECT_EQ(textAt(network(lanDoc.get()), {"BASIC", "IPADDR"}), "10.1.1.2");
    EXPECT_EQ(textAt(network(lanDoc.get()), {"BASIC", "HOSTNAME"}), "lan-edited");
    EXPECT_EQ(textAt(network(standbyDoc.get()), {"BASIC", "IPADDR"}), "10.8.8.81");
    EXPECT_EQ(textAt(network(standbyDoc.get()), {"BASIC", "HOSTNAME"}), "standby-edited");

    // A standby read that fails refuses the standby write only.
    bmc_->setDocument(CORVANE_NETWORK_STANDBY, "{ broken");
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    EXPECT_EQ(get_bmcNetProp(&standby.prop, 1), -1);
    setNetworkKind(CORVANE_NETWORK_LAN);
    EXPECT_EQ(set_bmcNetProp(&lan.prop, 1), 0);
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    EXPECT_EQ(set_bmcNetProp(&standby.prop, 1), -1);
    EXPECT_THAT(log(), HasSubstr("The network(81"));  // ", module n)" after a two-module test
}

TEST_F(NetworkFixture, EachModuleOfTheTwoModuleSeriesIsHeldApart)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    int32_t module0 = -1;
    int32_t module1 = -1;
    checkBmcModules(&module0, &module1);
    ASSERT_EQ(module0, 0);
    ASSERT_EQ(module1, 0);
    edit([](json_object* root) { setDhcpAddress(root, "10.0.0.10"); }, CORVANE_NETWORK_LAN,
         sim::Module::Module0);
    edit([](json_object* root) { setDhcpAddress(root, "10.0.0.11"); }, CORVANE_NETWORK_LAN,
         sim::Module::Module1);

    NetworkRecords records[2];
    for (int module : {0, 1}) {
        setBmcModule(module);
        ASSERT_NO_FATAL_FAILURE(readAll(records[module]));
    }
    for (int module : {0, 1}) {
        setBmcModule(module);
        ASSERT_NO_FATAL_FAILURE(writeAll(records[module]));
    }
    clearBmcModule();
    EXPECT_EQ(textAt(network(parsed(CORVANE_NETWORK_LAN, sim::Module::Module0).get()), {"BASIC", "IPADDR"}),
              "10.0.0.10");
    EXPECT_EQ(textAt(network(parsed(CORVANE_NETWORK_LAN, sim::Module::Module1).get()), {"BASIC", "IPADDR"}),
              "10.0.0.11");
}

// ---- values the records cannot carry whole --------------------------------------

std::string prefixOf(const BmcNetIPv6Prop& ipv6)
{
    return std::string(ipv6.prefixLength, strnlen(ipv6.prefixLength, sizeof ipv6.prefixLength));
}

void setPrefix(json_object* root, const char* prefix)
{
    json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "IPV6"}), "PREFIXLEN",
                           json_object_new_string(prefix));
}

TEST_F(NetworkFixture, PrefixLengthsKeepAllThreeDigits)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    ASSERT_EQ(is_Ipv6(), 1);
    for (const char* prefix : {"64", "100", "128"}) {
        // Read and written back untouched.
        edit([&](json_object* root) { setPrefix(root, prefix); });
        BmcNetIPv6Prop ipv6{};
        ASSERT_EQ(get_bmcNetIPv6Prop(&ipv6, 1), 0);
        EXPECT_EQ(prefixOf(ipv6), prefix);
        ASSERT_EQ(set_bmcNetIPv6Prop(&ipv6, 1), 0);
        EXPECT_EQ(textAt(network(parsed().get()), {"IPV6", "PREFIXLEN"}), prefix);

        // Entered on the page over another value, and read back.
        edit([](json_object* root) { setPrefix(root, "48"); });
        ASSERT_EQ(get_bmcNetIPv6Prop(&ipv6, 1), 0);
        std::memset(ipv6.prefixLength, 0, sizeof ipv6.prefixLength);
        std::memcpy(ipv6.prefixLength, prefix, std::strlen(prefix));  // three digits fill the field
        ASSERT_EQ(set_bmcNetIPv6Prop(&ipv6, 1), 0);
        EXPECT_EQ(textAt(network(parsed().get()), {"IPV6", "PREFIXLEN"}), prefix);
        BmcNetIPv6Prop back{};
        ASSERT_EQ(get_bmcNetIPv6Prop(&back, 1), 0);
        EXPECT_EQ(prefixOf(back), prefix);
    }

    // Longer than three digits: shown empty, logged, and kept on the BMC.
    edit([](json_object* root) { setPrefix(root, "1280"); });
    BmcNetIPv6Prop ipv6{};
    ASSERT_EQ(get_bmcNetIPv6Prop(&ipv6, 1), 0);
    EXPECT_EQ(prefixOf(ipv6), "");
    EXPECT_THAT(log(), HasSubstr("PREFIXLEN of the network(2"));
    EXPECT_THAT(log(),
                HasSubstr("does not fit its field (4 characters, at most 3): kept as the BMC holds it."));
    ASSERT_EQ(set_bmcNetIPv6Prop(&ipv6, 1), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"IPV6", "PREFIXLEN"}), "1280");
}

TEST_F(NetworkFixture, PortsOutOfTheirFieldAreKeptAsTheBmcHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    struct Case {
        const char* bmc;    // the BMC's PORT as JSON
        const char* shown;  // the page's text
    };
    for (const Case c :
         {Case{"123456", ""}, Case{"-2147483648", ""}, Case{"-2147483649", ""}, Case{"1099511627776", ""},
          Case{"100000", ""}, Case{"-1234", "-1234"}, Case{"0", "0"}}) {
        edit([&](json_object* root) {
            json_object_object_add(at(root, {"NETWORKCONFIG", "SERVICE", "SSH"}), "PORT",
                                   json_tokener_parse(c.bmc));
        });
        BmcNetSrvc service{};
        ASSERT_EQ(get_bmcNetSrvc(&service, 1), 0) << c.bmc;
        EXPECT_STREQ(service.sshPort, c.shown) << c.bmc;
        if (c.shown[0] == '\0') {
            EXPECT_THAT(log(),
                        HasSubstr(std::string("SSH port ") + c.bmc + " does not fit the page's 5 digits"));
        }
        ASSERT_EQ(set_bmcNetSrvc(&service, 1), 0) << c.bmc;
        EXPECT_EQ(textAt(parsed().get(), {"NETWORKCONFIG", "SERVICE", "SSH", "PORT"}), c.bmc);
    }

    // A port entered in the field shown empty is written.
    BmcNetSrvc service{};
    ASSERT_EQ(get_bmcNetSrvc(&service, 1), 0);
    put(service.sshPort, "2222");
    ASSERT_EQ(set_bmcNetSrvc(&service, 1), 0);
    EXPECT_EQ(textAt(parsed().get(), {"NETWORKCONFIG", "SERVICE", "SSH", "PORT"}), "2222");
}

TEST_F(NetworkFixture, TextsOutsideThePagesChoicesGoBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // A zone name the table does not hold and longer than its field.
    const std::string zone = "America/Argentina/Buenos_Aires";
    edit([&](json_object* root) {
        json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "TIME", "NTP"}), "TIMEZONE",
                               json_object_new_string(zone.c_str()));
    });
    BmcNetTmset time{};
    ASSERT_EQ(get_bmcNetTmset(&time, 1), 0);
    EXPECT_EQ(time.timeZoneIndex, BMC_TIME_ZONE_COUNT);
    put(time.ntpServer, "ntp.changed.test");
    ASSERT_EQ(set_bmcNetTmset(&time, 1), 0);
    Json root = parsed();
    EXPECT_EQ(textAt(network(root.get()), {"TIME", "NTP", "TIMEZONE"}), zone);
    EXPECT_EQ(textAt(network(root.get()), {"TIME", "NTP", "NTPADDR"}), "ntp.changed.test");

    // Once the page chooses a zone, that zone is written.
    time.timeZoneIndex = 114;
    ASSERT_EQ(set_bmcNetTmset(&time, 1), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"TIME", "NTP", "TIMEZONE"}), "Tokyo");
}

}  // namespace
}  // namespace nettest
