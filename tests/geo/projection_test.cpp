/*
 * Checks the ellipsoid constants and the conversions between geographic and grid coordinates,
 * first against fixed numbers and then against PROJ's cs2cs. The zone table pairs our system
 * numbers with PROJ strings for the same projection, and the two comparison tests walk it. They
 * convert each point forward, then give PROJ's grid position, not our own, to the inverse, so that
 * errors in the two directions can't cancel out.
 */
#include "geo/coordsys.h"
#include "geo/ellipsoid.h"
#include "tests/geo/cs2cs_reference.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

using namespace qm;
using namespace qm::test;

namespace {

const Tellipsoid& Wgs84() {
    return Ellipsoids()[EllWgs84];
}

// Metres on the ground of a small difference in latitude and longitude.
double GroundDistance(double lat, double dLat, double dLon) {
    // One rounded length serves both axes, which is enough for judging tiny differences: 1e-8
    // degrees of latitude gives 1.1 mm, already over the 1 mm limit of the tests.
    constexpr double metresPerDegree = 111320.0;
    const double north = dLat * metresPerDegree;
    // Meridians converge towards the poles, so a degree of longitude shrinks with the cosine of
    // the latitude; at 60 degrees it is half as long.
    const double east = dLon * metresPerDegree * std::cos(lat * 3.14159265358979 / 180);
    return std::hypot(north, east);
}

struct ZoneCase {
    int system;            // our system number, whose table entry gives the projection
    const char* lonLat;    // PROJ's geographic system on the same ellipsoid
    const char* projected; // PROJ's definition of the zone
    double lonMin, lonMax; // the zone's own longitudes
};

// Both strings of a row name the same ellipsoid, so no datum shift enters the comparison. In the
// 3-degree rows the false easting carries the zone number: zone 8 has its central meridian at 8 *
// 3 = 24, x_0 = 8 * 1000000 + 500000, and reaches 1.5 degrees to each side.
const ZoneCase zoneCases[] = {
    {8, LonLatWgs84, "+proj=utm +zone=34 +ellps=WGS84", 18, 24},
    {9, LonLatWgs84, "+proj=utm +zone=35 +ellps=WGS84", 24, 30},
    {4, LonLatKrassovsky, "+proj=tmerc +lat_0=0 +lon_0=24 +k=1 +x_0=8500000 +y_0=0 +ellps=krass", 22.5, 25.5},
    {5, LonLatKrassovsky, "+proj=tmerc +lat_0=0 +lon_0=27 +k=1 +x_0=9500000 +y_0=0 +ellps=krass", 25.5, 28.5},
    {6, LonLatHayford, "+proj=tmerc +lat_0=0 +lon_0=24 +k=0.9999 +x_0=8500000 +y_0=0 +ellps=intl", 22.5, 25.5},
    {7, LonLatHayford, "+proj=tmerc +lat_0=0 +lon_0=27 +k=0.9999 +x_0=9500000 +y_0=0 +ellps=intl", 25.5, 28.5},
};

} // namespace

TEST(Ellipsoid, DerivedConstants) {
    const Tellipsoid& w = Wgs84();
    EXPECT_NEAR(static_cast<double>(1 / w.f), 298.257223563, 1e-6);
    EXPECT_NEAR(static_cast<double>(w.e2), 0.00669437999, 1e-10);
    // The second eccentricity and n are recomputed from e2 and f, so this pins how the fields
    // depend on each other, not just their size.
    EXPECT_NEAR(static_cast<double>(w.ep2), static_cast<double>(w.e2 / (1 - w.e2)), 1e-15);
    EXPECT_NEAR(static_cast<double>(w.n), static_cast<double>(w.f / (2 - w.f)), 1e-15);
    EXPECT_DOUBLE_EQ(static_cast<double>(Ellipsoids()[EllHayford].f), 1.0 / 297);
    EXPECT_NEAR(1 / static_cast<double>(Ellipsoids()[EllKrassovsky].f), 298.3, 1e-6);
    EXPECT_EQ(Ellipsoids()[EllGsr80].name, "GSR80");
    // The quarter meridian of WGS84.
    EXPECT_NEAR(static_cast<double>(w.MeridianArc(3.1415926535897932385L / 2)), 10001965.729, 1e-3);
}

