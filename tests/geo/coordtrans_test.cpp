#include "geo/coordtrans.h"
#include "geo/coordtransdata.h"
#include "geo/ellipsoid.h"
#include "tests/geo/cs2cs_reference.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// An identity polynomial of 15 terms for a pair.
StoredCoordRecord Identity(int source, int target) {
    StoredCoordRecord r;
    r.source = source;
    r.target = target;
    r.forwardNorthing[1] = r.inverseNorthing[1] = 1;
    r.forwardEasting[2] = r.inverseEasting[2] = 1;
    return r;
}

// A 3-term record that moves the point `from` onto the point `to`.
StoredCoordRecord Shift(int source, int target, GridPoint from, GridPoint to) {
    StoredCoordRecord r = Identity(source, target);
    r.terms = 3;
    r.x0 = from.northing;
    r.y0 = from.easting;
    r.X0 = to.northing;
    r.Y0 = to.easting;
    return r;
}

std::unique_ptr<CoordTransTable> Build(const std::vector<StoredCoordRecord>& records) {
    auto table = std::make_unique<CoordTransTable>();
    BuildCoordTransforms(*table, records);
    return table;
}

std::vector<StoredCoordRecord> ShippedRecords() {
    const CoordTransData data = ReadCoordTransData(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName);
    EXPECT_TRUE(data.problems.empty()) << (data.problems.empty() ? "" : data.problems.front());
    return data.records;
}

GridPoint Convert(const tcoordtrans& r, GridPoint p) {
    GridPoint out{-1, -1};
    EXPECT_TRUE(r.Transform(p.northing, p.easting, out.northing, out.easting));
    return out;
}

GridPoint ConvertBack(const tcoordtrans& r, GridPoint p) {
    GridPoint out{-1, -1};
    EXPECT_TRUE(r.TransformBack(p.northing, p.easting, out.northing, out.easting));
    return out;
}

// The grid point of a longitude and latitude in a projected system.
GridPoint Project(int system, double lon, double lat) {
    const Tprojection& sys = CoordSystem(system);
    double centralMeridian = -1;
    int zone = CoordZoneNumber(sys);
    return GeoToGrid(*sys.ellipsoid, sys.mode, centralMeridian, sys.zoneWidth, zone, lon, lat, sys.k0);
}

constexpr double Tiny = 1e-6; // metres

} // namespace

// With a record for every stored pair, the table links exactly the systems it should:
// P stored, p mirrored, G through geographic coordinates, C chain, - none.
TEST(CoordTransforms, SystemsLinkedByAConversion) {
    std::vector<StoredCoordRecord> records;
    for (int s = 0; s <= 10; ++s)
        for (int t = 0; t <= 10; ++t)
            if (IsStoredCoordPair(s, t)) records.push_back(Identity(s, t));
    EXPECT_EQ(records.size(), 33u);
    const auto table = Build(records);

    const char* const expected[11] = {
        "-PPPPPPPPP-", "p-PPPPPPPP-", "pp-PPPPPPP-", "ppp-PPPPPPP", "ppppGG--P-P", "ppppGG----C",
        "pppp--GG---", "pppp--GG---", "ppppp---GGP", "pppp----GGC", "---ppC--pC-",
    };
    for (int s = 0; s <= 10; ++s)
        for (int t = 0; t <= 10; ++t) {
            const tcoordtrans& r = table->Record(s, t);
            char got = "-?GC"[r.kind];
            if (r.kind == tcoordtrans::KindPolynomial) got = s < t ? 'P' : 'p';
            EXPECT_EQ(got, expected[s][t]) << s << " -> " << t;
            EXPECT_EQ(r.SourceNumber(), s);
            EXPECT_EQ(r.TargetNumber(), t);
        }
    for (int n = -1; n <= 10; ++n) {
        EXPECT_FALSE(table->Record(-1, n).Defined());
        EXPECT_FALSE(table->Record(n, -1).Defined());
    }
}

