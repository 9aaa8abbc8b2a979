// Profiles: identity, modules, support queries and the sections each holds.
#include <gtest/gtest.h>

#include "sim_client.h"

namespace {

using namespace simtest;

// Creates a BMC with the given profile and product ID and reports the creation error through a
// non-fatal expectation. It still returns the pointer, which may be null.
std::unique_ptr<sim::Bmc> makeBmc(const std::string& profile, const std::string& productId = "")
{
    sim::Options options;
    options.profile = profile;
    options.productId = productId;
    std::string error;
    auto bmc = sim::Bmc::create(options, &error);
    EXPECT_NE(bmc, nullptr) << error;
    return bmc;
}

TEST(Profiles, GetDeviceIdAnswersWhereTheIdentityCodeReads)
{
    // The device ID each profile reports at byte 3 of Get Device ID.
    struct Case {
        const char* profile;
        uint8_t deviceId;
    };
    for (Case c : {Case{"standard", 0x80}, Case{"standard2", 0x81}, Case{"dyad", 0x43}, Case{"dyad1", 0x41},
                   Case{"dyad2", 0x42}, Case{"brevon", 0x20}, Case{"pesca", 0x84}}) {
        SCOPED_TRACE(c.profile);
        auto bmc = makeBmc(c.profile);
        auto response = inProcess(*bmc)(kDefault, {0x18, 0x01});
        ASSERT_TRUE(response);
        ASSERT_EQ(response->size(), 18u);  // one of the lengths 14, 18, 22 the identity code accepts
        EXPECT_EQ((*response)[0], 0x18);
        EXPECT_EQ((*response)[1], 0x01);
        EXPECT_EQ((*response)[2], 0x00);
        EXPECT_EQ((*response)[3], c.deviceId);
        EXPECT_EQ((*response)[7], 0x02);  // IPMI 2.0
    }
}

TEST(Profiles, PescaProductIdAndFirmwareBytes)
{
    auto pesca = makeBmc("pesca");
    auto response = *inProcess(*pesca)(kDefault, {0x18, 0x01});
    // The product ID is held low byte first at 12..13: "0700" gives 0x07 at 13 and 0x00 at 12, and
    // "071b" gives 0x07 and 0x1B.
    EXPECT_EQ(response[13], 0x07);  // "0700" by default
    EXPECT_EQ(response[12], 0x00);

    auto twoD = makeBmc("pesca", "071b");
    response = *inProcess(*twoD)(kDefault, {0x18, 0x01});
    EXPECT_EQ(response[13], 0x07);
    EXPECT_EQ(response[12], 0x1B);
    EXPECT_EQ(response[5], 0x04);  // firmware revision
    EXPECT_EQ(response[6], 0x02);
    EXPECT_EQ(response[14], 0x00);  // auxiliary revision
    EXPECT_EQ(response[15], 0x09);
}

TEST(Profiles, UnknownProfilesAndBadProductIdsAreRefused)
{
    // Each case must be refused with null and a non-empty error: an unknown profile, an empty
    // profile, and product IDs of 3 characters, with a non-hex 'G', or of 5 characters.
    for (auto [profile, productId] :
         {std::pair{"standard3", ""}, std::pair{"", ""}, std::pair{"pesca", "71B"},
          std::pair{"pesca", "07G0"}, std::pair{"pesca", "07000"}}) {
        sim::Options options;
        options.profile = profile;
        options.productId = productId;
        std::string error;
        EXPECT_EQ(sim::Bmc::create(options, &error), nullptr) << profile << " " << productId;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Profiles, TwoModuleProfilesAnswerByModuleCode)
{
    auto bmc = makeBmc("dyad");
    auto tx = inProcess(*bmc);
    // Each module has its own network settings.
    const std::string net0 = readSection(tx, 2, kModule0).text;
    const std::string net1 = readSection(tx, 2, kModule1).text;
    EXPECT_NE(net0, net1);
    EXPECT_EQ(readSection(tx, 2, kDefault).text, net0);  // module 0 is the common one

    // Common module query, answered per module.
    EXPECT_EQ(*tx(kModule0, {0xF0, 0x17}), (Bytes{0xF0, 0x17, 0x00, 0x01}));
    EXPECT_EQ(*tx(kModule1, {0xF0, 0x17}), (Bytes{0xF0, 0x17, 0x00, 0x00}));
    bmc->setCommonModule(sim::Module::Module1);
    EXPECT_EQ((*tx(kModule1, {0xF0, 0x17}))[3], 0x01);
    EXPECT_EQ(readSection(tx, 2, kDefault).text, net1);

    // An absent module does not answer at all; the other one still does.
    bmc->setModulePresent(sim::Module::Module1, false);
    EXPECT_FALSE(tx(kModule1, {0x18, 0x01}));
    EXPECT_FALSE(tx(kDefault, {0x18, 0x01}));
    EXPECT_TRUE(tx(kModule0, {0x18, 0x01}));
    // A code no driver knows gets no answer either.
    EXPECT_FALSE(tx(0x810C2008, {0x18, 0x01}));

    // Writes reach only the addressed module.
    const std::string edited = "{ \"NETWORKCONFIG\" : { \"SERVICE\" : { \"SSH\" : { \"PORT\" : 2222 } } } }";
    // A write on module 0 changes only its document; module 1's SSH port stays 22.
    EXPECT_EQ(writeSection(tx, 2, edited, kModule0).finalState, 0);
    Json m0(bmc->document(2, sim::Module::Module0));
    Json m1(bmc->document(2, sim::Module::Module1));
    EXPECT_EQ(json_object_get_int(m0.at("NETWORKCONFIG/SERVICE/SSH/PORT")), 2222);
    EXPECT_EQ(json_object_get_int(m1.at("NETWORKCONFIG/SERVICE/SSH/PORT")), 22);
}

TEST(Profiles, OneBmcProfilesAnswerEveryCode)
{
    auto bmc = makeBmc("standard");
    auto tx = inProcess(*bmc);
    // A one-BMC profile answers module codes too, but has no 0xF0 0x17 (0xC1); marking Default
    // absent silences it.
    EXPECT_EQ(completion(tx(kModule1, {0x18, 0x01})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0xF0, 0x17})), 0xC1);  // no modules to ask about
    bmc->setModulePresent(sim::Module::Default, false);
    EXPECT_FALSE(tx(kDefault, {0x18, 0x01}));
}

