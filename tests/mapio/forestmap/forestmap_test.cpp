// The forest map file: golden files written by hand from the format, read and written back
// byte for byte; older versions; merging; what the writer mends.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/forestmap/maptext.h"
#include "mapio/forestmap/parser.h"
#include "tests/mapio/forestmap/forestmapfixture.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using test::FixturePath;
using test::ForestMapTest;
using test::ReadBytes;
using test::ReadFixture;
using test::WriteBytes;

std::string Mik(std::string_view utf8) {
    return Utf8ToMik(utf8);
}

template <class T> int ChainLength(T* head) {
    int n = 0;
    for (; head; head = head->Next)
        ++n;
    return n;
}

TEST_F(ForestMapTest, GoldenFileReadsAndWritesBackByteForByte) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    ASSERT_FALSE(golden.empty());
    tafile doc(nullptr);
    const Result<tmapfilereport> result = Read(doc, golden);
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_TRUE(result.value().Warnings.empty());
    EXPECT_EQ(WriteForestMap(doc), golden);

    // What the document holds.
    EXPECT_EQ(doc.Titles[0], Mik("Горско стопанство Лесна"));
    EXPECT_EQ(doc.Titles[1], "K-3-12-B-a-4");
    EXPECT_EQ(doc.Origin.X, 8420000.0);
    EXPECT_EQ(doc.Origin.Y, 4800000.0);
    EXPECT_EQ(doc.SheetKind, 1);
    EXPECT_EQ(Engine().SheetKind, 1);
    EXPECT_EQ(doc.CoordSystem, 0);
    EXPECT_EQ(doc.Saved, 1);
    EXPECT_EQ(doc.DrawReady, 1);
    EXPECT_EQ(forestmap::BitmapLinesOf(doc), std::vector<std::string>{"orto.tif,1"});
    EXPECT_EQ(doc.LastBox.Right, 5000.0f);

    const tline* square = doc.LineChains[2].Head;
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->PointCount(), 5);
    EXPECT_EQ(square->Number, 1);
    const tline* road = doc.LineChains[5].Head;
    ASSERT_NE(road, nullptr);
    EXPECT_FLOAT_EQ(road->Value, 12.5f);
    EXPECT_EQ(road->DoubleRoad, 1);
    EXPECT_EQ(road->Side, -1);
    EXPECT_FLOAT_EQ(road->PatternStart, 3.25f);
    EXPECT_EQ(road->Visible, 0);
    EXPECT_EQ(road->Levels, 7);
    EXPECT_EQ(road->ScaleRange.Low, 2);
    EXPECT_EQ(road->ScaleRange.High, 15);
    ASSERT_NE(road->PodLink, nullptr);
    EXPECT_EQ(road->PodLink->OtdelNo, "12");
    EXPECT_EQ(road->PodLink->PodName, Mik("б"));
    EXPECT_FLOAT_EQ(road->PodLink->X, 50);
    EXPECT_EQ(road->PodLink->Show, 1);
    EXPECT_EQ(doc.LineChains[12].Head->PointCount(), 6);

    ASSERT_EQ(doc.Otdels->Count(), 2);
    const tcontour* a = doc.Otdels->At(0)->Pods;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name, Mik("а"));
    EXPECT_EQ(doc.CurOtdel, doc.Otdels->At(0));
    EXPECT_EQ(doc.CurPod, a);
    const tcontour* b = doc.Otdels->At(1)->Pods;
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(a->GrossArea, 10000, 0.01);
    EXPECT_NEAR(a->Area, 10000 - b->GrossArea, 0.01); // the cut-out 12/б is taken off
    EXPECT_EQ(b->Linear, 1);
    EXPECT_EQ(b->ShowArea, 0);
    ASSERT_NE(b->CutLink, nullptr);
    EXPECT_EQ(b->CutLink->OtdelNo, "1");
    EXPECT_EQ(b->CutLink->PodName, Mik("а"));
    ASSERT_NE(b->Lines, nullptr);
    EXPECT_EQ(b->Lines->Forward, 0);

    const ttext* own = doc.TextChains[0];
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Text, Mik("Лесничейство"));
    EXPECT_NEAR(own->Angle, std::numbers::pi / 4, 1e-6);
    EXPECT_EQ(own->Style, 3);
    ASSERT_TRUE(own->OwnStyle);
    EXPECT_EQ(own->OwnStyle->StylePen, 4);
    EXPECT_EQ(own->OwnStyle->FontNo, 2);
    EXPECT_FLOAT_EQ(own->OwnStyle->ScaledHeight, 25.0f); // 2.5 mm at 1:10000
    EXPECT_EQ(ChainLength(doc.TextChains[5]), 2);
    EXPECT_EQ(doc.TextChains[5]->Text, Mik("Връх")); // file order kept

    const tuz* sign = doc.UzChains[7];
    ASSERT_EQ(ChainLength(sign), 2);
    EXPECT_FLOAT_EQ(sign->Scale, 1.0f);
    EXPECT_FLOAT_EQ(sign->Next->Scale, 2.5f);
    ASSERT_NE(doc.DrobChains[1], nullptr);
    EXPECT_EQ(doc.DrobChains[1]->Denominator, "3.5");

    ASSERT_EQ(doc.BlockDefs->Count(), 2);
    tblockdef* house = doc.BlockDefs->Find(Mik("КЪЩА"));
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(house->Members.Count(), 4);
    EXPECT_EQ(house->Members.At(0)->Line->Visible, 0); // the hidden flag of a block line is kept
    EXPECT_EQ(house->Members.At(1)->Text->Text, Mik("а \"б\""));
    EXPECT_EQ(house->Members.At(3)->Ref->Def, doc.BlockDefs->Find(Mik("ДВОР")));
    ASSERT_EQ(doc.BlockRefs->Count(), 1);
    const tblockref& ref = *doc.BlockRefs->At(0)->Ref;
    EXPECT_EQ(ref.Def, house);
    EXPECT_EQ(ref.Columns, 3);
    EXPECT_EQ(ref.Rows, 2);
    // Block vertices are not in the document's registry.
    EXPECT_EQ(house->Members.At(0)->Line->Registry, doc.BlockDefs->Points.get());
}

