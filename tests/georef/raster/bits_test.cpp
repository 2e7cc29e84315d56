// The raster collection: name order and refusals, and its stored forms.
#include "georef/raster/bits.h"

#include "core/codepage.h"
#include "core/inifile.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "georef/raster/imagecodecs.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm::test {
namespace {

using RasterCollection = RasterTest;

// The collection owns a copy of the document, so a later change to the fixture's doc does not
// reach it. Collections made from one doc share its reference point and system but no state.
std::unique_ptr<tbits> Collection(FakeRasterDoc& doc) {
    auto owner = std::make_unique<FakeRasterDoc>(doc);
    return std::make_unique<tbits>(std::move(owner));
}

// Both pictures are called one.bmp and differ only in folder, so the name alone decides the
// refusal. The second has another size (80 x 10 against 40 x 40), so tiling it over the first
// one's file would show in the byte comparison.
TEST_F(RasterCollection, ASecondRasterOfANameIsRefusedBeforeItIsTiled) {
    auto bits = Collection(doc);
    WriteBytes(dir.path / "one.bmp", EncodeBmp(PatternImage(40, 40)));
    auto first = bits->AddImage((dir.path / "one.bmp").string());
    ASSERT_TRUE(first.ok()) << first.status().message();
    const std::string tiles = ReadBytes(first.value()->TileFileName());
    std::filesystem::create_directories(dir.path / "other");
    WriteBytes(dir.path / "other" / "one.bmp", EncodeBmp(PatternImage(80, 10)));
    auto second = bits->AddImage((dir.path / "other" / "one.bmp").string());
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.status().message().find("one.bmp"), std::string::npos);
    EXPECT_EQ(ReadBytes(first.value()->TileFileName()), tiles) << "the first raster's tile file is untouched";
    EXPECT_EQ(bits->Count(), 1);
}

// Insert hands back the raster it refuses and nothing when it takes one, hence ASSERT_FALSE for
// success.
TEST_F(RasterCollection, RastersAreOrderedByFileNameByteByByte) {
    auto bits = Collection(doc);
    for (const char* name : {"b.bmp", "B.bmp", "a.bmp"})
        ASSERT_FALSE(bits->Insert(std::make_unique<tbit>(tsinglerect{}, std::string("/x/") + name, nullptr, false)));
    // The folder plays no part in the comparison: /y/a.bmp collides with /x/a.bmp.
    EXPECT_TRUE(bits->Insert(std::make_unique<tbit>(tsinglerect{}, "/y/a.bmp", nullptr, false))) << "refused";
    // Bytes decide, not letters: B is 0x42, a is 0x61 and b is 0x62, so the capital comes first.
    EXPECT_EQ(bits->MapLines(), (std::vector<std::string>{"B.bmp,1", "a.bmp,1", "b.bmp,1"}));
}

TEST_F(RasterCollection, MapLinesAndTheSettingsSection) {
    auto bits = Collection(doc);
    const std::string map = dir.Folder() + "LS01.A";
    bits->AddMapLine("A1-23.tif,1", map);
    bits->AddMapLine("orto.jpg,0", map);
    // A line without a comma is still kept, as a hidden raster (",0"), and leaves one message
    // among the draw errors.
    bits->AddMapLine("nocomma.tif", map);
    EXPECT_EQ(bits->MapLines(), (std::vector<std::string>{"A1-23.tif,1", "nocomma.tif,0", "orto.jpg,0"}));
    // The raster is held under its tile file's extension, in the map's folder, while MapLines
    // still gives the picture's own extension.
    EXPECT_EQ(bits->At(0)->FileName, dir.Folder() + "A1-23.BMPPRYX");
    EXPECT_EQ(bits->At(0)->LoadState, 2);
    const std::vector<std::string> errors = bits->TakeDrawErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nocomma"), std::string::npos);

    MemIniFile empty;
    empty.SetText("[bitmaps]\n");
    bits->LoadIni(empty);
    EXPECT_EQ(bits->Count(), 3) << "an empty section keeps the map file's rasters";

    MemIniFile ini;
    ini.SetText("[bitmaps]\nbitmap0=orto.tif,1\n");
    bits->LoadIni(ini);
    ASSERT_EQ(bits->Count(), 1) << "one key replaces them all";
    // A name from the settings resolves to the raster folder of the document's system, unlike a
    // map line, which resolves to the map's own folder.
    EXPECT_EQ(bits->At(0)->FileName, dir.Folder() + "rasters_UTM35/orto.BMPPRYX");

    MemIniFile out;
    // The stale key bitmap7 must vanish on saving, as the section is written whole and numbered
    // from 0; other sections must survive.
    out.SetText("[bitmaps]\nbitmap7=old,1\n[other]\nk=v\n");
    bits->SaveIni(out);
    EXPECT_EQ(out.ReadSectionValues("bitmaps"), (std::vector<std::string>{"bitmap0=orto.tif,1"}));
    EXPECT_EQ(out.ReadString("other", "k", ""), "v");
}

