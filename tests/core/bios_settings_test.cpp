// The BIOS settings records and the area's lock against the simulated BMC's
// area: decoding of blocks 0-2 into page values, encoding into block 1, the
// lock with its changed bit, and the write under the lock.
#include "command_fixture.h"

#include <functional>

#include "../../sim/src/bios_area.h"
#include "corvane/bios.h"

namespace {

using namespace coretest;

using Block = std::array<uint8_t, sim::BiosArea::kSize>;

class BiosSettingsTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        simulate("standard");
    }

    void setByte(uint8_t block, uint8_t offset, uint8_t value)
    {
        bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
            state.ext<sim::BiosArea>().blocks[block][offset] = value;
        });
    }
    sim::BiosArea area()
    {
        sim::BiosArea copy;
        bmc_->withModuleState(sim::Module::Default,
                              [&](sim::ModuleState& state) { copy = state.ext<sim::BiosArea>(); });
        return copy;
    }
    uint8_t lockByte() { return area().blocks[1][2]; }
    void otherWriter(uint64_t durationMs)
    {
        bmc_->withModuleState(sim::Module::Default, [&](sim::ModuleState& state) {
            state.ext<sim::BiosArea>().holdByOtherWriter(clock_->nowMs(), durationMs);
        });
    }

    // The BMC refuses (0xCC) the writes of block 1 that `refused` picks by
    // offset and value; everything else reaches the simulated BMC.
    void refuseWrites(std::function<bool(uint8_t offset, uint8_t value)> refused)
    {
        serve(
            [this, refused](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
                if (request.size() == 5 && request[0] == 0xF8 && request[1] == 0x21 &&
                    refused(request[3], request[4])) {
                    response = {request[0], request[1], 0xCC};
                    return true;
                }
                return bmc_->handle(code, request, response);
            });
    }

    // Writes of block 1, as (offset, value).
    std::vector<std::pair<uint8_t, uint8_t>> writes() const
    {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        for (const Bytes& r : requests()) {
            if (r.size() == 5 && r[0] == 0xF8 && r[1] == 0x21) {
                out.emplace_back(r[3], r[4]);
            }
        }
        return out;
    }
};