TEST_F(ForestMapTest, VersionOneFileTakesItsReferencePointFromTheSheetName) {
    tafile doc(nullptr);
    const Result<tmapfilereport> result = Read(doc, ReadFixture("forestmap/old100.A"));
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_EQ(doc.Titles[0], Mik("Старата карта"));
    // K-5-21-A: zone K-5, row 2, column 1, quarter А; the stored extent corner lies there.
    EXPECT_EQ(doc.SheetKind, 2);
    EXPECT_EQ(doc.Origin.X, 9380000.0);
    EXPECT_EQ(doc.Origin.Y, 4340000.0 + 7 * 40000 + 20000);
    EXPECT_EQ(doc.Corners[1].y, 100.0f); // corners from the extent
    const tline* line = doc.LineChains[2].Head;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Side, 1);
    EXPECT_EQ(line->DoubleRoad, 0);
    ASSERT_EQ(doc.Otdels->Count(), 1);
    const tcontour* pod = doc.Otdels->At(0)->Pods;
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->ShowArea, 1);
    EXPECT_NEAR(pod->Area, 20000, 0.01);
    EXPECT_EQ(doc.CoordSystem, 1); // detected from the zone of the extent: K5

    // Written as V5.60 and read again: the same content.
    const std::string written = WriteForestMap(doc);
    EXPECT_EQ(written.substr(0, 16), "VOKAGRAPH V5.60 ");
    tafile again(nullptr);
    ASSERT_TRUE(Read(again, written).ok());
    EXPECT_EQ(again.Origin.Y, doc.Origin.Y);
    EXPECT_EQ(WriteForestMap(again), written);
}

TEST_F(ForestMapTest, VersionFiveFiftyReadsOldTextsAndSigns) {
    tafile doc(nullptr);
    const Result<tmapfilereport> result = Read(doc, ReadFixture("forestmap/old550.A"));
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_EQ(doc.Titles[0], Mik("Карта"));
    const ttext* text = doc.TextChains[0];
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Style, 7); // placement 0 converted to the centre
    EXPECT_EQ(text->OwnStyle->StylePen, 1);
    EXPECT_EQ(text->OwnStyle->StyleColor, ColorFromIndex(3));
    EXPECT_EQ(ChainLength(doc.UzChains[7]), 1); // two signs within 0.5 are one
    EXPECT_EQ(doc.UzChains[7]->Angle, 0.0f);
    EXPECT_EQ(doc.LineChains[2].Head->Levels, 32767);
}

TEST_F(ForestMapTest, NewerVersionIsRefusedAndOnlyTheNameIsTaken) {
    tafile doc(nullptr);
    const Result<tmapfilereport> result = Read(doc, "VOKAGRAPH V5.61 01.01.2020 \xE3.\r\nx\r\n");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(Win1251ToUtf8(result.status().message()),
              "Грешна версия V5.61 на файла " + (folder_ / "LS0001.A").string());
    EXPECT_EQ(fs::path(doc.FileName).filename(), "LS0001.A");
    EXPECT_EQ(doc.Otdels->Count(), 0);
}

