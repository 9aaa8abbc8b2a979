// Writing a section document: formatted pieces and the growing buffer.
#include "sections/section_document.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {
constexpr size_t kDocumentStart = 2048;
} // namespace

std::string formatPiece(const char* fmt, ...)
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

bool DocumentBuffer::allocate()
{
    buffer_.reset(static_cast<char*>(std::malloc(kDocumentStart)));
    if (!buffer_) {
        return false;
    }
    capacity_ = kDocumentStart;
    length_ = 0;
    buffer_.get()[0] = '\0';
    return true;
}

bool DocumentBuffer::append(const std::string& piece)
{
    if (!buffer_) {
        return false;
    }
    char* raw = buffer_.release();
    if (extend_buf(&raw, &capacity_, length_ + piece.size() + 1) != 0) {
        return false;  // extend_buf has freed the buffer
    }
    buffer_.reset(raw);
    std::memcpy(raw + length_, piece.c_str(), piece.size() + 1);
    length_ += piece.size();
    return true;
}

bool DocumentBuffer::appendLogged(const char* function, int line, const std::string& piece)
{
    logDocumentPiece(function, line, piece);
    return append(piece);
}

} // namespace corvane
