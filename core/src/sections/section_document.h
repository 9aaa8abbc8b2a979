#pragma once
// Moving a section document. Reading: fetchSection gets the document with
// getBmcBackupData and parses it into the section's holder. Writing: pieces
// are formatted printf-style at any length (a piece is never cut, so an
// escaped text cannot leave half a document) and collected in a malloc'd
// buffer grown with extend_buf, the buffer setBmcBackupData sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "corvane/transfer.h"
#include "sections/section.h"

namespace corvane {

struct MallocRelease {
    void operator()(char* p) const { std::free(p); }
};
// A malloc'd text (a document from getBmcBackupData, or one being built).
using MallocText = std::unique_ptr<char, MallocRelease>;

// Fetches section `section` and keeps its parsed tree in `holder` (whose
// read the caller started with startRead). 0 with *root set; the transfer's
// result after "getBmcBackupData(<what>) error ret=%d"; -1 after
// "json_tokener_parse error : kind(<kind>)". Logged under `function`.
template <class T>
int32_t fetchSection(Section<T>& holder, uint8_t section, const char* what, int kind, const char* function,
                     json_object*& root)
{
    root = nullptr;
    char* raw = nullptr;
    const int32_t read = getBmcBackupData(section, &raw);
    const MallocText text(raw);
    if (read != 0) {
        writeLogf(function, __LINE__, "getBmcBackupData(%s) error ret=%d", what, read);
        return read;
    }
    root = holder.keepDocument(JsonDocument(text ? json_tokener_parse(text.get()) : nullptr));
    if (root == nullptr) {
        writeLogf(function, __LINE__, "json_tokener_parse error : kind(%d)", kind);
        return -1;
    }
    return 0;
}

// printf into a string of any length.
std::string formatPiece(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The document under construction.
class DocumentBuffer {
public:
    // The first 2048 bytes; false when they cannot be had.
    bool allocate();
    // Appends a piece; false when the buffer could not grow (extend_buf has
    // logged it and freed the buffer).
    bool append(const std::string& piece);
    // Logs the piece under the caller's name (masked while a SecretScope
    // lives, see logDocumentPiece), then appends it.
    bool appendLogged(const char* function, int line, const std::string& piece);
    const char* text() const { return buffer_.get(); }

private:
    MallocText buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

} // namespace corvane