// The enterprise code is the file's own, else the first two letters of the file name; a
// code that could name another folder is not taken. Bytes read from memory make no table.
TEST_F(ForestMapTest, TheEnterpriseCodeComesFromTheFileOrItsName) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    const std::string key = Mik("Горско.стопанство=");
    const size_t at = golden.find(key + "LS\r\n");
    ASSERT_NE(at, std::string::npos);
    struct tcase {
        const char* value;
        const char* file;
        const char* code;
        bool warned;
    };
    // Without a code the name gives the first two characters in the table code page, as a
    // name typed on the old system gave them: two Cyrillic names never share their tables.
    for (const tcase& c :
         {tcase{"LS", "XY0001.A", "LS", false}, tcase{"ls", "XY0001.A", "LS", false},
          tcase{"  ", "ab0001.A", "AB", false}, tcase{"../x", "CD0001.A", "CD", true},
          tcase{"a/b", "EF0001.A", "EF", true}, tcase{"  ", "Тест.A", "ТЕ", false}, tcase{"  ", "Стара.A", "СТ", false},
          tcase{"  ", "тя0001.A", "ТЯ", false}, tcase{"  ", "aб12.A", "AБ", false}, tcase{"  ", "Яx.A", "ЯX", false},
          tcase{"  ", "Ж.A", "Ж", false}}) {
        std::string bytes = golden;
        bytes.replace(at + key.size(), 2, c.value);
        tmapreadoptions options;
        options.FileName = (folder_ / c.file).string();
        tafile doc(nullptr);
        const Result<tmapfilereport> result = ReadForestMap(doc, bytes, options);
        ASSERT_TRUE(result.ok()) << c.value;
        EXPECT_EQ(Win1251ToUtf8(doc.Gs->code), c.code) << c.file;
        EXPECT_EQ(result.value().Warnings.size(), c.warned ? 1u : 0u) << c.value;
        EXPECT_EQ(doc.Gs->po, nullptr);
    }
    EXPECT_TRUE(fs::is_empty(folder_));
}

// "file" lines: a path relative to the data folder and 1 (shown) or 0; a path without the
// flag is shown; a path out of the data folder is refused with a warning. The maps are
// attached in the order of their full names and written so.
TEST_F(ForestMapTest, AttachedCadastralMapsAreListedInTheParameterBlock) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    const size_t at = golden.find("ENDPARA\r\n");
    ASSERT_NE(at, std::string::npos);
    std::string bytes = golden;
    bytes.insert(at, "file0=cad\\b.A 0\r\nfile1=cad/a.A 1\r\nfile2=my maps\\c.A\r\nfile3= \r\nfiles=x.A 1\r\n"
                     "file4=cad\\..\\..\\x.A 1\r\nfile5=/etc/y.A 1\r\nfile6=C:\\z.A 1\r\n");
    Engine().DataFolder = folder_.string() + "/";
    tafile doc(nullptr);
    const Result<tmapfilereport> result = Read(doc, bytes);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().Warnings.size(), 3u);
    EXPECT_EQ(doc.CadFileList(), (std::vector<std::pair<std::string, bool>>{
                                     {"cad\\a.A", true}, {"cad\\b.A", false}, {"my maps\\c.A", true}}));
    ASSERT_NE(doc.FindCadFile(folder_.string() + "/cad/b.A"), nullptr);
    const std::string written = WriteForestMap(doc);
    EXPECT_NE(written.find("file0=cad\\a.A 1\r\nfile1=cad\\b.A 0\r\nfile2=my maps\\c.A 1\r\nENDPARA\r\n"),
              std::string::npos);
}

TEST_F(ForestMapTest, MergeShiftsByTheDifferenceOfReferencePoints) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    // A document at (0, 0) given explicitly: everything moves by the file's reference point.
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, golden, true, true, 8420000 - 1000, 4800000 + 500).ok());
    EXPECT_EQ(doc.Origin.X, 8419000.0);
    const tline* square = doc.LineChains[2].Head;
    EXPECT_FLOAT_EQ(square->FirstPoint().x, 1000);
    EXPECT_FLOAT_EQ(square->FirstPoint().y, -500);
    EXPECT_FLOAT_EQ(doc.DrobChains[1]->X, 1700);
    EXPECT_FLOAT_EQ(doc.BlockRefs->At(0)->Ref->X, 2000);
    // A block definition's own coordinates are not shifted.
    EXPECT_FLOAT_EQ(doc.BlockDefs->Find(Mik("КЪЩА"))->Members.At(2)->Uz->X, 5);

    tafile zero(nullptr);
    ASSERT_TRUE(Read(zero, golden, true, true, 0, 0).ok());
    EXPECT_EQ(zero.Origin.X, 0.0);
    EXPECT_FLOAT_EQ(zero.LineChains[2].Head->FirstPoint().x, 8420000.0f);
}

