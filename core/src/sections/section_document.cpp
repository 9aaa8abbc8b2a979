// Writing a section document (section_document.h).
#include "sections/section_document.h"

#include <string.h>  // explicit_bzero

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace corvane {
namespace {
constexpr size_t kDocumentStart = 2048;
} // namespace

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

void ReceivedTextRelease::operator()(char* text) const
{
    explicit_bzero(text, std::strlen(text));
    std::free(text);
}

DocumentBuffer::~DocumentBuffer()
{
    if (buffer_) {
        explicit_bzero(buffer_.get(), capacity_);
    }
}

bool DocumentBuffer::allocate(size_t expected)
{
    const size_t capacity = expected < kDocumentStart ? kDocumentStart : expected + 1;
    buffer_.reset(static_cast<char*>(std::malloc(capacity)));
    if (!buffer_) {
        return false;
    }
    capacity_ = capacity;
    length_ = 0;
    buffer_.get()[0] = '\0';
    return true;
}

bool DocumentBuffer::append(std::string_view piece)
{
    char* raw = buffer_.release();
    if (extend_buf(&raw, &capacity_, length_ + piece.size() + 1) != 0) {
        capacity_ = 0;
        length_ = 0;
        return false;  // extend_buf has freed the buffer
    }
    buffer_.reset(raw);
    std::memcpy(raw + length_, piece.data(), piece.size());
    length_ += piece.size();
    raw[length_] = '\0';
    return true;
}

} // namespace corvane
