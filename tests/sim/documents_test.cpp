// Every section document of every profile, read and written in process.
#include <gtest/gtest.h>

#include "section_checks.h"

namespace {

using namespace simtest;

// Parameterised by profile name; one instance runs per profile.
class EveryProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryProfile, EverySectionReadsChecksAndWritesBack)
{
    auto bmc = sim::Bmc::create({.profile = GetParam()});
    // Stops here rather than dereferencing a null Bmc.
    ASSERT_NE(bmc, nullptr);
    roundTripEverySection(inProcess(*bmc), GetParam());
}

// One test instance for each name the simulator lists.
INSTANTIATE_TEST_SUITE_P(Sim, EveryProfile, ::testing::ValuesIn(sim::profileNames()));

TEST(Documents, WritingOnlyThePartsTheSystemWritesKeepsTheReadOnlyValues)
{
    auto bmc = sim::Bmc::create({.profile = "pesca"});
    auto tx = inProcess(*bmc);
    // The extension writer sends only the NEXT slot; network writes lack the
    // clock and the offered link speeds.
    const std::string next =
        " { \"EXTENDEDCONFIG_NEXT\" : { \"SPAREMEMORYCONFIGMODE\" : 1 , \"SPAREPCIECONFIGMODE\" : 0 , "
        "\"BATTERYBACKUPUNITONPCI\" : 0 , \"MASTERCLKSELLECTION\" : 1 , \"FAILINGUNITREMOVALMODE\" : 0 , "
        "\"DEGRADEDSERVERBOOTPOLICY\" : 0 , \"FRB2MONITORING\" : 0 , \"PERIODICDIAGNOSIS\" : 1 } }";
    // Only the NEXT object is sent. CURRENT and DEFAULT must survive without being written.
    ASSERT_EQ(writeSection(tx, 80, next).finalState, 0);
    Json extension(readSection(tx, 80).text);
    EXPECT_EQ(json_object_get_int(extension.at("EXTENDEDCONFIG_NEXT/MASTERCLKSELLECTION")), 1);
    // CURRENT keeps 0 while NEXT took the 1 that was written.
    EXPECT_EQ(json_object_get_int(extension.at("EXTENDEDCONFIG_CURRENT/MASTERCLKSELLECTION")), 0);
    EXPECT_NE(extension.at("EXTENDEDCONFIG_DEFAULT"), nullptr);
    checkSection("pesca", 80, readSection(tx, 80).text);

    const std::string network =
        "{ \"NETWORKCONFIG\" : { \"NETWORK\" : { \"BASIC\" : { \"HOSTNAME\" : \"renamed\" } } } }";
    ASSERT_EQ(writeSection(tx, 81, network).finalState, 0);
    const std::string stored = readSection(tx, 81).text;
    // The stored document still passes its checks, even though the write lacked the clock and the
    // link speeds.
    checkSection("pesca", 81, stored);
    Json parsed(stored);
    EXPECT_STREQ(json_object_get_string(parsed.at("NETWORKCONFIG/NETWORK/BASIC/HOSTNAME")), "renamed");
    // The main LAN was not touched.
    Json lan(bmc->document(2));
    EXPECT_STRNE(json_object_get_string(lan.at("NETWORKCONFIG/NETWORK/BASIC/HOSTNAME")), "renamed");
}

TEST(Documents, TextsWithQuotesAndBackslashesSurviveTheBmcsLayout)
{
    auto bmc = sim::Bmc::create({});
    auto tx = inProcess(*bmc);
    const std::string update =
        "{ \"BASICCONFIG\" : { \"MANAGEMENT\" : { \"PASSWORD\" : \"a\\\"b\\\\c\\u0001\" } } }";
    ASSERT_EQ(writeSection(tx, 0, update).finalState, 0);
    Json stored(readSection(tx, 0).text);
    // Compared as std::string, so the byte 0x01 is checked as part of the value.
    EXPECT_EQ(std::string(json_object_get_string(stored.at("BASICCONFIG/MANAGEMENT/PASSWORD"))),
              std::string("a\"b\\c\x01"));
}

}  // namespace
