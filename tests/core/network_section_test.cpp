// Network section against the in-process simulated BMC: round trips per
// profile, the exact document written, the speed/duplex lists, missing keys
// and broken documents, the inverted flags of the page records, the time
// settings, the services and the escaping of texts.
#include <cstring>
#include <string>
#include <vector>

#include "network_fixture.h"

namespace nettest {
namespace {

using ::testing::HasSubstr;

// ---- round trips -----------------------------------------------------------

struct ProfileCase {
    // Name of the simulated BMC profile handed to start; the instantiation below uses it, with the
    // section, to name each case.
    const char* profile;
    // Product identity passed to start with the profile; empty in every case except the two Pesca
    // ones, which use "071B".
    const char* productId;
    // Network kind handed to setNetworkKind after start; the cases use 2 and 81.
    int section;
    // Whether the written document is expected to carry BASIC.GUID; only the Pesca case with
    // section 2 sets it.
    bool guid;
};

// Round-trip cases, one per profile and section, all sharing the fixture's simulator set-up.
class NetworkRoundTrip : public NetworkFixture, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(NetworkRoundTrip, RecordsSurviveTheTripThroughTheBmc)
{
    const ProfileCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c.profile, c.productId));
    // This must follow start, because start itself calls setNetworkKind(CORVANE_NETWORK_LAN) and
    // would undo a kind chosen earlier.
    setNetworkKind(c.section);
    ASSERT_NO_FATAL_FAILURE(roundTrip("77"));

    // What was written: the edited values, GUID only on the Pesca LAN, and
    // none of the read-only parts.
    Json root = writtenJson();
    ASSERT_TRUE(root);
    json_object* net = network(root.get());
    EXPECT_EQ(textAt(net, {"BASIC", "HOSTNAME"}), "edited-77");
    EXPECT_EQ(textAt(net, {"BASIC", "IPADDR"}), "10.20.30.77");
    // editAll sets timeZoneIndex 36, which get_bmcTimeZoneName maps to "UTC" in the time test
    // further down.
    EXPECT_EQ(textAt(net, {"TIME", "NTP", "TIMEZONE"}), "UTC");
    // intervalIndex 2 from editAll is written as "WEEK", the same index "WEEK" reads as in the
    // time test.
    EXPECT_EQ(textAt(net, {"TIME", "NTP", "INTERVAL"}), "WEEK");
    // filterMode 2 from editAll is written as "DENY"; the DHCP test below checks the whole
    // mode-to-type mapping.
    EXPECT_EQ(textAt(net, {"ADDRFILTER", "TYPE"}), "DENY");
    // SERVICE sits beside NETWORK under NETWORKCONFIG, so this path starts at the document root
    // and not at net.
    EXPECT_EQ(textAt(root.get(), {"NETWORKCONFIG", "SERVICE", "SSH", "PORT"}), "2222");
    EXPECT_EQ(at(net, {"BASIC", "GUID"}) != nullptr, c.guid);
    // The IPV6 object is written exactly when is_Ipv6 reports 1, whatever the profile.
    EXPECT_EQ(at(net, {"IPV6"}) != nullptr, is_Ipv6() == 1);
    // The support list, the defaults and the current time are read but never sent back.
    EXPECT_EQ(at(net, {"SUPPORTCONFIG"}), nullptr);
    EXPECT_EQ(at(net, {"DEFAULTVALUE"}), nullptr);
    EXPECT_EQ(at(net, {"TIME", "CURTIME"}), nullptr);
    // The BMC holds the edited values.
    Json stored = parsed(static_cast<uint8_t>(c.section));
    EXPECT_EQ(textAt(network(stored.get()), {"BASIC", "HOSTNAME"}), "edited-77");
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, NetworkRoundTrip,
    ::testing::Values(ProfileCase{"standard", "", 2, false}, ProfileCase{"standard2", "", 2, false},
                      ProfileCase{"brevon", "", 2, false}, ProfileCase{"dyad1", "", 2, false},
                      ProfileCase{"dyad2", "", 2, false}, ProfileCase{"pesca", "071B", 2, true},
                      ProfileCase{"pesca", "071B", 81, false}),
    [](const auto& info) {
        // Profile alone would repeat "pesca" for two cases; adding the section gives distinct
        // names such as pesca_section2 and pesca_section81, which the parameterized test requires.
        return std::string(info.param.profile) + "_section" + std::to_string(info.param.section);
    });