TEST_F(BiosSettingsTest, BytesOfEachBlockReadAsPageValues)
{
    // Block 0: the cases of the bytes' own description; block 1: codes not
    // in the lists read as the last choice; block 2: the other values.
    setByte(0, 4, 0x13);  // enabled, 3F8h, IRQ 4
    setByte(0, 5, 0x0A);  // disabled, 3E8h, IRQ 3
    setByte(0, 6, 0x4A);  // Serial Port B, VT-UTF8, 19200
    setByte(0, 7, 0x58);  // 8 data bits, parity None, 1 stop bit
    setByte(0, 8, 0x05);  // RTS/CTS, continue after POST
    setByte(0, 9, 0x02);  // no pause, memory error boots, no CLI
    setByte(0, 10, 0x01);
    setByte(1, 4, 0x01);  // base code 0x00 -> last (2E8h)
    setByte(1, 6, 0x03);  // both port bits: Serial Port A; terminal 0 -> PC-ANSI; baud 0 -> 115200
    setByte(1, 7, 0x80);  // no data bit code -> 8; parity 0 -> Odd; stop 0x80 -> 2
    setByte(1, 10, 0x02);
    setByte(2, 6, 0x74);  // Disabled, VT-100+, 115200
    setByte(2, 7, 0xE7);  // 7 data bits, Even, 2 stop bits

    int32_t serial[3][6];
    ASSERT_EQ(get_biosSrlPort(serial), 0);
    EXPECT_EQ(std::vector<int32_t>(serial[0], serial[0] + 6), (std::vector<int32_t>{0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(std::vector<int32_t>(serial[1], serial[1] + 2), (std::vector<int32_t>{0, 3}));

    int32_t console[3][8];
    ASSERT_EQ(get_biosConsRedir(console), 0);
    EXPECT_EQ(std::vector<int32_t>(console[0], console[0] + 8),
              (std::vector<int32_t>{2, 1, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(console[1], console[1] + 6), (std::vector<int32_t>{1, 2, 3, 1, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>(console[2], console[2] + 8),
              (std::vector<int32_t>{0, 0, 3, 0, 1, 1, 0, 1}));

    int32_t basic[3][4];
    ASSERT_EQ(get_biosBasic(basic), 0);
    EXPECT_EQ(std::vector<int32_t>(basic[0], basic[0] + 4), (std::vector<int32_t>{1, 1, 1, 0}));
    // The simulator's default POST byte 0x05: pause, CLI setup, halt.
    EXPECT_EQ(std::vector<int32_t>(basic[1], basic[1] + 4), (std::vector<int32_t>{0, 0, 0, 1}));
}

TEST_F(BiosSettingsTest, PageValuesAreWrittenToBlockOneAndReadBack)
{
    const int32_t basic[4] = {1, 0, 1, 0};
    const int32_t serial[6] = {0, 2, 0, 1, 1, 1};
    const int32_t console[8] = {1, 2, 3, 0, 1, 2, 1, 0};
    ASSERT_EQ(set_biosBasic(basic), 0);
    ASSERT_EQ(set_biosSrlPort(serial), 0);
    ASSERT_EQ(set_biosConsRedir(console), 0);
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{9, 0x06}, {10, 0x01}, {4, 0x0B}, {5, 0x16},
                                                               {6, 0x7D}, {7, 0xF7},  {8, 0x05}};
    EXPECT_EQ(writes(), expected);

    int32_t readBasic[3][4];
    int32_t readSerial[3][6];
    int32_t readConsole[3][8];
    ASSERT_EQ(get_biosBasic(readBasic), 0);
    ASSERT_EQ(get_biosSrlPort(readSerial), 0);
    ASSERT_EQ(get_biosConsRedir(readConsole), 0);
    EXPECT_EQ(std::vector<int32_t>(readBasic[1], readBasic[1] + 4), std::vector<int32_t>(basic, basic + 4));
    EXPECT_EQ(std::vector<int32_t>(readSerial[1], readSerial[1] + 6),
              std::vector<int32_t>(serial, serial + 6));
    EXPECT_EQ(std::vector<int32_t>(readConsole[1], readConsole[1] + 8),
              std::vector<int32_t>(console, console + 8));
    // Blocks 0 and 2 are the BIOS's own.
    EXPECT_EQ(area().blocks[0][4], 0x03);
}

TEST_F(BiosSettingsTest, IndexesOutsideTheListsWriteTheirDefaultCodes)
{
    // Port and baud rate add nothing, terminal and parity the last code,
    // any non-zero data or stop bits index the second choice.
    const int32_t console[8] = {7, 5, 9, 2, 3, -1, 4, 4};
    ASSERT_EQ(setBios_RedrctConf(console), 0);
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{6, 0x0C}, {7, 0xF8}, {8, 0x00}};
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(setBios_SerialConf(4, 0, 4, 0), 0);
    EXPECT_EQ(area().blocks[1][4], 0x01);
    // Any other offset would land on another setting: nothing is sent.
    bmc_->clearExchanges();
    int32_t a, b, c;
    EXPECT_EQ(setBios_SerialConf(6, 0, 0, 0), -1);
    EXPECT_EQ(getBios_SerialConf(0, 9, &a, &b, &c), -1);
    EXPECT_TRUE(requests().empty());
}

TEST_F(BiosSettingsTest, StandbyPowerSaveNotOfferedIsMinusTwoAndNotWritten)
{
    simulate("standard2");
    int32_t basic[3][4];
    ASSERT_EQ(get_biosBasic(basic), 0);
    EXPECT_EQ(basic[0][3], -2);
    EXPECT_EQ(basic[2][3], -2);
    const int32_t values[4] = {0, 0, 0, -2};
    ASSERT_EQ(set_biosBasic(values), 0);
    EXPECT_EQ(writes(), (std::vector<std::pair<uint8_t, uint8_t>>{{9, 0x05}}));
}

TEST_F(BiosSettingsTest, ReadFailureStopsAndKeepsWhatWasDecoded)
{
    bmc_->addFault(fault(0x3E, 0x22, 0xC1, -1, 0x02));  // every read of block 2
    int32_t console[3][8];
    EXPECT_EQ(get_biosConsRedir(console), -1);
    EXPECT_EQ(logCount("getBios_RedrctConf(2) Error"), 1);
    EXPECT_EQ(console[1][7], 1);  // block 1 decoded before the failure

    int32_t one[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    simulate("standard");
    sim::Fault cut;
    cut.netfn = 0x3E;
    cut.command = 0x22;
    cut.action = sim::Fault::Action::ShortResponse;
    cut.shortLength = 4;
    cut.times = -1;
    bmc_->addFault(cut);
    EXPECT_EQ(getBios_RedrctConf(0, one), -1);
    EXPECT_EQ(one[0], 9);  // a short answer is no value
    EXPECT_EQ(getBios_StandbyPwSv(0), -1);
}

TEST_F(BiosSettingsTest, LockIsTakenAndReleasedWithTheChangedBit)
{
    uint8_t flags = 0;
    ASSERT_EQ(catch_biosInProg(&flags), 0);
    EXPECT_EQ(flags, 0x05);
    EXPECT_EQ(lockByte(), 0x05);
    ASSERT_EQ(release_biosInProg(flags, 1), 0);
    EXPECT_EQ(lockByte(), 0x03);
    EXPECT_TRUE(clock_->waits().empty());

    ASSERT_EQ(catch_biosInProg(&flags), 0);
    EXPECT_EQ(flags, 0x07);  // the changed bit stays for the BIOS to see
    ASSERT_EQ(release_biosInProg(0x05, 0), 0);
    EXPECT_EQ(lockByte(), 0x01);
}

TEST_F(BiosSettingsTest, LockHeldByAnotherWriterIsWaitedForOnce)
{
    otherWriter(0);  // keeps it
    uint8_t flags = 0;
    EXPECT_EQ(catch_biosInProg(&flags), 1);
    EXPECT_EQ(clock_->waits(), Waits{5000});
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(lockByte(), 0x05);

    const int32_t basic[4] = {0, 0, 0, 0};
    const int32_t serial[6] = {0, 0, 0, 0, 1, 1};
    const int32_t console[8] = {};
    EXPECT_EQ(apply_biosSettings(basic, serial, console), 1);
    EXPECT_TRUE(writes().empty());

    // A writer that lets go within the wait: the lock is ours after it.
    simulate("standard");
    clock_->clearWaits();
    otherWriter(3000);
    ASSERT_EQ(catch_biosInProg(&flags), 0);
    EXPECT_EQ(clock_->waits(), Waits{5000});
    EXPECT_EQ(flags, 0x07);  // the other writer's changed bit, and ours
}

TEST_F(BiosSettingsTest, WriteUnderTheLockReleasesItOnEveryPath)
{
    const int32_t basic[4] = {1, 1, 1, 1};
    const int32_t serial[6] = {0, 1, 1, 0, 3, 0};
    const int32_t console[8] = {2, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(apply_biosSettings(basic, serial, console), 0);
    EXPECT_EQ(lockByte(), 0x03);
    EXPECT_EQ(writes().front(), (std::pair<uint8_t, uint8_t>{2, 0x05}));
    EXPECT_EQ(writes().back(), (std::pair<uint8_t, uint8_t>{2, 0x03}));

    struct Case {
        uint8_t refused;
        uint8_t released;  // the lock byte afterwards
    };
    const Case cases[] = {
        {9, 0x01},   // the first write: nothing changed
        {10, 0x03},  // the basic settings half written: changed
        {5, 0x03},
        {8, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refused));
        simulate("standard");
        refuseWrites([&c](uint8_t offset, uint8_t) { return offset == c.refused; });
        EXPECT_EQ(apply_biosSettings(basic, serial, console), -1);
        EXPECT_EQ(lockByte(), c.released);
        EXPECT_FALSE(area().locked());
    }

    // A release the BMC refuses is a failure, not a success.
    simulate("standard");
    refuseWrites([](uint8_t offset, uint8_t value) { return offset == 2 && (value & 0x04) == 0; });
    EXPECT_EQ(apply_biosSettings(basic, serial, console), -1);
    EXPECT_EQ(logCount("release_biosInProg Error"), 1);

    // A lock write the BMC carried out but never answered: put back.
    simulate("standard");
    serve([this](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        const bool take =
            request.size() == 5 && request[1] == 0x21 && request[3] == 2 && (request[4] & 0x04) != 0;
        return bmc_->handle(code, request, response) && !take;
    });
    uint8_t flags = 0;
    EXPECT_EQ(catch_biosInProg(&flags), -1);
    EXPECT_EQ(lockByte(), 0x01);

    // A lock the BMC did not take: nothing is written.
    simulate("standard");
    refuseWrites([](uint8_t offset, uint8_t) { return offset == 2; });
    EXPECT_EQ(apply_biosSettings(basic, serial, console), -1);
    EXPECT_EQ(area().writes, 0);
}

}  // namespace
