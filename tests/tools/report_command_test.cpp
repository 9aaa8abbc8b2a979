// corvane-report as an administrator runs it, against the simulated BMC
// daemon: the whole report to a private file or to the standard output,
// help and version, wrong options, no BMC, and a section that fails.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "host/process.h"
#include "support.h"

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The exit status and both outputs of one run, read back from files the shell redirected into.
struct CommandRun {
    int status;
    std::string out;     // standard output
    std::string errors;  // standard error
};

// The simulated BMC daemon on a socket in `folder`, stopped with the object.
class Daemon {
public:
    // The readiness pipe carries the child's standard output to this process. If the pipe cannot
    // be made, nothing starts and ready() stays false.
    Daemon(const std::string& folder, std::vector<std::string> options)
    {
        socket_ = folder + "/bmcsim.sock";
        // The transfers are ready at once: the command waits for real.
        std::vector<std::string> args = {CORVANE_BMCSIM_PATH, "--socket", socket_, "--prepare-polls", "0",
                                         "--apply-polls",     "0"};
        args.insert(args.end(), options.begin(), options.end());
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // The pointers refer into args, which stays alive in the child until execv replaces
            // it.
            std::vector<char*> argv;
            for (auto& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::dup2(ready[1], STDOUT_FILENO);
            ::close(ready[0]);
            ::close(ready[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ready[1]);
        // A real process: its readiness line, at most 10 s.
        pollfd fd{ready[0], POLLIN, 0};
        // Each poll waits up to 10000 ms. The loop stops on the readiness text, a timeout, a poll
        // error, or end of file.
        while (said_.find("listening on") == std::string::npos && ::poll(&fd, 1, 10000) > 0) {
            char buffer[256];
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            said_.append(buffer, static_cast<size_t>(got));
        }
        // The read end stays open for the daemon's life, so later writes to its stdout still find
        // a reader.
        output_ = ready[0];
    }
    // SIGTERM, then waitpid, so the child is reaped before the socket folder goes away.
    ~Daemon()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    // Copying would make two objects kill the same process and close the same descriptor.
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    bool ready() const { return said_.find("listening on") != std::string::npos; }
    std::string endpoint() const { return "unix:" + socket_; }

private:
    std::string socket_;
    std::string said_;
    pid_t pid_ = -1;
    int output_ = -1;
};

class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        // The host's model and serial number, and a registry store whose
        // installation folder takes the core log.
        writeFile(dir_ / "dmi/product_name", "Corvane Test Server R120\n");
        writeFile(dir_ / "dmi/product_serial", "CVT0012345\n");
        std::filesystem::create_directories(dir_ / "logs");
        // Registry text, read by the tool through CORVANE_REGISTRY, whose PathName is the test
        // folder, so the core log lands in dir_/logs.
        writeFile(dir_ / "registry", "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"" + dir_.path() + "\"\n");
    }

    // Used under ASSERT_NO_FATAL_FAILURE, so a daemon that never printed its readiness line stops
    // the test.
    void startDaemon(std::vector<std::string> options)
    {
        daemon_ = std::make_unique<Daemon>(dir_.path(), std::move(options));
        ASSERT_TRUE(daemon_->ready()) << "the simulated BMC did not start";
    }

    // Runs the command with the environment pointing at the daemon.
    CommandRun run(const std::vector<std::string>& args, const std::string& endpoint = {})
    {
        // With no endpoint given, the daemon must have been started, because daemon_ is
        // dereferenced; tests that start none pass their own endpoint.
        ScopedEnv ipmi("CORVANE_IPMI_ENDPOINT", endpoint.empty() ? daemon_->endpoint() : endpoint);
        ScopedEnv registry("CORVANE_REGISTRY", dir_ / "registry");
        ScopedEnv dmi("CORVANE_DMI_DIR", dir_ / "dmi");
        ScopedEnv out("CORVANE_TEST_OUT", dir_ / "stdout");
        ScopedEnv err("CORVANE_TEST_ERR", dir_ / "stderr");
        // The same sh -c wrapper as the archive tests, here with both output streams sent to files
        // named in the environment.
        std::vector<std::string> argv{"/bin/sh", "-c",
                                      "exec \"$0\" \"$@\" >\"$CORVANE_TEST_OUT\" 2>\"$CORVANE_TEST_ERR\"",
                                      CORVANE_REPORT_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const host::ProcessResult result = host::runProcess(argv, dir_.path(), 60000);
        EXPECT_TRUE(result.started);
        // Each run's redirection truncates the two files, so they hold only this run's output.
        return {result.exitStatus, readFile(dir_ / "stdout"), readFile(dir_ / "stderr")};
    }

    // The expected report of a profile, its date line left to the caller.
    static std::string expected(const std::string& profile)
    {
        return readFile(std::string(CORVANE_REPORT_EXPECTED_DIR) + "/" + profile + ".txt");
    }
    // The report with its date line (the real clock's) made that of the
    // expected texts.
    static std::string withFixedDate(const std::string& report)
    {
        // The pattern is "Date", exactly 41 spaces, a colon, then a date and time. Without the
        // multiline flag, ^ matches only at the start of the text, so only a report that opens
        // with that line is changed.
        static const std::regex date("^Date {41}:\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\n");
        return std::regex_replace(report, date,
                                  "Date                                         :2026/01/01 00:00:00\n",
                                  std::regex_constants::format_first_only);
    }

    TempDir dir_;
    std::unique_ptr<Daemon> daemon_;
};

TEST_F(ReportCommandTest, WholeReportToAPrivateFileAndToTheStandardOutput)
{
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "standard"}));
    const std::string file = dir_ / "report.txt";
    const CommandRun toFile = run({"-o", file});
    EXPECT_EQ(toFile.status, 0) << toFile.errors;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.errors, "");
    struct stat st {};
    // stat follows the path to the file the tool created.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The report file is private to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string report = readFile(file);
    EXPECT_EQ(withFixedDate(report), expected("standard"));

    // With no -o, the same report goes to standard output.
    const CommandRun toStdout = run({});
    EXPECT_EQ(toStdout.status, 0) << toStdout.errors;
    EXPECT_EQ(withFixedDate(toStdout.out), expected("standard"));
    // The core log went to the installation folder's logs.
    EXPECT_NE(readFile(dir_ / "logs/BMC_Access.txt").find("argv[0]:"), std::string::npos);
}