TEST_F(ForestMapTest, MergeAddsToExistingCompartmentsAndDropsCoincidingSigns) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, golden).ok());
    doc.Titles[0] = "mine";
    ASSERT_TRUE(Read(doc, golden, true, true, doc.Origin.X, doc.Origin.Y).ok());
    EXPECT_EQ(doc.Titles[0], "mine");
    ASSERT_EQ(doc.Otdels->Count(), 2);
    EXPECT_EQ(ChainLength(doc.Otdels->At(0)->Pods), 2);
    EXPECT_EQ(ChainLength(doc.LineChains[2].Head), 2);
    EXPECT_EQ(ChainLength(doc.UzChains[7]), 2);   // the same signs again are dropped
    EXPECT_EQ(ChainLength(doc.DrobChains[1]), 1); // the same label again is dropped
    EXPECT_EQ(ChainLength(doc.TextChains[5]), 4);
    EXPECT_EQ(doc.BlockDefs->Count(), 2);
    EXPECT_EQ(doc.BlockRefs->Count(), 2);
    // Each contour refers to its own file's lines.
    const tcontour* first = doc.Otdels->At(0)->Pods;
    EXPECT_NE(first->Lines->Line, first->Next->Lines->Line);
}

TEST_F(ForestMapTest, TextOfTypeZeroKeepsItsOwnPen) {
    tafile doc(nullptr);
    ttext* text = nullptr;
    NewText(text, 0);
    text->Text = "x";
    text->OwnStyle->StylePen = 9;
    text->OwnStyle->StyleColor = 0xFFFFFFFF; // every 32 bits of a colour come back
    Nom().TextTypes[0].StylePen = 3;
    text->Next = doc.TextChains[0];
    doc.TextChains[0] = text;
    tafile again(nullptr);
    ASSERT_TRUE(Read(again, WriteForestMap(doc)).ok());
    EXPECT_EQ(again.TextChains[0]->OwnStyle->StylePen, 9);
    EXPECT_EQ(again.TextChains[0]->OwnStyle->StyleColor, 0xFFFFFFFFu);
}

// Values the format cannot hold as they are: the file stays readable and keeps the rest.
TEST_F(ForestMapTest, WriterMendsWhatTheFormatCannotHold) {
    tafile doc(nullptr);
    tline* empty = nullptr;
    NewLine(empty, doc.Points.get());
    empty->Last = -1;
    doc.InsertLine(empty, 3);
    tline* line = nullptr;
    NewTwoPointLine(line, doc.Points.get(), 4, -1, -1, 10, 10); // a vertex at (-1, -1)
    doc.InsertLine(line, 4);
    totdel* otdel = doc.NewOtdel("$$$");
    tcontour* pod = nullptr;
    NewPodContour(pod);
    pod->Name = "$$";
    pod->AddLine(line, true);
    pod->AddLine(empty, true); // a reference to a line that is not written
    doc.InsertPodInOtdel(otdel, pod);
    ttext* text = nullptr;
    NewText(text, 5);
    text->Text = "first\r\nsecond";
    text->Next = doc.TextChains[5];
    doc.TextChains[5] = text;
    tblockdef* def = new tblockdef("a b");
    ASSERT_GE(doc.BlockDefs->Insert(def), 0);
    auto* ref = new tblockref;
    ref->Name = "a b";
    doc.BlockRefs->Insert(new tblockmember(ref));

    std::vector<std::string> warnings;
    const std::string written = WriteForestMap(doc, &warnings);
    EXPECT_GE(warnings.size(), 5u);
    EXPECT_EQ(empty->Number, 0);
    tafile again(nullptr);
    const Result<tmapfilereport> result = Read(again, written);
    ASSERT_TRUE(result.ok()) << result.status().message();
    ASSERT_EQ(again.Otdels->Count(), 1);
    EXPECT_EQ(again.Otdels->At(0)->Number, " $$$");
    ASSERT_NE(again.Otdels->At(0)->Pods, nullptr);
    EXPECT_EQ(again.Otdels->At(0)->Pods->Name, " $$");
    EXPECT_EQ(again.Otdels->At(0)->Pods->LineRefCount(), 1);
    EXPECT_EQ(again.LineChains[3].Head, nullptr);
    ASSERT_NE(again.LineChains[4].Head, nullptr);
    EXPECT_FLOAT_EQ(again.LineChains[4].Head->FirstPoint().x, -1.01f);
    EXPECT_EQ(again.TextChains[5]->Text, "first second");
    ASSERT_EQ(again.BlockDefs->Count(), 1);
    EXPECT_EQ(again.BlockDefs->At(0)->Name, "a_b");
    EXPECT_EQ(again.BlockRefs->At(0)->Ref->Def, again.BlockDefs->At(0));
}

