#pragma once
// Writing a section document: each piece is formatted whole (never cut, so an
// escaped text cannot leave half a document) and appended to a malloc'd
// buffer that grows with extend_buf. The buffer is wiped before it is let go:
// the user-account, alert and basic documents hold passwords.
//
// A writer builds its document as fragments, each twice: for the document
// and for the log, with a mask in place of every password:
//
//   std::vector<Fragment> fragments;
//   addFragment(fragments, [&](bool forLog) {
//       return format("\"NAME\" : \"%s\" , \"PASSWORD\" : \"%s\" , \"PORT\" : %s", QTEXT(s.name),
//                     QSECRET(s.password), QNUMBER(s.port));
//   });
//   DocumentBuffer document;
//   document.allocate() && appendFragments(document, fragments, __func__, __LINE__);
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "transfer/json_internal.h"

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

// What a log line shows in place of a password.
inline constexpr const char* kPasswordMask = "********";

// A document as received with getBmcBackupData (NUL-terminated, malloc'd):
// wiped, then freed.
struct SecretTextRelease {
    void operator()(char* text) const;
};
using ReceivedText = std::unique_ptr<char, SecretTextRelease>;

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
bool appendFragments(DocumentBuffer& document, std::vector<Fragment>& fragments, const char* function, int line);

} // namespace corvane

// A text field for a place inside double quotes of the document: as the BMC
// wrote it while the field holds what was read from it, escaped (`holder`,
// the section's Section<T>, in scope).
#define QTEXT(field) ::corvane::jsonEscape(holder.text(field)).c_str()
// A password field likewise; the mask when the piece is for the log
// (`forLog` in scope).
#define QSECRET(field) \
    (forLog ? std::string(::corvane::kPasswordMask) : ::corvane::jsonEscape(holder.text(field))).c_str()
// A number field as the BMC wrote it while it holds what was read from it.
#define QNUMBER(field) holder.number(field).c_str()
