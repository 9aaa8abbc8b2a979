#pragma once
// Moving a section document between the BMC and a section's holder.
//
// Reading: fetchSection gets the document with getBmcBackupData, parses it
// into the section's holder and wipes the received text.
//
// Writing: each piece is formatted whole (never cut, so an escaped text
// cannot leave half a document) and appended to a DocumentBuffer, a malloc'd
// buffer that grows with extend_buf and is wiped before it is let go (the
// user account, alert and basic documents hold passwords); sendSection sends
// it to every module the section lives on. A piece without a password is
// logged as it is (appendLogged, or logged under a SecretScope as its
// length); a writer whose pieces hold passwords builds them as fragments,
// each twice: for the document and for the log, with a mask in place of
// every password:
//
//   std::vector<Fragment> fragments;
//   addFragment(fragments, [&](bool forLog) {
//       return format("\"NAME\" : \"%s\" , \"PASSWORD\" : \"%s\" , \"PORT\" : %s", QTEXT(s.name),
//                     QSECRET(s.password), QNUMBER(s.port));
//   });
//   DocumentBuffer document;
//   document.allocate() && appendFragments(document, fragments, __func__, __LINE__);
//
// Pages read or write their whole section through whenAsked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane/transfer.h"
#include "sections/section.h"
#include "transfer/json_internal.h"

namespace corvane {

// A document as received with getBmcBackupData (NUL-terminated, malloc'd):
// wiped, then freed.
struct SecretTextRelease {
    void operator()(char* text) const;
};
using ReceivedText = std::unique_ptr<char, SecretTextRelease>;

// Fetches section `section` and keeps its parsed tree in `holder` (whose
// read the caller started with startRead). 0 with `root` set; the transfer's
// result after "getBmcBackupData(<what>) error ret=%d"; -1 after
// "json_tokener_parse error : kind(<kind>)". Logged under the caller's name
// and line.
template <class T>
int32_t fetchSection(Section<T>& holder, uint8_t section, const char* what, int kind, const char* function,
                     int line, json_object*& root)
{
    root = nullptr;
    char* raw = nullptr;
    const int32_t read = getBmcBackupData(section, &raw);
    const ReceivedText text(raw);
    if (read != 0) {
        writeLogf(function, line, "getBmcBackupData(%s) error ret=%d", what, read);
        return read;
    }
    root = holder.keepDocument(JsonDocument(text ? json_tokener_parse(text.get()) : nullptr));
    if (root == nullptr) {
        writeLogf(function, line, "json_tokener_parse error : kind(%d)", kind);
        return -1;
    }
    return 0;
}

// printf into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The document under construction.
class DocumentBuffer {
public:
    DocumentBuffer() = default;
    DocumentBuffer(const DocumentBuffer&) = delete;
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;
    // Wipes the whole buffer before freeing it.
    ~DocumentBuffer();

    // The first 2048 bytes, empty; false when they cannot be had.
    bool allocate();
    // Grows the buffer for `length` more characters at once: a document that
    // holds a secret reserves its whole length first, so that no realloc
    // moves it and leaves a copy behind. False (the buffer is gone, the
    // failure logged by extend_buf) when growing failed.
    bool reserve(size_t length);
    // Appends a piece; false as for reserve.
    bool append(const std::string& piece);
    // Logs the piece under the caller's name (masked while a SecretScope
    // lives, see logDocumentPiece), then appends it.
    bool appendLogged(const char* function, int line, const std::string& piece);
    const char* text() const { return buffer_.get(); }
    size_t length() const { return length_; }

private:
    struct FreeRelease {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, FreeRelease> buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

// What a log line shows in place of a password.
inline constexpr const char* kPasswordMask = "********";

// A piece of a document and its log line: the same text with a mask in
// place of every password.
struct Fragment {
    std::string text;
    std::string logged;
};

// Builds a piece twice, for the document (`forLog` false) and for the log.
template <class Build> void addFragment(std::vector<Fragment>& fragments, Build build)
{
    fragments.push_back(Fragment{build(false), build(true)});
}

// Logs each fragment's log form under `function` and appends its text, with
// room for all of them taken at once (a buffer that held passwords is never
// left behind by a realloc); the fragments are wiped afterwards. False when
// the buffer could not grow (it is gone then).
bool appendFragments(DocumentBuffer& document, std::vector<Fragment>& fragments, const char* function,
                     int line);

// A page's read or write of its whole section, when the page asks for one
// (`asked` 1): the result of `transfer` (the section's get_bmcXxx or
// set_bmcXxx), a failure logged under the page's name as `message`; 0 when
// not asked.
int32_t whenAsked(int32_t asked, int32_t (*transfer)(), const char* function, int line, const char* message);

// Sends `document` as section `section` to every module it lives on: on the
// two-module series to each module that answers (runOnModules marks a
// failed one for getErrorBmcMod), then the configuration-written notice
// `notice` (setCorvaneFlag); elsewhere once. A failed send is logged under
// the caller's name as "<label> error(<module>)" on the two-module series,
// "<label> error" elsewhere. `afterSend`, when given, runs after each
// successful send and gives that module's result. The result is
// runOnModules'.
int32_t sendSection(uint8_t section, const DocumentBuffer& document, const char* label, int32_t notice,
                    const char* function, int line, const std::function<int()>& afterSend = {});

}  // namespace corvane

// A text field for a place inside double quotes of the document: as the BMC
// wrote it while the field holds what was read from it, escaped (`holder`,
// the section's Section<T>, in scope).
#define QTEXT(field) ::corvane::jsonEscape(holder.text(field)).c_str()
// A password field likewise; the mask when the piece is for the log
// (`forLog` in scope).
#define QSECRET(field)                                                                                       \
    (forLog ? std::string(::corvane::kPasswordMask) : ::corvane::jsonEscape(holder.text(field))).c_str()
// A number field as the BMC wrote it while it holds what was read from it.
#define QNUMBER(field) holder.number(field).c_str()