// Without stored records only the conversions through geographic coordinates remain; the chains
// lack a link and convert nothing, and say so.
TEST(CoordTransforms, MissingRecordsMeanNoConversion) {
    const auto table = Build({});
    for (int s = -1; s <= 10; ++s)
        for (int t = -1; t <= 10; ++t) {
            const bool sameEllipsoid = (s >= 4 && s <= 9 && t >= 4 && t <= 9 && s / 2 == t / 2);
            EXPECT_EQ(table->Record(s, t).kind, sameEllipsoid ? tcoordtrans::KindGeographic : tcoordtrans::KindNone)
                << s << " -> " << t;
        }

    double n = 123, e = 456;
    EXPECT_FALSE(table->Record(0, 4).Transform(4700000, 8500000, n, e));
    EXPECT_FALSE(table->Record(10, 5).Transform(20000, 100000, n, e));
    EXPECT_FALSE(table->Record(5, 10).TransformBack(20000, 100000, n, e));
    EXPECT_FALSE(table->Record(-1, 9).Transform(4700000, 500000, n, e));
    EXPECT_EQ(n, 123);
    EXPECT_EQ(e, 456);

    // A record with an unsupported number of terms converts nothing either.
    tcoordtrans odd = table->Record(4, 5);
    odd.kind = tcoordtrans::KindPolynomial;
    odd.terms = 7;
    EXPECT_FALSE(odd.Transform(4700000, 8500000, n, e));
    EXPECT_EQ(n, 123);
}

// Each polynomial term in its place: u of the northing, v of the easting, in units of 100 km.
TEST(CoordTransforms, PolynomialTerms) {
    const GridPoint in{4650000, 8620000}; // u = 0.5, v = 0.2 from the source origin
    struct Case {
        int term;
        double value; // the term at (u, v), times 100 000
    };
    const Case cases[] = {
        {0, 100000}, {1, 50000}, {2, 20000}, {3, 25000}, {4, 4000},  {5, 10000}, {6, 12500}, {7, 800},
        {8, 5000},   {9, 2000},  {10, 6250}, {11, 160},  {12, 2500}, {13, 400},  {14, 1000},
    };
    for (const Case& c : cases) {
        StoredCoordRecord r;
        r.source = 0;
        r.target = 1;
        r.x0 = 4600000;
        r.y0 = 8600000;
        r.X0 = 4700000;
        r.Y0 = 9400000;
        r.forwardNorthing[c.term] = 1;
        r.forwardEasting[c.term] = 2;
        const auto table = Build({r});
        const GridPoint out = Convert(table->Record(0, 1), in);
        EXPECT_NEAR(out.northing, 4700000 + c.value, Tiny) << "term " << c.term;
        EXPECT_NEAR(out.easting, 9400000 + 2 * c.value, Tiny) << "term " << c.term;

        // Fewer terms leave the later ones out.
        for (int terms : {6, 10}) {
            r.terms = terms;
            const auto cut = Build({r});
            const double expected = c.term < terms ? c.value : 0;
            EXPECT_NEAR(Convert(cut->Record(0, 1), in).northing, 4700000 + expected, Tiny) << c.term << "/" << terms;
        }
    }
}

