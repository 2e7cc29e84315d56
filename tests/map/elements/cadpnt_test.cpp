#include "map/elements/pnt.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/map/elements/pointfonts.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace qm {
namespace {

// Survey points with text types 4 (numbers, colour 1004) and 5 (heights, colour 1005),
// characters 2 wide and 4 high, and sign type 1 as their symbol.
class SurveyPoint : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        for (int t : {4, 5}) {
            ttexttype& type = Nom().TextTypes[t];
            type.ScaledCharWidth = 2;
            type.ScaledHeight = 4;
            type.Slant = float(std::numbers::pi / 2);
            type.FontNo = 1;
            type.StyleColor = 1000u + t;
        }
        tuztype& mark = Nom().UzTypes[1];
        mark.Kind = '!';
        mark.FontNo = 1;
        mark.ScaledSize = 6;
        mark.Color = 0x0101;
    }

    static std::unique_ptr<tpnt> Point(int kind, double x, double y, std::string number = "0", float height = 0) {
        auto p = std::make_unique<tpnt>(static_cast<uint8_t>(kind));
        p->X = x;
        p->Y = y;
        p->Number = std::move(number);
        p->Height = height;
        return p;
    }

    struct tstroke {
        uint32_t colour;
        int x, y; // device end point
    };
    // The LineTo end points of the recording with the pen colour they were drawn in.
    std::vector<tstroke> Strokes() {
        std::vector<tstroke> out;
        uint32_t colour = 0;
        for (const std::string& c : Take()) {
            std::istringstream in(c);
            std::string op;
            in >> op;
            if (op == "PenColor") in >> colour;
            if (op == "LineTo") {
                tstroke s{colour, 0, 0};
                in >> s.x >> s.y;
                out.push_back(s);
            }
        }
        return out;
    }
    static std::vector<tstroke> In(const std::vector<tstroke>& all, uint32_t colour) {
        std::vector<tstroke> out;
        for (const tstroke& s : all)
            if (s.colour == colour) out.push_back(s);
        return out;
    }
};

TEST_F(SurveyPoint, TreeOrderUsesAToleranceOfOneCentimetre) {
    struct row {
        double dx, dy;
        float height;
        const char* number;
        int expected; // ComparePnt(a, b) with a at (100, 100), height 5, number "7"
    };
    for (const row& c :
         {row{0.005, 0.005, 5, "7", 0}, row{0.02, 0, 5, "7", -1}, row{-0.02, 0, 5, "7", 1}, row{0, 0.02, 5, "7", -1},
          row{0, 0, 6, "7", -1}, row{0, 0, 4, "7", 1}, row{0, 0, 5, "8", -1}}) {
        auto a = Point(6, 100, 100, "7", 5);
        auto b = Point(6, 100 + c.dx, 100 + c.dy, c.number, c.height);
        EXPECT_EQ(ComparePnt(*a, *b), c.expected) << c.dx << " " << c.dy << " " << c.height << " " << c.number;
        EXPECT_EQ(ComparePnt(*b, *a), -c.expected);
    }
    // Equal in the tree, yet different for Equals, which allows only a millimetre.
    auto a = Point(6, 100, 100, "7", 5);
    auto b = Point(6, 100.005, 100, "7", 5);
    auto c = Point(6, 100.0005, 100, "7", 5);
    EXPECT_EQ(ComparePnt(*a, *b), 0);
    EXPECT_FALSE(a->Equals(*b));
    EXPECT_TRUE(a->Equals(*c));
}

TEST_F(SurveyPoint, APointIsFiledAgainAroundEveryMoveAndHeightChange) {
    tpnttree tree;
    auto p1 = Point(6, 0, 0, "1");
    auto p2 = Point(6, 10, 0, "2");
    ASSERT_TRUE(tree.Add(p1.get()));
    ASSERT_TRUE(tree.Add(p2.get()));
    p1->MoveTo(20, 0);
    // The old place is free and the point is found at its new one.
    auto p3 = Point(6, 0, 0, "1");
    EXPECT_TRUE(tree.Add(p3.get()));
    tbaseobject* found = nullptr;
    auto probe = Point(6, 20, 0, "1");
    ASSERT_TRUE(tree.Search(probe.get(), found));
    EXPECT_EQ(found, p1.get());
    std::vector<std::string> order;
    std::function<void(const tptrnode*)> walk = [&](const tptrnode* n) {
        if (!n) return;
        walk(n->left);
        order.push_back(static_cast<tpnt*>(n->item)->Number + "@" +
                        std::to_string(int(static_cast<tpnt*>(n->item)->X)));
        walk(n->right);
    };
    walk(tree.Root());
    EXPECT_EQ(order, (std::vector<std::string>{"1@0", "2@10", "1@20"}));
    // A new height files it again too; moving onto a filed point leaves the tree.
    p2->SetHeight(3);
    probe = Point(6, 10, 0, "2", 3);
    EXPECT_TRUE(tree.Search(probe.get(), found) && found == p2.get());
    auto p4 = Point(6, 50, 0, "1");
    ASSERT_TRUE(tree.Add(p4.get()));
    p4->SetPos(20, 0);
    EXPECT_EQ(p4->Tree, nullptr);
    EXPECT_EQ(p1->Tree, &tree);
    EXPECT_TRUE(tree.Search(probe.get(), found) && found == p2.get());
    // A destroyed point leaves its tree.
    p3.reset();
    probe = Point(6, 0, 0, "1");
    EXPECT_FALSE(tree.Search(probe.get(), found));
}

