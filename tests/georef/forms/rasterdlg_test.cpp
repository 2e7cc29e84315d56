// The dialog "Растери" offscreen, scripted through the shell interface and the message
// dialogs.
#include "georef/forms/rasterdlg.h"

#include "core/codepage.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/rasterundo.h"
#include "georef/raster/tilefile.h"
#include "map/forest/afile.h"
#include "tests/georef/raster/rastertestsupport.h"
#include "tests/support/peers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstdio>

namespace qm::test {
namespace {

class ScriptShell : public trastershell {
public:
    std::vector<tsinglerect> zooms;
    int adds = 0;
    std::function<void()> onAdd;
    void ZoomToRect(const tsinglerect& rect) override { zooms.push_back(rect); }
    void AddRasters() override {
        ++adds;
        if (onAdd) onAdd();
    }
    bool EditRefPoint(trefpoint&, double, double) override { return false; }
    void MoveRefPoint(trefpoint&) override {}
    void SetRefPointReal(trefpoint&) override {}
    std::string AskSavePath(const std::string&) override { return {}; }
    int redraws = 0;
    void Redraw() override { ++redraws; }
};

struct RasterDialog : RasterTest {
    tafile map{nullptr};
    ScriptShell shell;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    RasterDialog() {
        map.Origin.X = 400000;
        map.Origin.Y = 4600000;
        map.CoordSystem = 9;
    }
    tbit* AddRaster(const char* name, int w, int h) {
        WriteBytes(dir.path / name, EncodeBmp(PatternImage(w, h)));
        auto added = RastersOf(map).AddImage((dir.path / name).string());
        EXPECT_TRUE(added.ok()) << added.status().message();
        return added.ok() ? added.value() : nullptr;
    }
    static QString Text(const TrastersDlg& d, int row, int column) { return d.Grid->item(row, column)->text(); }
};

TEST_F(RasterDialog, RowsShowThePointsWithAbsoluteMapPositions) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    ASSERT_TRUE(raster);
    TrastersDlg dialog(nullptr, map, shell);
    ASSERT_EQ(dialog.List->count(), 1);
    EXPECT_EQ(dialog.List->item(0)->text(), "a.bmp");
    ASSERT_EQ(dialog.Grid->rowCount(), 4);
    EXPECT_EQ(dialog.Grid->columnCount(), 8);
    EXPECT_EQ(Text(dialog, 0, 0), " 1");
    EXPECT_EQ(Text(dialog, 0, 1), QString::fromUtf8("Да"));
    EXPECT_EQ(Text(dialog, 0, 3), "    20"); // the image's lower edge
    EXPECT_EQ(Text(dialog, 0, 4).trimmed(), "400000,00");
    EXPECT_EQ(Text(dialog, 0, 5).trimmed(), "4600000,00");
    EXPECT_TRUE(dialog.SizeLabel->text().isEmpty()) << "after tiling the image is not in memory";
    EXPECT_EQ(dialog.Coefficients[4]->text(), "c1=0.0000");
}

TEST_F(RasterDialog, NewPointLiesAtTheReferencePointPlusAThousand) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    TrastersDlg dialog(nullptr, map, shell);
    map.Saved = 1;
    dialog.NewPoint();
    ASSERT_EQ(dialog.Grid->rowCount(), 5);
    EXPECT_EQ(Text(dialog, 4, 4).trimmed(), "401000,00");
    EXPECT_EQ(Text(dialog, 4, 5).trimmed(), "4601000,00");
    EXPECT_EQ(raster->RefPoints.size(), 5u);
    EXPECT_EQ(map.Saved, 0);
}

TEST_F(RasterDialog, OpeningKeepsEachRastersOwnFitMode) {
    tbit* a = AddRaster("a.bmp", 40, 20);
    tbit* b = AddRaster("b.bmp", 40, 20);
    a->Helmert = 0;
    b->Helmert = 1; // the last raster of the list
    TrastersDlg dialog(nullptr, map, shell);
    EXPECT_EQ(dialog.List->currentRow(), 0);
    EXPECT_FALSE(dialog.HelmertBox->isChecked());
    EXPECT_EQ(a->Helmert, 0) << "the selected raster keeps its mode";
    dialog.List->setCurrentRow(1);
    EXPECT_TRUE(dialog.HelmertBox->isChecked());
}

