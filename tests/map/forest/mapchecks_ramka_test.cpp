// The map frame and the title block: geometry by style, elements made in a document, and
// the "ramka.ini" round trip.
#include "core/codepage.h"
#include "core/inifile.h"
#include "core/textutil.h"
#include "map/elements/text.h"
#include "map/forest/docgridsink.h"
#include "map/sheet/ramka.h"
#include "tests/core/callcanvas.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

// Checks the map frame and the title block by what they leave behind: line calls on a recording
// canvas, elements in the fixture's document, and values in an ini file. Render gives the lines
// drawn by a frame, while Lines and Texts walk the document's chains after GenerateFrameInto has
// filled them. The engine's scale is set to 10000 before each test body, so one centimetre of
// paper is 100 m of ground in the expected coordinates. Drawing also updates the frame itself,
// which some tests read afterwards.
class Frames : public qm::test::DocFixture {
protected:
    Frames() { Engine().CurrentScale = 10000; }

    // Takes the frame by non-const reference because Draw recomputes its box. Only calls that
    // begin with "Line " are kept, so texts or fills do not show in the result.
    static std::vector<std::string> Render(tramka& frame) {
        qm::testing::tcallcanvas canvas({-100000, -100000, 100000, 100000});
        bool stop = false;
        frame.Draw(stop, canvas);
        std::vector<std::string> lines;
        for (const std::string& call : canvas.Calls)
            if (call.starts_with("Line ")) lines.push_back(call);
        return lines;
    }
    // Counts the lines of one type with exactly this many points. A closed rectangle has five,
    // since its first corner is repeated at the end; a single segment has two.
    int Lines(uint8_t type, int points) const {
        int n = 0;
        for (const tline* l = doc.LineChains[type].Head; l; l = l->Next)
            n += l->PointCount() == points;
        return n;
    }
    // The pointers still belong to the document, so they are good only while its chains stay as
    // they are.
    std::vector<const ttext*> Texts(uint8_t type) const {
        std::vector<const ttext*> out;
        for (const ttext* t = doc.TextChains[type]; t; t = t->Next)
            out.push_back(t);
        return out;
    }
};

TEST_F(Frames, Defaults) {
    tramka frame;
    EXPECT_EQ(frame.type, 2);
    EXPECT_DOUBLE_EQ(frame.scale, 10000);
    // Frame texts are held in the MIK code page and the style names in Windows-1251, hence the two
    // conversions.
    EXPECT_EQ(MikToUtf8(frame.texts[2]), "ДЛ \"\" - ГСУ \"\"");
    EXPECT_EQ(MikToUtf8(frame.texts[16]), "Управител: .......... /    /   ");
    EXPECT_FLOAT_EQ(frame.textdy[13], -13);
    EXPECT_EQ(Win1251ToUtf8(FrameTypeNames()[1]), "Само");
}

TEST_F(Frames, StyleZeroDrawsNothingAndStyleOneOnlyTheBox) {
    tramka frame;
    frame.type = 0;
    frame.CalcBounds();
    EXPECT_TRUE(frame.Bounds.Equals(frame.box));
    EXPECT_TRUE(Render(frame).empty());

    frame.type = 1;
    // Row 12 is the one style two overwrites with the scale; style one has to leave it alone.
    frame.texts[12] = "old";
    const std::vector<std::string> lines = Render(frame);
    // 70 x 50 cm at 1:10000: 7000 x 5000 m from the south-west corner.
    EXPECT_EQ(lines, (std::vector<std::string>{"Line 1000 1000 1000 6000", "Line 1000 6000 8000 6000",
                                               "Line 8000 6000 8000 1000", "Line 8000 1000 1000 1000"}));
    EXPECT_EQ(frame.texts[12], "old");
}

TEST_F(Frames, SizeFollowsTheScaleFromTheSouthWestCorner) {
    tramka frame;
    frame.type = 1;
    frame.scale = 5000;
    frame.widthcm = 40;
    // Drawn only for its effect on the box. At 1:5000 a centimetre is 50 m: 40 cm gives 2000 m,
    // and the height left at 50 cm gives 2500 m, both measured from the corner (1000, 1000).
    Render(frame);
    EXPECT_TRUE(frame.box.Equals({1000, 1000, 3000, 3500}));
}

TEST_F(Frames, BoundsByStyle) {
    // The row height is added on the north side only: the top is 5000 + 150 + 300 + 25 = 5475, the
    // bottom -450.
    Nom().TextTypes[66].ScaledHeight = 25;
    tramka frame;
    frame.box = {0, 0, 7000, 5000};
    frame.CalcBounds();
    // 15 mm of decoration, then the first row's 30 mm north and south, and a row's height.
    EXPECT_TRUE(frame.Bounds.Equals({-150, -150 - 300, 7150, 5150 + 300 + 25}));
    // Style three has a narrower decoration, 35 m or 3.5 mm, with the same allowance for the rows.
    frame.type = 3;
    frame.CalcBounds();
    EXPECT_TRUE(frame.Bounds.Equals({-35, -35 - 300, 7035, 5035 + 300 + 25}));
}

