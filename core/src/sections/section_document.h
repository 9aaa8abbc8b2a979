#pragma once
// Writing a section document: each piece is formatted whole (never cut, so an
// escaped text cannot leave half a document) and appended to a malloc'd
// buffer that grows with extend_buf. The buffer is wiped before it is let go:
// the user-account, alert and basic documents hold passwords.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace corvane {

// printf into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The document under construction.
class DocumentBuffer {
public:
    DocumentBuffer() = default;
    DocumentBuffer(const DocumentBuffer&) = delete;
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;
    ~DocumentBuffer();

    // The first 2048 bytes; false when they cannot be had.
    bool allocate();
    // Grows the buffer for `length` more characters at once (so a secret
    // document is never moved by realloc, which would leave a copy behind).
    bool reserve(size_t length);
    // Appends a piece; false (the buffer is gone) when growing it failed.
    bool append(const std::string& piece);
    const char* text() const { return buffer_.get(); }
    size_t length() const { return length_; }

private:
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, FreeDeleter> buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

} // namespace corvane
