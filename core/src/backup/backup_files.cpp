// The files of a backup set: the one writer (owner-only, written to a
// temporary name and renamed into place when complete), reading section
// files back with the clock filter of "network.json", the document check,
// the path-memory files, and listing and clearing a folder.
#include <dirent.h>
#include <fcntl.h>
#include <string.h>  // explicit_bzero
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <json-c/json.h>

#include "backup/backup_internal.h"
#include "command/command_internal.h"
#include "corvane/backup.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "host/unique_fd.h"
#include "transfer/json_internal.h"

namespace corvane::backup {
namespace {

// The path-memory file lives in the folder given to read_bkup_rstr_config and
// write_bkup_rstr_config; each line there is a key followed directly by a folder, and
// rewritePathMemory keeps at most one line per key.
constexpr const char* kPathMemoryName = "bkup_rstr_config.ini";
// A path-memory file is a few short lines; anything beyond this is not one.
constexpr size_t kPathMemoryLimit = 64 * 1024;
// clearBackupFiles tries unlinkat this many times per name, with no pause between tries, before it
// gives up and answers -1.
constexpr int kDeleteAttempts = 10;
// The clock line of a network document, left out when it is restored.
constexpr const char* kClockMark = "\"CURTIME\" :";
// Only the base name is compared, so the clock lines are dropped from "/any/folder/network.json"
// but kept in a copy saved under another name.
constexpr const char* kNetworkFile = "network.json";

// Returns the text after the last slash, or the whole path when there is none: "/a/b/network.json"
// gives "network.json", and a path ending in a slash gives "".
std::string baseName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Returns the folder used for the temporary file and for the folder fsync: "x.json" gives ".",
// "/x.json" gives "/", and "/tmp/b/x.json" gives "/tmp/b".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A short write moves the pointer forward and the loop goes on, and EINTR retries. Any other error
// answers false, with errno left as write set it.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a file for reading without waiting on it (a FIFO or device put in
// place of a backup file never blocks the engine) and refuses anything but
// a regular file.
host::UniqueFd openRegular(const std::string& path)
{
    host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return fd;
    struct stat st {};
    // fstat checks the descriptor that was opened, so the file tested is the file read. A refusal
    // sets errno to EINVAL so a caller that logs errno sees a reason.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return host::UniqueFd();
    }
    return fd;
}

// Reads at most `limit` bytes (plus one, to tell a larger file).
ReadResult readFrom(int fd, size_t limit, std::string& out)
{
    // Reads 4096-byte pieces until end of file. The size is checked after each piece, so out can
    // pass limit by up to one piece before TooLarge. For example, with limit 10 an 11-byte file
    // answers TooLarge with all 11 bytes in out, which the caller wipes.
    out.clear();
    char piece[4096];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::ReadFailed;
        }
        if (n == 0)
            return ReadResult::Read;
        out.append(piece, static_cast<size_t>(n));
        if (out.size() > limit)
            return ReadResult::TooLarge;
    }
}

// explicit_bzero zeroes the current bytes in a way the compiler may not remove, so document text
// that can hold passwords does not stay in the buffer. clear() then empties the string.
void wipe(std::string& text)
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

