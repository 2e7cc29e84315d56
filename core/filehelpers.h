// File-name splitting and small file tests.
//
// Paths are handed to the system as they are (on Linux: UTF-8 bytes, '/' separators).
// A name is found case-insensitively in its folder when no entry has its exact spelling
// (an existing "ABPO.DBF" answers to "abpo.dbf"), as the program's files were always
// named without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// True when FindFileNoCase finds an entry.
bool FileExistsFind(const std::string& path);
inline constexpr auto& FileExistsFind2 = FileExistsFind;

// Deletes the file when the name is not empty and the file is found; a failure is not
// reported.
void DeleteFileIfExists(const std::string& name);

// True when the file exists and either it cannot be written by this user (read-only) or
// another program holds a lock on it.
bool FileLockedOrReadOnly(const std::string& name);

} // namespace qm
