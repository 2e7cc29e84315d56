// A saved forest map always opens again: documents made at random, with the values the
// format finds hardest (far-out and odd numbers, terminators and line breaks in names and
// texts, lines without vertices), are saved and read back; the one thing a save refuses is a
// reference point the file cannot hold, and then the file on disk stays as it was. Names
// up to the longest a file may have save as well.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/pointregistry.h"
#include "map/elements/block.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Engine and nomenclature are process-wide state, so the fixture resets both before and after each
// test. Without the second reset the fixed date below and any nomenclature set up by a test would
// reach the next test run in the same process.
class SavedForestMap : public ::testing::Test {
protected:
    SavedForestMap() {
        ResetEngine();
        ResetNomenclature();
        // Set after ResetEngine so that the reset cannot undo it. Whatever asks the engine for
        // today's date gets the same day on every run.
        Engine().Today = [] { return year_month_day{year{2008}, month{11}, day{24}}; };
    }
    ~SavedForestMap() override {
        ResetEngine();
        ResetNomenclature();
    }
    test::TempDir dir;
};

// Random documents: ordinary values most of the time, the awkward ones often enough.
class tdocmaker {
public:
    // The seed alone decides the document, so a failing seed can be run again by itself. This
    // holds for one build only: the standard leaves the algorithm of uniform_int_distribution to
    // the library, so another library may make other documents from the same seeds.
    explicit tdocmaker(uint64_t seed) : rng_(seed) {}

    // Both ends are included, and low must not exceed high: the distribution is undefined for an
    // empty range, so callers check for an empty list first.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool OneIn(int n) { return Int(1, n) == 1; }

    // One draw in six is an odd value: signed zero, a denormal (1e-40f), values just around 1e30,
    // infinities and NaN. The others are hundredths from -100000 to 100000, for example 1234567
    // gives 12345.67. Integers up to 10000000 fit a float exactly, so only the division rounds.
    float Coordinate() {
        static const float odd[] = {-1.0f,
                                    0.0f,
                                    -0.0f,
                                    1e-40f,
                                    0.005f,
                                    -0.995f,
                                    9e6f,
                                    1e29f,
                                    -9.9e29f,
                                    1e30f,
                                    std::nextafter(1e30f, 2e30f),
                                    -2e30f,
                                    3e38f,
                                    -std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};
        if (OneIn(6)) return odd[size_t(Int(0, int(std::size(odd)) - 1))];
        return float(Int(-10000000, 10000000)) / 100;
    }
    double Reference() {
        // double(1e30f) is not 1e30: the nearest float lies slightly above it, so the value falls
        // just past that bound, while 9.99e29 falls just below.
        static const double odd[] = {0,      -1e29, 9.99e29, double(1e30f),
                                     1.5e30, 1e300, -1e31,   std::numeric_limits<double>::quiet_NaN()};
        // Fill draws two references for each document, so about 1 - (7/8)² = 23% of documents,
        // some 94 of 400, get at least one odd value. MapFileHoldsReference decides which of those
        // can be saved.
        if (OneIn(8)) return odd[size_t(Int(0, int(std::size(odd)) - 1))];
        return double(Int(0, 95)) * 100000;
    }
    // Bytes of names and texts, with what the format finds hardest.
    std::string Text(int most) {
        // The zero byte needs its explicit length: built from a plain literal, the view would end
        // at the zero and be empty, and the loop in Text would add nothing for it.
        static const std::string_view pieces[] = {"$$",       "$$$",      "/",    "\r", "\n",
                                                  "\r\n",     " ",        "\"",   "\\", "-1",
                                                  "\xA0\xA1", "\x8C\x80", "\xFF", "\t", std::string_view("\0", 1)};
        std::string text;
        const int n = Int(0, most);
        // The length is checked before each piece, so a text can pass its target by two bytes: at
        // 11 of 12 bytes, "$$$" makes it 14. A target of 0 gives an empty text.
        while (int(text.size()) < n) {
            if (OneIn(3))
                text += pieces[size_t(Int(0, int(std::size(pieces)) - 1))];
            else
                text += char(Int('0', 'z'));
        }
        return text;
    }

    tline* Line(tpointregistry* points) {
        tline* line = nullptr;
        NewLine(line, points);
        const int count = OneIn(10) ? 0 : Int(1, 12);
        // Last one below First marks a line without vertices. It is set before the loop, so a
        // count of 0 leaves the line in that state.
        line->Last = line->First - 1;
        for (int i = 0; i < count; ++i) {
            // Vertices are kept as the range First to Last, so the points of one line must be
            // added in a row, with nothing else added to the same registry between them.
            const int32_t n = points->AddPoint(Coordinate(), Coordinate());
            if (i == 0) line->First = n;
            line->Last = n;
        }
        line->Value = OneIn(4) ? Coordinate() : float(Int(-100, 100)) / 2;
        line->Side = int8_t(Int(-1, 1));
        line->PatternStart = OneIn(4) ? Coordinate() : 0;
        line->DoubleRoad = uint8_t(Int(0, 1));
        line->Visible = uint8_t(Int(0, 1));
        line->Levels = uint16_t(Int(0, 65535));
        line->ScaleRange.Low = uint8_t(Int(0, 20));
        // High is drawn from Low upwards, which keeps the range from being inverted and the
        // arguments of Int in order.
        line->ScaleRange.High = uint8_t(Int(line->ScaleRange.Low, 20));
        if (count > 0) line->CalcBounds();
        return line;
    }

