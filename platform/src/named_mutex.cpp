// Named mutexes on flock. Each NamedMutex owns its own open file description
// of the lock file, so two NamedMutex objects of one process exclude each
// other just as two processes do.
#include "host/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace host {

namespace {

constexpr mode_t kLockFolderMode = 01777;  // every user may create lock files; sticky
// A lock file name longer than this is shortened with a hash.
constexpr size_t kMaxEncodedName = 200;
// Pause between two tries of a timed wait (a real wait between processes).
constexpr auto kPollPause = std::chrono::milliseconds(3);

// Uses `folder` when it is a folder, else creates it for every user.
bool prepareFolder(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (::mkdir(folder.c_str(), kLockFolderMode) != 0) {
        if (errno != EEXIST)
            return false;
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // mkdir honours the umask; set the mode we want.
    ::chmod(folder.c_str(), kLockFolderMode);
    return true;
}

// Letters, digits, '-' and '_' stand as they are; everything else becomes
// %XX, so that names cannot leave the folder and stay distinct.
std::string encodeName(std::string_view name)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0x0F]);
        }
    }
    if (out.size() > kMaxEncodedName) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string_view>{}(name));
        out = out.substr(0, kMaxEncodedName - 17) + "~" + hash;
    }
    return out + ".lock";
}

UniqueFd openLockFile(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd && errno == EACCES) {
        // Sticky folders may refuse O_CREAT on another user's existing file.
        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    }
    if (!fd)
        return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    // Let every user open a lock file that we made (umask aside).
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0666)
        ::fchmod(fd.get(), 0666);
    return fd;
}

}  // namespace

std::string NamedMutex::lockFolder()
{
    const char* env = std::getenv("CORVANE_LOCK_DIR");
    if (env && *env)
        return env;
    if (prepareFolder("/run/lock/corvane"))
        return "/run/lock/corvane";
    return "/tmp/corvane-locks";
}

NamedMutex::NamedMutex(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

NamedMutex::~NamedMutex()
{
    if (held_)
        ::flock(fd_.get(), LOCK_UN);
}

std::unique_ptr<NamedMutex> NamedMutex::create(std::string_view name)
{
    const std::string folder = lockFolder();
    if (!prepareFolder(folder))
        return nullptr;
    const std::string path = folder + "/" + encodeName(name);
    UniqueFd fd = openLockFile(path);
    if (!fd)
        return nullptr;
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(fd), path));
}

std::unique_ptr<NamedMutex> NamedMutex::createExclusive(std::string_view name, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    auto mutex = create(name);
    if (!mutex)
        return nullptr;
    if (mutex->wait(0u) == WaitResult::Acquired)
        return mutex;
    if (alreadyExists && mutex->lastError() == EWOULDBLOCK)
        *alreadyExists = true;
    return nullptr;
}

WaitResult NamedMutex::wait(std::optional<uint32_t> timeoutMs)
{
    if (held_) {
        // The holder may wait again, as the owner of a Windows mutex may;
        // each wait needs its release.
        ++depth_;
        return WaitResult::Acquired;
    }
    if (!timeoutMs) {
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            lastError_ = errno;
            return WaitResult::Failed;
        }
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(*timeoutMs);
        for (;;) {
            if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                lastError_ = errno;
                return WaitResult::Failed;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                lastError_ = EWOULDBLOCK;
                return WaitResult::Timeout;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kPollPause, deadline - now));
        }
    }
    held_ = true;
    depth_ = 1;
    return WaitResult::Acquired;
}

bool NamedMutex::release()
{
    if (!held_)
        return false;  // not the owner
    if (--depth_ > 0)
        return true;
    held_ = false;
    return ::flock(fd_.get(), LOCK_UN) == 0;
}

}  // namespace host
