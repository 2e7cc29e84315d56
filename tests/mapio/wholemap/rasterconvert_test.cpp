// The rasters under a forest map converted into another coordinate system, there and back
// again: the picture and its reference points keep to one pixel grid and to the exact
// conversion (tests/support/rasterdrift.py reads the tile files with GDAL and converts the
// points with the stored records in exact arithmetic), and each conversion writes its tile
// file under a name of the converted map's.
#include "mapio/wholemap/coordconv.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/rastername.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class RasterConvert : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        MakeProjectTables(dir.Folder());
        ASSERT_TRUE(InitCoordSystems(Records()).ok());
        ConvertParts() = {};
    }
    void TearDown() override {
        RasterTileCache().Clear();
        FreeProjectTables();
        (void)InitCoordSystems({});
        ProjectFixture::TearDown();
    }
    static std::string Records() { return std::string(QM_SHARE_DIR) + "/coordtrans.txt"; }
    // A new 1970 K9 map with one line, named bare + "_1970K9.A".
    void MakeMap(const std::string& bare) {
        RasterTileCache().Clear();
        own = std::make_unique<tafile>(nullptr);
        tafile& doc = *own;
        doc.Gs->code = "JV";
        doc.Gs->name = W1251("Велинград");
        doc.CoordSystem = 3;
        doc.FileName = dir.Folder() + bare + "_1970K9.A";
        doc.Origin = {8628000, 4483000};
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        line->First = doc.Points->AddPoint(-2000, -2000);
        line->Last = doc.Points->AddPoint(3000, 2500);
        line->CalcBounds();
        doc.InsertLine(line, 2);
    }
    // "Нов растер" of a white w x h bitmap with a world file putting its north-west corner at
    // (east, north), pixels of size metres; a dark square of 24 x 24 pixels is centred on the
    // pixel corner of each marker, which becomes a reference point too.
    tbit* AddRaster(const std::string& name, int32_t w, int32_t h, double size, double east, double north,
                    const std::vector<std::pair<int32_t, int32_t>>& markers) {
        tafile& doc = *own;
        trasterimage image = trasterimage::Make(w, h).value();
        for (uint32_t& pixel : image.pixels)
            pixel = RgbPixel(255, 255, 255);
        for (auto [c, r] : markers)
            for (int32_t y = r - 12; y < r + 12; ++y)
                for (int32_t x = c - 12; x < c + 12; ++x)
                    image.At(x, y) = RgbPixel(0, 0, 0);
        std::ofstream(dir.path / (name + ".bmp"), std::ios::binary) << EncodeBmp(image);
        char world[160];
        std::snprintf(world, sizeof world, "%.4f\n0.0\n0.0\n%.4f\n%.4f\n%.4f\n", size, -size, east, north);
        std::ofstream(dir.path / (name + ".bmw")) << world;
        Result<tbit*> added = RastersOf(doc).AddImage((dir.path / (name + ".bmp")).string());
        if (!added.ok()) {
            ADD_FAILURE() << added.status().message();
            return nullptr;
        }
        tbit* raster = added.value();
        for (auto [c, r] : markers)
            raster->RefPoints.push_back(std::make_unique<trefpoint>(c, r, raster, float(east + c * size - doc.Origin.X),
                                                                    float(north - r * size - doc.Origin.Y)));
        raster->Fit();
        return raster;
    }
    // "easting,northing,marker;..." of the raster's reference points, absolute.
    std::string Points(const tbit& raster, size_t markersFrom) const {
        const tafile& doc = *own;
        std::string out;
        for (size_t k = 0; k < raster.RefPoints.size(); ++k) {
            char text[96];
            std::snprintf(text, sizeof text, "%s%.4f,%.4f,%d", out.empty() ? "" : ";",
                          raster.RefPoints[k]->X + doc.Origin.X, raster.RefPoints[k]->Y + doc.Origin.Y,
                          k >= markersFrom ? 1 : 0);
            out += text;
        }
        return out;
    }

    std::unique_ptr<tafile> own;
};

