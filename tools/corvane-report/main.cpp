// corvane-report: prints the configuration report of the BMC of this server
// (identified through the configured IPMI endpoint): the system information,
// then each selected section, to the standard output or to a file.
//
//   corvane-report [-o FILE] [-bmc LETTERS] [-h] [-v]
//
// Exit status: 0 the whole report was printed; 1 no BMC could be identified,
// or the report file could not be written; 2 a wrong option; 3 some section
// could not be read (the report went on with the next one).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/report.h"
#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "host/system_info.h"

namespace {

constexpr const char* kName = "corvane-report";

enum ExitStatus { kComplete = 0, kNoReport = 1, kWrongOption = 2, kSectionFailed = 3 };

// A report section: its option letter, the flag that selects it, its name in
// messages and the function that prints it, in the order the report prints
// them.
struct Section {
    char letter;
    int32_t ReportOptions::*flag;
    const char* name;
    int32_t (*print)(FILE*);
};

constexpr Section kSections[] = {
    {'n', &ReportOptions::network, "network", get_bmcOutputDataNetwork},
    {'u', &ReportOptions::user, "user accounts", get_bmcOutputDataUser},
    {'a', &ReportOptions::alert, "alerts", get_bmcOutputDataAlert},
    {'c', &ReportOptions::control, "control", get_bmcOutputDataControl},
    {'m', &ReportOptions::misc, "miscellaneous", get_bmcOutputDataMisc},
    {'e', &ReportOptions::eco, "ECO", get_bmcOutputDataEco},
    {'t', &ReportOptions::battery, "battery controller", get_bmcOutputDataBattery},
    {'x', &ReportOptions::extended, "extended functionality", get_bmcOutputDataExtendFunc},
    {'s', &ReportOptions::systemOperation, "system operation", get_bmcOutputDataSystemOperate},
};

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: %s [-o FILE] [-bmc LETTERS] [-h] [-v]\n"
                 "  Prints the configuration report of this server's BMC: the system information,\n"
                 "  then each selected section. The BMC is reached through CORVANE_IPMI_ENDPOINT,\n"
                 "  else the registry store, else the kernel's IPMI device.\n"
                 "  -o FILE       writes the report to FILE (readable by its owner only) instead\n"
                 "                of the standard output\n"
                 "  -bmc LETTERS  prints only the sections of the letters (default: every section\n"
                 "                this BMC has):\n"
                 "                  n network              u user accounts\n"
                 "                  a alerts               c control\n"
                 "                  m miscellaneous        e ECO\n"
                 "                  t battery controller   x extended functionality\n"
                 "                  s system operation\n"
                 "  -h            this help\n"
                 "  -v            the version\n"
                 "Exit status: 0 complete; 1 no BMC identified or the file not written;\n"
                 "2 a wrong option; 3 some section could not be read.\n",
                 kName);
}

// The name of a section letter for messages, or null.
const char* sectionName(char letter)
{
    for (const Section& section : kSections) {
        if (section.letter == letter) {
            return section.name;
        }
    }
    return nullptr;
}

// Why the argument analysis refused the arguments, for the message.
std::string whatIsWrong(const std::vector<char*>& args, const ReportOptions* available)
{
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view argument = args[i];
        if (argument == "-o") {
            continue;
        }
        if (argument != "-bmc") {
            return "unknown argument \"" + std::string(argument) + "\"";
        }
        if (i + 1 >= args.size() || args[i + 1][0] == '-') {
            continue;
        }
        const std::string_view letters = args[++i];
        for (const char letter : letters) {
            const char* name = sectionName(letter);
            if (!name) {
                return "unknown section letter '" + std::string(1, letter) + "' in -bmc " +
                       std::string(letters);
            }
            if (available) {
                ReportOptions probe = *available;
                const char one[2] = {letter, '\0'};
                if (check_OptionArg(&probe, one) != 0) {
                    return "this BMC has no " + std::string(name) + " section (letter '" +
                           std::string(1, letter) + "')";
                }
            }
        }
    }
    return "invalid arguments";
}

