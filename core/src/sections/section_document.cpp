// Moving a section document: the received text, formatted pieces, the
// growing buffer, the fragments with their log form, and the sending.
#include "sections/section_document.h"

#include <string.h>  // explicit_bzero

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "corvane/identity.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {
constexpr size_t kDocumentStart = 2048;
}  // namespace

void SecretTextRelease::operator()(char* text) const
{
    // unique_ptr calls this only for a non-null pointer; it wipes up to the first NUL of the
    // received text.
    explicit_bzero(text, std::strlen(text));
    std::free(text);
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The first pass with a null buffer only counts; it uses a copy because a va_list cannot be
    // walked twice.
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // size + 1 covers the NUL that std::string keeps past its size.
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
    va_end(args);
    return text;
}

DocumentBuffer::~DocumentBuffer()
{
    if (buffer_) {
        // Wipes the whole capacity, not only the length, since an earlier, longer text may remain
        // past it.
        explicit_bzero(buffer_.get(), capacity_);
    }
}

bool DocumentBuffer::allocate()
{
    // The old buffer is wiped before reset frees it.
    if (buffer_) {
        explicit_bzero(buffer_.get(), capacity_);
    }
    buffer_.reset(static_cast<char*>(std::malloc(kDocumentStart)));
    length_ = 0;
    if (!buffer_) {
        capacity_ = 0;
        return false;
    }
    capacity_ = kDocumentStart;
    buffer_.get()[0] = '\0';
    return true;
}

bool DocumentBuffer::reserve(size_t length)
{
    if (!buffer_) {
        return false;
    }
    // Ownership is handed to extend_buf, which may move or free the block; on failure buffer_ is
    // already empty.
    char* raw = buffer_.release();
    // One more byte for the NUL that append copies.
    if (extend_buf(&raw, &capacity_, length_ + length + 1) != 0) {
        capacity_ = 0;
        length_ = 0;
        return false;  // extend_buf has freed the buffer
    }
    buffer_.reset(raw);
    return true;
}

bool DocumentBuffer::append(const std::string& piece)
{
    if (!reserve(piece.size())) {
        return false;
    }
    // Copies the NUL too, so text() stays terminated after each append.
    std::memcpy(buffer_.get() + length_, piece.c_str(), piece.size() + 1);
    length_ += piece.size();
    return true;
}

bool DocumentBuffer::appendLogged(const char* function, int line, const std::string& piece)
{
    logDocumentPiece(function, line, piece);
    return append(piece);
}

bool appendFragments(DocumentBuffer& document, std::vector<Fragment>& fragments, const char* function,
                     int line)
{
    size_t total = 0;
    for (const Fragment& fragment : fragments) {
        total += fragment.text.size();
    }
    // Room for all fragments is taken before the first append, and the loop stops at the first
    // failure.
    bool built = document.reserve(total);
    for (size_t i = 0; built && i < fragments.size(); ++i) {
        logDocumentPiece(function, line, fragments[i].logged);
        built = document.append(fragments[i].text);
    }
    // Wiped whether or not the document was built.
    for (Fragment& fragment : fragments) {
        explicit_bzero(fragment.text.data(), fragment.text.size());
    }
    return built;
}

int32_t whenAsked(int32_t asked, int32_t (*transfer)(), const char* function, int line, const char* message)
{
    // Only 1 asks; any other value returns 0 without a transfer.
    if (asked != 1) {
        return 0;
    }
    const int32_t result = transfer();
    if (result != 0) {
        writeLog(function, line, message);
    }
    return result;
}

int32_t sendSection(uint8_t section, const DocumentBuffer& document, const char* label, int32_t notice,
                    const char* function, int line, const std::function<int()>& afterSend)
{
    // Checked once, before runOnModules, and used both inside and after the sends.
    const bool dyad = getDeviceKind() == CORVANE_KIND_DYAD;
    const int32_t result = runOnModules([&]() -> int {
        const int32_t sent = setBmcBackupData(section, document.text());
        if (sent != 0) {
            if (dyad) {
                writeLogf(function, line, "%s error(%d)", label, targetBmcModule());
            } else {
                writeLogf(function, line, "%s error", label);
            }
            return sent;
        }
        // afterSend runs only after a successful send, and its result becomes that module's
        // result.
        return afterSend ? afterSend() : 0;
    });
    // The notice is set whatever the sends returned.
    if (dyad) {
        setCorvaneFlag(notice);
    }
    return result;
}

}  // namespace corvane