TEST_F(RasterDialog, TransformationNeedsThreePoints) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    raster->RefPoints[0]->InUse = 0;
    raster->RefPoints[1]->InUse = 0;
    TrastersDlg dialog(nullptr, map, shell);
    dialog.Transform();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, W1251("Точките са по-малко от 3"));
    EXPECT_TRUE(shell.zooms.empty());
}

TEST_F(RasterDialog, DeletingTheOnlyRasterLeavesAnEmptyListAndTitleRow) {
    AddRaster("a.bmp", 40, 20);
    TrastersDlg dialog(nullptr, map, shell);
    dialogs.answers.push_back(mrYes);
    dialog.DeleteRaster();
    EXPECT_EQ(dialog.List->count(), 0);
    EXPECT_EQ(dialog.Grid->rowCount(), 0);
    EXPECT_EQ(RastersOf(map).Count(), 0);
    EXPECT_NE(dialogs.asked[0].text.find("a.bmp"), std::string::npos);
}

TEST_F(RasterDialog, PositionPlacesTheRasterAndCancelPutsItBack) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    const tsinglerect before = raster->Bounds;
    map.Saved = 1;
    TrastersDlg dialog(nullptr, map, shell);
    dialog.Position[0]->setText("400100");
    dialog.Position[1]->setText("4600200");
    dialog.Position[2]->setText("400500");
    dialog.Position[3]->setText("not a number"); // counts as the reference point's y
    dialogs.answers.push_back(mrYes);
    dialog.PlaceAtPosition();
    EXPECT_FLOAT_EQ(raster->Bounds.Left, 100);
    EXPECT_FLOAT_EQ(raster->Bounds.Top, 200);
    EXPECT_FLOAT_EQ(raster->Bounds.Right, 500);
    EXPECT_FLOAT_EQ(raster->Bounds.Bottom, 0);
    ASSERT_EQ(shell.zooms.size(), 1u);
    EXPECT_EQ(map.Saved, 0);
    dialog.reject();
    EXPECT_FLOAT_EQ(raster->Bounds.Left, before.Left);
    EXPECT_FLOAT_EQ(raster->Bounds.Top, before.Top);
    EXPECT_FLOAT_EQ(raster->Bounds.Right, before.Right);
    EXPECT_FLOAT_EQ(raster->Bounds.Bottom, before.Bottom);
    EXPECT_EQ(map.Saved, 1);
    EXPECT_EQ(shell.redraws, 1);
    // The tile file's header, which the placement rewrote, holds the old placement again.
    const Result<ttilefile> header = ReadTileHeader(raster->TileFileName());
    ASSERT_TRUE(header.ok());
    EXPECT_FLOAT_EQ(header.value().Bounds.Left, before.Left);
    EXPECT_FLOAT_EQ(header.value().Bounds.Right, before.Right);
}

// The fields are written and read with the user's decimal separator: pressing "Позиция"
// without a change leaves the raster where it is, and a northing typed with a comma (or a
// full stop) keeps its centimetres.
TEST_F(RasterDialog, PositionFieldsReadWhatTheyShow) {
    map.Origin.X = 325000;
    map.Origin.Y = 4610000;
    struct Case {
        char separator;
        const char* north0; // typed into "СеверO"; none: the field as shown
        double expectedNorth0;
    };
    for (const Case& c : {Case{',', nullptr, 0}, Case{'.', nullptr, 0}, Case{',', "4607313,18", 4607313.18},
                          Case{',', " 4607313.18 ", 4607313.18}, Case{'.', "4607313.18", 4607313.18}}) {
        SCOPED_TRACE(std::string(1, c.separator) + (c.north0 ? c.north0 : " unchanged"));
        Engine().DecimalSeparator = c.separator;
        RastersOf(map).Items.clear();
        tbit* raster = AddRaster("a.bmp", 40, 20);
        ASSERT_TRUE(raster);
        ASSERT_TRUE(raster->FitToRect(-2000, -3000, 1000, 500).ok());
        const tsinglerect before = raster->Bounds;
        TrastersDlg dialog(nullptr, map, shell);
        EXPECT_EQ(dialog.Position[0]->text().trimmed(), QString("323000") + c.separator + "00");
        if (c.north0) dialog.Position[1]->setText(c.north0);
        dialogs.answers.push_back(mrYes);
        dialog.PlaceAtPosition();
        EXPECT_FLOAT_EQ(raster->Bounds.Left, before.Left);
        EXPECT_FLOAT_EQ(raster->Bounds.Right, before.Right);
        EXPECT_FLOAT_EQ(raster->Bounds.Bottom, before.Bottom);
        if (c.north0)
            EXPECT_NEAR(map.Origin.Y + raster->Bounds.Top, c.expectedNorth0, 0.005);
        else
            EXPECT_FLOAT_EQ(raster->Bounds.Top, before.Top);
        // A grid cell takes a typed northing the same way.
        dialog.Grid->item(0, 5)->setText(QString("4607313") + c.separator + "18");
        EXPECT_NEAR(map.Origin.Y + raster->RefPoints[0]->Y, 4607313.18, 0.005);
        EXPECT_EQ(Text(dialog, 0, 5).trimmed(), QString("4607313") + c.separator + "18");
        dialog.accept();
    }
}

