// The rule of the area equalisation, without the tables: a whole of parts measured in
// square metres is published in tenths of a hectare, each part its own area rounded (at
// least one tenth), and the rounding surplus or deficit of the whole taken off, or added
// to, the largest parts (by square metres) one tenth each. The equalisation of the reports and the ZEM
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
// largest parts by key, one tenth each, ties in their order. False, with the tenths as they
// were, when more steps are needed than there are parts.
bool DistributeTenths(std::vector<int64_t>& tenths, int64_t totalTenths, const std::vector<int64_t>& keys);

// The published areas of the sub-compartments of one compartment, in their order, that add
// up to their rounded sum, the steps going to the parts of most square metres (ties in
// their order); none when a part is negative or the sum cannot be reached.
std::optional<std::vector<int64_t>> EqualizedParts(const std::vector<int64_t>& squareMetres);

} // namespace qm
