// The demo map through the transformation dialog, offscreen: moved by control points with
// its ".af" report, and converted between the UTM zones, saved under the new suffix and
// registered.
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "db/projects/projects.h"
#include "geo/coordtrans.h"
#include "georef/forms/transdialog.h"
#include "georef/transform/maptrans.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/wholemap/coordconv.h"
#include "tests/tools/demogen/demofixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of the demo map in doc, loaded with its tables, and drives a real
// dialog on it while the scripted dialogs stand in for the user.
class DemoTransform : public test::DemoFixture {
protected:
    void SetUp() override {
        DemoFixture::SetUp();
        scope.emplace(dialogs); // after ResetEngine, which forgets installed dialogs
        MakeProjectTables(Engine().ProgramFolder);
        tmapreadoptions options;
        options.FileName = MapFile();
        options.OpenTables = true;
        ASSERT_TRUE(LoadForestMap(doc, MapFile(), options).ok());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: project tables first, then the dialogs scope, and the base
        // fixture last.
        FreeProjectTables();
        scope.reset();
        DemoFixture::TearDown();
    }
    // The dialog converts through the same ConvertCoordSys that the second test calls directly to
    // prepare its map.
    ttranshooks Hooks() {
        ttranshooks hooks;
        hooks.ConvertDocument = [](tafile& d, const tcoordtrans& r, int s, int t) {
            return ConvertCoordSys(d, r, s, t);
        };
        return hooks;
    }

    tafile doc{nullptr};
    tmaptrans trans;
    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
};

TEST_F(DemoTransform, ControlPointsMoveTheDemoMap) {
    ASSERT_GT(doc.Points->Count(), 100);
    // Point 10 is an arbitrary probe, copied before the run because the dialog changes doc in
    // place.
    const tsinglepoint before = doc.Points->GetPoint(10);
    // Old positions and their images under x' = x + 0.001 y + 12, y' = y - 0.001 x - 7.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2000.0, 0.0}, {0.0, 2000.0}, {1500.0, 1500.0}})
        trans.points.emplace_back("p", x, y, x + 0.001 * y + 12, y - 0.001 * x - 7);
    // The four pairs fit one transform without residuals, so the probe must land on the formula.
    // For example (2000, 0) goes to (2012, -9) and (0, 2000) to (14, 1993).
    Tfedittrans dialog(doc, trans, Hooks());
    ASSERT_TRUE(dialog.RunButton()->isEnabled());
    // The answer has to be queued before RunClick, which asks its question and finishes within the
    // call.
    dialogs.answers = {mrYes};
    dialog.RunClick();
    EXPECT_EQ(dialog.result(), TransResultRun);
    const tsinglepoint after = doc.Points->GetPoint(10);
    EXPECT_NEAR(after.x, before.x + 0.001 * before.y + 12, 0.01);
    EXPECT_NEAR(after.y, before.y - 0.001 * before.x - 7, 0.01);
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_TRUE(fs::exists(DemoFolder() / "MT2025.af"));
}

TEST_F(DemoTransform, Utm34MapConvertedTo35IsSavedAndRegistered) {
    ASSERT_EQ(doc.CoordSystem, 9);
    // The demo map comes in system 9, so it is first taken to 8 to give the dialog something to
    // convert back.
    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(9, 8), 9, 8).ok());
    ASSERT_EQ(doc.FileName, (DemoFolder() / "MT2025_UTM34.A").string());
    const tsinglepoint in34 = doc.Points->GetPoint(10);
    // Points are stored relative to doc.Origin, so only the sum with it can be compared across a
    // conversion. Here x is the easting and y the northing.
    const double e34 = in34.x + doc.Origin.X, n34 = in34.y + doc.Origin.Y;

    Tfedittrans dialog(doc, trans, Hooks(), tpProjections);
    dialog.SetPair(8, 9);
    ASSERT_TRUE(dialog.RunButton()->isEnabled());
    dialogs.answers = {mrYes};
    dialog.RunClick();
    EXPECT_EQ(dialog.result(), TransResultRun);
    // The zone suffix is replaced, not appended: MT2025_UTM34 becomes MT2025_UTM35, and both
    // earlier files must still exist.
    EXPECT_EQ(doc.FileName, (DemoFolder() / "MT2025_UTM35.A").string());
    EXPECT_EQ(doc.CoordSystem, 9);
    EXPECT_TRUE(fs::exists(DemoFolder() / "MT2025_UTM35.A"));
    EXPECT_TRUE(fs::exists(DemoFolder() / "MT2025_UTM34.A"));
    EXPECT_TRUE(fs::exists(DemoFolder() / "MT2025.A"));
    tproject row;
    ASSERT_TRUE(ProjectsTable->FindProject("MT", "DEMO\\MT2025_UTM35.A", row));
    EXPECT_EQ(row.cs, 9);
    EXPECT_EQ(row.status, 2); // the demo project's row carried over
    EXPECT_EQ(doc.ProjectId, row.projid);
    // Back where it started, within the rounding of the stored singles.
    double e = 0, n = 0;
    // Transform takes and returns the northing first, the reverse of the x, y order of the points.
    ASSERT_TRUE(CoordTransform(8, 9).Transform(n34, e34, n, e));
    const tsinglepoint in35 = doc.Points->GetPoint(10);
    EXPECT_NEAR(in35.x + doc.Origin.X, e, 0.05);
    EXPECT_NEAR(in35.y + doc.Origin.Y, n, 0.05);

    // A second document, read without tables, shows that the saved file itself carries the new
    // system and all the points.
    tafile reread(nullptr);
    tmapreadoptions options;
    options.FileName = doc.FileName;
    ASSERT_TRUE(LoadForestMap(reread, doc.FileName, options).ok());
    EXPECT_EQ(reread.CoordSystem, 9);
    EXPECT_EQ(reread.Points->Count(), doc.Points->Count());
}

} // namespace
} // namespace qm
