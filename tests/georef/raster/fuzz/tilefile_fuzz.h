// The fuzz target of the tile-file and world-file readers: any bytes are read as the header
// of a tile file and as a world file. A header taken must be whole: every tile image inside
// the file after the table, counts that the bytes hold; a world file taken must give a
// rectangle of finite numbers with a size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzTileFile(const uint8_t* data, size_t size);

} // namespace qm::test
