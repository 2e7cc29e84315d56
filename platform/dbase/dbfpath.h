// Table files found the way the program always found them: without regard to the case of
// the name inside its folder ("ABPO.DBF" answers to "ABpo.dbf"), through the shared lookup
// of core/filehelpers.h. The folder part keeps its case. New files get the spelling the
// caller gives.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qm {

// The existing regular file that the path names, found without regard to case; the exact
// spelling wins when it exists. None when there is no such file.
std::optional<std::filesystem::path> FindTableFile(const std::filesystem::path& path);

// The existing spelling, or the path as given when no file answers to it.
std::filesystem::path ResolveTableFile(const std::filesystem::path& path);

// The existing companion of a table file with another extension (".mdx", ".dbt").
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& table, std::string_view extension);

// Removes the file when it exists; false when removing failed, true when it is gone or
// never was.
bool RemoveTableFile(const std::filesystem::path& path);

} // namespace qm
