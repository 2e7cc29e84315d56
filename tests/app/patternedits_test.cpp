// Lines drawn with patterns keep the measures of their vertices from one drawing to the next.
// After every kind of edit that gives a line other vertices or moves them (moving, merging,
// inserting and deleting vertices, undo and redo, reversing, splitting, joining, moving the
// whole map, reading a map into the document) the drawing must be the very drawing of the map
// saved and read afresh, which has never been drawn.
#include "tests/app/editfixture.h"

#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "core/undo.h"
#include "georef/transform/maptrans.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/support/tempdir.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qm::edittest {
namespace {

// Line types drawn with the walkers of the patterns: the style code is the type's number.
constexpr uint8_t Dashed = 2, DashDots = 5, Frontier = 7, DashCircles = 10, Comb = 14, Road = 16, Zigzag = 18,
                  Fence = 21, Barbs = 26;

class PatternEditsTest : public EditWorld {
public:
    void SetUp() override {
        EditWorld::SetUp();
        // The vertex dots are drawn in the point store's order, which a read renumbers.
        Nom().PlotPoints = false;
        for (uint8_t kind : {Dashed, DashDots, Frontier, DashCircles, Comb, Road, Zigzag, Fence, Barbs}) {
            tlinetype& type = Nom().LineTypes[kind];
            type.Kind = kind;
            type.Dash = 1.3f;
            type.Interval = 0.7f;
            type.Distance = 0.4f;
            type.Size4 = 0.9f;
            type.Points = kind == Barbs ? 1 : 2;
            type.Cross = 1;
        }
        SetNomenclatureScale(10000); // 13 m dashes and 7 m gaps
        // Two dashed lines sharing the vertex (200, 100), a frontier round a corner, and a line
        // of every other walker.
        AddLine({{100, 100}, {150, 103}, {200, 100}}, Dashed);
        AddLine({{200, 100}, {260, 140}, {300, 100}}, Dashed);
        AddLine({{100, 300}, {400, 300}, {400, 500}}, Frontier);
        uint8_t row = 0;
        for (uint8_t kind : {DashDots, DashCircles, Comb, Road, Zigzag, Fence, Barbs}) {
            const float y = 600 + 40 * float(row++);
            AddLine({{100, y}, {230, y + 12}, {380, y}}, kind);
        }
    }

    // What a drawing of the whole map sends to the device.
    static std::vector<std::string> Drawing(tafile& doc) {
        trecordingdevice device;
        trealcanvas canvas(&device, {0, 0, 1000, 1000}, {0, 0, 1000, 1000});
        canvas.SetClipToView();
        bool stop = false;
        doc.Draw(stop, canvas);
        canvas.Flush();
        return device.Calls;
    }
    std::vector<std::string> Drawing() { return Drawing(*Doc); }

    // The drawing of the document saved and read into a new one.
    std::vector<std::string> DrawingReadAfresh() {
        const std::string file = (folder.path / "AFRESH.A").string();
        EXPECT_TRUE(SaveToFile(*Doc, file).ok());
        tafile fresh(nullptr);
        tmapreadoptions options;
        options.FileName = file;
        EXPECT_TRUE(LoadForestMap(fresh, file, options).ok());
        return Drawing(fresh);
    }

