// Which system a pair of a file belongs to, on the real control points of the public tables in
// data/control-points: each point's coordinates in the 1970, 1950 and 1930 zones and in BGS
// 2005 (KK). The UTM positions come from PROJ's cs2cs on the KK coordinates (the Lambert
// projection of BGS 2005 and the UTM zones on GRS80), the Sofia ones from the 1950 zone 8
// values less 4 680 000 m and 8 400 000 m.
#include "geo/pairsystem.h"

#include "core/codepage.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "tests/geo/cs2cs_reference.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace qm;
using namespace qm::test;

namespace {

struct Pair {
    double northing = 0, easting = 0;
};

// A control point in the systems 0..9 (the table's number), and its own 1970 zone.
struct ControlPoint {
    std::string number;
    int zone1970 = 0; // 3, 5, 7, 9
    std::array<Pair, 10> at;
};

const char* const Kk = "+proj=lcc +lat_1=42 +lat_2=43.333333333333336 +lat_0=42.667875683333333 +lon_0=25.5 "
                       "+x_0=500000 +y_0=4725824.3591 +ellps=GRS80";

// number -> (northing, easting) of one table.
std::map<std::string, Pair> ReadTable(const std::string& name) {
    std::map<std::string, Pair> rows;
    std::ifstream in(std::string(QM_CONTROL_POINTS) + "/" + name);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number;
        Pair p;
        if (fields >> number >> p.northing >> p.easting) rows[number] = p;
    }
    EXPECT_GT(rows.size(), 2000u) << name;
    return rows;
}

// Every control point in every system; UTM through cs2cs. Empty without cs2cs.
const std::vector<ControlPoint>& ControlPoints() {
    static const std::vector<ControlPoint> points = [] {
        std::vector<ControlPoint> out;
        if (!Cs2csAvailable()) return out;
        const char* const tables[8] = {"BGS1970K3.tsv",  "BGS1970K5.tsv",  "BGS1970K7.tsv", "BGS1970K9.tsv",
                                       "BGS1950324.tsv", "BGS1950327.tsv", "BGS193024.tsv", "BGS193027.tsv"};
        std::array<std::map<std::string, Pair>, 8> systems;
        for (size_t s = 0; s < 8; ++s)
            systems[s] = ReadTable(tables[s]);
        const std::map<std::string, Pair> kk = ReadTable("BGS2005KK.tsv");
        std::map<std::string, int> zones;
        {
            std::ifstream in(std::string(QM_CONTROL_POINTS) + "/point-regions.tsv");
            std::string line, number, zone;
            std::getline(in, line);
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                if (fields >> number >> zone && zone.size() == 2) zones[number] = zone[1] - '0';
            }
        }
        TempDir dir;
        const std::string file = (dir.path / "kk.txt").string();
        {
            std::ofstream kkFile(file);
            kkFile.precision(12);
            for (const auto& [number, p] : kk)
                kkFile << p.easting << " " << p.northing << "\n";
        }
        std::array<std::vector<std::array<double, 2>>, 2> utm;
        for (int zone : {34, 35}) {
            utm[size_t(zone - 34)] = RunCs2cs(Kk, "+proj=utm +zone=" + std::to_string(zone) + " +ellps=GRS80", file);
            EXPECT_EQ(utm[size_t(zone - 34)].size(), kk.size());
        }
        size_t row = 0;
        for (const auto& [number, p] : kk) {
            ControlPoint c;
            c.number = number;
            c.zone1970 = zones[number];
            for (size_t s = 0; s < 8; ++s)
                c.at[s] = systems[s].at(number);
            for (size_t z = 0; z < 2 && row < utm[z].size(); ++z)
                c.at[8 + z] = {utm[z][row][1], utm[z][row][0]};
            out.push_back(c);
            ++row;
        }
        return out;
    }();
    return points;
}

const ControlPoint& Point(const std::string& number) {
    for (const ControlPoint& p : ControlPoints())
        if (p.number == number) return p;
    ADD_FAILURE() << number;
    static const ControlPoint none;
    return none;
}

// A map's content around a position: 1.5 km each way.
tmaparea Around(Pair p) {
    return {true, p.northing - 1500, p.northing + 1500, p.easting - 1500, p.easting + 1500};
}