// Cancel puts back every change the dialog made, a resampling and its tile file included;
// OK keeps them.
TEST_F(RasterDialog, CancelPutsBackEveryChangeAndOkKeepsThem) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        RastersOf(map).Items.clear();
        tbit* a = AddRaster("a.bmp", 40, 20);
        tbit* b = AddRaster("b.bmp", 30, 30);
        ASSERT_TRUE(a && b);
        const std::string tiles = a->TileFileName();
        const std::string bytes = ReadBytes(tiles);
        const tsinglerect bounds = a->Bounds;
        map.Saved = 1;
        RastersOf(map).Edited = false;
        {
            TrastersDlg dialog(nullptr, map, shell);
            ASSERT_EQ(dialog.Current(), a);
            dialog.Grid->item(1, 4)->setText("400005,5");
            dialog.NewPoint();
            dialog.HelmertBox->click();
            dialogs.answers.push_back(mrYes);
            dialog.Transform();
            dialog.RunTransform();
            EXPECT_NE(ReadBytes(tiles), bytes);
            // A raster added and removed again, and one that was there removed.
            shell.onAdd = [&] { AddRaster("c.bmp", 10, 10); };
            dialog.NewRaster();
            // The tile file of the Cancel round's c.bmp stays on disk: the OK round's takes
            // a name of its own.
            ASSERT_EQ(dialog.Current()->ShortName(), ok ? "noname_c.bmp" : "c.bmp");
            dialogs.answers = {mrYes, mrYes};
            dialog.DeleteRaster();
            dialog.List->setCurrentRow(1);
            dialog.DeleteRaster();
            ASSERT_EQ(RastersOf(map).Count(), 1);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        }
        EXPECT_FALSE(std::filesystem::exists(trasterundo::BackupName(tiles)));
        if (ok) {
            EXPECT_EQ(RastersOf(map).Count(), 1);
            EXPECT_EQ(a->RefPoints.size(), 5u);
            EXPECT_EQ(a->Helmert, 1);
            EXPECT_NE(ReadBytes(tiles), bytes);
            EXPECT_EQ(map.Saved, 0);
            continue;
        }
        ASSERT_EQ(RastersOf(map).Count(), 2);
        EXPECT_EQ(RastersOf(map).At(0), a);
        EXPECT_EQ(RastersOf(map).At(1), b);
        ASSERT_EQ(a->RefPoints.size(), 4u);
        EXPECT_FLOAT_EQ(a->RefPoints[1]->X, 0);
        EXPECT_EQ(a->Helmert, 0);
        EXPECT_FLOAT_EQ(a->Bounds.Left, bounds.Left);
        EXPECT_FLOAT_EQ(a->Bounds.Right, bounds.Right);
        EXPECT_EQ(ReadBytes(tiles), bytes) << "the tile file as it was";
        EXPECT_EQ(map.Saved, 1);
        EXPECT_FALSE(RastersOf(map).Edited);
        // The raster draws from its tile file as before.
        a->Tiles.Items.front()->LoadImage();
        EXPECT_TRUE(a->Tiles.Items.front()->Image);
    }
}

