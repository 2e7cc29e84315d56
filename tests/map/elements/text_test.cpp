#include "map/elements/text.h"

#include "core/codepage.h"
#include "core/hpploter.h"
#include "map/elements/mapfonts.h"
#include "tests/map/elements/pointfonts.h"
#include "tests/support/tempdir.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>

namespace qm {
namespace {

using pointtest::ExpectRect;

// Text type 5: characters 10 units wide and 20 high, upright, black-ish, pen 3.
class TextElement : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        ttexttype& t = Nom().TextTypes[5];
        t.ScaledCharWidth = 10;
        t.ScaledHeight = 20;
        t.Slant = float(std::numbers::pi / 2);
        t.StyleAngle = 0;
        t.FontNo = 1;
        t.StyleColor = 0x010203;
        t.ScaledWidth = 3;
        t.PlotColor = 0x0A0B0C;
        t.Levels = 0x00F0;
    }

    std::unique_ptr<ttext> Text(std::string_view s, uint8_t style = 0, float x = 500, float y = 500) {
        auto t = std::make_unique<ttext>(5);
        t->Text = s;
        t->Style = style;
        t->SetPos(x, y);
        return t;
    }
};

TEST_F(TextElement, LinesAreSeparatedByAnyLineBreak) {
    using lines = std::vector<std::string_view>;
    EXPECT_EQ(TextLines(""), lines{""});
    EXPECT_EQ(TextLines("AB"), lines{"AB"});
    for (std::string_view s : {"A\nB", "A\rB", "A\r\nB", "A\n\rB"})
        EXPECT_EQ(TextLines(s), (lines{"A", "B"})) << s;
    EXPECT_EQ(TextLines("A\n\nB\r\n"), (lines{"A", "", "B", ""}));
}

TEST_F(TextElement, TheAnchorPlacesTheBox) {
    // "AB" is 2 characters, 20 units long and 20 high; the anchor adds a fifth of a
    // character to the length it centres or right-aligns.
    struct tcase {
        uint8_t style;
        float left, top;
    };
    const tcase cases[] = {{0, 500, 500}, {1, 489, 500}, {2, 478, 500}, {3, 500, 480}, {4, 489, 480},
                           {5, 478, 480}, {6, 500, 490}, {7, 489, 490}, {8, 478, 490}, {9, 500, 500}};
    for (const tcase& c : cases) {
        auto t = Text("AB", c.style);
        t->CalcBounds();
        SCOPED_TRACE(int(c.style));
        ExpectRect(t->Bounds, c.left, c.top, c.left + 20, c.top + 20);
    }
}

TEST_F(TextElement, TheBoxTurnsStretchesAndCoversEveryLine) {
    struct tcase {
        const char* text;
        float angle, spacing;
        tsinglerect bounds;
    };
    const tcase cases[] = {
        {"AB", float(std::numbers::pi / 2), 0, {480, 500, 500, 520}}, // turned a quarter
        {"AB", 0, 1, {500, 500, 540, 520}},                           // double spacing: twice as long
        {"AB\r\nWW", 0, 0, {500, 470, 540, 520}}, // the second line is wider and lower, clear of the first
        {"W\nI", 0, 0, {500, 470, 520, 520}},     // break characters are not measured
        {"\nA\n", 0, 0, {500, 470, 510, 490}},    // empty lines only take their place
    };
    for (const tcase& c : cases) {
        auto t = Text(c.text);
        t->SetAngle(c.angle);
        t->Spacing = c.spacing;
        t->CalcBounds();
        SCOPED_TRACE(c.text);
        ExpectRect(t->Bounds, c.bounds.Left, c.bounds.Top, c.bounds.Right, c.bounds.Bottom);
    }
    for (const char* blank : {"", "\n\n"}) {
        auto empty = Text(blank);
        empty->Bounds = {1, 2, 3, 4};
        empty->CalcBounds();
        ExpectRect(empty->Bounds, 1, 2, 3, 4);
    }
}

