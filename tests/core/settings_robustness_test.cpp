// The basic, operation, extended functionality and power capping documents
// with values of the wrong kind or size in any place: the readers copy within
// their fields or refuse, and what they read goes back through the pages as a
// valid document holding the BMC's own values where no page changes them
// (under the sanitizers, this sweep is what shows an unbounded copy).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document_sweep.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

// The sweep helpers (document_sweep.h).
using namespace coretest;

// Reads a section through its pages and writes it back through them, as the
// settings program does; false when the read was refused.
struct PageTrip {
    uint8_t section;
    std::function<bool()> trip;
};

bool basicTrip()
{
    MiscRecord record{};
    const int32_t read = get_bmcMisc(&record);
    if (read != 0 && read != CORVANE_MISC_BIOS_UNREACHABLE) {
        return false;
    }
    EXPECT_EQ(set_bmcMisc(&record), 0);
    return true;
}

bool operationTrip()
{
    OprtKvmRecord kvm{};
    OprtMdiaRecord media{};
    if (get_bmcOprtKvm(&kvm, 1) != 0) {
        return false;
    }
    EXPECT_EQ(get_bmcOprtMdia(&media, 0), 0);
    EXPECT_EQ(set_bmcOprtKvm(&kvm, 0), 0);
    EXPECT_EQ(set_bmcOprtMdia(&media), 0);
    return true;
}

bool extensionTrip()
{
    int32_t cooling[CORVANE_EXT_SLOTS];
    int32_t fault[CORVANE_EXT_SLOTS][3];
    int32_t diagnostics[CORVANE_EXT_SLOTS];
    int32_t config[CORVANE_EXT_SLOTS][3];
    if (get_bmcExtCool(cooling) != 0) {
        return false;
    }
    EXPECT_EQ(get_bmcExtFault(fault, 0), 0);
    EXPECT_EQ(get_bmcExtDiagnostics(diagnostics, 0), 0);
    EXPECT_EQ(get_bmcExtConfig(config, 0), 0);
    EXPECT_EQ(set_bmcExtCool(&cooling[CORVANE_EXT_NEXT], 0), 0);
    EXPECT_EQ(set_bmcExtFault(fault[CORVANE_EXT_NEXT], 0), 0);
    EXPECT_EQ(set_bmcExtDiagnostics(&diagnostics[CORVANE_EXT_NEXT], 0), 0);
    EXPECT_EQ(set_bmcExtConfig(config[CORVANE_EXT_NEXT]), 0);
    return true;
}

bool powerCappingTrip()
{
    PowerCapRecord record{};
    if (get_bmcPowerCapConfigPesca(&record) != 0) {
        return false;
    }
    EXPECT_EQ(set_bmcPowerCapConfigPesca(&record), 0);
    return true;
}

// Members no page shows, or shows only whole: what the BMC held goes back.
const std::set<std::string> kKeptTexts = {"PASSWORD", "EMULATIONMODE"};
const std::set<std::string> kKeptNumbers = {
    "DELAYTIME",
    "PORT",
    "PORTENC",
    "SPAREMEMORYCONFIGMODE",
    "SPAREPCIECONFIGMODE",
    "BATTERYBACKUPUNITONPCI",
    "MASTERCLKSELLECTION",
    "CURRENTPOWERVALUE",
    "PAPOWERCAPVALUE",
    "ALERTMODESUPPORT",
    "PNPOWERCAPVALUE",
    "CORRECTIONTIMELIMIT",
};

class SettingsRobustness : public SettingsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SettingsRobustness, WrongKindsAndOversizedValuesAreReadWithinBoundsAndWrittenBackAsHeld)
{
    const PageTrip trips[] = {
        {SECTION_BASICCONFIG, basicTrip},
        {SECTION_OPERATIONCONFIG, operationTrip},
        {SECTION_EXTENDEDCONFIG_NEXT, extensionTrip},
        {SECTION_POWERCAPPING, powerCappingTrip},
    };
    const PageTrip& trip = trips[GetParam()];
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    const std::string longText(3000, 'Q');
    const auto visit = [&](const JsonPath& leaf, int kind, const std::string& document, json_object* before) {
        SCOPED_TRACE("leaf " + leaf.back() + " kind " + std::to_string(kind));
        bmc_->setDocument(trip.section, document);
        bmc_->clearExchanges();
        if (!trip.trip()) {
            return;  // refused: fine, as long as nothing overran
        }
        Json written = writtenJson();
        ASSERT_TRUE(written) << writtenText().substr(0, 200);
        json_object* back = memberAt(written.get(), leaf);
        if (back == nullptr) {
            return;  // not written (the slots other than NEXT)
        }
        if (kKeptTexts.count(leaf.back()) != 0 || kKeptNumbers.count(leaf.back()) != 0) {
            expectWrittenAsHeld(before, back, kind, longText, leaf.back());
        }
    };
    sweepWrongValues(bmc_->document(trip.section), longText, visit);
    if (trip.section == SECTION_BASICCONFIG) {
        // The only text of the basic section that goes back as it is is the
        // password: it never reaches the log.
        EXPECT_EQ(log().find(longText.substr(0, 32)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, SettingsRobustness, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace settingstest
