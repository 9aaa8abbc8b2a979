// The configuration report: the argument analysis and the availability of
// the sections, the report file, the line form, failing sections and the
// absence of passwords; the whole report of each profile family is compared
// with its expected text in report_expected_test.cpp.
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "../../sim/src/command_table.h"
#include "../../sim/src/node_manager.h"
#include "corvane/report.h"
#include "report_fixture.h"

namespace reporttest {
namespace {

// A record with every flag preset and the caller's area filled, so that the
// tests see it untouched.
ReportOptions presetOptions(std::array<int32_t, 9> flags)
{
    // Every field starts at zero, so any field not set below, the area included, has a known value
    // before the preset is applied.
    ReportOptions options{};
    // The area is filled with 'A' so that each case can check that check_ArgumentAnalysis leaves
    // it untouched: the string comparison after the analysis expects all 'A's.
    std::memset(options.area, 'A', sizeof options.area);
    // Array indexes follow the record order u n a s e c m t x: index 0 is user, 1 network, 2
    // alert, 3 systemOperation, 4 eco, 5 control, 6 misc, 7 battery (t), 8 extended (x).
    options.user = flags[0];
    options.network = flags[1];
    options.alert = flags[2];
    options.systemOperation = flags[3];
    options.eco = flags[4];
    options.control = flags[5];
    options.misc = flags[6];
    options.battery = flags[7];
    options.extended = flags[8];
    return options;
}

// Reads the flags back in the same index order as presetOptions, so a whole record compares
// against an expected array with one EXPECT_EQ.
std::array<int32_t, 9> flagsOf(const ReportOptions& options)
{
    return {options.user,    options.network, options.alert,   options.systemOperation, options.eco,
            options.control, options.misc,    options.battery, options.extended};
}

// Flags in the record's order u n a s e c m t x.
constexpr std::array<int32_t, 9> kNoneSelected = {0, 0, 0, 0, 0, 0, 0, 0, 0};
// ECO and extended functionality not available.
constexpr std::array<int32_t, 9> kStandardAvailable = {0, 0, 0, 0, -1, 0, 0, 0, -1};

// One argument list: the flags before the analysis, its expected return value and the flags it
// must leave. In the presets, -1 marks a section that is not available and 0 one that is available
// but not selected.
struct ArgumentCase {
    const char* name;
    // The program name is not listed here; the loop puts "corvane-report" in front, so argc counts
    // it.
    std::vector<const char*> arguments;  // after the program name
    std::array<int32_t, 9> preset;
    // 0 for accepted arguments, -1 for a refused one, 6 when -h comes first and 7 when -v comes
    // first, as the help and version cases show.
    int32_t result;
    std::array<int32_t, 9> flags;
};

class ReportArgumentTest : public ReportFixture {};

TEST_F(ReportArgumentTest, ArgumentAnalysisCases)
{
    // Worked cases: with no arguments every 0 becomes 1 and each -1 stays; "-bmc n -bmc tx" on all
    // zeros selects network, battery and extended, giving {0,1,0,0,0,0,0,1,1}; "-bmc ne" sets
    // network before refusing the unavailable e; "-bmc" with no letters after it, or followed by
    // an option, selects like no -bmc at all; a capital N is refused before any flag changes.
    const std::vector<ArgumentCase> cases = {
        {"help before version", {"-h", "-v"}, kStandardAvailable, 6, kStandardAvailable},
        {"version before help", {"-v", "-h"}, kStandardAvailable, 7, kStandardAvailable},
        {"help after a wrong argument", {"-o", "bogus", "-h"}, kStandardAvailable, 6, kStandardAvailable},
        {"version after sections", {"-bmc", "nu", "-v"}, kStandardAvailable, 7, kStandardAvailable},
        {"no arguments: every available section", {}, kStandardAvailable, 0, {1, 1, 1, 1, -1, 1, 1, 1, -1}},
        {"-bmc n u selects only those", {"-bmc", "nu"}, kStandardAvailable, 0, {1, 1, 0, 0, -1, 0, 0, 0, -1}},
        {"-bmc twice adds up",
         {"-bmc", "n", "-bmc", "tx"},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {0, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"-o takes nothing", {"-o", "-bmc", "a"}, kStandardAvailable, 0, {0, 0, 1, 0, -1, 0, 0, 0, -1}},
        {"-bmc at the end selects nothing", {"-bmc"}, kStandardAvailable, 0, {1, 1, 1, 1, -1, 1, 1, 1, -1}},
        {"-bmc before an option selects nothing",
         {"-bmc", "-o"},
         kStandardAvailable,
         0,
         {1, 1, 1, 1, -1, 1, 1, 1, -1}},
        {"-bmc of an unavailable section",
         {"-bmc", "ne"},
         kStandardAvailable,
         -1,
         {0, 1, 0, 0, -1, 0, 0, 0, -1}},
        {"-bmc of an unknown letter", {"-bmc", "nq"}, kStandardAvailable, -1, {0, 1, 0, 0, -1, 0, 0, 0, -1}},
        {"-bmc with capital letters", {"-bmc", "N"}, kNoneSelected, -1, kNoneSelected},
        {"an unknown option", {"-x"}, kStandardAvailable, -1, kStandardAvailable},
        {"a bare word", {"report.txt"}, kStandardAvailable, -1, kStandardAvailable},
        {"a word after the letters",
         {"-bmc", "n", "u"},
         kStandardAvailable,
         -1,
         {0, 1, 0, 0, -1, 0, 0, 0, -1}},
    };
    for (const ArgumentCase& c : cases) {
        // Names the failing case in the assertion output, since all cases run inside this one
        // test.
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so flags set by an earlier case never carry into the next.
        ReportOptions options = presetOptions(c.preset);
        std::vector<char*> argv = {const_cast<char*>("corvane-report")};
        for (const char* argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument));
        }
        // argc is the vector's size, the program name included, which is why the log shows it as
        // argv[0].
        EXPECT_EQ(check_ArgumentAnalysis(&options, static_cast<int32_t>(argv.size()), argv.data()), c.result);
        EXPECT_EQ(flagsOf(options), c.flags);
        // Whatever the result, the analysis must not have written into the caller's area.
        EXPECT_EQ(std::string(options.area, sizeof options.area), std::string(sizeof options.area, 'A'));
    }
    // Every argument is logged, the program name included.
    const std::string log = logText();
    EXPECT_NE(log.find("argv[0]:corvane-report"), std::string::npos);
    EXPECT_NE(log.find("argv[2]:nq"), std::string::npos);
}

TEST_F(ReportArgumentTest, OptionLettersStopAtTheFirstRefusedOne)
{
    // Only control (index 5) is unavailable here; all other sections start available and
    // unselected.
    ReportOptions options = presetOptions({0, 0, 0, 0, 0, -1, 0, 0, 0});
    // Letters are handled left to right: a selects alert, then c is refused and the call returns
    // -1 without going on to e, m, n, s, t, u or x.
    EXPECT_EQ(check_OptionArg(&options, "acemnstux"), -1);  // c is not available
    EXPECT_EQ(flagsOf(options), (std::array<int32_t, 9>{0, 0, 1, 0, 0, -1, 0, 0, 0}));

    options = presetOptions(kNoneSelected);
    // The same nine letters in reverse order, with none unavailable, select every section; the
    // order of the letters does not matter.
    EXPECT_EQ(check_OptionArg(&options, "xutsnmeca"), 0);
    EXPECT_EQ(flagsOf(options), (std::array<int32_t, 9>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // An empty letter string is accepted and changes nothing, while a null string or a null record
    // is refused.
    EXPECT_EQ(check_OptionArg(&options, ""), 0);
    EXPECT_EQ(check_OptionArg(&options, nullptr), -1);
    EXPECT_EQ(check_OptionArg(nullptr, "n"), -1);
}

// Which sections each profile family has: ECO where the Node Manager is
// found (and always on the Pesca family), control everywhere but on the
// Pesca family, extended functionality only there, the battery controller
// where one answers (the simulated one is on the standard profiles only).
TEST_F(ReportArgumentTest, SupportDataPerProfile)
{
    // Expected flags after check_SupportData for the four sections it decides, and its return
    // value.
    struct Case {
        const char* profile;
        int32_t eco, control, extended, battery;
        int32_t result;
    };
    // In this table the result is -1 exactly where the battery flag is -1 (dyad, brevon, pesca);
    // standard2 differs from standard only in having no ECO.
    const Case cases[] = {
        {"standard", 0, 0, -1, 0, 0}, {"standard2", -1, 0, -1, 0, 0}, {"dyad", -1, 0, -1, -1, -1},
        {"brevon", 0, 0, -1, -1, -1}, {"pesca", 0, -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // The core state of the previous profile is cleared before the next simulated BMC is
        // started and identified.
        corvane::resetCoreState();
        ASSERT_NO_FATAL_FAILURE(start(c.profile));
        // The other flags stay as they were.
        ReportOptions options = presetOptions({1, 0, 1, 0, 1, 1, 1, 1, 1});
        EXPECT_EQ(check_SupportData(&options), c.result);
        EXPECT_EQ(flagsOf(options),
                  (std::array<int32_t, 9>{1, 0, 1, 0, c.eco, c.control, 1, c.battery, c.extended}));
    }
    // A standard server without a Node Manager has no ECO.
    corvane::resetCoreState();
    sim::Options options;
    // Only the Node Manager is switched off; the other simulator options keep their defaults.
    options.nodeManager = false;
    ASSERT_NO_FATAL_FAILURE(createBmc(options));
    ASSERT_GT(initializeCorvane(0), 0);
    ReportOptions noNodeManager{};
    // The return value is not checked here; only the ECO flag matters in this case.
    check_SupportData(&noNodeManager);
    EXPECT_EQ(noNodeManager.eco, -1);
}

class ReportOutputTest : public ReportFixture {};

TEST_F(ReportOutputTest, ReportFileIsReadableByItsOwnerOnly)
{
    // With umask 022 a plain fopen would give 0666 & ~022 = 0644, so a 0600 result shows that
    // file_open itself restricts the mode.
    const mode_t previous = ::umask(022);
    FILE* file = nullptr;
    const fs::path created = dir_ / "created.txt";
    // file_open returns 0 and fills the handle on success.
    ASSERT_EQ(file_open(&file, created.c_str(), "w"), 0);
    put_Data("one line\n", file);
    file_close(file);
    struct stat st {};
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    // Masking with 0777 keeps just the permission bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(created), "one line\n");

    // An existing file written again is made private and replaced.
    const fs::path existing = dir_ / "existing.txt";
    // The old text is longer than the new one, so reading back exactly "new\n" proves the file was
    // truncated, and the 0644 mode set next proves the mode is changed, not merely kept.
    std::ofstream(existing) << "old text that is longer\n";
    ::chmod(existing.c_str(), 0644);
    ASSERT_EQ(file_open(&file, existing.c_str(), "w"), 0);
    put_Data("new\n", file);
    file_close(file);
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(existing), "new\n");

    // Appending keeps the text.
    ASSERT_EQ(file_open(&file, existing.c_str(), "a"), 0);
    put_Data("more\n", file);
    file_close(file);
    EXPECT_EQ(readText(existing), "new\nmore\n");
    ::umask(previous);
    // Closing a null handle must be accepted without effect.
    file_close(nullptr);
}

TEST_F(ReportOutputTest, RefusedOpensAreLogged)
{
    FILE* file = nullptr;
    const fs::path missing = dir_ / "no-such-folder" / "report.txt";
    // A path in a folder that does not exist is refused; the handle stays null and the log names
    // errno 2 (ENOENT), the path and the mode.
    EXPECT_EQ(file_open(&file, missing.c_str(), "w"), -1);
    EXPECT_EQ(file, nullptr);
    EXPECT_NE(logText().find("fopen error(errno:2)(filename:" + missing.string() + ")(type:w)."),
              std::string::npos);

    // Modes that are empty, unknown, or mix writing with reading are refused with errno 22
    // (EINVAL) in the log.
    for (const char* mode : {"", "q", "wr", "rx"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(file_open(&file, (dir_ / "x.txt").c_str(), mode), -1);
        EXPECT_NE(logText().find("fopen error(errno:22)(filename:" + (dir_ / "x.txt").string() +
                                 ")(type:" + mode + ")."),
                  std::string::npos);
    }
    // None of the refused modes may have created the file.
    EXPECT_FALSE(fs::exists(dir_ / "x.txt"));
    // A null handle pointer and a null file name are each refused with -1.
    EXPECT_EQ(file_open(nullptr, (dir_ / "x.txt").c_str(), "w"), -1);
    EXPECT_EQ(file_open(&file, nullptr, "w"), -1);
}

TEST_F(ReportOutputTest, TextGoesToTheStandardOutputVerbatim)
{
    testing::internal::CaptureStdout();
    // A null file sends the text to standard output, and the percent signs arrive unchanged, so
    // the text is not used as a format string.
    put_Data("100% of %s and %d\n", nullptr);
    // A null text writes nothing.
    put_Data(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% of %s and %d\n");
}

class ReportSectionTest : public ReportFixture {};

// Banner of 69 characters, header, value lines padded to 45 characters,
// a 45-character label without padding, and the closing empty line.
TEST_F(ReportSectionTest, LineFormAndBanner)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // report() opens the report file with mode "w" when it is not open; reportText closes it, so
    // each section printed after a reportText call starts a new file.
    ASSERT_EQ(get_bmcOutputDataBattery(report()), 0);
    // Labels are padded with spaces to 45 characters and followed directly by ':' and the value;
    // the banner is 69 characters plus its newline.
    EXPECT_EQ(reportText(), "***************** Battery Controller Configuration ******************\n"
                            "[Battery Controller Configuration]\n"
                            "Shutdown at power lost                       :Enable\n"
                            "Shutdown delay time (seconds)                :30\n"
                            "Battery turn off delay time (seconds)        :300\n"
                            "Boot after power recovery                    :Disable\n"
                            "Boot timeout after DC-ON (seconds)           :600\n"
                            "\n");

    ASSERT_EQ(get_bmcOutputDataUser(report()), 0);
    const std::string user = reportText();
    // 70 characters: the 69-character banner and its newline.
    EXPECT_EQ(user.substr(0, 70), "******************************* User ********************************\n");
    // This label is exactly 45 characters long, so no padding is added before the colon.
    EXPECT_NE(user.find("\nTimeout of Domain Controller Server (seconds):120\n"), std::string::npos);
}

TEST_F(ReportSectionTest, SectionThatCannotBeReadPrintsTheFailureAndTheNextGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // Section 2 holds the network document; text that is not JSON makes the network section fail.
    bmc_->setDocument(2, "{ this is no document");
    FILE* file = report();
    EXPECT_EQ(get_bmcOutputDataNetwork(file), REPORT_SECTION_FAILED);
    // A failed section does not stop the next one from printing into the same file.
    EXPECT_EQ(get_bmcOutputDataBattery(file), 0);
    const std::string text = reportText();
    // 103 characters: the 70-character banner line, the 32-character failure line and the closing
    // empty line.
    EXPECT_EQ(text.substr(0, 103), "****************************** Network ******************************\n"
                                   "Get BMC information was failed.\n"
                                   "\n");
    EXPECT_NE(text.find("[Battery Controller Configuration]\n"), std::string::npos);
    // A failed section prints no section header, only the banner and the failure line.
    EXPECT_EQ(text.find("[Network]"), std::string::npos);
    EXPECT_NE(logText().find("get_bmcOutputDataNetwork"), std::string::npos);
    EXPECT_NE(logText().find(": Network error."), std::string::npos);

    // Each section's own message.
    struct Case {
        // Breaks the simulated BMC so that the paired section fails.
        std::function<void()> breakIt;
        int32_t (*print)(FILE*);
        const char* message;
    };
    const Case cases[] = {
        {[&] { bmc_->setDocument(1, "[]"); }, get_bmcOutputDataUser, ": User error."},
        {[&] {
             bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& module) {
                 module.ext<sim::NodeManagerState>().meHealth = 0x02;  // the Node Manager is not usable
             });
         },
         get_bmcOutputDataEco, ": Eco error."},
        {[&] {
             // A fault that answers with completion code 0xCE; the test expects it to make the
             // battery section fail.
             bmc_->addFault({0x3E, 0xAC, std::nullopt, std::nullopt, sim::Fault::Action::CompletionCode, 0xCE,
                             0, 0, -1});
         },
         get_bmcOutputDataBattery, ": Battery error."},
    };
    ASSERT_EQ(get_SdrInfo(), 0);
    // The BMC is not reset between cases, so each break stays in place for the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.breakIt();
        EXPECT_EQ(c.print(report()), REPORT_SECTION_FAILED);
        // reportText closes the file and the next report() reopens it with "w", so each case
        // checks only its own section's text.
        EXPECT_NE(reportText().find("\nGet BMC information was failed.\n\n"), std::string::npos);
        EXPECT_NE(logText().find(c.message), std::string::npos);
    }
}

TEST_F(ReportSectionTest, SystemInformationLeavesOutWhatItCannotRead)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // FakeHost now returns no value for the product name; the section still prints the lines it
    // can read but returns REPORT_SECTION_FAILED.
    host_.fields.erase("product_name");
    EXPECT_EQ(get_bmcOutputDataSystemInfo(report()), REPORT_SECTION_FAILED);
    // The date line depends on the fixture having set TZ to UTC before the section is printed.
    EXPECT_EQ(reportText(), "Date                                         :2026/01/01 00:00:00\n"
                            "Serial Number                                :CVT0012345\n"
                            "BMCFW Revision                               :02.15\n"
                            "\n");
    EXPECT_NE(logText().find("getProductName() error.."), std::string::npos);

