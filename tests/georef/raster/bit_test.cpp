// Rasters: placement by sheet name, world file and printed size; the pyramid and its tile
// file; fits and resampling; the tile cache and the levels drawn.
#include "georef/raster/bit.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/jpegexport.h"
#include "georef/raster/tilefile.h"
#include "tests/georef/raster/rastertestsupport.h"
#include "tests/support/expectrect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

namespace qm::test {
namespace {

using Rasters = RasterTest;

std::unique_ptr<tbit> Add(const std::string& path, FakeRasterDoc& doc) {
    return std::make_unique<tbit>(tsinglerect{0, 0, 1000, 1000}, path, &doc, true);
}

// A raster of a pattern image of w x h pixels written as the bitmap name in dir, added under
// the reference point (1000, 2000).
std::unique_ptr<tbit> AddPattern(const TempDir& dir, const char* name, int32_t w, int32_t h, FakeRasterDoc& doc) {
    doc.X = 1000;
    doc.Y = 2000;
    WriteBytes(dir.path / name, EncodeBmp(PatternImage(w, h)));
    auto raster = Add((dir.path / name).string(), doc);
    EXPECT_TRUE(raster->Visible) << raster->LastError;
    return raster;
}

TEST_F(Rasters, PlacedBySheetNameWhateverWorldFileLiesBeside) {
    doc.X = 100000;
    doc.Y = 4600000;
    doc.System = 0;
    const std::string path = Copy("raster/lzw.tif", "A1-1.tif");
    std::filesystem::copy_file(FixturePath("raster/lzw.tfw"), dir.path / "A1-1.tfw");
    auto raster = Add(path, doc);
    ASSERT_TRUE(raster->Visible) << raster->LastError;
    EXPECT_FLOAT_EQ(raster->Bounds.Left, 0);
    EXPECT_FLOAT_EQ(raster->Bounds.Right, 4000);
    EXPECT_FLOAT_EQ(raster->Bounds.Top, 16000);
    EXPECT_FLOAT_EQ(raster->Bounds.Bottom, 20000);
    EXPECT_EQ(raster->System, 9);
}

TEST_F(Rasters, PlacedByEachWorldFileTakingItsCornerAsTheOuterCorner) {
    doc.X = 300000;
    doc.Y = 4600000;
    // GDAL's world files hold the centre of the first pixel (300001, 4699999); the raster
    // takes them as the outer corner, half a pixel off.
    for (const auto& [image, world] : {std::pair{"lzw.tif", "lzw.tfw"}, std::pair{"placed.jpg", "placed.jpw"},
                                       std::pair{"placed.bmp", "placed.bmw"}}) {
        SCOPED_TRACE(image);
        TempDir own;
        Engine().DataFolder = own.Folder();
        std::filesystem::copy_file(FixturePath(std::string("raster/") + image), own.path / image);
        std::filesystem::copy_file(FixturePath(std::string("raster/") + world), own.path / world);
        auto raster = Add((own.path / image).string(), doc);
        ASSERT_TRUE(raster->Visible) << raster->LastError;
        EXPECT_FLOAT_EQ(raster->Bounds.Left, 1);
        EXPECT_FLOAT_EQ(raster->Bounds.Right, 321);
        EXPECT_FLOAT_EQ(raster->Bounds.Bottom, 99999);
        EXPECT_FLOAT_EQ(raster->Bounds.Top, 99799);
        EXPECT_EQ(raster->Width, 160);
        EXPECT_EQ(raster->Height, 100);
        RasterTileCache().Clear();
    }
}

// The fit of a raster placed by its world file gives the world file's own pixel size, and
// every pixel lands where the world file puts it (its corner C, F taken as the outer
// corner): x = C + column x A, y = F + row x E.
TEST_F(Rasters, TheFitOfAWorldFilePlacementIsTheWorldFilesPixelSize) {
    doc.X = 300000;
    doc.Y = 4600000;
    const double A = 10, E = -10, C = 301234.5, F = 4612345.5;
    for (const auto& [w, h] : {std::pair{520, 300}, std::pair{7, 1000}}) {
        SCOPED_TRACE(w);
        TempDir own;
        Engine().DataFolder = own.Folder();
        WriteBytes(own.path / "orto.bmp", EncodeBmp(PatternImage(w, h)));
        WriteBytes(own.path / "orto.bmw", "10.0\n0.0\n0.0\n-10.0\n301234.5\n4612345.5\n");
        auto raster = Add((own.path / "orto.bmp").string(), doc);
        ASSERT_TRUE(raster->Visible) << raster->LastError;
        EXPECT_NEAR(raster->A1, A, 1e-9);
        EXPECT_NEAR(raster->A2, -E, 1e-9);
        EXPECT_NEAR(raster->B1, 0, 1e-9);
        EXPECT_NEAR(raster->B2, 0, 1e-9);
        for (const auto& p : raster->RefPoints) {
            EXPECT_NEAR(p->Rx, 0, 1e-3);
            EXPECT_NEAR(p->Ry, 0, 1e-3);
        }
        for (const auto& [column, row] : {std::pair{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {w / 2, h / 3}}) {
            double x = 0, y = 0;
            raster->Apply(column, h - 1 - row, x, y);
            EXPECT_NEAR(doc.X + x, C + column * A, 0.01) << column;
            EXPECT_NEAR(doc.Y + y, F + row * E, 0.01) << row;
            raster->ImageToMap(column, row, x, y);
            EXPECT_NEAR(doc.X + x, C + column * A, 0.01) << "the placement agrees";
            EXPECT_NEAR(doc.Y + y, F + row * E, 0.01);
        }
        RasterTileCache().Clear();
    }
}

TEST_F(Rasters, ABadWorldFileHidesTheRasterWithAMessageNamingIt) {
    const std::string path = Copy("raster/lzw.tif", "orto.tif");
    WriteBytes(dir.path / "orto.tfw", "2.0\n0\n0\n0.0\n300000\n4700000\n");
    auto raster = Add(path, doc);
    EXPECT_FALSE(raster->Visible);
    EXPECT_NE(raster->LastError.find("orto.tfw"), std::string::npos) << raster->LastError;
}

TEST_F(Rasters, BitmapWithoutResolutionGetsItsPrintedSizeAndTwoLevels) {
    Engine().CurrentScale = 10000;
    WriteBytes(dir.path / "scan.bmp", EncodeBmp(PatternImage(257, 100), 0, 0));
    auto raster = Add((dir.path / "scan.bmp").string(), doc);
    ASSERT_TRUE(raster->Visible) << raster->LastError;
    EXPECT_FLOAT_EQ(raster->Bounds.Left, 0);
    EXPECT_FLOAT_EQ(raster->Bounds.Top, 0);
    EXPECT_NEAR(raster->Bounds.Right, 217.6, 0.01);
    EXPECT_NEAR(raster->Bounds.Bottom, 84.67, 0.01);
    ASSERT_EQ(raster->Tiles.HighestLevel, 1);
    std::vector<const tbitrect*> level1;
    for (const auto& t : raster->Tiles.Items)
        if (t->Level == 1) level1.push_back(t.get());
    ASSERT_EQ(level1.size(), 1u);
    const_cast<tbitrect*>(level1[0])->LoadImage();
    ASSERT_TRUE(level1[0]->Image);
    EXPECT_EQ(level1[0]->Image->width, 128);
    EXPECT_EQ(level1[0]->Image->height, 50);
    // Four corner points, in their order: the image's outer corners.
    ASSERT_EQ(raster->RefPoints.size(), 4u);
    EXPECT_EQ(raster->RefPoints[0]->Column, 0);
    EXPECT_EQ(raster->RefPoints[0]->Row, 100);
    EXPECT_EQ(raster->RefPoints[2]->Column, 257);
    EXPECT_FLOAT_EQ(raster->RefPoints[2]->Y, raster->Bounds.Bottom);
    // The tile file lies in the folder of the raster's system.
    EXPECT_EQ(raster->FileName, dir.Folder() + "rasters_UTM35/scan.bmp");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "rasters_UTM35" / "scan.BMPPRYX"));
}

TEST_F(Rasters, TileFileReadsBackWithExactHeaderAndDecodableTiles) {
    doc.X = 500000;
    doc.Y = 4700000;
    const trasterimage source = PatternImage(600, 300);
    WriteBytes(dir.path / "big.bmp", EncodeBmp(source));
    auto raster = Add((dir.path / "big.bmp").string(), doc);
    ASSERT_TRUE(raster->Visible) << raster->LastError;
    const std::string tilePath = raster->TileFileName();
    const std::string bytes = ReadBytes(tilePath);
    // 3 x 2 tiles at level 0, 2 x 1 at level 1 (300 x 150), 1 at level 2 (150 x 75).
    ASSERT_EQ(raster->Tiles.Items.size(), 9u);
    EXPECT_EQ(raster->Tiles.HighestLevel, 2);
    int32_t version = 0;
    double refx = 0, refy = 0;
    std::memcpy(&version, bytes.data() + 18, 4);
    std::memcpy(&refx, bytes.data() + 22, 8);
    std::memcpy(&refy, bytes.data() + 30, 8);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(refx, 500000);
    EXPECT_EQ(refy, 4700000);
    const ttilefile written = raster->HeaderRecord(1);
    EXPECT_EQ(bytes.substr(0, TileHeaderSize(written)), TileHeaderBytes(written));
    EXPECT_EQ(uint64_t(raster->Tiles.EndOffset), bytes.size());

    tbit back(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(back.ReadTileFile(tilePath));
    EXPECT_EQ(back.Width, 600);
    EXPECT_EQ(back.Height, 300);
    ExpectRect(back.Bounds, raster->Bounds.Left, raster->Bounds.Top, raster->Bounds.Right, raster->Bounds.Bottom);
    ASSERT_EQ(back.RefPoints.size(), 4u);
    ASSERT_TRUE(back.AssembleFromTiles(nullptr).ok());
    EXPECT_LE(ImageDifference(source, *back.Image).first, 6.0);
}

TEST_F(Rasters, OlderLayoutIsReadWithTheDocumentsReferencePoint) {
    auto raster = AddPattern(dir, "old.bmp", 40, 30, doc);
    ASSERT_TRUE(raster->Visible);
    const tsinglerect placed = raster->Bounds;
    // The older layout: no version and no reference point; offsets shift by 20 bytes.
    ttilefile old = raster->HeaderRecord(0);
    const std::string full = ReadBytes(raster->TileFileName());
    const int64_t shift = int64_t(TileHeaderSize(raster->HeaderRecord(1)) - TileHeaderSize(old));
    for (ttilerecord& t : old.Tiles)
        t.Offset -= shift;
    old.EndOffset -= shift;
    WriteBytes(raster->TileFileName(), TileHeaderBytes(old) + full.substr(TileHeaderSize(raster->HeaderRecord(1))));
    doc.X = 5000; // another reference point: the older layout cannot tell, nothing moves
    tbit back(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(back.ReadTileFile(raster->TileFileName()));
    ExpectRect(back.Bounds, placed.Left, placed.Top, placed.Right, placed.Bottom);
    ASSERT_TRUE(back.AssembleFromTiles(nullptr).ok());
}

TEST_F(Rasters, VersionOneUnderAnotherReferencePointMovesPointsBoundsAndTiles) {
    auto raster = AddPattern(dir, "moved.bmp", 300, 30, doc);
    const tsinglerect placed = raster->Bounds;
    const float x0 = raster->RefPoints[0]->X;
    const tsinglerect tile0 = raster->Tiles.Items[0]->Bounds;
    doc.X = 900; // the document's reference point moved 100 m west: offsets grow by 100
    doc.Y = 2050;
    tbit back(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(back.ReadTileFile(raster->TileFileName()));
    EXPECT_FLOAT_EQ(back.Bounds.Left, placed.Left + 100);
    EXPECT_FLOAT_EQ(back.Bounds.Bottom, placed.Bottom - 50);
    EXPECT_FLOAT_EQ(back.RefPoints[0]->X, x0 + 100);
    EXPECT_FLOAT_EQ(back.Tiles.Items[0]->Bounds.Left, tile0.Left + 100);
    EXPECT_FLOAT_EQ(back.Tiles.Items[0]->Bounds.Top, tile0.Top - 50);
}

TEST_F(Rasters, HeaderRewriteInPlaceOrAnewWhenItWouldReachTheFirstTile) {
    WriteBytes(dir.path / "fit.bmp", EncodeBmp(PatternImage(300, 300)));
    auto raster = Add((dir.path / "fit.bmp").string(), doc);
    const std::string path = raster->TileFileName();
    const uint64_t size = std::filesystem::file_size(path);
    // The same layout: it fits in place.
    ASSERT_TRUE(raster->FitToRect(10, 20, 310, 320).ok());
    EXPECT_EQ(std::filesystem::file_size(path), size);
    tbit again(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(again.ReadTileFile(path));
    EXPECT_FLOAT_EQ(again.Bounds.Left, 10);
    EXPECT_FLOAT_EQ(again.Bounds.Bottom, 320);
    // Ten more points (170 bytes) no longer fit before the first tile: the file is written
    // anew and every tile still decodes.
    for (int i = 0; i < 10; ++i)
        raster->RefPoints.push_back(std::make_unique<trefpoint>(i, i, raster.get(), float(i), float(i)));
    ASSERT_TRUE(raster->FitToRect(0, 0, 300, 300).ok());
    tbit anew(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(anew.ReadTileFile(path));
    EXPECT_EQ(anew.RefPoints.size(), 14u);
    for (auto& t : anew.Tiles.Items) {
        t->LoadImage();
        EXPECT_TRUE(t->Image) << "tile at " << t->Position;
    }
}

// A rewritten header keeps what the file was written with: the older layout (which has no
// reference point: every map reads it with its own) and tiles stored as BMP streams.
TEST_F(Rasters, HeaderRewriteKeepsTheOlderLayoutAndBmpTiles) {
    auto raster = AddPattern(dir, "old.bmp", 300, 30, doc);
    ASSERT_TRUE(raster->Visible);
    const std::string path = raster->TileFileName();
    // Each tile's image as a BMP stream, after a header of the given layout.
    std::vector<std::string> streams;
    for (auto& t : raster->Tiles.Items) {
        t->LoadImage();
        ASSERT_TRUE(t->Image);
        streams.push_back(EncodeBmp(*t->Image));
    }
    auto rewritten = [&](int32_t version) {
        ttilefile f = raster->HeaderRecord(version);
        f.Kind = 1;
        int64_t at = int64_t(TileHeaderSize(f));
        for (size_t i = 0; i < streams.size(); ++i)
            f.Tiles[i].Offset = at, at += int64_t(streams[i].size());
        f.EndOffset = at;
        std::string bytes = TileHeaderBytes(f);
        for (const std::string& s : streams)
            bytes += s;
        return bytes;
    };
    for (const int32_t version : {0, 1}) {
        SCOPED_TRACE(version);
        WriteBytes(path, rewritten(version));
        FakeRasterDoc other = doc;
        other.X = 5000;
        tbit back(tsinglerect::EmptyRect(), raster->FileName, &other, false);
        ASSERT_TRUE(back.ReadTileFile(path));
        const tsinglerect read = back.Bounds;
        ASSERT_TRUE(back.FitToRect(read.Left, read.Top, read.Right, read.Bottom).ok()); // "Позиция" as shown
        const std::string bytes = ReadBytes(path);
        int32_t at18 = 0;
        std::memcpy(&at18, bytes.data() + 18, 4);
        EXPECT_EQ(at18 >= 4 ? 0 : at18, version) << "the layout it was read with";
        const Result<ttilefile> header = ReadTileHeader(path);
        ASSERT_TRUE(header.ok()) << header.status().message();
        EXPECT_EQ(header.value().Kind, 1);
        tbit again(tsinglerect::EmptyRect(), raster->FileName, &other, false);
        ASSERT_TRUE(again.ReadTileFile(path));
        ExpectRect(again.Bounds, read.Left, read.Top, read.Right, read.Bottom);
        for (auto& t : again.Tiles.Items) {
            t->LoadImage();
            EXPECT_TRUE(t->Image) << "tile at " << t->Position;
        }
        RasterTileCache().Clear();
    }
}

// A write cut short (the program killed) leaves its temporary beside the file, never the
// file itself half written; the next write of the same file takes it away, as every save of
// the program does: a tile file's temporary is as large as the tile file.
TEST_F(Rasters, AWriteCutShortLeavesNoTemporaryPastTheNextWriteOfItsFile) {
    auto raster = AddPattern(dir, "kill.bmp", 300, 40, doc);
    const std::string tiles = raster->TileFileName();
    const std::string picture = dir.Folder() + "export.jpg", world = dir.Folder() + "export.jpw";
    const std::string assembled = dir.Folder() + "whole.bmp";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::function<Status()> write;
    };
    const Case cases[] = {
        {"tile file", {tiles}, [&] { return raster->WriteTileFile(tiles, nullptr); }},
        {"assembled picture", {assembled}, [&] { return raster->SaveAssembled(assembled); }},
        {"JPEG export",
         {picture, world},
         [&] {
             return SaveJpegWithJpw(picture, PatternImage(20, 10), {500000, 4700000, 500020, 4700010});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> left;
        for (const std::string& file : c.files) {
            left.push_back(TempFileName(file));
            WriteBytes(left.back(), "half written");
        }
        ASSERT_TRUE(c.write().ok());
        for (const std::string& temp : left)
            EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
    }
    tbit back(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
    ASSERT_TRUE(back.ReadTileFile(tiles));
    for (auto& t : back.Tiles.Items) {
        t->LoadImage();
        EXPECT_TRUE(t->Image) << "tile at " << t->Position;
    }
}

TEST_F(Rasters, DamagedTileFilesAreRefused) {
    WriteBytes(dir.path / "d.bmp", EncodeBmp(PatternImage(300, 40)));
    auto raster = Add((dir.path / "d.bmp").string(), doc);
    const std::string good = ReadBytes(raster->TileFileName());
    const uint64_t headerSize = TileHeaderSize(raster->HeaderRecord(1));
    auto patch = [&](size_t at, int64_t v, size_t n) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, n);
        return b;
    };
    const size_t pathAt = 38;
    const size_t countAt = headerSize - 38 * raster->Tiles.Items.size() - 4;
    const size_t firstOffset = countAt + 4 + 18;
    const std::pair<const char*, std::string> cases[] = {
        {"truncated in the header", good.substr(0, 30)},
        {"truncated in the table", good.substr(0, headerSize - 10)},
        {"truncated in the images", good.substr(0, good.size() - 100)},
        {"path longer than the file", patch(pathAt, 1 << 30, 4)},
        {"negative tile count", patch(countAt, -1, 4)},
        {"tile count past the file", patch(countAt, 1 << 20, 4)},
        {"tile offset past the end", patch(firstOffset, int64_t(good.size()) + 10, 8)},
        {"tile offset inside the table", patch(firstOffset, 10, 8)},
        {"newer version", patch(18, 3, 4)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteBytes(raster->TileFileName(), bytes);
        tbit back(tsinglerect::EmptyRect(), raster->FileName, &doc, false);
        EXPECT_FALSE(back.ReadTileFile(raster->TileFileName()));
    }
    // A raster whose tile file cannot be read stays hidden; nothing else is lost.
    tbit hidden(tsinglerect::EmptyRect(), raster->TileFileName(), &doc, false);
    hidden.LoadImage(true, true);
    EXPECT_FALSE(hidden.Visible);
}

// A damaged file may hold coordinates that are no numbers: taken, they would place the raster
// nowhere, and "Покажи" would zoom the map window to a view of no size it cannot leave. Such
// a file is refused as damaged, as a bad count is, and the raster stays hidden.
TEST_F(Rasters, ATileFileWhoseCoordinatesAreNoNumbersIsRefused) {
    auto raster = AddPattern(dir, "n.bmp", 300, 40, doc);
    const std::string good = ReadBytes(raster->TileFileName());
    const ttilefile record = ReadTileHeader(raster->TileFileName()).value();
    const size_t pointAt = 47 + record.Path.size();
    const size_t tileAt = TileHeaderSize(record) - 38 * record.Tiles.size();
    auto patch = [&](size_t at, auto value) {
        std::string b = good;
        std::memcpy(b.data() + at, &value, sizeof value);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, std::string> cases[] = {
        {"left edge", patch(0, nan)},
        {"northern edge", patch(12, -inf)},
        {"reference point", patch(22, std::numeric_limits<double>::infinity())},
        {"a reference point's map x", patch(pointAt + 8, nan)},
        {"a reference point's map y", patch(pointAt + 12, inf)},
        {"a tile's edge", patch(tileAt + 4, nan)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(ParseTileHeader(Bytes(bytes), bytes.size()).ok());
        WriteBytes(raster->TileFileName(), bytes);
        tbit back(tsinglerect::EmptyRect(), raster->TileFileName(), &doc, false);
        back.LoadImage(true, true);
        EXPECT_FALSE(back.Visible);
    }
}

TEST(RasterFit, OnePointKeepsTheCoefficientsAndFitsRecoverKnownTransforms) {
    tbit raster(tsinglerect{0, 0, 100, 100}, "x.BMPPRYX", nullptr, false);
    raster.Width = 100, raster.Height = 100;
    raster.A1 = 7;
    raster.RefPoints.push_back(std::make_unique<trefpoint>(0, 0, &raster, 5.f, 5.f));
    raster.Fit();
    EXPECT_EQ(raster.UsedCount, 1);
    EXPECT_EQ(raster.A1, 7);
    // Points through a rotation of 30 degrees, 2 m per pixel, plus a shift.
    const double c = 2 * std::cos(M_PI / 6), s = 2 * std::sin(M_PI / 6);
    raster.RefPoints.clear();
    for (auto [u, v] : {std::pair{0, 0}, {99, 0}, {99, 99}, {0, 99}, {50, 20}}) {
        const float x = float(c * u - s * v + 1000), y = float(s * u + c * v + 2000);
        raster.RefPoints.push_back(std::make_unique<trefpoint>(u, 99 - v, &raster, x, y));
    }
    for (int helmert : {0, 1}) {
        SCOPED_TRACE(helmert);
        raster.Helmert = uint8_t(helmert);
        raster.Fit();
        EXPECT_NEAR(raster.A1, c, 1e-5);
        EXPECT_NEAR(raster.B1, -s, 1e-5);
        EXPECT_NEAR(raster.B2, s, 1e-5);
        EXPECT_NEAR(raster.A2, c, 1e-5);
        EXPECT_NEAR(raster.C1, 1000, 1e-3);
        EXPECT_NEAR(raster.C2, 2000, 1e-3);
        for (const auto& p : raster.RefPoints)
            EXPECT_NEAR(p->Rx, 0, 1e-3);
    }
}

TEST_F(Rasters, TransformBitmapTurnsARotatedImageNorthUp) {
    // A 100 x 60 image, turned 30 degrees at 1 m per pixel: its corners give the points.
    trasterimage image = trasterimage::Make(100, 60).value();
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x)
            image.At(x, y) = x < 10 && y < 10 ? RgbPixel(255, 0, 0) : RgbPixel(0, 0, 255);
    WriteBytes(dir.path / "rot.bmp", EncodeBmp(image));
    auto raster = Add((dir.path / "rot.bmp").string(), doc);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (auto& p : raster->RefPoints) {
        const double u = p->Column, v = 59 - p->Row;
        p->X = float(c * u - s * v);
        p->Y = float(s * u + c * v);
    }
    ASSERT_TRUE(raster->TransformBitmap(nullptr).ok());
    // The north-up box of whole pixels from the turned rectangle's outer corners (pixel
    // positions are corners: columns 0 .. 100, v = 59 - row from -1 to 59): x from -29.5 to
    // 87.1, y from -0.9 to 101.1, widened to whole pixels to the east and the south.
    EXPECT_NEAR(raster->Bounds.Left, -s * 59, 1e-3);
    EXPECT_NEAR(raster->Bounds.Bottom, s * 100 + c * 59, 1e-3);
    EXPECT_GE(raster->Bounds.Right, c * 100 + s - 1e-3);
    EXPECT_LT(raster->Bounds.Right, c * 100 + s + 1);
    EXPECT_LE(raster->Bounds.Top, -c + 1e-3);
    EXPECT_GT(raster->Bounds.Top, -c - 1);
    EXPECT_EQ(raster->Width, int32_t(raster->Bounds.Right - raster->Bounds.Left + 0.5f));
    EXPECT_EQ(raster->Height, int32_t(raster->Bounds.Bottom - raster->Bounds.Top + 0.5f));
    EXPECT_EQ(raster->Changed, 1);
    // The red corner (image top-left = map (-29.5, 51.1)) lies there in the new image.
    ASSERT_TRUE(raster->AssembleFromTiles(nullptr).ok());
    int32_t col = 0, row = 0;
    raster->MapToImage(-s * 54 + c * 4, c * 54 + s * 4, col, row);
    const uint32_t red = raster->Image->At(col, row);
    EXPECT_GT((red >> 16) & 0xFF, 200u);
    EXPECT_LT(red & 0xFF, 60u);
    // Outside the turned image: white.
    EXPECT_EQ(raster->Image->At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // The points' pixels follow the new image, on its grid: each is the nearest whole pixel
    // corner to the point, inside the picture.
    for (const auto& p : raster->RefPoints) {
        EXPECT_NEAR(p->Rx, 0, 0.5);
        EXPECT_NEAR(p->Ry, 0, 0.5);
        EXPECT_TRUE(p->Column >= 0 && p->Column <= raster->Width && p->Row >= 0 && p->Row <= raster->Height);
    }
}

TEST_F(Rasters, TransformBitmapRefusesFitsThatCannotBeInverted) {
    WriteBytes(dir.path / "few.bmp", EncodeBmp(PatternImage(50, 50)));
    auto raster = Add((dir.path / "few.bmp").string(), doc);
    raster->RefPoints[2]->InUse = 0;
    raster->RefPoints[3]->InUse = 0;
    const Status two = raster->TransformBitmap(nullptr);
    EXPECT_FALSE(two.ok()) << "two points and an affine fit";
    for (auto& p : raster->RefPoints) {
        p->InUse = 1;
        p->X = float(p->Column), p->Y = float(p->Column); // all on one line
    }
    EXPECT_FALSE(raster->TransformBitmap(nullptr).ok()) << "points on a line";
}

TEST(RasterTileCache, CapacityFollowsInstalledMemory) {
    const std::pair<int64_t, int32_t> cases[] = {{64, 2},   {127, 2},  {128, 5},    {255, 5},    {300, 10},
                                                 {600, 40}, {800, 75}, {1024, 110}, {16000, 110}};
    for (auto [mb, tiles] : cases)
        EXPECT_EQ(trastertilecache::CapacityForMemory(mb), tiles) << mb;
}

TEST(RasterTileCache, TrimKeepsTheLevelBeingDrawnAndTilesInUse) {
    trastertilecache cache;
    cache.Capacity = 2;
    std::vector<std::unique_ptr<tbitrect>> tiles;
    for (int level : {1, 0, 1, 0, 2}) {
        tiles.push_back(std::make_unique<tbitrect>(tsinglerect{}, nullptr, ""));
        tiles.back()->Level = level;
        tiles.back()->Image = std::make_unique<trasterimage>();
        cache.Add(tiles.back().get());
    }
    tiles[0]->InUse = 1;
    cache.Trim(0);
    // First pass frees level 1 and 2 tiles not in use (2, then 4), leaving 0, 1, 3; then
    // tile 1 (the first not in use) goes.
    EXPECT_EQ(cache.Items, (std::vector<tbitrect*>{tiles[0].get(), tiles[3].get()}));
    EXPECT_FALSE(tiles[2]->Image);
    EXPECT_TRUE(tiles[0]->Image);
    cache.Clear();
    EXPECT_EQ(cache.Items, (std::vector<tbitrect*>{tiles[0].get()})) << "a tile in use stays";
    tiles[0]->InUse = 0;
    cache.Clear();
    for (auto& t : tiles)
        t->Cached = false;
}

TEST_F(Rasters, DrawingPicksTheLevelFromTheViewAndDrawsOnlyVisibleTiles) {
    WriteBytes(dir.path / "draw.bmp", EncodeBmp(PatternImage(1024, 512)));
    auto raster = Add((dir.path / "draw.bmp").string(), doc);
    raster->Bounds = {0, 0, 1024, 512};
    ASSERT_TRUE(raster->FitToRect(0, 0, 1024, 512).ok());
    struct Case {
        tsinglerect view;
        int32_t level;
        size_t images;
        int32_t device = 512;
    };
    // View width over raster width, rounded, but at least the level of the raster's density
    // on the screen: half the raster (512 m, shown 512 m high):
    // level 0, its 2 x 2 tiles; the whole raster: level 1; four times wider: level 4,
    // lowered to the highest (2).
    // A raster four times denser than the screen: level 2 (one pixel of it per screen pixel).
    const Case cases[] = {{{0, 0, 512, 256}, 0, 4},
                          {{0, 0, 1024, 512}, 1, 2},
                          {{-2048, 0, 2048, 2048}, 2, 1},
                          {{0, 0, 1024, 1024}, 2, 1, 256}};
    for (const Case& c : cases) {
        trecordingdevice device;
        trealcanvas canvas(&device, {0, 0, c.device, c.device}, c.view);
        canvas.SetClipToView();
        bool stop = false;
        raster->Draw(stop, canvas);
        size_t images = 0;
        for (const std::string& call : device.Calls)
            if (call.starts_with("Image")) ++images;
        EXPECT_EQ(images, c.images) << c.level;
    }
}

} // namespace
} // namespace qm::test
