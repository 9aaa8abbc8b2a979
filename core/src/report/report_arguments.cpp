// The report's argument analysis: which sections the command line selects,
// and which sections this BMC has at all.
#include <array>
#include <cstring>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/battery.h"
#include "corvane/identity.h"
#include "corvane/report.h"
#include "host/boundary.h"
#include "power/eco_internal.h"

namespace {

// The section flags by option letter, in the order of "acemnstux".
struct Letter {
    // Holds a pointer to a ReportOptions member, so one table serves the letter lookup, the "any
    // selected" test and the select-all default.
    char letter;
    int32_t ReportOptions::*flag;
};
// A letter outside this table makes check_OptionArg reject the whole argument.
constexpr std::array<Letter, 9> kLetters = {{
    {'a', &ReportOptions::alert},
    {'c', &ReportOptions::control},
    {'e', &ReportOptions::eco},
    {'m', &ReportOptions::misc},
    {'n', &ReportOptions::network},
    {'s', &ReportOptions::systemOperation},
    {'t', &ReportOptions::battery},
    {'u', &ReportOptions::user},
    {'x', &ReportOptions::extended},
}};

// Only the first character is tested; an empty argument has '\0' there and so is taken as letters,
// not as an option.
bool isOption(const char* argument)
{
    return argument[0] == '-';
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t check_OptionArg(ReportOptions* options, const char* letters)
try {
    if (!options || !letters) {
        return -1;
    }
    // Letters are applied one by one, so on a bad letter the letters before it stay selected. A
    // repeated letter simply selects its section again.
    for (const char* c = letters; *c != '\0'; ++c) {
        const Letter* found = nullptr;
        for (const Letter& letter : kLetters) {
            if (letter.letter == *c) {
                found = &letter;
                break;
            }
        }
        if (!found) {
            CORE_LOG("Unknown section letter : %c", *c);
            return -1;
        }
        int32_t& flag = options->*(found->flag);
        // REPORT_SECTION_UNAVAILABLE is written by check_SupportData, so that call must come first
        // for an unsupported section to be refused here.
        if (flag == REPORT_SECTION_UNAVAILABLE) {
            CORE_LOG("Section not available : %c", *c);
            return -1;
        }
        flag = REPORT_SECTION_SELECTED;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_ArgumentAnalysis(ReportOptions* options, int32_t argc, char* const argv[])
try {
    // argc of 0 with a null argv is accepted and selects every available section.
    if (!options || argc < 0 || (argc > 0 && !argv)) {
        return -1;
    }
    for (int32_t i = 0; i < argc; ++i) {
        if (!argv[i]) {
            return -1;
        }
        CORE_LOG("argv[%d]:%s", i, argv[i]);
    }
    // Help or version, whichever comes first, before anything else is read.
    for (int32_t i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h") {
            return REPORT_ARGUMENTS_HELP;
        }
        if (argument == "-v") {
            return REPORT_ARGUMENTS_VERSION;
        }
    }
    for (int32_t i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // "-o" is accepted and ignored here.
        if (argument == "-o") {
            continue;
        }
        if (argument == "-bmc") {
            // "-bmc" given last, or followed by an option, consumes no letters. For example "-bmc
            // -o" selects nothing, and the default below then selects every available section.
            if (i + 1 < argc && !isOption(argv[i + 1])) {
                ++i;
                if (check_OptionArg(options, argv[i]) != 0) {
                    return -1;
                }
            }
            continue;
        }
        CORE_LOG("Invalid argument : %s", argv[i]);
        return -1;
    }
    // When no letter selected anything, every section not marked unavailable is selected;
    // unavailable sections stay as they are.
    bool anySelected = false;
    for (const auto& letter : kLetters) {
        anySelected = anySelected || options->*(letter.flag) == REPORT_SECTION_SELECTED;
    }
    if (!anySelected) {
        for (const auto& letter : kLetters) {
            int32_t& flag = options->*(letter.flag);
            if (flag != REPORT_SECTION_UNAVAILABLE) {
                flag = REPORT_SECTION_SELECTED;
            }
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_SupportData(ReportOptions* options)
try {
    CORE_LOG_BANNER();
    if (!options) {
        return -1;
    }
    const bool pesca = getDeviceKind() == CORVANE_KIND_PESCA;
    // ECO is offered only when check_SupportEco returns 0.
    options->eco =
        corvane::eco::check_SupportEco() == 0 ? REPORT_SECTION_NOT_SELECTED : REPORT_SECTION_UNAVAILABLE;
    // control and extended are mutually exclusive by platform: control is offered off Pesca,
    // extended only on Pesca.
    options->control = pesca ? REPORT_SECTION_UNAVAILABLE : REPORT_SECTION_NOT_SELECTED;
    options->extended = pesca ? REPORT_SECTION_NOT_SELECTED : REPORT_SECTION_UNAVAILABLE;
    const int32_t battery = check_BatteryModel();
    options->battery = battery == 0 ? REPORT_SECTION_NOT_SELECTED : REPORT_SECTION_UNAVAILABLE;
    // The battery check result is returned as is, so a non-zero return still leaves every flag
    // above already written.
    return battery;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
