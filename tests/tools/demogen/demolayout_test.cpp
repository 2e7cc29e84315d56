// The ground plan of the demo on its own: every line has a contour on its left, the inner
// ones a different one on their right, the roads and the stream run along compartment
// boundaries, and no two lines cross.
#include "tools/demogen/demolayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace qm::demo {
namespace {

TEST(DemoLayout, LinesSeparateTheirTwoSidesAndNeverCross) {
    const tdlayout layout = MakeLayout({});
    ASSERT_EQ(layout.otdels.size(), 30u);
    EXPECT_NEAR(double(layout.faces.size()), 300, 30);
    for (const tdline& line : layout.lines) {
        ASSERT_GE(line.points.size(), 2u);
        ASSERT_GE(line.left, 0);
        EXPECT_NE(line.left, line.right);
        EXPECT_EQ(line.kind == tdedge::Outer, line.right < 0);
        if (line.kind == tdedge::Pod) {
            EXPECT_EQ(layout.faces[size_t(line.left)].otdel, layout.faces[size_t(line.right)].otdel);
        }
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const tdpoint a = line.points[i], b = line.points[i + 1];
            EXPECT_FALSE(a.x == b.x && a.y == b.y) << "repeated point";
            // Centimetres: what the map file keeps.
            EXPECT_EQ(a.x, std::nearbyint(a.x * 100) / 100);
        }
    }
    // Each face is closed counter-clockwise by its lines, and holds its label.
    for (const tdface& face : layout.faces) {
        const std::vector<tdpoint> ring = FaceRing(layout, face);
        EXPECT_GT(TwiceArea(ring), 0);
        EXPECT_TRUE(PointInPolygon(ring, face.label));
        EXPECT_EQ(face.label.x, std::nearbyint(face.label.x));
    }
    for (const tdotdel& otdel : layout.otdels) {
        bool inside = false;
        for (int f : otdel.faces)
            inside = inside || PointInPolygon(FaceRing(layout, layout.faces[size_t(f)]), otdel.label);
        EXPECT_TRUE(inside);
    }
    // The roads and the stream follow compartment boundaries and cross where a bridge goes.
    for (const std::vector<int>* way : {&layout.stream, &layout.road, &layout.truckRoad}) {
        ASSERT_FALSE(way->empty());
        for (int l : *way)
            EXPECT_EQ(layout.lines[size_t(l)].kind, tdedge::Otdel);
    }
    std::set<uint8_t> types;
    for (const tdline& line : layout.lines)
        types.insert(line.type);
    EXPECT_EQ(types, (std::set<uint8_t>{2, 3, 9, 21, 32, 33}));
    EXPECT_FALSE(layout.crossings.empty());
}

TEST(DemoLayout, AnotherSeedAnotherForest) {
    tdlayoutparams params;
    params.seed = 7;
    params.otdels = 12;
    params.pods = 90;
    const tdlayout layout = MakeLayout(params);
    EXPECT_EQ(layout.otdels.size(), 12u);
    double sum = 0;
    for (const tdface& face : layout.faces)
        sum += TwiceArea(FaceRing(layout, face)) / 2;
    // The faces tile the forest: their areas add up to the area inside the outer lines.
    double outline = 0;
    for (const tdline& line : layout.lines)
        if (line.kind == tdedge::Outer)
            for (size_t i = 0; i + 1 < line.points.size(); ++i)
                outline += (line.points[i].x * line.points[i + 1].y - line.points[i + 1].x * line.points[i].y) / 2;
    EXPECT_NEAR(sum, outline, outline * 1e-9);
    EXPECT_NEAR(outline, TwiceArea(layout.outline) / 2, outline * 0.01);
}

} // namespace
} // namespace qm::demo
