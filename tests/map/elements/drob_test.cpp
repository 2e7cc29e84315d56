/*
 * Checks a fraction drawn as numerator, bar and denominator around one point, by comparing the
 * calls recorded by a canvas. The same sizes then drive the bounds and the hit test. World y grows
 * upwards and device y downwards, so a numerator above the point has the smaller device y. Take
 * hands over the calls recorded since the last Take.
 */
#include "map/elements/drob.h"

#include "core/codepage.h"
#include "map/elements/text.h"
#include "tests/map/elements/pointfonts.h"

#include <algorithm>
#include <numbers>

namespace qm {
namespace {

using pointtest::ExpectRect;

// Fraction type 2: numerators in text type 5 (10 wide, 20 high), denominators in text type
// 6 (8 wide, 16 high), a bar 2 units thick.
class DrobElement : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        // The two text types differ in width, height and plotter colour, so a part drawn with the
        // other part's type shows up in the expected numbers.
        TextType(5, 10, 20, 0x000100);
        TextType(6, 8, 16, 0x000200);
        tdrobtype& d = Nom().DrobTypes[2];
        d.NumTextType = 5;
        d.DenTextType = 6;
        d.ScaledWidth = 2;
        d.Color = 0x112233;
        d.PlotColor = 0x445566;
    }

    static void TextType(int n, float width, float height, uint32_t plot) {
        ttexttype& t = Nom().TextTypes[size_t(n)];
        t.ScaledCharWidth = width;
        t.ScaledHeight = height;
        t.Slant = float(std::numbers::pi / 2);
        t.FontNo = 1;
        t.ScaledWidth = 1;
        t.PlotColor = plot;
    }

    static tdrob Fraction(std::string numerator, std::string denominator) {
        tdrob f(2);
        f.Numerator = std::move(numerator);
        f.Denominator = std::move(denominator);
        // The position is set after the texts because SetPos refreshes the bounds, which depend on
        // both of them.
        f.SetPos(500, 500);
        return f;
    }
};

TEST_F(DrobElement, DrawsNumeratorBarAndDenominator) {
    tdrob f = Fraction("AB", "WWW");
    f.Draw(stop, *canvas);
    // The numerator's bottom is centred 5 above the point, the bar follows the wider
    // denominator, whose top is centred 4 below the point.
    const std::vector<std::string> expected = {"LineTo 491 475", "LineTo 501 475", "LineTo 523 500",
                                               "LineTo 477 504", "LineTo 493 504", "LineTo 509 504"};
    EXPECT_EQ(Take("LineTo"), expected);

    // With no denominator the bar goes too, yet the numerator keeps its place above the point.
    tdrob alone = Fraction("AB", "");
    alone.DrawColor(stop, *canvas, 7);
    EXPECT_EQ(Take("LineTo"), (std::vector<std::string>{"LineTo 491 475", "LineTo 501 475"}));

    tdrob wide = Fraction("WWWW", "A"); // the bar follows the wider numerator
    wide.Draw(stop, *canvas);
    const std::vector<std::string> calls = Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MoveTo 461 500"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 539 500"), calls.end());

    stop = true;
    f.Draw(stop, *canvas);
    f.DrawColor(stop, *canvas, 7);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DrobElement, ColoursOnScreenAndPlotter) {
    tdrob f = Fraction("A", "A");
    f.Draw(stop, *canvas);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>(4, "PenColor " + std::to_string(0x112233)));
    f.DrawHighlight(stop, *canvas);
    EXPECT_EQ(Take("PenColor"), std::vector<std::string>(4, "PenColor 255"));
    canvas->Plotter = true; // texts in their types' pens, the bar in the fraction's
    f.Draw(stop, *canvas);
    // The fraction's screen colour is still set first. Then come 256, the 0x000100 of text type 5,
    // the bar's own plotter colour, and 512, the 0x000200 of type 6.
    const std::vector<std::string> plotted = {"PenColor " + std::to_string(0x112233), "PenColor 256",
                                              "PenColor " + std::to_string(0x445566), "PenColor 512"};
    EXPECT_EQ(Take("PenColor"), plotted);
}

TEST_F(DrobElement, SizeBoundsAndHitTest) {
    tdrob f = Fraction("AB", "WWW");
    // The wider part sets the width: AB needs 20 - 10/3 = 16.7, WWW 24 - 8/3 = 21.3. Upwards it is
    // the gap of 5 plus the height of 20, downwards 4 plus 16.
    const tdrobsize size = DrobSize(f); // character counts, less a third of a character
    EXPECT_NEAR(size.w, 3 * 8 - 8 / 3.0, 1e-4);
    EXPECT_FLOAT_EQ(size.n, 25);
    EXPECT_FLOAT_EQ(size.d, 20);
    ExpectRect(f.Bounds, 500 - size.w / 2, 480, 500 + size.w / 2, 525);
    f.SetPos(100, 200); // the bounds follow at once
    ExpectRect(f.Bounds, 100 - size.w / 2, 180, 100 + size.w / 2, 225);
    f.SetPos(500, 500);

    struct tcase {
        float x, y;
        bool hit;
    };
    // Half the width is about 10.67, so x 510.6 hits and 511 misses. The top edge at 525 still
    // counts as inside.
    const tcase cases[] = {{500, 500, true},  {510.6f, 524.9f, true}, {500, 525, true},
                           {511, 500, false}, {500, 479, false},      {500, 526, false}};
    for (const tcase& c : cases)
        EXPECT_EQ(DrobHitTest(f, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(DrobElement, NumeratorAloneIsCentredBelowThePoint) {
    tdrob f = Fraction("AB", "WWW");
    // Text type 0 stands for the fraction's own numerator type, any other number replaces it. The
    // strokes end at the top of the characters: centre 502 less 10 gives 492, and with type 6, 16
    // high, 502 less 8 gives 494.
    DrawDrobNumerator(stop, *canvas, f, 0, 7); // text type 5, centred 2 below the point
    EXPECT_EQ(Take("LineTo"), (std::vector<std::string>{"LineTo 491 492", "LineTo 501 492"}));
    DrawDrobNumerator(stop, *canvas, f, 6, 7);
    EXPECT_EQ(Take("LineTo"), (std::vector<std::string>{"LineTo 493 494", "LineTo 501 494"}));
}

TEST_F(DrobElement, NameMakingAndAngles) {
    tdrob* f = nullptr;
    NewDrob(f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Type, 1);
    EXPECT_TRUE(f->Numerator.empty() && f->Denominator.empty());
    std::string name;
    f->GetName(name);
    EXPECT_EQ(name, W1251("дроб"));
    EXPECT_FALSE(f->CanRotate());
    EXPECT_TRUE(f->CanMove() && f->CanDelete());
    // GetAngle must leave the caller's variable alone, so it starts at a value that SetAngle was
    // not given.
    float angle = 3;
    f->SetAngle(1);
    f->GetAngle(angle);
    EXPECT_EQ(angle, 3);
    DisposeDrob(f);
    EXPECT_EQ(f, nullptr);

    tdrob beyond(200); // a type beyond the table draws as type 0
    beyond.Numerator = "A";
    beyond.Draw(stop, *canvas);
}

} // namespace
} // namespace qm