TEST_F(TextElement, HitTestsAndInsideTests) {
    struct tcase {
        const char* text;
        float angle, x, y;
        bool hit;
    };
    const tcase cases[] = {
        {"AB", 0, 510, 510, true},
        {"AB", 0, 500, 500, true}, // a corner belongs to the box
        {"AB", 0, 521, 510, false},
        {"AB", 0, 510, 499, false},
        {"AB", float(std::numbers::pi / 2), 490, 510, true},
        {"AB", float(std::numbers::pi / 2), 510, 510, false},
        {"AB\nWW", 0, 530, 490, true}, // only in the wider second line
        {"", 0, 500, 500, false},
    };
    for (const tcase& c : cases) {
        auto t = Text(c.text);
        t->SetAngle(c.angle);
        EXPECT_EQ(TextHitTest(*t, c.x, c.y), c.hit) << c.text << " " << c.x << "," << c.y;
    }

    auto t = Text("AB");
    EXPECT_TRUE(TextInsideRect(*t, {500, 500, 520, 520}));
    EXPECT_FALSE(TextInsideRect(*t, {501, 500, 600, 600}));
    EXPECT_FALSE(TextInsideRect(*Text("AB\nWW"), {500, 400, 520, 520})); // the second line sticks out
    EXPECT_FALSE(TextInsideRect(*Text(""), {0, 0, 1000, 1000}));
    EXPECT_FALSE(TextInsideRect(*Text("\r\n"), {0, 0, 1000, 1000}));
}

// The linear part a text's lines share is kept per set of its five floats: whatever was
// asked before, it holds the very bits a part made by the rule gives, also where two floats
// are equal by value but not by their bits (the sine of -0, or a size of -0, has the other
// sign).
TEST_F(TextElement, TheKeptLinearPartIsTheOneMadeByTheRule) {
    struct tcase {
        float angle, own, slant, width, height;
    };
    const float pi = std::numbers::pi_v<float>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<tcase> cases = {
        {0, 0, pi / 2, 10, 20},         {-0.0f, 0, pi / 2, 10, 20},
        {0, -0.0f, pi / 2, 10, 20},     {0, 0, pi / 2, 10, 20.000002f},
        {0, 0, pi / 2, 10.000001f, 20}, {0, 0, 1.2f, 10, 20},
        {0.3f, 0.3f, pi / 2, 10, 20},   {0.3f, 0.2f, pi / 2, 10, 20},
        {0.3f, 0.2f, 1.2f, 7.5f, 11},   {pi, pi, 0, 10, 20},
        {-pi / 2, 0, -0.0f, 3, 4},      {nan, 0, pi / 2, 10, 20},
        {0, nan, pi / 2, 10, 20},       {1e30f, 0, pi / 2, 10, 20},
        {0, 0, pi / 2, 0, -0.0f},       {0, 0, pi / 2, 0, 0},
    };
    // More sets than the parts kept, so that some push others out.
    for (int i = 0; i < 60; ++i)
        cases.push_back({0.01f * float(i), 0.01f * float(i % 7), 1.0f + 0.01f * float(i % 5), 10, 20});
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (int round = 0; round < 3; ++round)
        for (size_t n = 0; n < cases.size(); ++n) {
            const tcase& c = cases[round == 1 ? cases.size() - 1 - n : (n * 7) % cases.size()];
            taffine rotation, slant, m;
            rotation.Rotation(c.angle);
            slant.Slant(c.slant);
            m.Multiply(rotation, slant);
            m.a *= c.width;
            m.d *= c.width;
            m.b *= c.height;
            m.e *= c.height;
            const tlinearpart kept = TextLinearPart(c.angle, c.own, c.slant, c.width, c.height);
            SCOPED_TRACE(testing::Message() << c.angle << " " << c.own << " " << c.slant << " " << c.width << " "
                                            << c.height << " round " << round);
            for (auto [got, want] : {std::pair{kept.m.a, m.a},
                                     {kept.m.b, m.b},
                                     {kept.m.c, m.c},
                                     {kept.m.d, m.d},
                                     {kept.m.e, m.e},
                                     {kept.m.f, m.f}})
                EXPECT_EQ(bits(got), bits(want));
            EXPECT_EQ(std::bit_cast<uint64_t>(kept.cos), std::bit_cast<uint64_t>(double(std::cos(c.own))));
            EXPECT_EQ(std::bit_cast<uint64_t>(kept.sin), std::bit_cast<uint64_t>(double(std::sin(c.own))));
        }
}