// The demo map's content (UTM zone 35), 2.6 km from control point 59134.
const tmaparea Demo{true, 4608015, 4611812, 322375, 327630};

class PairSystems : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodePages();
        ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    }
    void TearDown() override { (void)InitCoordSystems({}); }
};

TEST_F(PairSystems, RangesNameTheSystemsAPairMayBelongTo) {
    EXPECT_EQ(SystemsOfPair(4483128.257, 8628359.095), (std::vector<int>{3, 0})) << "K9 at home, K3 away from it";
    EXPECT_EQ(SystemsOfPair(4608119.651, 8573614.076), (std::vector<int>{3, 4, 6, 0}))
        << "between the zones: K9, then the 1950 and 1930 zones 8; K3 away from home";
    EXPECT_EQ(SystemsOfPair(4763391.931, 8502716.904), (std::vector<int>{0, 4, 6, 3})) << "K3 first by its zone";
    EXPECT_EQ(SystemsOfPair(4607943.5, 323471.6), (std::vector<int>{9}));
    EXPECT_EQ(SystemsOfPair(4612000, 620000), (std::vector<int>{9, 8}));
    EXPECT_TRUE(SystemsOfPair(2345.1, 432.2).empty());
    EXPECT_TRUE(SystemsOfPair(-71880.3, 173614.1).empty()) << "Sofia values look like offsets";
    EXPECT_TRUE(SystemsOfPair(std::nan(""), 8628359).empty());
}

// The points within 20 km of the demo's content, each system's values of them on a map of
// UTM 35 (the demo's), 1970 K9 and 1950 zone 8 whose content lies around the point. A value
// is taken in its own system and lands where the tables (or cs2cs) put the point; the 1950
// and 1930 zones, 360 m apart, are asked between (or refused both, with no conversion into
// the map's system). On a 1950 zone 8 map the 1930 zone 8 values read as the map's own.
TEST_F(PairSystems, EveryValueOfAPointOnTheMapIsTakenInItsOwnSystemOrAsked) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    enum Outcome { Own, Converted, Asked, Refused };
    struct Expect {
        Outcome outcome;
        std::vector<int> systems; // Asked: candidates; Refused: the system named and the second one
        std::vector<int> choices; // Asked
    };
    using Row = std::array<Expect, 10>; // by the system of the values
    const Expect conv{Converted, {}, {}}, own{Own, {}, {}};
    const std::map<int, Row> expected = {
        {9,
         {conv, conv, conv, conv, Expect{Refused, {4, 6}, {}}, Expect{Refused, {5, 7}, {}}, Expect{Refused, {4, 6}, {}},
          Expect{Refused, {5, 7}, {}}, conv, own}},
        {3,
         {conv, conv, conv, own, Expect{Asked, {4, 6}, {4, 6}}, Expect{Asked, {5, 7}, {5, 7}},
          Expect{Asked, {4, 6}, {4, 6}}, Expect{Asked, {5, 7}, {5, 7}}, conv, conv}},
        {4,
         {conv, conv, conv, conv, own, Expect{Asked, {5, 7}, {5}}, own, Expect{Asked, {5, 7}, {5}}, conv,
          Expect{Refused, {9, -1}, {}}}},
    };
    const Pair centre = Point("59134").at[9];
    int near = 0;
    for (const ControlPoint& p : ControlPoints()) {
        if (std::hypot(p.at[9].northing - centre.northing, p.at[9].easting - centre.easting) > 20000) continue;
        ++near;
        for (const auto& [map, row] : expected) {
            const Pair truth = p.at[size_t(map)];
            for (int s = 0; s < 10; ++s) {
                SCOPED_TRACE("point " + p.number + ", values of system " + std::to_string(s) + " on a map of " +
                             std::to_string(map));
                const Expect& e = row[size_t(s)];
                const Pair v = p.at[size_t(s)];
                const tpairreading r = ReadPair(map, v.northing, v.easting, 0, 0, Around(truth));
                switch (e.outcome) {
                case Own:
                case Converted:
                    ASSERT_EQ(r.kind, e.outcome == Own ? tpairreading::Own : tpairreading::Converted);
                    EXPECT_EQ(r.system, e.outcome == Own ? map : s);
                    // The 1930 zone's values read as the 1950 zone's own lie 360 m off.
                    if (s == map || e.outcome == Converted) {
                        EXPECT_LT(std::hypot(r.northing - truth.northing, r.easting - truth.easting), 2.0);
                    }
                    break;
                case Asked: {
                    ASSERT_EQ(r.kind, tpairreading::Ask);
                    EXPECT_FALSE(r.unchecked);
                    EXPECT_EQ(r.candidates, e.systems);
                    EXPECT_EQ(r.choices, e.choices);
                    // The user's answer: the system of the values puts the point in its place.
                    const auto answer = std::find(r.choices.begin(), r.choices.end(), s) - r.choices.begin();
                    if (answer >= static_cast<long>(r.choices.size())) break;
                    const tpairreading settled =
                        SettlePair(r, map, v.northing, v.easting, "",
                                   [&](std::string_view, const std::vector<std::string>& answers, int) {
                                       EXPECT_EQ(answers.size(), r.choices.size() + 1);
                                       return static_cast<int>(answer);
                                   });
                    ASSERT_EQ(settled.kind, tpairreading::Converted);
                    EXPECT_EQ(settled.system, s);
                    EXPECT_LT(std::hypot(settled.northing - truth.northing, settled.easting - truth.easting), 2.0);
                    break;
                }
                case Refused:
                    ASSERT_EQ(r.kind, tpairreading::Refused);
                    EXPECT_EQ(r.system, e.systems[0]);
                    EXPECT_EQ(r.also, e.systems[1]);
                    EXPECT_EQ(r.distance, 0) << "no conversion";
                    break;
                }
            }
        }
    }
    EXPECT_GE(near, 30);
}