TEST_F(SurveyPoint, APointTakenOutOfAClusterLeavesNoTraceInTheTree) {
    // Within the centimetre the numbers decide, farther apart the x: a is after c by number,
    // b after a by x, yet b before c by number. After a leaves, c stands above b, and the
    // ordered search for b goes the wrong way.
    tpnttree tree;
    auto a = Point(6, 0.006, 0, "8");
    auto b = Point(6, 0.018, 0, "0");
    auto c = Point(6, 0.012, 0, "6");
    for (tpnt* p : {a.get(), b.get(), c.get()})
        ASSERT_TRUE(tree.Add(p));
    auto filed = [&] {
        std::vector<tpnt*> out;
        std::function<void(const tptrnode*)> walk = [&](const tptrnode* n) {
            if (!n) return;
            walk(n->left);
            out.push_back(static_cast<tpnt*>(n->item));
            walk(n->right);
        };
        walk(tree.Root());
        return out;
    };
    a.reset();
    EXPECT_EQ(filed(), (std::vector<tpnt*>{c.get(), b.get()}));
    // Destroying b must take it out: the tree may not keep a freed point.
    b.reset();
    EXPECT_EQ(filed(), std::vector<tpnt*>{c.get()});
    EXPECT_EQ(c->Tree, &tree);
}

TEST_F(SurveyPoint, AnglesCountInHundredthsOfAHalfTurn) {
    auto p = Point(6, 0, 0);
    p->SetAngle(float(std::numbers::pi));
    EXPECT_EQ(p->LabelAngle, 100);
    // Directions below 0 or beyond a full turn (a label turned downwards gives -pi/2) are
    // kept as the same direction within one turn; no direction at all is none.
    const float pi = float(std::numbers::pi);
    for (auto [angle, stored] : {std::pair{-pi / 2, 150}, std::pair{3 * pi, 100}, std::pair{-2 * pi, 0},
                                 std::pair{2.5f * pi, 50}, std::pair{std::nanf(""), 0}}) {
        p->SetAngle(angle);
        EXPECT_EQ(p->LabelAngle, stored) << angle;
    }
    p->LabelAngle = 50;
    float angle = 0;
    p->GetAngle(angle);
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-6);
    std::string name;
    p->Number = "17";
    p->GetName(name);
    EXPECT_EQ(name, W1251("опорна точка № 17"));
}

TEST_F(SurveyPoint, EveryKindHasASymbolAndLabelsByDefault) {
    for (int k = 0; k < PntTypeCount; ++k) {
        const tpnttype& kind = Nom().PntTypes[k];
        EXPECT_NE(kind.SymbolUzType, 0) << k;
        EXPECT_NE(kind.NumberTextType, 0) << k;
        EXPECT_EQ(kind.Levels, 0xFFFF) << k;
    }
    auto p = Point(6, 500, 500, "17");
    p->DrawColor(stop, *canvas, PntScreenColours);
    const auto strokes = Strokes();
    EXPECT_FALSE(In(strokes, 0x0101).empty()) << "symbol";
    EXPECT_EQ(In(strokes, 1004).size(), 2u) << "number 17";
}

TEST_F(SurveyPoint, AClassFollowsTheNumberAsASmallLoweredRomanNumeral) {
    // Above 1:1000, heights not labelled: "12" centred to the right, then "III".
    Nom().ShowPntHeights = false;
    auto p = Point(45, 500, 500, "12");
    p->Class = 3;
    p->DrawColor(stop, *canvas, PntScreenColours);
    const auto number = In(Strokes(), 1004);
    ASSERT_EQ(number.size(), 5u);
    // The number's strokes stand 4 units high (device y 500 - 2 .. 500 + 2 around the
    // point's line); the numeral's are lower and shorter.
    EXPECT_GT(number[0].x, 500);
    EXPECT_LT(number[1].x, number[2].x);
    EXPECT_GT(number[2].y, number[0].y);
}

TEST_F(SurveyPoint, AtLargeScalesTheNumberStandsOverTheRoundedHeight) {
    SetNomenclatureScale(500);
    for (int t : {4, 5}) {
        Nom().TextTypes[t].ScaledCharWidth = 2;
        Nom().TextTypes[t].ScaledHeight = 4;
    }
    Nom().PntTypes[6].Color = 0x77;
    // Five device units to the world unit: the bar at device y 500.
    trealcanvas fine(&device, {0, 0, 1000, 1000}, {400, 400, 600, 600});
    auto p = Point(6, 500, 500, "17", 123.456f);
    p->DrawColor(stop, fine, PntScreenColours);
    const auto strokes = Strokes();
    const auto number = In(strokes, 1004), height = In(strokes, 1005), bar = In(strokes, 0x77);
    EXPECT_EQ(number.size(), 2u) << "17";
    EXPECT_EQ(height.size(), 6u) << "124.00";
    ASSERT_EQ(bar.size(), 1u);
    for (const tstroke& s : number)
        EXPECT_LT(s.y, bar[0].y) << "the number stands over the bar";
    for (const tstroke& s : height)
        EXPECT_GT(s.y, bar[0].y) << "the height stands under it";
}

TEST_F(SurveyPoint, APointOutsideTheViewDrawsNothingAndBoundsCoverItsLabels) {
    auto outside = Point(6, 1000.5, 500, "17");
    outside->DrawColor(stop, *canvas, PntScreenColours);
    EXPECT_TRUE(Take().empty());
    auto p = Point(6, 500, 500, "17");
    p->CalcBounds();
    EXPECT_LE(p->Bounds.Left, 497);
    EXPECT_GE(p->Bounds.Right, 504) << "the number to the right of the symbol";
    // Another layer, or no shared level, draws nothing either.
    p->Layer = 3;
    p->DrawColor(stop, *canvas, PntScreenColours);
    p->Layer = Nom().CurrentLayer;
    p->Levels = 0;
    p->DrawColor(stop, *canvas, PntScreenColours);
    EXPECT_TRUE(Take().empty());
}

} // namespace
} // namespace qm
