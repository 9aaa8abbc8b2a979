// The battery controller against the simulated one: configuration round
// trip, information decodings, "not available" and failures midway.
#include "eco_fixture.h"

namespace ecotest {
namespace {

using Bytes = std::vector<uint8_t>;

class BatteryTest : public EcoFixture {
protected:
    void SetUp() override
    {
        EcoFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(start("standard"));
        // Clears the traffic from start() so that requests() and selectors() see only what the
        // test itself causes.
        bmc_->clearExchanges();
    }
    // Selectors of the information requests, in order.
    std::vector<uint8_t> selectors() const
    {
        std::vector<uint8_t> found;
        for (const Bytes& data : requests(0x3E, 0xAA)) {
            // Only two-byte requests are counted, and the selector is their second byte; a
            // selector repeated later, after a different one, is counted again.
            if (data.size() == 2 && (found.empty() || found.back() != data[1])) {
                found.push_back(data[1]);  // retries of one request count once
            }
        }
        return found;
    }
};

TEST_F(BatteryTest, ControllerConfigurationDecodesAndWritesBack)
{
    // The controller answers 01 1E 2C 01 00 58 02.
    BatteryControllerConfig config;
    ASSERT_EQ(get_BatteryController(&config), 0);
    EXPECT_STREQ(config.shutdownDelay, "30");
    EXPECT_STREQ(config.batteryOffDelay, "300");
    EXPECT_STREQ(config.bootTimeout, "600");
    EXPECT_EQ(config.shutdownOnPowerLoss, 0);
    EXPECT_EQ(config.bootAfterRecovery, 1);

    ASSERT_EQ(set_BatteryController(&config), 0);
    // Writing back an unchanged configuration sends exactly the bytes that were read. 0x1E is 30,
    // and the pairs 2C 01 and 58 02 are little-endian 300 and 600.
    EXPECT_EQ(requests(0x3E, 0xAB).back(), (Bytes{0x01, 0x1E, 0x2C, 0x01, 0x00, 0x58, 0x02}));

    BatteryControllerConfig edited = config;
    put(edited.shutdownDelay, "255");
    put(edited.batteryOffDelay, "3600");
    put(edited.bootTimeout, "0");
    edited.shutdownOnPowerLoss = 1;
    edited.bootAfterRecovery = 0;
    ASSERT_EQ(set_BatteryController(&edited), 0);
    // Traced: the first byte goes from 0x01 to 0x02 as the two flags swap; 255 is 0xFF; 3600 is
    // 0x0E10, sent as 10 0E; and a boot timeout of 0 is 00 00.
    EXPECT_EQ(requests(0x3E, 0xAB).back(), (Bytes{0x02, 0xFF, 0x10, 0x0E, 0x00, 0x00, 0x00}));
    BatteryControllerConfig back;
    ASSERT_EQ(get_BatteryController(&back), 0);
    EXPECT_STREQ(back.shutdownDelay, "255");
    EXPECT_STREQ(back.batteryOffDelay, "3600");
    EXPECT_STREQ(back.bootTimeout, "0");
    EXPECT_EQ(back.shutdownOnPowerLoss, 1);
    EXPECT_EQ(back.bootAfterRecovery, 0);
}

TEST_F(BatteryTest, ConfigurationValuesThatDoNotFitAreRefused)
{
    BatteryControllerConfig config;
    ASSERT_EQ(get_BatteryController(&config), 0);
    const std::vector<std::function<void(BatteryControllerConfig&)>> cases = {
        [](BatteryControllerConfig& c) { put(c.shutdownDelay, "256"); },
        [](BatteryControllerConfig& c) { put(c.shutdownDelay, ""); },
        [](BatteryControllerConfig& c) { put(c.batteryOffDelay, "65536"); },
        [](BatteryControllerConfig& c) { put(c.bootTimeout, "-1"); },
    };
    // Drops the read's traffic so that the check after the loop sees only write attempts.
    bmc_->clearExchanges();
    for (const auto& change : cases) {
        BatteryControllerConfig bad = config;
        change(bad);
        EXPECT_EQ(set_BatteryController(&bad), -1);
    }
    // Every refusal happens before anything is sent, so no write request reaches the controller.
    EXPECT_TRUE(requests(0x3E, 0xAB).empty());
}

TEST_F(BatteryTest, ControllerInformation)
{
    battery([](sim::BatteryState& b) {
        b.power = {0xFFFF, 0x0100, 0x00F0, 1500, 1200};
        b.runTimeMinutes = {125, 0xFFFF};
    });
    BatteryControllerInfo info;
    ASSERT_EQ(get_BatteryControllerInfo(&info), 0);
    EXPECT_STREQ(info.fwRevision, "01.23");
    EXPECT_STREQ(info.chargePower, "256");  // 0xFFFF counts as 0
    EXPECT_STREQ(info.peakVa, "1500");      // data bytes 9-10
    EXPECT_STREQ(info.ratedPower, "1200");  // data bytes 11-12
    // 125 minutes prints as hours and unpadded minutes, "2:5". The 0xFFFF maximum prints as "-".
    EXPECT_STREQ(info.approxTimeCurrent, "2:5");
    EXPECT_STREQ(info.approxTimeMaximum, "-");
    EXPECT_STREQ(info.ratedCapacity, "2600");
    EXPECT_STREQ(info.manufacturerName, "VYRPOWER");
    EXPECT_STREQ(info.deviceName, "BCU-2000");
    EXPECT_STREQ(info.batteryType, "LI-ION  ");
    // The information items are requested in this fixed order, with each retry counted once.
    EXPECT_EQ(selectors(), (std::vector<uint8_t>{0x00, 0x19, 0x0C, 0x10, 0x11, 0x12}));
    EXPECT_NE(log().find("***** get_BatteryControllerInfo() *****"), std::string::npos);
}

TEST_F(BatteryTest, NotAvailableItemEndsTheControllerReadWithOne)
{
    battery([](sim::BatteryState& b) { b.notAvailable = {0x11}; });
    BatteryControllerInfo info;
    // The read stops at the unavailable item 0x11 and returns 1. Items read earlier keep their
    // values, and later ones stay empty.
    EXPECT_EQ(get_BatteryControllerInfo(&info), 1);
    EXPECT_STREQ(info.manufacturerName, "VYRPOWER");
    EXPECT_STREQ(info.deviceName, "");
    EXPECT_STREQ(info.batteryType, "");
    EXPECT_EQ(selectors().back(), 0x11);
    // The run times' outcome does not count.
    battery([](sim::BatteryState& b) { b.notAvailable.clear(); });
    sim::Fault fault;
    fault.netfn = 0x3E;
    fault.command = 0xAD;
    fault.completionCode = 0xD5;
    // With times at -1, every run-time request (0xAD) fails with 0xD5.
    fault.times = -1;
    bmc_->addFault(fault);
    // A run-time failure still lets the read return 0, and the current run time shows "-".
    ASSERT_EQ(get_BatteryControllerInfo(&info), 0);
    EXPECT_STREQ(info.approxTimeCurrent, "-");
}

TEST_F(BatteryTest, BatteryModelByProfile)
{
    EXPECT_EQ(check_BatteryModel(), 0);
    battery([](sim::BatteryState& b) { b.notAvailable = {0x00}; });
    EXPECT_EQ(check_BatteryModel(), 0);
    // Restarts the simulation under another profile; the next three profiles are each expected to
    // be refused with -1.
    ASSERT_NO_FATAL_FAILURE(start("standard2"));
    EXPECT_EQ(check_BatteryModel(), 0);
    for (const char* profile : {"brevon", "pesca", "dyad"}) {
        ASSERT_NO_FATAL_FAILURE(start(profile));
        EXPECT_EQ(check_BatteryModel(), -1) << profile;
    }
}

TEST_F(BatteryTest, PackInformationDecodings)
{
    battery([](sim::BatteryState& b) {
        b.packs[0].current = -350;
        b.packs[0].voltage = 0xF0000000u;  // printed unsigned
        b.packs[0].chargePercent = 75;
        b.packs[0].capacity = 2501;
        b.packs[1].connected = false;
    });
    BatteryPackInfo info;
    ASSERT_EQ(get_BatteryPackInfo(&info), 0);
    const BatteryPack& pack = info.pack[0];
    EXPECT_EQ(pack.packState, 0);
    EXPECT_EQ(pack.chargeState, 1);  // bit 2: fully charged
    EXPECT_EQ(pack.replaceFlag, 1);
    EXPECT_STREQ(pack.capacity, "2501");
    EXPECT_STREQ(pack.chargePercent, "75");
    // 75 x 2501 = 187575, and divided by 100 that gives 1875, so the fraction is dropped.
    EXPECT_STREQ(pack.remainingCapacity, "1875");  // 75 x 2501 / 100
    // 0xF0000000 as unsigned is 4026531840; signed, it would print as a negative number.
    EXPECT_STREQ(pack.voltage, "4026531840");
    EXPECT_STREQ(pack.current, "-350");
    EXPECT_STREQ(pack.ratedCapacity, "2600");
    EXPECT_STREQ(pack.workingHours, "8760");
    EXPECT_STREQ(pack.rechargedCount, "42");
    EXPECT_STREQ(pack.fullChargedCount, "12");
    EXPECT_STREQ(pack.modelName, "BP-26   ");
    EXPECT_STREQ(pack.serial, "");  // not part of the pack read
    // A disconnected pack reads as state 3, and its value fields stay empty.
    EXPECT_EQ(info.pack[1].packState, 3);
    EXPECT_STREQ(info.pack[1].capacity, "");
    // Items for the disconnected second pack, at selectors 0x65 and above, are never requested.
    for (uint8_t selector : selectors()) {
        EXPECT_TRUE(selector < 0x65) << "pack 2 item requested: " << int(selector);
    }

    ASSERT_EQ(get_BatteryPackSerialNumInfo(&info), 0);
    EXPECT_STREQ(info.pack[0].serial, "20240315_1201");  // 2024-03-15, serial 1201
}

TEST_F(BatteryTest, PackStatusBits)
{
    struct Case {
        uint8_t first;
        uint8_t second;
        int32_t packState;
        int32_t chargeState;
        int32_t replaceFlag;
    };
    // 0x86 gives charge state 1, the same as 0x04, even though 0x80 alone gives 2. So bit 2 takes
    // precedence over bit 7. 0xC0 in the first byte gives pack state 2, the same as 0x80.
    const Case cases[] = {
        {0x00, 0x04, 0, 1, 1}, {0x40, 0x01, 1, 0, 1}, {0x80, 0x08, 2, 0, 0},
        {0xC0, 0x00, 2, 3, 0}, {0x00, 0x80, 0, 2, 1}, {0x00, 0x86, 0, 1, 1},
    };
    for (const Case& c : cases) {
        battery([&](sim::BatteryState& b) {
            b.packs[1].status1 = c.first;
            b.packs[1].status2 = c.second;
        });
        // Zeroed on every case so that a value left over from an earlier case cannot pass the
        // checks.
        BatteryPackInfo info{};
        ASSERT_EQ(get_BatteryPackStatusInfo(&info), 0);
        EXPECT_EQ(info.pack[1].packState, c.packState) << int(c.first) << "/" << int(c.second);
        EXPECT_EQ(info.pack[1].chargeState, c.chargeState) << int(c.first) << "/" << int(c.second);
        EXPECT_EQ(info.pack[1].replaceFlag, c.replaceFlag) << int(c.first) << "/" << int(c.second);
    }
}

TEST_F(BatteryTest, RequestFailingMidwayEndsThePackRead)
{
    // Pack 2's voltage fails: pack 1's voltage is in, the currents stay cleared.
    battery([](sim::BatteryState& b) { b.failSelector[0x56 + 0x14] = 0xC9; });
    BatteryPackInfo info;
    // A failed request returns -1 rather than 1 and leaves every later item empty, including pack
    // 1's current and rated capacity.
    EXPECT_EQ(get_BatteryPackInfo(&info), -1);
    EXPECT_STREQ(info.pack[0].voltage, "12600");
    EXPECT_STREQ(info.pack[1].voltage, "");
    EXPECT_STREQ(info.pack[0].current, "");
    EXPECT_STREQ(info.pack[0].ratedCapacity, "");
    EXPECT_EQ(selectors().back(), 0x6A);

    // "Not available" on a capacity ends the charge read with 1.
    battery([](sim::BatteryState& b) {
        b.failSelector.clear();
        b.notAvailable = {0x58};
    });
    EXPECT_EQ(get_BatteryPackInfo(&info), 1);
    // Items read before the unavailable capacity keep their values; the capacity itself stays
    // empty.
    EXPECT_STREQ(info.pack[0].chargePercent, "100");
    EXPECT_STREQ(info.pack[0].capacity, "");
}

TEST_F(BatteryTest, ShortAnswerIsAFailureNotAZero)
{
    sim::Fault fault;
    fault.netfn = 0x3E;
    fault.command = 0xAC;
    fault.action = sim::Fault::Action::ShortResponse;
    // The configuration needs seven data bytes, so this answer stops before the boot timeout.
    fault.shortLength = 7;  // header and four data bytes
    bmc_->addFault(fault);
    BatteryControllerConfig config;
    EXPECT_EQ(get_BatteryController(&config), -1);
    // The truncated field is left empty rather than read as zero.
    EXPECT_STREQ(config.bootTimeout, "");
}

}  // namespace
}  // namespace ecotest
