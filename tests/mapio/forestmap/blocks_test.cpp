// Blocks: drawing a reference on its grid, stopping, references left unresolved, loops
// between definitions; and a realistic map file that opens, draws and saves back.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/elements/block.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

class BlockTest : public ::testing::Test {
protected:
    BlockTest() {
        ResetEngine();
        ResetNomenclature();
        Engine().Today = [] {
            using namespace std::chrono;
            return year_month_day{year{2008}, month{11}, day{24}};
        };
    }
    ~BlockTest() override {
        ResetEngine();
        ResetNomenclature();
    }

    // A definition with one two-point line from (0, 0) to (1, 0).
    tblockdef* Def(tblockdefs& defs, const char* name) {
        auto* def = new tblockdef(name);
        tline* line = nullptr;
        NewTwoPointLine(line, defs.Points.get(), 2, 0, 0, 1, 0);
        def->Members.Insert(new tblockmember(line));
        EXPECT_GE(defs.Insert(def), 0);
        return def;
    }
    static tblockref* Ref(tblockmembers& members, const char* name) {
        auto* ref = new tblockref;
        ref->Name = name;
        members.Insert(new tblockmember(ref));
        return ref;
    }

    trecordingdevice device;
    trealcanvas canvas{&device, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}};

    // The MoveTo calls recorded, as device points; a line painter may move twice to the
    // start of its line.
    std::vector<std::string> Moves() const {
        std::vector<std::string> moves;
        for (const std::string& call : device.Calls)
            if (call.rfind("MoveTo", 0) == 0 && (moves.empty() || moves.back() != call)) moves.push_back(call);
        return moves;
    }
};

TEST_F(BlockTest, ReferenceDrawsItsDefinitionOnEveryGridPosition) {
    tblockdefs defs;
    Def(defs, "A");
    tblockmembers members;
    tblockref* ref = Ref(members, "A");
    ref->X = 100;
    ref->Y = 200;
    ref->Columns = 3;
    ref->Rows = 2;
    ref->ColSpacing = 10;
    ref->RowSpacing = 5;
    ResolveMemberRefs(members, defs);
    ASSERT_NE(ref->Def, nullptr);
    canvas.SetTransform(1, -1, 0, 1000);
    bool stop = false;
    DrawBlockMembers(members, stop, canvas);
    // Columns outer, rows inner: (x, y), (x, y + 5), (x + 10, y), ...; y is up, device y down.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"MoveTo 100 800", "MoveTo 100 795", "MoveTo 110 800", "MoveTo 110 795",
                                                 "MoveTo 120 800", "MoveTo 120 795"}));
    EXPECT_EQ(canvas.ScaleX, 1.0f); // the transform is put back
    EXPECT_EQ(canvas.OffsetY, 1000.0f);
}

TEST_F(BlockTest, ScalesOfNestedReferencesMultiplyAndTheStopFlagEndsDrawing) {
    tblockdefs defs;
    tblockdef* inner = Def(defs, "IN");
    inner->BX = 1; // base point: (1, 0) of the definition lands on the reference point
    tblockdef* outer = new tblockdef("OUT");
    ASSERT_GE(defs.Insert(outer), 0);
    tblockref* nested = Ref(outer->Members, "IN");
    nested->X = 10;
    nested->ScaleX = 2;
    ResolveBlockRefs(defs);
    ASSERT_EQ(nested->Def, inner);
    canvas.SetTransform(1, -1, 0, 1000);
    bool stop = false;
    DrawBlockDef(*outer, 100, 100, 3, 3, stop, canvas);
    // Member (0, 0) of IN: x = 10 + (0 - 1) * 2 = 8 in OUT, then 100 + 8 * 3 = 124.
    EXPECT_EQ(Moves(), std::vector<std::string>{"MoveTo 124 900"});

    device.Calls.clear();
    stop = true;
    DrawBlockDef(*outer, 100, 100, 3, 3, stop, canvas);
    EXPECT_TRUE(device.Calls.empty());
    stop = false;
    DrawBlockDef(*outer, 100, 100, 0, 3, stop, canvas); // a zero scale draws nothing
    EXPECT_TRUE(Moves().empty());
}

TEST_F(BlockTest, LoopsBetweenDefinitionsStayUnresolved) {
    tblockdefs defs;
    tblockdef* a = Def(defs, "A");
    tblockdef* b = Def(defs, "B");
    tblockref* self = Ref(a->Members, "A");
    tblockref* ab = Ref(a->Members, "B");
    tblockref* ba = Ref(b->Members, "A");
    tblockref* missing = Ref(b->Members, "NONE");
    ResolveBlockRefs(defs);
    EXPECT_EQ(self->Def, nullptr);
    EXPECT_EQ(ab->Def, b);
    EXPECT_EQ(ba->Def, nullptr); // B -> A would close A -> B -> A
    EXPECT_EQ(missing->Def, nullptr);
    bool stop = false;
    tblockmembers members;
    Ref(members, "A")->Def = a;
    DrawBlockMembers(members, stop, canvas); // ends: every loop is cut
    EXPECT_FALSE(Moves().empty());
}

