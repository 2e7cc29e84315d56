// The demo project a new user finds in the program folder: the forest map of the
// fictional enterprise "ДГС Тихолес" (code MT) with its inventory tables beside it, and
// its row in the project register as a working project. Written with the program's own
// map model, map file writer and table objects, so that it is exactly what the program
// itself would have saved.
#pragma once

#include "core/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qm::demo {

inline constexpr const char* DemoEnterpriseCode = "MT";

struct tdemoparams {
    uint32_t seed = 20250611;
    // The date written into the map file's header, so that a build gives the same bytes.
    std::chrono::year_month_day date{std::chrono::year{2025} / 3 / 3};
};

struct tdemosummary {
    std::filesystem::path mapFile;
    int otdels = 0;
    int pods = 0;
    int lines = 0;
    double hectares = 0; // the sum of the sub-compartment areas
};

// Writes the demo into the program folder (a seed being built, or a test's folder):
// the folder "data/demo" made anew with the map "MT2025.A" and the tables "MT*.DBF",
// and the project's row (status 2) in the folder's "projects.dbf", which is created when
// missing. Sets Engine().ProgramFolder, DataFolder and Today; uses the open-table cache,
// making it for the call when there is none. A table or file that cannot be written fails
// the whole call with its message (Windows-1251).
[[nodiscard]] Result<tdemosummary> MakeDemoProject(const std::filesystem::path& programFolder,
                                                   const tdemoparams& params = {});

} // namespace qm::demo
