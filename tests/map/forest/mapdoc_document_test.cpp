// The forest map document itself: a new document, its settings file, its extent, its
// attached cadastral maps by name and the photo points of the project's photo table.
#include "core/inifile.h"
#include "geo/ellipsoid.h"
#include "map/tablelinks.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/support/tempdir.h"

#include <filesystem>

namespace qm {
namespace {

using namespace doctest;

class MapDocument : public DocWorld {};

TEST_F(MapDocument, ANewDocumentIsAnEmptySavedSquare) {
    tafile fresh(nullptr);
    EXPECT_EQ(fresh.FileName, "noname");
    EXPECT_FALSE(fresh.Named());
    EXPECT_TRUE(fresh.Bounds.Equals({0, 0, 5000, 5000}));
    EXPECT_TRUE(fresh.LastBox.Equals(fresh.Bounds));
    EXPECT_EQ(fresh.Corners[1].x, 5000);
    EXPECT_EQ(fresh.Corners[3].y, 0);
    EXPECT_EQ(fresh.CoordSystem, -1);
    EXPECT_TRUE(fresh.Saved);
    EXPECT_TRUE(fresh.DrawReady);
    EXPECT_EQ(fresh.LineCount(), 0);
    EXPECT_EQ(fresh.Otdels->Count(), 0);
    EXPECT_FALSE(fresh.AnySelected());
}

TEST_F(MapDocument, OnlyANamedDocumentWritesItsSettingsFile) {
    test::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    std::vector<std::string> log;
    {
        tafile unnamed(nullptr);
        unnamed.Rasters = std::make_unique<FakeRasters>(log);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)); // no stray "noname.ini" where the program stands
    std::filesystem::current_path(before);

    // A named map rewrites its rasters' section and keeps the others.
    const std::filesystem::path ini = dir.path / "forest.ini";
    test::WriteBytes(ini, "[bitmaps]\r\nbitmap0=old.tif,0\r\nbitmap1=gone.tif,1\r\n[other]\r\nkey=1\r\n");
    {
        tafile named(nullptr);
        named.SetFileName((dir.path / "forest.A").string());
        EXPECT_EQ(named.SettingsFileName(), ini.string());
        named.Rasters = std::make_unique<FakeRasters>(log);
    }
    MemIniFile read = MemIniFile::Open(ini.string());
    EXPECT_EQ(read.ReadString("bitmaps", "bitmap0", ""), "scan.tif,1");
    EXPECT_FALSE(read.ValueExists("bitmaps", "bitmap1"));
    EXPECT_EQ(read.ReadString("other", "key", ""), "1");

    // Without a raster collection the section it never read is left as it stands.
    const std::string text = test::ReadBytes(ini);
    {
        tafile named(nullptr);
        named.SetFileName((dir.path / "forest.A").string());
    }
    EXPECT_EQ(test::ReadBytes(ini), text);
}

TEST_F(MapDocument, TheExtentCoversTextsSignsAndVertices) {
    AddDrob("1", "2", 5000, 5000);
    AddPhoto(1, -500, -500);
    doc->RecalcBounds();
    EXPECT_EQ(doc->Bounds.Left, 1e30f); // fraction labels and photo points do not count
    EXPECT_EQ(doc->Bounds.Right, -1e30f);
    AddText("T", -10, 20);
    AddUz(30, 400);
    AddLine({{5, -7}, {60, 8}});
    doc->RecalcBounds();
    EXPECT_TRUE(doc->Bounds.Equals({-10, -7, 60, 400}));
}

TEST_F(MapDocument, OwnTextStylesFollowTheScale) {
    ttext* own = AddText("own", 0, 0, 0);
    own->OwnStyle->Height = 2;
    own->OwnStyle->CharWidth = 1.5f;
    ttext* typed = AddText("typed", 0, 0, 5);
    doc->ScaleOwnTextTypes(5000);
    EXPECT_EQ(own->OwnStyle->ScaledHeight, 10);
    EXPECT_EQ(own->OwnStyle->ScaledCharWidth, 7.5f);
    EXPECT_EQ(typed->StyleRec->ScaledHeight, 20);
}

TEST_F(MapDocument, AttachedMapsByName) {
    RecordingWindow window(*canvas);
    std::vector<std::string> log;
    tafile owned(&window);
    EXPECT_EQ(owned.FindCadFile("CAD.A"), nullptr); // nothing attached
    EXPECT_FALSE(owned.ShowCadFile("CAD.A", false));
    auto* cad = new FakeCadFiles(log);
    owned.CadFiles.reset(cad);
    EXPECT_EQ(owned.FindCadFile("CAD.A"), cad->Map());
    EXPECT_TRUE(owned.ShowCadFile("CAD.A", true)); // unchanged: no repaint
    EXPECT_EQ(window.redraws, 0);
    EXPECT_TRUE(owned.ShowCadFile("CAD.A", false));
    EXPECT_FALSE(cad->visible);
    EXPECT_EQ(window.redraws, 1);
    owned.FoundCadFile = cad->Map();
    owned.RemoveCadFile("OTHER.A");
    EXPECT_EQ(window.redraws, 1);
    owned.RemoveCadFile("CAD.A");
    EXPECT_EQ(log, std::vector<std::string>{"removed"});
    EXPECT_EQ(owned.FoundCadFile, nullptr);
    EXPECT_EQ(window.redraws, 2);
}

TEST_F(MapDocument, PhotoPointsFromThePhotoTable) {
    class tphotos : public tphototable {
    public:
        bool ReadRows(std::vector<tphotorow>& out) override {
            out = rows;
            return open;
        }
        std::vector<tphotorow> rows;
        bool open = true;
    } table;
    doc->PhotoTable = &table;
    doc->CoordSystem = 9; // UTM zone 35
    doc->Origin = {400000, 4700000};
    tphoto* old = AddPhoto(5, 1, 1, 2);
    AddPhoto(6, 2, 2, 2);
    table.rows = {{5, 2, 27.0, 42.5}, {7, 4, 27.001, 42.5}, {6, 2, 10.0, 42.5}};
    doc->LoadPhotos();

    tphoto* photo = nullptr;
    ASSERT_TRUE(doc->FindPhoto(5, photo));
    EXPECT_EQ(photo, old);               // reused
    EXPECT_NEAR(photo->X, 100000, 0.01); // the central meridian of zone 35
    EXPECT_NEAR(photo->Y, GeoToUtm(Ellipsoids()[EllWgs84], 27.0, 42.5, 0.9996L).northing - 4700000, 0.5);
    EXPECT_EQ(photo->Tree, doc->PhotoChains[2].Tree.get());
    ASSERT_TRUE(doc->FindPhoto(7, photo));
    EXPECT_EQ(photo->Kind, 4);
    EXPECT_FALSE(doc->FindPhoto(6, photo)); // 10 E lies in no zone of the map: the point goes

    float x, y;
    for (int32_t system : {-1}) { // undefined; 1970 K3 converts like every zone
        doc->CoordSystem = system;
        EXPECT_FALSE(doc->GeoToMap(x, y, 27.0, 42.5));
        EXPECT_EQ(x, 0);
    }
    table.open = false;
    doc->LoadPhotos(); // a table that cannot be opened changes nothing
    EXPECT_TRUE(doc->FindPhoto(5, photo));
}

} // namespace
} // namespace qm
