/*
 * Maps a table path to the file on disk whose name matches it without regard to case. Each lookup
 * here ends in FindTableFile, so resolving, companion search and removal agree on which file a
 * name means.
 */
#include "platform/dbase/dbfpath.h"

#include "core/filehelpers.h"

#include <system_error>

namespace fs = std::filesystem;

namespace qm {

std::optional<fs::path> FindTableFile(const fs::path& path) {
    const std::string name = path.filename().string();
    // Table names never hold wildcards; a name that does names no table.
    if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
    std::optional<std::string> found = FindFileNoCase(path.string());
    std::error_code ec;
    // The error_code overload keeps a failed status query from throwing: it reads as no file, and
    // so does a folder of that name.
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return fs::path(*found);
}

fs::path ResolveTableFile(const fs::path& path) {
    if (auto found = FindTableFile(path)) return *found;
    return path;
}

std::optional<fs::path> FindCompanion(const fs::path& table, std::string_view extension) {
    fs::path companion = table;
    companion.replace_extension(fs::path(std::string(extension)));
    return FindTableFile(companion);
}

bool RemoveTableFile(const fs::path& path) {
    auto found = FindTableFile(path);
    if (!found) return true;
    std::error_code ec;
    fs::remove(*found, ec);
    return !ec;
}

} // namespace qm
