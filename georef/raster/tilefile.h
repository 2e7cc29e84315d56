// The tile file of a raster (extension ".BMPPRYX"): a header with the raster's placement and
// reference points, a table of tiles, and the tiles' JPEG streams. Little-endian; strings are
// an int32 length and that many bytes (file-system paths, UTF-8).
//
//   bounds (4 singles), scale range (2 bytes),
//   [version int32 = 1, reference point x, y (doubles)]   -- absent in the older layout
//   path, visible byte, int32 m, m reference points of 17 bytes
//     (int32 column, int32 row, single x, single y, byte in use),
//   int32 width, int32 height, tile kind byte (2 = JPEG), tile-file path,
//   int64 end offset (just past the last tile image), int32 t, t tile headers of 38 bytes
//     (bounds, scale range, int64 image offset or -1, int32 x0, int32 y0, int32 level),
//   the tile images.
//
// The two layouts differ at offset 18: a value below 4 is the version, 4 or more is the path
// length of the older layout (a path is never shorter than 4 bytes).
#pragma once

#include "core/geometry.h"
#include "core/result.h"
#include "core/scalerange.h"
#include "platform/dbase/dbfgeneration.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm {

struct trefpointrecord {
    int32_t Column = 0;
    int32_t Row = 0;
    float X = 0;
    float Y = 0;
    uint8_t InUse = 1;
    bool operator==(const trefpointrecord&) const = default;
};

struct ttilerecord {
    tsinglerect Bounds;
    tscalerange Range;
    int64_t Offset = -1;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t Level = 0;
};

struct ttilefile {
    tsinglerect Bounds;
    tscalerange Range;
    int32_t Version = 1; // 0: the older layout, without the reference point
    double RefX = 0;     // the document's reference point at writing (version 1)
    double RefY = 0;
    std::string Path; // UTF-8
    uint8_t Visible = 1;
    std::vector<trefpointrecord> RefPoints;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Kind = 2;
    std::string TilePath; // UTF-8
    int64_t EndOffset = 0;
    std::vector<ttilerecord> Tiles;
};

// The bytes of the header and tile table (images not included); offsets as they stand.
std::string TileHeaderBytes(const ttilefile& file);

// Reads header and table from the first bytes of a file of fileSize bytes. A header that
// runs past the bytes given but not past the file answers code 2 with needBytes set: read
// that many and call again. Every count, length and offset is checked against the file:
// tile images must lie between the table's end and the end offset, which must lie in the
// file; every coordinate must be a finite number. Messages are Windows-1251 and name no
// file (the caller adds it).
Result<ttilefile> ParseTileHeader(std::span<const uint8_t> bytes, uint64_t fileSize, uint64_t* needBytes = nullptr);
// ParseTileHeader on the file at path.
Result<ttilefile> ReadTileHeader(const std::string& path);

// The number of bytes of the header and table.
uint64_t TileHeaderSize(const ttilefile& file);

// The length of each tile's image: up to the next image's offset, the last up to the end
// offset; 0 for a tile without image.
std::vector<uint64_t> TileImageLengths(const ttilefile& file);

// How a tile file looks on disk now (identity, size and time); none when it is not there.
// The file is shared by name with every map of its system: another map window, or another
// run of the program, may tile a picture of the same name over it, and the tiles read before
// then point into a file that is no more. A new file (written beside and renamed into place)
// has another inode; a header rewritten in place another modification time.
std::optional<DbfDiskLook> TileFileLook(const std::string& path);

} // namespace qm
