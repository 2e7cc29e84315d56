// File names of tables found the way the tables' home system found them: without regard to
// the case of the name inside its folder ("ABPO.DBF" answers to "ABpo.dbf"). The folder part
// keeps its case. New files get the spelling the caller gives.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qm {

// The existing file whose name equals the path's name ignoring ASCII case, in the path's
// folder; the exact spelling wins when it exists. None when there is no such file.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& path);

// The existing spelling, or the path as given when no file answers to it.
std::filesystem::path ResolveFileNoCase(const std::filesystem::path& path);

// The existing companion of a table file with another extension (".mdx", ".dbt"),
// found without regard to case.
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& table, std::string_view extension);

// Removes the file when it exists (found without regard to case); false when removing
// failed, true when it is gone or never was.
bool RemoveFileNoCase(const std::filesystem::path& path);

} // namespace qm