TEST_F(RasterCollection, BinaryRecordRoundTripsAndDamageLeavesTheCollection) {
    auto bits = Collection(doc);
    auto raster = std::make_unique<tbit>(tsinglerect{1, 2, 3, 4}, "C:\\maps\\sheet.tif", nullptr, false);
    raster->RefPoints.push_back(std::make_unique<trefpoint>(5, 6, raster.get(), 7.5f, 8.5f));
    raster->RefPoints.back()->InUse = 0;
    raster->Visible = 0;
    ASSERT_FALSE(bits->Insert(std::move(raster)));
    std::string bytes;
    bits->Store(bytes);
    // The first 17 is the length of the path; the last is one reference point: column, row, x and
    // y at 4 bytes each, plus the in-use byte.
    EXPECT_EQ(bytes.size(), 1 + 4 + 18 + 4 + 17 + 1 + 4 + 17u);

    auto back = Collection(doc);
    size_t pos = 0;
    ASSERT_TRUE(back->Load(bytes, pos, dir.Folder() + "cad.A").ok());
    // Load moves pos just past the record, so a caller can go on reading what follows it.
    EXPECT_EQ(pos, bytes.size());
    ASSERT_EQ(back->Count(), 1);
    const tbit& r = *back->At(0);
    EXPECT_EQ(r.FileName, dir.Folder() + "sheet.tif") << "re-rooted to the map's folder";
    EXPECT_EQ(r.Visible, 0);
    EXPECT_FLOAT_EQ(r.Bounds.Right, 3);
    ASSERT_EQ(r.RefPoints.size(), 1u);
    EXPECT_EQ(r.RefPoints[0]->Row, 6);
    EXPECT_EQ(r.RefPoints[0]->InUse, 0);
    std::string again;
    back->Store(again);
    // Only the first 23 bytes (1 + 4 + 18) can match: the path comes after them and was re-rooted
    // on loading.
    EXPECT_EQ(again.substr(0, 23), bytes.substr(0, 23));

    // The cuts fall in the 4 bytes after the first one, in the 18-byte block (bytes 5 to 22) and
    // in the last reference point. The collection already holds a raster, so a failed load that
    // emptied it would show.
    for (size_t cut : {size_t(3), size_t(20), bytes.size() - 1}) {
        size_t p = 0;
        EXPECT_FALSE(back->Load(std::string_view(bytes).substr(0, cut), p, "cad.A").ok()) << cut;
        EXPECT_EQ(back->Count(), 1) << "the collection stays as it was";
    }
}

TEST_F(RasterCollection, EditedReferencePointsReachTheTileFileWhenTheMapIsSaved) {
    auto bits = Collection(doc);
    WriteBytes(dir.path / "p.bmp", EncodeBmp(PatternImage(300, 30)));
    auto added = bits->AddImage((dir.path / "p.bmp").string());
    ASSERT_TRUE(added.ok());
    tbit& raster = *added.value();
    raster.RefPoints[1]->X = 12.5f;
    // Writing to a point directly does not mark the raster; without this flag SaveIni has no sign
    // that the tile file needs a new header.
    raster.PointsEdited = true;
    MemIniFile ini;
    bits->SaveIni(ini);
    EXPECT_FALSE(raster.PointsEdited);
    tbit back(tsinglerect::EmptyRect(), raster.FileName, &doc, false);
    ASSERT_TRUE(back.ReadTileFile(raster.TileFileName()));
    EXPECT_FLOAT_EQ(back.RefPoints[1]->X, 12.5f);
    // Storing the points rewrites the header before the images, so the tiles must still be found
    // at their offsets.
    for (auto& t : back.Tiles.Items) {
        t->LoadImage();
        EXPECT_TRUE(t->Image);
    }
}

