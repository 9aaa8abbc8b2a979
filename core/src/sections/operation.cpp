// Operation section (4): remote KVM and remote media. The process-wide copy
// in its holder, its reader and writer, and the two page records of the
// "System Operation" page.
#include <cstring>
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "common/record_fields.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/misc.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "sections/misc_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {

// The only copy of the operation section; every getter and setter below reaches it through
// operationHolder().
Section<OperationSection> g_operation("operation(4)");
// The comma expression registers the reset during static initialisation; the bool exists only so
// the call runs.
const bool g_operationResetRegistered = (registerStateReset(&resetOperationSection), true);

// A port of the page records: five digits.
constexpr uint32_t kMaxPortText = 99999;

// Order matches the getter's flags[3] values (JP 0, EN 1, FR 2, DE 3). The setter maps any index
// outside 0..2 to entry 3, so -1 becomes "DE".
constexpr const char* kKeyboards[] = {"JP", "EN", "FR", "DE"};

// Takes both ports of a record back, or neither: false when a changed one
// is not a port number.
template <size_t N>
bool takePorts(int32_t& port, int32_t& encrypted, const char (&portText)[N], const char (&encryptedText)[N],
               const char* caller)
{
    // Parses into local copies so that a failure on either text leaves both ports untouched. With
    // "8080" and "abc", neither port changes and false is returned.
    int32_t newPort = port;
    int32_t newEncrypted = encrypted;
    if (!takeDecimal(newPort, portText, kMaxPortText) ||
        !takeDecimal(newEncrypted, encryptedText, kMaxPortText)) {
        // The texts are printed with strnlen bounds because a full field may carry no NUL.
        writeLogf(caller, __LINE__, "%s port is not a number of at most 5 digits : \"%.*s\" \"%.*s\"", caller,
                  static_cast<int>(strnlen(portText, N)), portText,
                  static_cast<int>(strnlen(encryptedText, N)), encryptedText);
        return false;
    }
    port = newPort;
    encrypted = newEncrypted;
    return true;
}

}  // namespace

Section<OperationSection>& operationHolder()
{
    return g_operation;
}

