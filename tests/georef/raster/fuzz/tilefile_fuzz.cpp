/*
 * Hands the same arbitrary bytes to the tile file header parser and to the world file parser.
 * Bytes a parser refuses pass; a result it accepts must satisfy the checks, and the first one
 * broken aborts the process.
 */
#include "tests/georef/raster/fuzz/tilefile_fuzz.h"

#include "georef/raster/tilefile.h"
#include "georef/raster/worldfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "tile file: %s\n", what);
    std::abort();
}

} // namespace

int FuzzTileFile(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto header = ParseTileHeader(bytes, size);
    if (header.ok()) {
        const ttilefile& f = header.value();
        const uint64_t tableEnd = TileHeaderSize(f);
        if (tableEnd > size) Broken("a header longer than the bytes");
        // The signed comparison comes first, so a negative end never reaches the unsigned cast.
        if (f.EndOffset < int64_t(tableEnd) || uint64_t(f.EndOffset) > size) Broken("an end offset outside");
        const auto lengths = TileImageLengths(f);
        for (size_t i = 0; i < f.Tiles.size(); ++i) {
            const ttilerecord& t = f.Tiles[i];
            if (t.Offset == -1) continue;
            // With an end of 1000, an image of 100 bytes may start at 900 but not at 901.
            if (t.Offset < int64_t(tableEnd) || uint64_t(t.Offset) + lengths[i] > uint64_t(f.EndOffset))
                Broken("a tile image outside the file");
        }
        // The view stays inside the input because tableEnd was checked against size above.
        if (TileHeaderBytes(f) != std::string_view(reinterpret_cast<const char*>(data), tableEnd))
            Broken("a header that does not write back as read");
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto world = ParseWorldFile(text, 100, 50);
    if (world.ok()) {
        const tdoublerect& r = world.value();
        if (!std::isfinite(r.Left) || !std::isfinite(r.Right) || !std::isfinite(r.Top) || !std::isfinite(r.Bottom))
            Broken("a world rectangle that is no number");
        // Only equality is refused, so a mirrored rectangle passes. A NaN would pass too, hence
        // the finite check before.
        if (r.Left == r.Right || r.Top == r.Bottom) Broken("a world rectangle without size");
    }
    return 0;
}

} // namespace qm::test