TEST_F(TextElement, DrawsEveryCharacterAtItsAdvance) {
    auto t = Text("AIB", 0, 100, 100);
    t->Draw(stop, *canvas);
    // Each glyph is a stroke 20 units up; 'I' is half a character wide.
    EXPECT_EQ(Take("LineTo"), (std::vector<std::string>{"LineTo 100 880", "LineTo 110 880", "LineTo 115 880"}));

    t->Style = 7; // centred on the point, the length counted 0.4 character short, spaced
    t->Spacing = 1;
    t->Draw(stop, *canvas);
    EXPECT_EQ(Take("LineTo"), (std::vector<std::string>{"LineTo 78 890", "LineTo 98 890", "LineTo 108 890"}));
}

TEST_F(TextElement, LinesOutsideTheViewAreSkippedButKeepTheirPlace) {
    canvas->ClipRect = {-1000, -1000, 3000, 3000}; // nothing is clipped
    auto t = Text("AB\nAB\nAB", 0, 100, 1010);     // the first line lies above the view
    t->Draw(stop, *canvas);
    std::set<std::string> starts;
    for (const std::string& c : Take("MoveTo"))
        starts.insert(c);
    // A line a scaled height and a half below the one before: the glyphs, 20 high, stand
    // 10 apart.
    EXPECT_EQ(starts, (std::set<std::string>{"MoveTo 100 20", "MoveTo 110 20", "MoveTo 100 50", "MoveTo 110 50"}));

    t->StyleRec->StyleAngle = 0.1f; // slanted lines are always drawn
    t->Draw(stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 6u);
}

TEST_F(TextElement, ColoursAndPens) {
    auto t = Text("A", 0, 100, 100);
    t->Draw(stop, *canvas);
    EXPECT_EQ(Take("Pen"), (std::vector<std::string>{"PenWidth 3", "PenWidth 3", "PenColor 66051"}));
    t->DrawHighlight(stop, *canvas);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>{"PenColor " + std::to_string(Nom().RedColor)});
    t->DrawPen(*canvas);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>{"PenColor " + std::to_string(0x0A0B0C)});
    t->Select();
    Nom().ThinLines = true; // one device pixel, but not on a plotter
    t->Draw(stop, *canvas);
    EXPECT_EQ(Take("Pen"), (std::vector<std::string>{"PenWidth 1", "PenWidth 1",
                                                     "PenColor " + std::to_string(Nom().IndicatedColor)}));
    canvas->Plotter = true;
    t->DrawColor(stop, *canvas, 9);
    EXPECT_EQ(Take("Pen"), (std::vector<std::string>{"PenWidth 3", "PenColor 9"}));
    canvas->Plotter = false;

    stop = true;
    t->Draw(stop, *canvas);
    t->DrawColor(stop, *canvas, 9);
    EXPECT_TRUE(Take().empty());
    stop = false;
    Text("")->Draw(stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 0u);
}