// A raster removed and a newer picture of its name added in its place: the picture is tiled
// under a name of its own, and Cancel brings back the raster, which draws from its file as
// before.
TEST_F(RasterDialog, CancelAfterARemovedRastersNameWasAddedAgainPutsItsTileFileBack) {
    tbit* a = AddRaster("a.bmp", 300, 40);
    ASSERT_TRUE(a);
    const std::string tiles = a->TileFileName();
    const std::string bytes = ReadBytes(tiles);
    {
        TrastersDlg dialog(nullptr, map, shell);
        dialogs.answers = {mrYes};
        dialog.DeleteRaster();
        ASSERT_EQ(RastersOf(map).Count(), 0);
        std::filesystem::create_directories(dir.path / "new");
        WriteBytes(dir.path / "new" / "a.bmp", EncodeBmp(PatternImage(40, 300)));
        shell.onAdd = [&] { ASSERT_TRUE(RastersOf(map).AddImage((dir.path / "new" / "a.bmp").string()).ok()); };
        dialog.NewRaster();
        ASSERT_EQ(RastersOf(map).Count(), 1);
        EXPECT_EQ(RastersOf(map).At(0)->ShortName(), "noname_a.bmp");
        ASSERT_EQ(ReadBytes(tiles), bytes) << "the new picture was tiled over the file";
        dialog.reject();
    }
    ASSERT_EQ(RastersOf(map).Count(), 1);
    EXPECT_EQ(RastersOf(map).At(0), a);
    EXPECT_EQ(ReadBytes(tiles), bytes) << "the tile file as it was";
    EXPECT_FALSE(std::filesystem::exists(trasterundo::BackupName(tiles)));
    for (auto& t : a->Tiles.Items) {
        t->LoadImage();
        EXPECT_TRUE(t->Image) << "tile at " << t->Position;
    }
    EXPECT_EQ(a->Width, 300);
}

// A dialog session killed leaves its backups ("~undo") beside the tile files for good: the
// next dialog on the map, or the next tiling of the file, takes them away (one with no tile
// file beside it is the only copy and goes back in place). A backup that an open dialog keeps
// stays through both, and its Cancel still puts the tile file back.
TEST_F(RasterDialog, BackupsAKilledSessionLeftGoWhenTheNextStarts) {
    namespace fs = std::filesystem;
    tbit* a = AddRaster("a.bmp", 40, 20);
    ASSERT_TRUE(a);
    const std::string tiles = a->TileFileName();
    const std::string backup = trasterundo::BackupName(tiles);
    const std::string bytes = ReadBytes(tiles);
    struct tcase {
        const char* what;
        bool tileFileThere;
        bool dialog; // else a tiling
    };
    for (const tcase& c :
         {tcase{"dialog", true, true}, tcase{"dialog, no tile file", false, true}, tcase{"tiling", true, false}}) {
        SCOPED_TRACE(c.what);
        WriteBytes(backup, c.tileFileThere ? std::string("the tiles before") : bytes);
        if (!c.tileFileThere) fs::remove(tiles);
        if (c.dialog) {
            TrastersDlg dialog(nullptr, map, shell);
            dialog.reject();
        } else {
            ASSERT_TRUE(a->WriteTileFile(tiles, nullptr).ok());
        }
        EXPECT_FALSE(fs::exists(backup));
        ASSERT_TRUE(fs::exists(tiles));
        if (c.dialog) {
            EXPECT_EQ(ReadBytes(tiles), bytes);
        }
    }

    TrastersDlg dialog(nullptr, map, shell);
    dialogs.answers = {mrYes};
    dialog.DeleteRaster(); // keeps the tile file aside
    ASSERT_TRUE(fs::exists(backup));
    ASSERT_TRUE(a->WriteTileFile(tiles, nullptr).ok());
    tafile other{nullptr};
    other.Origin = map.Origin;
    other.CoordSystem = map.CoordSystem;
    ASSERT_TRUE(RastersOf(other).AddImage((dir.path / "a.bmp").string()).ok());
    {
        TrastersDlg second(nullptr, other, shell);
        second.reject();
    }
    EXPECT_TRUE(fs::exists(backup)) << "the open dialog's backup stays";
    dialog.reject();
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(ReadBytes(tiles), bytes);
}