    host_.fields.erase("product_serial");
    // The simulated BMC now leaves this request unanswered, and the firmware revision line
    // disappears along with the serial number.
    bmc_->addFault({0x06, 0x01, std::nullopt, std::nullopt, sim::Fault::Action::NoAnswer, 0, 0, 0, -1});
    EXPECT_EQ(get_bmcOutputDataSystemInfo(report()), REPORT_SECTION_FAILED);
    // With nothing left but the date, the section is that line and the closing empty line.
    EXPECT_EQ(reportText(), "Date                                         :2026/01/01 00:00:00\n\n");
    EXPECT_NE(logText().find("getSerialNumber() error."), std::string::npos);
    EXPECT_NE(logText().find("getBmcFwRevision() error."), std::string::npos);
}

// The Pesca family's standby network is read as well; when it cannot be,
// its part says so and the service part still follows.
TEST_F(ReportSectionTest, StandbyNetworkThatCannotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    // Section 81 holds the Pesca family's standby network; only that document is broken, the
    // master network stays readable.
    bmc_->setDocument(81, "not a document");
    EXPECT_EQ(get_bmcOutputDataNetwork(report()), REPORT_SECTION_FAILED);
    const std::string text = reportText();
    // The standby part prints its header and the failure line, and the service part follows
    // directly after it.
    EXPECT_NE(text.find("Access Limitation IP Address                 :\n"
                        "\n[Network(Standby)]\n"
                        "Get BMC information was failed.\n"
                        "[Service(Master)]\n"),
              std::string::npos);
    EXPECT_NE(logText().find("Network(Standby) error."), std::string::npos);
    // The network transfers go to the LAN again.
    EXPECT_EQ(getNetworkKind(), CORVANE_NETWORK_LAN);
}

