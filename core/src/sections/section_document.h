#pragma once
// Moving a section document between the BMC and a section's holder.
//
// Reading: fetchSection gets the document with getBmcBackupData and parses it
// into the section's holder.
// Writing: pieces are formatted printf-style at any length (a piece is never
// cut, so an escaped text cannot leave half a document) and collected in a
// DocumentBuffer, the malloc'd buffer grown with extend_buf that
// setBmcBackupData sends (sendSection for the sections that live on every
// module). Pages read or write their whole section through whenAsked.
//
// The text received and the buffer written are wiped before they are let go:
// the user account, alert and basic documents hold passwords.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "corvane/transfer.h"
#include "sections/section.h"

namespace corvane {

// A document text as getBmcBackupData hands it over (malloc'd and
// terminated): wiped, then freed.
struct ReceivedTextRelease {
    void operator()(char* text) const;
};
using ReceivedText = std::unique_ptr<char, ReceivedTextRelease>;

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

} // namespace corvane
