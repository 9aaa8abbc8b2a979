// Report sections of the basic, operation and boot device settings (control,
// miscellaneous, system operation) and of the Pesca family's extended
// functionality. Each reads its data through the section's getters first and
// prints only when that succeeded.
#include <charconv>
#include <string>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/extension.h"
#include "corvane/identity.h"
#include "corvane/misc.h"
#include "corvane/report.h"
#include "host/boundary.h"
#include "report/report_internal.h"
#include "sections/section_fields.h"

using namespace corvane;
using namespace corvane::report;

namespace {

// The remote media port of a kind (USB memory, FD) that lies `offset` above
// the CD/DVD port of the same encryption; empty when the CD/DVD port is not
// a number the record could show.
std::string portAbove(std::string_view cdDvdPort, int offset)
{
    int port = 0;
    const auto [end, error] = std::from_chars(cdDvdPort.data(), cdDvdPort.data() + cdDvdPort.size(), port);
    // The whole text must be one decimal int. A port text of 5120 with offset 2 gives "5122". An
    // empty text, a text like "51x0", or a value out of int's range gives an empty string, so that
    // report line is printed blank.
    if (cdDvdPort.empty() || error != std::errc() || end != cdDvdPort.data() + cdDvdPort.size()) {
        return {};
    }
    return std::to_string(port + offset);
}

}  // namespace