// A connection type the BMC lists itself is named from its own list.
TEST_F(ReportSectionTest, ConnectionTypeFromTheBmcsList)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // A copy of the network document, edited below and written back whole.
    const std::string document = bmc_->document(2);
    // The BMC offers AUTO, 1GFULL and 100MFULL and is set to 100MFULL: the
    // second entry of its list, where the page's own list has 100 Mbps half.
    json_object* root = json_tokener_parse(document.c_str());
    ASSERT_NE(root, nullptr);
    json_object* network = nullptr;
    json_object* config = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(root, "NETWORKCONFIG", &config));
    ASSERT_TRUE(json_object_object_get_ex(config, "NETWORK", &network));
    // Objects added with json_object_object_add or json_object_array_add belong to their parent
    // afterwards, so the single json_object_put of root frees them all.
    json_object* support = json_object_new_object();
    json_object* types = json_object_new_array();
    for (const char* type : {"AUTO", "1GFULL", "100MFULL"}) {
        json_object* entry = json_object_new_object();
        json_object_object_add(entry, "CONTYPE", json_object_new_string(type));
        json_object_array_add(types, entry);
    }
    json_object_object_add(support, "MANAGEMENTLANCONTYPE", types);
    json_object_object_add(network, "SUPPORTCONFIG", support);
    json_object* basic = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(network, "BASIC", &basic));
    // The current setting is 100MFULL, the third entry of the BMC's list.
    json_object_object_add(basic, "CONTYPE", json_object_new_string("100MFULL"));
    json_object_object_add(network, "LANTYPE", json_tokener_parse(R"({ "SHAREDLAN": false })"));
    // The text from json_object_to_json_string belongs to root, so root is released only after the
    // text has been passed to setDocument.
    bmc_->setDocument(2, json_object_to_json_string(root));
    json_object_put(root);

    ASSERT_EQ(get_bmcOutputDataNetwork(report()), 0);
    // The expected name shows that the BMC's own list is used: the page's own list would have
    // given 100 Mbps half.
    EXPECT_NE(reportText().find("\nConnection Type                              :100Mbps Full\n"),
              std::string::npos);
}

