#pragma once
// The registry store: keys below HKEY_LOCAL_MACHINE with string and DWORD
// values, kept in one text file (default /etc/corvane/registry, or the file
// named by CORVANE_REGISTRY). The file format, one key per section:
//
//   ; comment
//   [SOFTWARE\VYR\CORVANE]
//   "PathName"="/opt/corvane"
//   "DebugMode"="0"
//   [SYSTEM\CurrentControlSet\Services\VYRRAS\Parameters]
//   "WDTEnable"=dword:00000001
//
// Key paths compare without regard to case, as the registry's do; value names
// too. A key exists when it has a section or is the parent of one that has.
// Inside a quoted name or string \" and \\ stand for a quote and a
// backslash; \n, \r, \t and \xHH for control characters. Lines starting
// with ';' or '#' are comments. Anything else makes the file Malformed, and a
// malformed file is never rewritten.
// Writes re-read the file under a lock on its folder, change only the line
// concerned (comments and order stay) and replace the file atomically
// (temporary file in the same folder, fsync, rename), keeping its
// permissions; a new file gets 0644, its folder is created when missing.
// A string value read as a DWORD, or a DWORD read as a string, is
// ValueNotFound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/export.h"

namespace host {

enum class RegStatus {
    Ok,
    KeyNotFound,      // ERROR_FILE_NOT_FOUND on open
    ValueNotFound,    // ERROR_FILE_NOT_FOUND on query
    MoreData,         // ERROR_MORE_DATA: the value does not fit the caller's buffer
    Malformed,        // the store's file cannot be parsed (reported, never a crash)
    IoError,          // the file cannot be read or written
    InvalidArgument,  // an empty or unusable key path, a NUL in a name or string
};

// Windows error code the registry would give for a status (0, 2, 234, 13, 5, 87).
CORVANE_EXPORT int regErrorCode(RegStatus status);

class CORVANE_EXPORT RegistryStore {
public:
    explicit RegistryStore(std::string filePath);
    const std::string& filePath() const { return path_; }

    RegStatus keyExists(std::string_view key) const;
    // Copies the string value with its terminating NUL into `out`; MoreData
    // when value + NUL does not fit (nothing copied). `length` gets the size
    // needed including the NUL.
    RegStatus readString(std::string_view key, std::string_view name, std::span<char> out,
                         size_t* length = nullptr) const;
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;
    RegStatus readDword(std::string_view key, std::string_view name, uint32_t& out) const;
    // The key must exist (as an opened registry key would); the value is
    // created or replaced.
    RegStatus writeString(std::string_view key, std::string_view name, std::string_view value);
    RegStatus writeDword(std::string_view key, std::string_view name, uint32_t value);
    // Creates the key (and the file) when missing.
    RegStatus createKey(std::string_view key);

private:
    std::string path_;
};

// The store of this process: CORVANE_REGISTRY, else /etc/corvane/registry.
// Re-reads the environment on every call, so tests may point it elsewhere.
CORVANE_EXPORT RegistryStore registry();

// The system's own key and its values.
inline constexpr std::string_view kCorvaneKey = "SOFTWARE\\VYR\\CORVANE";

// The longest installation folder accepted: the program keeps it in buffers
// of 300 bytes with their NUL.
inline constexpr size_t kMaxInstallFolder = 299;

// The installation folder: "PathName" of the system's key, the one place it
// is read. Ok with the folder as stored; KeyNotFound or ValueNotFound when
// it is missing; MoreData when it is longer than kMaxInstallFolder (refused,
// never cut); Malformed or IoError when the store cannot be read. `folder`
// is cleared on every failure.
CORVANE_EXPORT RegStatus installFolder(std::string& folder);

}  // namespace host
