#include "map/elements/uz.h"

#include "tests/map/elements/pointfonts.h"

#include <cmath>
#include <numbers>

namespace qm {
namespace {

using pointtest::ExpectRect;

// Sign type 7: the diagonal of symbol font 1, 100 units across; type 8 has no symbol.
class UzElement : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        tuztype& t = Nom().UzTypes[7];
        t.Kind = '!';
        t.FontNo = 1;
        t.ScaledSize = 100;
        t.ScaledWidth = 2;
        t.Color = 0x112233;
        t.PlotColor = 0x445566;
        Nom().UzTypes[8].Kind = ' ';
    }
};

TEST_F(UzElement, NearlyUprightSignsTakeTheUprightGlyph) {
    struct tcase {
        float angle;
        const char* end; // where the diagonal from the lower left ends
    };
    const tcase cases[] = {
        {0, "LineTo 550 450"},     {0.04f, "LineTo 550 450"},  {-0.05f, "LineTo 550 450"},
        {0.06f, "LineTo 547 447"}, {-0.06f, "LineTo 553 453"}, {float(std::numbers::pi / 2), "LineTo 450 450"},
    };
    for (const tcase& c : cases) {
        tuz sign(7);
        sign.SetPos(500, 500);
        sign.SetAngle(c.angle);
        sign.Draw(stop, *canvas);
        EXPECT_EQ(Take("LineTo"), std::vector<std::string>{c.end}) << "angle " << c.angle;
    }
}