// ECO: an absent policy shows "Disable" without values; a safe power
// capping policy the server does not use shows "Disable"; without boot-time
// support the boot lines are left out.
TEST_F(ReportSectionTest, EcoPoliciesAbsentOrNotUsed)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // The SDR information is read before the ECO section is printed.
    ASSERT_EQ(get_SdrInfo(), 0);
    bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& module) {
        auto& nm = module.ext<sim::NodeManagerState>();
        // According to the expected text, policy 1 is the aggressive mode, 2 the non-aggressive
        // mode and 4 safe power capping.
        nm.policies[1].enabled = true;
        nm.policies[1].actions = 0x03;  // alert and shut down
        // Without policy 2 the non-aggressive mode shows "Disable" and its two value lines are
        // left empty.
        nm.policies.erase(2);
        nm.policies[4].enabled = true;
        // Policy 4 is enabled, yet this reference byte makes safe power capping show "Disable".
        nm.referenceData[14] = 0x01;  // safe power capping not used
        // Without boot-time support no boot lines follow the safe power capping line.
        nm.bootTimeSupported = false;
    });
    ASSERT_EQ(get_bmcOutputDataEco(report()), 0);
    EXPECT_EQ(reportText(), "******************************** ECO ********************************\n"
                            "[ECO]\n"
                            "Aggressive Mode                              :Enable\n"
                            "Power Threshold(Pa) (watts)                  :400\n"
                            "Correction time limit(Pa) (seconds)          :10\n"
                            "Shutdown System                              :Enable\n"
                            "Non-Aggressive Mode                          :Disable\n"
                            "Power Threshold(Pn) (watts)                  :\n"
                            "Correction time limit(Pn) (seconds)          :\n"
                            "Safe Power Capping                           :Disable\n"
                            "\n");
}

}  // namespace
}  // namespace reporttest