    // The edits, through the map window's commands where it has them.
    void MoveVertex(float x, float y, float toX, float toY) { Run(36, {At(x, y), At(toX, toY)}); }
    void InsertVertex(float x, float y, float toX, float toY) { Run(34, {At(x, y), At(toX, toY)}); }
    void Click(uint8_t command, float x, float y) {
        child->SetCommand(command);
        child->Click(x, y);
    }
    void SplitAt(float x, float y) { Run(9, {At(x, y)}); }
    void Join(float x1, float y1, float x2, float y2) { Run(10, {At(x1, y1), At(x2, y2)}); }
    void Undo() { ASSERT_TRUE(Doc->Undo->Undo()); }
    void Redo() { ASSERT_TRUE(Doc->Undo->Redo()); }
    // Every point moved by a whole-map pass, x stretched (lengths change), y shifted.
    void StretchMap() {
        MoveDocument(*Doc, [](double& x, double& y) {
            x = 2 * x + 12.5;
            y -= 7.25;
        });
    }
    // A second map, read into the drawn one as adding a map file does.
    void ReadInto() {
        const std::string file = (folder.path / "ADDED.A").string();
        tafile other(nullptr);
        tline* line = new tline(other.Points.get(), Dashed);
        line->First = other.Points->AddPoint(150, 103);
        other.Points->AddPoint(170, 180);
        line->Last = other.Points->AddPoint(300, 100);
        line->CalcBounds();
        other.InsertLine(line, Dashed);
        other.RecalcBounds();
        ASSERT_TRUE(SaveToFile(other, file).ok());
        tmapreadoptions options;
        options.FileName = file;
        options.Merge = true;
        ASSERT_TRUE(LoadForestMap(*Doc, file, options).ok());
    }

private:
    test::TempDir folder;
};

struct tedit {
    const char* name;
    std::function<void(PatternEditsTest&)> apply;
};

void PrintTo(const tedit& edit, std::ostream* out) {
    *out << edit.name;
}

class PatternEditsCase : public PatternEditsTest, public ::testing::WithParamInterface<tedit> {};

TEST_P(PatternEditsCase, TheDrawingAfterTheEditIsTheDrawingOfTheMapReadAfresh) {
    const std::vector<std::string> before = Drawing(); // the lines keep their measures
    GetParam().apply(*this);
    const std::vector<std::string> after = Drawing();
    EXPECT_NE(after, before) << "the edit changed nothing drawn";
    EXPECT_EQ(after, DrawingReadAfresh());
    // Drawn again from what the lines kept of the edited map.
    EXPECT_EQ(Drawing(), after);
}

const tedit Edits[] = {
    {"MoveSharedVertex", [](PatternEditsTest& t) { t.MoveVertex(200, 100, 210, 80); }},
    {"MergeVertexThenMoveMerged",
     [](PatternEditsTest& t) {
         t.MoveVertex(150, 103, 260, 140); // onto the other line's vertex: one point from now on
         (void)t.Drawing();
         t.MoveVertex(260, 140, 250, 170);
     }},
    {"InsertVertex", [](PatternEditsTest& t) { t.InsertVertex(250, 300, 250, 340); }},
    {"DeleteVertex", [](PatternEditsTest& t) { t.Click(35, 400, 300); }},
    {"UndoMove",
     [](PatternEditsTest& t) {
         t.MoveVertex(400, 300, 420, 280);
         (void)t.Drawing();
         t.MoveVertex(420, 280, 430, 260);
         (void)t.Drawing();
         t.Undo();
     }},
    {"UndoMergeParts",
     [](PatternEditsTest& t) {
         t.MoveVertex(150, 103, 160, 110);
         (void)t.Drawing();
         t.MoveVertex(160, 110, 260, 140); // merged into the other line's vertex
         (void)t.Drawing();
         t.Undo(); // parted from it again, back where it was
     }},
    {"UndoThenRedoInsert",
     [](PatternEditsTest& t) {
         t.InsertVertex(250, 300, 250, 340);
         (void)t.Drawing();
         t.Undo();
         (void)t.Drawing();
         t.Redo();
     }},
    {"Reverse", [](PatternEditsTest& t) { t.Click(13, 400, 400); }},
    {"Split", [](PatternEditsTest& t) { t.SplitAt(250, 300); }},
    {"Join", [](PatternEditsTest& t) { t.Join(120, 101, 280, 120); }},
    {"StretchWholeMap", [](PatternEditsTest& t) { t.StretchMap(); }},
    {"ReadMapInto", [](PatternEditsTest& t) { t.ReadInto(); }},
};

INSTANTIATE_TEST_SUITE_P(Edits, PatternEditsCase, ::testing::ValuesIn(Edits),
                         [](const ::testing::TestParamInfo<tedit>& edit) { return std::string(edit.param.name); });

} // namespace
} // namespace qm::edittest