TEST_F(TextElement, IsMadeFromItsTypeOrItsOwnStyle) {
    Nom().CurrentLayer = 4;
    ttext* typed = nullptr;
    NewTextFull(typed, "AB", 0x00FF00, 10, 20, 7, 7, 0.5f, 45, 30, 60, 3, 5);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->StyleRec, static_cast<ttextstyle*>(&Nom().TextTypes[5]));
    EXPECT_EQ(typed->OwnStyle, nullptr);
    EXPECT_FLOAT_EQ(typed->StyleRec->ScaledHeight, 20); // the type's sizes, not the given ones
    EXPECT_EQ(typed->StyleRec->StyleColor, 0x010203u);
    EXPECT_FLOAT_EQ(typed->Angle, float(std::numbers::pi / 6));
    EXPECT_EQ(typed->Style, 3);
    EXPECT_FLOAT_EQ(typed->Spacing, 0.5f);
    EXPECT_EQ(typed->Levels, 0x00F0);
    EXPECT_EQ(typed->Layer, 4);
    EXPECT_EQ(typed->Text, "AB");
    DisposeText(typed);
    EXPECT_EQ(typed, nullptr);
    DisposeText(typed);

    ttext* own = nullptr;
    NewTextFull(own, "X", 0x00FF00, 10, 20, 2, 1.5f, 0, 45, 30, 60, 3, 0);
    ASSERT_NE(own->OwnStyle, nullptr);
    EXPECT_EQ(own->StyleRec, own->OwnStyle.get());
    const ttextstyle& s = *own->StyleRec;
    EXPECT_FLOAT_EQ(s.ScaledHeight, 20); // height 2 at 1:10000
    EXPECT_FLOAT_EQ(s.ScaledCharWidth, 15);
    EXPECT_FLOAT_EQ(s.Slant, float(std::numbers::pi / 3));
    EXPECT_FLOAT_EQ(s.StyleAngle, float(std::numbers::pi / 4));
    EXPECT_EQ(s.StyleColor, 0x00FF00u);
    EXPECT_EQ(s.FontNo, 1);
    DisposeText(own);

    Nom().UseWinFont = true;
    ttext plain(0), beyond(255);
    EXPECT_EQ(plain.Style, 7);
    EXPECT_EQ(plain.StyleRec->StyleFlag, 1); // type-0 texts take the desktop-font switch
    EXPECT_FLOAT_EQ(plain.StyleRec->ScaledHeight, 10);
    EXPECT_NE(beyond.OwnStyle, nullptr); // a type beyond the table keeps a style of its own
    EXPECT_EQ(&beyond.TypeEntry(), &Nom().TextTypes[0]);
}

TEST_F(TextElement, TemporaryTextsAndWidths) {
    DrawTempText(stop, *canvas, 5, 0, 100, 100, 0, 0, "A", 44);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>{"PenColor 44"});
    canvas->Plotter = true; // a plotter takes the type's pen
    DrawTempText(stop, *canvas, 5, 0, 100, 100, 0, 0, "A", 44);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>{"PenColor " + std::to_string(0x0A0B0C)});
    EXPECT_FLOAT_EQ(TextWidthOfType("AIW", 5), 35);
    EXPECT_FLOAT_EQ(TextWidthOfType("AIW", 255), 0); // type 0's sizes
}

// Desktop fonts: the recording surface measures a character as the font's width and the
// cell as its height, so the calibration below is exact.
TEST_F(TextElement, DesktopFontsAreCalibratedAndRestored) {
    Nom().UseWinFont = true;
    Nom().TextTypes[5].StyleFlag = 1;
    MapFonts().TextFonts[5].FaceName = W1251("Шрифт");
    MapFonts().TextFonts[5].Bold = 1;
    auto t = Text("AB", 7, 100, 100);
    t->Draw(stop, *canvas);
    const std::vector<std::string> expected = {"Font Шрифт 30 7 0 0 100", // 20 high x 1.5, 10 wide x 0.7
                                               "Font Шрифт 38 7 0 0 100", // a capital measured 16 for the wanted 20
                                               "Font Шрифт 38 8 0 0 100", // the line measured 17 for the wanted 20
                                               "TextOut 100 900 66051 1 - AB", // centred on the base line
                                               "Font  1 0 0 0 000"};           // the canvas's font again
    EXPECT_EQ(Take("Font").size(), 4u);
    t->Draw(stop, *canvas);
    std::vector<std::string> calls;
    for (const std::string& c : Take())
        if (c.rfind("Font", 0) == 0 || c.rfind("TextOut", 0) == 0) calls.push_back(c);
    EXPECT_EQ(calls, expected);
    EXPECT_FLOAT_EQ(MapFonts().WinFontHeightFactor, 1.875f);
    EXPECT_NEAR(MapFonts().WinFontWidthFactor, 20.0 / 17 * 0.7, 1e-6);
}

