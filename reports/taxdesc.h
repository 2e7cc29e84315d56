// The taxation description (report 11) of the sub-compartment the inventory data module
// stands on: the head block with identity, area and site, the table of the present
// tree species with stock and usage, and the closing blocks (damages, cutting,
// afforestation, directions, soil preparation, the two grids for handwritten records and
// the footer line). The closing blocks sit at fixed distances from the page bottom; a
// species table that has run past their place sends them to a new page.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include <string>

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

void MakeTaksOpisReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
