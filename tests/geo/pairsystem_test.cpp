// Which system a pair of a file belongs to, on real control points of the public tables in
// data/control-points: each point's coordinates in the 1970, 1950 and BGS 2005 (KK) systems.
// The UTM positions come from PROJ's cs2cs on the KK coordinates (the Lambert projection of
// BGS 2005 and the UTM zones on GRS80), the Sofia ones from the 1950 zone 8 values less
// 4 680 000 m and 8 400 000 m.
#include "geo/pairsystem.h"

#include "core/codepage.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "tests/geo/cs2cs_reference.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

using namespace qm;
using namespace qm::test;

namespace {

struct Pair {
    double northing, easting;
};

// Control points (number, then its coordinates as the tables give them).
struct ControlPoint {
    int number;
    Pair k3, k5, k7, k9, z8, kk;
};
const ControlPoint Points[] = {
    // Zone K9, east of 24 E: 2.6 km from the demo map's reference point.
    {59134,
     {4520022.883, 8637339.131},
     {0, 0},
     {0, 0},
     {4483128.257, 8628359.095},
     {4608119.651, 8573614.076},
     {4607809.032, 448445.1543}},
    // Zone K5.
    {24642,
     {4583697.182, 8711796.952},
     {4603663.238, 9448178.863},
     {4568055.781, 9467859.42},
     {0, 0},
     {4671025.134, 8648694.589},
     {4669381.5714, 524607.5971}},
    // Zone K3, west of 24 E.
    {8247,
     {4763391.931, 8502716.904},
     {4791157.396, 9246061.016},
     {4755256.976, 9265466.401},
     {0, 0},
     {4852754.234, 8441379.725},
     {4854740.9157, 320561.7475}},
    // Zone K7.
    {40991,
     {4747838.339, 8913208.565},
     {4759931.003, 9655748.456},
     {4724760.289, 9675116.513},
     {0, 0},
     {4833272.291, 8851879.302},
     {4827816.5902, 730500.3746}},
};

const ControlPoint& Point(int number) {
    for (const ControlPoint& p : Points)
        if (p.number == number) return p;
    ADD_FAILURE() << number;
    return Points[0];
}

const char* const Kk = "+proj=lcc +lat_1=42 +lat_2=43.333333333333336 +lat_0=42.667875683333333 +lon_0=25.5 "
                       "+x_0=500000 +y_0=4725824.3591 +ellps=GRS80";

// The UTM positions of the points (cs2cs), by zone and number.
std::map<int, std::map<int, Pair>> UtmOfPoints() {
    TempDir dir;
    const std::string file = (dir.path / "kk.txt").string();
    {
        std::ofstream out(file);
        out.precision(12);
        for (const ControlPoint& p : Points)
            out << p.kk.easting << " " << p.kk.northing << "\n";
    }
    std::map<int, std::map<int, Pair>> utm;
    for (int zone : {34, 35}) {
        const auto out = RunCs2cs(Kk, "+proj=utm +zone=" + std::to_string(zone) + " +ellps=GRS80", file);
        EXPECT_EQ(out.size(), std::size(Points));
        for (size_t i = 0; i < out.size() && i < std::size(Points); ++i)
            utm[zone][Points[i].number] = {out[i][1], out[i][0]};
    }
    return utm;
}

// A map's content around a position: 3 km each way.
tmaparea Around(Pair p) {
    return {true, p.northing - 3000, p.northing + 3000, p.easting - 3000, p.easting + 3000};
}

class PairSystems : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodePages();
        ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    }
    void TearDown() override { (void)InitCoordSystems({}); }
};

TEST_F(PairSystems, RangesNameTheSystemsAPairMayBelongTo) {
    EXPECT_EQ(SystemsOfPair(4483128.257, 8628359.095), (std::vector<int>{3})) << "K9, south of the 1950 zone";
    EXPECT_EQ(SystemsOfPair(4608119.651, 8573614.076), (std::vector<int>{3, 4, 6})) << "1950 zone 8 or K9";
    EXPECT_EQ(SystemsOfPair(4763391.931, 8502716.904), (std::vector<int>{0, 4, 6})) << "K3 first by its zone";
    EXPECT_EQ(SystemsOfPair(4607943.5, 323471.6), (std::vector<int>{9}));
    EXPECT_EQ(SystemsOfPair(4612000, 620000), (std::vector<int>{9, 8}));
    EXPECT_TRUE(SystemsOfPair(2345.1, 432.2).empty());
    EXPECT_TRUE(SystemsOfPair(-71880.3, 173614.1).empty()) << "Sofia values look like offsets";
    EXPECT_TRUE(SystemsOfPair(std::nan(""), 8628359).empty());
}