void resetOperationSection()
{
    g_operation.reset();
}

}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_bmcOperation(void)
try {
    CORE_LOG_BANNER();
    Section<OperationSection>& holder = operationHolder();
    // The emulation mode is optional: a document without it keeps the one
    // read last.
    char emulationMode[sizeof(OperationSection::emulationMode)];
    // The emulation mode is copied out before startRead and put back after it. Whatever startRead
    // does to the copy, a document without EMULATIONMODE then keeps the mode read last.
    std::memcpy(emulationMode, holder.value().emulationMode, sizeof emulationMode);
    OperationSection& s = holder.startRead();
    std::memcpy(s.emulationMode, emulationMode, sizeof emulationMode);

    json_object* root = nullptr;
    // A non-zero result is returned as it is, before finishRead, so the read is left unfinished.
    const int32_t read = fetchSection(holder, SECTION_OPERATIONCONFIG, "operation", SECTION_OPERATIONCONFIG,
                                      __func__, __LINE__, root);
    if (read != 0) {
        return read;
    }
    json_object* operation = member(root, "OPERATIONCONFIG");
    json_object* kvm = member(operation, "REMOTEKVM");
    json_object* media = member(operation, "REMOTEMEDIA");
    // The || chain stops at the first field that fails to read. Every required KVM and media field
    // must be present and readable, or the read ends with -1 before finishRead.
    if (!holder.readFlag(kvm, "ENCRYPT", s.kvmEncrypt) || !holder.readInt(kvm, "PORT", s.kvmPort) ||
        !holder.readInt(kvm, "PORTENC", s.kvmPortEnc) || !holder.readText(kvm, "CURSORMODE", s.cursorMode) ||
        !holder.readText(kvm, "COORDINATEMODE", s.coordinateMode) ||
        !holder.readText(kvm, "KBTYPE", s.kbType) || !holder.readFlag(media, "ENCRYPT", s.mediaEncrypt) ||
        !holder.readInt(media, "PORT", s.mediaPort) || !holder.readInt(media, "PORTENC", s.mediaPortEnc)) {
        return -1;
    }
    // EMULATIONMODE is read only when the media object has it; if present but unreadable, the read
    // still fails.
    if (json_object_object_get_ex(media, "EMULATIONMODE", nullptr) &&
        !holder.readText(media, "EMULATIONMODE", s.emulationMode)) {
        return -1;
    }
    // finishRead comes only after every field has been stored.
    holder.finishRead();
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcOperation(void)
try {
    CORE_LOG_BANNER();
    const Section<OperationSection>& holder = operationHolder();
    // writable does its own logging with the caller's name and line. The write is refused before
    // any document is built.
    if (!holder.writable(__func__, __LINE__)) {
        return -1;
    }
    const OperationSection& s = holder.value();
    DocumentBuffer document;
    if (!document.allocate()) {
        CORE_LOG("set_bmcOperation malloc error");
        return -1;
    }
    // The && skips the second part once the first append fails. Numbers go out unquoted, and texts
    // are JSON-escaped inside quotes.
    const bool built =
        document.appendLogged(
            __func__, __LINE__,
            format(" { \"OPERATIONCONFIG\" : { \"REMOTEKVM\" : { \"ENCRYPT\" : %s , \"PORT\" : %s , "
                   "\"PORTENC\" : %s , \"CURSORMODE\" : \"%s\" , \"COORDINATEMODE\" : \"%s\" , "
                   "\"KBTYPE\" : \"%s\" } ,",
                   jsonBool(s.kvmEncrypt), holder.number(s.kvmPort).c_str(),
                   holder.number(s.kvmPortEnc).c_str(), jsonEscape(holder.text(s.cursorMode)).c_str(),
                   jsonEscape(holder.text(s.coordinateMode)).c_str(),
                   jsonEscape(holder.text(s.kbType)).c_str())) &&
        document.appendLogged(
            __func__, __LINE__,
            format(" \"REMOTEMEDIA\" : { \"ENCRYPT\" : %s , \"PORT\" : %s , \"PORTENC\" : %s , "
                   "\"EMULATIONMODE\" : \"%s\" } } }",
                   jsonBool(s.mediaEncrypt), holder.number(s.mediaPort).c_str(),
                   holder.number(s.mediaPortEnc).c_str(), jsonEscape(holder.text(s.emulationMode)).c_str()));
    if (!built) {
        return -1;
    }
    // Sends the finished document for section 4 together with the operation notice; its result is
    // the caller's result.
    return sendSection(SECTION_OPERATIONCONFIG, document, "setBmcBackupData(operation)", NOTICE_OPERATION,
                       __func__, __LINE__);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcOprtKvm(OprtKvmRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcOprtKvm invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcOperation, __func__, __LINE__, "get_bmcOperation(Remote KVM) error");
        result != 0) {
        return result;
    }
    const OperationSection& s = operationHolder().value();
    *record = OprtKvmRecord{};
    // flags[0] is inverted: 0 means encryption is on.
    record->flags[0] = s.kvmEncrypt == 1 ? 0 : 1;
    showNumberText(record->port, s.kvmPort, operationHolder(), "Remote KVM port");
    showNumberText(record->encryptedPort, s.kvmPortEnc, operationHolder(), "Remote KVM encrypted port");
    // Only "DOUBLE" gives 1 and only "ABSOLUTE" gives 1 below; any other text, including an empty
    // one, gives 0.
    record->flags[1] = textOf(s.cursorMode, sizeof s.cursorMode) == "DOUBLE" ? 1 : 0;
    record->flags[2] = textOf(s.coordinateMode, sizeof s.coordinateMode) == "ABSOLUTE" ? 1 : 0;
    const std::string_view keyboard = textOf(s.kbType, sizeof s.kbType);
    // JP gives 0, FR 2 and DE 3. "EN", an empty text and any unknown keyboard all give 1.
    record->flags[3] = keyboard == "JP" ? 0 : keyboard == "FR" ? 2 : keyboard == "DE" ? 3 : 1;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcOprtKvm(const OprtKvmRecord* record, int32_t send)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcOprtKvm invalid argument");
        return -1;
    }
    OperationSection& s = operationHolder().value();
    // Ports come first, so a bad port text refuses the whole record before any flag changes.
    if (!takePorts(s.kvmPort, s.kvmPortEnc, record->port, record->encryptedPort, __func__)) {
        return -1;
    }
    s.kvmEncrypt = record->flags[0] == 0 ? 1 : 0;
    putText(s.cursorMode, record->flags[1] != 0 ? "DOUBLE" : "SINGLE");
    putText(s.coordinateMode, record->flags[2] != 0 ? "ABSOLUTE" : "RELATIVE");
    const int32_t keyboard = record->flags[3];
    putText(s.kbType, kKeyboards[keyboard >= 0 && keyboard <= 2 ? keyboard : 3]);
    // Only send == 1 writes the section; otherwise the record stays in the copy for a later
    // set_bmcOperation.
    if (send != 1) {
        return 0;
    }
    const int32_t result = set_bmcOperation();
    if (result != 0) {
        CORE_LOG("set_bmcOperation(Kvm) error");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcOprtMdia(OprtMdiaRecord* record, int32_t refresh)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcOprtMdia invalid argument");
        return -1;
    }
    if (const int32_t result =
            whenAsked(refresh, get_bmcOperation, __func__, __LINE__, "get_bmcOperation(Remote Media) error");
        result != 0) {
        return result;
    }
    const OperationSection& s = operationHolder().value();
    *record = OprtMdiaRecord{};
    showNumberText(record->port, s.mediaPort, operationHolder(), "Remote media port");
    showNumberText(record->encryptedPort, s.mediaPortEnc, operationHolder(), "Remote media encrypted port");
    // The encryption flag is inverted the same way as the KVM flags[0].
    record->encryption = s.mediaEncrypt == 1 ? 0 : 1;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcOprtMdia(const OprtMdiaRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcOprtMdia invalid argument");
        return -1;
    }
    OperationSection& s = operationHolder().value();
    // There is no send parameter here: after the ports are taken, the section is always written,
    // and a failure is logged and returned.
    if (!takePorts(s.mediaPort, s.mediaPortEnc, record->port, record->encryptedPort, __func__)) {
        return -1;
    }
    s.mediaEncrypt = record->encryption == 0 ? 1 : 0;
    const int32_t result = set_bmcOperation();
    if (result != 0) {
        CORE_LOG("set_bmcOperation(Media) error");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
