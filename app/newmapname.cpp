/*
 * Takes a folder from the shell settings and counts up numbered file names in it until one is
 * free. Nothing is created or reserved, so a name is free only as of the call.
 */
#include "app/newmapname.h"

#include "app/settings.h"
#include "core/engine.h"
#include "core/filehelpers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qm {

namespace {

namespace fs = std::filesystem;

// The generated names are ASCII: folding the ASCII letters is enough to compare them.
std::string Folded(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

} // namespace

std::string NewMapFolder() {
    std::error_code ec;
    const std::string& last = Shell().LastFolder;
    // With ec a failed lookup counts as no directory instead of throwing, so the data folder takes
    // over.
    if (!last.empty() && fs::is_directory(last, ec)) return last;
    return Engine().DataFolder;
}

std::string NewMapName(const std::string& folder, int32_t first, const std::vector<std::string>& openMaps) {
    std::vector<std::string> taken;
    // Only file names are kept, so an open NONAME3.a in another folder blocks number 3 here too.
    for (const std::string& open : openMaps)
        taken.push_back(Folded(fs::path(open).filename().string()));
    for (int32_t n = std::max(first, 1);; ++n) {
        const std::string name = "NONAME" + std::to_string(n) + ".a";
        const std::string path = (fs::path(folder) / name).lexically_normal().string();
        if (std::find(taken.begin(), taken.end(), Folded(name)) != taken.end()) continue;
        if (FileExistsFind(path)) continue;
        return path;
    }
}

} // namespace qm