// Line breaks of the record layout: five vertices put the terminator on a line of its own,
// four keep it on the last vertex line; ten references put the 0 on its own line.
TEST_F(ForestMapTest, RecordsBreakWhereTheFormatSays) {
    tafile doc(nullptr);
    auto addLine = [&](int points, float y) {
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        line->First = doc.Points->Count();
        for (int i = 0; i < points; ++i)
            doc.Points->AddPoint(float(i), y);
        line->Last = doc.Points->Count() - 1;
        line->CalcBounds();
        doc.InsertLine(line, 1);
        return line;
    };
    tline* four = addLine(4, 0);
    addLine(5, 1);
    totdel* otdel = doc.NewOtdel("7");
    tcontour* pod = nullptr;
    NewPodContour(pod);
    pod->Name = "1";
    for (int i = 0; i < 10; ++i)
        pod->AddLine(four, i % 2 == 0);
    doc.InsertPodInOtdel(otdel, pod);
    doc.Gs->Init("LS"); // the enterprise the file name gives when the file is read back
    const std::string written = WriteForestMap(doc);
    EXPECT_NE(written.find("\r\n0.00 1.00 1.00 1.00 2.00 1.00 3.00 1.00 4.00 1.00 \r\n-1 -1\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n0.00 0.00 1.00 0.00 2.00 0.00 3.00 0.00 -1 -1\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n2 -2 2 -2 2 -2 2 -2 2 -2\r\n0\r\n$$\r\n"), std::string::npos);
    tafile again(nullptr);
    ASSERT_TRUE(Read(again, written).ok());
    EXPECT_EQ(WriteForestMap(again), written);
}

TEST_F(ForestMapTest, AddFileLeavesTheDocumentUnsaved) {
    const fs::path file = folder_ / "LS0004.A";
    fs::copy_file(FixturePath("forestmap/golden560.A"), file);
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, file.string(), nullptr, 0, 0, false, false));
    EXPECT_EQ(doc.Saved, 1);
    ASSERT_TRUE(AddFile(doc, file.string(), nullptr, doc.Origin.X, doc.Origin.Y));
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(ChainLength(doc.LineChains[2].Head), 2);
}

// A new document has no reference point yet: it takes the file's, so that coordinates stay
// small offsets kept exactly as singles. One that holds elements keeps its own.
TEST_F(ForestMapTest, AddFileIntoANewDocumentTakesTheFilesReferencePoint) {
    const fs::path file = folder_ / "LS0005.A";
    fs::copy_file(FixturePath("forestmap/golden560.A"), file);
    tafile fresh(nullptr);
    ASSERT_TRUE(AddFile(fresh, file.string(), nullptr, fresh.Origin.X, fresh.Origin.Y));
    EXPECT_EQ(fresh.Origin.X, 8420000.0);
    EXPECT_EQ(fresh.Origin.Y, 4800000.0);
    EXPECT_EQ(fresh.LineChains[2].Head->Vertex(fresh.LineChains[2].Head->First + 1).x, 100.0f);
    EXPECT_EQ(fresh.Saved, 0);

    tafile held(nullptr);
    ASSERT_TRUE(Read(held, ReadBytes(file), true, true, 0, 0).ok());
    ASSERT_TRUE(AddFile(held, file.string(), nullptr, held.Origin.X, held.Origin.Y));
    EXPECT_EQ(held.Origin.X, 0.0);
    EXPECT_EQ(held.LineChains[2].Head->Next->FirstPoint().x, 8420000.0f);
}

// The reader enters all vertices at once; its registry must be the one adding them one by one
// gives: the same records, the same links for coincident vertices, none for vertices a
// centimetre apart, and far-out vertices kept apart; when merging, the file's vertices also
// join the document's own.
TEST_F(ForestMapTest, ReadRegistryEqualsAddingVerticesOneByOne) {
    std::mt19937 rng(2021);
    std::uniform_int_distribution<int> cm(0, 200000);
    std::vector<tsinglepoint> ends;
    tafile doc(nullptr);
    for (int l = 0; l < 600; ++l) {
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        for (int i = 0; i < 6; ++i) {
            tsinglepoint p{float(cm(rng)) / 100, float(cm(rng)) / 100};
            const unsigned kind = rng() % 8;
            if (kind == 0 && !ends.empty()) p = ends[rng() % ends.size()];                  // coincident
            if (kind == 1 && !ends.empty()) p = {ends[rng() % ends.size()].x + 0.01f, p.y}; // a centimetre off
            if (kind == 2) p.x += 9.0e6f;                                                   // far out
            const int32_t n = doc.Points->AddPoint(p.x, p.y);
            if (i == 0) line->First = n;
            line->Last = n;
            ends.push_back(p);
        }
        line->CalcBounds();
        doc.InsertLine(line, uint8_t(1 + l % 4));
    }
    const std::string written = WriteForestMap(doc);

    const auto expectOneByOne = [](const tpointregistry& read) {
        tpointregistry single;
        int merged = 0;
        for (int32_t n = 0; n < read.Count(); ++n) {
            single.AddPoint(read.Rec(n).x, read.Rec(n).y);
            ASSERT_EQ(read.Rec(n).link, single.Rec(n).link) << n;
            ASSERT_EQ(read.Rec(n).data, single.Rec(n).data) << n;
            merged += read.Rec(n).link >= 0;
        }
        EXPECT_GT(merged, 100);
    };
    tafile again(nullptr);
    ASSERT_TRUE(Read(again, written).ok());
    // A vertex equal to the one before it in its line is not kept.
    const int32_t count = again.Points->Count();
    ASSERT_GT(count, 3500);
    expectOneByOne(*again.Points);

    ASSERT_TRUE(Read(again, written, true).ok());
    ASSERT_EQ(again.Points->Count(), 2 * count);
    expectOneByOne(*again.Points);
    for (int32_t n = count; n < 2 * count; ++n)
        ASSERT_LT(again.Points->OwnPoint(n), count) << n; // every vertex of the merged file was there already
}

