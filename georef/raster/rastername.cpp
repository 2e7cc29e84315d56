#include "georef/raster/rastername.h"

#include "core/filehelpers.h"
#include "core/inifile.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"

#include <algorithm>
#include <filesystem>

namespace qm {

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void AddNamesOfSettings(const fs::path& ini, std::vector<std::string>& names) {
    const MemIniFile file = MemIniFile::Open(ini.string());
    for (const std::string& key : file.ReadSection("bitmaps")) {
        std::string name;
        bool visible = false, comma = false;
        SplitBitmapValue(file.ReadString("bitmaps", key, ""), name, visible, comma);
        if (!SplitFileName(name).name.empty()) names.push_back(RasterNameKey(name));
    }
}

// Whether a settings file is a forest map's: a map file of its bare name beside it.
bool IsMapSettings(const fs::path& ini) {
    return FileExistsFind(fs::path(ini).replace_extension(".A").string());
}

// Whether a raster of that bare name and extension would take a name in use: its tile file
// lies in one of the folders, a raster in memory other than this one holds that file, or its
// key is among taken.
bool NameTaken(const tbit& raster, const std::string& bare, const std::string& extension,
               const std::vector<std::string>& folders, const std::vector<std::string>& taken) {
    if (std::find(taken.begin(), taken.end(), RasterNameKey(bare + extension)) != taken.end()) return true;
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        const std::string tiles = folder + bare + ".BMPPRYX";
        return FileExistsFind(tiles) || RasterFileHeld(tiles, &raster);
    });
}

// bare, or from number first on bare + "_<n>", the first that NameTaken leaves free.
std::string FreeName(const tbit& raster, const std::string& bare, const std::string& extension,
                     const std::vector<std::string>& folders, const std::vector<std::string>& taken, int first) {
    for (int n = first;; ++n) {
        const std::string name = n == 1 ? bare : bare + "_" + std::to_string(n);
        if (!NameTaken(raster, name, extension, folders, taken)) return name + extension;
    }
}

} // namespace

std::string RasterNameKey(const std::string& name) {
    return Upper(SplitFileName(name).name);
}

std::vector<std::string> RasterNamesOfMaps(const std::string& folder, const std::string& map) {
    std::vector<std::string> names;
    std::error_code ec;
    // The projects lie a folder or two under the data folder; the raster folders hold none.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) &&
            (it.depth() >= 3 || Upper(it->path().filename().string()).starts_with("RASTERS_"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (Upper(it->path().extension().string()) == ".INI" && IsMapSettings(it->path()))
            AddNamesOfSettings(it->path(), names);
    }
    if (!map.empty()) AddNamesOfSettings(fs::path(map).replace_extension(".ini"), names);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string ConvertedRasterName(const tbit& raster, const std::string& sourceMap, const std::string& convertedMap,
                                const std::string& tileFolder, const std::vector<std::string>& taken) {
    const tfilenameparts own = SplitFileName(raster.ShortName());
    const std::string source = SplitFileName(sourceMap).name + "_";
    std::string bare = own.name;
    if (bare.size() > source.size() && Upper(bare).starts_with(Upper(source))) bare.erase(0, source.size());
    return FreeName(raster, SplitFileName(convertedMap).name + "_" + bare, own.extension, {tileFolder}, taken, 1);
}

std::string NewRasterName(const tbit& raster, const std::string& map, const std::vector<std::string>& tileFolders,
                          const std::vector<std::string>& taken) {
    const tfilenameparts own = SplitFileName(raster.ShortName());
    if (!NameTaken(raster, own.name, own.extension, tileFolders, taken)) return own.name + own.extension;
    const std::string prefix = SplitFileName(map).name;
    return prefix.empty() ? FreeName(raster, own.name, own.extension, tileFolders, taken, 2)
                          : FreeName(raster, prefix + "_" + own.name, own.extension, tileFolders, taken, 1);
}

} // namespace qm
