// A raster made by GDAL with its world file, added to a forest map, lies in place at every
// zoom, and again after the map is saved, freed and opened.
#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "georef/raster/bits.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/support/enginereset.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The destination rectangles of the tiles drawn into a 400 x 400 view of the world rect.
std::vector<tdevicerect> Drawn(tafile& doc, const tsinglerect& view) {
    trecordingdevice device;
    trealcanvas canvas(&device, {0, 0, 400, 400}, view);
    canvas.SetClipToView();
    bool stop = false;
    doc.Rasters->Draw(stop, canvas);
    std::vector<tdevicerect> rects;
    for (const std::string& call : device.Calls) {
        tdevicerect r;
        if (std::sscanf(call.c_str(), "Image %d %d %d %d", &r.Left, &r.Top, &r.Right, &r.Bottom) == 4)
            rects.push_back(r);
    }
    return rects;
}

tsinglerect Union(const std::vector<tdevicerect>& rects) {
    tsinglerect u{1e9f, 1e9f, -1e9f, -1e9f};
    for (const tdevicerect& r : rects)
        u = {std::min(u.Left, float(r.Left)), std::min(u.Top, float(r.Top)), std::max(u.Right, float(r.Right)),
             std::max(u.Bottom, float(r.Bottom))};
    return u;
}

TEST(ForestMapRasters, GdalTiffWithWorldFileStaysInPlaceAfterSaveAndReopen) {
    EngineReset reset;
    ResetNomenclature();
    TempDir dir;
    Engine().DataFolder = dir.Folder();
    std::filesystem::copy_file(FixturePath("raster/lzw.tif"), dir.path / "orto.tif");
    std::filesystem::copy_file(FixturePath("raster/lzw.tfw"), dir.path / "orto.tfw");
    const std::string mapFile = (dir.path / "LS0001.A").string();
    // The world file puts the 160 x 100 image at 2 m pixels at x 300001 .. 300321,
    // y 4699799 .. 4699999 (its corner taken as the outer one).
    const tsinglerect views[] = {{0, 700, 400, 1100}, {150, 850, 250, 950}, {-2000, -1000, 2000, 3000}};
    std::vector<std::vector<tdevicerect>> before;
    {
        tafile doc(nullptr);
        doc.Origin = {300000, 4699000};
        doc.CoordSystem = 9;
        auto added = RastersOf(doc).AddImage((dir.path / "orto.tif").string());
        ASSERT_TRUE(added.ok()) << added.status().message();
        const tsinglerect b = added.value()->Bounds;
        EXPECT_FLOAT_EQ(b.Left, 1);
        EXPECT_FLOAT_EQ(b.Right, 321);
        EXPECT_FLOAT_EQ(b.Top, 799);
        EXPECT_FLOAT_EQ(b.Bottom, 999);
        for (const tsinglerect& view : views) {
            before.push_back(Drawn(doc, view));
            ASSERT_FALSE(before.back().empty());
        }
        // At 1 m per pixel the raster covers device x 1 .. 321 of the first view.
        const tsinglerect covered = Union(before[0]);
        EXPECT_NEAR(covered.Left, 1, 1);
        EXPECT_NEAR(covered.Right, 321, 1);
        ASSERT_TRUE(SaveToFile(doc, mapFile).ok());
    } // the document writes its settings file as it is freed
    tafile again(nullptr);
    ASSERT_TRUE(LoadForestMap(again, mapFile, {}).ok());
    ASSERT_TRUE(again.Rasters);
    EXPECT_EQ(forestmap::BitmapLinesOf(again), std::vector<std::string>{"orto.tif,1"});
    for (size_t i = 0; i < std::size(views); ++i)
        EXPECT_EQ(Drawn(again, views[i]), before[i]) << i;
    const tbit& raster = *static_cast<tbits&>(*again.Rasters).At(0);
    EXPECT_FLOAT_EQ(raster.Bounds.Left, 1);
    EXPECT_FLOAT_EQ(raster.Bounds.Bottom, 999);
    RasterTileCache().Clear();
}

} // namespace
} // namespace qm::test