namespace reporttest {
namespace {

// Helpers that fill an AlertPolicyTable by hand, so the sensor table can be printed without
// reading it from the BMC.
class ReportAlertTest : public ReportFixture {
protected:
    // Every state of every table "no entry", as an initialising read leaves
    // the items the BMC lists nothing for.
    static void noEntries(AlertPolicyTable& table, int items)
    {
        // Goes over every table, each of the first items items, and every level.
        for (int t = 0; t < ALERT_TABLES; ++t) {
            for (int i = 0; i < items; ++i) {
                for (int level = 0; level < ALERT_LEVELS; ++level) {
                    table.items.items[t][i].levelState[level] = ALERT_STATE_NO_ENTRY;
                }
            }
        }
    }
    // States are given in level order error, warning, information, matching the printed rows.
    static void setStates(AlertPolicyTable& table, int t, int item, std::array<int32_t, 3> states)
    {
        for (int level = 0; level < ALERT_LEVELS; ++level) {
            table.items.items[t][item].levelState[level] = states[level];
        }
    }
};

// The cells of the sensor alert table: "Not-Support" for a level the item
// does not offer, "Disable" for a level not sent, "Enable" for one sent (in
// mail mode padded to 11 characters); items without an entry on the BMC
// are left out; the names padded to the platform's longest.
TEST_F(ReportAlertTest, SensorTableCellsAndLevels)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    auto table = std::make_unique<AlertPolicyTable>();
    // The two inits run first, and noEntries after them, so the states written by the helpers are
    // the ones the output sees.
    init_compPolicyAlert(&table->items, &table->blocks);
    init_compAlertSensorItem(&table->items, ALERT_ITEMS_STANDARD);
    noEntries(*table, ALERT_ITEMS_STANDARD);
    // Temperature(Monitoring Threshold): every level offered.
    setStates(*table, 0, 0, {ALERT_STATE_SENT, ALERT_STATE_NOT_SENT, ALERT_STATE_SENT});
    setStates(*table, 1, 0, {ALERT_STATE_NOT_SENT, ALERT_STATE_NOT_SENT, ALERT_STATE_NOT_SENT});
    setStates(*table, 2, 0, {ALERT_STATE_SENT, ALERT_STATE_SENT, ALERT_STATE_SENT});
    setStates(*table, 3, 0, {ALERT_STATE_NOT_SENT, ALERT_STATE_SENT, ALERT_STATE_SENT});
    // Mezzanine Card Voltage(Monitoring Abnormal State): no warning level.
    for (int t = 0; t < ALERT_TABLES; ++t) {
        // Item 10 offers no warning level, so its warning cells print "Not-Support" although their
        // state is SENT, while its NOT_SENT information cells print "Disable".
        setStates(*table, t, 10, {ALERT_STATE_SENT, ALERT_STATE_SENT, ALERT_STATE_NOT_SENT});
    }
    // The first value of table 0 is its alert level; ALERT_POLICY_INFO prints
    // "Error/Warning/Information".
    table->blocks.values[0] = ALERT_POLICY_INFO;
    // The SNMP level sits at the start of table 3's block; the index treats each table's block as
    // one level value followed by ALERT_LEVELS values for each item.
    table->blocks.values[ALERT_TABLE_SNMP * (1 + ALERT_LEVELS * ALERT_ITEMS_STANDARD)] =
        ALERT_POLICY_INDIVIDUAL;

