// The fuzz targets of the text imports.
//
// Each file is read twice: first with the user declining to go on past lines that do not
// fit the format, when nothing may be read, then going on.
//
// FuzzPointsAndAreas: any bytes are read as a survey-point file into a map with one
// sub-compartment, then as its area file. Every point taken, and the reference point, must
// be what the map file holds, no area may be below 0, and the map must write a file that
// reads back.
//
// FuzzInventoryText: any bytes are read as an inventory file and as a territory file into
// the tables of an enterprise in a folder of the run's own. Every row written must carry
// its keys (a territory its number), no area may be below 0, and the tables must read back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzPointsAndAreas(const uint8_t* data, size_t size);
int FuzzInventoryText(const uint8_t* data, size_t size);

} // namespace qm::test