// The lines of `text`, each with its line feed when it has one.
std::vector<std::string_view> linesOf(std::string_view text)
{
    // "a\nb" gives "a\n" and "b", "\n\n" gives two "\n" lines, and "" gives no lines. The views
    // point into text, so text must outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The value of the first line that starts with `key`, without its line
// end; nullopt when there is no such line.
std::optional<std::string> valueOf(std::string_view text, std::string_view key)
{
    // A line matches when it starts with key byte for byte, and the first match wins. Trailing CR
    // and LF are stripped, so with key "K" the line "K/tmp\r\n" gives "/tmp".
    for (std::string_view line : linesOf(text)) {
        if (line.substr(0, key.size()) != key)
            continue;
        std::string_view value = line.substr(key.size());
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

// A slash is added only when folder lacks one, so "/tmp/b" and "/tmp/b/" with "x.json" both give
// "/tmp/b/x.json". capacity counts the NUL: that 13-character path passes with capacity 14 and
// fails with capacity 13.
std::optional<std::string> joinPath(const char* function, std::string_view folder, std::string_view name,
                                    size_t capacity)
{
    // An empty folder would put the file at the root.
    if (folder.empty()) {
        writeLogf(function, __LINE__, "no folder for %.*s", static_cast<int>(name.size()), name.data());
        return std::nullopt;
    }
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.back() != '/')
        path += '/';
    path.append(name);
    if (path.size() + 1 > capacity) {
        writeLogf(function, __LINE__, "path too long (%zu bytes, at most %zu) : %s", path.size(),
                  capacity - 1, path.c_str());
        return std::nullopt;
    }
    return path;
}

// Gives the text up to the first NUL found within size bytes. It gives nullopt for a null field,
// for size 0, or when no NUL is found, so a fixed field is never read past its end.
std::optional<std::string_view> fieldText(const char* field, size_t size)
{
    if (!field)
        return std::nullopt;
    const void* end = std::memchr(field, '\0', size);
    if (!end)
        return std::nullopt;
    return std::string_view(field, static_cast<size_t>(static_cast<const char*>(end) - field));
}

// For "/tmp/b/x.json" the temporary file is "/tmp/b/.x.json.XXXXXX". Its data is flushed with
// fsync before the rename, so the target holds either its old contents or the whole new file.
WriteResult writeFileAtomically(const std::string& path, std::span<const char> bytes)
{
    // The temporary file lives beside the target, so that the rename stays
    // within one file system; mkostemp creates it 0600.
    std::string temporary = folderOf(path) + "/." + baseName(path) + ".XXXXXX";
    host::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd)
        return WriteResult::OpenFailed;
    // written starts false for an empty span, so an empty file never replaces the target and the
    // answer is WriteFailed.
    bool written = !bytes.empty() && ::fchmod(fd.get(), 0600) == 0 &&
                   writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    // close() comes first in the expression, so it runs even after an earlier step failed. A close
    // failure also counts as a failed write.
    written = fd.close() && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
        // The rename itself reaches the disk with its folder.
        host::UniqueFd folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder)
            ::fsync(folder.get());
        return WriteResult::Written;
    }
    // The errno of the step that failed is kept across the unlink of the temporary file, for the
    // caller's log.
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return WriteResult::WriteFailed;
}

// OpenFailed covers both a missing file and one openRegular refused. out is cleared first, so it
// is empty after a failed open.
ReadResult readWholeFile(const std::string& path, size_t limit, std::string& out)
{
    out.clear();
    host::UniqueFd fd = openRegular(path);
    if (!fd)
        return ReadResult::OpenFailed;
    return readFrom(fd.get(), limit, out);
}

// buffer is filled only from a file of exactly size bytes. On any failure buffer is left
// untouched, and a larger file stops at TooLarge because limit equals size.
int read_backupData_binary(uint8_t* buffer, const std::string& path, size_t size)
{
    host::UniqueFd fd = openRegular(path);
    if (!fd) {
        writeLogf("read_backupData_binary", __LINE__, "fopen error : %s", path.c_str());
        return -1;
    }
    std::string bytes;
    const ReadResult result = readFrom(fd.get(), size, bytes);
    if (result == ReadResult::ReadFailed) {
        writeLogf("read_backupData_binary", __LINE__, "fread error : %s", path.c_str());
        return -1;
    }
    // An image of another size is no image of this kind: a short one would
    // leave zeros where its bytes are missing.
    if (result == ReadResult::TooLarge || bytes.size() != size) {
        writeLogf("read_backupData_binary", __LINE__, "file size is not %zu bytes : %s", size, path.c_str());
        return -1;
    }
    std::memcpy(buffer, bytes.data(), size);
    return 0;
}