TEST_F(Frames, StyleTwoMadeIntoElements) {
    tramka frame;
    // Sheet number 123 appears in the corner squares as 12, without its last digit.
    frame.tn = 123;
    GenerateFrameInto(frame, doc);
    EXPECT_EQ(Lines(2, 2), 4);
    EXPECT_EQ(Lines(3, 5), 1); // one closed outer line
    const std::vector<const ttext*> corners = Texts(73);
    ASSERT_EQ(corners.size(), 4u);
    for (const ttext* t : corners)
        EXPECT_EQ(t->Text, "12");
    const int n = frame.scaleparts;
    // The term n + 1 grows with the parts of the scale bar; with the seven bar labels expected
    // below, n is 6 and the chain holds 2 + 7 + 10 = 19 lines.
    EXPECT_EQ(Lines(5, 2), 2 + (n + 1) + 10);
    const std::vector<const ttext*> labels = Texts(65);
    // Scale labels and the two bottom-centre rows of type 65.
    EXPECT_EQ(labels.size(), static_cast<size_t>(n + 1 + 2));
    // Type 65 holds the bar's labels as well as title rows, so the n + 1 labels are taken off the
    // sum to leave the 18 title texts.
    size_t titles = 0;
    for (uint8_t type : std::initializer_list<uint8_t>{66, 1, 63, 64, 62, 65})
        titles += Texts(type).size();
    EXPECT_EQ(titles - (n + 1), 18u);
    // Rows 12 and 13 are filled from the scale: 1 cm stands for 10000 cm, which is 100 m.
    EXPECT_EQ(frame.texts[12], "1:10000");
    EXPECT_EQ(MikToUtf8(frame.texts[13]), "1 см от картата отговаря на 100 м от местността");

    // The labels of the bar: one centimetre, 0, then 1, 2, ... centimetres in metres.
    std::vector<std::string> bar;
    // Only texts made wholly of digits are bar labels; title rows with any other character drop
    // out.
    for (const ttext* t : labels)
        if (!t->Text.empty() && t->Text.find_first_not_of("0123456789") == std::string::npos) bar.push_back(t->Text);
    // Sorting makes the check independent of chain order. 100 comes twice, once for the centimetre
    // left of zero and once for the first one to its right.
    std::sort(bar.begin(), bar.end());
    EXPECT_EQ(bar, (std::vector<std::string>{"0", "100", "100", "200", "300", "400", "500"}));
}

TEST_F(Frames, CornerSquaresEmptyWithoutASheetNumber) {
    tramka frame;
    frame.tn = 0;
    GenerateFrameInto(frame, doc);
    const std::vector<const ttext*> corners = Texts(73);
    ASSERT_EQ(corners.size(), 4u);
    for (const ttext* t : corners)
        EXPECT_TRUE(t->Text.empty());
}

TEST_F(Frames, StyleThreeHasTwoOuterLines) {
    tramka frame;
    frame.type = 3;
    GenerateFrameInto(frame, doc);
    EXPECT_EQ(Lines(2, 2), 4);
    EXPECT_EQ(Lines(3, 5), 2);
}

TEST_F(Frames, IniRoundTrip) {
    test::TempDir dir;
    const std::string file = dir.Folder() + "ramka.ini";
    tramka frame;
    frame.type = 3;
    // Quarters and halves are exact both in a float and in two decimals, so the box can be
    // compared for equality after the round trip.
    frame.box = {100.25f, 200.5f, 4100.25f, 3200.5f};
    frame.p0x = 12.5f;
    frame.scale = 25000;
    frame.tn = 42;
    frame.center = 1;
    frame.rotation = 1;
    frame.texts[0] = Utf8ToMik("Горе ляво");
    ASSERT_TRUE(frame.SaveIni(file));
    const MemIniFile ini = MemIniFile::Open(file);
    EXPECT_EQ(ini.ReadString("ramka", "box", ""), "100.25,200.50,4100.25,3200.50");
    EXPECT_EQ(ini.ReadString("ramka", W1251("мащаб"), ""), "25000");
    // Keys count from 1, so texts[0] is stored under "1", and it is converted from MIK to
    // Windows-1251 on the way.
    EXPECT_EQ(ini.ReadString("ramka", "1", ""), W1251("Горе ляво"));

    tramka back;
    back.LoadIni(file);
    EXPECT_EQ(back.type, 3);
    EXPECT_TRUE(back.box.Equals(frame.box));
    EXPECT_FLOAT_EQ(back.p0x, 12.5f);
    EXPECT_DOUBLE_EQ(back.scale, 25000);
    EXPECT_EQ(back.tn, 42);
    EXPECT_EQ(back.center, 1);
    EXPECT_EQ(back.rotation, 1);
    // Values of the ini file lose their trailing blanks.
    for (size_t i = 0; i < frame.texts.size(); ++i)
        EXPECT_EQ(back.texts[i], RTrimSpaces(frame.texts[i])) << i;
    // The size is derived from the box and the scale read: at 1:25000 a centimetre is 250 m, so
    // 4000 m gives 16 cm and 3000 m gives 12 cm.
    EXPECT_FLOAT_EQ(back.widthcm, 16);
    EXPECT_FLOAT_EQ(back.heightcm, 12);
}

