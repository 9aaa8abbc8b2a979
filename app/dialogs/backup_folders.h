#pragma once
// The folders and files of the backup, restore and initialisation dialogs:
// the program folder with its "json_config.ini" and work folder, the checks
// of a folder that a backup is written into, and file moves and copies that
// never leave a half-written file under the final name.
#include <string>

#include <QString>

class QWidget;

// The program folder: the installation folder ("PathName"), where the
// program, the archive tools, "version" and the BIOS site scripts stand side
// by side. It holds "bkup_rstr_config.ini", "json_config.ini" and the work
// folder "temp". Without "PathName": the running program's folder.
std::string programFolder();
// "json_config.ini" of the program folder.
std::string jsonConfigPath();
// The work folder "temp" of the program folder, where the backup engine packs
// and unpacks the archive of the two-module series.
std::string workFolder();

// Keys of the path-memory files.
inline constexpr const char* kBackupPathKey = "BACKUP_PATH=";
inline constexpr const char* kRestorePathKey = "RESTORE_PATH=";
// The folder recorded after `key` in a path-memory file, up to the line end;
// empty when the file or the key is missing. Lines count up to 511 bytes.
std::string readPathMemory(const std::string& path, const char* key);

// A path as the file system takes it and back.
std::string pathBytes(const QString& path);
QString pathText(const std::string& path);

// A folder text that a dialog may hand on: absolute, at most 259 characters
// with `suffixLength` more characters after it (a separator and a file
// name), no line end, and short enough for the backup request record.
// Trailing separators are dropped.
bool usableFolder(const QString& folder, int suffixLength, std::string& bytes);

enum class FolderCheck {
    Ready,         // the folder exists (or was created) and can be written
    NoPermission,  // its parent, or the folder itself, is read-only
    CreateFailed,  // it was missing and could not be created
};
// The folder a backup is written into: refused under a read-only parent,
// created (owner-only) when missing.
FolderCheck prepareBackupFolder(const std::string& folder);
// Both of the above for the folder the user typed, each refusal shown to the
// user (6139 unusable, 6140 not writable, 6158 not made): true when `folder`
// holds the folder, ready to be written into.
bool readyBackupFolder(QWidget* parent, const QString& typed, int suffixLength, std::string& folder);

bool regularFileExists(const std::string& path);
// Creates the work folder when missing (owner-only); false when it is not a
// folder of this user.
bool prepareWorkFolder(const std::string& folder);

// Copies `from` to `to` (owner-only), replacing it only when the copy is
// complete. 0, or the errno of the failure.
int copyFile(const std::string& from, const std::string& to);
// Moves `from` to `to`, replacing it: a rename, or across file systems a
// complete copy and the removal of `from`. 0, or the errno of the failure.
int moveFile(const std::string& from, const std::string& to);