// Two cases met on the demo map: the 1970 K7 values of a point beside it were
// read as K5 and taken 40.8 km off; a point of K7's own west was named as a system without
// a conversion.
TEST_F(PairSystems, K7ValuesAreNeitherTakenAsK5NorNamedAsAnotherSystem) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const ControlPoint& beside = Point("59134");
    const tpairreading r = ReadPair(9, beside.at[2].northing, beside.at[2].easting, 4600000, 300000, Demo);
    ASSERT_EQ(r.kind, tpairreading::Converted);
    EXPECT_EQ(r.system, 2);
    EXPECT_LT(std::hypot(r.northing - beside.at[9].northing, r.easting - beside.at[9].easting), 1.0);
    // The same values on a map 40 km to the side, where the K5 reading would land, are
    // refused: they land neither as K7 nor as K5 within the map's margin.
    double n5 = beside.at[2].northing, e5 = beside.at[2].easting;
    ASSERT_TRUE(ConvertPair(1, 9, n5, e5));
    EXPECT_GT(std::hypot(n5 - beside.at[9].northing, e5 - beside.at[9].easting), 30000);
    const tmaparea aside{true, n5 + 2500, n5 + 5000, e5 + 2500, e5 + 5000};
    EXPECT_EQ(ReadPair(9, beside.at[2].northing, beside.at[2].easting, 4600000, 300000, aside).kind,
              tpairreading::Refused);

    int west = 0;
    for (const ControlPoint& p : ControlPoints()) {
        if (p.zone1970 != 7 || p.at[9].easting > 400000) continue; // K7's own, west of some 26 E
        if (Zone1970OfPoint(p.at[2].easting, p.at[2].northing) != 7) continue;
        ++west;
        SCOPED_TRACE(p.number);
        const tpairreading far = ReadPair(9, p.at[2].northing, p.at[2].easting, 4600000, 300000, Demo);
        ASSERT_EQ(far.kind, tpairreading::Refused);
        // K7, named first, or beside a zone whose reading lies nearer the map.
        const bool first = far.system == 2;
        EXPECT_TRUE(first || far.beside == 2) << far.system << " " << far.beside;
        EXPECT_NEAR(first ? far.distance : far.besideDistance, Demo.DistanceTo(p.at[9].northing, p.at[9].easting), 1.0);
    }
    EXPECT_GT(west, 10);
}

