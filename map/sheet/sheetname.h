// Map sheets of the 1970 coordinate system by name: the south-west corner of the sheet a
// name such as "K-3-12-B-a-4" names. Names are MIK bytes; coordinates absolute metres
// (x the easting with its zone prefix, y the northing).
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// Reads fixed character positions of the name (0 first; positions beyond its end count
// as absent): 2 the zone digit (3, 5, 7, 9 give zones 1..4 and their origins; anything
// else zone 0 and the origin of zone 9); 4 and 5 the row and column of the 1:100 000
// sheet when both are digits; 7 the 1:50 000 quarter А, Б, В, Г (Latin A and B stand for
// А and В); 9 the 1:25 000 quarter а, б, в, г (Latin a and b for а and в); 11 the
// 1:10 000 quarter 1..4. A part that does not match is skipped.
void SheetNameToOrigin(std::string_view name, double& x, double& y, uint8_t& zone);

} // namespace qm
