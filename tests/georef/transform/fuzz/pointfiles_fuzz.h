// The fuzz target of the point-file readers: any bytes are read by each of the five
// readers. A reader leaves a grid of at least the header and one row, every row of seven
// cells, or fails and leaves the list as it was; the rows then convert and every writer
// writes them without fault, each line ending in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzPointFiles(const uint8_t* data, size_t size);

} // namespace qm::test