// On the two-module dyad profile, each write must reach only the module chosen with setBmcModule
// and be followed by a config notice to that module.
TEST_F(NetworkFixture, DyadWritesOnlyTheSelectedModuleAndNotifiesIt)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    int32_t module0 = -1;
    int32_t module1 = -1;
    // Fills both outputs; the test only goes on when both come back 0 and IPv6 is offered, since
    // the IPv6 check below relies on it.
    checkBmcModules(&module0, &module1);
    ASSERT_EQ(module0, 0);
    ASSERT_EQ(module1, 0);
    ASSERT_EQ(is_Ipv6(), 1);

    // Each module in turn gets its own round trip with its own tag, 100 or 101, so the checks can
    // tell whose write landed where.
    for (int module : {0, 1}) {
        const sim::Module self = module == 0 ? sim::Module::Module0 : sim::Module::Module1;
        const sim::Module other = module == 0 ? sim::Module::Module1 : sim::Module::Module0;
        // Snapshot of the module not selected, compared after the write to prove it was left byte
        // for byte as it was.
        const std::string otherBefore = bmc_->document(CORVANE_NETWORK_LAN, other);
        // The selection holds only for the round trip; clearBmcModule ends it before the documents
        // are inspected.
        setBmcModule(module);
        ASSERT_NO_FATAL_FAILURE(roundTrip(std::to_string(100 + module)));
        clearBmcModule();

        // Reads the selected module's stored document directly from the simulator.
        Json root = parsed(CORVANE_NETWORK_LAN, self);
        EXPECT_EQ(textAt(network(root.get()), {"BASIC", "HOSTNAME"}),
                  "edited-" + std::to_string(100 + module));
        EXPECT_EQ(textAt(network(root.get()), {"IPV6", "STATICADDR"}),
                  "2001:db8:5::" + std::to_string(100 + module));
        EXPECT_EQ(bmc_->document(CORVANE_NETWORK_LAN, other), otherBefore) << "module " << module;
        // Exactly one notice, 0x04, goes to the selected module after its write.
        EXPECT_EQ(bmc_->configNotices(self), std::vector<uint8_t>{0x04}) << "module " << module;
        bmc_->clearExchanges();
    }

    // A write that fails still ends with the notice to the selected module,
    // and the failure is what the caller gets.
    sim::Fault refused = refuse(0x3E, 0x34, 0);
    bmc_->addFault(refused);
    // Notice counts before the failing write, so only the notices the failure adds are counted.
    const size_t notices0 = bmc_->configNotices(sim::Module::Module0).size();
    const size_t notices1 = bmc_->configNotices(sim::Module::Module1).size();
    setBmcModule(1);
    // The failure is reported to the caller as -1 even though a notice still follows it.
    EXPECT_EQ(set_bmcNetwork(), -1);
    clearBmcModule();
    EXPECT_THAT(log(), HasSubstr("setBmcBackupData error"));
    const std::vector<uint8_t> after1 = bmc_->configNotices(sim::Module::Module1);
    // One notice more on module 1, the selected one, and none on module 0.
    ASSERT_EQ(after1.size(), notices1 + 1);
    EXPECT_EQ(after1.back(), 0x04);
    EXPECT_EQ(bmc_->configNotices(sim::Module::Module0).size(), notices0);
}

// ---- the document written ---------------------------------------------------

constexpr const char* kDyadDocument =
    R"({"NETWORKCONFIG":{"NETWORK":{"SUPPORTCONFIG":{"MANAGEMENTLANCONTYPE":[{"CONTYPE":"AUTO"}]},)"
    R"("LANTYPE":{"SHAREDLAN":false},"DEFAULTVALUE":{"IPV4DHCP":true},)"
    R"("BASIC":{"DHCP":true,"IPADDR":"192.168.1.10","SUBNETMASK":"255.255.255.0","GATEWAYADDR":"192.168.1.1",)"
    R"("DNSADDR":"192.168.1.53","HOSTNAME":"bmc0","DOMAINNAME":"corvane.test","DDNS":false,)"
    R"("MACADDR":"00:19:99:3A:00:10","CONTYPE":"AUTO"},)"
    R"("IPV6":{"VALID":true,"ADVERTISE":false,"LINKLOCALADDR":"fe80::1","GLOBALADDR":"2001:db8::10",)"
    R"("STATICADDR":"2001:db8::10","PREFIXLEN":"64","GATEWAYADDR":"2001:db8::1","DNSADDR":"2001:db8::53"},)"
    R"("ADDRFILTER":{"TYPE":"ALLOW","ADDRLIST":"10.0.0.1"},)"
    R"("TIME":{"CURTIME":5,"NTP":{"VALID":true,"NTPADDR":"ntp.test","TIMEZONE":"UTC","INTERVAL":"DAY"}}},)"
    R"("SERVICE":{"HTTP":{"VALID":true,"PORT":80},"HTTPS":{"VALID":false,"PORT":443},"SSH":{"VALID":true,"PORT":22}}}})";