// The reverse of a stored record runs its inverse coefficients with the origins and windows
// exchanged; TransformBack of the forward record does the same.
TEST(CoordTransforms, MirroredRecordIsTheInverse) {
    StoredCoordRecord r = Identity(1, 6);
    r.x0 = 4650000;
    r.y0 = 9400000;
    r.X0 = 4660000;
    r.Y0 = 8450000;
    r.forwardNorthing = {0.01L, 0.999L, 0.038L};
    r.forwardEasting = {0.02L, -0.038L, 0.999L};
    // The inverse of the 2 x 2 matrix above, and of the offset it adds.
    const long double det = 0.999L * 0.999L + 0.038L * 0.038L;
    r.inverseNorthing = {0, 0.999L / det, -0.038L / det};
    r.inverseEasting = {0, 0.038L / det, 0.999L / det};
    r.inverseNorthing[0] = -(r.inverseNorthing[1] * 0.01L + r.inverseNorthing[2] * 0.02L);
    r.inverseEasting[0] = -(r.inverseEasting[1] * 0.01L + r.inverseEasting[2] * 0.02L);
    r.windowMin = {4600000, 9350000, 4610000, 8400000};
    r.windowMax = {4700000, 9450000, 4710000, 8500000};
    const auto table = Build({r});

    const tcoordtrans& forward = table->Record(1, 6);
    const tcoordtrans& reverse = table->Record(6, 1);
    EXPECT_EQ(reverse.kind, tcoordtrans::KindPolynomial);
    EXPECT_EQ(static_cast<double>(reverse.x0), 4660000);
    EXPECT_EQ(static_cast<double>(reverse.Y0), 9400000);
    EXPECT_EQ(static_cast<double>(reverse.windowMin[tcoordtrans::WinSourceEasting]), 8400000);
    EXPECT_EQ(static_cast<double>(reverse.windowMax[tcoordtrans::WinTargetNorthing]), 4700000);

    const GridPoint p{4671234.5, 9387654.25};
    const GridPoint q = Convert(forward, p);
    EXPECT_GT(std::abs(q.northing - p.northing), 1000);
    const GridPoint viaReverse = Convert(reverse, q);
    const GridPoint viaBack = ConvertBack(forward, q);
    EXPECT_NEAR(viaReverse.northing, p.northing, Tiny);
    EXPECT_NEAR(viaReverse.easting, p.easting, Tiny);
    EXPECT_EQ(viaBack.northing, viaReverse.northing);
    EXPECT_EQ(viaBack.easting, viaReverse.easting);
}

TEST(CoordTransforms, ShippedSofiaShift) {
    const std::vector<StoredCoordRecord> shipped = ShippedRecords();
    // A record for every stored pair, each once.
    EXPECT_EQ(shipped.size(), 33u);
    for (const StoredCoordRecord& r : shipped)
        EXPECT_TRUE(IsStoredCoordPair(r.source, r.target)) << r.source << " -> " << r.target;
    const auto table = Build(shipped);

    const tcoordtrans& toSofia = table->Record(4, 10);
    EXPECT_EQ(toSofia.kind, tcoordtrans::KindPolynomial);
    EXPECT_EQ(toSofia.terms, 3);
    const GridPoint s = Convert(toSofia, {4700000.25, 8512345.5});
    EXPECT_NEAR(s.northing, 20000.25, 1e-8);
    EXPECT_NEAR(s.easting, 112345.5, 1e-8);
    const GridPoint back = Convert(table->Record(10, 4), {20000.25, 112345.5});
    EXPECT_NEAR(back.northing, 4700000.25, 1e-8);
    EXPECT_NEAR(back.easting, 8512345.5, 1e-8);

    EXPECT_DOUBLE_EQ(static_cast<double>(toSofia.windowMin[tcoordtrans::WinSourceNorthing]), 4577673.231);
    EXPECT_DOUBLE_EQ(static_cast<double>(toSofia.windowMax[tcoordtrans::WinTargetEasting]), 267426.981);
    EXPECT_DOUBLE_EQ(static_cast<double>(table->Record(10, 4).windowMin[tcoordtrans::WinSourceEasting]), -67426.979);
    // The origins as the map model reads them.
    EXPECT_DOUBLE_EQ(static_cast<double>(toSofia.e1()), 4698733.1197);
    EXPECT_DOUBLE_EQ(static_cast<double>(toSofia.e4()), 100000.0);

    // The chains through 1950 zone 8 and through 1970 K9 have both links.
    EXPECT_EQ(table->Record(10, 5).kind, tcoordtrans::KindChain);
    EXPECT_EQ(table->Record(5, 10).kind, tcoordtrans::KindChain);
    EXPECT_EQ(table->Record(10, 9).kind, tcoordtrans::KindChain);
    EXPECT_EQ(table->Record(9, 10).kind, tcoordtrans::KindChain);
    EXPECT_EQ(table->Record(3, 10).kind, tcoordtrans::KindPolynomial);
}

