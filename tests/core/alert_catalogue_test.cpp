// The alert item catalogues per platform kind, where their items point into
// the caller's policy blocks, the severity levels each item offers, and the
// refusal of tables whose items have no state.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alert_fixture.h"

namespace alerttest {
namespace {

struct CatalogueCase {
    const char* profile;
    void (*init)(AlertItemTable*, AlertPolicyBlock*);
    int size;
    // Some items with their 0-based position.
    std::vector<std::pair<int, std::pair<int, int>>> samples;
};

class AlertCatalogue : public AlertFixture, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(AlertCatalogue, FillsEveryTableInOrderWithStatesInTheCallersBlocks)
{
    const CatalogueCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c.profile));
    AlertItemTable table;
    // Sentinel bytes make any leftover slot past the catalogue show up as non-null states or
    // nonzero reading types.
    std::memset(&table, 0x5A, sizeof table);  // what was there before is cleared past the catalogue
    AlertPolicyBlock blocks{};
    c.init(&table, &blocks);
    // After init, the fixture's item count must match the catalogue size for the started profile:
    // 44 standard, 42 pesca, 19 dyad.
    ASSERT_EQ(items(), c.size);

    for (int t = 0; t < ALERT_TABLES; ++t) {
        std::set<std::pair<int, int>> pairs;
        // Each table owns a block of 1 + ALERT_LEVELS * size values, placed back to back. If
        // ALERT_LEVELS is 3, the standard table's 44 items give a stride of 133, so table 1 starts
        // at values + 133.
        int32_t* block = blocks.values + t * (1 + ALERT_LEVELS * c.size);
        for (int i = 0; i < ALERT_ITEMS_MAX; ++i) {
            const AlertItem& item = table.items[t][i];
            if (i >= c.size) {
                EXPECT_EQ(item.levelState, nullptr);
                EXPECT_EQ(item.readingType, 0);
                continue;
            }
            // Item i's state triple skips the block's leading value. Item 0 of table t is
            // therefore at block + 1, and item 2 is at block + 1 + 2 * ALERT_LEVELS.
            EXPECT_EQ(item.levelState, block + 1 + ALERT_LEVELS * i);
            pairs.insert({item.readingType, item.sensorType});
            // Only the reading type is checked for order. That is what lets pesca's 07,15 come
            // before 07,02 without failing.
            if (i > 0) {  // sorted by reading type, then sensor type, except Pesca's 07,15 before 07,02
                const AlertItem& before = table.items[t][i - 1];
                EXPECT_LE(before.readingType, item.readingType) << i;
            }
        }
        // The set shrinks whenever two items share a (reading, sensor) pair, so a smaller set
        // means a repeated item.
        EXPECT_EQ(pairs.size(), static_cast<size_t>(c.size)) << "duplicate items";
        // The sample positions are checked in every table, so all four tables must hold the same
        // catalogue order.
        for (const auto& [position, pair] : c.samples) {
            EXPECT_EQ(table.items[t][position].readingType, pair.first) << position;
            EXPECT_EQ(table.items[t][position].sensorType, pair.second) << position;
        }
    }
    // The four blocks fill the caller's values up to the last triple.
    EXPECT_EQ(table.items[3][c.size - 1].levelState + 3, blocks.values + ALERT_POLICY_VALUES(c.size));
}

// Each instance is named after its profile string, so failures name the platform kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AlertCatalogue,
    ::testing::Values(CatalogueCase{"standard",
                                    init_compPolicyAlert,
                                    44,
                                    {{0, {0x01, 0x01}},
                                     {4, {0x01, 0xF8}},
                                     {10, {0x07, 0x02}},
                                     {15, {0x6F, 0x05}},
                                     {43, {0x75, 0xDC}}}},
                      CatalogueCase{"pesca",
                                    init_compPolicyAlert_pesca,
                                    42,
                                    {{5, {0x07, 0x15}},
                                     {6, {0x07, 0x02}},
                                     {14, {0x0B, 0x04}},
                                     {38, {0x6F, 0xFE}},
                                     {41, {0x75, 0xDC}}}},
                      CatalogueCase{
                          "dyad",
                          init_compPolicyAlert_dyad,
                          19,
                          {{3, {0x6F, 0x07}}, {14, {0x6F, 0x21}}, {17, {0x73, 0xF6}}, {18, {0x78, 0xFC}}}}),
    [](const auto& info) { return std::string(info.param.profile); });