TEST_F(RasterCollection, NearestReferencePointOverVisibleRasters) {
    auto bits = Collection(doc);
    auto a = std::make_unique<tbit>(tsinglerect{0, 0, 100, 100}, "/a.BMPPRYX", nullptr, false);
    a->Width = a->Height = 100;
    a->UpdateMapping();
    a->AddCornerPoints();
    // The hidden raster has the same corners as the visible one, so distance cannot tell them
    // apart and only visibility decides.
    auto hidden = std::make_unique<tbit>(tsinglerect{0, 0, 100, 100}, "/b.BMPPRYX", nullptr, false);
    hidden->Width = hidden->Height = 100;
    hidden->UpdateMapping();
    hidden->AddCornerPoints();
    hidden->Visible = 0;
    // Taken before the move, since Insert takes over the ownership.
    tbit* visible = a.get();
    (void)bits->Insert(std::move(a));
    (void)bits->Insert(std::move(hidden));
    float distance = 0;
    trefpoint* point = nullptr;
    tbit* raster = nullptr;
    // The nearest corner is (100, 0), about 3.6 away. Map y grows northwards and rows grow
    // downwards, so y = 0 is row 100.
    ASSERT_TRUE(bits->NearestRefPoint(98, 3, distance, point, raster));
    EXPECT_EQ(raster, visible);
    EXPECT_EQ(point->Column, 100); // the south-east corner
    EXPECT_EQ(point->Row, 100);
    visible->Visible = 0;
    EXPECT_FALSE(bits->NearestRefPoint(98, 3, distance, point, raster));
}

// One sheet under two maps of a system: both read the one tile file in the system's raster
// folder. Another program puts a newer scan of the sheet (other size) in place of that file.
struct SharedTileFile : RasterTest {
    std::unique_ptr<tbits> first = Collection(doc);
    std::unique_ptr<tbits> second = Collection(doc);
    tbit* shown = nullptr; // the second map's raster

