// The rule of the area equalisation, without the tables: a whole of parts measured in
// square metres is published in tenths of a hectare, each part its own area rounded (at
// least one tenth), and the rounding surplus or deficit of the whole taken off, or added
// to, the largest parts (by square metres) one tenth each. A part keeps its one tenth: a
// surplus passes over the parts that have no more, and goes round the parts again when it
// is larger than the parts that have more; and a whole of n parts is at least n tenths (three
// parts of 100 m² are 0.3 ha, not 0.0). The equalisation of the reports and the ZEM
// import, which gives the sub-compartments of each compartment their published areas,
// both apply it, so that a compartment reads the same after either.
//
// Rounding is to the nearest tenth, a tie going to the even tenth, worked out on whole
// square metres so that no floating-point error moves a tie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// Whole square metres in tenths of a hectare, a tie to the even tenth.
int64_t SquareMetresToTenths(int64_t squareMetres);

// A sub-compartment's own published area: its rounded area, at least one tenth.
int64_t PartTenths(int64_t squareMetres);

// The indexes of the keys, the largest key first, equal keys in their order.
std::vector<size_t> LargestFirst(const std::vector<int64_t>& keys);

// Takes the surplus (or adds the deficit) of the parts' tenths over the total off (to) the
// largest parts by key, one tenth each, ties in their order. A surplus takes no part below
// one tenth: it passes over such parts, and starts again at the largest while it lasts.
// False, with the tenths as they were, when more steps are needed than there are parts, or
// the surplus is more than the parts hold above a tenth each.
bool DistributeTenths(std::vector<int64_t>& tenths, int64_t totalTenths, const std::vector<int64_t>& keys);

// The tenths a whole of parts of these square metres is published with: their rounded sum,
// at least a tenth for each part.
int64_t WholeTenths(const std::vector<int64_t>& squareMetres);

// The published areas of the sub-compartments of one compartment, in their order, that add
// up to WholeTenths, the steps going to the parts of most square metres (ties in their
// order), each part at least one tenth; none when a part is negative.
std::optional<std::vector<int64_t>> EqualizedParts(const std::vector<int64_t>& squareMetres);

} // namespace qm