// Reading a known document and writing it back unchanged must produce this exact text, spacing
// included.
TEST_F(NetworkFixture, WrittenDocumentIsExactlyThePieces)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    // The dyad document above holds every member the reader knows, including the read-only
    // SUPPORTCONFIG, DEFAULTVALUE and CURTIME.
    bmc_->setDocument(CORVANE_NETWORK_LAN, kDyadDocument);
    ASSERT_EQ(get_bmcNetwork(), 0);
    // Written with no record edited in between, so the text reflects only how the writer assembles
    // its pieces.
    ASSERT_EQ(set_bmcNetwork(), 0);
    // Byte-exact: the doubled spaces and the order of members must match, and the IPv6 members
    // come out in a different order from the input (STATICADDR, PREFIXLEN, GATEWAYADDR,
    // LINKLOCALADDR, GLOBALADDR, DNSADDR); SUPPORTCONFIG, DEFAULTVALUE and CURTIME are absent.
    const std::string expected =
        "{ \"NETWORKCONFIG\" : { \"NETWORK\" : { \"LANTYPE\" : { \"SHAREDLAN\" : false } , "
        "\"BASIC\" : { \"DHCP\" : true , \"IPADDR\" : \"192.168.1.10\" , \"SUBNETMASK\" : \"255.255.255.0\" "
        ", "
        "\"GATEWAYADDR\" : \"192.168.1.1\" , \"DNSADDR\" : \"192.168.1.53\" , \"HOSTNAME\" : \"bmc0\" , "
        "\"DOMAINNAME\" : \"corvane.test\" , \"DDNS\" : false , \"MACADDR\" : \"00:19:99:3A:00:10\" , "
        "\"CONTYPE\" : \"AUTO\" } , "
        "\"IPV6\" : { \"VALID\" : true , \"ADVERTISE\" : false ,  \"STATICADDR\" : \"2001:db8::10\" , "
        "\"PREFIXLEN\" : \"64\" ,  \"GATEWAYADDR\" : \"2001:db8::1\" , \"LINKLOCALADDR\" : \"fe80::1\" ,  "
        "\"GLOBALADDR\" : \"2001:db8::10\" , \"DNSADDR\" : \"2001:db8::53\" } , "
        "\"ADDRFILTER\" : { \"TYPE\" : \"ALLOW\" , \"ADDRLIST\" : \"10.0.0.1\" } , "
        "\"TIME\" : { \"NTP\" : { \"VALID\" : true , \"NTPADDR\" : \"ntp.test\" , \"TIMEZONE\" : \"UTC\" , "
        "\"INTERVAL\" : \"DAY\" } } } , "
        "\"SERVICE\" : { \"HTTP\" : { \"VALID\" : true , \"PORT\" : 80 }  , \"HTTPS\" : { \"VALID\" : false "
        ", "
        "\"PORT\" : 443 } , \"SSH\" : { \"VALID\" : true , \"PORT\" : 22 } } } }";
    EXPECT_EQ(writtenText(), expected);
    // Even with no module selected, the dyad write ends with one notice; the standard profile gets
    // none, as the next test shows.
    EXPECT_EQ(bmc_->configNotices(), std::vector<uint8_t>{0x04});

    // Without the optional IPv6 DNS entry the record says so and the entry
    // is not written.
    edit([](json_object* root) {
        // Only the optional IPv6 DNS member is removed; the rest of the stored document stays as
        // the write above left it.
        json_object_object_del(at(root, {"NETWORKCONFIG", "NETWORK", "IPV6"}), "DNSADDR");
    });
    BmcNetIPv6Prop ipv6{};
    // The 1 makes this getter refresh from the BMC, so it sees the document just edited.
    ASSERT_EQ(get_bmcNetIPv6Prop(&ipv6, 1), 0);
    EXPECT_EQ(ipv6.dnsAbsent, 1);
    EXPECT_STREQ(ipv6.dns, "");
    // The 1 sends the document at once, so writtenJson below holds this write.
    ASSERT_EQ(set_bmcNetIPv6Prop(&ipv6, 1), 0);
    Json root = writtenJson();
    EXPECT_EQ(at(network(root.get()), {"IPV6", "DNSADDR"}), nullptr);
    EXPECT_NE(at(network(root.get()), {"IPV6", "STATICADDR"}), nullptr);
}

TEST_F(NetworkFixture, NoIpv6ObjectWhereIpv6IsNotOffered)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    ASSERT_EQ(is_Ipv6(), 0);
    // Even a document that carries IPv6 settings is read and written without them.
    edit([](json_object* root) {
        // A standard profile has no IPv6, yet the document is given an IPV6 object to show it is
        // ignored when read and not written.
        json_object_object_add(network(root), "IPV6", json_tokener_parse(R"({"VALID":true})"));
    });
    ASSERT_EQ(get_bmcNetwork(), 0);
    BmcNetIPv6Prop ipv6{};
    // The IPv6 getter still succeeds when IPv6 is not offered, and reports it as off.
    ASSERT_EQ(get_bmcNetIPv6Prop(&ipv6, 0), 0);
    EXPECT_EQ(ipv6.ipv6Off, 1);
    ASSERT_EQ(set_bmcNetwork(), 0);
    Json root = writtenJson();
    ASSERT_TRUE(root);
    EXPECT_EQ(at(network(root.get()), {"IPV6"}), nullptr);
    // No config notice is sent on the standard profile.
    EXPECT_TRUE(bmc_->configNotices().empty()) << "no notice outside the two-module series";
}

// Both the LAN and the standby document get a GUID, but only the Pesca LAN record shows it and
// writes it back.
TEST_F(NetworkFixture, GuidOnlyOnThePescaLan)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca", "071B"));
    const char* guid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    // Each section's stored document is edited separately; the cast selects which one edit works
    // on.
    for (const int section : {CORVANE_NETWORK_LAN, CORVANE_NETWORK_STANDBY}) {
        edit(
            [&](json_object* root) {
                json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "BASIC"}), "GUID",
                                       json_object_new_string(guid));
            },
            static_cast<uint8_t>(section));
    }
    // Standby first: its record shows no GUID and its write carries none, although its stored
    // document has one.
    setNetworkKind(CORVANE_NETWORK_STANDBY);
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_STREQ(prop.guid, "") << "the standby network has no GUID";
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(at(network(writtenJson().get()), {"BASIC", "GUID"}), nullptr);

    // Back on the LAN, the GUID is read, replaced and sent, and the stored document holds the new
    // value.
    setNetworkKind(CORVANE_NETWORK_LAN);
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_STREQ(prop.guid, guid);
    put(prop.guid, "11111111-2222-3333-4444-555555555555");
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "GUID"}), "11111111-2222-3333-4444-555555555555");

    // Without GUID the Pesca LAN document is incomplete.
    edit([](json_object* root) {
        json_object_object_del(at(root, {"NETWORKCONFIG", "NETWORK", "BASIC"}), "GUID");
    });
    EXPECT_EQ(get_bmcNetwork(), -1);
}

// ---- speed and duplex -------------------------------------------------------

json_object* conTypeArray(const std::vector<const char*>& keywords)
{
    // Builds a support list with one object per keyword, in the order given; the caller owns the
    // new array.
    json_object* array = json_object_new_array();
    for (const char* keyword : keywords) {
        json_object* entry = json_object_new_object();
        json_object_object_add(entry, "CONTYPE", json_object_new_string(keyword));
        json_object_array_add(array, entry);
    }
    return array;
}

