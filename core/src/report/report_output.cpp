// The report's output: the report file, putting text out, and the line form
// every section uses (value lines, banners, headers, vocabularies).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "command/command_internal.h"
#include "corvane/report.h"
#include "host/boundary.h"
#include "report/report_internal.h"

namespace corvane::report {
namespace {

using List = std::span<const char* const>;

// The position is the stored value: in kState 0 is "Enable", while kShutdown uses the reverse
// order, with 0 as "Disable".
constexpr const char* kState[] = {"Enable", "Disable"};
constexpr const char* kBootDevice[] = {
    "No Change", "PXE", "HDD", "CD/DVD", "Remote FD", "Remote CD/DVD", "Remote USB Memory", "FD"};
constexpr const char* kSelFull[] = {"Stop logging SEL", "Clear all SEL", "Overwrite oldest SEL"};
constexpr const char* kAcLink[] = {"Stay Off", "Last State", "Power On"};
// Index 3 is empty text; privilegeOf asks for it when a slot or group has no name.
constexpr const char* kPrivilege[] = {"Administrator", "Operator", "User", ""};
constexpr const char* kAlertProcess[] = {"One Alert Receiver", "All Alert Receiver"};
constexpr const char* kLanKind[] = {"Management LAN", "Shared BMC LAN"};
constexpr const char* kAccessLimitation[] = {"Allow All", "Allow Address", "Deny Address"};
constexpr const char* kMouseCursor[] = {"Single", "Dual"};
constexpr const char* kMouseCoordinate[] = {"Relative", "Absolute"};
constexpr const char* kKeyboard[] = {"Japanese(JP)", "English(US)", "French(FR)", "German(DE)"};
constexpr const char* kInstalled[] = {"Not-Installed", "Installed"};
constexpr const char* kBootPolicy[] = {"Boot", "Not-Boot"};
constexpr const char* kClock[] = {"Clock1", "Clock2"};
constexpr const char* kSpareMode[] = {"Static", "Dynamic"};
constexpr const char* kBootMode[] = {"Performance Optimized", "Power Optimized"};
constexpr const char* kShutdown[] = {"Disable", "Enable"};

// Index 1 names a different speed by platform: "1Gbps Full" here, "100Mbps Full" in the list
// below.
constexpr const char* kConnectionTypesPesca[] = {"Auto Negotiation", "1Gbps Full",   "1Gbps Half",
                                                 "100Mbps Full",     "100Mbps Half", "10Mbps Full",
                                                 "10Mbps Half"};
constexpr const char* kConnectionTypes[] = {"Auto Negotiation", "100Mbps Full", "100Mbps Half", "10Mbps Full",
                                            "10Mbps Half"};

// Every enumerator has a case; a value outside the enum falls through to the empty span, which
// entry turns into empty text.
List listOf(Words words)
{
    switch (words) {
    case Words::State:
        return kState;
    case Words::BootDevice:
        return kBootDevice;
    case Words::SelFull:
        return kSelFull;
    case Words::AcLink:
        return kAcLink;
    case Words::Privilege:
        return kPrivilege;
    case Words::AlertProcess:
        return kAlertProcess;
    case Words::LanKind:
        return kLanKind;
    case Words::AccessLimitation:
        return kAccessLimitation;
    case Words::MouseCursor:
        return kMouseCursor;
    case Words::MouseCoordinate:
        return kMouseCoordinate;
    case Words::Keyboard:
        return kKeyboard;
    case Words::Installed:
        return kInstalled;
    case Words::BootPolicy:
        return kBootPolicy;
    case Words::Clock:
        return kClock;
    case Words::SpareMode:
        return kSpareMode;
    case Words::BootMode:
        return kBootMode;
    case Words::Shutdown:
        return kShutdown;
    }
    return {};
}

// A negative or past-the-end index gives empty text; for example, kAcLink with index 3 gives "".
std::string_view entry(List list, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return {};
    }
    return list[static_cast<size_t>(index)];
}

constexpr const char* kFailedLine = "Get BMC information was failed.\n";

// open(2) flags of an fopen mode text ("r", "w", "a", each with "+", "b"
// or "x" after it); false for anything else.
bool openFlags(const char* mode, int& flags)
{
    const std::string_view text(mode);
    if (text.empty() || text.find_first_not_of("rwa+bx") != std::string_view::npos ||
        text.find_first_of("rwa", 1) != std::string_view::npos) {
        return false;
    }
    const bool update = text.find('+') != std::string_view::npos;
    switch (text[0]) {
    case 'r':
        flags = update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    if (text.find('x') != std::string_view::npos) {
        if (text[0] == 'r') {
            return false;
        }
        flags |= O_EXCL;
    }
    // O_CLOEXEC is added to every mode, so the descriptor is not inherited across exec.
    flags |= O_CLOEXEC;
    return true;
}

// Makes an opened regular file readable and writable by its owner only
// (a device such as /dev/stdout is left as it is).
bool keepOwnerOnly(int fd)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        return false;
    }
    // Pipes, terminals and other non-regular files are left alone, and a regular file that already
    // has no group or other bits gets no fchmod call.
    if (!S_ISREG(opened.st_mode) || (opened.st_mode & 077) == 0) {
        return true;
    }
    return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

// Opens the file readable by its owner only: created so, and an existing
// regular file written again is made so, because the report holds addresses
// and user names. Sets errno and answers nullptr on failure.
std::FILE* openOwnerOnly(const char* path, const char* mode)
{
    int flags = 0;
    if (!openFlags(mode, flags)) {
        errno = EINVAL;
        return nullptr;
    }
    // The 0600 mode applies only when the file is created; an existing file keeps its bits until
    // keepOwnerOnly changes them.
    const int fd = ::open(path, flags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return nullptr;
    }
    // Only opens that can write change permissions; a read-only open leaves the file's mode
    // untouched.
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (writing && !keepOwnerOnly(fd)) {
        // errno is saved because close may overwrite it, so the caller's log shows the original
        // cause.
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // fdopen gets the same mode text the flags were derived from, so the stream and the descriptor
    // agree.
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace

std::string_view word(Words words, int32_t index)
{
    return entry(listOf(words), index);
}

std::string_view defaultConnectionType(int32_t index, bool pesca)
{
    return pesca ? entry(kConnectionTypesPesca, index) : entry(kConnectionTypes, index);
}

std::string banner(std::string_view title)
{
    // The stars are split with the left half rounded down. For example, "Alert" (5) leaves 62
    // stars, 31 on each side; "User" (4) leaves 63, 31 left and 32 right. A title of 67 characters
    // or more gets no stars, and its line exceeds 69.
    const size_t stars = title.size() + 2 < kBannerWidth ? kBannerWidth - title.size() - 2 : 0;
    const size_t left = stars / 2;
    std::string line(left, '*');
    line += ' ';
    line += title;
    line += ' ';
    line.append(stars - left, '*');
    line += '\n';
    return line;
}

void SectionText::line(std::string_view label, std::string_view value)
{
    text_.append(label);
    // A label of 45 characters or more is not padded, so the colon follows it directly.
    if (label.size() < kLabelWidth) {
        text_.append(kLabelWidth - label.size(), ' ');
    }
    text_ += ':';
    text_.append(value);
    text_ += '\n';
}

void SectionText::header(std::string_view header)
{
    text_.append(header);
    text_ += '\n';
}

int putSection(std::FILE* file, std::string_view title, const SectionText& body)
{
    std::string text = banner(title);
    text += body.text();
    text += '\n';
    put_Data(text.c_str(), file);
    return 0;
}

int putFailedSection(std::FILE* file, std::string_view title)
{
    std::string text = banner(title);
    text += kFailedLine;
    text += '\n';
    put_Data(text.c_str(), file);
    // Returning kSectionFailed lets each section return this call directly.
    return kSectionFailed;
}

}  // namespace corvane::report

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t file_open(FILE** file, const char* path, const char* mode)
try {
    std::FILE* opened = nullptr;
    // Any null argument fails with EINVAL, and the log shows "(null)" in place of the missing
    // text.
    if (file && path && mode) {
        opened = corvane::report::openOwnerOnly(path, mode);
    } else {
        errno = EINVAL;
    }
    if (!opened) {
        CORE_LOG("fopen error(errno:%d)(filename:%s)(type:%s).", errno, path ? path : "(null)",
                 mode ? mode : "(null)");
        return -1;
    }
    *file = opened;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void file_close(FILE* file)
try {
    if (file) {
        std::fclose(file);
    }
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void put_Data(const char* text, FILE* file)
try {
    if (text) {
        // A null stream writes to stdout, and a null text writes nothing.
        std::fputs(text, file ? file : stdout);
    }
}
CORVANE_BOUNDARY_VOID

CORVANE_EXTERN_C_END
