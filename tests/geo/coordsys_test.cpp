/*
 * Checks the table of coordinate systems and the functions that work from it. A system is known by
 * its number, from -1 for undefined to 10, and its entry supplies the names, the zone and the
 * ellipsoid. The number also decides how a pair of coordinates is read, as absolute or as an
 * offset, and which suffix a map's file name carries. Zone1970OfPoint works from the coordinates
 * alone.
 */
#include "core/codepage.h"
#include "geo/coordsys.h"
#include "geo/ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>

using namespace qm;

TEST(CoordSystems, TableOfSystems) {
    const CoordSysTable& table = CoordSystems();
    // The table starts with system -1, so a number lies one place further on; CoordSystem takes
    // the number itself.
    for (int n = -1; n <= 10; ++n)
        EXPECT_EQ(table[n + 1].number, n);

    EXPECT_EQ(CoordSystem(-1).longName, W1251("Недефинирана"));
    EXPECT_EQ(CoordSystem(-1).shortName, "UNDEF");
    EXPECT_EQ(CoordSystem(0).longName, W1251("1970 зона K3"));
    EXPECT_EQ(CoordSystem(0).shortName, "1970K3");
    EXPECT_EQ(CoordSystem(3).zoneLabel, "K9");
    EXPECT_EQ(CoordSystem(4).longName, W1251("1950 24(3) зона 8 осн. меридиан 24"));
    EXPECT_EQ(CoordSystem(9).longName, W1251("UTM 27(6) зона 35"));
    EXPECT_EQ(CoordSystem(10).longName, W1251("софийска"));
    EXPECT_EQ(CoordSystem(10).zoneLabel, "8");

    // Systems 5 and 7 do not share a file suffix or raster folder.
    EXPECT_EQ(CoordSystem(5).shortName, "1950Z9");
    EXPECT_EQ(CoordSystem(7).shortName, "1930Z9");
    // A reader of system 7 has two suffixes to look for, its own first and then the one it once
    // shared with system 5. System 5 has only its own.
    EXPECT_EQ(CoordSysShortNamesOnRead(7), (std::vector<std::string>{"1930Z9", "1950Z9"}));
    EXPECT_EQ(CoordSysShortNamesOnRead(5), (std::vector<std::string>{"1950Z9"}));

    EXPECT_EQ(CoordSystem(4).ellipsoid, &Ellipsoids()[EllKrassovsky]);
    EXPECT_EQ(CoordSystem(7).ellipsoid, &Ellipsoids()[EllHayford]);
    EXPECT_EQ(CoordSystem(8).ellipsoid, &Ellipsoids()[EllWgs84]);
    // The Sofia system has no ellipsoid, so code that follows this pointer must test it first.
    EXPECT_EQ(CoordSystem(10).ellipsoid, nullptr);
    // Both sides are brought to double, so that digits beyond double precision cannot make them
    // differ.
    EXPECT_EQ(static_cast<double>(CoordSystem(6).k0), static_cast<double>(0.9999L));

    EXPECT_THROW(CoordSystem(11), std::out_of_range);
    // -1 is a valid number, so -2 is the first one below the table.
    EXPECT_THROW(CoordSystem(-2), std::out_of_range);
    EXPECT_FALSE(ValidCoordSys(11));
}

TEST(CoordSystems, ZoneNumbersAndLookup) {
    EXPECT_EQ(CoordZoneNumber(CoordSystem(0)), 1);
    // The 1970 zones count 1 to 4 here, so K9 gives 4 and not 9.
    EXPECT_EQ(CoordZoneNumber(CoordSystem(3)), 4);
    EXPECT_EQ(CoordZoneNumber(CoordSystem(5)), 9);
    EXPECT_EQ(CoordZoneNumber(CoordSystem(6)), 8);
    EXPECT_EQ(CoordZoneNumber(CoordSystem(9)), 35);
    EXPECT_EQ(CoordZoneNumber(CoordSystem(10)), 8);
    EXPECT_EQ(CoordZoneNumbers(2, 1), 35); // kind 2 is in the table but no system has it
    // An unknown kind, or a zone place past the end of its kind, gives 0 and does not throw.
    EXPECT_EQ(CoordZoneNumbers(7, 0), 0);
    EXPECT_EQ(CoordZoneNumbers(8, 0), 0);
    EXPECT_EQ(CoordZoneNumbers(1, 4), 0);

    EXPECT_EQ(FindCoordSys(3, 1), 7);
    // A failed search returns -1, which is also the number of the undefined system, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(FindCoordSys(2, 0), -1);
    EXPECT_EQ(FindCoordSys(0, 2), 2);
    EXPECT_EQ(FindCoordSys(5, 0), 10);
    EXPECT_EQ(FindCoordSys(7, 0), -1);
}