void setSupportList(json_object* root, json_object* array)
{
    // Replaces SUPPORTCONFIG with a new object holding the array; json_object_object_add takes
    // over the array and drops any earlier value under that key.
    json_object* support = json_object_new_object();
    json_object_object_add(support, "MANAGEMENTLANCONTYPE", array);
    json_object_object_add(network(root), "SUPPORTCONFIG", support);
}

void setBasic(json_object* root, const char* key, json_object* value)
{
    // Adds or replaces one member of BASIC; the value passes to the document as with
    // setSupportList.
    json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "BASIC"}), key, value);
}

// The BMC offers 100MFULL, AUTO, 1GFULL, and the record lists them in the page table's order
// instead: AUTO, 1GFULL, 100MFULL.
TEST_F(NetworkFixture, BmcListIsShownInTableOrder)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    edit([](json_object* root) {
        setSupportList(root, conTypeArray({"100MFULL", "AUTO", "1GFULL"}));
        setBasic(root, "CONTYPE", json_object_new_string("1GFULL"));
    });
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(prop.defaultConTypes, 0);
    EXPECT_STREQ(prop.conTypes[0].keyword, "AUTO");
    EXPECT_STREQ(prop.conTypes[0].display, "Auto Negotiation");
    EXPECT_STREQ(prop.conTypes[1].keyword, "1GFULL");
    EXPECT_STREQ(prop.conTypes[1].display, "1Gbps Full");
    EXPECT_STREQ(prop.conTypes[2].keyword, "100MFULL");
    // An empty keyword ends the list; editAll counts choices the same way.
    EXPECT_STREQ(prop.conTypes[3].keyword, "");
    // The current CONTYPE, 1GFULL, is at position 1 of the reordered list, not at its position 2
    // in the BMC list.
    EXPECT_EQ(prop.conTypeIndex, 1);

    // Index 2 of the reordered list is 100MFULL, which is what the BMC stores.
    prop.conTypeIndex = 2;
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "CONTYPE"}), "100MFULL");

    // An index past the offered entries is refused and changes nothing.
    for (const int32_t index : {3, 9, -1}) {
        BmcNetProp bad = prop;
        bad.conTypeIndex = index;
        // A changed host name in each refused record proves below that nothing of a refused record
        // is kept.
        put(bad.hostName, "not-written");
        EXPECT_EQ(set_bmcNetProp(&bad, 0), -1) << index;
    }
    // The refused setters were called with 0, so this send carries only what was accepted, and the
    // stored host name is still the one from prop.
    ASSERT_EQ(set_bmcNetwork(), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "HOSTNAME"}), std::string(prop.hostName));
}

TEST_F(NetworkFixture, SharedLanOffersOnlyTheCurrentSetting)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    struct Case {
        const char* conType;
        const char* display;
    };
    // FASTEST is not in the page table and is shown with a single-space display; 100MFULL is and
    // gets its table display.
    for (const Case c : {Case{"FASTEST", " "}, Case{"100MFULL", "100Mbps Full"}}) {
        edit([&](json_object* root) {
            setSupportList(root, conTypeArray({"AUTO", "100MFULL"}));
            json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "LANTYPE"}), "SHAREDLAN",
                                   json_object_new_boolean(1));
            setBasic(root, "CONTYPE", json_object_new_string(c.conType));
        });
        BmcNetProp prop{};
        ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
        EXPECT_EQ(prop.sharedLan, 1);
        // With shared LAN the offered list holds only the current setting, in entry 0, and nothing
        // after it.
        EXPECT_STREQ(prop.conTypes[0].keyword, c.conType);
        EXPECT_STREQ(prop.conTypes[0].display, c.display);
        EXPECT_STREQ(prop.conTypes[1].keyword, "");
        // With shared LAN the setting is left as it is, whatever the index.
        prop.conTypeIndex = 7;
        ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
        EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "CONTYPE"}), c.conType);
    }
}

// Each broken or missing support list switches the record to the page's own list, marked by
// defaultConTypes 1.
TEST_F(NetworkFixture, UnusableBmcListsFallBackToThePageList)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // 21 entries, one more than the log message below says the reader allows.
    std::vector<const char*> many(21, "AUTO");
    struct Case {
        const char* name;
        std::function<void(json_object*)> change;
    };
    const Case cases[] = {
        {"21 entries", [&](json_object* root) { setSupportList(root, conTypeArray(many)); }},
        {"no list", [](json_object* root) { json_object_object_del(network(root), "SUPPORTCONFIG"); }},
        {"entry without CONTYPE",
         [](json_object* root) {
             json_object* array = conTypeArray({"AUTO"});
             json_object_array_add(array, json_object_new_object());
             setSupportList(root, array);
         }},
        {"not a list", [](json_object* root) { setSupportList(root, json_object_new_string("AUTO")); }},
        {"empty list", [](json_object* root) { setSupportList(root, json_object_new_array()); }},
    };
    for (const auto& c : cases) {
        // Every case also sets CONTYPE to 10MFULL so the fallback index can be checked the same
        // way for all of them.
        edit([&](json_object* root) {
            c.change(root);
            setBasic(root, "CONTYPE", json_object_new_string("10MFULL"));
        });
        BmcNetProp prop{};
        ASSERT_EQ(get_bmcNetProp(&prop, 1), 0) << c.name;
        EXPECT_EQ(prop.defaultConTypes, 1) << c.name;
        // In the five-entry page list AUTO(0), 100MFULL(1), 100MHALF(2), 10MFULL(3), 10MHALF(4),
        // 10MFULL is at 3.
        EXPECT_EQ(prop.conTypeIndex, 3) << c.name << ": AUTO, 100MFULL, 100MHALF, 10MFULL, 10MHALF";
        // With the page list in use, conTypes stays empty; the choice is made by index into the
        // page list alone.
        EXPECT_STREQ(prop.conTypes[0].keyword, "") << c.name;
    }
    EXPECT_THAT(log(), HasSubstr("Number of Connect Type(21) is more than 20."));

    // Writing picks from the same page list; past its end is refused.
    BmcNetProp prop{};
    // The last case, an empty list, is still in the stored document, so this read again uses the
    // page list.
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    prop.conTypeIndex = 2;
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    // Index 2 of the page list is 100MHALF.
    EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "CONTYPE"}), "100MHALF");
    // Index 5 is one past the five entries and is refused.
    prop.conTypeIndex = 5;
    EXPECT_EQ(set_bmcNetProp(&prop, 0), -1);
}