// 1970 K9 -> Sofia is 1970 K9 -> 1950 zone 8 moved into the Sofia system; the chains through
// 1970 K9 follow from it.
TEST(CoordTransforms, K9ToSofiaFollowsK9To1950) {
    StoredCoordRecord k9To1950 = Shift(3, 4, {4600000, 8700000}, {4610000, 8450000});
    k9To1950.terms = 15;
    k9To1950.forwardNorthing[0] = 0.01L; // 1 km beyond the shift, and its inverse
    k9To1950.inverseNorthing[0] = -0.01L;
    k9To1950.windowMin = {4500000, 8600000, 4510000, 8350000};
    k9To1950.windowMax = {4700000, 8800000, 4710000, 8550000};
    const StoredCoordRecord k9ToUtm = Shift(3, 9, {4600000, 8700000}, {4605000, 310000});
    std::vector<StoredCoordRecord> records;
    for (const StoredCoordRecord& r : ShippedRecords())
        if (r.source == 4 && r.target == 10) records.push_back(r);
    ASSERT_EQ(records.size(), 1u);
    records.push_back(k9To1950);
    records.push_back(k9ToUtm);
    const auto table = Build(records);

    const tcoordtrans& k9ToSofia = table->Record(3, 10);
    ASSERT_EQ(k9ToSofia.kind, tcoordtrans::KindPolynomial);
    EXPECT_EQ(k9ToSofia.TargetNumber(), 10);
    const GridPoint p{4623456.5, 8712345.25};
    const GridPoint in1950 = Convert(table->Record(3, 4), p);
    const GridPoint inSofia = Convert(k9ToSofia, p);
    EXPECT_NEAR(inSofia.northing, in1950.northing - 4680000, Tiny);
    EXPECT_NEAR(inSofia.easting, in1950.easting - 8400000, Tiny);
    EXPECT_EQ(static_cast<double>(k9ToSofia.windowMin[tcoordtrans::WinSourceEasting]), 8600000);
    EXPECT_EQ(static_cast<double>(k9ToSofia.windowMin[tcoordtrans::WinTargetNorthing]), 4510000 - 4680000);
    EXPECT_EQ(static_cast<double>(k9ToSofia.windowMax[tcoordtrans::WinTargetEasting]), 8550000 - 8400000);

    // Sofia -> UTM 35 runs Sofia -> 1970 K9 -> UTM 35, and back.
    const tcoordtrans& sofiaToUtm = table->Record(10, 9);
    ASSERT_EQ(sofiaToUtm.kind, tcoordtrans::KindChain);
    const GridPoint utm = Convert(sofiaToUtm, inSofia);
    const GridPoint expected = Convert(table->Record(3, 9), Convert(table->Record(10, 3), inSofia));
    EXPECT_NEAR(utm.northing, expected.northing, Tiny);
    EXPECT_NEAR(utm.easting, expected.easting, Tiny);
    const GridPoint sofiaAgain = Convert(table->Record(9, 10), utm);
    EXPECT_NEAR(sofiaAgain.northing, inSofia.northing, 1e-5);
    EXPECT_NEAR(sofiaAgain.easting, inSofia.easting, 1e-5);
    const GridPoint viaBack = ConvertBack(sofiaToUtm, utm);
    EXPECT_NEAR(viaBack.northing, inSofia.northing, 1e-5);
}