// A file large enough to be read into pages of its own gives those pages back as the parse
// passes them; what is read from disk is what the same bytes read from memory give.
TEST_F(ForestMapTest, ALargeFileReadFromDiskEqualsTheSameBytesReadFromMemory) {
    tafile doc(nullptr);
    doc.Origin = {8500000, 4600000};
    for (int l = 0; l < 40000; ++l) {
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        for (int i = 0; i < 12; ++i) {
            const int32_t n = doc.Points->AddPoint(float(l % 300) * 100.25f + float(i) * 7.5f,
                                                   float(l / 300) * 100.5f + float(i % 3) * 3.25f);
            if (i == 0) line->First = n;
            line->Last = n;
        }
        line->CalcBounds();
        doc.InsertLine(line, uint8_t(2 + l % 3));
    }
    const fs::path file = folder_ / "LS0001.A";
    ASSERT_TRUE(SaveToFile(doc, file.string()).ok());
    const std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), size_t(9) << 20); // past the size read into pages of its own

    tafile fromMemory(nullptr), fromDisk(nullptr);
    ASSERT_TRUE(Read(fromMemory, bytes).ok());
    tmapreadoptions options;
    options.FileName = file.string();
    const Result<tmapfilereport> read = LoadForestMap(fromDisk, file.string(), options);
    ASSERT_TRUE(read.ok()) << read.status().message();
    EXPECT_EQ(fromDisk.LineCount(), 40000);
    EXPECT_TRUE(WriteForestMap(fromDisk) == WriteForestMap(fromMemory));
}

// A compartment number is keyed right-aligned in 10: " 1" is the compartment "1" again, and
// its contours join that one (a second compartment of the key cannot be held). Contours are
// chained by their names' keys whatever order the file lists them in.
TEST_F(ForestMapTest, ANumberOfAHeldKeyJoinsThatCompartmentInKeyOrder) {
    std::string bytes = ReadFixture("forestmap/golden560.A");
    const std::string first = "1\r\n50 50\r\n\xA0\r\n50 50 0 1\r\n1 0\r\n$$\r\n";
    const size_t at = bytes.find(first);
    ASSERT_NE(at, std::string::npos);
    std::string again = " 1\r\n60 60\r\n";
    for (const char* name : {"9", "10", "2", "9"})
        again += std::string(name) + "\r\n60 60 0 1\r\n1 0\r\n";
    bytes.insert(at + first.size(), again + "$$\r\n");
    tafile doc(nullptr);
    const Result<tmapfilereport> read = Read(doc, bytes);
    ASSERT_TRUE(read.ok()) << read.status().message();
    ASSERT_EQ(doc.Otdels->Count(), 2);
    const totdel* one = doc.Otdels->At(0);
    EXPECT_EQ(one->Number, "1");
    EXPECT_FLOAT_EQ(one->X, 60); // the later listing's label point
    std::vector<std::string> names;
    for (const tcontour* c = one->Pods; c; c = c->Next) {
        names.push_back(c->Name);
        EXPECT_EQ(c->OtdelNo, "1");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"2", "9", "9", "\xA0", "10"}));
    EXPECT_EQ(ChainLength(doc.Otdels->At(1)->Pods), 1);
}

// Sides are found by their line's number: a number far beyond the count of lines, the first
// of two lines with one number, a side run backward; a missing side is left out with a warning.
TEST_F(ForestMapTest, SidesAreFoundByTheirLinesNumbers) {
    std::string bytes = ReadFixture("forestmap/golden560.A");
    const auto replace = [&bytes](std::string_view from, std::string_view to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    replace("  0.0 1   2 0 1", "  0.0 2000000000   2 0 1"); // the first line, numbered far out
    replace("  0.0 3  12 0 1", "  0.0 2  12 0 1");          // the third line takes the second's number
    replace("\r\n1 0\r\n$$", "\r\n2000000000 -2 99 0\r\n$$");
    tafile doc(nullptr);
    const Result<tmapfilereport> read = Read(doc, bytes);
    ASSERT_TRUE(read.ok()) << read.status().message();
    const std::vector<std::string>& warnings = read.value().Warnings;
    ASSERT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.starts_with(W1251("Липсва страна 99 в ")); }),
              1);
    ASSERT_GT(doc.Otdels->Count(), 0);
    const tcontour* pod = doc.Otdels->At(0)->Pods;
    ASSERT_NE(pod, nullptr);
    std::vector<std::pair<float, bool>> sides; // each side's value and direction
    for (const tlineref* ref = pod->Lines; ref; ref = ref->Next)
        sides.emplace_back(ref->Line->Value, ref->Forward != 0);
    EXPECT_EQ(sides, (std::vector<std::pair<float, bool>>{{0.0f, true}, {12.5f, false}}));
}