    // Mode 1 prints the mail part with its three columns and mode 0 the SNMP part; both go into
    // the same open file.
    output_sensor_data(table.get(), report(), 1);
    output_sensor_data(table.get(), report(), 0);
    // 49 is the length of the Mezzanine item's name and 33 that of the temperature item's, so 16
    // spaces align the level column.
    const std::string pad(49 - 33, ' ');  // the longest name is the Mezzanine one
    EXPECT_EQ(reportText(),
              "Mail Alert Level                             :Error/Warning/Information\n" +
                  std::string(75, ' ') +
                  "To1          To2          To3\n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Error       (Mail Alert):Enable     , Disable    , Enable     \n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Warning     (Mail Alert):Disable    , Disable    , Enable     \n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Information (Mail Alert):Enable     , Disable    , Enable     \n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Error       (Mail Alert):Enable     , "
                  "Enable     , Enable     \n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Warning     (Mail Alert):Not-Support, "
                  "Not-Support, Not-Support\n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Information (Mail Alert):Disable    , "
                  "Disable    , Disable    \n"
                  "SNMP Alert Level                             :Separate setting\n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Error       (SNMP Alert):Disable\n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Warning     (SNMP Alert):Enable\n"
                  "Temperature(Monitoring Threshold)" +
                  pad +
                  " Information (SNMP Alert):Enable\n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Error       (SNMP Alert):Enable\n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Warning     (SNMP Alert):Not-Support\n"
                  "Mezzanine Card Voltage(Monitoring Abnormal State) Information (SNMP Alert):Disable\n");