// A BMC list whose keywords are all outside the page table offers nothing, yet the record is still
// written and its other fields saved.
TEST_F(NetworkFixture, BmcListWithoutKnownKeywordsKeepsTheSettingAndSavesTheRest)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    edit([](json_object* root) {
        setSupportList(root, conTypeArray({"FASTEST", "2500MFULL"}));
        setBasic(root, "CONTYPE", json_object_new_string("2500MFULL"));
    });
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(prop.defaultConTypes, 0);
    // defaultConTypes stays 0 here, so the empty conTypes means no choice rather than the page
    // list.
    EXPECT_STREQ(prop.conTypes[0].keyword, "") << "nothing of the table to offer";

    put(prop.hostName, "saved-anyway");
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    Json root = parsed();
    // The setting the BMC held, 2500MFULL, is kept, and the log says so.
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "CONTYPE"}), "2500MFULL");
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "HOSTNAME"}), "saved-anyway");
    EXPECT_THAT(log(),
                HasSubstr("set_bmcNetProp no speed/duplex choice offered : connection type 2500MFULL kept"));
}

// The Pesca profile's page list has seven entries, with the gigabit speeds after AUTO.
TEST_F(NetworkFixture, PescaPageListHasTheGigabitSpeeds)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca", "0700"));
    edit([](json_object* root) {
        json_object_object_del(network(root), "SUPPORTCONFIG");
        setBasic(root, "CONTYPE", json_object_new_string("10MFULL"));
    });
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(prop.defaultConTypes, 1);
    // Counting AUTO, 1GFULL, 1GHALF, 100MFULL, 100MHALF, 10MFULL, 10MHALF from 0, 10MFULL is at 5.
    EXPECT_EQ(prop.conTypeIndex, 5) << "AUTO, 1GFULL, 1GHALF, 100MFULL, 100MHALF, 10MFULL, 10MHALF";
    prop.conTypeIndex = 1;
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(textAt(network(parsed().get()), {"BASIC", "CONTYPE"}), "1GFULL");
    // Index 7 is one past the seven entries and is refused.
    prop.conTypeIndex = 7;
    EXPECT_EQ(set_bmcNetProp(&prop, 0), -1);
}

// ---- missing keys and failed reads ------------------------------------------

TEST_F(NetworkFixture, MissingMandatoryKeyFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    // Each case starts again from the full document, so only one member is missing at a time.
    const std::string original = bmc_->document(CORVANE_NETWORK_LAN);
    struct Case {
        std::vector<const char*> parent;
        const char* key;
    };
    const Case cases[] = {
        {{"NETWORKCONFIG"}, "NETWORK"},
        {{"NETWORKCONFIG", "NETWORK", "LANTYPE"}, "SHAREDLAN"},
        {{"NETWORKCONFIG", "NETWORK", "BASIC"}, "HOSTNAME"},
        {{"NETWORKCONFIG", "NETWORK", "BASIC"}, "CONTYPE"},
        {{"NETWORKCONFIG", "NETWORK", "IPV6"}, "PREFIXLEN"},
        {{"NETWORKCONFIG", "NETWORK", "ADDRFILTER"}, "ADDRLIST"},
        {{"NETWORKCONFIG", "NETWORK", "TIME"}, "CURTIME"},
        {{"NETWORKCONFIG", "NETWORK", "TIME", "NTP"}, "INTERVAL"},
        {{"NETWORKCONFIG", "SERVICE"}, "HTTPS"},
        {{"NETWORKCONFIG", "SERVICE", "SSH"}, "PORT"},
    };
    for (const auto& c : cases) {
        bmc_->setDocument(CORVANE_NETWORK_LAN, original);
        // Walks the parent path to the member's parent; a failed ASSERT_NE here ends only the
        // lambda, not the test.
        edit([&](json_object* root) {
            json_object* parent = root;
            for (const char* key : c.parent) {
                parent = at(parent, {key});
            }
            ASSERT_NE(parent, nullptr) << c.key;
            json_object_object_del(parent, c.key);
        });
        // Both the section read and the refreshing getter fail with -1, and the log names the
        // missing member.
        EXPECT_EQ(get_bmcNetwork(), -1) << c.key;
        EXPECT_THAT(log(), HasSubstr(std::string(c.key) + " is not exist in JSON file.")) << c.key;
        BmcNetProp prop{};
        EXPECT_EQ(get_bmcNetProp(&prop, 1), -1) << c.key;
    }
    // The default-DHCP value is optional.
    bmc_->setDocument(CORVANE_NETWORK_LAN, original);
    edit([](json_object* root) { json_object_object_del(network(root), "DEFAULTVALUE"); });
    EXPECT_EQ(get_bmcNetwork(), 0);
}