// Answers true when the file was removed or was already absent, and false for any other error,
// with errno set.
bool removeIfPresent(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Skips ".", "..", the marker file and folders, and logs and skips anything that is not a regular
// file (links are not followed). An entry whose fstatat fails is skipped silently. The answer is
// nullopt only when the folder cannot be opened.
std::optional<FileList> listBackupFiles(const std::string& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == kMarkerName)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (!S_ISREG(st.st_mode)) {
            // A link could take a file from outside the folder into the archive.
            writeLogf("search_bkup_files", __LINE__, "Skip File (not a regular file) : %s/%s", folder.c_str(),
                      name.c_str());
            continue;
        }
        names.push_back(name);
    }
    // The names are sorted before the cut, so the names kept are the first kMaxArchiveNames in
    // byte order, whatever order readdir gave.
    std::sort(names.begin(), names.end());
    FileList list;
    if (names.size() > kMaxArchiveNames) {
        // Logs the first name that is left out.
        writeLogf("search_bkup_files", __LINE__, "Search File is over limit(%zu) : %s", kMaxArchiveNames,
                  names[kMaxArchiveNames].c_str());
        list.overLimit = true;
        names.resize(kMaxArchiveNames);
    }
    list.names = std::move(names);
    return list;
}

// Creates a missing folder with mode 0700. lstat means a link to a folder fails S_ISDIR and is
// refused. The folder must belong to the effective user. Any other mode, 0755 or setuid and sticky
// bits included, is set back to exactly 0700.
int preparePrivateFolder(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0) {
            writeLogf("preparePrivateFolder", __LINE__, "cannot create folder(%d) : %s", errno,
                      folder.c_str());
            return -1;
        }
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        writeLogf("preparePrivateFolder", __LINE__, "not a folder of this user : %s", folder.c_str());
        return -1;
    }
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        writeLogf("preparePrivateFolder", __LINE__, "cannot make folder private(%d) : %s", errno,
                  folder.c_str());
        return -1;
    }
    return 0;
}

// Joins toolDir with kStagingName within kFilePathSize and makes it private. The answer is nullopt
// for a null or empty toolDir, an overlong path, or a folder that cannot be prepared.
std::optional<std::string> stagingFolder(const char* toolDir)
{
    if (!toolDir || !*toolDir) {
        writeLogf("stagingFolder", __LINE__, "no tool folder");
        return std::nullopt;
    }
    std::optional<std::string> staging = joinPath("stagingFolder", toolDir, kStagingName, kFilePathSize);
    if (!staging || preparePrivateFolder(*staging) != 0)
        return std::nullopt;
    return staging;
}

// Each name is preceded by a line feed, so an empty list becomes
// "\nuseraccount.json\nnetwork.json". For a list of t characters and a name of n, t+n+2 must fit
// within CORVANE_BACKUP_LIST_SIZE; otherwise the name is logged and dropped.
void appendToList(char* list, const char* name)
{
    if (!list || !name)
        return;
    const std::optional<std::string_view> text = fieldText(list, CORVANE_BACKUP_LIST_SIZE);
    if (!text) {
        writeLogf("appendToList", __LINE__, "result list is not terminated within %d bytes",
                  CORVANE_BACKUP_LIST_SIZE);
        return;
    }
    const size_t length = std::strlen(name);
    if (text->size() + 1 + length + 1 > CORVANE_BACKUP_LIST_SIZE) {
        writeLogf("appendToList", __LINE__, "result list is full : %s", name);
        return;
    }
    char* end = list + text->size();
    end[0] = '\n';
    std::memcpy(end + 1, name, length + 1);
}

// Keeps only the first line of the file that starts with otherKey and drops every other line. With
// keys K1 (own) and K2 and a file holding "K2/y\n", the value "/x" gives "K1/x\nK2/y\n" when
// ownFirst, else "K2/y\nK1/x".
int rewritePathMemory(const char* function, const std::string& path, const char* ownKey, const char* otherKey,
                      std::string_view value, bool ownFirst)
{
    // A line end in the folder would make a line of its own.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        writeLogf(function, __LINE__, "folder holds a line end : %s", path.c_str());
        return -1;
    }
    std::string existing;
    std::string kept;
    // A missing or unreadable file is logged here and then written fresh, holding only the own
    // line.
    if (readWholeFile(path, kPathMemoryLimit, existing) != ReadResult::Read) {
        writeLogf(function, __LINE__, "fopen(read) error : %s", path.c_str());
    } else {
        for (std::string_view line : linesOf(existing)) {
            if (line.substr(0, std::strlen(otherKey)) == otherKey) {
                kept = std::string(line);
                break;
            }
        }
    }
    const std::string own = std::string(ownKey) + std::string(value);
    std::string content;
    if (ownFirst) {
        content = own + "\n" + kept;
    } else {
        if (!kept.empty() && kept.back() != '\n')
            kept += '\n';
        content = kept + own;
    }
    if (writeFileAtomically(path, content) != WriteResult::Written) {
        writeLogf(function, __LINE__, "fopen(write) error : %s", path.c_str());
        return -1;
    }
    return 0;
}

}  // namespace corvane::backup

