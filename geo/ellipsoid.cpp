#include "geo/ellipsoid.h"

#include "core/angleunits.h"
#include "core/codepage.h"

#include <cmath>

namespace qm {

namespace {

// The footpoint iteration converges in a few steps for any northing of the country; the bound
// only guards against input far outside it.
constexpr int MaxFootpointIterations = 100;

struct SinCos {
    long double s, c;
};

SinCos SinCosOf(long double angle) {
    SinCos r;
    ::sincosl(angle, &r.s, &r.c);
    return r;
}

// sin 2x, sin 4x, sin 6x, sin 8x from sin x and cos x by the multiple-angle identities: one
// extended-precision sine and cosine instead of four sines, the costly part of every conversion.
struct EvenSines {
    long double s2, s4, s6, s8;
};

EvenSines EvenSinesOf(SinCos x) {
    const long double s2 = 2 * x.s * x.c;
    const long double c2 = (x.c - x.s) * (x.c + x.s);
    const long double s4 = 2 * s2 * c2;
    const long double c4 = (c2 - s2) * (c2 + s2);
    return {s2, s4, s4 * c2 + c4 * s2, 2 * s4 * c4};
}

long double ArcOf(const Tellipsoid& ell, long double phi, const EvenSines& m) {
    return ell.MA * phi - ell.MB / 2 * m.s2 + ell.MC / 4 * m.s4 - ell.MD / 6 * m.s6 + ell.ME / 8 * m.s8;
}

} // namespace

void Tellipsoid::Init(std::string aname, long double aa, long double ab) {
    name = std::move(aname);
    a = aa;
    b = ab;
    f = (a - b) / a;
    const long double ratio2 = (b / a) * (b / a);
    e2 = 1.0L - ratio2;
    e = std::sqrt(e2);
    ep2 = (a / b) * (a / b) - 1.0L;
    n = (a - b) / (a + b);

    const long double e4 = e2 * e2;
    const long double e6 = e4 * e2;
    const long double e8 = e6 * e2;
    A0 = 1.0L + 3.0L / 4 * e2 + 45.0L / 64 * e4 + 175.0L / 256 * e6 + 11025.0L / 16384 * e8;
    B2 = 3.0L / 8 * e2 + 15.0L / 32 * e4 + 525.0L / 1024 * e6 + 2205.0L / 4096 * e8;
    C4 = 15.0L / 256 * e4 + 105.0L / 1024 * e6 + 2205.0L / 16384 * e8;
    D6 = 35.0L / 3072 * e6 + 105.0L / 4096 * e8;
    E8 = 315.0L / 131072 * e8;

    const long double scale = a * (1.0L - e2);
    MA = scale * A0;
    MB = scale * (3.0L / 4 * e2 + 15.0L / 16 * e4 + 525.0L / 512 * e6 + 2205.0L / 2048 * e8);
    MC = scale * (15.0L / 64 * e4 + 105.0L / 256 * e6 + 2205.0L / 4096 * e8);
    MD = scale * (35.0L / 512 * e6 + 315.0L / 2048 * e8);
    ME = scale * (315.0L / 16384 * e8);
}

long double Tellipsoid::MeridianArc(long double phi) const {
    return ArcOf(*this, phi, EvenSinesOf(SinCosOf(phi)));
}

const std::array<Tellipsoid, 4>& Ellipsoids() {
    static const std::array<Tellipsoid, 4> table = [] {
        std::array<Tellipsoid, 4> t;
        t[EllWgs84].Init("WGS84", 6378137.0L, 6356752.3142L);
        t[EllKrassovsky].Init(W1251("Красовски"), 6378245.0L, 6356863.01877L);
        t[EllGsr80].Init("GSR80", 6378137.0L, 6356752.3141L);
        t[EllHayford].Init("Hayford", 6378388.0L, 6378388.0L * 296.0L / 297.0L);
        return t;
    }();
    return table;
}

long double ZoneCentralMeridian(int mode, int zoneWidth, int zoneNumber) {
    if (zoneWidth == 3) return 3.0L * zoneNumber;
    if (mode == ProjModeUtm) return 6.0L * zoneNumber - 183;
    return 6.0L * zoneNumber - 3;
}

long double ZoneFalseEasting(int mode, int zoneNumber) {
    if (mode == ProjModeUtm) return 500000.0L;
    return zoneNumber * 1000000.0L + 500000.0L;
}

int UtmZoneOfLongitude(double longitude) {
    // floor, so that western longitudes fall into their own zone; the same as the integer part of
    // longitude / 6 for every eastern longitude.
    const double zone = std::floor(longitude / 6.0) + 31;
    // A longitude that is no number or lies far outside the globe (a damaged table row) has
    // no zone; converting it to int would be undefined.
    if (!(std::fabs(zone) <= 1e6)) return 0;
    return static_cast<int>(zone);
}

GeoPoint GridToGeo(const Tellipsoid& ell, int mode, double centralMeridian, int zoneWidth, int zoneNumber,
                   double easting, double northing, long double k0) {
    const long double cm = zoneNumber > 0 ? ZoneCentralMeridian(mode, zoneWidth, zoneNumber) : centralMeridian;
    const long double y = (easting - ZoneFalseEasting(mode, zoneNumber)) / k0;

    const long double phi0 = (northing / k0) / ell.MA;
    long double phif = phi0;
    SinCos sc = SinCosOf(phif);
    for (int i = 0; i < MaxFootpointIterations; ++i) {
        const EvenSines m = EvenSinesOf(sc);
        const long double next = phi0 + (ell.B2 * m.s2 - ell.C4 * m.s4 + ell.D6 * m.s6 - ell.E8 * m.s8) / ell.A0;
        const long double step = next - phif;
        phif = next;
        if (std::fabs(step) < 1e-10L) {
            // The last step is below 1e-10: sine and cosine follow it to first order, exact to
            // 1e-20, which spares one more extended-precision sine and cosine.
            sc = {sc.s + sc.c * step, sc.c - sc.s * step};
            break;
        }
        sc = SinCosOf(phif);
    }

    const long double s = sc.s;
    const long double c = sc.c;
    const long double t = s / c;
    const long double t2 = t * t;
    const long double t4 = t2 * t2;
    const long double t6 = t4 * t2;
    const long double eta2 = ell.ep2 * c * c;
    const long double eta4 = eta2 * eta2;
    const long double nf = ell.a / std::sqrt(1.0L - ell.e2 * s * s);

    const long double q = y / nf;
    const long double q2 = q * q;
    const long double q3 = q2 * q;
    const long double q4 = q2 * q2;
    const long double q5 = q4 * q;
    const long double q6 = q4 * q2;
    const long double q7 = q6 * q;
    const long double q8 = q4 * q4;

    const long double phi = phif - t * (1 + eta2) * q2 / 2 +
                            t * (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) * q4 / 24 -
                            t * (61 + 90 * t2 + 45 * t4 + 107 * eta2 - 162 * t2 * eta2 - 45 * t4 * eta2) * q6 / 720 +
                            t * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * q8 / 40320;
    const long double lambda = cm * kRadPerDegreeL + q / c - (1 + 2 * t2 + eta2) * q3 / (6 * c) +
                               (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) * q5 / (120 * c) -
                               (61 + 662 * t2 + 1320 * t4 + 720 * t6) * q7 / (5040 * c);

    return {static_cast<double>(phi / kRadPerDegreeL), static_cast<double>(lambda / kRadPerDegreeL)};
}

GridPoint GeoToGrid(const Tellipsoid& ell, int mode, double& centralMeridian, int zoneWidth, int& zoneNumber,
                    double longitude, double latitude, long double k0) {
    if (zoneNumber > 0) {
        centralMeridian = static_cast<double>(ZoneCentralMeridian(mode, zoneWidth, zoneNumber));
    } else if (centralMeridian < 0 && zoneWidth == 6 && mode == ProjModeUtm) {
        zoneNumber = UtmZoneOfLongitude(longitude);
        centralMeridian = static_cast<double>(ZoneCentralMeridian(mode, zoneWidth, zoneNumber));
    }

    const long double l = (static_cast<long double>(longitude) - centralMeridian) * kRadPerDegreeL;
    const long double phi = latitude * kRadPerDegreeL;
    const SinCos sc = SinCosOf(phi);
    const long double s = sc.s;
    const long double c = sc.c;
    const long double t = s / c;
    const long double t2 = t * t;
    const long double t4 = t2 * t2;
    const long double eta2 = ell.ep2 * c * c;
    const long double eta4 = eta2 * eta2;
    const long double nn = ell.a / std::sqrt(1.0L - ell.e2 * s * s);
    const long double m = ArcOf(ell, phi, EvenSinesOf(sc));

    const long double lc = l * c; // l cos(phi): the powers of cos(phi) follow those of l
    const long double lc2 = lc * lc;
    const long double lc3 = lc2 * lc;
    const long double lc4 = lc2 * lc2;
    const long double lc5 = lc4 * lc;
    const long double lc6 = lc4 * lc2;

    const long double northing = k0 * (m + nn * t * lc2 / 2 + nn * t * (5 - t2 + 9 * eta2 + 4 * eta4) * lc4 / 24 +
                                       nn * t * (61 - 58 * t2 + t4) * lc6 / 720);
    const long double easting = k0 * (nn * lc + nn * (1 - t2 + eta2) * lc3 / 6 +
                                      nn * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * lc5 / 120) +
                                ZoneFalseEasting(mode, zoneNumber);
    return {static_cast<double>(northing), static_cast<double>(easting)};
}

GeoPoint UtmToGeo(const Tellipsoid& ell, int zoneNumber, double easting, double northing, long double k0) {
    return GridToGeo(ell, ProjModeUtm, 0, 6, zoneNumber, easting, northing, k0);
}

UtmPoint GeoToUtm(const Tellipsoid& ell, double longitude, double latitude, long double k0) {
    double centralMeridian = -1;
    int zone = -1;
    const GridPoint p = GeoToGrid(ell, ProjModeUtm, centralMeridian, 6, zone, longitude, latitude, k0);
    return {p.northing, p.easting, zone};
}

} // namespace qm
