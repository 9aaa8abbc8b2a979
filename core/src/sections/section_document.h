#pragma once
// Writing a section document: pieces formatted to any length (a piece is
// never cut, so an escaped text cannot leave half a document), appended to a
// buffer that grows with extend_buf. The section writers log each piece
// (CORE_LOG_PIECE) before they append it; a piece holding a password is
// logged in a second form with a mask in its place.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/json_internal.h"

namespace corvane {

// printf into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A document received with getBmcBackupData: NUL-terminated, malloc'd;
// wiped and freed when it goes.
struct ReceivedTextRelease {
    void operator()(char* text) const;
};
using ReceivedText = std::unique_ptr<char, ReceivedTextRelease>;

// What a log line shows in place of a password.
inline constexpr const char* kPasswordMask = "********";

// The document under construction: a malloc'd buffer grown with extend_buf,
// wiped before it is freed (section documents may hold passwords).
class DocumentBuffer {
public:
    DocumentBuffer() = default;
    ~DocumentBuffer();
    DocumentBuffer(const DocumentBuffer&) = delete;
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;

    // The first 2048 bytes, or `expected` + 1 when the writer knows its
    // document is longer (a document that never grows leaves no copy of a
    // password behind in memory that was let go); false when they cannot be
    // had.
    bool allocate(size_t expected = 0);
    // False (the buffer gone, logged by extend_buf) when it cannot grow.
    bool append(std::string_view piece);
    const char* text() const { return buffer_.get(); }
    size_t size() const { return length_; }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

} // namespace corvane

// A text field for a place inside double quotes of a document: as the BMC
// wrote it while the field holds what was read from it (`holder`, the
// section's Section<T>, in scope), escaped.
#define QTEXT(field) ::corvane::jsonEscape(holder.text(field)).c_str()