// Every control point more than 30 km from the demo, in every system but the demo's: a value
// is taken only where its reading lands on the map (a wrong zone's reading may, by chance) or
// it reads as the map's own; a 1970 zone's own point whose values its zone holds is refused
// naming that zone, at the distance where cs2cs puts the point (beside another zone whose
// reading lies nearer the map, which is named first).
TEST_F(PairSystems, PointsFarFromTheMapAreRefusedNamingTheirLikelySystem) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const Pair centre = Point("59134").at[9];
    std::map<int, int> named; // by the 1970 zone's system
    int landed = 0;
    for (const ControlPoint& p : ControlPoints()) {
        if (std::hypot(p.at[9].northing - centre.northing, p.at[9].easting - centre.easting) < 30000) continue;
        for (int s = 0; s < 9; ++s) {
            const Pair v = p.at[size_t(s)];
            const tpairreading r = ReadPair(9, v.northing, v.easting, 4600000, 300000, Demo);
            if (r.kind == tpairreading::Converted || r.kind == tpairreading::Ask) {
                ++landed;
                if (r.kind == tpairreading::Converted) {
                    EXPECT_LE(Demo.DistanceTo(r.northing, r.easting), PairMargin) << p.number << " " << s;
                }
                continue;
            }
            const bool ownZone =
                s <= 3 && p.zone1970 == 3 + 2 * s && Zone1970OfPoint(v.easting, v.northing) == p.zone1970;
            if (!ownZone) continue;
            SCOPED_TRACE("point " + p.number + " of zone " + std::to_string(p.zone1970));
            ASSERT_EQ(r.kind, tpairreading::Refused);
            // Another zone's reading that lies nearer the map is named first, this one beside it.
            const bool first = r.system == s;
            EXPECT_TRUE(first || r.beside == s) << r.system << " " << r.beside;
            EXPECT_NEAR(first ? r.distance : r.besideDistance, Demo.DistanceTo(p.at[9].northing, p.at[9].easting),
                        40.0);
            if (!first) {
                EXPECT_LT(r.distance, r.besideDistance);
            }
            ++named[s];
        }
    }
    EXPECT_LT(landed, 10) << "a wrong reading lands on the map only by chance";
    for (int s = 0; s < 4; ++s)
        EXPECT_GT(named[s], 100) << s;
}

// With no content to check against, the map's own system stands where its area holds the
// values; any other is asked about, and the answer decides.
TEST_F(PairSystems, AnEmptyMapAsksAboutAnyOtherSystem) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const ControlPoint& p = Point("59134");
    EXPECT_EQ(ReadPair(3, p.at[3].northing, p.at[3].easting, 0, 0, {}).kind, tpairreading::Own);
    EXPECT_EQ(ReadPair(9, p.at[9].northing, p.at[9].easting, 0, 0, {}).kind, tpairreading::Own);
    const tpairreading k9 = ReadPair(9, p.at[3].northing, p.at[3].easting, 0, 0, {});
    ASSERT_EQ(k9.kind, tpairreading::Ask);
    EXPECT_TRUE(k9.unchecked);
    EXPECT_EQ(k9.candidates, std::vector<int>{3});
    EXPECT_EQ(k9.choices, std::vector<int>{3});
    EXPECT_EQ(Win1251ToUtf8(AskPairText(W1251("Координатите на ред 1"), k9, 9)),
              "Координатите на ред 1 приличат на координати в система \"1970 зона K9\",\nа картата още няма "
              "съдържание, по което това да се провери.\nВ коя система са координатите?");
    std::vector<std::string> offered;
    const tpairreading yes = SettlePair(k9, 9, p.at[3].northing, p.at[3].easting, "",
                                        [&](std::string_view, const std::vector<std::string>& answers, int) {
                                            offered = answers;
                                            return 0;
                                        });
    ASSERT_EQ(yes.kind, tpairreading::Converted);
    EXPECT_LT(std::hypot(yes.northing - p.at[9].northing, yes.easting - p.at[9].easting), 1.0);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(Win1251ToUtf8(offered[0]), "1970 зона K9");
    EXPECT_EQ(Win1251ToUtf8(offered[1]), "Отказ");
    for (int answer : {1, -1}) {
        const tpairreading no =
            SettlePair(k9, 9, p.at[3].northing, p.at[3].easting, "",
                       [&](std::string_view, const std::vector<std::string>&, int) { return answer; });
        EXPECT_EQ(no.kind, tpairreading::Refused);
        EXPECT_TRUE(no.declined);
        EXPECT_EQ(RefusedPairText("", no, 9), "");
    }
    EXPECT_TRUE(SettlePair(k9, 9, p.at[3].northing, p.at[3].easting, "", {}).declined) << "nobody to ask";
    // The 1950 zone 8 values of the point on an empty K3 map: at home in K9 and in both
    // zones 8, each of which converts into K3.
    const tpairreading z8 = ReadPair(0, p.at[4].northing, p.at[4].easting, 0, 0, {});
    ASSERT_EQ(z8.kind, tpairreading::Ask);
    EXPECT_EQ(z8.choices, (std::vector<int>{3, 4, 6, 0}));
}

