/*
 * Provides the path and file helpers of the backup dialogs. It locates the program folder and the
 * files in it, and reads a remembered folder from a key=value line file. It checks and creates a
 * backup folder, and prepares the owner-only work folder. copyFile writes to "<to>.part" and
 * renames it only after a complete, synced write; moveFile falls back to that copy when a rename
 * crosses file systems.
 */
#include "dialogs/backup_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QCoreApplication>
#include <QFile>

#include "corvane/backup.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "host/unique_fd.h"
#include "resources/texts.h"
#include "startup/message_service.h"

namespace {

// Character limit for a folder text together with its suffix, checked in usableFolder.
constexpr int kFolderCharacters = 259;
// The longest line of a path-memory file the dialogs read.
constexpr size_t kPathMemoryLine = 511;
// A path-memory file is a few lines; anything past this is not one.
constexpr off_t kPathMemoryLimit = 64 * 1024;
constexpr size_t kCopyChunk = 64 * 1024;

// For example, "/srv/bk" gives "/srv", "/srv" gives "/", and a path with no slash gives "/".
std::string parentOf(const std::string& folder)
{
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return folder.substr(0, slash);
}

// Read-only as the folder's owner set it (no write bit at all), or not
// writable for this process.
bool readOnly(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // A folder that cannot be stat'ed (for example, a missing one) is not read-only, so
        // prepareBackupFolder goes on to mkdir it.
        return false;
    }
    // 0222 covers every write bit. Writing into a folder also needs search (X) access.
    return (st.st_mode & 0222) == 0 || ::access(folder.c_str(), W_OK | X_OK) != 0;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write() may write only part of the data, so this loops until all of it is written. EINTR
// retries; any other failure returns false with errno left set.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

// The registry's install folder is used when it reads fine and is non-empty; otherwise the running
// program's own folder is used.
std::string programFolder()
{
    std::string folder;
    if (host::installFolder(folder) == host::RegStatus::Ok && !folder.empty()) {
        return folder;
    }
    return pathBytes(QCoreApplication::applicationDirPath());
}

std::string jsonConfigPath()
{
    return host::joinPath(programFolder(), "json_config.ini");
}

std::string workFolder()
{
    return host::joinPath(programFolder(), "temp");
}

std::string readPathMemory(const std::string& path, const char* key)
{
    host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // Anything that cannot be opened, is not a regular file, or is larger than the limit reads as
    // "nothing remembered".
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kPathMemoryLimit) {
        return {};
    }
    std::string text;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(chunk.data(), static_cast<size_t>(got));
        // Checked again during the read, since the file may have grown after fstat.
        if (text.size() > static_cast<size_t>(kPathMemoryLimit)) {
            return {};
        }
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Each line is cut to 511 bytes. The first line that contains the key anywhere wins, and
        // its value runs from after the key to the line end, with a trailing CR removed; for
        // example, "BACKUP_PATH=/srv/bk\r" gives "/srv/bk".
        const std::string line = text.substr(start, std::min(end - start, kPathMemoryLine));
        const size_t found = line.find(key);
        if (found != std::string::npos) {
            std::string value = line.substr(found + std::string_view(key).size());
            if (!value.empty() && value.back() == '\r') {
                value.pop_back();
            }
            return value;
        }
        start = end + 1;
    }
    return {};
}

std::string pathBytes(const QString& path)
{
    // Uses Qt's file-name encoding, so pathText(pathBytes(x)) gives back x for names that encoding
    // can represent.
    return QFile::encodeName(path).toStdString();
}

QString pathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool usableFolder(const QString& folder, int suffixLength, std::string& bytes)
{
    // For example, " /srv/bk// " becomes "/srv/bk", while "/" stays "/". `bytes` is set even when
    // the result is false.
    QString text = folder.trimmed();
    while (text.size() > 1 && text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    bytes = pathBytes(text);
    return text.startsWith(QLatin1Char('/')) && text.size() + suffixLength <= kFolderCharacters &&
           !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           bytes.size() < CORVANE_BACKUP_PATH_SIZE;
}

FolderCheck prepareBackupFolder(const std::string& folder)
{
    // The parent is checked first, so a missing folder under a read-only parent is refused before
    // mkdir. Only the last component is created, so a missing parent ends in CreateFailed.
    if (readOnly(parentOf(folder))) {
        return FolderCheck::NoPermission;
    }
    if (isFolder(folder)) {
        return readOnly(folder) ? FolderCheck::NoPermission : FolderCheck::Ready;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 ? FolderCheck::Ready : FolderCheck::CreateFailed;
}

bool readyBackupFolder(QWidget* parent, const QString& typed, int suffixLength, std::string& folder)
{
    // suffixLength is passed through to the length check; each refusal is shown before false is
    // returned.
    if (!usableFolder(typed, suffixLength, folder)) {
        messageBox(parent, T(6139), MsgIcon::Warning);
        return false;
    }
    switch (prepareBackupFolder(folder)) {
    case FolderCheck::NoPermission:
        messageBox(parent, T(6140), MsgIcon::Warning);
        return false;
    case FolderCheck::CreateFailed:
        messageBox(parent, T(6158), MsgIcon::Warning);
        return false;
    case FolderCheck::Ready:
        break;
    }
    return true;
}

bool regularFileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool prepareWorkFolder(const std::string& folder)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link named like the folder is seen as a link and
    // refused below. Only ENOENT leads to creation.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0) {
            return false;
        }
    }
    // The folder holds section files with passwords: a link or a folder of
    // another user is not used.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ((st.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0);
}

// Source links are not followed, and a source that is not a regular file gives EINVAL. A leftover
// ".part" is removed first so that the O_EXCL create succeeds and never writes through an existing
// file or link.
int copyFile(const std::string& from, const std::string& to)
{
    host::UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (!source) {
        return errno;
    }
    if (::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return EINVAL;
    }
    const std::string part = to + ".part";
    ::unlink(part.c_str());
    host::UniqueFd target(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!target) {
        return errno;
    }
    std::array<char, kCopyChunk> buffer{};
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 ends the copy. On a failed read or write, the errno from that call is kept.
        if (got < 0 || (got > 0 && !writeAll(target.get(), buffer.data(), static_cast<size_t>(got)))) {
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
    }
    // The data is synced before the rename, so the final name only ever points at a complete file.
    if (error == 0 && ::fsync(target.get()) != 0) {
        error = errno;
    }
    // A close failure is recorded only when there was no earlier error, so the first errno is the
    // one returned.
    if (!target.close() && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(part.c_str(), to.c_str()) != 0) {
        error = errno;
    }
    // Any failure removes the partial copy, so `to` is either untouched or fully replaced.
    if (error != 0) {
        ::unlink(part.c_str());
    }
    return error;
}

int moveFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return 0;
    }
    // Only EXDEV, a move across file systems, falls back to copying.
    if (errno != EXDEV) {
        return errno;
    }
    const int error = copyFile(from, to);
    if (error != 0) {
        return error;
    }
    // If removing the source fails, the copy stays at `to` and that errno is returned.
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}
