// The edge cases of the cadastral map file and of opening it, as a table: each case builds
// a map in code, may change its bytes or the document read into, and checks what is read.
#include "tests/mapio/cadmap/cadmapfixture.h"

#include <cstring>
#include <functional>

namespace qm::test {
namespace {

// Copies the bytes with memcpy because an offset in the file need not be aligned for an int. There
// is no range check: at + 4 must not pass the end of bytes.
int32_t Int32At(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The offset of the record of line i (0-based) by the line index the trailer points at.
size_t LineRecordAt(const std::string& bytes, int i) {
    // The trailer is the last 40 bytes of the file, and its int at offset 16 is where the line
    // index starts.
    const size_t index = static_cast<size_t>(Int32At(bytes, bytes.size() - 40 + 16));
    // The index has a 4-byte head and then entries of 27 bytes, whose int at offset 4 is the place
    // of the record. For i = 1 it is read at index + 4 + 27 + 4 = index + 35.
    return static_cast<size_t>(Int32At(bytes, index + 4 + 27 * i + 4));
}

// One row of the table. The steps run in the order build, write, change, prepare, read, check. The
// bytes are read into a second document, so what check finds there never comes straight from
// build.
struct tedgecase {
    const char* name;
    std::function<void(tafilec&)> build;
    std::function<void(std::string&)> change; // the bytes written; may be empty
    std::function<void(tafilec&)> prepare;    // the document read into; may be empty
    // Gets the bytes as change left them, so a row can test the layout of the file as well as the
    // document.
    std::function<void(tafilec&, const tcadmapresult&, const std::string&)> check;
};

class CadMapEdges : public CadMapWorld {};

TEST_F(CadMapEdges, EdgeCasesOfTheFileAndOfOpeningIt) {
    const tedgecase cases[] = {
        {"a map read into a document with its own reference point is moved onto it",
         BuildFixtureMap,
         {},
         [](tafilec& doc) {
             doc.OriginX = 500;
             doc.OriginY = 2000;
         },
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             EXPECT_TRUE(read.Ok);
             EXPECT_EQ(doc.OriginX, 500);
             EXPECT_EQ(doc.OriginY, 2000);
             // The values below are those of the file plus this shift: corner 1 goes from 1000 to
             // 1500, and the element at 100.25 to 600.25.
             EXPECT_EQ(doc.ShiftX, 500);
             EXPECT_EQ(doc.Bounds.Left, 500);
             EXPECT_EQ(doc.CornerX[1], 1500);
             EXPECT_EQ(doc.LineChains[5]->FirstPoint().x, 500);
             EXPECT_EQ(doc.TextChains[20]->X, 1100);
             EXPECT_EQ(doc.UzChains[10].Head->X, 1200);
             EXPECT_EQ((*doc.PntKinds)[6].Head->X, 600.25);
             const tcontour* building = doc.CurZeml->Group(1)->Members->Member(1);
             EXPECT_EQ(building->LabelX, 675);
             EXPECT_EQ(building->Label2X, 680);
             // Here 0 means that no point is set. Adding the shift to it would make a real point
             // at 500.
             EXPECT_EQ(doc.CurZeml->Group(1)->Members->Member(0)->Label2X, 0) << "an empty label point stays empty";
         }},
        {"a vertex on the one before it is dropped",
         [](tafilec& doc) {
             // The first two vertices are equal, so three go in and two come out: (1, 1) and (2,
             // 2).
             AddLine(doc, 6, {{1, 1, 0}, {1, 1, 0}, {2, 2, 0}});
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult&, const std::string&) {
             // A failed ASSERT returns from this lambda only. It keeps the next lines from
             // following a null pointer, while the loop goes on with the remaining rows.
             ASSERT_NE(doc.LineChains[6], nullptr);
             EXPECT_EQ(doc.LineChains[6]->PointCount(), 2);
             EXPECT_EQ(doc.LineChains[6]->LastPoint().x, 2);
         }},
        {"text types 84 to 88 are read as 184 to 188",
         [](tafilec& doc) {
             auto* t = new ttext(85);
             t->Text = "x";
             doc.InsertText(t, 85);
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult&, const std::string&) {
             // 85 becomes 85 + 100 = 185. The chain and the text's own Type must both change, or
             // the text would be filed under a type it does not have.
             EXPECT_EQ(doc.TextChains[85], nullptr);
             ASSERT_NE(doc.TextChains[185], nullptr);
             EXPECT_EQ(doc.TextChains[185]->Type, 185);
         }},
        {"a group named with SA is read as SKA and takes the next place",
         [](tafilec& doc) {
             BuildFixtureMap(doc);
             doc.CurZeml->Group(5)->GroupName = "44149SA";
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             EXPECT_TRUE(read.Ok) << read.Message;
             EXPECT_EQ(doc.CurZeml->Group(5)->GroupName, "44149SKA");
             // The contour has to come along with the new name; a renamed but emptied group fails
             // here.
             EXPECT_EQ(doc.CurZeml->Group(5)->Members->Count(), 1);
             EXPECT_EQ(doc.CurZeml->Group(6)->GroupName, "44149LE");
         }},
        {"the file keeps the hidden flag: 0 for a visible line",
         [](tafilec& doc) {
             AddLine(doc, 6, {{0, 0, 0}, {1, 1, 0}});
             AddLine(doc, 6, {{5, 5, 0}, {6, 6, 0}})->Visible = 0;
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult&, const std::string& bytes) {
             // The byte at offset 16 of a line record is the reverse of Visible: 0 for the first
             // line, 1 for the hidden second one.
             EXPECT_EQ(bytes[LineRecordAt(bytes, 0) + 16], 0);
             EXPECT_EQ(bytes[LineRecordAt(bytes, 1) + 16], 1);
             EXPECT_EQ(doc.LineChains[6]->Visible, 1);
             EXPECT_EQ(doc.LineChains[6]->Next->Visible, 0);
         }},
        {"a sign's size factor of 0.1 or less is read as 1.0",
         [](tafilec& doc) {
             // 0.1f is slightly more than the double 0.1, so a reader comparing with the double
             // would keep that factor and fail this row. 0.2f is the value that must pass
             // unchanged.
             for (float size : {0.05f, 0.1f, 0.2f}) {
                 auto* s = new tuz(10);
                 // Puts the three signs at separate places: 5, 10 and 20.
                 s->X = size * 100;
                 s->Scale = size;
                 EXPECT_TRUE(doc.InsertUz(s, 10));
             }
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult&, const std::string&) {
             std::vector<float> sizes;
             for (const tuz* s = doc.UzChains[10].Head; s; s = s->Next)
                 sizes.push_back(s->Scale);
             // The order of the chain counts too: the sign with 0.2 was inserted last and is
             // expected first.
             EXPECT_EQ(sizes, (std::vector<float>{0.2f, 1.0f, 1.0f}));
         }},
        {"the contour index holds one less than its records",
         BuildFixtureMap,
         {},
         {},
         [](tafilec&, const tcadmapresult&, const std::string& bytes) {
             // The int at offset 12 of the trailer is the start of the contour index.
             const size_t index = static_cast<size_t>(Int32At(bytes, bytes.size() - 40 + 12));
             // The head says 2 although three records follow, so code that takes it as the number
             // of records misses the last one.
             EXPECT_EQ(Int32At(bytes, index), 2);
             EXPECT_EQ(Int32At(bytes, index + 4), 12034500);
             // The line index begins where the contour index ends, 4 + 3 * 24 = 76 bytes further
             // on. This is what shows that there are three records.
             EXPECT_EQ(Int32At(bytes, bytes.size() - 40 + 16), static_cast<int32_t>(index + 4 + 3 * 24));
         }},
        {"a text over 255 bytes is cut and named",
         [](tafilec& doc) {
             auto* t = new ttext(20);
             t->Text = std::string(300, 'a');
             doc.InsertText(t, 20);
         },
         {},
         {},
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             // Shortening the text is no reason to refuse the file.
             EXPECT_TRUE(read.Ok);
             EXPECT_EQ(doc.TextChains[20]->Text, std::string(255, 'a'));
         }},
        {"version V6.05 is refused",
         BuildFixtureMap,
         [](std::string& bytes) { bytes.replace(5, 5, "V6.05"); },
         {},
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             EXPECT_FALSE(read.Ok);
             EXPECT_TRUE(read.Refused);
             EXPECT_FALSE(read.ConfirmBox);
             EXPECT_EQ(read.Message, W1251("Грешна версия на файла V6.05"));
             // A refusal must leave nothing behind: no lines, and Loaded still 0.
             EXPECT_EQ(doc.CountLines(), 0);
             EXPECT_EQ(doc.Loaded, 0);
         }},
        {"version V6.24 is refused with the second text",
         BuildFixtureMap,
         [](std::string& bytes) { bytes.replace(5, 5, "V6.24"); },
         {},
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             EXPECT_TRUE(read.Refused);
             EXPECT_TRUE(read.ConfirmBox);
             // The single "a" is an ASCII letter between two converted Cyrillic parts. Joining the
             // three into one Cyrillic string would no longer match.
             EXPECT_EQ(read.Message, W1251("Грешна версия на ф") + "a" + W1251("йл V6.24"));
             EXPECT_EQ(doc.CountLines(), 0);
         }},
        {"a header line without a V opens an empty map of version V1.00",
         BuildFixtureMap,
         [](std::string& bytes) { bytes.replace(5, 5, "X6.23"); },
         {},
         [](tafilec& doc, const tcadmapresult& read, const std::string&) {
             // Unlike the two refusals above, this is a successful read: the map has no lines, yet
             // it counts as loaded and saved.
             EXPECT_TRUE(read.Ok);
             EXPECT_EQ(doc.Version, "V1.00");
             EXPECT_EQ(doc.CountLines(), 0);
             EXPECT_EQ(doc.Loaded, 1);
             EXPECT_EQ(doc.Saved, 1);
         }},
        {"an undefined system takes the frame's zone 7",
         [](tafilec& doc) { doc.CoordSystem = -1; },
         {},
         [](tafilec& doc) { doc.Frame->zone = 7; },
         [](tafilec& doc, const tcadmapresult&, const std::string&) { EXPECT_EQ(doc.CoordSystem, 2); }},
        {"a system 0 to 3 gives a frame without zone its zone",
         [](tafilec& doc) { doc.CoordSystem = 3; },
         {},
         {},
         [](tafilec& doc, const tcadmapresult&, const std::string&) { EXPECT_EQ(doc.Frame->zone, 9); }},
    };
    for (const tedgecase& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = NewDoc();
        c.build(*source);
        std::string bytes = WriteCadMap(*source);
        // Calling an empty std::function throws, so the optional steps are tested before the call.
        if (c.change) c.change(bytes);
        auto doc = NewDoc();
        if (c.prepare) c.prepare(*doc);
        const tcadmapresult read = Read(*doc, bytes);
        c.check(*doc, read, bytes);
        // The rows share one test, so the fixture is not set up again between them. This value is
        // put back by hand for the next row.
        Nom().Dopusk = 5.0f;
    }
}