// A map opens a raster by its name in the tile folder of its system (its settings file's
// "bitmaps" section), as a map with another reference point does.
tbit* OpenInMap(tafile& doc, const std::string& name) {
    MemIniFile ini;
    ini.SetText("[bitmaps]\nbitmap0=" + name + ",1\n");
    RastersOf(doc).LoadIni(ini);
    tbit* raster = RastersOf(doc).At(0);
    raster->LoadImage(true, true);
    return raster;
}

std::string WorldText(double left, double top, double right, double bottom) {
    char text[160];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", left, top, right, bottom);
    return text;
}

std::string WorldBounds(const tafile& doc, const tbit& raster) {
    const tsinglerect& b = raster.Bounds;
    return WorldText(doc.Origin.X + b.Left, doc.Origin.Y + b.Top, doc.Origin.X + b.Right, doc.Origin.Y + b.Bottom);
}

// The tile file's header as python reads the layout: the version (or the older layout's
// path length) at 18, the reference point after it, and the bounds in world metres.
std::string HeaderByPython(const std::string& tiles) {
    return RunCapture("/usr/bin/python3 -c '"
                      "import struct,sys\n"
                      "b=open(sys.argv[1],\"rb\").read()\n"
                      "l,t,r,n=struct.unpack_from(\"<4f\",b,0)\n"
                      "v,=struct.unpack_from(\"<i\",b,18)\n"
                      "x,y=struct.unpack_from(\"<2d\",b,22) if v<4 else (0.0,0.0)\n"
                      "print(v,\"%.2f %.2f\"%(x,y),\"%.2f %.2f %.2f %.2f\"%(l+x,t+y,r+x,n+y))' " +
                      tiles);
}

// The tile file is shared by name with every map of the system: a raster made under one
// reference point, opened and placed or edited in a map with another, lies where it was put
// when a third map opens it, whatever rewrote the tile file's header.
TEST_F(RasterDialog, EveryHeaderRewriteKeepsTheRastersGroundPosition) {
    QM_NEED_TOOL(std::system("/usr/bin/python3 -c '' 2>/dev/null") == 0, "python3");
    enum class trewrite { PositionUntouched, PositionMoved, PositionCancelled, PointSaved };
    for (const trewrite rewrite :
         {trewrite::PositionUntouched, trewrite::PositionMoved, trewrite::PositionCancelled, trewrite::PointSaved}) {
        SCOPED_TRACE(int(rewrite));
        // Made under the first reference point: the tile file's own.
        tafile first(nullptr);
        first.Origin = {399000, 4599000};
        first.CoordSystem = 9;
        WriteBytes(dir.path / "a.bmp", EncodeBmp(PatternImage(40, 20)));
        auto made = RastersOf(first).AddImage((dir.path / "a.bmp").string());
        ASSERT_TRUE(made.ok()) << made.status().message();
        const std::string tiles = made.value()->TileFileName();
        const std::string ground = WorldBounds(first, *made.value());
        ASSERT_EQ(HeaderByPython(tiles), "1 399000.00 4599000.00 " + ground + "\n");

        // Opened and changed in the dialog's map, 1 km off in both axes.
        RastersOf(map).Items.clear();
        // Each round's picture takes a name of its own: the rounds before left their files.
        const std::string name = made.value()->ShortName();
        tbit* raster = OpenInMap(map, name);
        ASSERT_EQ(WorldBounds(map, *raster), ground);
        std::string expected = ground;
        {
            TrastersDlg dialog(nullptr, map, shell);
            dialogs.answers = {mrYes};
            switch (rewrite) {
            case trewrite::PositionUntouched:
                dialog.PlaceAtPosition();
                dialog.accept();
                break;
            case trewrite::PositionMoved:
                dialog.Position[0]->setText("400100");
                dialog.Position[1]->setText("4600200");
                dialog.Position[2]->setText("400500");
                dialog.Position[3]->setText("4600400");
                dialog.PlaceAtPosition();
                dialog.accept();
                expected = WorldText(400100, 4600200, 400500, 4600400);
                break;
            case trewrite::PositionCancelled:
                dialog.Position[0]->setText("400100");
                dialog.PlaceAtPosition();
                dialog.reject();
                break;
            case trewrite::PointSaved:
                dialog.Grid->item(1, 4)->setText("399007,5");
                dialog.accept();
                MemIniFile ini;
                RastersOf(map).SaveIni(ini); // the map is saved
                break;
            }
        }
        ASSERT_EQ(WorldBounds(map, *raster), expected);
        EXPECT_EQ(HeaderByPython(tiles), "1 399000.00 4599000.00 " + expected + "\n")
            << "the header keeps its layout and its reference point";

        // A third map, 2.5 km off the first, finds the raster where it was put.
        tafile third(nullptr);
        third.Origin = {401500, 4601500};
        third.CoordSystem = 9;
        const tbit* again = OpenInMap(third, name);
        EXPECT_EQ(WorldBounds(third, *again), expected);
        if (rewrite == trewrite::PointSaved) {
            ASSERT_EQ(again->RefPoints.size(), 4u);
            EXPECT_NEAR(third.Origin.X + again->RefPoints[1]->X, 399007.5, 0.01);
        }
        for (const auto& t : again->Tiles.Items) {
            t->LoadImage();
            EXPECT_TRUE(t->Image) << "tile at " << t->Position;
        }
        RastersOf(map).Items.clear();
        RasterTileCache().Clear();
    }
}