// Numbers of the usual form are read in one pass; the value must be the one the full parse
// (from_chars) gives, bit for bit, and every other form keeps its verdict.
// Every vertex is written as the standard fixed conversion with two decimals writes it
// (a value showing only zeros without its sign, one beyond the limit at the limit): ties of
// the rounding, values just beside a hundredth, tiny, huge and random ones across the range.
TEST_F(ForestMapTest, VerticesAreWrittenAsTheStandardFixedConversionWritesThem) {
    std::vector<float> values = {0.0f, -0.0f, 0.125f, -0.125f, 0.375f, 2.675f, 1.005f, -1.005f, 0.005f, -0.005f,
                                 -0.004f, 0.015f, 0.045f, 99.995f, -99.995f, 1e-30f, -1e-40f, 8388607.5f, 16777215.f,
                                 1234567.89f, -4567890.125f, 1e13f, -1e14f, 9.99e14f, 1e15f, -1e16f, 3.4e38f, -1e31f,
                                 1e30f, 0.994999f, 0.995f, 1.994999f, -8499999.99f, 4600000.01f, 0.0625f, -0.0625f,
                                 // each count of whole digits, and either side of a million metres
                                 0.01f, -0.09f, 9.99f, 10.0f, 99.99f, -100.0f, 999.99f, 9999.99f, 10000.0f, 99999.99f,
                                 139000.69f, -654321.1f, 999999.94f, 999999.99f, 1000000.0f, -1000000.0f};
    std::mt19937 rng(11);
    for (int i = 0; i < 4000; ++i) {
        // Random bits with exponents from 2^-20 to 2^50, half of them negative.
        const auto bits = static_cast<uint32_t>((rng() & 0x807FFFFFu) | ((107u + rng() % 71u) << 23));
        values.push_back(std::bit_cast<float>(bits));
        values.push_back(float(int(rng() % 2000000) - 1000000) / 8.0f); // many ties
    }
    if (values.size() % 5 == 0) values.push_back(1.5f); // the terminator shares the last row
    tafile doc(nullptr);
    tline* line = nullptr;
    NewLine(line, doc.Points.get());
    line->First = doc.Points->Count();
    for (size_t i = 0; i < values.size(); ++i)
        doc.Points->AddPoint(values[i], values[values.size() - 1 - i]);
    line->Last = doc.Points->Count() - 1;
    line->CalcBounds();
    doc.InsertLine(line, 1);

    std::vector<std::string> expected;
    for (size_t i = 0; i < values.size(); ++i)
        for (float v : {values[i], values[values.size() - 1 - i]}) {
            const double limited = std::clamp(double(v), -double(1e30f), double(1e30f));
            char text[64];
            const auto [end, ec] = std::to_chars(text, text + sizeof text, limited, std::chars_format::fixed, 2);
            std::string token(text, end);
            if (token.find_first_of("123456789") == std::string::npos && token[0] == '-') token.erase(0, 1);
            expected.push_back(token);
        }
    const std::string written = WriteForestMap(doc);
    // The vertex rows end at the row that carries the terminator.
    const size_t end = written.find(" -1 -1\r\n");
    ASSERT_NE(end, std::string::npos);
    size_t begin = end;
    for (size_t rows = values.size() / 5 + 1; rows > 0; --rows)
        begin = written.rfind("\r\n", begin - 1);
    std::vector<std::string> tokens;
    std::istringstream rows(written.substr(begin + 2, end - begin - 2));
    for (std::string token; rows >> token;)
        tokens.push_back(token);
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        ASSERT_EQ(tokens[i], expected[i]) << "vertex value " << i;
}

// A save hands the text to the file in pieces as it is made: the file holds exactly the
// bytes written at once, across many pieces and every kind of element.
TEST_F(ForestMapTest, ASavedLargeMapHoldsTheBytesTheWriterGives) {
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, ReadFixture("forestmap/golden560.A")).ok());
    std::mt19937 rng(5);
    for (int n = 0; n < 300; ++n) {
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        line->First = doc.Points->Count();
        for (int i = 0; i < 200 + n % 7; ++i)
            doc.Points->AddPoint(float(rng() % 1000000) / 100.0f, float(rng() % 1000000) / 100.0f);
        line->Last = doc.Points->Count() - 1;
        line->CalcBounds();
        doc.InsertLine(line, static_cast<uint8_t>(1 + n % 5));
    }
    const std::string path = (folder_ / "LS0001.A").string();
    const Result<tmapfilereport> saved = SaveToFile(doc, path);
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    const std::string written = WriteForestMap(doc);
    EXPECT_GT(written.size(), size_t(750000)); // several pieces
    EXPECT_TRUE(ReadBytes(path) == written);   // no dump of a megabyte on failure
}