TEST_F(NetworkFixture, BrokenDocumentAndBusyBmc)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // A document cut off mid-object cannot be parsed; the getter fails with -1 and logs both the
    // parse error and which read failed.
    bmc_->setDocument(CORVANE_NETWORK_LAN, R"({ "NETWORKCONFIG" : { "NETWORK" : )");
    BmcNetProp prop{};
    EXPECT_EQ(get_bmcNetProp(&prop, 1), -1);
    EXPECT_THAT(log(), HasSubstr("json_tokener_parse error : kind(2)"));
    EXPECT_THAT(log(), HasSubstr("get_bmcNetwork(property) error"));

    // Another writer holds the section: the getters pass the busy result on.
    sim::Fault busy = refuse(0x3E, 0x35, 0, 0x80);
    bmc_->addFault(busy);
    BmcNetTmset time{};
    // The busy result comes back as 1, not -1, so callers can tell it from a failure.
    EXPECT_EQ(get_bmcNetTmset(&time, 1), 1);
    EXPECT_THAT(log(), HasSubstr("getBmcBackupData(network) error ret=1"));
    EXPECT_THAT(log(), HasSubstr("get_bmcNetwork(sntp) error"));
}

TEST_F(NetworkFixture, SharedLanQueryWithoutAnswerFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // This fault gives no answer at all to the shared-LAN query, and the property getter fails
    // with -1 because of it.
    sim::Fault silent;
    silent.netfn = 0x3E;
    silent.command = 0x29;
    silent.action = sim::Fault::Action::NoAnswer;
    silent.times = -1;
    bmc_->addFault(silent);
    BmcNetProp prop{};
    EXPECT_EQ(get_bmcNetProp(&prop, 1), -1);
    EXPECT_THAT(log(), HasSubstr("getShLan_Support() error"));
}

// ---- flags of the records ----------------------------------------------------

TEST_F(NetworkFixture, InvertedFlagsOfTheRecords)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    struct Case {
        bool on;
        int32_t off;  // the inverted flag
    };
    // A true flag in the document reads as 0 in the record's inverted field and false as 1; DHCP
    // reads as staticIp and IPV4DHCP as defaultStaticIp.
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        edit([&](json_object* root) {
            json_object* net = network(root);
            // One boolean is shared by every member: each add takes its own reference from
            // json_object_get, and the json_object_put below drops the creator's, so the value
            // lives exactly as long as the document.
            json_object* value = json_object_new_boolean(c.on);
            json_object_object_add(at(net, {"BASIC"}), "DHCP", json_object_get(value));
            json_object_object_add(at(net, {"BASIC"}), "DDNS", json_object_get(value));
            json_object_object_add(at(net, {"DEFAULTVALUE"}), "IPV4DHCP", json_object_get(value));
            json_object_object_add(at(net, {"IPV6"}), "VALID", json_object_get(value));
            json_object_object_add(at(net, {"IPV6"}), "ADVERTISE", json_object_get(value));
            json_object_object_add(at(net, {"TIME", "NTP"}), "VALID", json_object_get(value));
            for (const char* service : {"HTTP", "HTTPS", "SSH"}) {
                json_object_object_add(at(root, {"NETWORKCONFIG", "SERVICE", service}), "VALID",
                                       json_object_get(value));
            }
            json_object_put(value);
        });
        NetworkRecords r;
        ASSERT_NO_FATAL_FAILURE(readAll(r));
        EXPECT_EQ(r.prop.staticIp, c.off);
        EXPECT_EQ(r.prop.ddnsOff, c.off);
        EXPECT_EQ(r.prop.defaultStaticIp, c.off);
        EXPECT_EQ(r.ipv6.ipv6Off, c.off);
        EXPECT_EQ(r.ipv6.advertiseOff, c.off);
        EXPECT_EQ(r.time.ntpOff, c.off);
        EXPECT_EQ(r.service.httpOff, c.off);
        EXPECT_EQ(r.service.httpsOff, c.off);
        EXPECT_EQ(r.service.sshOff, c.off);

        // Turned around and written, the document holds the opposite.
        r.prop.staticIp = r.prop.ddnsOff = r.ipv6.ipv6Off = r.ipv6.advertiseOff = r.time.ntpOff =
            r.service.httpOff = r.service.httpsOff = r.service.sshOff = 1 - c.off;
        ASSERT_NO_FATAL_FAILURE(writeAll(r));
        Json root = parsed();
        json_object* net = network(root.get());
        // json_object_get_string of a boolean gives "true" or "false", so the written flags can be
        // compared as text.
        const char* written = c.on ? "false" : "true";
        // Among the services only SSH is checked in the document; the reads above covered all
        // three.
        for (json_object* flag :
             {at(net, {"BASIC", "DHCP"}), at(net, {"BASIC", "DDNS"}), at(net, {"IPV6", "VALID"}),
              at(net, {"IPV6", "ADVERTISE"}), at(net, {"TIME", "NTP", "VALID"}),
              at(root.get(), {"NETWORKCONFIG", "SERVICE", "SSH", "VALID"})}) {
            ASSERT_NE(flag, nullptr);
            EXPECT_STREQ(json_object_get_string(flag), written);
        }
    }
}