    // The first map writes the shared tile file, the second only names it in its settings. Drawing
    // here makes the second map hold the old header before a test replaces the file. The checks
    // are EXPECT because ASSERT returns from the function, which a constructor does not allow.
    SharedTileFile() {
        std::filesystem::create_directories(dir.path / "old");
        WriteBytes(dir.path / "old" / "sheet.bmp", EncodeBmp(PatternImage(600, 300)));
        EXPECT_TRUE(first->AddImage((dir.path / "old" / "sheet.bmp").string()).ok());
        MemIniFile ini;
        ini.SetText("[bitmaps]\nbitmap0=sheet.bmp,1\n");
        second->LoadIni(ini);
        shown = second->At(0);
        Draw(*second, shown);
        EXPECT_EQ(shown->Width, 600);
    }
    // Both sizes give 9 tiles (6, 2 and 1 by level), so the tile count cannot reveal the exchange;
    // only the size and the pixels do. A failed ASSERT ends this helper, not the test that called
    // it.
    void Retile() {
        std::filesystem::create_directories(dir.path / "new");
        trasterimage newer = PatternImage(300, 600);
        // Inverts the colours and keeps alpha full: 0xFF102030 becomes 0xFFEFDFCF. Tiles left over
        // from the old scan can then not pass for new ones.
        for (uint32_t& pixel : newer.pixels)
            pixel = ~pixel | 0xFF000000u;
        WriteBytes(dir.path / "new" / "sheet.bmp", EncodeBmp(newer));
        // Tiled by a third map under a name of its own, then renamed over the shared file.
        std::string newerTiles;
        {
            auto third = Collection(doc);
            auto added = third->AddImage((dir.path / "new" / "sheet.bmp").string());
            ASSERT_TRUE(added.ok()) << added.status().message();
            newerTiles = added.value()->TileFileName();
        }
        // With equal names the rename would replace nothing.
        ASSERT_NE(newerTiles, shown->TileFileName());
        std::filesystem::rename(newerTiles, shown->TileFileName());
    }
    // Draws the map over the raster's whole extent at its full resolution.
    static void Draw(tbits& bits, const tbit* raster) {
        trecordingdevice device;
        const tsinglerect b = raster->Bounds;
        trealcanvas canvas(&device, {0, 0, 2048, 2048}, {b.Left, b.Top, b.Left + 2048, b.Top + 2048});
        canvas.SetClipToView();
        bool stop = false;
        bits.Draw(stop, canvas);
    }
    // Every tile of the raster decodes to the image the tile file read anew gives it.
    static void ExpectTilesOfTheFile(tbit& raster) {
        // A default document may have another reference point; that would shift coordinates, but
        // sizes and pixels, all that is compared here, do not depend on it.
        FakeRasterDoc other;
        tbit fresh(tsinglerect::EmptyRect(), raster.FileName, &other, false);
        ASSERT_TRUE(fresh.ReadTileFile(raster.TileFileName()));
        EXPECT_EQ(raster.Width, fresh.Width);
        EXPECT_EQ(raster.Height, fresh.Height);
        // Must stop on a mismatch, as the loop indexes both lists with the same i.
        ASSERT_EQ(raster.Tiles.Items.size(), fresh.Tiles.Items.size());
        for (size_t i = 0; i < fresh.Tiles.Items.size(); ++i) {
            tbitrect& held = *raster.Tiles.Items[i];
            tbitrect& read = *fresh.Tiles.Items[i];
            held.LoadImage();
            read.LoadImage();
            ASSERT_TRUE(held.Image) << "tile " << i;
            ASSERT_TRUE(read.Image) << "tile " << i;
            EXPECT_EQ(held.Image->pixels, read.Image->pixels) << "tile " << i;
        }
        // The cache is shared by the whole program and keeps plain pointers to tiles, so it is
        // emptied before later draws and tests.
        RasterTileCache().Clear();
    }
};

// The second map read the 600 x 300 header in the constructor. Its next draw must notice the new
// file and read it again, or it would look for tiles at the old offsets.
TEST_F(SharedTileFile, AMapDrawsTheTilesAnotherMapWroteSinceItReadThem) {
    Retile();
    Draw(*second, shown);
    EXPECT_EQ(shown->Width, 300);
    EXPECT_EQ(shown->Height, 600);
    ExpectTilesOfTheFile(*shown);
}

// The map's own reference points, edited and not yet stored, are kept; the header it writes
// names the tiles the file holds now, not those it read before.
TEST_F(SharedTileFile, EditedPointsAreStoredOverATileFileAnotherMapWroteWithoutDamagingIt) {
    shown->RefPoints[1]->X += 12.5f;
    const float edited = shown->RefPoints[1]->X;
    shown->PointsEdited = true;
    // The order matters: the edit is made against the old file and still waits to be stored when
    // the new one arrives.
    Retile();
    MemIniFile ini;
    second->SaveIni(ini);
    FakeRasterDoc other;
    tbit back(tsinglerect::EmptyRect(), shown->FileName, &other, false);
    // The stored x comes back unshifted only while a default document has the same reference point
    // as the fixture's.
    ASSERT_TRUE(back.ReadTileFile(shown->TileFileName()));
    EXPECT_FLOAT_EQ(back.RefPoints[1]->X, edited);
    EXPECT_EQ(back.Width, 300);
    for (auto& t : back.Tiles.Items) {
        t->LoadImage();
        EXPECT_TRUE(t->Image) << "tile at " << t->Position;
    }
    // The raster in memory must have taken over the new tile table too, not only the file.
    ExpectTilesOfTheFile(*shown);
}

} // namespace
} // namespace qm::test