using namespace corvane;
using namespace corvane::backup;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t read_backupData(char** data, const char* path)
try {
    // *data is set to null before any step can fail, so each failure leaves the caller with null.
    // On success it gets a calloc'd buffer that the caller frees.
    if (!data || !path) {
        CORE_LOG("read_backupData invalid argument");
        return -1;
    }
    *data = nullptr;
    const bool dropClock = baseName(path) == kNetworkFile;
    std::string text;
    switch (readWholeFile(path, kMaxFileSize, text)) {
    case ReadResult::Read:
        break;
    case ReadResult::OpenFailed:
        CORE_LOG("fopen error : %s", path);
        return -1;
    case ReadResult::TooLarge:
        wipe(text);
        CORE_LOG("file is larger than %zu bytes : %s", kMaxFileSize, path);
        return -1;
    case ReadResult::ReadFailed:
        wipe(text);
        CORE_LOG("fgets error : %s", path);
        return -1;
    }
    // Whole lines are kept or left out, however long they are.
    std::string kept;
    kept.reserve(text.size());
    for (std::string_view line : linesOf(text)) {
        // Any line that contains the clock mark anywhere is dropped whole, together with its line
        // feed.
        if (dropClock && line.find(kClockMark) != std::string_view::npos)
            continue;
        kept.append(line);
    }
    wipe(text);
    // calloc zero-fills the buffer, so the extra byte ends the text, and an empty file gives a
    // one-byte "" buffer.
    char* buffer = static_cast<char*>(std::calloc(kept.size() + 1, 1));
    if (!buffer) {
        wipe(kept);
        CORE_LOG("malloc error : %s", path);
        return -1;
    }
    std::memcpy(buffer, kept.data(), kept.size());
    wipe(kept);
    *data = buffer;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t write_backupData(const char* data, const char* path, int32_t size, int32_t mode)
try {
    (void)mode;  // text and binary files are the same on this system
    // size, not a NUL, bounds the data. A null data with size 0 passes this check but is then
    // refused as an empty write and logged as "fwrite error".
    if (!path || (!data && size != 0) || size < 0) {
        CORE_LOG("write_backupData invalid argument");
        return -1;
    }
    switch (writeFileAtomically(path, std::span<const char>(data, static_cast<size_t>(size)))) {
    case WriteResult::Written:
        return 0;
    case WriteResult::OpenFailed:
        CORE_LOG("fopen error : %s", path);
        return -1;
    case WriteResult::WriteFailed:
        break;
    }
    CORE_LOG("fwrite error : %s", path);
    return -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t check_backupData(int32_t kind, const char* json)
try {
    // A null json, or text json-c cannot parse, answers -1 before the kind is looked at.
    json_object* document = json ? json_tokener_parse(json) : nullptr;
    if (!document) {
        CORE_LOG("json_tokener_parse error : kind(%d)", kind);
        return -1;
    }
    const char* key = nullptr;
    switch (kind) {
    case SECTION_USERACCOUNTCONFIG:
        key = "USERACCOUNTCONFIG";
        break;
    case SECTION_NETWORKCONFIG:
        key = "NETWORKCONFIG";
        break;
    case SECTION_ALERTCONFIG:
        key = "ALERTCONFIG";
        break;
    case SECTION_OPERATIONCONFIG:
        key = "OPERATIONCONFIG";
        break;
    case SECTION_ECOCONFIG:
        key = "ECOCONFIG";
        break;
    case SECTION_BASICCONFIG:
        key = "BASICCONFIG";
        break;
    case SECTION_BATTERYCONFIG:
        key = "BATTERYCONFIG";
        break;
    default:
        break;
    }
    // object_get logs "%s is not exist in JSON file." for a missing key.
    const int32_t result = key && !object_get(document, key) ? -1 : 0;
    // The parsed document is released on both outcomes.
    json_object_put(document);
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t read_bkup_rstr_config(const char* folder, int32_t kind, char* path)
try {
    // path is zeroed up to CORVANE_BACKUP_PATH_SIZE before the arguments are checked, so it reads
    // "" after any failure. This zeroing also ends the copied value, which has no NUL of its own.
    if (path)
        std::memset(path, 0, CORVANE_BACKUP_PATH_SIZE);
    if (!folder || !path || (kind != CORVANE_PATH_BACKUP && kind != CORVANE_PATH_RESTORE)) {
        CORE_LOG("read_bkup_rstr_config invalid argument");
        return -1;
    }
    const std::optional<std::string> file = joinPath(__func__, folder, kPathMemoryName, kProgramPathSize);
    if (!file)
        return -1;
    std::string text;
    if (readWholeFile(*file, kPathMemoryLimit, text) != ReadResult::Read) {
        CORE_LOG("fopen error : %s", file->c_str());
        return -1;
    }
    const char* key = kind == CORVANE_PATH_BACKUP ? kBackupKey : kRestoreKey;
    const std::optional<std::string> value = valueOf(text, key);
    // An empty value fails like a missing key. A value needs at most CORVANE_BACKUP_PATH_SIZE - 1
    // characters to fit with its terminator.
    if (!value || value->empty()) {
        CORE_LOG("can't get directory(%s) : %s", key, file->c_str());
        return -1;
    }
    if (value->size() >= CORVANE_BACKUP_PATH_SIZE) {
        CORE_LOG("directory(%s) longer than %d characters : %s", key, CORVANE_BACKUP_PATH_SIZE - 1,
                 file->c_str());
        return -1;
    }
    std::memcpy(path, value->data(), value->size());
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void write_bkup_rstr_config(const char* folder, const char* path, int32_t kind)
try {
    if (!folder || !path || (kind != CORVANE_PATH_BACKUP && kind != CORVANE_PATH_RESTORE)) {
        CORE_LOG("write_bkup_rstr_config invalid argument");
        return;
    }
    const std::optional<std::string> file = joinPath(__func__, folder, kPathMemoryName, kProgramPathSize);
    if (!file)
        return;
    const bool backup = kind == CORVANE_PATH_BACKUP;
    // The line of the kind given is written first, and the other kind's first line is kept after
    // it. Failures are only logged, since the function answers nothing.
    rewritePathMemory(__func__, *file, backup ? kBackupKey : kRestoreKey, backup ? kRestoreKey : kBackupKey,
                      path, true);
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t clearBackupFiles(const char* folder)
try {
    CORE_LOG_BANNER();
    if (!folder || !*folder) {
        CORE_LOG("clearBackupFiles invalid argument");
        return -1;
    }
    // A folder that does not exist counts as already cleared and answers 0.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder), ::closedir);
    if (!dir) {
        if (errno == ENOENT) {
            CORE_LOG("no such folder, nothing to delete : %s", folder);
            return 0;
        }
        CORE_LOG("cannot open folder(%d) : %s", errno, folder);
        return -1;
    }
    // Names first, deletions afterwards: the listing is not disturbed.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat st {};
        // Only folders are skipped, and nothing is deleted below them. A link is listed and
        // removed as a link, and an entry whose fstatat fails is still listed for deletion.
        if (name == "." || name == ".." ||
            (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISDIR(st.st_mode)))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string full = std::string(folder) + "/" + name;
        CORE_LOG("Delete File : %s", full.c_str());
        bool deleted = false;
        // ENOENT counts as deleted, since the name is gone either way. A name still present after
        // every attempt stops the loop, so later names in sorted order remain.
        for (int attempt = 0; attempt < kDeleteAttempts && !deleted; ++attempt) {
            // unlinkat removes a link itself, never what it points to.
            deleted = ::unlinkat(::dirfd(dir.get()), name.c_str(), 0) == 0 || errno == ENOENT;
            if (!deleted)
                CORE_LOG("Delete File failed : %s", full.c_str());
        }
        if (!deleted)
            return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
