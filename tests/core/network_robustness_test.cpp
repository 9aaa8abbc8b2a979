// A BMC document with values of the wrong kind or size in any place: the
// reader copies within its fields or refuses, and whatever it read goes back
// through the pages as a valid document that holds the BMC's own values where
// the pages changed nothing (run under the sanitizers, this sweep is what
// shows an unbounded copy).
#include <string>
#include <vector>

#include "document_sweep.h"
#include "network_fixture.h"

namespace nettest {
namespace {

// The sweep helpers (document_sweep.h).
using namespace coretest;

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
    const std::string longText(3000, 'Q');
    const auto visit = [&](const JsonPath& leaf, int kind, const std::string& document, json_object* before) {
        bmc_->setDocument(CORVANE_NETWORK_LAN, document);

        NetworkRecords records;
        if (get_bmcNetProp(&records.prop, 1) != 0)
            return;  // refused: fine, as long as nothing overran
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
            return;
        Json written = writtenJson();
        EXPECT_TRUE(written) << "leaf " << leaf.back() << " kind " << kind << ": "
                             << writtenText().substr(0, 200);
        json_object* back = memberAt(written.get(), leaf);
        if (!taken || back == nullptr || isChoice(leaf.back()))
            return;  // not written (read-only, or not in this layout)
        expectWrittenAsHeld(before, back, kind, longText, leaf.back());
    };
    sweepWrongValues(bmc_->document(CORVANE_NETWORK_LAN), longText, visit);
}

INSTANTIATE_TEST_SUITE_P(Profiles, NetworkRobustness, ::testing::Values("standard", "dyad", "pesca"));

}  // namespace
}  // namespace nettest