TEST_F(Frames, IniWithOnlyTheBoxKeepsTheRest) {
    test::TempDir dir;
    const std::string file = dir.Folder() + "ramka.ini";
    MemIniFile ini(file);
    // The blank before the second zero is accepted, and the last field falls back to the 6000 of a
    // new frame, which makes the height 60 cm.
    ini.WriteString("ramka", "box", "0, 0,7000.00,x");
    ASSERT_TRUE(ini.UpdateFile().ok());
    tramka frame;
    frame.texts[4] = "keep";
    frame.LoadIni(file);
    EXPECT_TRUE(frame.box.Equals({0, 0, 7000, 6000})); // a field that is no number keeps its value
    EXPECT_EQ(frame.type, 2);
    EXPECT_EQ(frame.tn, 5);
    EXPECT_EQ(frame.texts[4], "keep");
    EXPECT_FLOAT_EQ(frame.widthcm, 70);
    EXPECT_FLOAT_EQ(frame.heightcm, 60);
    // A missing file changes nothing.
    tramka other;
    other.LoadIni(dir.Folder() + "none.ini");
    EXPECT_TRUE(other.box.Equals({1000, 1000, 6000, 6000}));
}

TEST_F(Frames, IniNumbersNoFrameCanHaveKeepTheFrameAsItWas) {
    test::TempDir dir;
    const std::string file = dir.Folder() + "ramka.ini";
    struct tcase {
        const char* scale;
        const char* box;
    };
    // Covers values that are not finite, 1e39 which exceeds a float, numbers that fit their type
    // but are far too large for a map, hexadecimal, and empty fields.
    for (const tcase& c : {tcase{"inf", "nan,inf,-inf,1e39"}, tcase{"1e300", "1e300,-1e300,1e31,-1e31"},
                           tcase{"nan", "infinity,0x10,,"}}) {
        SCOPED_TRACE(c.scale);
        MemIniFile ini(file);
        ini.WriteString("ramka", W1251("мащаб"), c.scale);
        ini.WriteString("ramka", "box", c.box);
        ASSERT_TRUE(ini.UpdateFile().ok());
        tramka frame;
        const double scale = frame.scale;
        const tsinglerect box = frame.box;
        frame.LoadIni(file);
        EXPECT_DOUBLE_EQ(frame.scale, scale);
        EXPECT_TRUE(frame.box.Equals(box));
        // Width and height are computed from box and scale, so one bad value let through would
        // spread to them.
        EXPECT_TRUE(std::isfinite(frame.widthcm) && std::isfinite(frame.heightcm));
    }
}

TEST_F(Frames, CopyKeepsEverythingButTheTarget) {
    tramka frame;
    frame.type = 1;
    frame.tn = 9;
    frame.texts[5] = "x";
    GenerateFrameInto(frame, doc);
    const tramka copy(frame);
    EXPECT_EQ(copy.type, 1);
    EXPECT_EQ(copy.tn, 9);
    EXPECT_EQ(copy.texts[5], "x");
    EXPECT_TRUE(copy.Bounds.Equals(frame.Bounds));
}

TEST_F(Frames, TitleBlockBoxAndLines) {
    // The argument picks the set of lines: 2 gives six, 1 gives eight, and 7 gives a block with
    // none.
    const tnadpis general(2);
    EXPECT_EQ(general.count, 6);
    EXPECT_EQ(MikToUtf8(general.lines[5].Text), "ПЛОЩ      ,  ХА");
    EXPECT_EQ(tnadpis(7).count, 0);

    tnadpis block(1);
    ASSERT_EQ(block.count, 8);
    EXPECT_FLOAT_EQ(block.Bounds.Left, 2000);
    qm::testing::tcallcanvas canvas({0, 0, 4000, 4000});
    bool stop = false;
    block.Draw(stop, canvas);
    // The box: 20 mm below the last line, which stands 31 + 11 + 11 + 14 + 11 + 16 + 11 + 10
    // mm below the top edge; 100 m per 10 mm at 1:10000.
    const float bottom = 2000 - 1150 - 200;
    // The left side must run upwards from 2000 - 1150 - 200 = 650 to 2000 and stand west of x =
    // 2000. All values are whole numbers, so exact comparison works.
    bool left = false;
    for (const auto& l : canvas.Lines)
        left = left || (l.y1 == bottom && l.y2 == 2000 && l.x1 == l.x2 && l.x1 < 2000);
    EXPECT_TRUE(left);
    EXPECT_GE(canvas.Lines.size(), 4u);
}

} // namespace
