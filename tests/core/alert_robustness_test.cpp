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

// The sweep helpers (document_sweep.h).
using namespace coretest;

// Reads through the pages; false when the read was refused.
bool readPages(AlertRecords& r)
{
    r.bind();
    const int32_t level3 = ALERT_TABLE_SNMP * (1 + ALERT_LEVELS * items());
    if (!pesca()) {
        return get_bmcAltMail(&r.mail) == 0 && get_bmcAltSmtp(&r.smtp, 0) == 0 &&
               get_bmcAltSensor(&r.table, &r.blocks.values[0], 1, 0, 1) == 0 &&
               get_bmcAltSnmp(&r.snmp, 0) == 0 &&
               get_bmcAltSensor(&r.table, &r.blocks.values[level3], 0, 0, 0) == 0;
    }
    return get_bmcAltSnmp(&r.snmp, 1) == 0 &&
           get_bmcAltSensor(&r.table, &r.blocks.values[level3], 0, 0, 1) == 0;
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
    // The entries of a list are all alike: the first two of each stand for
    // the rest.
    const auto firstTwo = [](json_object*, const JsonPath& leaf) {
        const auto list = std::find(leaf.begin(), leaf.end(), "INDIVIDUALENTRY");
        return list == leaf.end() || list + 1 == leaf.end() || std::stoul(*(list + 1)) < 2;
    };

    const std::string longText(3000, 'Q');
    int visits = 0;
    int written = 0;
    const auto visit = [&](const JsonPath& leaf, int kind, const std::string& document, json_object* before) {
        ++visits;
        bmc_->setDocument(SECTION_ALERTCONFIG, document);
        AlertRecords records;
        if (!readPages(records))
            return;  // refused: fine, as long as nothing overran
        const bool taken = writePages(records);
        bmc_->clearExchanges();
        if (set_bmcAlert() != 0)
            return;
        ++written;
        Json back = writtenJson();
        ASSERT_TRUE(back) << "leaf " << leaf.back() << " kind " << kind << ": "
                          << writtenText().substr(0, 200);
        json_object* value = memberAt(back.get(), leaf);
        if (!taken || value == nullptr)
            return;  // not written (read-only, or not in this layout)
        expectWrittenAsHeld(before, value, kind, longText, leaf.back());
    };
    sweepWrongValues(bmc_->document(SECTION_ALERTCONFIG), longText, visit, firstTwo);
    EXPECT_GT(visits, 15 * kWrongKinds);
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AlertRobustness, ::testing::Values("standard", "dyad", "pesca"));

}  // namespace
}  // namespace alerttest
