// The name a new map window's map is proposed under until it is first saved: never one an
// open map or a file of its folder has, so that no save can replace another map unasked.
// Paths are UTF-8. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The folder a new map is proposed in: the folder of the last map opened when it exists,
// else the data folder (never the program folder by default).
std::string NewMapFolder();

// "NONAME" + n + ".a" in the folder, n counted up from first (at least 1) until neither a map
// in openMaps nor an entry of the folder has that file name, letter case aside.
std::string NewMapName(const std::string& folder, int32_t first, const std::vector<std::string>& openMaps);

} // namespace qm