// The exported section writers below have C linkage. Each returns what putSection or
// putFailedSection returns. An exception leaving the function-try-block goes to the handler that
// CORVANE_BOUNDARY supplies, with kSectionFailed as its argument.
CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcOutputDataControl(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Control";
    int32_t bootDevice = 0;
    // A nonzero status from get_bmcCtrl prints only the failed-section marker under this title,
    // with no partial text.
    if (get_bmcCtrl(&bootDevice) != 0) {
        CORE_LOG("Control error.");
        return putFailedSection(file, kTitle);
    }
    SectionText text;
    text.header("[Control]");
    text.line("One Time Boot Device", word(Words::BootDevice, bootDevice));
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataMisc(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Miscellaneous";
    // The record carries the management password: never printed, wiped.
    Wiped<MiscRecord> misc;
    const int32_t result = get_bmcMisc(misc.get());
    // Without the BIOS's standby power saving the rest is complete.
    if (result != 0 && result != CORVANE_MISC_BIOS_UNREACHABLE) {
        CORE_LOG("Miscellaneous error.");
        return putFailedSection(file, kTitle);
    }
    const int32_t* flags = misc->flags;
    SectionText text;
    text.header("[Miscellaneous]");
    // The flags are read by fixed index: 3 is the SEL-full behavior, 7 chooses how AC-Link is
    // shown, 4 is the AC-Link value, 5 is the random delay, and 0 to 2 are the last three lines.
    text.line("Behavior when SEL repository is full", word(Words::SelFull, flags[3]));
    // With the BIOS's standby power saving on, the server always powers on.
    text.line("AC-Link", flags[7] == 0 ? word(Words::AcLink, 2) : word(Words::AcLink, flags[4]));
    // Standard2 devices print neither delay line. Other kinds omit Random Delay Time when flags[5]
    // is CORVANE_MISC_NOT_OFFERED, but they always print Delay Time.
    if (getDeviceKind() != CORVANE_KIND_STANDARD2) {
        if (flags[5] != CORVANE_MISC_NOT_OFFERED) {
            text.line("Random Delay Time", word(Words::State, flags[5]));
        }
        text.line("Delay Time (seconds)", textOf(misc->delayTime));
    }
    text.line("Platfrom Event Filter", word(Words::State, flags[0]));
    text.line("Orvis Management", word(Words::State, flags[1]));
    text.line("Redirection", word(Words::State, flags[2]));
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataSystemOperate(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "System Operation";
    OprtKvmRecord kvm{};
    OprtMdiaRecord media{};
    // Both getters must succeed. The KVM getter is called with 1 and the media getter with 0. The
    // || stops at the first failure, so the media record is not read when the KVM read fails.
    if (get_bmcOprtKvm(&kvm, 1) != 0 || get_bmcOprtMdia(&media, 0) != 0) {
        CORE_LOG("System Operation error.");
        return putFailedSection(file, kTitle);
    }
    // Only the CD/DVD ports come from the media record. The USB memory and FD ports below are
    // derived from these two texts.
    const std::string_view port = textOf(media.port);
    const std::string_view encryptedPort = textOf(media.encryptedPort);
    SectionText text;
    text.header("[System Operation]");
    text.line("Remote KVM Console Encryption", word(Words::State, kvm.flags[0]));
    text.line("Remote KVM Port (No Encryption)", textOf(kvm.port));
    text.line("Remote KVM Port (Encryption)", textOf(kvm.encryptedPort));
    text.line("Mouse Cursor Mode", word(Words::MouseCursor, kvm.flags[1]));
    text.line("Mouse Coordinate Mode", word(Words::MouseCoordinate, kvm.flags[2]));
    text.line("Keyboard Language", word(Words::Keyboard, kvm.flags[3]));
    text.line("Remote Media Encryption", word(Words::State, media.encryption));
    text.line("Remote CD/DVD Port(No Encryption)", port);
    // With a CD/DVD port text of 5120, the USB memory line prints 5122 and the FD line prints
    // 5123. A non-numeric port leaves both lines blank.
    text.line("Remote USB Memory Port(No Encryption)", portAbove(port, 2));
    text.line("Remote FD Port(No Encryption)", portAbove(port, 3));
    text.line("Remote CD/DVD Port(Encryption)", encryptedPort);
    text.line("Remote USB Memory Port(Encryption)", portAbove(encryptedPort, 2));
    text.line("Remote FD Port(Encryption)", portAbove(encryptedPort, 3));
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXPORT int32_t get_bmcOutputDataExtendFunc(FILE* file)
try {
    CORE_LOG_BANNER();
    constexpr std::string_view kTitle = "Extended Functionality";
    // The arrays start zeroed. Only index kSlot of each array is printed.
    int32_t cooling[CORVANE_EXT_SLOTS] = {};
    int32_t fault[CORVANE_EXT_SLOTS][3] = {};
    int32_t diagnostics[CORVANE_EXT_SLOTS] = {};
    int32_t config[CORVANE_EXT_SLOTS][3] = {};
    // All four getters must succeed, and they are called in this order. The first nonzero status
    // skips the rest and prints the failed-section marker.
    if (get_bmcExtCool(cooling) != 0 || get_bmcExtFault(fault, 0) != 0 ||
        get_bmcExtDiagnostics(diagnostics, 0) != 0 || get_bmcExtConfig(config, 0) != 0) {
        CORE_LOG("Extended Functionality error.");
        return putFailedSection(file, kTitle);
    }
    // The configuration is what the server takes at its next start.
    constexpr int kSlot = CORVANE_EXT_NEXT;
    // is_PescaDSeries, is_Pesca2D and checkDevicePesca are compared with 1, so any other return
    // counts as false.
    const bool pescaD = is_PescaDSeries() == 1;
    SectionText text;
    text.header("[Extended Functionality]");
    if (!pescaD) {
        text.line("BBU on PCI Slot", word(Words::Installed, cooling[kSlot]));
    }
    text.line("Degraded Server Boot Policy", word(Words::BootPolicy, fault[kSlot][0]));
    text.line("Failing Unit Removal", word(Words::State, fault[kSlot][1]));
    text.line("FRB2 Monitoring", word(Words::State, fault[kSlot][2]));
    // When checkDevicePesca returns 1, only the three fault lines are printed, plus the BBU line
    // outside the D series.
    if (checkDevicePesca() != 1) {
        // Periodic Diagnosis is shown outside the D series and, within it, only on Pesca2D. Spare
        // Memory below is likewise dropped on the D series.
        if (!pescaD || is_Pesca2D() == 1) {
            text.line("Periodic Diagnosis", word(Words::State, diagnostics[kSlot]));
        }
        text.line("Master Clock Module", word(Words::Clock, config[kSlot][0]));
        if (!pescaD) {
            text.line("Spare Memory Configuration Mode", word(Words::SpareMode, config[kSlot][1]));
        }
        text.line("Spare PCIe Configuration Mode", word(Words::SpareMode, config[kSlot][2]));
    }
    return putSection(file, kTitle, text);
}
CORVANE_BOUNDARY(kSectionFailed)

CORVANE_EXTERN_C_END