// The conversions through geographic coordinates, and the chains to the Sofia system, against
// PROJ: both systems' grid points of the same fixture point.
TEST(CoordTransforms, ThroughGeographicAgreesWithProj) {
    QM_NEED_TOOL(Cs2csAvailable(), "cs2cs (proj-bin)");
    const auto table = Build(ShippedRecords());
    const std::vector<LonLat> points = FixturePoints();

    const char* const z8_1950 = "+proj=tmerc +lon_0=24 +k=1 +x_0=8500000 +ellps=krass";
    const char* const z9_1950 = "+proj=tmerc +lon_0=27 +k=1 +x_0=9500000 +ellps=krass";
    const char* const sofia = "+proj=tmerc +lon_0=24 +k=1 +x_0=100000 +y_0=-4680000 +ellps=krass";
    const char* const z8_1930 = "+proj=tmerc +lon_0=24 +k=0.9999 +x_0=8500000 +ellps=intl";
    const char* const z9_1930 = "+proj=tmerc +lon_0=27 +k=0.9999 +x_0=9500000 +ellps=intl";
    struct Case {
        int source, target;
        const char *lonLat, *from, *to;
        double lonMin, lonMax;
    };
    const Case cases[] = {
        {4, 5, LonLatKrassovsky, z8_1950, z9_1950, 24, 27},
        {10, 5, LonLatKrassovsky, sofia, z9_1950, 24, 27},
        {6, 7, LonLatHayford, z8_1930, z9_1930, 24, 27},
        {8, 9, LonLatWgs84, "+proj=utm +zone=34 +ellps=WGS84", "+proj=utm +zone=35 +ellps=WGS84", 23, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        const auto from = RunCs2cs(c.lonLat, c.from);
        const auto to = RunCs2cs(c.lonLat, c.to);
        ASSERT_EQ(from.size(), points.size());
        ASSERT_EQ(to.size(), points.size());
        const tcoordtrans& forward = table->Record(c.source, c.target);
        const tcoordtrans& reverse = table->Record(c.target, c.source);
        int checked = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].lon < c.lonMin || points[i].lon > c.lonMax) continue;
            ++checked;
            const GridPoint a{from[i][1], from[i][0]};
            const GridPoint b{to[i][1], to[i][0]};
            const GridPoint ab = Convert(forward, a);
            EXPECT_NEAR(ab.northing, b.northing, 1e-3) << points[i].lon << " " << points[i].lat;
            EXPECT_NEAR(ab.easting, b.easting, 1e-3) << points[i].lon << " " << points[i].lat;
            const GridPoint ba = Convert(reverse, b);
            EXPECT_NEAR(ba.northing, a.northing, 1e-3);
            EXPECT_NEAR(ba.easting, a.easting, 1e-3);
            const GridPoint back = ConvertBack(forward, b);
            EXPECT_NEAR(back.northing, a.northing, 1e-3);
            EXPECT_NEAR(back.easting, a.easting, 1e-3);
        }
        EXPECT_GT(checked, 20);
    }
}

TEST(CoordSysToGeo, UtmPointsAndSystemsWithoutARecord) {
    const auto table = Build(ShippedRecords());
    double lat = 0, lon = 0;

    const UtmPoint p35 = GeoToUtm(Ellipsoids()[EllWgs84], 25.3, 42.7, 0.9996);
    ASSERT_TRUE(CoordSysToGeo(*table, 9, p35.easting, p35.northing, lat, lon));
    EXPECT_NEAR(lat, 42.7, 1e-9);
    EXPECT_NEAR(lon, 25.3, 1e-9);
    // A UTM 35 point west of 24 E stays in its own zone.
    const GridPoint west35 = Project(9, 23.2, 42.1);
    ASSERT_TRUE(CoordSysToGeo(*table, 9, west35.easting, west35.northing, lat, lon));
    EXPECT_NEAR(lon, 23.2, 1e-8);
    const GridPoint p34 = Project(8, 22.9, 41.8);
    ASSERT_TRUE(CoordSysToGeo(*table, 8, p34.easting, p34.northing, lat, lon));
    EXPECT_NEAR(lat, 41.8, 1e-9);
    EXPECT_NEAR(lon, 22.9, 1e-9);

    // The 1950 and 1930 systems, the undefined one, and Sofia without its K9 records write nothing.
    for (int system : {4, 5, 6, 7, -1, 10, 11}) {
        lat = lon = -7;
        EXPECT_FALSE(CoordSysToGeo(*table, system, 8500000, 4700000, lat, lon)) << system;
        EXPECT_EQ(lat, -7);
        EXPECT_EQ(lon, -7);
    }
    // An implausible UTM easting writes nothing either, nor does a point that is no number
    // (a damaged map), in its own system or after a conversion.
    EXPECT_FALSE(CoordSysToGeo(*table, 9, 1200000, 4700000, lat, lon));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int system : {9, 8, 0}) {
        EXPECT_FALSE(CoordSysToGeo(*table, system, nan, 4700000, lat, lon)) << system;
        EXPECT_FALSE(CoordSysToGeo(*table, system, 500000, nan, lat, lon)) << system;
    }
    EXPECT_EQ(lat, -7);
    EXPECT_EQ(lon, -7);
}

