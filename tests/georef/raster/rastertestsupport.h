// What the raster tests share: a document owner with a reference point, images made in
// memory, and the fixtures made by gdal_translate.
#pragma once

#include "core/engine.h"
#include "georef/raster/bit.h"
#include "georef/raster/rasterimage.h"
#include "tests/support/enginereset.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace qm::test {

class FakeRasterDoc : public trasterdoc {
public:
    double X = 0, Y = 0;
    int32_t System = 9;
    int changes = 0;
    double RefX() const override { return X; }
    double RefY() const override { return Y; }
    int32_t CoordSystem() const override { return System; }
    void MarkChanged() override { ++changes; }
};

// Colour bands and a checkerboard of 20-pixel blocks, as the fixtures' source image.
inline trasterimage PatternImage(int32_t w, int32_t h) {
    trasterimage image = trasterimage::Make(w, h).value();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.At(x, y) = RgbPixel(uint32_t(x * 255 / std::max(1, w - 1)), uint32_t(y * 255 / std::max(1, h - 1)),
                                      (x / 20 + y / 20) % 2 ? 255 : 0);
    return image;
}

// The mean and the largest difference of two images' channels; both -1 for sizes that differ.
inline std::pair<double, int> ImageDifference(const trasterimage& a, const trasterimage& b) {
    if (a.width != b.width || a.height != b.height) return {-1, -1};
    double sum = 0;
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
            sum += d;
            most = std::max(most, d);
        }
    return {sum / (3.0 * double(a.pixels.size())), most};
}

// Each raster test runs with its own data folder (where the tile folders go).
struct RasterTest : ::testing::Test {
    EngineReset reset;
    TempDir dir;
    FakeRasterDoc doc;
    RasterTest() { Engine().DataFolder = dir.Folder(); }
    ~RasterTest() override { RasterTileCache().Clear(); }
    std::string Copy(std::string_view fixture, const std::string& as) {
        std::filesystem::copy_file(FixturePath(fixture), dir.path / as);
        return (dir.path / as).string();
    }
};

} // namespace qm::test