TEST_F(UzElement, DrawsInTheColourOfItsState) {
    tuz sign(7);
    sign.SetPos(500, 500);
    sign.Draw(stop, *canvas);
    EXPECT_EQ(Take("Pen"), (std::vector<std::string>{"PenColor 1122867", "PenWidth 2", "PenColor 1122867"}));
    sign.DrawHighlight(stop, *canvas);
    EXPECT_EQ(Take("PenColor").front(), "PenColor " + std::to_string(Nom().RedColor));
    sign.DrawPen(*canvas);
    EXPECT_EQ(Take("PenColor").front(), "PenColor " + std::to_string(0x445566));
    sign.Select();
    sign.Draw(stop, *canvas);
    EXPECT_EQ(Take("PenColor").front(), "PenColor " + std::to_string(Nom().IndicatedColor));

    stop = true; // a stopped drawing draws nothing, the highlight draws anyway
    sign.Draw(stop, *canvas);
    sign.DrawColor(stop, *canvas, 5);
    EXPECT_TRUE(Take().empty());
    sign.DrawHighlight(stop, *canvas);
    EXPECT_FALSE(Take().empty());
    stop = false;

    sign.SetPos(1500, 500); // outside the world rectangle
    sign.Draw(stop, *canvas);
    tuz blank(8), none(1510), beyond(2000);
    for (tuz* s : {&blank, &none, &beyond}) {
        s->SetPos(500, 500);
        s->Draw(stop, *canvas);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(UzElement, IsMadeAndMeasuredFromItsType) {
    Nom().CurrentLayer = 3;
    tuz* sign = nullptr;
    NewUzAt(sign, 7, 200, 300, 90);
    ASSERT_NE(sign, nullptr);
    EXPECT_FLOAT_EQ(sign->Angle, float(std::numbers::pi / 2));
    EXPECT_EQ(sign->Layer, 3);
    EXPECT_FLOAT_EQ(sign->Scale, 1);
    EXPECT_EQ(sign->Type, 7);
    ExpectRect(sign->Bounds, -50, -50, 50, 50); // computed at creation, at the origin
    sign->CalcBounds();
    ExpectRect(sign->Bounds, 150, 250, 250, 350); // the unrotated symbol at its position
    float x = 0, y = 0, angle = 0;
    sign->GetPos(x, y);
    sign->GetAngle(angle);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 300);
    EXPECT_FLOAT_EQ(angle, float(std::numbers::pi / 2));
    EXPECT_TRUE(sign->CanDelete() && sign->CanRotate() && sign->CanMove());
    delete sign;

    tuz blank(8);
    blank.Bounds = {1, 2, 3, 4};
    blank.SetPos(100, 100);
    blank.CalcBounds(); // no symbol: the bounds stay
    ExpectRect(blank.Bounds, 1, 2, 3, 4);
}

TEST_F(UzElement, TreesOrderSignsByPosition) {
    tuz a(7), b(7), c(7), d(7);
    a.SetPos(1, 5);
    b.SetPos(1, 6);
    c.SetPos(2, 0);
    d.SetPos(1, 5);
    EXPECT_EQ(CompareUzPos(a, a), 0);
    EXPECT_EQ(CompareUzPos(a, d), 0); // another sign at the same place
    EXPECT_EQ(CompareUzPos(a, b), -1);
    EXPECT_EQ(CompareUzPos(b, a), 1);
    EXPECT_EQ(CompareUzPos(b, c), -1);
    EXPECT_EQ(CompareUzPos(c, a), 1);
}

// Signs every 100 units from x = -2000 to 2900; the view is 0..1000.
class UzTree : public UzElement {
protected:
    void SetUp() override {
        UzElement::SetUp();
        tree = new tuztree;
        for (int i = 0; i < 50; ++i) {
            signs.push_back(std::make_unique<tuz>(7));
            signs.back()->SetPos(float(-2000 + 100 * i), 500);
            EXPECT_TRUE(tree->Add(signs.back().get()));
        }
        canvas->SetClipToView();
        canvas->InterHook = [this](trealcanvas& c) {
            ++visited;
            if (visited == interruptAt) c.SetInter(true);
        };
    }
    void TearDown() override {
        DisposeUzTree(tree);
        signs.clear();
        UzElement::TearDown();
    }

    std::vector<std::unique_ptr<tuz>> signs;
    tuztree* tree = nullptr;
    int visited = 0;
    int interruptAt = -1;
};

TEST_F(UzTree, DrawingSkipsSubtreesOutsideTheView) {
    DrawUzTree(tree, stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 11u); // x = 0, 100, ..., 1000
    EXPECT_LT(visited, 30);                // far fewer than the 50 signs

    visited = 0;
    DrawUzTreeColor(tree, stop, *canvas, 77);
    EXPECT_EQ(Take("PenColor 77").size(), 22u); // set by the sign and by the glyph
    DrawUzTreePen(tree, *canvas);
    EXPECT_EQ(Take("PenColor " + std::to_string(0x445566)).size(), 22u);

    stop = true;
    DrawUzTree(tree, stop, *canvas);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UzTree, AnInterruptStopsTheWalk) {
    interruptAt = 3;
    DrawUzTree(tree, stop, *canvas);
    EXPECT_LE(Take("LineTo").size(), 2u);
    EXPECT_EQ(visited, 3);
}

// A position that is not a number (a reader that let one through, a failed conversion)
// sorts after every number: such a sign is filed once and found again, one at the same
// place is refused, the others keep their order and are drawn, and every sign leaves the
// tree when it is destroyed, so that freeing the tree touches none of them (under the
// address sanitizer a lost node showed as a write into a freed sign).
TEST_F(UzTree, PositionsThatAreNoNumbersKeepTheTreeSound) {
    const float nan = std::nanf("");
    tuz a(7), b(7), c(7);
    a.SetPos(nan, 500);
    b.SetPos(nan, 500);
    c.SetPos(500, nan);
    EXPECT_EQ(CompareUzPos(a, *signs[0]), 1);
    EXPECT_EQ(CompareUzPos(*signs[0], a), -1);
    EXPECT_EQ(CompareUzPos(a, b), 0);
    EXPECT_EQ(CompareUzPos(c, *signs[25]), 1);
    EXPECT_TRUE(tree->Add(&a));
    EXPECT_FALSE(tree->Add(&b)); // the same place
    EXPECT_TRUE(tree->Add(&c));
    tree->Remove(&b); // not filed: nothing
    EXPECT_EQ(a.Tree, tree);
    canvas->InterHook = nullptr;
    DrawUzTree(tree, stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 11u);
    // Every sign taken out and destroyed one by one, the odd place among them.
    a.SetPos(-5000, 1);
    EXPECT_EQ(a.Tree, tree);
    for (auto& sign : signs)
        sign.reset();
    tree->Remove(&c);
    EXPECT_EQ(c.Tree, nullptr);
    ASSERT_NE(tree->Root(), nullptr);
    EXPECT_EQ(tree->Root()->item, &a);
    EXPECT_EQ(tree->Root()->left, nullptr);
    EXPECT_EQ(tree->Root()->right, nullptr);
}

TEST_F(UzTree, MovedSignsAreFiledAgain) {
    canvas->InterHook = nullptr;
    tuz* moved = signs[0].get(); // from x = -2000 into the view
    moved->SetPos(550, 100);
    EXPECT_EQ(moved->Tree, tree);
    DrawUzTree(tree, stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 12u);

    tuz* other = signs[1].get(); // onto the place of another sign: it leaves the tree
    other->SetPos(550, 100);
    EXPECT_EQ(other->Tree, nullptr);
    EXPECT_FALSE(tree->Add(other));
    other->SetPos(560, 100); // moving it on does not file it again
    EXPECT_TRUE(tree->Add(other));

    signs[25].reset(); // the sign at x = 500 leaves the tree when it is destroyed
    DrawUzTree(tree, stop, *canvas);
    EXPECT_EQ(Take("LineTo").size(), 12u);

    tuztree* none = nullptr;
    DisposeUzTree(none);
    DrawUzTree(none, stop, *canvas);
    DisposeUzTree(tree); // the signs stay and forget the tree
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(moved->Tree, nullptr);
    moved->SetPos(1, 1);
    EXPECT_EQ(moved->X, 1);
}

} // namespace
} // namespace qm