TEST_F(PairSystems, RefusalsAndQuestionsNameTheSystemsAndTheMaps) {
    tpairreading none;
    none.kind = tpairreading::Refused;
    none.system = 4;
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите на ред 1"), none, 9)),
              "Координатите на ред 1 приличат на координати в система \"1950 24(3) зона 8 осн. меридиан 24\", за "
              "която няма преобразуване в системата на картата \"UTM 27(6) зона 35\".");
    tpairreading two = none;
    two.also = 6;
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите на ред 1"), two, 9)),
              "Координатите на ред 1 приличат на координати в система \"1950 24(3) зона 8 осн. меридиан 24\" или "
              "\"1930 24(3) зона 8 осн. меридиан 24\", за които няма преобразуване в системата на картата \"UTM "
              "27(6) зона 35\".");
    tpairreading far = none;
    far.system = 3;
    far.distance = 231600;
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите във файла"), far, 9)),
              "Координатите във файла приличат на координати в система \"1970 зона K9\", но в системата на картата "
              "\"UTM 27(6) зона 35\" лежат на 232 км от нея.");
    tpairreading ask;
    ask.kind = tpairreading::Ask;
    ask.candidates = {5, 7};
    ask.choices = {5};
    EXPECT_EQ(Win1251ToUtf8(AskPairText(W1251("Координатите във файла"), ask, 4)),
              "Координатите във файла може да са в система \"1950 27(3) зона 9 осн. меридиан 27\" или в \"1930 "
              "27(3) зона 9 осн. меридиан 27\":\nи в двете лежат върху картата.\nОт \"1930 27(3) зона 9 осн. меридиан "
              "27\" няма преобразуване в системата на картата \"1950 24(3) зона 8 осн. меридиан 24\".\nВ коя система "
              "са координатите?");
}

// Control points around the demo's content whose first point lies 5 km out: alone it is
// refused, the set (two of three on the map) is read in its system, every point where cs2cs
// puts it; for the 1970 K9 values and the UTM 34 ones alike.
TEST_F(PairSystems, ASetOfPairsLandsWhereMostOfItDoes) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const std::vector<std::string> numbers = {"57715", "59134", "59136"};
    // The map's content: the box of the last two points (UTM 35).
    tmaparea area{true, 1e9, -1e9, 1e9, -1e9};
    for (size_t i = 1; i < numbers.size(); ++i) {
        const Pair at = Point(numbers[i]).at[9];
        area.minNorthing = std::min(area.minNorthing, at.northing),
        area.maxNorthing = std::max(area.maxNorthing, at.northing);
        area.minEasting = std::min(area.minEasting, at.easting),
        area.maxEasting = std::max(area.maxEasting, at.easting);
    }
    const Pair first = Point(numbers[0]).at[9];
    ASSERT_GT(area.DistanceTo(first.northing, first.easting), 4000);
    for (int s : {3, 8}) {
        SCOPED_TRACE(s);
        std::vector<GridPoint> set;
        for (const std::string& n : numbers)
            set.push_back({Point(n).at[size_t(s)].northing, Point(n).at[size_t(s)].easting});
        const tpairreading alone = ReadPair(9, set[0].northing, set[0].easting, 4600000, 300000, area);
        ASSERT_EQ(alone.kind, tpairreading::Refused);
        EXPECT_EQ(alone.system, s);
        EXPECT_NEAR(alone.distance, area.DistanceTo(first.northing, first.easting), 2.0);
        const tpairreading whole = ReadPairs(9, set, 4600000, 300000, area);
        ASSERT_EQ(whole.kind, tpairreading::Converted);
        EXPECT_EQ(whole.system, s);
        for (size_t i = 0; i < set.size(); ++i) {
            const tpairreading r = ReadPairAs(whole.system, 9, set[i].northing, set[i].easting);
            const Pair truth = Point(numbers[i]).at[9];
            EXPECT_LT(std::hypot(r.northing - truth.northing, r.easting - truth.easting), 2.0) << numbers[i];
        }
        // Two of three out: the set is refused at its middle point's distance.
        std::vector<GridPoint> mostlyOut = {set[0], set[0], set[1]};
        const tpairreading out = ReadPairs(9, mostlyOut, 4600000, 300000, area);
        ASSERT_EQ(out.kind, tpairreading::Refused);
        EXPECT_NEAR(out.distance, alone.distance, 1e-6);
    }
}

