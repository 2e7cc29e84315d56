#include "tests/georef/raster/fuzz/picture_fuzz.h"

#include "georef/raster/imagecodecs.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "picture: %s\n", what);
    std::abort();
}

// Pictures of the tile side at most, so that a run stays quick; the checks before the
// pixels are made are the same for every side.
constexpr int32_t Side = 4 * RasterTileSide;

void CheckTaken(const Result<trasterimage>& image) {
    if (!image.ok()) {
        if (image.status().message().empty()) Broken("a refusal without a message");
        return;
    }
    const trasterimage& p = image.value();
    if (p.width <= 0 || p.height <= 0 || p.width > Side || p.height > Side) Broken("a size outside the limit");
    if (p.pixels.size() != size_t(p.width) * size_t(p.height)) Broken("pixels that do not fill the picture");
}

} // namespace

int FuzzPictures(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // The memory a picture may take stays small as well.
    SetMaxImageBytes(int64_t(Side) * Side * 4);
    CheckTaken(DecodeJpeg(bytes, Side));
    CheckTaken(DecodeBmp(bytes, Side));
    CheckTaken(DecodeTiff(bytes, Side));
    int32_t x = 0, y = 0;
    if (ReadJfifDensity(bytes, x, y) && (x < 1 || y < 1)) Broken("a JFIF resolution below 1");
    x = y = 0;
    if (ReadBmpResolution(bytes, x, y) && (x < 1 || y < 1)) Broken("a bitmap resolution below 1");
    SetMaxImageBytes(0);
    return 0;
}

} // namespace qm::test
