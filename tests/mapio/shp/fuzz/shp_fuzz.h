// The fuzz target of the Shapefile reader: any bytes are read as a ".shp" into a new
// document; the reader must neither crash nor hang, and what it hands on must be sound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzShpReader(const uint8_t* data, size_t size);

} // namespace qm::test