// Four control points 6 to 9 km east, west, south and north of a map's content around 59134:
// each alone is refused, the four that surround it are read in their system, and no other
// zone's reading of them lands (no question); three to its east are refused.
TEST_F(PairSystems, ASetThatSurroundsTheMapLandsOnIt) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const std::vector<std::string> around = {"59136", "59135", "59144", "57717"};
    const tmaparea area = Around(Point("59134").at[9]);
    for (int s : {3, 8}) {
        SCOPED_TRACE(s);
        std::vector<GridPoint> set;
        for (const std::string& n : around) {
            const Pair v = Point(n).at[size_t(s)];
            set.push_back({v.northing, v.easting});
            EXPECT_EQ(ReadPair(9, v.northing, v.easting, 4600000, 300000, area).kind, tpairreading::Refused) << n;
        }
        const tpairreading whole = ReadPairs(9, set, 4600000, 300000, area);
        ASSERT_EQ(whole.kind, tpairreading::Converted);
        EXPECT_EQ(whole.system, s);
        // Three to the east of it, 6 to 11 km out, surround nothing.
        std::vector<GridPoint> east;
        for (const char* n : {"59136", "57717", "59146"})
            east.push_back({Point(n).at[size_t(s)].northing, Point(n).at[size_t(s)].easting});
        const tpairreading aside = ReadPairs(9, east, 4600000, 300000, area);
        ASSERT_EQ(aside.kind, tpairreading::Refused);
        EXPECT_EQ(aside.system, s);
    }
}

// The 1970 K7 values of a point 5 km from the demo's content lie in K5's range by the zones'
// rule: the refusal names K7, where they lie 5 km out, and K5, 30 km out, beside it; the user
// may take them all the same ("Не" preselected), and then they land where the K7 table puts
// the point.
TEST_F(PairSystems, AFarReadingNamesTheNearestSystemAndMayBeTakenAllTheSame) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const ControlPoint& p = Point("57715");
    const Pair v = p.at[2];
    ASSERT_EQ(Zone1970OfPoint(v.easting, v.northing), 5);
    const tpairreading r = ReadPair(9, v.northing, v.easting, 4600000, 300000, Demo);
    ASSERT_EQ(r.kind, tpairreading::Refused);
    EXPECT_EQ(r.system, 2);
    EXPECT_NEAR(r.distance, Demo.DistanceTo(p.at[9].northing, p.at[9].easting), 2.0);
    EXPECT_EQ(r.beside, 1);
    EXPECT_GT(r.besideDistance, 25000);
    const std::string refusal =
        "Координатите във файла приличат на координати в система \"1970 зона K7\", но в системата на картата \"UTM "
        "27(6) зона 35\" лежат на 5 км от нея (в система \"1970 зона K5\" — на 30 км).";
    EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите във файла"), r, 9)), refusal);
    struct tanswer {
        int given;
        bool taken;
    };
    for (const tanswer a : {tanswer{1, false}, tanswer{-1, false}, tanswer{0, true}}) {
        SCOPED_TRACE(a.given);
        std::string question;
        std::vector<std::string> answers;
        int preselected = -2;
        const tpairreading settled =
            SettlePair(r, 9, v.northing, v.easting, W1251("Координатите във файла"),
                       [&](std::string_view q, const std::vector<std::string>& offered, int pre) {
                           question = Win1251ToUtf8(q);
                           answers = offered;
                           preselected = pre;
                           return a.given;
                       });
        EXPECT_EQ(question, refusal + "\nДа бъдат ли приети въпреки това?");
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(Win1251ToUtf8(answers[0]), "Да");
        EXPECT_EQ(Win1251ToUtf8(answers[1]), "Не");
        EXPECT_EQ(preselected, 1);
        if (!a.taken) {
            EXPECT_EQ(settled.kind, tpairreading::Refused);
            EXPECT_EQ(RefusedPairText("", settled, 9), "") << "the question said why";
            continue;
        }
        ASSERT_EQ(settled.kind, tpairreading::Converted);
        EXPECT_EQ(settled.system, 2);
        EXPECT_LT(std::hypot(settled.northing - p.at[9].northing, settled.easting - p.at[9].easting), 2.0);
    }
    // With nobody to ask the refusal stands as it is.
    EXPECT_FALSE(SettlePair(r, 9, v.northing, v.easting, "", {}).declined);
}