TEST(Profiles, SupportQueriesAnswerPerProfile)
{
    // Expected answers per profile: three data bytes, the completion code of 0xD8 0x40, and the
    // data of 0xF8 0x02.
    struct Case {
        const char* profile;
        uint8_t sharedLan, sntp, standby;
        uint8_t pescaCheck;  // completion code of 0x36/0x40
        Bytes restoreDelay;  // data of 0x3E/0x02
    };
    const Bytes delay30 = {0x00, 30, 0x00, 0x01};
    for (Case c :
         {Case{"standard", 1, 0, 0x40, 0xC1, delay30}, Case{"standard2", 1, 0, 0, 0xC1, {0x00, 0x00, 0x00}},
          Case{"dyad", 0, 1, 0, 0xC1, delay30}, Case{"dyad1", 0, 0, 0, 0xC1, delay30},
          Case{"brevon", 1, 0, 0, 0xC1, delay30}, Case{"pesca", 1, 1, 0x40, 0x00, {0x00, 60, 0x00, 0x01}}}) {
        SCOPED_TRACE(c.profile);
        auto bmc = makeBmc(c.profile);
        auto tx = inProcess(*bmc);
        EXPECT_EQ(*tx(kDefault, {0xF8, 0x29}), (Bytes{0xF8, 0x29, 0x00, c.sharedLan}));
        EXPECT_EQ(*tx(kDefault, {0xF8, 0x31}), (Bytes{0xF8, 0x31, 0x00, c.sntp}));
        auto standby = tx(kDefault, {0xF8, 0x2E, 0x04, 0x05, 0x00, 0x01});
        ASSERT_EQ(standby->size(), 6u);
        // Only bit 6 of byte 5 is compared, so other bits in that byte may differ between
        // profiles.
        EXPECT_EQ((*standby)[5] & 0x40, c.standby);
        EXPECT_EQ(completion(tx(kDefault, {0xD8, 0x40})), c.pescaCheck);
        // The expected answer is the echoed netfn and command, completion 0, then the profile's
        // data; standard2 has three zero bytes instead of four.
        Bytes restoreDelay = {0xF8, 0x02, 0x00};
        restoreDelay.insert(restoreDelay.end(), c.restoreDelay.begin(), c.restoreDelay.end());
        EXPECT_EQ(*tx(kDefault, {0xF8, 0x02}), restoreDelay);
    }
    // The pescaDevice option makes 0xD8 0x40 answer with one data byte, 0x01.
    sim::Options device;
    device.profile = "pesca";
    device.pescaDevice = true;
    auto pesca = sim::Bmc::create(device);
    EXPECT_EQ(*inProcess(*pesca)(kDefault, {0xD8, 0x40}), (Bytes{0xD8, 0x40, 0x00, 0x01}));
}

TEST(Profiles, SectionsExistOnlyWhereTheProfileHasThem)
{
    // profileSections gives the section numbers in ascending order, and an empty list for an
    // unknown profile.
    EXPECT_EQ(sim::profileSections("standard"), (std::vector<uint8_t>{0, 1, 2, 3, 4, 6, 8}));
    EXPECT_EQ(sim::profileSections("pesca"), (std::vector<uint8_t>{0, 1, 2, 3, 4, 6, 8, 80, 81, 82}));
    EXPECT_TRUE(sim::profileSections("nonsense").empty());
    auto bmc = makeBmc("dyad");
    auto tx = inProcess(*bmc);
    // Sections the profile lacks are refused 0xCC when a read starts, and document gives an empty
    // string for them.
    for (uint8_t section : {80, 81, 82, 5, 7}) {
        EXPECT_EQ(*tx(kModule0, {0xF8, 0x35, 0x00, section}), (Bytes{0xF8, 0x35, 0xCC})) << int(section);
        EXPECT_EQ(bmc->document(section, sim::Module::Module0), "");
    }
}

}  // namespace