    // Lines come first because the contours below refer to them by pointer. All values come from
    // one random sequence, so adding, removing or moving a draw changes everything drawn after it
    // and gives other documents for the same seeds.
    void Fill(tafile& doc) {
        doc.Origin = {Reference(), Reference()};
        for (std::string& title : doc.Titles)
            title = Text(90);
        doc.ZemFile = Text(20);
        doc.ZemFirm = Text(20);
        doc.CoordSystem = Int(-1, 10);
        doc.SheetKind = uint8_t(Int(0, 4));
        doc.LastBox = {Coordinate(), Coordinate(), Coordinate(), Coordinate()};

        std::vector<tline*> lines;
        // The count is drawn once, in the initialiser, and then counted down; drawing it in the
        // condition would change the bound on each pass.
        for (int i = Int(0, 25); i > 0; --i) {
            tline* line = Line(doc.Points.get());
            if (OneIn(5)) {
                NewLineLink(line->PodLink);
                line->PodLink->OtdelNo = Text(12);
                line->PodLink->PodName = Text(12);
                line->PodLink->X = Coordinate();
                line->PodLink->Y = Coordinate();
            }
            doc.InsertLine(line, uint8_t(Int(0, 255)));
            lines.push_back(line);
        }
        for (int i = Int(0, 4); i > 0; --i) {
            totdel* otdel = doc.NewOtdel(Text(12));
            if (!otdel) continue;
            otdel->X = Coordinate();
            otdel->Y = Coordinate();
            for (int k = Int(0, 3); k > 0; --k) {
                tcontour* pod = nullptr;
                NewPodContour(pod);
                pod->Name = Text(12);
                pod->LabelX = Coordinate();
                pod->LabelY = Coordinate();
                pod->Linear = uint8_t(Int(0, 1));
                pod->ShowArea = uint8_t(Int(0, 1));
                // The check for an empty list keeps Int from being called with 0 and -1. Lines are
                // picked independently, so a contour may hold the same line twice and need not be
                // closed.
                for (int r = Int(0, 12); r > 0 && !lines.empty(); --r)
                    pod->AddLine(lines[size_t(Int(0, int(lines.size()) - 1))], OneIn(2));
                doc.InsertPodInOtdel(otdel, pod);
            }
        }
        for (int i = Int(0, 8); i > 0; --i) {
            ttext* text = nullptr;
            NewText(text, uint8_t(OneIn(3) ? 0 : Int(1, 250)));
            text->X = Coordinate();
            text->Y = Coordinate();
            text->Angle = OneIn(4) ? Coordinate() : float(Int(-314, 314)) / 100;
            text->Spacing = OneIn(4) ? Coordinate() : 0;
            text->Style = uint8_t(Int(0, 8));
            text->Text = Text(30);
            if (text->OwnStyle && OneIn(2)) {
                text->OwnStyle->Height = Coordinate();
                text->OwnStyle->CharWidth = Coordinate();
            }
            // A refused insert leaves the object with the caller, which must free it here. The
            // signs, fractions and block definitions below follow the same rule.
            if (!doc.InsertText(text, text->Type)) DisposeText(text);
        }
        for (int i = Int(0, 8); i > 0; --i) {
            auto* sign = new tuz(uint16_t(Int(0, 1510)));
            sign->X = Coordinate();
            sign->Y = Coordinate();
            sign->Angle = OneIn(4) ? Coordinate() : float(Int(-314, 314)) / 100;
            sign->Scale = OneIn(3) ? Coordinate() : 1;
            if (!doc.InsertUz(sign, sign->Type)) delete sign;
        }
        for (int i = Int(0, 5); i > 0; --i) {
            tdrob* drob = new tdrob(uint8_t(Int(0, 10)));
            drob->X = Coordinate();
            drob->Y = Coordinate();
            drob->Numerator = Text(10);
            drob->Denominator = Text(10);
            if (!doc.InsertDrob(drob, drob->Type)) DisposeDrob(drob);
        }
        for (int i = Int(0, 2); i > 0; --i) {
            auto* def = new tblockdef(Text(8));
            def->BX = Coordinate();
            def->BY = Coordinate();
            // The member line takes its points from the registry of the block definitions, not
            // from doc.Points: its vertex numbers have meaning only in the registry they were
            // added to.
            def->Members.Insert(new tblockmember(Line(doc.BlockDefs->Points.get())));
            auto* sign = new tuz(uint16_t(Int(0, 1510)));
            sign->X = Coordinate();
            def->Members.Insert(new tblockmember(sign));
            if (doc.BlockDefs->Insert(def) < 0) delete def;
        }
        for (int i = Int(0, 2); i > 0; --i) {
            auto* ref = new tblockref;
            // The name is drawn apart from those of the definitions, so a reference will usually
            // name a block that does not exist, and the map must still open.
            ref->Name = Text(8);
            ref->X = Coordinate();
            ref->Y = Coordinate();
            ref->ScaleX = OneIn(3) ? Coordinate() : 1;
            doc.BlockRefs->Insert(new tblockmember(ref));
        }
    }

private:
    std::mt19937_64 rng_;
};