// Control points 25 km east of the demo's content are put to the user the same way whether
// they are in the map's own system (UTM 35) or in 1970 K9: the refusal names the distance,
// "Не" is preselected, "Да" takes them where they lie, "Не" or nobody to answer takes
// nothing. The same points 1.5 km from the content are the map's, without a question.
TEST_F(PairSystems, FarPointsOfTheMapsOwnSystemAreAskedAboutAsThoseOfAnotherSystemAre) {
    const std::vector<GridPoint> utm = {{Demo.minNorthing + 1000, Demo.maxEasting + 25000},
                                        {Demo.minNorthing + 2000, Demo.maxEasting + 25200},
                                        {Demo.minNorthing + 3000, Demo.maxEasting + 25000}};
    std::vector<GridPoint> k9 = utm;
    for (GridPoint& p : k9)
        ASSERT_TRUE(ConvertPair(9, 3, p.northing, p.easting));
    const struct {
        const char* name;
        const std::vector<GridPoint>& set;
        int system;
        const char* refusal;
    } files[] = {
        {"the map's own", utm, 9,
         "Координатите във файла приличат на координати в системата на картата \"UTM 27(6) зона 35\", но лежат на 25 "
         "км от нея."},
        {"1970 K9", k9, 3,
         "Координатите във файла приличат на координати в система \"1970 зона K9\", но в системата на картата \"UTM "
         "27(6) зона 35\" лежат на 25 км от нея."},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        for (const tpairreading& r : {ReadPairs(9, f.set, 4600000, 300000, Demo),
                                      ReadPair(9, f.set[0].northing, f.set[0].easting, 4600000, 300000, Demo)}) {
            ASSERT_EQ(r.kind, tpairreading::Refused);
            EXPECT_EQ(r.system, f.system);
            EXPECT_NEAR(r.distance, 25000, 300);
            EXPECT_EQ(Win1251ToUtf8(RefusedPairText(W1251("Координатите във файла"), r, 9)), f.refusal);
        }
        const tpairreading far = ReadPairs(9, f.set, 4600000, 300000, Demo);
        for (const int answer : {1, -1, 0}) {
            SCOPED_TRACE(answer);
            std::string question;
            int preselected = -2;
            const tpairreading settled =
                SettlePair(far, 9, f.set[0].northing, f.set[0].easting, W1251("Координатите във файла"),
                           [&](std::string_view q, const std::vector<std::string>&, int pre) {
                               question = Win1251ToUtf8(q);
                               preselected = pre;
                               return answer;
                           });
            EXPECT_EQ(question, std::string(f.refusal) + "\nДа бъдат ли приети въпреки това?");
            EXPECT_EQ(preselected, 1);
            if (answer != 0) {
                EXPECT_EQ(settled.kind, tpairreading::Refused);
                EXPECT_TRUE(settled.declined);
                continue;
            }
            ASSERT_TRUE(settled.Absolute());
            EXPECT_EQ(settled.system, f.system);
            EXPECT_LT(std::hypot(settled.northing - utm[0].northing, settled.easting - utm[0].easting), 1.0);
        }
        EXPECT_FALSE(SettlePair(far, 9, f.set[0].northing, f.set[0].easting, "", {}).Absolute()) << "nobody to ask";
    }
    // Just past the content's edge the map's own are its own.
    const tpairreading near = ReadPair(9, Demo.minNorthing + 1000, Demo.maxEasting + 1500, 4600000, 300000, Demo);
    EXPECT_EQ(near.kind, tpairreading::Own);
}

} // namespace