TEST_F(ReportCommandTest, SelectedSectionsOnly)
{
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "pesca"}));
    // Repeated -bmc options select both the x and the e sections; all other sections must be
    // absent.
    const CommandRun result = run({"-bmc", "x", "-bmc", "e"});
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string report = result.out;
    EXPECT_NE(report.find("BMCFW Revision"), std::string::npos);
    EXPECT_NE(report.find("******************************** ECO ********************************\n"),
              std::string::npos);
    EXPECT_NE(report.find("[Extended Functionality]\n"), std::string::npos);
    for (const char* absent :
         {"[Network", "[User Account]", "[SNMP Alert]", "[Miscellaneous]", "[System Operation]"}) {
        EXPECT_EQ(report.find(absent), std::string::npos) << absent;
    }
}

TEST_F(ReportCommandTest, HelpAndVersion)
{
    // Neither needs a BMC.
    const std::string nowhere = "unix:" + (dir_ / "no-bmc.sock");
    // With both flags, the first one given wins: here usage, and below the version line alone,
    // since version.out must equal it exactly.
    const CommandRun help = run({"-h", "-v"}, nowhere);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: corvane-report [-o FILE] [-bmc LETTERS] [-h] [-v]"), std::string::npos);
    const CommandRun version = run({"-v", "-h"}, nowhere);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvane-report " CORVANE_VERSION_TEXT "\n");
}

TEST_F(ReportCommandTest, WrongOptionsAndNoBmc)
{
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "standard2"}));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 for argument errors and 1 for a file that cannot be written. In the -o -bmc case,
    // -bmc is not taken as a file name. The standard2 profile offers neither the ECO nor the
    // extended section.
    const std::vector<Case> cases = {
        {{"-x"}, 2, "corvane-report: unknown argument \"-x\" (see corvane-report -h)\n"},
        {{"-bmc", "nq"},
         2,
         "corvane-report: unknown section letter 'q' in -bmc nq (see corvane-report -h)\n"},
        {{"-bmc", "ne"}, 2, "corvane-report: this BMC has no ECO section (letter 'e')\n"},
        {{"-bmc", "x"}, 2, "corvane-report: this BMC has no extended functionality section (letter 'x')\n"},
        {{"-o"}, 2, "corvane-report: option -o needs a file name\n"},
        {{"-o", "-bmc", "n"}, 2, "corvane-report: option -o needs a file name\n"},
        {{"-o", "a.txt", "-o", "b.txt"}, 2, "corvane-report: option -o given twice\n"},
        {{"-o", dir_ / "no-such-folder/report.txt"},
         1,
         "corvane-report: cannot write " + (dir_ / "no-such-folder/report.txt") +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        // Labels each case with its first one or two arguments.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const CommandRun result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errors, c.message);
        EXPECT_EQ(result.out, "");
    }
    // The twice-given -o is refused before any file is created.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.txt"));

    const std::string nowhere = dir_ / "no-bmc.sock";
    const CommandRun noBmc = run({}, "unix:" + nowhere);
    EXPECT_EQ(noBmc.status, 1);
    // A starts-with test: only the opening of the message is fixed.
    EXPECT_EQ(noBmc.errors.rfind("corvane-report: no BMC answered on unix:" + nowhere, 0), 0u)
        << noBmc.errors;
    EXPECT_EQ(noBmc.out, "");
}

// The battery controller refuses to tell its configuration: its section says
// so, the system operation section after it is printed, and the exit status
// tells.
TEST_F(ReportCommandTest, FailingSectionMakesTheExitStatusSaySo)
{
    // The fault option makes the daemon fail the battery controller's request, as the comment
    // above describes.
    ASSERT_NO_FATAL_FAILURE(startDaemon({"--profile", "standard", "--fault", "3E:AC:C1:-1"}));
    // Two sections are selected: the failing one and the one printed after it.
    const CommandRun result = run({"-bmc", "ts"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.errors, "corvane-report: could not read: battery controller (see the core log)\n");
    EXPECT_NE(result.out.find("***************** Battery Controller Configuration ******************\n"
                              "Get BMC information was failed.\n\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("[System Operation]\n"), std::string::npos);
    EXPECT_NE(readFile(dir_ / "logs/BMC_Access.txt").find("Battery error."), std::string::npos);
}

}  // namespace
