/*
 * Checks the base behaviour of map objects through a small drawable subclass, together with the
 * scale indexes that decide when an object is visible. A scale denominator is turned into an
 * index, a range holds a first and last index, and an object is shown while the engine's current
 * index lies inside its range. New objects take their range from the shared engine, so these tests
 * call ResetEngine before creating any.
 */
#include "core/mapobject.h"

#include "callcanvas.h"
#include "core/engine.h"
#include "core/scalerange.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace {

class tdot : public tmapobject {
public:
    // Stays 0 until a draw call gets through, so a test can tell which colour arrived last.
    uint32_t lastColour = 0;
    void Draw(bool& stop, trealcanvas& canvas) override { DrawColor(stop, canvas, 1); }
    void DrawColor(bool& stop, trealcanvas&, uint32_t colour) override {
        if (!stop) lastColour = colour;
    }
    // Does nothing, so the Bounds a test sets by hand are not recalculated.
    void CalcBounds() override {}
};

} // namespace

TEST(MapObject, ScaleIndexFindsTheFirstScaleNotBelow) {
    // An exact scale gives its own index and anything above it the next one: 10000 gives 9, 10001
    // gives 10. Values past the last scale all give 20.
    const std::pair<float, int> cases[] = {{0, 0},    {1, 0},        {10000, 9},    {10001, 10},
                                           {7500, 9}, {2000000, 19}, {3000000, 20}, {1e30f, 20}};
    for (auto [denominator, index] : cases)
        EXPECT_EQ(ScaleIndex(denominator), index) << denominator;
    // Both ends of a range belong to it.
    EXPECT_TRUE(InScaleRange({0, 20}, 20));
    EXPECT_FALSE(InScaleRange({3, 9}, 2));
    EXPECT_TRUE(InScaleRange({0, 9}, 9));
    EXPECT_FALSE(InScaleRange({0, 9}, 10));
    tscalerange r;
    SetScaleRange(r, 500, 25000);
    EXPECT_EQ(r, (tscalerange{3, 10}));
}

TEST(MapObject, DefaultScaleRangesComeFromTheirLargestScales) {
    ResetEngine();
    const auto initial = Engine().DefaultScaleRanges;
    // Spoils one entry, so the comparison fails unless the call below really rebuilds the table.
    Engine().DefaultScaleRanges[3] = {5, 5};
    InitDefaultScaleRanges();
    EXPECT_EQ(Engine().DefaultScaleRanges, initial);
    EXPECT_EQ(Engine().DefaultScaleRanges[vkOtdelNumbers], (tscalerange{0, 16}));
    EXPECT_EQ(Engine().DefaultScaleRanges[vkFundBoundaries], (tscalerange{0, 13}));
}

TEST(MapObject, StoreWritesBoundsAndRangeAndLoadReadsThemBack) {
    ResetEngine();
    tdot dot;
    EXPECT_EQ(dot.ScaleRange, (tscalerange{0, 20}));
    EXPECT_EQ(dot.Selected, 0);
    dot.Bounds = {1, 2, 3, 4};
    dot.ScaleRange = {0, 9};
    std::string stream;
    dot.Store(stream);
    // Four little-endian floats and two range bytes, 16 + 2 = 18. The length is passed because the
    // text contains zero bytes and would otherwise end at the first.
    const std::string expected("\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\x40\x00\x09", 18);
    EXPECT_EQ(stream, expected);

    tdot back;
    size_t pos = 0;
    ASSERT_TRUE(back.Load(stream, pos));
    EXPECT_EQ(pos, 18u);
    EXPECT_TRUE(back.Bounds.Equals(dot.Bounds));
    EXPECT_EQ(back.ScaleRange, dot.ScaleRange);
    pos = 1;
    EXPECT_FALSE(back.Load(stream, pos)); // 17 bytes left
    // A failed load leaves the position where it was.
    EXPECT_EQ(pos, 1u);
}

TEST(MapObject, EqualsAssignAndTheDefaultSlots) {
    ResetEngine();
    // Must be set before the objects are made, since they copy the range when constructed.
    Engine().NewObjectScaleRange = {2, 12};
    tdot a, b;
    EXPECT_EQ(a.ScaleRange, (tscalerange{2, 12}));
    a.Bounds = {0, 0, 5, 5};
    EXPECT_TRUE(a.Equals(b)); // bounds do not count at this level
    a.Select();
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.Bounds.Equals(a.Bounds));

    float x = 7, y = 8, angle = 9;
    a.SetPos(1, 1);
    a.GetPos(x, y);
    a.GetAngle(angle);
    // The base class has no position or angle of its own: the getters leave the caller's values
    // alone, so x is still 7 after SetPos(1, 1).
    EXPECT_EQ(x, 7);
    EXPECT_EQ(angle, 9);
    EXPECT_TRUE(a.CanDelete() && a.CanMove() && a.CanRotate());
    std::string name = "x";
    a.GetName(name);
    EXPECT_TRUE(name.empty());

    qm::testing::tcallcanvas canvas;
    bool stop = false;
    a.DrawHighlight(stop, canvas);
    // Highlighting reaches the subclass through DrawColor with colour 255, not through Draw, which
    // would have left 1.
    EXPECT_EQ(a.lastColour, 255u);

    // The range is {2, 12}: index 13 is just outside and 12 is the last one inside.
    Engine().CurrentScaleIndex = 13;
    EXPECT_FALSE(a.VisibleAtCurrentScale());
    Engine().CurrentScaleIndex = 12;
    EXPECT_TRUE(a.VisibleAtCurrentScale());
}
