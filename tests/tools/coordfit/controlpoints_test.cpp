// The control points as the fitting tool reads them, and the projections it computes UTM from,
// against PROJ.
#include "tests/support/tempdir.h"
#include "tests/tools/coordfit/controlfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

namespace qm::test {
namespace {

using namespace coordfit;

TEST(ControlPoints, TheFirstSetAsTheToolReadsIt) {
    const ControlSet& set = FirstSet();
    // 2102 rows, one point listed twice under two numbers.
    ASSERT_EQ(set.points.size(), 2101u);
    EXPECT_EQ(set.dropped, std::vector<std::string>{"3200 (= 13099)"});

    std::map<int, int> zones;
    std::map<char, int> sides;
    int held = 0;
    for (const ControlPoint& p : set.points) {
        ++zones[p.zone1970];
        ++sides[p.side1930];
        held += p.heldOut;
        EXPECT_EQ(p.heldOut, p.row % 5 == 0);
        // Sofia is 1950 zone 8 moved; UTM 34 and 35 agree with each other about the point.
        EXPECT_EQ(p.at[10].northing, p.at[4].northing - 4680000);
        EXPECT_EQ(p.at[10].easting, p.at[4].easting - 8400000);
        EXPECT_GT(p.at[8].easting, p.at[9].easting);
    }
    EXPECT_EQ(held, 420);
    EXPECT_EQ(zones, (std::map<int, int>{{3, 378}, {5, 655}, {7, 464}, {9, 604}}));
    EXPECT_EQ(sides, (std::map<char, int>{{'E', 1002}, {'W', 1099}}));

    // Northing first: the first point of the tables.
    const ControlPoint& first = set.points.front();
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.at[0].northing, 4757148.065);
    EXPECT_EQ(first.at[0].easting, 8599846.595);
    EXPECT_EQ(first.zone1970, 3);

    const ControlSet& second = SecondSet();
    EXPECT_EQ(second.points.size(), 10000u);
    EXPECT_TRUE(second.dropped.empty());
    EXPECT_EQ(second.points.back().zone1970, 0); // the second set names no zones
}

// The cadastral Lambert projection reproduces its published test point, and both it and the
// transverse Mercator of UTM agree with PROJ on every 25th control point.
TEST(ControlPoints, ProjectionsAgreeWithProj) {
    const GridXY kk = GeographicToKk(42.7589996, 25.3799991);
    EXPECT_NEAR(kk.northing, 4735953.349, 0.0005);
    EXPECT_NEAR(kk.easting, 490177.508, 0.0005);
    double lat = 0, lon = 0;
    KkToGeographic(kk.northing, kk.easting, lat, lon);
    EXPECT_NEAR(lat, 42.7589996, 1e-11);
    EXPECT_NEAR(lon, 25.3799991, 1e-11);

    QM_NEED_TOOL(HaveCs2cs(), "cs2cs (proj-bin)");
    TempDir dir;
    std::vector<std::array<double, 2>> kkIn, geo;
    std::vector<const ControlPoint*> sample;
    for (size_t i = 0; i < FirstSet().points.size(); i += 25) {
        const ControlPoint& p = FirstSet().points[i];
        sample.push_back(&p);
        kkIn.push_back({p.kk.easting, p.kk.northing});
        geo.push_back({p.longitude, p.latitude});
    }
    const auto proj = Cs2cs(KkProj, "+proj=longlat +ellps=GRS80", kkIn, dir.path);
    const auto utm34 = Cs2cs("+proj=longlat +ellps=GRS80", "+proj=utm +zone=34 +ellps=GRS80", geo, dir.path);
    const auto utm35 = Cs2cs("+proj=longlat +ellps=GRS80", "+proj=utm +zone=35 +ellps=GRS80", geo, dir.path);
    ASSERT_EQ(proj.size(), sample.size());
    ASSERT_EQ(utm34.size(), sample.size());
    ASSERT_EQ(utm35.size(), sample.size());
    for (size_t i = 0; i < sample.size(); ++i) {
        const ControlPoint& p = *sample[i];
        SCOPED_TRACE("point " + p.id);
        EXPECT_NEAR(proj[i][0], p.longitude, 1e-9);
        EXPECT_NEAR(proj[i][1], p.latitude, 1e-9);
        // Up to 7.6 degrees from zone 34's meridian: a tenth of a millimetre.
        EXPECT_NEAR(utm34[i][0], p.at[8].easting, 1e-4);
        EXPECT_NEAR(utm34[i][1], p.at[8].northing, 1e-4);
        EXPECT_NEAR(utm35[i][0], p.at[9].easting, 1e-4);
        EXPECT_NEAR(utm35[i][1], p.at[9].northing, 1e-4);
    }
}

// A table that is not what the tool expects is refused, naming the file and where.
TEST(ControlPoints, FaultyTablesAreRefusedNamingFileAndPlace) {
    const char* const tables[] = {"BGS2005KK.tsv",  "BGS1970K3.tsv",  "BGS1970K5.tsv", "BGS1970K7.tsv", "BGS1970K9.tsv",
                                  "BGS1950324.tsv", "BGS1950327.tsv", "BGS193024.tsv", "BGS193027.tsv"};
    const std::string good = "point\tnorthing\teasting\n1\t4700000.1\t8500000.2\n2\t4710000\t8510000\n";
    struct Case {
        const char* file;
        const char* text; // nullptr: the file is missing
        const char* expected;
    };
    const Case cases[] = {
        {"BGS1970K9.tsv", "point\tnorthing\teasting\n1\t4700000.1\t85OOOOO\n2\t4710000\t8510000\n",
         "BGS1970K9.tsv, point 1 (row 1): \"85OOOOO\" is not a number"},
        {"BGS1970K5.tsv", "point\tnorthing\teasting\n2\t4710000\t8510000\n1\t4700000.1\t8500000.2\n",
         "BGS1970K5.tsv: row 1 is point 2, KK has 1"},
        {"BGS193027.tsv", "point\tnorthing\teasting\n1\t4700000.1\t8500000.2\n", "BGS193027.tsv: 1 rows, KK has 2"},
        {"BGS1950324.tsv", "point\teasting\tnorthing\n1\t4700000.1\t8500000.2\n2\t4710000\t8510000\n",
         "BGS1950324.tsv, line 1: unexpected header"},
        {"BGS2005KK.tsv", "point\tnorthing\teasting\n1\t4700000.1\n2\t4710000\t8510000\n",
         "BGS2005KK.tsv, line 2: fewer than three fields"},
        {"BGS1970K7.tsv", nullptr, "BGS1970K7.tsv: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDir dir;
        for (const char* table : tables)
            if (std::string(table) != c.file || c.text)
                WriteBytes(dir.path / table, table == std::string(c.file) ? c.text : good);
        try {
            (void)ReadControlSet(dir.path);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // The same tables unbroken are read.
    TempDir dir;
    for (const char* table : tables)
        WriteBytes(dir.path / table, good);
    EXPECT_EQ(ReadControlSet(dir.path).points.size(), 2u);
}

} // namespace
} // namespace qm::test
