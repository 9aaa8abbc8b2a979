// The whole configuration report of each profile family against the
// simulated BMC, compared line by line with its expected text
// (report_expected/<profile>.txt): the system information, then every
// section the BMC has, in the order corvane-report prints them. No password
// the BMC holds appears in it.
#include <sstream>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace reporttest {
namespace {

struct Family {
    const char* profile;
    bool pescaDevice;
    const char* expected;  // file name in report_expected/
};

// The sections in the order of the report.
struct PrintedSection {
    int32_t ReportOptions::*flag;
    int32_t (*print)(FILE*);
};
constexpr PrintedSection kOrder[] = {
    {&ReportOptions::network, get_bmcOutputDataNetwork},
    {&ReportOptions::user, get_bmcOutputDataUser},
    {&ReportOptions::alert, get_bmcOutputDataAlert},
    {&ReportOptions::control, get_bmcOutputDataControl},
    {&ReportOptions::misc, get_bmcOutputDataMisc},
    {&ReportOptions::eco, get_bmcOutputDataEco},
    {&ReportOptions::battery, get_bmcOutputDataBattery},
    {&ReportOptions::extended, get_bmcOutputDataExtendFunc},
    {&ReportOptions::systemOperation, get_bmcOutputDataSystemOperate},
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ReportExpectedTest : public ReportFixture, public ::testing::WithParamInterface<Family> {};

TEST_P(ReportExpectedTest, WholeReportMatchesItsExpectedText)
{
    const Family& family = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(family.profile, family.pescaDevice));
    // Passwords of every section the report reads (the users' and the
    // directories' come with the simulated BMC).
    const bool pesca = getDeviceKind() == CORVANE_KIND_PESCA;  // no mail alerts
    EXPECT_EQ(setDocumentText(3, {"ALERTCONFIG", "SMTP", "SERVER", "PASSWORD"}, "smtp-Secret1"), !pesca);
    EXPECT_TRUE(setDocumentText(0, {"BASICCONFIG", "MANAGEMENT", "PASSWORD"}, "agent-Secret2"));
    ReportOptions options{};
    check_SupportData(&options);
    char* argv[] = {const_cast<char*>("corvane-report")};
    ASSERT_EQ(check_ArgumentAnalysis(&options, 1, argv), 0);

    FILE* file = report();
    EXPECT_EQ(get_bmcOutputDataSystemInfo(file), 0);
    for (const PrintedSection& section : kOrder) {
        if (options.*(section.flag) == REPORT_SECTION_SELECTED) {
            EXPECT_EQ(section.print(file), 0);
        }
    }
    const std::string text = reportText();
    const std::string expected = readText(fs::path(CORVANE_REPORT_EXPECTED_DIR) / family.expected);
    ASSERT_FALSE(expected.empty()) << family.expected;

    // Line by line first, so that a difference names its line.
    const auto got = linesOf(text);
    const auto want = linesOf(expected);
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    }
    EXPECT_EQ(text, expected);

    for (const char* password :
         {"admin123", "oper123", "bindpass", "adpass", "smtp-Secret1", "agent-Secret2", "Secret"}) {
        EXPECT_EQ(text.find(password), std::string::npos) << password;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, ReportExpectedTest,
    ::testing::Values(Family{"standard", false, "standard.txt"}, Family{"standard2", false, "standard2.txt"},
                      Family{"dyad", false, "dyad.txt"}, Family{"brevon", false, "brevon.txt"},
                      Family{"pesca", false, "pesca.txt"}, Family{"pesca", true, "pesca-device.txt"}),
    [](const ::testing::TestParamInfo<Family>& info) {
        std::string name = info.param.expected;
        name = name.substr(0, name.find('.'));
        for (char& c : name) {
            c = c == '-' ? '_' : c;
        }
        return name;
    });

}  // namespace
}  // namespace reporttest