// The default core log: the installation folder's logs/BMC_Access.txt.
std::string defaultLogPath()
{
    std::string folder;
    if (host::installFolder(folder) != host::RegStatus::Ok || folder.empty()) {
        return {};
    }
    return host::joinPath(host::joinPath(folder, "logs"), "BMC_Access.txt");
}

}  // namespace

int main(int argc, char** argv)
{
    // "-o FILE": the file name is the command's; the analysis sees "-o" only.
    std::vector<char*> args;
    const char* outputPath = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '-' || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "%s: option -o needs a file name\n", kName);
                return kWrongOption;
            }
            if (outputPath) {
                std::fprintf(stderr, "%s: option -o given twice\n", kName);
                return kWrongOption;
            }
            outputPath = argv[++i];
            args.push_back(argv[i - 1]);
            continue;
        }
        args.push_back(argv[i]);
    }
    const int32_t count = static_cast<int32_t>(args.size());

    const std::string logPath = defaultLogPath();
    if (!logPath.empty()) {
        setLogFilePath(logPath.c_str());
    }

    // Help, version and the form of the options first: they need no BMC.
    ReportOptions syntax{};
    switch (check_ArgumentAnalysis(&syntax, count, args.data())) {
    case REPORT_ARGUMENTS_HELP:
        usage(stdout);
        return kComplete;
    case REPORT_ARGUMENTS_VERSION:
        std::printf("%s %s\n", kName, host::fileVersion());
        return kComplete;
    case 0:
        break;
    default:
        std::fprintf(stderr, "%s: %s (see %s -h)\n", kName, whatIsWrong(args, nullptr).c_str(), kName);
        return kWrongOption;
    }

    const int32_t kind = initializeCorvane(0);
    if (kind == CORVANE_KIND_NO_BMC) {
        std::fprintf(stderr, "%s: no BMC answered on %s", kName, host::ipmiEndpoint().describe().c_str());
        const std::string reason = host::ipmiLastError();
        if (!reason.empty()) {
            std::fprintf(stderr, " (%s)", reason.c_str());
        }
        std::fprintf(stderr, "\n");
        return kNoReport;
    }
    if (kind == CORVANE_KIND_UNKNOWN) {
        uint8_t deviceId = 0;
        getDeviceID(&deviceId);
        std::fprintf(stderr, "%s: the BMC (device ID 0x%02X) is not one this program knows\n", kName,
                     deviceId);
        return kNoReport;
    }
    if (is_DyadSeries()) {
        // Requests without a module selected go to the common module.
        int32_t module0 = -1;
        int32_t module1 = -1;
        checkBmcModules(&module0, &module1);
    }

    ReportOptions options{};
    check_SupportData(&options);
    const ReportOptions available = options;
    if (check_ArgumentAnalysis(&options, count, args.data()) != 0) {
        std::fprintf(stderr, "%s: %s\n", kName, whatIsWrong(args, &available).c_str());
        return kWrongOption;
    }

    FILE* file = nullptr;
    if (outputPath && file_open(&file, outputPath, "w") != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", kName, outputPath, std::strerror(errno));
        return kNoReport;
    }

    std::string failed;
    const auto note = [&failed](const char* name) {
        failed += failed.empty() ? "" : ", ";
        failed += name;
    };
    if (get_bmcOutputDataSystemInfo(file) != 0) {
        note("system information");
    }
    for (const Section& section : kSections) {
        if (options.*(section.flag) == REPORT_SECTION_SELECTED && section.print(file) != 0) {
            note(section.name);
        }
    }

    std::FILE* out = file ? file : stdout;
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    file_close(file);
    if (!written) {
        std::fprintf(stderr, "%s: writing the report failed: %s\n", kName, std::strerror(errno));
        return kNoReport;
    }
    if (!failed.empty()) {
        std::fprintf(stderr, "%s: could not read: %s (see the core log)\n", kName, failed.c_str());
        return kSectionFailed;
    }
    return kComplete;
}
