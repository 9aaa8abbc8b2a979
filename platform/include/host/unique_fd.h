#pragma once
// Owners of an open file descriptor (UniqueFd) and of a stdio stream
// (UniqueFile): the handle is closed when its owner ends, ownership moves,
// and an owner is never copied, so that no handle is closed twice or left
// open on an early return.
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace host {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held (if any) and holds `fd` instead.
    void reset(int fd = -1) noexcept
    {
        const int old = std::exchange(fd_, fd);
        if (old >= 0 && old != fd)
            ::close(old);
    }
    // Closes now; false when close() reported an error (for a file just
    // written, its last chance to report one). True when nothing was held.
    bool close() noexcept
    {
        const int old = release();
        return old < 0 || ::close(old) == 0;
    }

private:
    int fd_ = -1;
};

class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(std::FILE* file) noexcept : file_(file) {}
    ~UniqueFile() { reset(); }
    UniqueFile(UniqueFile&& other) noexcept : file_(other.release()) {}
    UniqueFile& operator=(UniqueFile&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;

    std::FILE* get() const noexcept { return file_; }
    explicit operator bool() const noexcept { return file_ != nullptr; }
    std::FILE* release() noexcept { return std::exchange(file_, nullptr); }
    void reset(std::FILE* file = nullptr) noexcept
    {
        std::FILE* old = std::exchange(file_, file);
        if (old && old != file)
            std::fclose(old);
    }
    // Flushes and closes now; false when fclose() reported an error (data
    // that could not be written). True when nothing was held.
    bool close() noexcept
    {
        std::FILE* old = release();
        return !old || std::fclose(old) == 0;
    }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace host
