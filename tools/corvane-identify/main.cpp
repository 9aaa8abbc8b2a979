// corvane-identify: identifies the BMC through the configured IPMI endpoint
// (CORVANE_IPMI_ENDPOINT or the registry store) and prints what the desktop
// program would decide from it, then the host's facts (BIOS version, product
// name, serial number, operating system); with --read SECTION it prints a
// section document. Useful where there is no display, and against the simulated BMC.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/transfer.h"
#include "host/ipmi_endpoint.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "verscope/verscope.h"

namespace {

// Pairs a --read word with the section number it stands for.
struct SectionName {
    const char* name;
    int number;
};

// Names accepted by --read, checked before any number and listed by usage in this order.
constexpr SectionName kSections[] = {
    {"basic", SECTION_BASICCONFIG},
    {"useraccount", SECTION_USERACCOUNTCONFIG},
    {"network", SECTION_NETWORKCONFIG},
    {"alert", SECTION_ALERTCONFIG},
    {"operation", SECTION_OPERATIONCONFIG},
    {"eco", SECTION_ECOCONFIG},
    {"battery", SECTION_BATTERYCONFIG},
    {"extended", SECTION_EXTENDEDCONFIG_NEXT},
    {"standby-network", SECTION_STANDBY_NETWORKCONFIG},
    {"powercapping", SECTION_POWERCAPPING},
};

void usage(std::FILE* out)
{
    std::fprintf(out, "usage: corvane-identify [--module 0|1] [--read SECTION] [--log FILE]\n"
                      "  Identifies the BMC through the configured IPMI endpoint\n"
                      "  (CORVANE_IPMI_ENDPOINT, else the registry store, else the kernel device),\n"
                      "  and prints the host's BIOS version, product name, serial number and system.\n"
                      "  --read SECTION  prints a section document; SECTION is a number or one of\n"
                      "                  ");
    for (const SectionName& s : kSections)
        std::fprintf(out, "%s ", s.name);
    std::fprintf(out, "\n  --module N      sends the section read to module N of a two-module server\n"
                      "  --log FILE      writes the core log to FILE (default: PathName/logs/BMC_Access.txt\n"
                      "                  when the registry store names the installation folder)\n");
}

// Labels the kind returned by initializeCorvane; any other value prints as unrecognised.
const char* familyName(int kind)
{
    switch (kind) {
    case CORVANE_KIND_STANDARD:
        return "standard BMC";
    case CORVANE_KIND_STANDARD2:
        return "standard BMC (second variant)";
    case CORVANE_KIND_DYAD:
        return "Dyad series (two CPU/IO modules)";
    case CORVANE_KIND_BREVON:
        return "Brevon family";
    case CORVANE_KIND_PESCA:
        return "Pesca family";
    default:
        return "unrecognised";
    }
}

// Returns the section number, or -1 to refuse. A listed name wins; otherwise the whole text must
// be a decimal from 0 to 255. So "12" gives 12, while "12x", "" and "300" give -1, and the range
// lets main narrow the number to uint8_t.
int parseSection(const char* text)
{
    for (const SectionName& s : kSections) {
        if (std::strcmp(text, s.name) == 0)
            return s.number;
    }
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 0 || number > 255)
        return -1;
    return static_cast<int>(number);
}

// The default core log: the installation folder's logs/BMC_Access.txt.
std::string defaultLogPath()
{
    // Empty when the registry lookup fails or names no folder; main then does not call
    // setLogFilePath.
    std::string folder;
    if (host::installFolder(folder) != host::RegStatus::Ok || folder.empty())
        return {};
    return host::joinPath(host::joinPath(folder, "logs"), "BMC_Access.txt");
}

// The host's own facts, as the program's main menu and configuration report
// show them.
void printHostFacts()
{
    // Each reader fills the given buffer and returns 0 on success; the buffer is zeroed for each
    // fact so no text carries over from the previous one.
    const struct {
        const char* name;
        int32_t (*read)(char*, uint32_t);
    } facts[] = {
        {"BIOS version:     ", getBiosVersion},
        {"Product name:     ", getProductName},
        {"Serial number:    ", getSerialNumber},
        {"Operating system: ", getOsVersion},
    };
    std::printf("Host:\n");
    for (const auto& fact : facts) {
        char text[256] = {};
        if (fact.read(text, sizeof text) == 0)
            std::printf("  %s%s\n", fact.name, text);
        else
            std::printf("  %s(could not be collected)\n", fact.name);
    }
}

}  // namespace

