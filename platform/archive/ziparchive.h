// Zip archives of files named relative to a root folder: the backups of a project's map and
// table files. Written through libzip into a temporary file beside the archive and renamed
// into place only when complete, so a failed run never leaves a half-written archive nor
// damages an older one. Names inside the archive use '/' and are the names given; files
// are found in the root folder without regard to the case of their names.
// Messages are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// What a written archive holds.
struct ZippedFiles {
    std::vector<std::string> added;   // the names stored, in order
    std::vector<std::string> missing; // the names given that name no file (skipped)
};

// Writes the archive with every named file of the root folder that exists (deflated);
// names that name no file are skipped and listed. An existing archive of that name is
// replaced. A failure's message (Windows-1251) names the archive.
[[nodiscard]] Result<ZippedFiles> ZipFiles(const std::filesystem::path& archive, const std::filesystem::path& root,
                                           const std::vector<std::string>& names);

// The names stored in an archive, in order; none when it cannot be read.
std::optional<std::vector<std::string>> ZipEntryNames(const std::filesystem::path& archive);

// The bytes of one stored file; none when the archive or the name cannot be read.
std::optional<std::string> ZipEntryBytes(const std::filesystem::path& archive, const std::string& name);

} // namespace qm
