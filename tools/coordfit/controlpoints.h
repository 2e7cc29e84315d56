// Control points: the same geodetic points in every national coordinate system, read from the
// tab-separated tables in data/control-points (see its README), joined by point number.
//
// Coordinates are absolute metres in geodetic order, (northing, easting). The UTM and Sofia
// coordinates are not in the tables: UTM comes from the BGS 2005 "KK" coordinates through
// geographic GRS80 coordinates, Sofia is 1950 zone 8 moved by the Sofia shift.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm::coordfit {

// The systems the tables give, by coordinate-system number (0..10).
inline constexpr int SystemCount = 11;

struct GridXY {
    double northing = 0;
    double easting = 0;
};

struct ControlPoint {
    std::string id;                       // point number as the tables write it
    int row = 0;                          // 1-based row in the tables, the order of the source
    bool heldOut = false;                 // every fifth row is kept out of the fits and checks them
    int zone1970 = 0;                     // own 1970 zone: 3, 5, 7 or 9; 0 when the set does not say
    char side1930 = '?';                  // 'W' or 'E' of the jump of the 1930 system; '?' unknown
    GridXY kk;                            // BGS 2005, cadastral Lambert projection "KK"
    double latitude = 0, longitude = 0;   // GRS80 degrees, from KK
    std::array<GridXY, SystemCount> at{}; // the point in system n
};

struct ControlSet {
    std::vector<ControlPoint> points;
    std::vector<std::string> dropped; // ids left out as a second copy of an earlier point
};

// The file of a system's table ("BGS1970K9.tsv"); empty for systems computed from others.
std::string TableFileName(int system);

// Reads the tables of one set from folder (data/control-points or its js-10000 subfolder);
// regionsFile, when given, names the per-point regions table. A point listed twice under two
// numbers with the same coordinates in every table is kept once. Throws std::runtime_error
// naming the file and line of the first fault.
ControlSet ReadControlSet(const std::filesystem::path& folder,
                          const std::optional<std::filesystem::path>& regionsFile = std::nullopt);

// GRS80 latitude and longitude (degrees) of a point of the cadastral Lambert projection "KK".
void KkToGeographic(double northing, double easting, double& latitude, double& longitude);
// And back.
GridXY GeographicToKk(double latitude, double longitude);

// A point of the transverse Mercator projection on the WGS84 ellipsoid, exact to a micrometre
// within the country (Krueger's series in the third flattening); UTM with k0 0.9996 and false
// easting 500 000 for the zone's central meridian.
GridXY ExactUtm(int zone, double latitude, double longitude);

// The shift from 1950 zone 8 to the Sofia system.
inline constexpr double SofiaShiftNorthing = -4680000.0;
inline constexpr double SofiaShiftEasting = -8400000.0;

} // namespace qm::coordfit
