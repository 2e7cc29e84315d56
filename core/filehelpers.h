// File-name splitting and small file tests.
//
// Paths are handed to the system as they are (on Linux: UTF-8 bytes, '/' separators).
// A name is found case-insensitively in its folder when no entry has its exact spelling
// (an existing "ABPO.DBF" answers to "abpo.dbf"), as the program's files were always
// named without regard to case.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace qm {

struct tfilenameparts {
    std::string folder;    // up to and including the last '/', '\' or drive "X:"
    std::string name;      // the bare name: the rest before its last full stop
    std::string extension; // from the last full stop of the rest, the stop included; "" when none
};

// Splits a file name. Both separators are accepted, so stored names holding '\' split
// the same way: "C:\maps\a.b.A" gives "C:\maps\", "a.b" and ".A".
tfilenameparts SplitFileName(std::string_view fileName);
inline constexpr auto& SplitFileName2 = SplitFileName;

// The path of the entry that the path names: the path itself when it exists, else the
// entry of its folder whose name equals the last part without regard to case (Latin and
// Cyrillic letters); the wildcards "*" and "?" in the last part match any run of
// characters and any one character ("*.*" matches every name). Files and folders alike.
std::optional<std::string> FindFileNoCase(const std::string& path);

// The entry that a path relative to base names, each of its parts found as FindFileNoCase
// finds it: registers written elsewhere keep "DEMO\MEDIUM.A" for "demo/medium.a". The parts
// not found (and those with wildcards) are joined as given, so that nothing is made beside an
// existing folder that differs only in case. base ends with '/' or is empty; a relative path
// that starts with '/' is a full path and base is not used.
std::string FindPathNoCase(std::string base, const std::string& relative);

// True when FindFileNoCase finds an entry.
bool FileExistsFind(const std::string& path);
inline constexpr auto& FileExistsFind2 = FileExistsFind;

// True when FileExistsFind is true for any of the paths; the plain names of one folder that
// are not there as given are looked for in one reading of it.
bool AnyFileExistsFind(std::span<const std::string> paths);

// Deletes the file when the name is not empty and the file is found; a failure is not
// reported.
void DeleteFileIfExists(const std::string& name);

// True when the file exists and either it cannot be written by this user (read-only) or
// another program holds a lock on it.
bool FileLockedOrReadOnly(const std::string& name);

// --- Temporary files of a save -------------------------------------------------------
//
// A file is saved by writing a temporary file in the target's folder and renaming that
// over the target once it is complete. Every writer names its temporary alike: the
// target's file name, "~tmp", six letters or digits and, for a writer whose temporary must
// have the extension of its kind (a table), that extension: "LS0001.A~tmpk3Xq9Z",
// "ABPO~tmpk3Xq9Z.dbf". A temporary of a name so long that the temporary's would pass the
// longest file name (255 bytes) takes the name's start and a hash of the whole name in its
// place. A save cut short (the program killed, a power loss) leaves its temporary behind;
// the next save of the same target removes it (and the next open of a map, its own).

// A name for a new temporary of the target, in the target's folder, that no entry has now
// (in any case of its letters); empty when none is found.
std::string TempFileName(const std::string& target, std::string_view extension = {});

// Whether a file name (without folder) is that of a temporary of the target's file name
// (without folder) with that extension (compared without regard to case).
bool IsTempFileOf(std::string_view fileName, std::string_view targetName, std::string_view extension = {});

// Removes the temporaries of the target that earlier saves left in its folder. Only files
// named as temporaries of this very target are touched; failures are not reported.
void RemoveStaleTempFiles(const std::string& target, std::string_view extension = {});

// Makes a complete temporary the target: flushes it to disk, renames it over the target
// and flushes the folder, so that after a power loss the target is the old file or the
// new one, never an empty one. False with *error set to the reason (UTF-8, with the
// system's own, core/systemerror.h) when the temporary could not be flushed or renamed;
// the caller removes it then.
bool CommitTempFile(const std::string& temp, const std::string& target, std::string* error = nullptr);

// Flushes the folder entry of a file just renamed, linked or removed to the disk. The
// system's reason when the folder could not be flushed (the change may then be lost with
// the power); empty on success. A caller that tells the user a change is on the disk heeds it.
std::error_code SyncFolderOf(const std::string& path);

} // namespace qm
