// A PNG raster as the program reads it (through Qt's image reader) is placed by its world
// file, ".pgw" or ".pngw", as the other formats are by theirs.
#include "georef/forms/rasterqt.h"
#include "georef/raster/imagecodecs.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm::test {
namespace {

struct PngRaster : RasterTest {
    PngRaster() { InstallRasterQtHooks(nullptr); }
    ~PngRaster() override {
        SetOtherImageReader({});
        SetRasterProgressMaker({});
    }
};

TEST_F(PngRaster, PlacedByItsWorldFileTakingItsCornerAsTheOuterCorner) {
    doc.X = 300000;
    doc.Y = 4600000;
    // GDAL made the PNG and its world file, which holds the centre of the first pixel
    // (300001, 4699999); the raster takes it as the outer corner, as for the other formats.
    for (const char* world : {"placed.pgw", "placed.pngw"}) {
        SCOPED_TRACE(world);
        TempDir own;
        Engine().DataFolder = own.Folder();
        std::filesystem::copy_file(FixturePath("raster/placed.png"), own.path / "placed.png");
        std::filesystem::copy_file(FixturePath("raster/placed.pgw"), own.path / world);
        tbit raster(tsinglerect{0, 0, 1000, 1000}, (own.path / "placed.png").string(), &doc, true);
        ASSERT_TRUE(raster.Visible) << raster.LastError;
        EXPECT_EQ(raster.Width, 160);
        EXPECT_EQ(raster.Height, 100);
        EXPECT_FLOAT_EQ(raster.Bounds.Left, 1);
        EXPECT_FLOAT_EQ(raster.Bounds.Right, 321);
        EXPECT_FLOAT_EQ(raster.Bounds.Bottom, 99999);
        EXPECT_FLOAT_EQ(raster.Bounds.Top, 99799);
        RasterTileCache().Clear();
    }
}

} // namespace
} // namespace qm::test
