// The name a raster of a forest map takes when a picture is added to the map or the map is
// converted into another coordinate system. Its tile file goes into a system's raster folder,
// which every map of the system shares by name: a name another map uses would put the
// picture under that map. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qm {

class tbit;

// How a raster's name (a file name without folder) is compared with another's: its bare name
// upper-cased (the tile file is the bare name with ".BMPPRYX", found without regard to case).
std::string RasterNameKey(const std::string& name);

// The names of the rasters that the settings files of the forest maps under folder (a project
// or two deep) and the settings file beside map name, as RasterNameKey gives them.
std::vector<std::string> RasterNamesOfMaps(const std::string& folder, const std::string& map);

// "<converted map's bare name>_<raster's name>", the raster's name first without the source
// map's bare name and "_" in front (so that a name does not grow with each conversion); while
// that name is taken, "_2", "_3", ... before its extension. Taken: a file of its tile file's
// name lies in tileFolder, a raster in memory other than this one holds that file, or its
// key is among taken (RasterNameKey).
std::string ConvertedRasterName(const tbit& raster, const std::string& sourceMap, const std::string& convertedMap,
                                const std::string& tileFolder, const std::vector<std::string>& taken);

// The name of a picture just read into the map (raster's name, the picture's), tiled into
// each of tileFolders: its own when free; else "<map's bare name>_<its own>" (without a
// map, "<its own>_2"), numbered "_2", "_3", ... while taken, as for ConvertedRasterName in
// any of the folders.
std::string NewRasterName(const tbit& raster, const std::string& map, const std::vector<std::string>& tileFolders,
                          const std::vector<std::string>& taken);

} // namespace qm