TEST(CoordSystems, Zone1970OfPoint) {
    struct Case {
        double easting, northing;
        int zone;
    };
    // The result is the digit of the K label, not a system number, and 0 means no clear zone. Up
    // to 8560000 east, zone 3 lies above 4690000 and zone 9 below 4650000; further east the limits
    // are 4645000 and 4600000. The limits themselves and the strip between them give 0, as do
    // eastings of exactly 8000000, 9000000 and 10000000.
    const Case cases[] = {
        {8500000, 4700000, 3}, {8500000, 4670000, 0}, {9500000, 4600000, 5},  {8560000, 4700000, 0},
        {8500000, 4649999, 9}, {8500000, 4650000, 0}, {8500000, 4690000, 0},  {8500000, 4690001, 3},
        {8560001, 4599999, 9}, {8560001, 4600000, 0}, {8560001, 4645000, 0},  {8560001, 4645001, 3},
        {8559999, 4620000, 9}, {8000000, 4700000, 0}, {8000001, 4700000, 3},  {8999999, 4500000, 9},
        {9000000, 4600000, 0}, {9000001, 4600000, 5}, {9500000, 4650000, 0},  {9500000, 4690000, 0},
        {9500000, 4690001, 7}, {9999999, 4700000, 7}, {10000000, 4700000, 0}, {500000, 4700000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zone1970OfPoint(c.easting, c.northing), c.zone) << c.easting << " " << c.northing;
}

// Absolute coordinates or offsets from the reference point, by the map's system.
TEST(CoordSystems, AbsolutePairsByTheSystemAndTheReferencePoint) {
    // Here the northing comes before the easting, the reverse of the order in Zone1970OfPoint.
    struct Case {
        int system;
        double northing, easting;
        double refNorthing, refEasting;
        bool absolute;
    };
    // A reference point of (0, 0) means that there is none. For system 10 the pair 21000, 101000
    // lies about 1,400 from the reference point and 103,000 from zero, so it is absolute; 1000,
    // 1000 is the other way round and is an offset.
    const Case cases[] = {
        // UTM: an easting of the zone is absolute, whether or not the map has a reference point.
        {9, 4612345.1, 325432.2, 4610000, 325000, true},
        {9, 4612345.1, 325432.2, 0, 0, true},
        {8, 4712345.1, 712345.1, 4700000, 700000, true},
        {9, 1234.5, -567.25, 4610000, 325000, false},
        {9, 4612345.1, 8712345.1, 4610000, 325000, false}, // a 1970 easting is none of the zone
        // The 1970 and Gauss-Krueger zones: eastings with the zone prefix.
        {0, 4712345.1, 8712345.1, 4700000, 8500000, true},
        {0, 4712345.1, 712345.1, 4700000, 8500000, false},
        {4, 4650000, 8450000, 0, 0, true},
        {5, 4650000, 9450000, 4600000, 9400000, true},
        {6, 3650000, 8450000, 0, 0, false},
        // Undefined and Sofia systems: nearer the reference point than (0, 0) ...
        {-1, 4712345.1, 8712345.1, 4700000, 8500000, true},
        {-1, 12345.1, 2345.2, 4700000, 8500000, false},
        {10, 21000, 101000, 20000, 100000, true},
        {10, 1000, 1000, 20000, 100000, false},
        // ... and without one, both values above 1 000 000.
        {-1, 4712345.1, 8712345.1, 0, 0, true},
        {-1, 4712345.1, 712345.1, 0, 0, false},
        {9, std::nan(""), 325000, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsolutePair(c.system, c.northing, c.easting, c.refNorthing, c.refEasting), c.absolute)
            << c.system << ": " << c.northing << " " << c.easting;
}

TEST(CoordSystems, FileNameSuffix) {
    struct Case {
        std::string name;
        int oldSystem, newSystem;
        std::string expected;
    };
    // The old suffix is found without regard to case and removed, and the new one goes before the
    // extension, which keeps its case. A dot in a folder name starts no extension. An old system
    // that is not valid removes nothing, so the last name ends up with two suffixes.
    const Case cases[] = {
        {"/data/ab/LES1_1970K9.A", 3, 9, "/data/ab/LES1_UTM35.A"},
        {"/data/ab/LES1_1970K9.A", 3, 4, "/data/ab/LES1_1950Z8.A"},
        {"LES1_UNDEF.a", -1, 0, "LES1_1970K3.a"},
        {"LES1.A", -1, 7, "LES1_1930Z9.A"},
        // A file of system 7 written under the old shared name.
        {"C:\\maps\\LES1_1950Z9.A", 7, 6, "C:\\maps\\LES1_1930Z8.A"},
        {"LES1_1930Z9.A", 7, 5, "LES1_1950Z9.A"},
        {"les1_1970k9.a", 3, 8, "les1_UTM34.a"},
        // Only the first occurrence goes.
        {"A_UTM35_B_UTM35.A", 9, 8, "A_B_UTM35_UTM34.A"},
        {"dir.v2/LES1", 10, 9, "dir.v2/LES1_UTM35"},
        {"LES1_SOFIA.A", -2, 10, "LES1_SOFIA_SOFIA.A"},
    };
    for (const Case& c : cases) {
        // The function changes the name in place, so each case works on a copy.
        std::string name = c.name;
        EXPECT_TRUE(SetFileNameCoordSys(name, c.oldSystem, c.newSystem));
        EXPECT_EQ(name, c.expected) << c.name;
    }
    std::string name = "LES1_1970K3.A";
    // A new system that is not valid is refused before the old suffix is touched, so the name
    // stays whole.
    EXPECT_FALSE(SetFileNameCoordSys(name, 0, 11));
    EXPECT_EQ(name, "LES1_1970K3.A");
}