TEST_F(NetworkFixture, DhcpKeepsTheStaticAddressesAndFilterModes)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    const std::string address = prop.ipAddress;
    // staticIp 0 writes DHCP true; the IP address then stays as the BMC held it while the DNS
    // server is still written.
    prop.staticIp = 0;
    put(prop.ipAddress, "10.99.99.99");
    put(prop.dnsServer, "10.99.0.53");
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    Json root = parsed();
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "DHCP"}), "true");
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "IPADDR"}), address) << "unchanged under DHCP";
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "DNSADDR"}), "10.99.0.53");

    struct Case {
        const char* type;
        int32_t mode;
    };
    // Reading maps ALLOW to 1, DENY to 2, and DISABLE or any unknown type to 0.
    for (const Case c : {Case{"ALLOW", 1}, Case{"DENY", 2}, Case{"DISABLE", 0}, Case{"SOMETHING", 0}}) {
        edit([&](json_object* root) {
            json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "ADDRFILTER"}), "TYPE",
                                   json_object_new_string(c.type));
        });
        ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
        EXPECT_EQ(prop.filterMode, c.mode) << c.type;
    }
    // Writing maps 0, 1 and 2 back; mode 5, coming after a case that already wrote DENY, also ends
    // with DENY.
    for (const Case c : {Case{"DISABLE", 0}, Case{"ALLOW", 1}, Case{"DENY", 2}, Case{"DENY", 5}}) {
        prop.filterMode = c.mode;
        ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
        EXPECT_EQ(textAt(network(parsed().get()), {"ADDRFILTER", "TYPE"}), c.type) << c.mode;
    }
}

TEST_F(NetworkFixture, DefaultDhcpOfTheSecondStandardVariantIsAlwaysOn)
{
    ASSERT_NO_FATAL_FAILURE(start("standard2"));
    edit([](json_object* root) {
        // standard2 gets IPV4DHCP false, yet the record still shows the default as DHCP.
        json_object_object_add(network(root), "DEFAULTVALUE", json_tokener_parse(R"({"IPV4DHCP":false})"));
    });
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    EXPECT_EQ(prop.defaultStaticIp, 0);
}

// ---- time settings -------------------------------------------------------------

void setNtp(json_object* root, const char* key, const char* value)
{
    // Adds or replaces one text member of TIME.NTP in the stored document.
    json_object_object_add(at(root, {"NETWORKCONFIG", "NETWORK", "TIME", "NTP"}), key,
                           json_object_new_string(value));
}

TEST_F(NetworkFixture, TimeZoneAndIntervalIndexes)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    struct ReadCase {
        const char* zone;
        int32_t zoneIndex;
        const char* interval;
        int32_t intervalIndex;
    };
    // Tokyo is 114, Midway 0 and Tongatapu 133, the last entry; Atlantis and lower-case tokyo both
    // read as 134, so zone names match exactly, and YEAR, not a known interval, reads as 3 like
    // MONTH.
    for (const ReadCase c : {ReadCase{"Tokyo", 114, "MONTH", 3}, ReadCase{"Midway", 0, "HOUR", 0},
                             ReadCase{"Tongatapu", 133, "DAY", 1}, ReadCase{"Atlantis", 134, "WEEK", 2},
                             ReadCase{"tokyo", 134, "YEAR", 3}}) {
        edit([&](json_object* root) {
            setNtp(root, "TIMEZONE", c.zone);
            setNtp(root, "INTERVAL", c.interval);
        });
        BmcNetTmset time{};
        ASSERT_EQ(get_bmcNetTmset(&time, 1), 0);
        EXPECT_EQ(time.timeZoneIndex, c.zoneIndex) << c.zone;
        EXPECT_EQ(time.intervalIndex, c.intervalIndex) << c.interval;
    }

    struct WriteCase {
        int32_t zoneIndex;
        const char* zone;
        int32_t intervalIndex;
        const char* interval;
    };
    // The zone read last is "tokyo", outside the table: 134 leaves it as it is.
    for (const WriteCase c : {WriteCase{134, "tokyo", 0, "HOUR"}, WriteCase{36, "UTC", 3, "MONTH"},
                              WriteCase{114, "Tokyo", 9, "MONTH"}, WriteCase{133, "Tongatapu", 2, "WEEK"}}) {
        BmcNetTmset time{};
        // Called with 0, so the getter does not refresh; the loop's own writes are what it reads.
        ASSERT_EQ(get_bmcNetTmset(&time, 0), 0);
        time.timeZoneIndex = c.zoneIndex;
        time.intervalIndex = c.intervalIndex;
        ASSERT_EQ(set_bmcNetTmset(&time, 1), 0);
        Json root = parsed();
        EXPECT_EQ(textAt(network(root.get()), {"TIME", "NTP", "TIMEZONE"}), c.zone);
        EXPECT_EQ(textAt(network(root.get()), {"TIME", "NTP", "INTERVAL"}), c.interval);
    }

    // Outside the table: refused, nothing changes.
    for (const int32_t index : {135, -1}) {
        BmcNetTmset time{};
        ASSERT_EQ(get_bmcNetTmset(&time, 0), 0);
        put(time.ntpServer, "not.written");
        time.timeZoneIndex = index;
        EXPECT_EQ(set_bmcNetTmset(&time, 1), -1) << index;
    }
    // A send after the refused setters shows that the stored NTPADDR is not the text of a refused
    // record.
    ASSERT_EQ(set_bmcNetwork(), 0);
    EXPECT_NE(textAt(network(parsed().get()), {"TIME", "NTP", "NTPADDR"}), "not.written");

    EXPECT_STREQ(get_bmcTimeZoneName(114), "Tokyo");
    EXPECT_STREQ(get_bmcTimeZoneName(36), "UTC");
    // 134 has no name, matching the 134 entries numbered 0 to 133 above.
    EXPECT_EQ(get_bmcTimeZoneName(134), nullptr);
    EXPECT_EQ(get_bmcTimeZoneName(-1), nullptr);
}

