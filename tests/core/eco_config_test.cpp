// ECO: "eco_config.ini" and the threshold range rules.
#include "eco_fixture.h"

namespace ecotest {
namespace {

// Each test here starts a simulated BMC and runs Node Manager discovery before it reads or checks
// the configuration.
class EcoConfigTest : public EcoFixture {
protected:
    void SetUp() override
    {
        EcoFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWithNodeManager());
    }
};

TEST_F(EcoConfigTest, ReadsAllSevenValues)
{
    writeEcoConfig(validEcoConfig());
    EcoConfigValue values;
    ASSERT_EQ(get_EcoConfigValue(&values), 0);
    EXPECT_EQ(values.targetLimitMprt, 220);
    EXPECT_EQ(values.triggerLimitMprt, 100);
    EXPECT_EQ(values.crtTimeLimitMprt, 8000);
    EXPECT_EQ(values.reportingPeriodMprt, 60);
    EXPECT_EQ(values.reportingPeriodBoot, 60);
}

TEST_F(EcoConfigTest, OptionalKeysMayBeMissingAndLaterLinesOverwrite)
{
    // Windows line ends too; the text around the key does not matter.
    writeEcoConfig("TARGET_LIMIT_MPRT=200\r\n"
                   "x TRIGGER_LIMIT_MPRT=90\n"
                   "CRT_TIME_LIMIT_MPRT=7000\n"
                   "TARGET_LIMIT_MPRT=210\n"
                   "REPORTING_PERIOD_CPC=30");
    // Absent keys come back as -1, as reportingPeriodBoot and reportingPeriodMprt show, and the
    // second TARGET_LIMIT_MPRT line overwrote 200 with 210; only TARGET_LIMIT_MPRT and
    // CRT_TIME_LIMIT_MPRT are required, as the missing-key test shows.
    EcoConfigValue values;
    ASSERT_EQ(get_EcoConfigValue(&values), 0);
    EXPECT_EQ(values.targetLimitMprt, 210);
    EXPECT_EQ(values.triggerLimitMprt, 90);
    EXPECT_EQ(values.reportingPeriodCpc, 30);
    EXPECT_EQ(values.reportingPeriodBoot, -1);
    EXPECT_EQ(values.reportingPeriodMprt, -1);
}

TEST_F(EcoConfigTest, InvalidLinesFailWithTheirMessage)
{
    struct Case {
        const char* line;
        const char* message;
    };
    // "Invalid data" marks a line with no '=' after the key or nothing after it; "Invalid value"
    // marks text after '=' that is not a plain number, a leading blank, or eleven digits beyond
    // the int32 range.
    const Case cases[] = {
        {"TARGET_LIMIT_MPRT=\n", "Invalid data : TARGET_LIMIT_MPRT="},
        {"TARGET_LIMIT_MPRT=", "Invalid data : TARGET_LIMIT_MPRT="},
        {"TARGET_LIMIT_MPRT 220\n", "Invalid data : TARGET_LIMIT_MPRT 220"},
        {"TARGET_LIMIT_MPRT=22O\n", "Invalid value : TARGET_LIMIT_MPRT=22O"},
        {"TARGET_LIMIT_MPRT= 220\n", "Invalid value : TARGET_LIMIT_MPRT= 220"},
        {"TARGET_LIMIT_MPRT=99999999999\n", "Invalid value : TARGET_LIMIT_MPRT=99999999999"},
        // The first key of the list wins, wherever it stands in the line.
        {"REPORTING_PERIOD_CPC=1 TRIGGER_LIMIT_MPRT=\n", "Invalid data : TRIGGER_LIMIT_MPRT="},
    };
    for (const Case& c : cases) {
        // The bad line comes before a complete valid configuration, so the failure can only come
        // from that line, not from a missing key.
        writeEcoConfig(std::string(c.line) + "\n" + validEcoConfig());
        // Distinct preset values show that a failed read leaves the caller's structure untouched.
        EcoConfigValue values{1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(get_EcoConfigValue(&values), -1) << c.line;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(values.targetLimitMprt, 1) << "the caller's values stay";
    }
}

// Lines hold at most 255 characters. One of exactly 255 is read whole, with
// either line end or none; a longer one is refused, never read in parts (235
// blanks and "TARGET_LIMIT_MPRT=1000" would otherwise give 10).
TEST_F(EcoConfigTest, LinesLongerThan255CharactersAreRefused)
{
    const std::string key = "TARGET_LIMIT_MPRT=1000";
    // 255 - 22 = 233 blanks before the 22-character key make a line of exactly 255 characters.
    const std::string longest = std::string(255 - key.size(), ' ') + key;
    for (const char* end : {"\n", "\r\n", ""}) {
        writeEcoConfig(validEcoConfig() + longest + end);
        EcoConfigValue values;
        ASSERT_EQ(get_EcoConfigValue(&values), 0) << "line end \"" << end << "\"";
        EXPECT_EQ(values.targetLimitMprt, 1000);
    }

    struct Case {
        std::string line;
        std::string message;
    };
    // In each case the message holds the first 255 characters. 235 blanks plus the key make 257,
    // cut to 235 blanks and "TARGET_LIMIT_MPRT=10"; 234 blanks plus the key make 256, cut to
    // "...=100"; after 300 blanks only blanks remain; "; " and 253 dashes fill the rest.
    const Case cases[] = {
        {std::string(235, ' ') + key, "Invalid data : TARGET_LIMIT_MPRT=10"},
        {std::string(256 - key.size(), ' ') + key + "\r\n", "Invalid data : TARGET_LIMIT_MPRT=100"},
        {std::string(300, ' ') + key, "Invalid data : " + std::string(255, ' ')},  // the key beyond 255
        {"; " + std::string(300, '-'), "Invalid data : ; " + std::string(253, '-')},
    };
    for (const Case& c : cases) {
        // Removing the log keeps each case's messages from being found in an earlier case's lines.
        std::filesystem::remove(logPath());
        // A valid TARGET_LIMIT_MPRT line after the long one does not turn the result into success.
        writeEcoConfig(validEcoConfig() + c.line + "\nTARGET_LIMIT_MPRT=220\n");
        EcoConfigValue values{1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(get_EcoConfigValue(&values), -1) << c.line.size();
        EXPECT_EQ(values.targetLimitMprt, 1) << "the caller's values stay";
        EXPECT_NE(log().find(" : " + c.message + "\n"), std::string::npos) << log();
        EXPECT_NE(log().find(" : line longer than 255 characters\n"), std::string::npos) << log();
    }
}

TEST_F(EcoConfigTest, MissingRequiredKeysAreEachReported)
{
    // Only the two required keys that are absent are reported; present keys get no "No value"
    // line.
    writeEcoConfig("TRIGGER_LIMIT_MPRT=100\nREPORTING_PERIOD_BOOT=60\n");
    EcoConfigValue values;
    EXPECT_EQ(get_EcoConfigValue(&values), -1);
    const std::string text = log();
    EXPECT_NE(text.find("No value : TARGET_LIMIT_MPRT"), std::string::npos);
    EXPECT_NE(text.find("No value : CRT_TIME_LIMIT_MPRT"), std::string::npos);
    EXPECT_EQ(text.find("No value : TRIGGER_LIMIT_MPRT"), std::string::npos);
}

TEST_F(EcoConfigTest, MissingFileAndMissingKey)
{
    // No eco_config.ini has been written yet, so opening fails and the log names the full path
    // under the registry folder.
    EcoConfigValue values;
    EXPECT_EQ(get_EcoConfigValue(&values), -1);
    EXPECT_NE(log().find("fopen error : " + (dir_ / "eco_config.ini").string()), std::string::npos);

    // A folder whose file path does not fit the 300-byte path is refused,
    // not cut.
    host::RegistryStore store = host::registry();
    // The folder path is dir + "/" + (299 - dirlen - 1) letters = 299 bytes; adding
    // "/eco_config.ini" makes 314, beyond 300, so the read fails with "path too long" instead of
    // opening a cut path.
    const std::string deep = dir_.string() + "/" + std::string(299 - dir_.string().size() - 1, 'd');
    ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", deep), host::RegStatus::Ok);
    EXPECT_EQ(get_EcoConfigValue(&values), -1);
    EXPECT_NE(log().find("path too long : " + deep + "/eco_config.ini"), std::string::npos);

    // The registry is pointed at a new location: first the Corvane key is missing, then it exists
    // but holds no PathName value.
    setenv("CORVANE_REGISTRY", (dir_ / "other-registry").c_str(), 1);
    EXPECT_EQ(get_EcoConfigValue(&values), -1);
    EXPECT_NE(log().find("RegOpenKeyEx error"), std::string::npos);
    host::RegistryStore other = host::registry();
    ASSERT_EQ(other.createKey(host::kCorvaneKey), host::RegStatus::Ok);
    EXPECT_EQ(get_EcoConfigValue(&values), -1);
    EXPECT_NE(log().find("RegQueryValueEx error"), std::string::npos);
}

TEST_F(EcoConfigTest, ValuesAreRaisedToTheMissingReadingMinimums)
{
    // Target 100 is raised to 150 and crt time 1000 to 6000, trigger 5 stays, and the last Node
    // Manager request of command 0xC9 carries data bytes 00 12.
    EcoConfigValue values{100, 5, 1000, -1, -1, -1, -1};
    ASSERT_EQ(check_EcoConfigValue(&values), 0);
    EXPECT_EQ(values.targetLimitMprt, 150);
    EXPECT_EQ(values.crtTimeLimitMprt, 6000);
    EXPECT_EQ(values.triggerLimitMprt, 5);
    EXPECT_EQ(nodeManagerRequests(0xC9).back(), (std::vector<uint8_t>{0x00, 0x12}));

    // Values already above those minimums pass through unchanged.
    values = {300, 5, 9000, -1, -1, -1, -1};
    ASSERT_EQ(check_EcoConfigValue(&values), 0);
    EXPECT_EQ(values.targetLimitMprt, 300);
    EXPECT_EQ(values.crtTimeLimitMprt, 9000);
}

using EcoRangeTest = EcoFixture;

TEST_F(EcoRangeTest, ThresholdRules)
{
    // L = 150, U = 450.
    struct Case {
        int32_t paState;
        const char* pa;
        int32_t pnState;
        const char* pn;
        int expected;
        const char* message;
    };
    // With state 1 marking a threshold disabled: with both enabled, Pa must be at least Pn and at
    // most U, and Pn at least L; with Pn disabled, L bounds Pa; with Pa disabled, U bounds Pn; a
    // non-numeric Pa fails; both disabled pass even with empty text.
    const Case cases[] = {
        {0, "400", 0, "300", 0, nullptr},
        {0, "300", 0, "300", 0, nullptr},                   // Pa may equal Pn
        {0, "290", 0, "300", -1, "(Power Threshold(Pa))"},  // Pa below Pn
        {0, "451", 1, "300", -1, "(Power Threshold(Pa))"},
        {0, "149", 1, "-1", -1, "(Power Threshold(Pa))"},  // Pn disabled: L bounds Pa
        {0, "150", 1, "-1", 0, nullptr},
        {1, "-1", 0, "149", -1, "(Power Threshold(Pn))"},
        {1, "-1", 0, "450", 0, nullptr},  // Pa disabled: U bounds Pn
        {0, "400", 0, "140", -1, "(Power Threshold(Pn))"},
        {0, "4x0", 1, "", -1, "(Power Threshold(Pa))"},
        {1, "", 1, "", 0, nullptr},
    };
    PowerConsumptionInfo reference{};
    // A non-zero rangeCheckFlags turns the checks on; with 0, even Pa 1 below Pn 2 passes.
    reference.rangeCheckFlags = 1;
    for (const Case& c : cases) {
        NodeManagerPowerInfo info{};
        info.paState = c.paState;
        info.pnState = c.pnState;
        put(info.paLimit, c.pa);
        put(info.pnLimit, c.pn);
        // The bounds come from the info's own limit texts here, while the Pesca check reads
        // refLower and refUpper from the reference.
        put(info.lowerLimit, "150");
        put(info.upperLimit, "450");
        EXPECT_EQ(check_EcoValueRange(&info, &reference), c.expected) << c.pa << " / " << c.pn;
        if (c.message != nullptr) {
            EXPECT_NE(log().find(std::string("Out of range.") + c.message), std::string::npos);
        }
    }
    // Without range check flags nothing is checked.
    NodeManagerPowerInfo info{};
    put(info.paLimit, "1");
    put(info.pnLimit, "2");
    reference.rangeCheckFlags = 0;
    EXPECT_EQ(check_EcoValueRange(&info, &reference), 0);
}

TEST_F(EcoRangeTest, PescaRulesUseTheReferenceBounds)
{
    PowerConsumptionInfo reference{};
    put(reference.refLower, "150");
    put(reference.refUpper, "450");
    struct Case {
        int32_t proactiveOff;
        int32_t alertOff;
        int32_t alertSupport;
        const char* pa;
        const char* pn;
        int expected;
    };
    // flags[0] and flags[1] switch off the Pa and Pn checks, flags[2] makes Pn count against Pa;
    // Pa 140 is below 150, Pa 451 and Pn 460 are above 450, and with both off empty texts pass.
    const Case cases[] = {
        {0, 0, 1, "400", "300", 0}, {0, 0, 1, "300", "350", -1},  // Pa below Pn
        {0, 0, 0, "300", "350", 0},                               // no alert mode: Pn does not count
        {0, 0, 0, "140", "", -1},   {0, 1, 1, "451", "", -1},    {1, 0, 1, "", "460", -1},
        {1, 0, 1, "", "450", 0},    {1, 1, 1, "", "", 0},
    };
    for (const Case& c : cases) {
        PowerCapRecord record{};
        record.flags[0] = c.proactiveOff;
        record.flags[1] = c.alertOff;
        record.flags[2] = c.alertSupport;
        put(record.paThreshold, c.pa);
        put(record.pnThreshold, c.pn);
        EXPECT_EQ(check_EcoValueRangePesca(&record, &reference), c.expected) << c.pa << " / " << c.pn;
    }
    // The banner and the Pn range message are checked once across all cases, so any one failing Pn
    // case is enough.
    EXPECT_NE(log().find("***** check_EcoValueRangePesca() *****"), std::string::npos);
    EXPECT_NE(log().find("Out of range.(Power Threshold(Pn))"), std::string::npos);
}

}  // namespace
}  // namespace ecotest