    // ALERT_POLICY_CRITICAL prints just "Error" and ALERT_POLICY_NONCRITICAL "Error/Warning".
    table->blocks.values[0] = ALERT_POLICY_CRITICAL;
    table->blocks.values[ALERT_TABLE_SNMP * (1 + ALERT_LEVELS * ALERT_ITEMS_STANDARD)] =
        ALERT_POLICY_NONCRITICAL;
    output_sensor_data(table.get(), report(), 1);
    output_sensor_data(table.get(), report(), 0);
    const std::string levels = reportText();
    EXPECT_NE(levels.find("Mail Alert Level                             :Error\n"), std::string::npos);
    EXPECT_NE(levels.find("SNMP Alert Level                             :Error/Warning\n"),
              std::string::npos);
    // A null table prints nothing at all.
    output_sensor_data(nullptr, report(), 1);
    EXPECT_EQ(reportText(), "");
}

// An item the BMC lists no entry for is not in the alert section's tables;
// the Pesca family has the SNMP part only, under its own names.
TEST_F(ReportAlertTest, ItemsTheBmcDoesNotListAreLeftOut)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    std::string document = bmc_->document(3);
    // The SNMP entry of FAN(Speed) (sensor type 04, reading type 01).
    const size_t at = document.find("\"04_01_");
    ASSERT_NE(at, std::string::npos);
    // Seven characters are replaced by seven, so the rest of the document keeps its place and only
    // this entry stops matching its item.
    document.replace(at, 7, "\"99_99_");
    bmc_->setDocument(3, document);
    ASSERT_EQ(get_bmcOutputDataAlert(report()), 0);
    const std::string text = reportText();
    EXPECT_EQ(text.find("FAN(Speed)"), std::string::npos);
    // The Pesca family prints no mail part and no Mezzanine item.
    EXPECT_EQ(text.find("[Mail Alert]"), std::string::npos);
    EXPECT_EQ(text.find("Mezzanine"), std::string::npos);
    EXPECT_NE(
        text.find("******************************* Alert *******************************\n[SNMP Alert]\n"),
        std::string::npos);
    EXPECT_NE(text.find("\nVoltage(Monitoring Threshold)             Error       (SNMP Alert):Enable\n"),
              std::string::npos);
}

TEST_F(ReportAlertTest, AlertSectionThatCannotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // The alert document keeps its top key but has none of the settings inside it, which makes the
    // section fail.
    bmc_->setDocument(3, "{ \"ALERTCONFIG\" : { } }");
    EXPECT_EQ(get_bmcOutputDataAlert(report()), REPORT_SECTION_FAILED);
    EXPECT_EQ(reportText(), "******************************* Alert *******************************\n"
                            "Get BMC information was failed.\n"
                            "\n");
    EXPECT_NE(logText().find("Alert error."), std::string::npos);
}

}  // namespace
}  // namespace reporttest

namespace reporttest {
namespace {

class ReportSettingsTest : public ReportFixture {};

// Without a power-restore delay setting on the BMC (its answer too short to
// say so) the random delay line is left out; the delay itself stays.
TEST_F(ReportSettingsTest, MiscellaneousWithoutADelaySetting)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    // The answer to this request is cut short, which leaves the BMC without a power-restore delay
    // setting as far as the report can tell.
    bmc_->addFault({0x3E, 0x02, std::nullopt, std::nullopt, sim::Fault::Action::ShortResponse, 0, 6, 0, -1});
    ASSERT_EQ(get_bmcOutputDataMisc(report()), 0);
    // The random delay line is gone but "Delay Time" is still printed.
    EXPECT_EQ(reportText(), "*************************** Miscellaneous ***************************\n"
                            "[Miscellaneous]\n"
                            "Behavior when SEL repository is full         :Stop logging SEL\n"
                            "AC-Link                                      :Last State\n"
                            "Delay Time (seconds)                         :45\n"
                            "Platfrom Event Filter                        :Enable\n"
                            "Orvis Management                             :Enable\n"
                            "Redirection                                  :Disable\n"
                            "\n");
}

// The extended functionality is reported as the server takes it at its next
// start (what the settings hold), not as it runs now.
TEST_F(ReportSettingsTest, ExtendedFunctionalityOfTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    // One settings block with eight %d fields, filled once with zeros and once with ones.
    const char* slot =
        R"({ "SPAREMEMORYCONFIGMODE" : %d , "SPAREPCIECONFIGMODE" : %d , "BATTERYBACKUPUNITONPCI" : %d ,
        "MASTERCLKSELLECTION" : %d , "FAILINGUNITREMOVALMODE" : %d , "DEGRADEDSERVERBOOTPOLICY" : %d ,
        "FRB2MONITORING" : %d , "PERIODICDIAGNOSIS" : %d })";
    char current[512];
    char next[512];
    std::snprintf(current, sizeof current, slot, 0, 0, 0, 0, 0, 0, 0, 0);
    std::snprintf(next, sizeof next, slot, 1, 1, 1, 1, 1, 1, 1, 1);
    // The default block repeats the current one, so only the next-start block holds ones; every
    // printed value comes from it.
    bmc_->setDocument(80, std::string("{ \"EXTENDEDCONFIG_CURRENT\" : ") + current +
                              " , \"EXTENDEDCONFIG_NEXT\" : " + next +
                              " , \"EXTENDEDCONFIG_DEFAULT\" : " + current + " }");
    ASSERT_EQ(get_bmcOutputDataExtendFunc(report()), 0);
    EXPECT_EQ(reportText(), "********************** Extended Functionality ***********************\n"
                            "[Extended Functionality]\n"
                            "BBU on PCI Slot                              :Installed\n"
                            "Degraded Server Boot Policy                  :Boot\n"
                            "Failing Unit Removal                         :Enable\n"
                            "FRB2 Monitoring                              :Enable\n"
                            "Periodic Diagnosis                           :Enable\n"
                            "Master Clock Module                          :Clock2\n"
                            "Spare Memory Configuration Mode              :Dynamic\n"
                            "Spare PCIe Configuration Mode                :Dynamic\n"
                            "\n");
}

