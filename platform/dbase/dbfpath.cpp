#include "platform/dbase/dbfpath.h"

#include "platform/dbase/dbfformat.h"

#include <system_error>

namespace fs = std::filesystem;

namespace qm {

std::optional<fs::path> FindFileNoCase(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    if (wanted.empty()) return std::nullopt;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (DbfSameName(name, wanted) && it->is_regular_file(ec)) {
            return path.has_parent_path() ? path.parent_path() / name : fs::path(name);
        }
    }
    return std::nullopt;
}

fs::path ResolveFileNoCase(const fs::path& path) {
    if (auto found = FindFileNoCase(path)) return *found;
    return path;
}

std::optional<fs::path> FindCompanion(const fs::path& table, std::string_view extension) {
    fs::path companion = table;
    companion.replace_extension(fs::path(std::string(extension)));
    return FindFileNoCase(companion);
}

bool RemoveFileNoCase(const fs::path& path) {
    auto found = FindFileNoCase(path);
    if (!found) return true;
    std::error_code ec;
    fs::remove(*found, ec);
    return !ec;
}

} // namespace qm
