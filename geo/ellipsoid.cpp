#include "geo/ellipsoid.h"

#include "core/angleunits.h"
#include "core/codepage.h"

#include <cmath>

namespace qm {

namespace {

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

// The conversions run in double: every quantity stays far inside double's 16 digits (a metre
// in 10 000 km is 1e-7, a nanometre 1e-16 of it), and double sine and cosine cost a fraction
// of the extended-precision ones.
namespace {

struct SinCosD {
    double s, c;
};

SinCosD SinCosOfD(double angle) {
    SinCosD r;
    ::sincos(angle, &r.s, &r.c);
    return r;
}

struct EvenSinesD {
    double s2, s4, s6, s8;
};

EvenSinesD EvenSinesOfD(SinCosD x) {
    const double s2 = 2 * x.s * x.c;
    const double c2 = (x.c - x.s) * (x.c + x.s);
    const double s4 = 2 * s2 * c2;
    const double c4 = (c2 - s2) * (c2 + s2);
    return {s2, s4, s4 * c2 + c4 * s2, 2 * s4 * c4};
}

// The ellipsoid's coefficients as doubles, read once a conversion.
struct ArcCoeffs {
    double MA, MB, MC, MD, ME;
};

ArcCoeffs ArcCoeffsOf(const Tellipsoid& ell) {
    return {static_cast<double>(ell.MA), static_cast<double>(ell.MB) / 2, static_cast<double>(ell.MC) / 4,
            static_cast<double>(ell.MD) / 6, static_cast<double>(ell.ME) / 8};
}

double ArcOfD(const ArcCoeffs& k, double phi, const EvenSinesD& m) {
    return k.MA * phi - k.MB * m.s2 + k.MC * m.s4 - k.MD * m.s6 + k.ME * m.s8;
}

// The latitude whose meridian arc is `arc`. The rectifying latitude mu = arc / MA is turned
// into the latitude by the series in the third flattening n (to n^4, off by about 1e-14 rad),
// and one Newton step on the arc itself makes the result the exact inverse of ArcOfD, as the
// fixed-point iteration gave it. Returns the sine and cosine of the latitude as well.
struct Footpoint {
    double phi;
    SinCosD sc;
};

Footpoint FootpointOf(const Tellipsoid& ell, const ArcCoeffs& k, double arc) {
    const double n = static_cast<double>(ell.n);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
    const double mu = arc / k.MA;
    const EvenSinesD m = EvenSinesOfD(SinCosOfD(mu));
    double phi = mu + (1.5 * n - 27.0 / 32 * n3) * m.s2 + (21.0 / 16 * n2 - 55.0 / 32 * n4) * m.s4 +
                 151.0 / 96 * n3 * m.s6 + 1097.0 / 512 * n4 * m.s8;
    SinCosD sc = SinCosOfD(phi);
    // d(arc)/d(phi) is the meridian radius a (1 - e2) / (1 - e2 sin^2)^(3/2).
    const double e2 = static_cast<double>(ell.e2);
    const double w2 = 1 - e2 * sc.s * sc.s;
    const double rho = static_cast<double>(ell.a) * (1 - e2) / (w2 * std::sqrt(w2));
    const double step = (arc - ArcOfD(k, phi, EvenSinesOfD(sc))) / rho;
    phi += step;
    // The step is below 1e-12: sine and cosine follow it to first order, exact to 1e-24.
    sc = {sc.s + sc.c * step, sc.c - sc.s * step};
    return {phi, sc};
}

} // namespace

GeoPoint GridToGeo(const Tellipsoid& ell, int mode, double centralMeridian, int zoneWidth, int zoneNumber,
                   double easting, double northing, long double k0) {
    const double cm =
        zoneNumber > 0 ? static_cast<double>(ZoneCentralMeridian(mode, zoneWidth, zoneNumber)) : centralMeridian;
    const double kk = static_cast<double>(k0);
    const double y = (easting - static_cast<double>(ZoneFalseEasting(mode, zoneNumber))) / kk;

    const ArcCoeffs k = ArcCoeffsOf(ell);
    const Footpoint foot = FootpointOf(ell, k, northing / kk);
    const double phif = foot.phi;

    const double s = foot.sc.s;
    const double c = foot.sc.c;
    const double t = s / c;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = static_cast<double>(ell.ep2) * c * c;
    const double eta4 = eta2 * eta2;
    const double nf = static_cast<double>(ell.a) / std::sqrt(1.0 - static_cast<double>(ell.e2) * s * s);

    const double q = y / nf;
    const double q2 = q * q;
    const double q3 = q2 * q;
    const double q4 = q2 * q2;
    const double q5 = q4 * q;
    const double q6 = q4 * q2;
    const double q7 = q6 * q;
    const double q8 = q4 * q4;

    const double phi = phif - t * (1 + eta2) * q2 / 2 +
                       t * (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) * q4 / 24 -
                       t * (61 + 90 * t2 + 45 * t4 + 107 * eta2 - 162 * t2 * eta2 - 45 * t4 * eta2) * q6 / 720 +
                       t * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * q8 / 40320;
    const double lambda = cm * kRadPerDegree + q / c - (1 + 2 * t2 + eta2) * q3 / (6 * c) +
                          (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) * q5 / (120 * c) -
                          (61 + 662 * t2 + 1320 * t4 + 720 * t6) * q7 / (5040 * c);

    return {phi * kDegreesPerRad, lambda * kDegreesPerRad};
}

GridPoint GeoToGrid(const Tellipsoid& ell, int mode, double& centralMeridian, int zoneWidth, int& zoneNumber,
                    double longitude, double latitude, long double k0) {
    if (zoneNumber > 0) {
        centralMeridian = static_cast<double>(ZoneCentralMeridian(mode, zoneWidth, zoneNumber));
    } else if (centralMeridian < 0 && zoneWidth == 6 && mode == ProjModeUtm) {
        zoneNumber = UtmZoneOfLongitude(longitude);
        centralMeridian = static_cast<double>(ZoneCentralMeridian(mode, zoneWidth, zoneNumber));
    }

    const double l = (longitude - centralMeridian) * kRadPerDegree;
    const double phi = latitude * kRadPerDegree;
    const SinCosD sc = SinCosOfD(phi);
    const double s = sc.s;
    const double c = sc.c;
    const double t = s / c;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double eta2 = static_cast<double>(ell.ep2) * c * c;
    const double eta4 = eta2 * eta2;
    const double nn = static_cast<double>(ell.a) / std::sqrt(1.0 - static_cast<double>(ell.e2) * s * s);
    const double m = ArcOfD(ArcCoeffsOf(ell), phi, EvenSinesOfD(sc));

    const double lc = l * c; // l cos(phi): the powers of cos(phi) follow those of l
    const double lc2 = lc * lc;
    const double lc3 = lc2 * lc;
    const double lc4 = lc2 * lc2;
    const double lc5 = lc4 * lc;
    const double lc6 = lc4 * lc2;

    const double kk = static_cast<double>(k0);
    const double northing = kk * (m + nn * t * lc2 / 2 + nn * t * (5 - t2 + 9 * eta2 + 4 * eta4) * lc4 / 24 +
                                  nn * t * (61 - 58 * t2 + t4) * lc6 / 720);
    const double easting = kk * (nn * lc + nn * (1 - t2 + eta2) * lc3 / 6 +
                                 nn * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * lc5 / 120) +
                           static_cast<double>(ZoneFalseEasting(mode, zoneNumber));
    return {northing, easting};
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
