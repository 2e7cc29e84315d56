// Report 8, "Баланс на ГФ": the area of the forest fund by land territory (rows) and
// ownership kind (columns), kinds 1 and 2 printed together as state, 3 and 4 as municipal.
//
// The data step is headless: the sums by territory and kind, pivoted into the working
// table "BalGF.dbf" in the program folder and read back; territories whose every area is 0
// are hidden. A failure stops the run before anything prints.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TfRVRPTS;
struct treportdef;

// One territory: areas of ownership kinds 0 to 11 and 99 in hundredths of a hectare.
struct tbalgfrow {
    int64_t zeml = -1; // -1: no territory code
    std::array<int64_t, 13> vs{};
    int64_t Total() const;
    int64_t State() const { return vs[1] + vs[2]; }
    int64_t Municipal() const { return vs[3] + vs[4]; }
    // Every stored area is 0: the row is hidden.
    bool Empty() const;
};

// The statement of the sums.
std::string BalGFSql(const std::string& code);

// Builds "BalGF.dbf" in the program folder and returns its rows in territory order.
Result<std::vector<tbalgfrow>> PrepareBalGF(const std::string& mapFolder, const std::string& programFolder,
                                            const std::string& code);

// The report's definition for the catalogue (landscape).
void MakeBalGFReport(TfRVRPTS& catalogue, const std::string& programFolder, treportdef& def);

} // namespace qm
