#pragma once
// Inside the backup engine: the sizes of its paths, the one writer of
// backup files, the listing of the staging folder and the one way it
// starts an outside program. Shared by backup.cpp, backup_files.cpp,
// outside_programs.cpp, other_bmc.cpp and fru.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::backup {

// Paths are refused (with a log line), never cut, when they do not fit the
// buffers the engine's callers know: section files, other backup files and
// the staging folder, path-memory files and program paths.
constexpr size_t kSectionPathSize = 300;
constexpr size_t kFilePathSize = 512;
constexpr size_t kProgramPathSize = 1024;

// The largest file the engine reads back (a section document, the marker).
constexpr size_t kMaxFileSize = 1024 * 1024;

// At most this many files of the staging folder go into an archive besides
// the marker.
constexpr size_t kMaxArchiveNames = 16;

constexpr const char* kMarkerName = "_corvane_zip";
constexpr const char* kStagingName = "temp";

// folder + "/" + name when it fits `capacity` bytes with its terminator;
// otherwise a log line under `function` and nothing.
std::optional<std::string> joinPath(const char* function, std::string_view folder, std::string_view name,
                                    size_t capacity);

enum class WriteResult { Written, OpenFailed, WriteFailed };

// Writes `bytes` as the whole content of `path`: into a new owner-only
// (0600) file beside it, flushed to disk and renamed over `path` only when
// complete; the temporary file is removed on every failure, so `path` is
// either the old file or the new one. Nothing is written for no bytes
// (WriteFailed).
WriteResult writeFileAtomically(const std::string& path, std::span<const char> bytes);

// The whole file when it opens and holds at most `limit` bytes.
enum class ReadResult { Read, OpenFailed, ReadFailed, TooLarge };
ReadResult readWholeFile(const std::string& path, size_t limit, std::string& out);

// Reads exactly `size` bytes into `buffer` (which holds `size` bytes); a file
// of any other length is refused with a log line. 0 / -1.
int read_backupData_binary(uint8_t* buffer, const std::string& path, size_t size);

// Removes `path` when it exists; false (errno kept) when it cannot be removed.
bool removeIfPresent(const std::string& path);

// The regular files of `folder` besides the marker, sorted by name, at most
// kMaxArchiveNames; `overLimit` tells that more were there ("Search File is
// over limit(16) : NAME" names the first left out). Entries that are not
// regular files (folders, links, devices) are not listed. nullopt when the
// folder cannot be read.
struct FileList {
    std::vector<std::string> names;
    bool overLimit = false;
};
std::optional<FileList> listBackupFiles(const std::string& folder);

// Makes `folder` a folder of this user's own (0700), creating it when
// missing; a symbolic link, another file or a folder of another owner is
// refused with a log line. 0 / -1.
int preparePrivateFolder(const std::string& folder);

// The tool folder's staging folder, made private; nullopt (logged) when its
// path does not fit or it cannot be made so.
std::optional<std::string> stagingFolder(const char* toolDir);

// Starts `argv` in `workDir` and waits for its end (execute_process): 0 when
// it ran and ended with exit status 0; -1 when it could not start, ended
// with another status or on a signal, or was stopped because it did not end
// within the time bound. Each outcome has its log line. `exitStatus`, when
// given, receives the exit status of a program that ended (128 + N when
// signal N ended it; -1 when it did not start or was stopped).
int execute_process(const std::vector<std::string>& argv, const std::string& workDir,
                    int* exitStatus = nullptr);

// The time bound of every outside program (default host::kProcessTimeoutMs);
// tests shorten it. 0 restores the default.
void setProcessTimeoutMs(uint32_t ms);

// Appends "\n" and `name` to the caller's list of CORVANE_BACKUP_LIST_SIZE
// bytes when the list is terminated within it and both fit; otherwise logs
// and leaves the list as it is.
void appendToList(char* list, const char* name);

// The path-memory files: `ownKey` + `value` becomes the file's line for that
// key; the first line that starts with the other key is kept as it was read
// (with a line end of its own when another line follows it). ownFirst puts
// the own line first ("%s%s\n", then the kept line); otherwise the kept line
// comes first and the own line follows without a line end. Written through
// writeFileAtomically. Log lines under `function`. 0 / -1.
int rewritePathMemory(const char* function, const std::string& path, const char* ownKey, const char* otherKey,
                      std::string_view value, bool ownFirst);

constexpr const char* kBackupKey = "BACKUP_PATH=";
constexpr const char* kRestoreKey = "RESTORE_PATH=";

// The text of a NUL-terminated field of `size` bytes; nullopt when it is not
// terminated within it.
std::optional<std::string_view> fieldText(const char* field, size_t size);

}  // namespace corvane::backup