TEST_F(CadMapEdges, TheExtentCountsLabelPointsOfBuildingsAndParcelsAndPassesAFilter) {
    auto doc = NewDoc();
    // An empty map still gets a valid extent, 0 to 1000 both ways.
    doc->RecalcBounds();
    EXPECT_EQ(doc->Bounds.Left, 0);
    EXPECT_EQ(doc->Bounds.Top, 0);
    EXPECT_EQ(doc->Bounds.Right, 1000);
    EXPECT_EQ(doc->Bounds.Bottom, 1000);
    EXPECT_EQ(doc->BoundsValid, 1);

    // A closed square from 100 to 200 that both contours use. A bound outside it must therefore
    // come from a label point or a text.
    tline* line = AddLine(*doc, 6, {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}, {100, 100, 0}});
    doc->SelectZeml("44149");
    tcontour* building = AddContour(*doc, 1, "  12034501", 150, 150, {{line, true}});
    // Label2X is to move the right side to 400 and Label3Y the bottom to 500; their other
    // coordinates stay inside the square.
    building->Label2X = 400; // where the floors are written
    building->Label2Y = 150;
    building->Label3X = 150; // where the number is written
    building->Label3Y = 500;
    tcontour* parcel = AddContour(*doc, 1, "  12034500", 120, 120, {{line, true}});
    parcel->Label3X = -300;
    parcel->Label3Y = 120;
    parcel->Label2X = 0.05f; // too near 0 to count, and a parcel's second point does not
    // Were this point counted, the bottom would be 5000 in the checks below.
    parcel->Label2Y = 5000;
    auto* text = new ttext(20);
    text->Text = "T";
    text->X = 50;
    text->Y = 700;
    doc->InsertText(text, 20);
    auto* blank = new ttext(20);
    blank->X = 900;
    blank->Y = 900;
    doc->InsertText(blank, 20);

    doc->RecalcBounds();
    // The parcel's Label3X gives -300, and the upper edge of the square gives 100.
    EXPECT_EQ(doc->Bounds.Left, -300);
    EXPECT_EQ(doc->Bounds.Top, 100);
    EXPECT_EQ(doc->Bounds.Right, 900) << "without a filter an empty text counts";
    EXPECT_EQ(doc->Bounds.Bottom, 900);

    // A filter that takes everything still leaves out texts without characters.
    doc->RecalcBounds([](const tmapobject&) { return true; });
    // Without the blank text at 900 the right side falls back to the building's 400, and the
    // bottom to the 700 of the text "T".
    EXPECT_EQ(doc->Bounds.Right, 400);
    EXPECT_EQ(doc->Bounds.Bottom, 700);
    // Only the line and the building.
    doc->RecalcBounds([&](const tmapobject& e) { return &e == line || &e == building; });
    // The filter compares addresses, so the parcel is left out although it is a contour too, and
    // the left side returns from -300 to the square's 100.
    EXPECT_EQ(doc->Bounds.Left, 100);
    EXPECT_EQ(doc->Bounds.Right, 400);
    EXPECT_EQ(doc->Bounds.Bottom, 500);
}

} // namespace
} // namespace qm::test