TEST_F(TextElement, DesktopFontLinesFollowTheAngleAndSpacing) {
    Nom().UseWinFont = true;
    Nom().TextTypes[5].StyleFlag = 1;
    struct tcase {
        uint8_t style;
        float angle, spacing;
        std::vector<std::string> out;
    };
    const tcase cases[] = {
        {0, 0, 1, {"TextOut 100 900 66051 0 20,20 AB", "TextOut 100 930 66051 0 20 C"}},
        {2, float(std::numbers::pi / 2), 0, {"TextOut 100 900 66051 2 - AB", "TextOut 130 900 66051 2 - C"}},
        {12, 0, 0, {"TextOut 100 900 66051 0 - AB", "TextOut 100 930 66051 0 - C"}}, // above 8: left
    };
    for (const tcase& c : cases) {
        auto t = Text("AB\r\nC", c.style, 100, 100);
        t->SetAngle(c.angle);
        t->Spacing = c.spacing;
        t->DrawColor(stop, *canvas, 66051);
        EXPECT_EQ(Take("TextOut"), c.out) << int(c.style);
    }
    auto turned = Text("AB", 0, 100, 100);
    turned->SetAngle(float(std::numbers::pi / 2));
    turned->StyleRec->StyleAngle = float(std::numbers::pi / 4);
    turned->Draw(stop, *canvas);
    EXPECT_EQ(Take("Font").front(), "Font  30 7 900 1350 000");

    canvas->Plotter = true; // a plotter has no desktop fonts: the stroked fonts draw
    turned->Draw(stop, *canvas);
    EXPECT_TRUE(Take("TextOut").empty());
    canvas->Plotter = false;
    Nom().UseWinFont = false;
    turned->Draw(stop, *canvas);
    EXPECT_TRUE(Take("TextOut").empty());
}

// On a plotter's sheet, whose y axis points up as the world's does, a text whose type draws
// with a desktop font on the screen is plotted as the strokes of its stroked font, at its
// size and angle: type 5 draws each character as a stroke 20 units high, 10 apart.
TEST_F(TextElement, OnAPlotterSheetADesktopFontTextIsPlottedAsItsStrokes) {
    Nom().UseWinFont = true;
    Nom().TextTypes[5].StyleFlag = 1;
    test::TempDir dir;
    struct tcase {
        float angle;
        std::set<std::string> strokes; // "x1,y1 x2,y2" in plotter units
    };
    const tcase cases[] = {
        {0, {"500,500 500,520", "510,500 510,520"}},
        {float(std::numbers::pi / 2), {"500,500 480,500", "500,510 480,510"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.angle);
        const std::string file = (dir.path / "text.plt").string();
        auto made = Thpploter::Init(file, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 1000);
        ASSERT_TRUE(made.ok());
        Thpploter& plotter = *made.value();
        plotter.SetTransform(1, 1, 0, 0); // one plotter unit a world unit, y up
        plotter.ClipRect = {0, 0, 1000, 1000};
        auto t = Text("AB");
        t->SetAngle(c.angle);
        t->Draw(stop, plotter);
        ASSERT_TRUE(plotter.Done().ok());
        std::stringstream text;
        text << std::ifstream(file, std::ios::binary).rdbuf();
        std::string plot = text.str();
        std::erase_if(plot, [](char ch) { return ch == '\r' || ch == '\n'; }); // a line may end between them
        static const std::regex stroke(R"(PU(-?\d+),(-?\d+)PD(-?\d+),(-?\d+))");
        std::set<std::string> strokes;
        for (std::sregex_iterator it(plot.begin(), plot.end(), stroke), end; it != end; ++it)
            strokes.insert((*it)[1].str() + "," + (*it)[2].str() + " " + (*it)[3].str() + "," + (*it)[4].str());
        EXPECT_EQ(strokes, c.strokes);
    }
}

} // namespace
} // namespace qm