// A picture added in the dialog under the name of another map's raster of the system is
// tiled under a name of its own, not over that raster's file; after Cancel the file is as the
// other map left it.
TEST_F(RasterDialog, ARasterAddedInTheDialogUnderAnotherMapsRasterNameLeavesItsTileFileAlone) {
    tafile other(nullptr);
    other.Origin = map.Origin;
    other.CoordSystem = map.CoordSystem;
    WriteBytes(dir.path / "orto.bmp", EncodeBmp(PatternImage(300, 40)));
    auto placed = RastersOf(other).AddImage((dir.path / "orto.bmp").string());
    ASSERT_TRUE(placed.ok()) << placed.status().message();
    placed.value()->RefPoints[1]->X += 7.5f;
    placed.value()->PointsEdited = true;
    MemIniFile ini;
    RastersOf(other).SaveIni(ini); // the other map is saved with its point
    const std::string tiles = placed.value()->TileFileName();
    const std::string bytes = ReadBytes(tiles);
    {
        TrastersDlg dialog(nullptr, map, shell);
        std::filesystem::create_directories(dir.path / "new");
        WriteBytes(dir.path / "new" / "orto.bmp", EncodeBmp(PatternImage(40, 300)));
        shell.onAdd = [&] { ASSERT_TRUE(RastersOf(map).AddImage((dir.path / "new" / "orto.bmp").string()).ok()); };
        dialog.NewRaster();
        ASSERT_EQ(RastersOf(map).Count(), 1);
        EXPECT_EQ(RastersOf(map).At(0)->ShortName(), "noname_orto.bmp");
        ASSERT_EQ(ReadBytes(tiles), bytes);
        dialog.reject();
    }
    EXPECT_EQ(RastersOf(map).Count(), 0);
    EXPECT_EQ(ReadBytes(tiles), bytes) << "the other map's tile file as it was";
    EXPECT_FALSE(std::filesystem::exists(trasterundo::BackupName(tiles)));
    tafile third(nullptr);
    third.Origin = map.Origin;
    third.CoordSystem = map.CoordSystem;
    const tbit* again = OpenInMap(third, "orto.bmp");
    ASSERT_EQ(again->RefPoints.size(), 4u);
    EXPECT_FLOAT_EQ(again->RefPoints[1]->X, placed.value()->RefPoints[1]->X);
}

TEST_F(RasterDialog, SheetButtonFillsTheSheetRectangle) {
    AddRaster("F9-225.bmp", 40, 40);
    TrastersDlg dialog(nullptr, map, shell);
    dialog.SheetPosition();
    EXPECT_EQ(dialog.Position[0]->text().trimmed(), "636000,00");
    EXPECT_EQ(dialog.Position[1]->text().trimmed(), "4860000,00");
    EXPECT_EQ(dialog.Position[3]->text().trimmed(), "4864000,00");
}

} // namespace
} // namespace qm::test
