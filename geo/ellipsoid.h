// Reference ellipsoids and the transverse Mercator (Gauss-Krueger) projection of the national
// coordinate systems: grid (northing, easting in metres) to geographic latitude and longitude
// (decimal degrees) and back, and the UTM shortcuts on top of them.
//
// Geodetic order inside: x is the northing, y the easting. The ellipsoid constants are long
// double; the conversions run in double, which holds a nanometre of any distance on the globe.
// No routine reports a failure: out-of-range input gives a numerical result, and callers check
// plausibility themselves.
#pragma once

#include <array>
#include <string>

namespace qm {

struct Tellipsoid {
    std::string name;    // Windows-1251
    long double a = 0;   // semi-major axis, metres
    long double b = 0;   // semi-minor axis, metres
    long double f = 0;   // flattening (a - b) / a
    long double e = 0;   // first eccentricity
    long double ep2 = 0; // second eccentricity squared
    long double e2 = 0;  // first eccentricity squared
    long double n = 0;   // third flattening (a - b) / (a + b)
    // Footpoint-latitude coefficients.
    long double A0 = 0, B2 = 0, C4 = 0, D6 = 0, E8 = 0;
    // Meridian-arc coefficients, already multiplied by a(1 - e2).
    long double MA = 0, MB = 0, MC = 0, MD = 0, ME = 0;

    // Sets name, a and b and derives every other field from them.
    void Init(std::string aname, long double aa, long double ab);
    // Meridian arc from the equator to latitude phi (radians), metres.
    long double MeridianArc(long double phi) const;
};

// Index into Ellipsoids().
enum EllipsoidIndex { EllWgs84 = 0, EllKrassovsky = 1, EllGsr80 = 2, EllHayford = 3 };

// The four ellipsoids, initialised on first use: "WGS84", "Красовски", "GSR80", "Hayford".
// Main thread only; the records never move, so pointers to them stay valid.
const std::array<Tellipsoid, 4>& Ellipsoids();

// Projection mode: 2 = UTM (false easting 500 000); any other value = Gauss-Krueger with the zone
// number prefixed to the easting (false easting zone * 1 000 000 + 500 000).
constexpr int ProjModeUtm = 2;
constexpr int ProjModeGaussKrueger = 1;

struct GeoPoint {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
};

struct GridPoint {
    double northing = 0; // metres
    double easting = 0;  // metres
};

// Central meridian (degrees) of a zone: width 3 -> 3z; width 6 with UTM -> 6z - 183; width 6
// otherwise -> 6z - 3.
long double ZoneCentralMeridian(int mode, int zoneWidth, int zoneNumber);
// False easting of a zone: UTM 500 000, otherwise zone * 1 000 000 + 500 000.
long double ZoneFalseEasting(int mode, int zoneNumber);

// Grid to geographic. A zone number > 0 sets the central meridian; otherwise centralMeridian
// (degrees) is used.
GeoPoint GridToGeo(const Tellipsoid& ell, int mode, double centralMeridian, int zoneWidth, int zoneNumber,
                   double easting, double northing, long double k0);

// Geographic to grid. A zone number > 0 sets the central meridian, which is returned. Otherwise,
// when centralMeridian is negative and the zone is a 6-degree UTM zone, the zone is chosen from the
// longitude and both are returned.
GridPoint GeoToGrid(const Tellipsoid& ell, int mode, double& centralMeridian, int zoneWidth, int& zoneNumber,
                    double longitude, double latitude, long double k0);

// UTM grid to geographic in the given zone (callers pass k0 = 0.9996).
GeoPoint UtmToGeo(const Tellipsoid& ell, int zoneNumber, double easting, double northing, long double k0);

struct UtmPoint {
    double northing = 0;
    double easting = 0;
    int zone = 0; // the UTM zone chosen from the longitude
};

// Geographic to UTM in the zone of the longitude (callers pass k0 = 0.9996).
UtmPoint GeoToUtm(const Tellipsoid& ell, double longitude, double latitude, long double k0);

// UTM zone of a longitude in degrees (zone 34 holds 18..24 E, 35 holds 24..30 E); 0 for a
// longitude that is no number or lies millions of degrees out.
int UtmZoneOfLongitude(double longitude);

} // namespace qm