// Exits with 0 after help or a full report, 2 for a bad or incomplete option, and 1 when no BMC
// answers or a section read fails.
int main(int argc, char** argv)
{
    int section = -1;
    int module = -1;
    std::string logPath = defaultLogPath();
    // Options are read left to right, and a repeated option overrides the earlier one; an option
    // given last without its value falls to the final else and ends with usage.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--read" && i + 1 < argc) {
            section = parseSection(argv[++i]);
            if (section < 0) {
                std::fprintf(stderr, "corvane-identify: unknown section \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--module" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            if (value != "0" && value != "1") {
                std::fprintf(stderr, "corvane-identify: --module takes 0 or 1\n");
                return 2;
            }
            module = value == "0" ? 0 : 1;
        } else if (arg == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // A refused log path is only reported; the identification still runs.
    if (!logPath.empty() && setLogFilePath(logPath.c_str()) != 0)
        std::fprintf(stderr, "corvane-identify: log path refused (longer than 256 characters): %s\n",
                     logPath.c_str());

    // The endpoint is described before initialisation so the failure message can name it.
    const std::string endpoint = host::ipmiEndpoint().describe();
    const int kind = initializeCorvane(0);
    if (kind == CORVANE_KIND_NO_BMC) {
        std::fprintf(stderr, "corvane-identify: no BMC answered on %s", endpoint.c_str());
        const std::string reason = host::ipmiLastError();
        if (!reason.empty())
            std::fprintf(stderr, " (%s)", reason.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }

    // A section read replaces the identification report entirely.
    if (section >= 0) {
        // The module is selected only with --module. clearBmcModule runs after the read whatever
        // its result, so the selection does not outlast it.
        if (module >= 0) {
            int32_t alive0 = -1, alive1 = -1;
            checkBmcModules(&alive0, &alive1);
            setBmcModule(module);
        }
        char* document = nullptr;
        const int result = getBmcBackupData(static_cast<uint8_t>(section), &document);
        clearBmcModule();
        // The document is printed only on result 0 and freed on every path; std::free accepts a
        // null pointer.
        if (result == 0 && document)
            std::printf("%s\n", document);
        std::free(document);
        if (result == 1) {
            std::fprintf(
                stderr, "corvane-identify: the BMC is busy: another program is changing the configuration\n");
            return 1;
        }
        if (result != 0) {
            std::fprintf(stderr, "corvane-identify: reading section %d failed\n", section);
            return 1;
        }
        return 0;
    }

    // deviceId starts at 0, and that is what prints if the call leaves it unwritten.
    uint8_t deviceId = 0;
    getDeviceID(&deviceId);
    std::printf("Endpoint:          %s\n", endpoint.c_str());
    std::printf("Device kind:       %d (%s)\n", kind, familyName(kind));
    std::printf("Device ID:         0x%02X\n", deviceId);
    std::printf("Product ID:        %s\n", getProductId());
    uint8_t revision[2] = {}, aux[2] = {};
    // The top bit of the major revision is masked off and the minor is printed in hex, so {0x82,
    // 0x15} prints as 2.15.
    if (getBmcFwRevision(revision, aux) == 0)
        std::printf("Firmware revision: %d.%02X (auxiliary %02X %02X)\n", revision[0] & 0x7F, revision[1],
                    aux[0], aux[1]);
    else
        std::printf("Firmware revision: (no answer)\n");
    char sdrVersion[300] = {};
    if (getSdrVersion(sdrVersion, sizeof sdrVersion) == 0)
        std::printf("SDR version:       %s\n", sdrVersion);
    else
        std::printf("SDR version:       (no answer)\n");
    std::printf("Flags:\n");
    // Each flag query runs once, in listed order, when the array is built after identification.
    const struct {
        const char* name;
        int value;
    } flags[] = {
        {"is_DyadSeries", is_DyadSeries()},
        {"is_JsonFormat", is_JsonFormat()},
        {"is_Ipv6", is_Ipv6()},
        {"is_Monitoring", is_Monitoring()},
        {"is_PescaDSeries", is_PescaDSeries()},
        {"is_Pesca2D", is_Pesca2D()},
        {"is_NetworkAlNewFormat", is_NetworkAlNewFormat()},
        {"is_SnmpCnNewFormat", is_SnmpCnNewFormat()},
        {"is_SmtpSubjectNewFormat", is_SmtpSubjectNewFormat()},
        {"is_SmtpUserNewFormat", is_SmtpUserNewFormat()},
        {"is_MiscOverwriteOldSelDef", is_MiscOverwriteOldSelDef()},
    };
    for (const auto& f : flags)
        std::printf("  %-26s %d\n", f.name, f.value);
    // Host facts come last and are printed even when some cannot be collected.
    printHostFacts();
    return 0;
}