// 1970 K9 -> UTM 35 -> 1970 K9 -> UTM 35: after each conversion every reference point lies
// inside the picture (column <= width, row <= height), its pixel within half a pixel (on each
// axis) of its map position, and that position where the exact conversion puts it; the dark
// square drawn on a point stays within a few hundredths of a pixel of that too, however often
// the picture is resampled (a picture resampled through its points' rounded pixels moved by
// up to half a pixel with each conversion, and one stretched by a pixel, by more).
TEST_F(RasterConvert, PictureAndPointsStayOnTheirConversionThereAndBack) {
    QM_NEED_TOOL(test::HavePythonModule("osgeo.gdal") && test::HavePythonModule("numpy") &&
                     std::system("cs2cs </dev/null >/dev/null 2>&1") == 0,
                 "python3 with GDAL and numpy, cs2cs");
    const struct {
        const char* what;
        int32_t width, height;
        double size;
        std::vector<std::pair<int32_t, int32_t>> markers;
    } cases[] = {
        {"527 x 434 of 10 m", 527, 434, 10.0, {{40, 40}, {263, 217}, {480, 60}, {100, 390}, {500, 400}}},
        {"300 x 700 of 2.5 m", 300, 700, 2.5, {{20, 680}, {150, 350}, {281, 25}, {33, 33}}},
    };
    const std::string script = (fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "rasterdrift.py").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeMap(std::string("LES") + std::to_string(c.width));
        tbit* raster =
            AddRaster("scan" + std::to_string(c.width), c.width, c.height, c.size, 8626000.5, 4485000.5, c.markers);
        ASSERT_NE(raster, nullptr);
        tafile& doc = *own;
        const std::string points = Points(*raster, 4);
        std::string chain = "3";
        for (auto [from, to] : {std::pair{3, 9}, {9, 3}, {3, 9}}) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            std::vector<std::string> notes;
            ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(from, to), from, to, nullptr, &notes).ok());
            ASSERT_TRUE(notes.empty()) << notes.front();
            ASSERT_EQ(RastersOf(doc).Count(), 1);
            raster = RastersOf(doc).At(0);
            chain += "," + std::to_string(to);
            std::istringstream out(test::RunCapture("/usr/bin/python3 " + script + " '" + raster->TileFileName() +
                                                    "' '" + Records() + "' " + chain + " '" + points + "'"));
            int32_t width = 0, height = 0;
            ASSERT_TRUE(out >> width >> height);
            EXPECT_EQ(width, raster->Width);
            EXPECT_EQ(height, raster->Height);
            for (size_t k = 0; k < raster->RefPoints.size(); ++k) {
                int32_t column = -1, row = -1;
                double tie = 0, map = 0, marker = 0;
                ASSERT_TRUE(out >> column >> row >> tie >> map >> marker) << k;
                EXPECT_TRUE(column >= 0 && column <= width && row >= 0 && row <= height) << column << ", " << row;
                EXPECT_LE(tie, 0.71) << k;
                EXPECT_LE(map, 0.01) << k;
                if (k < 4) continue;
                EXPECT_GE(marker, 0) << k << ": no dark square near the point";
                EXPECT_LE(marker, 0.15) << k;
            }
        }
    }
}

// The name of a converted raster: the converted map's bare name and the raster's own (without
// the source map's in front), numbered while its tile file is there (in any case of letters),
// a raster in memory holds that file, or a map's settings name a raster of that name.
TEST_F(RasterConvert, AConvertedRasterIsNamedAfterItsMapAndNumberedWhileTheNameIsTaken) {
    const std::string folder = dir.Folder() + "rasters_UTM35/";
    const std::string source = dir.Folder() + "LES_1970K9.A", converted = dir.Folder() + "LES_UTM35.A";
    auto tiles = [&](const std::string& name) { std::ofstream(folder + name) << "tiles"; };
    auto settings = [&](const std::string& map, const std::string& line) {
        fs::create_directories(fs::path(dir.Folder() + map).parent_path());
        std::ofstream(dir.Folder() + map) << "map";
        std::ofstream(fs::path(dir.Folder() + map).replace_extension(".ini")) << "[bitmaps]\n" << line << "\n";
    };
    std::unique_ptr<tbit> holder;
    const struct {
        const char* what;
        const char* raster;
        std::function<void()> taking;
        const char* expected;
    } cases[] = {
        {"nothing takes the name", "scan.bmp", [] {}, "LES_UTM35_scan.bmp"},
        {"named after the source map before", "LES_1970K9_scan.bmp", [] {}, "LES_UTM35_scan.bmp"},
        {"its tile file there", "scan.bmp", [&] { tiles("les_utm35_SCAN.bmppryx"); }, "LES_UTM35_scan_2.bmp"},
        {"that and the next one's", "scan.jpg",
         [&] { tiles("LES_UTM35_scan.BMPPRYX"), tiles("LES_UTM35_scan_2.BMPPRYX"); }, "LES_UTM35_scan_3.jpg"},
        {"a raster of another map open", "scan.bmp",
         [&] {
             holder =
                 std::make_unique<tbit>(tsinglerect{0, 0, 1, 1}, folder + "LES_UTM35_scan.BMPPRYX", nullptr, false);
         },
         "LES_UTM35_scan_2.bmp"},
        {"another project's map names it", "scan.bmp",
         [&] { settings("other/JV/OTHER.A", "bitmap0=LES_UTM35_scan.jpg,1"); }, "LES_UTM35_scan_2.bmp"},
        {"the converted map's old settings name it", "scan.bmp",
         [&] { settings("LES_UTM35.A", "bitmap3=LES_UTM35_scan.bmp,0"); }, "LES_UTM35_scan_2.bmp"},
        {"settings of no map are no map's", "scan.bmp", [&] { settings("notes.txt", "bitmap0=LES_UTM35_scan.bmp,1"); },
         "LES_UTM35_scan.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.Folder() + "other");
        fs::remove_all(folder);
        for (const char* leftover : {"LES_UTM35.A", "LES_UTM35.ini", "notes.txt", "notes.ini"})
            fs::remove(dir.Folder() + leftover);
        fs::create_directories(folder);
        holder.reset();
        c.taking();
        const tbit raster(tsinglerect{0, 0, 1, 1}, dir.Folder() + "rasters_1970K9/" + c.raster, nullptr, false);
        const std::vector<std::string> taken = RasterNamesOfMaps(dir.Folder(), converted);
        EXPECT_EQ(ConvertedRasterName(raster, source, converted, folder, taken), c.expected);
    }
}

} // namespace
} // namespace qm