// A media port the record cannot show leaves the ports derived from it empty
// rather than made up.
TEST_F(ReportSettingsTest, MediaPortsDerivedFromTheCdDvdPort)
{
    ASSERT_NO_FATAL_FAILURE(start("standard"));
    std::string document = bmc_->document(4);
    // The first "5120" in the system operation document (section 4) is taken as the unencrypted
    // CD/DVD port; 512000 is a value the record cannot show.
    const size_t at = document.find("5120");
    ASSERT_NE(at, std::string::npos);
    document.replace(at, 4, "512000");
    bmc_->setDocument(4, document);
    ASSERT_EQ(get_bmcOutputDataSystemOperate(report()), 0);
    const std::string text = reportText();
    // The USB memory and FD ports without encryption follow from the CD/DVD port and are left
    // empty, while the encrypted ports keep their own values.
    EXPECT_NE(text.find("Remote CD/DVD Port(No Encryption)            :\n"
                        "Remote USB Memory Port(No Encryption)        :\n"
                        "Remote FD Port(No Encryption)                :\n"
                        "Remote CD/DVD Port(Encryption)               :5124\n"
                        "Remote USB Memory Port(Encryption)           :5126\n"
                        "Remote FD Port(Encryption)                   :5127\n"),
              std::string::npos)
        << text;
}

TEST_F(ReportSettingsTest, SettingsSectionsThatCannotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(start("pesca"));
    struct Case {
        uint8_t section;
        int32_t (*print)(FILE*);
        const char* title;
        const char* message;
    };
    // On the Pesca family section 0 is read by Miscellaneous, 4 by System Operation, 80 by
    // Extended Functionality and 82 by ECO.
    const Case cases[] = {
        {0, get_bmcOutputDataMisc, "Miscellaneous", ": Miscellaneous error."},
        {4, get_bmcOutputDataSystemOperate, "System Operation", ": System Operation error."},
        {80, get_bmcOutputDataExtendFunc, "Extended Functionality", ": Extended Functionality error."},
        {82, get_bmcOutputDataEco, "ECO", ": Eco error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // An empty object parses but holds none of the keys the section reads.
        bmc_->setDocument(c.section, "{ }");
        EXPECT_EQ(c.print(report()), REPORT_SECTION_FAILED);
        const std::string text = reportText();
        // The title in the banner has a space before it and a space and '*' after it.
        EXPECT_NE(text.find(std::string(" ") + c.title + " *"), std::string::npos);
        // The failure line comes straight after the banner, with no section header in between.
        EXPECT_NE(text.find("*\nGet BMC information was failed.\n\n"), std::string::npos);
        EXPECT_NE(logText().find(c.message), std::string::npos);
    }
    // The boot device query refused.
    bmc_->addFault(
        {0x00, 0x09, std::nullopt, std::nullopt, sim::Fault::Action::CompletionCode, 0xC1, 0, 0, -1});
    // A refused boot device query makes the control section fail as well.
    EXPECT_EQ(get_bmcOutputDataControl(report()), REPORT_SECTION_FAILED);
    EXPECT_NE(logText().find(": Control error."), std::string::npos);
}

}  // namespace
}  // namespace reporttest