// The levels (error, warning, information) an item does not offer, per kind.
struct LevelRuleCase {
    // Reading and sensor type identify the item whose flags the rule sets.
    int reading;
    int sensor;
    // Each vector holds three flags in error, warning, information order. A 1 marks a level the
    // item does not offer on that kind.
    std::vector<int32_t> dyad;
    std::vector<int32_t> pesca;
    std::vector<int32_t> standard;
};

TEST_F(AlertFixture, LevelRulesSayWhichSeverityEachItemOffersOnEachKind)
{
    const std::vector<LevelRuleCase> cases = {
        {0x01, 0x01, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0x03, 0x0E, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {0x03, 0x01, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {0x03, 0xF3, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}},
        {0x6F, 0x14, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {0x0A, 0x16, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}},
        {0x6F, 0x07, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {0x6F, 0x08, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {0x6F, 0x09, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}}, {0x6F, 0x0D, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {0x6F, 0x0F, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0x6F, 0x10, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {0x6F, 0x12, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}}, {0x6F, 0x1F, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}},
        {0x6F, 0x20, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {0x6F, 0x23, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}},
        {0x72, 0xDC, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}}, {0x78, 0xFC, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const char* profile : {"dyad", "pesca", "standard", "brevon"}) {
        ASSERT_NO_FATAL_FAILURE(start(profile));
        AlertItemTable table{};
        for (size_t i = 0; i < cases.size(); ++i) {
            // Every table gets the same items at the same positions, so the rules must apply alike
            // in all tables.
            for (auto& items : table.items) {
                items[i].readingType = cases[i].reading;
                items[i].sensorType = cases[i].sensor;
            }
        }
        // An item without a rule keeps its flags; items past n are left alone.
        const int n = static_cast<int>(cases.size()) + 1;
        // Only table 2 gets the rule-less item. The other tables keep a zeroed item at position
        // 18.
        table.items[2][n - 1] = AlertItem{0x42, 0x42, {1, 0, 1}, nullptr};
        // The 7s cannot come from any rule, so they prove position n was never touched.
        table.items[1][n] = AlertItem{0x01, 0x01, {7, 7, 7}, nullptr};
        init_compAlertSensorItem(&table, n);
        for (size_t i = 0; i < cases.size(); ++i) {
            const LevelRuleCase& c = cases[i];
            const std::string name = profile;
            const auto& expected = name == "dyad" ? c.dyad : name == "pesca" ? c.pesca : c.standard;
            for (int t = 0; t < ALERT_TABLES; ++t) {
                const int32_t* flags = table.items[t][i].levelUnavailable;
                EXPECT_EQ(std::vector<int32_t>(flags, flags + 3), expected)
                    << profile << " " << std::hex << c.reading << "," << c.sensor << " table " << t;
            }
        }
        EXPECT_EQ(std::vector<int32_t>(table.items[2][n - 1].levelUnavailable,
                                       table.items[2][n - 1].levelUnavailable + 3),
                  (std::vector<int32_t>{1, 0, 1}));
        EXPECT_EQ(table.items[1][n].levelUnavailable[0], 7);
        // The module is cleared before the next profile is started on the same fixture.
        clearBmcModule();
    }
}

TEST_F(AlertFixture, TablesWithoutStatesAreRefusedBeforeAnythingIsRead)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    AlertRecords r;
    // 9 is a sentinel: it stays 9 only if a refused read never writes the level.
    int32_t level = 9;
    // Not bound: no item has a state triple.
    bmc_->clearExchanges();
    EXPECT_EQ(get_bmcAltSensor(&r.table, &level, 1, 1, 1), -1);
    EXPECT_EQ(level, 9);
    EXPECT_TRUE(bmc_->exchanges().empty());
    EXPECT_EQ(set_bmcAltSensor(&r.table, 0, 0, 1), -1);
    // The refusal is logged, naming the first item found without a state.
    EXPECT_THAT(logText(), ::testing::HasSubstr("state of item 0 of table 3 is not set"));
    // The two-module catalogue on a standard device leaves items 19 to 43
    // without states.
    init_compPolicyAlert_dyad(&r.table, &r.blocks);
    // The dyad init fills only 19 items per table, so the refusal now points at item 19 rather
    // than item 0.
    EXPECT_EQ(get_bmcAltSensor(&r.table, &level, 0, 1, 0), -1);
    EXPECT_THAT(logText(), ::testing::HasSubstr("state of item 19 of table 3 is not set"));
    // A null table or a null level pointer is refused with -1 as well.
    EXPECT_EQ(get_bmcAltSensor(nullptr, &level, 0, 1, 0), -1);
    EXPECT_EQ(get_bmcAltSensor(&r.table, nullptr, 0, 1, 0), -1);
}

}  // namespace
}  // namespace alerttest
