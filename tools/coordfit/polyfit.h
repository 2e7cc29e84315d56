// Least-squares fit of the polynomial of a stored conversion record: 15 terms (1, u, v, u2, v2,
// uv, u3, v3, u2v, uv2, u4, v4, u3v, uv3, u2v2) of u and v, the source northing and easting less
// the source origin in units of 100 000 m, giving the target northing and easting less the target
// origin in the same units. The origins are the means of the points, so the variables are centred
// and, over a zone of a few hundred kilometres, of order 1.
#pragma once

#include "geo/coordtrans.h"
#include "tools/coordfit/controlpoints.h"

#include <span>

namespace qm::coordfit {

struct PointPair {
    GridXY from; // absolute, source system
    GridXY to;   // absolute, target system
};

struct PolynomialFit {
    long double x0 = 0, y0 = 0; // source origin (northing, easting)
    long double X0 = 0, Y0 = 0; // target origin
    tcoordtrans::Coefficients northing{};
    tcoordtrans::Coefficients easting{};
};

// The mean of the points, rounded to 0.1 mm as origins are written.
GridXY RoundedMean(std::span<const GridXY> points);

// Fits `terms` (3, 6, 10 or 15) coefficients per coordinate with the given origins, by
// Householder QR in extended precision. Throws std::invalid_argument when there are fewer pairs
// than terms or the points do not determine the terms (all on one line, say).
PolynomialFit FitPolynomial(std::span<const PointPair> pairs, GridXY sourceOrigin, GridXY targetOrigin,
                            int terms = tcoordtrans::MaxTerms);

} // namespace qm::coordfit