TEST_F(ForestMapTest, NumbersReadAsTheFullParseReadsThem) {
    std::mt19937_64 rng(7);
    std::vector<std::string> tokens = {"0",
                                       "-0",
                                       "-0.00",
                                       "5.",
                                       ".5",
                                       "-.5",
                                       "007.50",
                                       "1e3",
                                       "1E-2",
                                       "-",
                                       ".",
                                       "1.2.3",
                                       "12a",
                                       "+7.25",
                                       "++1",
                                       "inf",
                                       "nan",
                                       "--1",
                                       "1-",
                                       "0.1",
                                       "123456789012345",
                                       "1234567890123456",
                                       "9007199254740993",
                                       "0.000000000000001",
                                       "-8499999.99",
                                       "4600000.01"};
    for (int i = 0; i < 20000; ++i) {
        const int whole = int(rng() % 9), decimals = int(rng() % 8);
        std::string t = rng() % 3 == 0 ? "-" : "";
        for (int d = 0; d <= whole; ++d)
            t += char('0' + rng() % 10);
        if (decimals > 0) {
            t += '.';
            for (int d = 0; d < decimals; ++d)
                t += char('0' + rng() % 10);
        }
        tokens.push_back(t);
    }
    for (const std::string& t : tokens) {
        double ours = 0;
        const bool accepted = ParseMapReal(t, ours);
        std::string_view body = t;
        if (!body.empty() && body.front() == '+') body.remove_prefix(1);
        double reference = 0;
        const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), reference);
        const bool expected = !body.empty() && body.front() != '+' &&
                              body.find_first_not_of("0123456789.-+eE") == std::string_view::npos &&
                              ec == std::errc() && end == body.data() + body.size() && std::isfinite(reference);
        ASSERT_EQ(accepted, expected) << t;
        if (accepted) {
            ASSERT_EQ(std::signbit(ours), std::signbit(reference)) << t;
            ASSERT_EQ(ours, reference) << t;
        }
    }
}

} // namespace
} // namespace qm

// The progress gauge's line count: LF, CR and CR LF each end one line, and text after the last
// end is a line too; random texts of those bytes counted as a reader walking them counts.
TEST(ForestMapLines, CountedAsAReaderWalksThem) {
    const auto walked = [](std::string_view bytes) {
        int64_t n = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') {
                ++n;
            } else if (bytes[i] == '\r') {
                ++n;
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            }
        return n + (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' ? 1 : 0);
    };
    for (const std::string_view text : {"", "a", "\n", "\r", "\r\n", "\n\r", "\r\r\n", "a\r\nb", "a\nb\n", "a\rb\r"})
        EXPECT_EQ(qm::forestmap::CountLines(text), walked(text)) << testing::PrintToString(std::string(text));
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        std::string text(rng() % 300, 'x');
        for (char& c : text)
            c = "\r\nx"[rng() % 3];
        EXPECT_EQ(qm::forestmap::CountLines(text), walked(text)) << testing::PrintToString(text);
    }
    // Long texts, counted many bytes a step: every byte a break (each counter at its most),
    // breaks across the steps' edges, and a CR LF split by them.
    for (const size_t length : {size_t(16), size_t(17), size_t(4080), size_t(4081), size_t(70001)})
        for (const char* pattern : {"\n", "\r", "\r\n", "\n\r", "xxxxxxxxxxxxxxx\r\n", "\r\r\n"}) {
            std::string text;
            while (text.size() < length)
                text += pattern;
            text.resize(length);
            EXPECT_EQ(qm::forestmap::CountLines(text), walked(text))
                << length << " " << testing::PrintToString(pattern);
        }
    for (int round = 0; round < 20; ++round) {
        std::string text(rng() % 20000, 'x');
        for (char& c : text)
            c = "\r\nxxxxxxx"[rng() % 9];
        EXPECT_EQ(qm::forestmap::CountLines(text), walked(text)) << text.size();
    }
    // Counted piece by piece as a file is read: pieces of every few sizes, one byte among
    // them, and a CR LF split between two pieces.
    for (int round = 0; round < 40; ++round) {
        std::string text(rng() % 5000, 'x');
        for (char& c : text)
            c = "\r\nxxxxx"[rng() % 7];
        if (round == 0) text = std::string(100, 'x') + "\r\n" + std::string(100, 'x') + "\r";
        qm::forestmap::tlinecounter counter;
        size_t done = 0;
        while (done < text.size()) {
            done = round == 0 ? (done == 0 ? 101 : text.size()) : std::min(text.size(), done + 1 + rng() % 600);
            counter.Seen(std::string_view(text).substr(0, done));
        }
        EXPECT_EQ(counter.Lines(text), walked(text)) << testing::PrintToString(text);
    }
}
