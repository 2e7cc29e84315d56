// The run's private temporary folder: made on first use (mode 0700) under $TMPDIR or /tmp,
// so that no other user or program run shares its names. Only files this run registered
// are ever deleted from it. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The folder (UTF-8, trailing '/'); empty when it cannot be made.
std::string RunTempFolder();

// A new file name in the folder: a random number 0..999999 followed by extension (".kml"),
// drawn again until no file of that name exists; the empty file is created and registered.
// Empty when the folder cannot be made.
std::string NewRunTempFile(std::string_view extension);

// The file of that bare name in the folder, registered (it is not created). Empty when the
// folder cannot be made or the name holds a folder separator.
std::string RunTempFile(std::string_view name);

// Deletes the registered files whose name ends with extension (ignoring case; empty: all).
// A file marked read-only is kept. Returns the number deleted.
int DeleteRunTempFiles(std::string_view extension);

// Deletes every registered file, then the folder when it is empty (at program end).
void RemoveRunTempFolder();

} // namespace qm