TEST_F(SavedForestMap, AlwaysOpensAgainOrIsNotWrittenAtAll) {
    // All documents go to the same path, so a save normally replaces the file of an earlier seed,
    // and a refused one has a file it must leave untouched.
    const std::string path = (dir.path / "LS0001.A").string();
    int saved = 0, refused = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("document " + std::to_string(seed));
        tdocmaker maker(seed);
        const std::string before = test::ReadBytes(path);
        Result<tmapfilereport> result = Status(1, {});
        {
            tafile doc(nullptr);
            maker.Fill(doc);
            const bool holds = MapFileHoldsReference(doc.Origin.X, doc.Origin.Y);
            result = SaveToFile(doc, path);
            // Checked both ways: a save that fails for a reference the file can hold is an error,
            // and so is one that succeeds for a reference it cannot hold.
            ASSERT_EQ(result.ok(), holds) << Win1251ToUtf8(result.status().message());
        }
        if (!result.ok()) {
            ++refused;
            EXPECT_EQ(test::ReadBytes(path), before);
            continue;
        }
        ++saved;
        // Read back, the map writes a file that reads back to itself.
        tmapreadoptions options;
        options.FileName = path;
        tafile again(nullptr);
        const Result<tmapfilereport> reread = ReadForestMap(again, test::ReadBytes(path), options);
        ASSERT_TRUE(reread.ok()) << Win1251ToUtf8(reread.status().message());
        // The comparison starts from the second writing, not from the saved file, since reading
        // may settle odd values into another form. From then on, writing and reading must change
        // nothing.
        const std::string written = WriteForestMap(again);
        tafile third(nullptr);
        const Result<tmapfilereport> reread2 = ReadForestMap(third, written, options);
        ASSERT_TRUE(reread2.ok()) << Win1251ToUtf8(reread2.status().message());
        EXPECT_EQ(WriteForestMap(third), written);
    }
    // Each seed counts as saved or refused, so the two bounds together demand 11 to 99 refusals in
    // 400. They fail if a change to the generator leaves either outcome hardly tried.
    EXPECT_GT(saved, 300);
    EXPECT_GT(refused, 10);
    // Nothing but the map, its backup and its settings file.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
        EXPECT_TRUE(entry.path().extension() == ".A" || entry.path().extension() == ".BAK" ||
                    entry.path().extension() == ".ini")
            << entry.path();
}

// The longest names a file may have: the temporary of the save fits beside them.
TEST_F(SavedForestMap, ANameOfUpTo255BytesSavesAndOpensAgain) {
    // The limit counts bytes, not letters: 126 letters of two bytes make 252, and ".A" makes 254.
    std::string cyrillic;
    while (cyrillic.size() < 252)
        cyrillic += "\xD0\xBB"; // "л"
    for (const std::string& name :
         {std::string(244, 'a') + ".A", std::string(248, 'b') + ".A", std::string(253, 'c') + ".A", cyrillic + ".A"}) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const std::string path = (dir.path / name).string();
        {
            tafile doc(nullptr);
            doc.Origin = {8500000, 4600000};
            tline* line = nullptr;
            NewTwoPointLine(line, doc.Points.get(), 2, 0, 0, 10, 10);
            doc.InsertLine(line, 2);
            // The first save creates the file; the second finds one in place and has to deal with
            // the previous map as well.
            for (int save = 0; save < 2; ++save) {
                const Result<tmapfilereport> saved = SaveToFile(doc, path);
                ASSERT_TRUE(saved.ok()) << Win1251ToUtf8(saved.status().message());
            }
        }
        tafile again(nullptr);
        tmapreadoptions options;
        options.FileName = path;
        const Result<tmapfilereport> read = ReadForestMap(again, test::ReadBytes(path), options);
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
        ASSERT_NE(again.LineChains[2].Head, nullptr);
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            EXPECT_FALSE(IsTempFileOf(entry.path().filename().string(), name)) << entry.path();
    }
}

} // namespace
} // namespace qm
