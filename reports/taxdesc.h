// The taxation description (report 11) of the sub-compartment the inventory data module
// stands on: the head block with identity, area and site, the table of the present
// tree species with stock and usage, and the closing blocks (damages, cutting,
// afforestation, directions, soil preparation, the two grids for handwritten records and
// the footer line). The closing blocks sit at fixed distances from the page bottom; a
// species table that has run past their place sends them to a new page.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TfRVRPTS;
struct treportcontext;
struct treportdef;

// The usage share of the footer: usage / stock in per cent, rounded to a multiple of 5 as
// the reports round (a half away from zero: 12.5 gives 15), as plain digits; "-" without
// stock. The Word table rounds it the same.
std::string UsageShareText(double stockTotal, double usageTotal);

// The value rule of the species cells: the part before the first blank; "-" when that is
// "0" or empty.
std::string SpeciesValueText(const std::string& displayText);

// The total of a column of the species table as its cells print it: each cell read as the
// number it shows ("44,2", "19"; "-" and empty as none) and added up exactly, the sum
// keeping the decimals of the most precise cell (44,2 and 19 give 63,2), so that the
// footer is what the reader adds up. The page and the word processor total the same.
struct tprintedsum {
    int64_t units = 0; // in units of the last decimal
    int decimals = 0;
};
tprintedsum SumAsPrinted(const std::vector<std::string>& cells);
// The sum with the user's decimal separator, right-aligned in width.
std::string PrintedSumText(const tprintedsum& sum, int width = 0);

void MakeTaksOpisReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
