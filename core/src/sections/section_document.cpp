// Writing a section document: unbounded pieces, the growing buffer, the
// fragments with their log form, and the received text wiped before it goes.
#include "sections/section_document.h"

#include <string.h>  // explicit_bzero

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "transfer/json_internal.h"

namespace corvane {

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
    va_end(args);
    return text;
}

namespace {
constexpr size_t kDocumentStart = 2048;
} // namespace

DocumentBuffer::~DocumentBuffer()
{
    if (buffer_) {
        explicit_bzero(buffer_.get(), capacity_);
    }
}

bool DocumentBuffer::allocate()
{
    buffer_.reset(static_cast<char*>(std::malloc(kDocumentStart)));
    if (!buffer_) {
        return false;
    }
    capacity_ = kDocumentStart;
    buffer_.get()[0] = '\0';
    return true;
}

bool DocumentBuffer::reserve(size_t length)
{
    char* raw = buffer_.release();
    if (extend_buf(&raw, &capacity_, length_ + length + 1) != 0) {
        capacity_ = 0;
        return false;  // extend_buf has freed the buffer
    }
    buffer_.reset(raw);
    return true;
}

bool DocumentBuffer::append(const std::string& piece)
{
    if (!buffer_ || !reserve(piece.size())) {
        return false;
    }
    std::memcpy(buffer_.get() + length_, piece.c_str(), piece.size() + 1);
    length_ += piece.size();
    return true;
}

void SecretTextRelease::operator()(char* text) const
{
    explicit_bzero(text, std::strlen(text));
    std::free(text);
}

bool appendFragments(DocumentBuffer& document, std::vector<Fragment>& fragments, const char* function, int line)
{
    size_t total = 0;
    for (const Fragment& fragment : fragments) {
        total += fragment.text.size();
    }
    bool built = document.reserve(total);
    for (size_t i = 0; built && i < fragments.size(); ++i) {
        logDocumentPiece(function, line, fragments[i].logged);
        built = document.append(fragments[i].text);
    }
    for (Fragment& fragment : fragments) {
        explicit_bzero(fragment.text.data(), fragment.text.size());
    }
    return built;
}

} // namespace corvane