// A 1970 point comes out through UTM 35 first and, west of 24 E, once more through UTM 34. Each
// record below moves the point P onto a chosen UTM point; the zone-34 one is set one metre off,
// so that the answer tells which pass produced it.
TEST(CoordSysToGeo, SwitchesToZone34AtMostOnce) {
    const GridPoint P{4700000, 8500000};
    auto onto = [&](double lon, double lat, double eastingOffset) {
        std::vector<StoredCoordRecord> records;
        const GridPoint q35 = Project(9, lon, lat);
        const GridPoint q34 = Project(8, lon, lat);
        records.push_back(Shift(0, 9, P, q35));
        records.push_back(Shift(0, 8, P, {q34.northing, q34.easting + eastingOffset}));
        return records;
    };
    double lat = 0, lon = 0;

    // East of 24 E: one pass through zone 35.
    auto table = Build(onto(25.0, 42.5, 1));
    ASSERT_TRUE(CoordSysToGeo(*table, 0, P.easting, P.northing, lat, lon));
    EXPECT_NEAR(lon, 25.0, 1e-9);

    // West of 24 E: the answer of zone 34.
    table = Build(onto(23.3, 42.5, 1));
    ASSERT_TRUE(CoordSysToGeo(*table, 0, P.easting, P.northing, lat, lon));
    const GridPoint q34 = Project(8, 23.3, 42.5);
    const GeoPoint expected = UtmToGeo(Ellipsoids()[EllWgs84], 34, q34.easting + 1, q34.northing, 0.9996);
    EXPECT_NEAR(lon, expected.longitude, 1e-12);
    EXPECT_NEAR(lat, expected.latitude, 1e-12);

    // Zone 35 says just west of 24 E and zone 34 just east of it: one switch, then done.
    std::vector<StoredCoordRecord> records = onto(23.99999, 42.5, 0);
    records[1] = Shift(0, 8, P, Project(8, 24.00001, 42.5));
    table = Build(records);
    ASSERT_TRUE(CoordSysToGeo(*table, 0, P.easting, P.northing, lat, lon));
    EXPECT_NEAR(lon, 24.00001, 1e-9);

    // Without a record to zone 34 the zone-35 answer stands.
    records = onto(23.3, 42.5, 0);
    records.pop_back();
    table = Build(records);
    ASSERT_TRUE(CoordSysToGeo(*table, 0, P.easting, P.northing, lat, lon));
    EXPECT_NEAR(lon, 23.3, 1e-8);

    // Outside 22..29 E no second pass is tried.
    table = Build(onto(21.5, 42.5, 1));
    ASSERT_TRUE(CoordSysToGeo(*table, 0, P.easting, P.northing, lat, lon));
    EXPECT_NEAR(lon, 21.5, 1e-7);
}

TEST(CoordTransforms, ProgramTableFromTheDataFile) {
    const CoordInitReport missing = InitCoordSystems("/nonexistent/coordtrans.txt");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.recordsLoaded, 0);
    EXPECT_FALSE(CoordTransform(4, 10).Defined());
    EXPECT_EQ(CoordTransform(4, 5).kind, tcoordtrans::KindGeographic);

    const CoordInitReport shipped = InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName);
    EXPECT_TRUE(shipped.ok());
    EXPECT_EQ(shipped.recordsLoaded, 33);
    EXPECT_TRUE(CoordTransform(4, 10).Defined());
    EXPECT_EQ(&ProjectionTable(), &CoordTransforms());
    EXPECT_THROW(CoordTransform(12, 0), std::out_of_range);

    // A Sofia point reaches WGS84 through 1970 K9 and UTM 35; the 1950 datum lies some 100 m
    // from WGS84, a few thousandths of a degree.
    const GridPoint sofia = Project(4, 24.1, 42.0);
    double lat = 0, lon = 0;
    ASSERT_TRUE(CoordSysToGeo(10, sofia.easting - 8400000, sofia.northing - 4680000, lat, lon));
    EXPECT_NEAR(lat, 42.0, 0.005);
    EXPECT_NEAR(lon, 24.1, 0.005);
}