// ---- services -------------------------------------------------------------------

TEST_F(NetworkFixture, ServicePortsAsTexts)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    edit([](json_object* root) {
        // 65535 fits the five-digit page field; 123456 does not, and is shown empty and logged
        // rather than cut.
        json_object_object_add(at(root, {"NETWORKCONFIG", "SERVICE", "HTTP"}), "PORT",
                               json_object_new_int(65535));
        json_object_object_add(at(root, {"NETWORKCONFIG", "SERVICE", "HTTPS"}), "PORT",
                               json_object_new_int(123456));
    });
    BmcNetSrvc service{};
    ASSERT_EQ(get_bmcNetSrvc(&service, 1), 0);
    EXPECT_STREQ(service.httpPort, "65535");
    EXPECT_STREQ(service.httpsPort, "") << "six digits are shown empty, not cut to 12345";
    EXPECT_THAT(log(), HasSubstr("HTTPS port 123456 does not fit the page's 5 digits"));

    // Written back untouched, the port stays as the BMC holds it.
    ASSERT_EQ(set_bmcNetSrvc(&service, 1), 0);
    EXPECT_EQ(textAt(parsed().get(), {"NETWORKCONFIG", "SERVICE", "HTTPS", "PORT"}), "123456");

    // "abc" is written as 0 and " 8443", with its leading space, as 8443.
    put(service.httpPort, "abc");
    put(service.httpsPort, " 8443");
    // Fills the field's six bytes with no NUL; the writer stops at the field's width and writes
    // 222222.
    std::memcpy(service.sshPort, "222222", 6);  // no NUL in the field
    ASSERT_EQ(set_bmcNetSrvc(&service, 1), 0);
    Json root = parsed();
    EXPECT_EQ(textAt(root.get(), {"NETWORKCONFIG", "SERVICE", "HTTP", "PORT"}), "0");
    EXPECT_EQ(textAt(root.get(), {"NETWORKCONFIG", "SERVICE", "HTTPS", "PORT"}), "8443");
    EXPECT_EQ(textAt(root.get(), {"NETWORKCONFIG", "SERVICE", "SSH", "PORT"}), "222222");
}

// ---- texts ------------------------------------------------------------------------

TEST_F(NetworkFixture, TextsAreEscapedInTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(start("dyad"));
    NetworkRecords r;
    ASSERT_NO_FATAL_FAILURE(readAll(r));
    // Quotes, backslashes and a tab in the texts must come out escaped, so the document stays
    // valid JSON.
    put(r.prop.hostName, "host\"name\\with\tcontrol");
    // This domain name tries to close its string and add a HOSTNAME member; after parsing,
    // HOSTNAME must still be the first text.
    put(r.prop.domainName, "\" , \"HOSTNAME\" : \"injected");
    put(r.prop.filterList, "10.0.0.1\",\"10.0.0.2\\");
    put(r.time.ntpServer, "ntp\\\"server");
    put(r.ipv6.staticAddress, "2001:db8::\"1");
    ASSERT_NO_FATAL_FAILURE(writeAll(r));

    Json root = parsed();
    ASSERT_TRUE(root) << "the written document is valid JSON";
    json_object* net = network(root.get());
    EXPECT_EQ(textAt(net, {"BASIC", "HOSTNAME"}), "host\"name\\with\tcontrol");
    EXPECT_EQ(textAt(net, {"BASIC", "DOMAINNAME"}), "\" , \"HOSTNAME\" : \"injected");
    EXPECT_EQ(textAt(net, {"ADDRFILTER", "ADDRLIST"}), "10.0.0.1\",\"10.0.0.2\\");

    NetworkRecords back;
    ASSERT_NO_FATAL_FAILURE(readAll(back));
    // The dyad offers IPv6, so the IPv6 fields are compared too.
    expectSame(back, r, true);
}

TEST_F(NetworkFixture, LongTextsAreCutToTheirFieldsAndWrittenBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    const std::string longName(300, 'h');
    edit([&](json_object* root) {
        setBasic(root, "HOSTNAME", json_object_new_string(longName.c_str()));
        setBasic(root, "DOMAINNAME", json_object_new_string(longName.c_str()));
        // A 21-character IP address, longer than the record field can take.
        setBasic(root, "IPADDR", json_object_new_string("1234567890.1234567890"));
    });
    BmcNetProp prop{};
    ASSERT_EQ(get_bmcNetProp(&prop, 1), 0);
    // The 300-character host name reads as its first 255 characters, and the IP address as its
    // first 15.
    EXPECT_EQ(std::string(prop.hostName), longName.substr(0, 255));
    EXPECT_STREQ(prop.ipAddress, "1234567890.1234");

    // A record field without its NUL is read only within its width.
    prop.staticIp = 1;
    // Fills the whole IP field with no NUL; the writer takes 15 characters of it, the same count
    // the read kept.
    std::memset(prop.ipAddress, '7', sizeof prop.ipAddress);
    put(prop.domainName, "changed.test");
    ASSERT_EQ(set_bmcNetProp(&prop, 1), 0);
    Json root = parsed();
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "IPADDR"}), std::string(15, '7'));
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "DOMAINNAME"}), "changed.test");
    // The host name the page showed cut and left alone goes back whole.
    EXPECT_EQ(textAt(network(root.get()), {"BASIC", "HOSTNAME"}), longName);
}

}  // namespace
}  // namespace nettest
