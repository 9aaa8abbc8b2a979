// A BMC document with values of the wrong kind or size in any place: the
// reader copies within its fields or refuses, and whatever it read goes back
// through the pages as a valid document that holds the BMC's own values where
// the pages changed nothing (run under the sanitizers, this sweep is what
// shows an unbounded copy).
#include <string>
#include <vector>

#include "json_leaves.h"
#include "network_fixture.h"

namespace nettest {
namespace {

// Members whose page shows a choice of a fixed list: a value outside the list
// is replaced by the page's choice.
bool isChoice(const std::string& key)
{
    return key == "TYPE" || key == "INTERVAL" || key == "CONTYPE";
}

class NetworkRobustness : public NetworkFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(NetworkRobustness, WrongKindsAndOversizedValuesAreReadWithinBoundsAndWrittenBackAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    const std::string original = bmc_->document(CORVANE_NETWORK_LAN);
    std::vector<std::vector<std::string>> leaves;
    {
        Json root(json_tokener_parse(original.c_str()));
        ASSERT_TRUE(root);
        std::vector<std::string> path;
        collectLeaves(root.get(), path, leaves);
    }
    ASSERT_FALSE(leaves.empty());

    const std::string longText(3000, 'Q');
    const Json originalRoot(json_tokener_parse(original.c_str()));
    for (const auto& leaf : leaves) {
        for (int variant = 0; variant < 3; ++variant) {
            Json root(json_tokener_parse(original.c_str()));
            json_object* replacement = variant == 0   ? json_object_new_string(longText.c_str())
                                       : variant == 1 ? json_object_new_array()
                                                      : json_object_new_int64(-2147483649LL);
            replaceLeaf(root.get(), leaf, replacement);
            bmc_->setDocument(CORVANE_NETWORK_LAN, json_object_to_json_string(root.get()));

            NetworkRecords records;
            if (get_bmcNetProp(&records.prop, 1) != 0)
                continue;  // refused: fine, as long as nothing overran
            if (is_Ipv6() == 1)
                get_bmcNetIPv6Prop(&records.ipv6, 0);
            get_bmcNetTmset(&records.time, 0);
            get_bmcNetSrvc(&records.service, 0);
            // Back through the pages unchanged, as the settings program does.
            const bool taken = set_bmcNetProp(&records.prop, 0) == 0 &&
                               (is_Ipv6() != 1 || set_bmcNetIPv6Prop(&records.ipv6, 0) == 0) &&
                               set_bmcNetTmset(&records.time, 0) == 0 && set_bmcNetSrvc(&records.service, 0) == 0;
            bmc_->clearExchanges();
            if (set_bmcNetwork() != 0)
                continue;
            Json written = writtenJson();
            EXPECT_TRUE(written) << "leaf " << leaf.back() << " variant " << variant << ": "
                                 << writtenText().substr(0, 200);
            json_object* back = memberAt(written.get(), leaf);
            if (!taken || back == nullptr || isChoice(leaf.back()))
                continue;  // not written (read-only, or not in this layout)
            // What the BMC held goes back as it was, never cut or clamped.
            json_object* before = memberAt(originalRoot.get(), leaf);
            if (variant == 0 && json_object_is_type(before, json_type_string)) {
                EXPECT_EQ(json_object_get_string(back), longText) << "leaf " << leaf.back();
            }
            if (variant == 2 && json_object_is_type(before, json_type_int)) {
                EXPECT_EQ(json_object_get_int64(back), -2147483649LL) << "leaf " << leaf.back();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, NetworkRobustness, ::testing::Values("standard", "dyad", "pesca"));

} // namespace
} // namespace nettest
