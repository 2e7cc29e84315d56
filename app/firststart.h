// What a new program folder gets on its first start besides the seed's files: the settings
// file "quillmarsh.ini" that opens the demo project, so that a new user sees a map at once.
#pragma once

#include "core/result.h"

#include <filesystem>
#include <string_view>

namespace qm {

// The demo project's map, relative to the program folder (the build writes it into the
// seed's data folder, tools/demogen).
inline constexpr std::string_view DemoMapFile = "data/demo/MT2025.A";

// Writes "quillmarsh.ini" into the program folder when it has none and holds the demo map:
// [SYSTEM] LoadLastFile=1 and [Lastfiles] 1 = the demo map's full name. The name is written
// here, at the first start, because only now is it known where the program folder lies; it
// keeps its case (a path is never upper-cased before it is opened again). A settings file
// already there is the user's and is left alone; so is a folder without the demo.
[[nodiscard]] Status SeedSettingsFile(const std::filesystem::path& programFolder);

} // namespace qm