TEST(Projection, UtmExamples) {
    // A border longitude belongs to the zone east of it: 24.0 / 6 + 31 is 35, while 23.9 still
    // rounds down to 34.
    EXPECT_EQ(GeoToUtm(Wgs84(), 23.9, 42.5, 0.9996).zone, 34);
    EXPECT_EQ(GeoToUtm(Wgs84(), 24.0, 42.5, 0.9996).zone, 35);
    // Western longitudes fall into their own zone too.
    EXPECT_EQ(GeoToUtm(Wgs84(), -3.0, 40.0, 0.9996).zone, 30);

    // A longitude that is no number or far beyond any zone (a damaged table row) has no zone.
    for (double lon : {std::nan(""), 1e300, -1e20, HUGE_VAL})
        EXPECT_EQ(UtmZoneOfLongitude(lon), 0) << lon;

    // The point lies 2.5 degrees west of the central meridian 27, about 205 km at this latitude,
    // hence an easting below 500000.
    const UtmPoint p = GeoToUtm(Wgs84(), 24.5, 42.5, 0.9996);
    EXPECT_EQ(p.zone, 35);
    EXPECT_NEAR(p.northing, 4708321.8, 0.1);
    EXPECT_NEAR(p.easting, 294578.9, 0.1);
    const GeoPoint back = UtmToGeo(Wgs84(), 35, p.easting, p.northing, 0.9996);
    EXPECT_NEAR(back.latitude, 42.5, 1e-7);
    EXPECT_NEAR(back.longitude, 24.5, 1e-7);

    // Easting 500000 and northing 0 are where the equator meets the central meridian, 35 * 6 - 183
    // = 27.
    const GeoPoint origin = UtmToGeo(Wgs84(), 35, 500000, 0, 0.9996);
    EXPECT_NEAR(origin.latitude, 0, 1e-12);
    EXPECT_NEAR(origin.longitude, 27, 1e-12);
}

TEST(Projection, GaussKruegerNorthingIsTheArcWithoutFalseNorthing) {
    // The northing equals the bare meridian arc only because this system has scale 1; a scale of
    // 0.9999 would shorten it by some 465 m at latitude 42.
    const Tprojection& z8 = CoordSystem(4);
    // Goes in as -1 and comes back as 24, worked out from zone 8.
    double centralMeridian = -1;
    int zone = CoordZoneNumber(z8);
    const GridPoint p = GeoToGrid(*z8.ellipsoid, z8.mode, centralMeridian, z8.zoneWidth, zone, 24.0, 42.0, z8.k0);
    EXPECT_EQ(centralMeridian, 24);
    EXPECT_EQ(zone, 8);
    EXPECT_DOUBLE_EQ(p.easting, 8500000);
    EXPECT_NEAR(p.northing, static_cast<double>(z8.ellipsoid->MeridianArc(42 * 3.1415926535897932385L / 180)), 1e-6);

    // A given central meridian serves when no zone is given.
    double cm = 27;
    int none = 0;
    const GridPoint q = GeoToGrid(*z8.ellipsoid, ProjModeUtm, cm, 6, none, 27.0, 42.0, 1);
    EXPECT_EQ(none, 0);
    EXPECT_DOUBLE_EQ(q.easting, 500000);
}

