// An alert document with values of the wrong kind or size in any place: the
// reader copies within its fields or refuses, and whatever it read goes back
// through the pages as a valid document that holds the BMC's own values where
// the pages changed nothing (run under the sanitizers, this sweep is what
// shows an unbounded copy).
#include <algorithm>
#include <string>
#include <vector>

#include "alert_fixture.h"
#include "document_sweep.h"

namespace alerttest {
namespace {

using coretest::collectLeaves;
using coretest::memberAt;
using coretest::replaceLeaf;

// Reads through the pages; false when the read was refused.
bool readPages(AlertRecords& r)
{
    r.bind();
    const int32_t level3 = ALERT_TABLE_SNMP * (1 + ALERT_LEVELS * items());
    if (!pesca()) {
        return get_bmcAltMail(&r.mail) == 0 && get_bmcAltSmtp(&r.smtp, 0) == 0 &&
               get_bmcAltSensor(&r.table, &r.blocks.values[0], 1, 0, 1) == 0 && get_bmcAltSnmp(&r.snmp, 0) == 0 &&
               get_bmcAltSensor(&r.table, &r.blocks.values[level3], 0, 0, 0) == 0;
    }
    return get_bmcAltSnmp(&r.snmp, 1) == 0 && get_bmcAltSensor(&r.table, &r.blocks.values[level3], 0, 0, 1) == 0;
}

// Back through the pages unchanged, as the settings program does, without
// sending; false when a setter refused.
bool writePages(AlertRecords& r)
{
    const int32_t level3 = ALERT_TABLE_SNMP * (1 + ALERT_LEVELS * items());
    if (!pesca() && (set_bmcAltMail(&r.mail, 0) != 0 || set_bmcAltSmtp(&r.smtp, 0) != 0 ||
                     set_bmcAltSensor(&r.table, r.blocks.values[0], 1, 0) != 0)) {
        return false;
    }
    return set_bmcAltSnmp(&r.snmp, 0) == 0 && set_bmcAltSensor(&r.table, r.blocks.values[level3], 0, 0) == 0;
}

class AlertRobustness : public AlertFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(AlertRobustness, WrongKindsAndOversizedValuesAreReadWithinBoundsAndWrittenBackAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    const std::string original = bmc_->document(SECTION_ALERTCONFIG);
    const Json originalRoot(json_tokener_parse(original.c_str()));
    ASSERT_TRUE(originalRoot);
    std::vector<std::vector<std::string>> leaves;
    std::vector<std::string> path;
    collectLeaves(originalRoot.get(), path, leaves);
    // The entries of a list are all alike: the first two of each stand for
    // the rest.
    std::erase_if(leaves, [](const std::vector<std::string>& leaf) {
        const auto list = std::find(leaf.begin(), leaf.end(), "INDIVIDUALENTRY");
        return list != leaf.end() && list + 1 != leaf.end() && std::stoul(*(list + 1)) >= 2;
    });
    ASSERT_GT(leaves.size(), 15u);

    const std::string longText(3000, 'Q');
    int written = 0;
    for (const auto& leaf : leaves) {
        for (int variant = 0; variant < 3; ++variant) {
            Json root(json_tokener_parse(original.c_str()));
            json_object* replacement = variant == 0   ? json_object_new_string(longText.c_str())
                                       : variant == 1 ? json_object_new_array()
                                                      : json_object_new_int64(-2147483649LL);
            replaceLeaf(root.get(), leaf, replacement);
            bmc_->setDocument(SECTION_ALERTCONFIG, json_object_to_json_string(root.get()));

            AlertRecords records;
            if (!readPages(records))
                continue;  // refused: fine, as long as nothing overran
            const bool taken = writePages(records);
            bmc_->clearExchanges();
            if (set_bmcAlert() != 0)
                continue;
            ++written;
            Json back = writtenJson();
            ASSERT_TRUE(back) << "leaf " << leaf.back() << " variant " << variant << ": "
                              << writtenText().substr(0, 200);
            json_object* value = memberAt(back.get(), leaf);
            json_object* before = memberAt(originalRoot.get(), leaf);
            if (!taken || value == nullptr)
                continue;  // not written (read-only, or not in this layout)
            // What the BMC held goes back as it was, never cut or clamped.
            if (variant == 0 && json_object_is_type(before, json_type_string)) {
                EXPECT_EQ(json_object_get_string(value), longText) << "leaf " << leaf.back();
            }
            if (variant == 2 && json_object_is_type(before, json_type_int)) {
                EXPECT_EQ(json_object_get_int64(value), -2147483649LL) << "leaf " << leaf.back();
            }
        }
    }
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AlertRobustness, ::testing::Values("standard", "dyad", "pesca"));

} // namespace
} // namespace alerttest
