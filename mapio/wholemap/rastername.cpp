/*
 * Gathers the raster names that map settings files list and picks an unused name for a raster that
 * moves to a converted map. Names are compared through RasterNameKey, which drops the extension
 * and the case, so the collected list and a candidate name meet in the same form.
 */
#include "mapio/wholemap/rastername.h"

#include "core/filehelpers.h"
#include "core/inifile.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"

#include <algorithm>
#include <filesystem>

namespace qm {

namespace {

namespace fs = std::filesystem;

// The cast matters where char is signed: a byte above 127 would reach toupper as a negative value,
// which is undefined.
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
    // The extension is replaced on a copy, so the caller's path stays as it is.
    return FileExistsFind(fs::path(ini).replace_extension(".A").string());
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
        // Entries directly in the folder have depth 0, so files are seen down to depth 3, three
        // folders below the start.
        if (it->is_directory(ec) &&
            (it.depth() >= 3 || Upper(it->path().filename().string()).starts_with("RASTERS_"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (Upper(it->path().extension().string()) == ".INI" && IsMapSettings(it->path()))
            AddNamesOfSettings(it->path(), names);
    }
    // The given map's settings are read without the map file test and wherever they lie; a second
    // reading of the same file adds only duplicates, removed below.
    if (!map.empty()) AddNamesOfSettings(fs::path(map).replace_extension(".ini"), names);
    // unique drops only neighbouring duplicates, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string ConvertedRasterName(const tbit& raster, const std::string& sourceMap, const std::string& convertedMap,
                                const std::string& tileFolder, const std::vector<std::string>& taken) {
    const tfilenameparts own = SplitFileName(raster.ShortName());
    const std::string source = SplitFileName(sourceMap).name + "_";
    std::string bare = own.name;
    // With source map OLD and converted map NEW, "old_hill" becomes "NEW_hill", then "NEW_hill_2"
    // if that is used. A name that is nothing but the prefix is not cut, so the rest is never
    // empty.
    if (bare.size() > source.size() && Upper(bare).starts_with(Upper(source))) bare.erase(0, source.size());
    bare = SplitFileName(convertedMap).name + "_" + bare;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? bare : bare + "_" + std::to_string(n);
        const std::string tiles = tileFolder + name + ".BMPPRYX";
        // The taken names must be keys as RasterNameKey makes them, or the search misses them. The
        // folder is joined as it stands and so has to end with its separator.
        const bool used = FileExistsFind(tiles) || RasterFileHeld(tiles, &raster) ||
                          std::find(taken.begin(), taken.end(), RasterNameKey(name + own.extension)) != taken.end();
        if (!used) return name + own.extension;
    }
}

} // namespace qm