// Every projected system against PROJ inside its zone: grid from geographic and back, within 1 mm.
TEST(Projection, AgreesWithProjInsideEachZone) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const std::vector<LonLat> points = FixturePoints();
    // Guards against a short fixture, with which the loops below would compare little or nothing.
    ASSERT_GT(points.size(), 200u);

    for (const ZoneCase& c : zoneCases) {
        SCOPED_TRACE(c.projected);
        const Tprojection& sys = CoordSystem(c.system);
        const std::vector<std::array<double, 2>> reference = RunCs2cs(c.lonLat, c.projected);
        // Points and PROJ's answers are matched by index alone, so one lost line would shift every
        // pair after it.
        ASSERT_EQ(reference.size(), points.size());

        int checked = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const LonLat& ll = points[i];
            // Both borders count. The zone comes from the system and not from the longitude, so a
            // point at 24.0 is checked in UTM zone 34 and in zone 35.
            if (ll.lon < c.lonMin || ll.lon > c.lonMax) continue;
            ++checked;
            const double projEasting = reference[i][0];
            const double projNorthing = reference[i][1];

            // Set afresh for each point, because GeoToGrid can write to both variables.
            double centralMeridian = -1;
            int zone = CoordZoneNumber(sys);
            const GridPoint g =
                GeoToGrid(*sys.ellipsoid, sys.mode, centralMeridian, sys.zoneWidth, zone, ll.lon, ll.lat, sys.k0);
            EXPECT_NEAR(g.easting, projEasting, 1e-3) << ll.lon << " " << ll.lat;
            EXPECT_NEAR(g.northing, projNorthing, 1e-3) << ll.lon << " " << ll.lat;

            const GeoPoint back = GridToGeo(*sys.ellipsoid, sys.mode, -1, sys.zoneWidth, CoordZoneNumber(sys),
                                            projEasting, projNorthing, sys.k0);
            EXPECT_LT(GroundDistance(ll.lat, back.latitude - ll.lat, back.longitude - ll.lon), 1e-3)
                << ll.lon << " " << ll.lat;
        }
        // Without this a zone that no fixture point falls into would pass unchecked.
        EXPECT_GT(checked, 40);
    }
}

// Random points over the whole of each zone (every longitude of the zone, latitudes of the
// country and beyond), both ways, within 1 mm of PROJ: the fixture's grid could miss a fault
// between its points.
TEST(Projection, RandomPointsAcrossEachZoneAgreeWithProj) {
    if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
    TempDir dir;
    for (const ZoneCase& c : zoneCases) {
        SCOPED_TRACE(c.projected);
        // The seed depends only on the system number, so a failing point turns up again on the
        // next run.
        std::mt19937_64 rng(static_cast<uint64_t>(c.system) * 7919);
        std::uniform_real_distribution<double> lon(c.lonMin, c.lonMax), lat(39.0, 46.0);
        std::vector<LonLat> points(500);
        const std::string file = (dir.path / ("zone" + std::to_string(c.system) + ".txt")).string();
        {
            // The inner block closes the stream, which flushes it, before cs2cs reads the file.
            std::ofstream out(file);
            // 17 digits bring a double back exactly. The default 6 would write 24.1234567 as
            // 24.1235, more than 3 m away on the ground.
            out.precision(17);
            for (LonLat& p : points) {
                p = {lon(rng), lat(rng)};
                out << p.lon << ' ' << p.lat << '\n';
            }
        }
        const std::vector<std::array<double, 2>> reference = RunCs2cs(c.lonLat, c.projected, file);
        ASSERT_EQ(reference.size(), points.size());

        const Tprojection& sys = CoordSystem(c.system);
        for (size_t i = 0; i < points.size(); ++i) {
            const LonLat& ll = points[i];
            double centralMeridian = -1;
            int zone = CoordZoneNumber(sys);
            const GridPoint g =
                GeoToGrid(*sys.ellipsoid, sys.mode, centralMeridian, sys.zoneWidth, zone, ll.lon, ll.lat, sys.k0);
            EXPECT_NEAR(g.easting, reference[i][0], 1e-3) << ll.lon << " " << ll.lat;
            EXPECT_NEAR(g.northing, reference[i][1], 1e-3) << ll.lon << " " << ll.lat;
            const GeoPoint back = GridToGeo(*sys.ellipsoid, sys.mode, -1, sys.zoneWidth, CoordZoneNumber(sys),
                                            reference[i][0], reference[i][1], sys.k0);
            EXPECT_LT(GroundDistance(ll.lat, back.latitude - ll.lat, back.longitude - ll.lon), 1e-3)
                << ll.lon << " " << ll.lat;
        }
    }
}
