// Report 9, ОГФ 1: the total area of the enterprise by land kind (rows) and forest kind
// (columns) with each row's share in the whole, in four blocks with their totals.
//
// The data step is headless: the working table "BalOGF1.DBF" in the program folder (land
// kinds above 2 from the sub-compartments; rows 1 and 2 the stands of land kinds 1 and 2
// split by the least fullness of their second storey), read back in land-kind order; the
// block filters; and the composer of the printed rows with the block totals S1 to S4 and
// the shares, all summed in hundredths so that no total drifts. A failure stops the run.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "reports/ogfrows.h"

#include "core/result.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm {

class TfRVRPTS;
struct treportdef;
struct treportcontext;

// One row of the working table: areas of forest kinds 1 to 6 in hundredths of a hectare
// (kind 7 counts with kind 2); VG7 holds the area without a forest kind of the form (the
// glades, meadows and roads of the non-wooded land kinds), so that it is in the row's total.
struct togf1row {
    int vp = 0;
    std::array<int64_t, 7> vg{};
    // rTotal: the whole area of the row, the kinds no column prints (5 and none) included.
    int64_t Total() const { return vg[0] + vg[1] + vg[2] + vg[3] + vg[4] + vg[5] + vg[6]; }
};

// The statements of the preparation; B and C are the query-file names, P the program
// folder ('/' at the end), G the enterprise code.
struct togf1statements {
    std::string fileB1, fileC1, sum1; // land kinds above 2
    std::string fileB2, fileC3, sum2; // the stand row 2 (C3); row 1 holds the other stands
};
togf1statements Ogf1Statements(const std::string& P, const std::string& G, const std::string& B, const std::string& C);

// Builds "BalOGF1.DBF" in the program folder from the project of the map folder and returns
// its rows in land-kind order. An existing table is replaced. Every hectare of a real
// sub-compartment is in exactly one row: a stand of land kind 1 or 2 whose second storey
// has no fullness counts in row 1, with the stands of fullness 0.4 and more.
Result<std::vector<togf1row>> PrepareOgf1(const std::string& mapFolder, const std::string& programFolder,
                                          const std::string& code);

// The block filter: mode 1 below the threshold, 2 equal, 3 above, 4 from 7 to 9, any other
// mode every row.
bool Ogf1FilterAccepts(int mode, int threshold, int vp);

// The blocks: filter mode and threshold.
struct togf1block {
    int mode, threshold;
};
// The last block takes every land kind from 10 on, so that no land kind is left out of the
// totals.
inline constexpr std::array<togf1block, 4> kOgf1Blocks = {{{1, 6}, {2, 6}, {4, 0}, {3, 9}}};

// One printed row: the label and the cells VG1, VG2, VG3, VG4, VG6, total in hundredths;
// the share in tenths of a per cent (none when the grand total is 0).
struct togf1line {
    std::string label;
    std::array<int64_t, 6> cells{};
    int64_t shareTenths = 0;
    bool hasShare = false;
    bool footer = false;
    int block = 0; // 1 to 4
};

// The printed rows of the four blocks with their footer rows; fills the totals.
std::vector<togf1line> ComposeOgf1(const std::vector<togf1row>& rows, const std::map<int64_t, std::string>& names,
                                   togf1totals& totals);

// A share in tenths of a per cent, rounded as the reports round.
int64_t ShareTenths(int64_t part, int64_t whole);

// The report's definition for the catalogue (prepares only once the output dialog was
// opened; publishes "BalOGF1.DBF" and keeps the totals in OgfRows()).
void MakeOgf1Report(TfRVRPTS& catalogue, const std::string& programFolder, treportcontext& context, treportdef& def);

} // namespace qm