TEST_F(BlockTest, UnresolvedReferenceIsWrittenBackWithItsOwnName) {
    tafile doc(nullptr);
    Ref(*doc.BlockRefs, "GONE");
    const std::string written = WriteForestMap(doc);
    EXPECT_NE(written.find("0 BeginBlocks\r\nB \"GONE\" 0.00 0.00 1.00 1.00 0.00 1 1 1.000 1.000\r\n0 EndBlocks"),
              std::string::npos);
    tafile again(nullptr);
    tmapreadoptions options;
    options.FileName = "X.A";
    ASSERT_TRUE(ReadForestMap(again, written, options).ok());
    ASSERT_EQ(again.BlockRefs->Count(), 1);
    EXPECT_EQ(again.BlockRefs->At(0)->Ref->Name, "GONE");
    EXPECT_EQ(again.BlockRefs->At(0)->Ref->Def, nullptr);
}

// A second definition of a name is dropped whole: references inside it neither count
// toward the draw limit nor reach the document.
TEST_F(BlockTest, SecondDefinitionOfANameIsDroppedWithItsReferences) {
    std::ifstream in(fs::path(QM_TEST_FIXTURES) / "forestmap" / "golden560.A", std::ios::binary);
    const std::string golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // КЪЩА defined again, holding a reference to ДВОР; four lines before "0 EndDefs".
    const std::string twice =
        replaced(golden, "0 EndDefs\r\n",
                 "D \"\x8A\x9A\x99\x80\" 0.00 0.00 1.00 1.00\r\n0 BeginBlocks\r\n"
                 "B \"\x84\x82\x8E\x90\" 0.00 0.00 1.00 1.00 0.00 1 1 1.000 1.000\r\n0 EndBlocks\r\n0 EndDefs\r\n");
    tmapreadoptions options;
    options.FileName = "LS0001.A";
    tafile once(nullptr);
    ASSERT_TRUE(ReadForestMap(once, golden, options).ok());

    tafile doc(nullptr);
    const Result<tmapfilereport> read = ReadForestMap(doc, twice, options);
    ASSERT_TRUE(read.ok()) << read.status().message();
    EXPECT_EQ(read.value().Warnings, std::vector<std::string>{W1251("Повторно определение на блок КЪЩА е пропуснато")});
    EXPECT_EQ(WriteForestMap(doc), WriteForestMap(once));

    // A reference of the map asking too much is named at its own line, 79 + 4.
    tafile refused(nullptr);
    const Result<tmapfilereport> heavy =
        ReadForestMap(refused, replaced(twice, "0.00 3 2 10.000", "0.00 1000 1000 10.000"), options);
    EXPECT_FALSE(heavy.ok());
    EXPECT_NE(heavy.status().message().find(W1251(", ред 83: препратката към блок КЪЩА (1000 x 1000)")),
              std::string::npos)
        << Win1251ToUtf8(heavy.status().message());
}

TEST_F(BlockTest, RealMapFileOpensDrawsAndSavesBack) {
    const fs::path source = test::FixturePath("forestmap/real560.A");
    const fs::path folder = fs::temp_directory_path() / ("qm_realmap_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "LS9001.A";
    fs::copy_file(source, file);
    Engine().DataFolder = folder.string() + "/"; // the attached cadastral maps are named relative to it

    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, file.string(), nullptr, 0, 0, false, false));
    ASSERT_EQ(doc.Otdels->Count(), 2);
    int pods = 0;
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* pod = doc.Otdels->At(i)->Pods; pod; pod = pod->Next) {
            ++pods;
            EXPECT_GT(pod->GrossArea, 0) << pod->Name;
        }
    EXPECT_EQ(pods, 6);
    EXPECT_NEAR(doc.Otdels->At(0)->Pods->Area, 500000, 0.5); // 101/а: 500 x 1000
    EXPECT_EQ(doc.CoordSystem, 3);
    EXPECT_EQ(doc.BlockRefs->Count(), 2);

    // Drawn on the recording canvas, kind by kind, the blocks last.
    canvas.WorldRect = doc.Bounds;
    canvas.ClipRect = doc.Bounds;
    canvas.CalcScale();
    canvas.SetClipToView();
    bool stop = false;
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* pod = doc.Otdels->At(i)->Pods; pod; pod = pod->Next)
            pod->Draw(stop, canvas);
    for (const tafile::tlinechain& chain : doc.LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            line->Draw(stop, canvas);
    for (ttext* head : doc.TextChains)
        for (ttext* text = head; text; text = text->Next)
            text->Draw(stop, canvas);
    for (tdrob* head : doc.DrobChains)
        for (tdrob* drob = head; drob; drob = drob->Next)
            drob->Draw(stop, canvas);
    for (tuz* head : doc.UzChains)
        for (tuz* sign = head; sign; sign = sign->Next)
            sign->Draw(stop, canvas);
    const size_t beforeBlocks = device.Calls.size();
    DrawBlockMembers(*doc.BlockRefs, stop, canvas);
    EXPECT_GT(beforeBlocks, 50u);
    EXPECT_GT(device.Calls.size(), beforeBlocks); // three copies of the block

    const fs::path copy = folder / "LS9002.A";
    const Result<tmapfilereport> saved = SaveToFile(doc, copy.string());
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    EXPECT_TRUE(saved.value().Warnings.empty());
    std::ifstream a(source, std::ios::binary), b(copy, std::ios::binary);
    const std::string original{std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>()};
    const std::string written{std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, original);
    fs::remove_all(folder);
}

} // namespace
} // namespace qm