// A pair absolute in another system is converted into the map's when a conversion exists
// and the reading lands on the map; else it is refused, naming the system it looks like.
TEST_F(PairSystems, PairsOfAnotherSystemAreConvertedOrRefused) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const auto utm = UtmOfPoints();
    ASSERT_EQ(utm.size(), 2u);
    const Pair sofia = {Point(59134).z8.northing - 4680000, Point(59134).z8.easting - 8400000};
    struct Case {
        const char* what;
        int mapSystem;
        Pair pair;
        tmaparea area;
        tpairreading::tkind kind;
        int system;
        Pair expected; // Own, Converted: in the map's system
    };
    const Pair utm35 = utm.at(35).at(59134);
    const Case cases[] = {
        {"K9 on a UTM 35 map", 9, Point(59134).k9, Around(utm35), tpairreading::Converted, 3, utm35},
        {"K9 on an empty UTM 35 map", 9, Point(59134).k9, {}, tpairreading::Converted, 3, utm35},
        {"K5 on a UTM 35 map", 9, Point(24642).k5, Around(utm.at(35).at(24642)), tpairreading::Converted, 1,
         utm.at(35).at(24642)},
        {"K7 on a UTM 35 map", 9, Point(40991).k7, Around(utm.at(35).at(40991)), tpairreading::Converted, 2,
         utm.at(35).at(40991)},
        {"K3 on a UTM 34 map", 8, Point(8247).k3, Around(utm.at(34).at(8247)), tpairreading::Converted, 0,
         utm.at(34).at(8247)},
        {"1950 zone 8 on a UTM 34 map", 8, Point(8247).z8, Around(utm.at(34).at(8247)), tpairreading::Converted, 4,
         utm.at(34).at(8247)},
        {"1950 zone 8 on a K9 map", 3, Point(59134).z8, Around(Point(59134).k9), tpairreading::Converted, 4,
         Point(59134).k9},
        {"K9 on a Sofia map", 10, Point(59134).k9, Around(sofia), tpairreading::Converted, 3, sofia},
        {"1950 zone 8 on a UTM 35 map: no conversion", 9, Point(59134).z8, Around(utm35), tpairreading::Refused, 4, {}},
        {"K9 far from a UTM 35 map", 9, Point(59134).k9, Around(utm.at(35).at(40991)), tpairreading::Refused, 3, {}},
        {"UTM 35 on its own map", 9, utm35, Around(utm35), tpairreading::Own, 9, utm35},
        {"UTM 35 far from its own map stays its own", 9, utm35, Around(utm.at(35).at(40991)), tpairreading::Own, 9,
         utm35},
        {"offsets", 9, {2345.1, 432.2}, Around(utm35), tpairreading::Offsets, -1, {}},
        {"an undefined map takes any large pair as its own",
         -1,
         Point(59134).k9,
         {},
         tpairreading::Own,
         -1,
         Point(59134).k9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tpairreading r = ReadPair(c.mapSystem, c.pair.northing, c.pair.easting, 4610000, 325000, c.area);
        ASSERT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.system, c.system);
        if (!r.Absolute()) continue;
        // Inside their windows the records hold to 0.2 m.
        EXPECT_NEAR(r.northing, c.expected.northing, 0.2);
        EXPECT_NEAR(r.easting, c.expected.easting, 0.2);
    }
}

TEST_F(PairSystems, RefusalsNameTheSystemTheyLookLikeAndTheMaps) {
    const tpairreading none{tpairreading::Refused, 4, 0, 0, 0};
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите на ред 1"), none, 9)),
              "Координатите на ред 1 приличат на координати в система \"1950 24(3) зона 8 осн. меридиан 24\", за "
              "която няма преобразуване в системата на картата \"UTM 27(6) зона 35\".");
    const tpairreading far{tpairreading::Refused, 3, 0, 0, 231600};
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите във файла"), far, 9)),
              "Координатите във файла приличат на координати в система \"1970 зона K9\", но в системата на картата "
              "\"UTM 27(6) зона 35\" лежат на 232 км от нея.");
}

} // namespace
