#include "tests/map/cadastre/cadfixture.h"

#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "map/elements/contourgeom.h"

#include <cmath>
#include <random>

namespace qm::test {
namespace {

using CadTransform = CadWorld;

// A record that mirrors eastings and moves northings by the given distance.
tcoordtrans MirrorRecord(long double northShift) {
    tcoordtrans record;
    record.Init(CoordSystem(0), CoordSystem(1));
    record.kind = tcoordtrans::KindPolynomial;
    record.forwardEasting[2] = -1;
    record.X0 = northShift;
    return record;
}

TEST_F(CadTransform, EveryCoordinateMovesAndTheSurveyPointsAreFiledAnew) {
    Build(false);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::vector<tpnt*> all{point1, point2};
    for (int i = 0; i < 100; ++i)
        all.push_back(AddPoint(6, coordinate(random), coordinate(random), std::to_string(i + 10), 0));
    const float labelX = parcel1->LabelX;

    doc->TransformCoords(MirrorRecord(0), false, 0, 0);
    EXPECT_DOUBLE_EQ(point1->X, -100);
    EXPECT_DOUBLE_EQ(point1->Y, 100);
    EXPECT_FLOAT_EQ(parcel1->LabelX, -labelX);
    EXPECT_FLOAT_EQ(sign->X, -700);
    EXPECT_FLOAT_EQ(text->X, -600);
    EXPECT_EQ(shared->FirstPoint().x, -300);
    EXPECT_EQ(doc->BoundsValid, 0);
    EXPECT_FLOAT_EQ(doc->Bounds.Left, -1000);
    EXPECT_FLOAT_EQ(doc->Bounds.Right, 0);
    // The trees follow the new order of x: the nearest point agrees with a full scan.
    for (int q = 0; q < 30; ++q) {
        const float x = float(-coordinate(random)), y = float(coordinate(random));
        double best = 1e30;
        for (tpnt* p : all)
            best = std::min(best, std::hypot(p->X - x, p->Y - y));
        tpnt* found = nullptr;
        float distance = 0;
        ASSERT_TRUE(doc->NearestPoint(found, distance, x, y));
        EXPECT_NEAR(distance, best, 1e-3) << x << " " << y;
    }
}

TEST_F(CadTransform, ARoundedOriginMovesByWhole100Kilometres) {
    Build(false);
    // The record moves northings by 250 km: the reference point moves by 200 km (2.5 rounds
    // to the even 2), the stored northings by the remaining 50 km.
    doc->TransformCoords(MirrorRecord(250000), true, 0, 0);
    EXPECT_DOUBLE_EQ(doc->OriginY, 200000);
    EXPECT_DOUBLE_EQ(doc->OriginX, 0);
    EXPECT_DOUBLE_EQ(point2->Y, 50300);
    // The same system on both sides changes nothing.
    EXPECT_TRUE(doc->ChangeCoordSystem(3, 3, true, 0, 0));
    EXPECT_DOUBLE_EQ(point2->Y, 50300);
    // A pair without any conversion (1930 zone 8 to the Sofia system) is refused and the
    // map stays as it was, so that it is never given the new system's number unconverted;
    // so are numbers outside the table.
    for (auto [from, to] : {std::pair{6, 10}, std::pair{3, 11}, std::pair{-2, 3}}) {
        EXPECT_FALSE(doc->ChangeCoordSystem(from, to, false, 1000, 1000)) << from << " " << to;
        EXPECT_DOUBLE_EQ(doc->OriginY, 200000);
        EXPECT_DOUBLE_EQ(point2->Y, 50300);
    }
}

TEST_F(CadTransform, SignsOnAGridKeepTheirPlacesInTheTreeWhenMovedOntoEachOther) {
    Build(false);
    // Kilometre crosses one grid step apart; the transformation moves each onto the place
    // its neighbour held before.
    std::vector<tuz*> crosses;
    for (float y : {140.0f, 120.0f, 100.0f}) {
        tuz* s = nullptr;
        NewUzAt(s, SignType, 800, y, 0);
        ASSERT_TRUE(doc->InsertUz(s, SignType));
        crosses.push_back(s);
    }
    tcoordtrans shift;
    shift.Init(CoordSystem(0), CoordSystem(1));
    shift.kind = tcoordtrans::KindPolynomial;
    shift.X0 = 20;
    doc->TransformCoords(shift, false, 0, 0);
    for (tuz* s : crosses) {
        EXPECT_EQ(s->Tree, doc->UzChains[SignType].Tree.get()) << s->Y;
        EXPECT_FLOAT_EQ(s->X, 800);
    }
    EXPECT_FLOAT_EQ(crosses[2]->Y, 120);
    EXPECT_EQ(sign->Tree, doc->UzChains[SignType].Tree.get());
}

TEST(CadZone, TheZoneOfAnExtentIsThatOfItsFirstCornerOrElseTheOpposite) {
    struct row {
        double originX, originY;
        int zone;
    };
    for (const row& r : {row{8100000, 4700000, 3}, row{8560000, 4700000, 3}, row{9100000, 4700000, 7},
                         row{9100000, 4600000, 5}, row{0, 0, 0}}) {
        EXPECT_EQ(DetectRectCoordSystem({0, 0, 100, 100}, r.originX, r.originY), r.zone)
            << r.originX << " " << r.originY;
    }
}

} // namespace
} // namespace qm::test
