/*
 * Solves a least-squares problem for northing and easting together. FitPolynomial lays out one row
 * per point pair, holding the term values followed by both target coordinates, reduces that matrix
 * to a triangle in place, then reads the coefficients off from the last term back to the first.
 * Callers work out the two origins beforehand, usually with RoundedMean, and the fit hands them
 * back unchanged beside the coefficients.
 */
#include "tools/coordfit/polyfit.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace qm::coordfit {

namespace {

constexpr long double Unit = 100000.0L;

} // namespace

GridXY RoundedMean(std::span<const GridXY> points) {
    long double n = 0, e = 0;
    for (const GridXY& p : points) {
        n += p.northing;
        e += p.easting;
    }
    // An empty span divides by 1 instead of 0, so its mean comes out as (0, 0).
    const long double count = points.empty() ? 1 : static_cast<long double>(points.size());
    auto round = [](long double v) { return static_cast<double>(std::nearbyint(v * 10000) / 10000); };
    return {round(n / count), round(e / count)};
}

PolynomialFit FitPolynomial(std::span<const PointPair> pairs, GridXY sourceOrigin, GridXY targetOrigin, int terms) {
    // These counts are the full polynomials of degree 1 to 4: 1+2=3, +3=6, +4=10, +5=15. The term
    // order puts lower degrees first, so a shorter fit just uses the leading columns.
    if (terms != 3 && terms != 6 && terms != 10 && terms != 15)
        throw std::invalid_argument("terms must be 3, 6, 10 or 15");
    const size_t m = pairs.size();
    const size_t k = static_cast<size_t>(terms);
    if (m < k) throw std::invalid_argument("fewer points than terms");

    // Columns: the terms, then the two right-hand sides.
    const size_t cols = k + 2;
    std::vector<long double> a(m * cols);
    auto at = [&](size_t r, size_t c) -> long double& { return a[r * cols + c]; };
    for (size_t r = 0; r < m; ++r) {
        const PointPair& p = pairs[r];
        const tcoordtrans::Coefficients t =
            tcoordtrans::Terms((p.from.northing - static_cast<long double>(sourceOrigin.northing)) / Unit,
                               (p.from.easting - static_cast<long double>(sourceOrigin.easting)) / Unit);
        for (size_t c = 0; c < k; ++c)
            at(r, c) = t[c];
        at(r, k) = (p.to.northing - static_cast<long double>(targetOrigin.northing)) / Unit;
        at(r, k + 1) = (p.to.easting - static_cast<long double>(targetOrigin.easting)) / Unit;
    }

    // Householder reflections make the term columns upper triangular and carry the right-hand
    // sides along.
    for (size_t c = 0; c < k; ++c) {
        long double norm = 0;
        for (size_t r = c; r < m; ++r)
            norm += at(r, c) * at(r, c);
        norm = std::sqrt(norm);
        if (norm == 0) throw std::invalid_argument("the points do not determine every term");
        // Taking alpha with the sign opposite to the pivot keeps the subtraction below from
        // cancelling digits. A column (3, 4) has norm 5 and alpha -5, so v is (8, 4), vv is 80, f
        // is 1 and the column becomes (-5, 0).
        const long double alpha = at(c, c) > 0 ? -norm : norm;
        // v is a copy because the first pass of the update loop, j = c, overwrites the column it
        // came from.
        std::vector<long double> v(m - c);
        for (size_t r = c; r < m; ++r)
            v[r - c] = at(r, c);
        v[0] -= alpha;
        long double vv = 0;
        for (long double x : v)
            vv += x * x;
        if (vv == 0) continue;
        for (size_t j = c; j < cols; ++j) {
            long double dot = 0;
            for (size_t r = c; r < m; ++r)
                dot += v[r - c] * at(r, j);
            const long double f = 2 * dot / vv;
            for (size_t r = c; r < m; ++r)
                at(r, j) -= f * v[r - c];
        }
    }
    long double largest = 0;
    for (size_t c = 0; c < k; ++c)
        largest = std::max(largest, std::abs(at(c, c)));
    // Rounding seldom leaves an exact zero for dependent terms, so a diagonal entry tiny beside
    // the largest counts as undetermined too.
    for (size_t c = 0; c < k; ++c)
        if (std::abs(at(c, c)) <= largest * 1e-15L)
            throw std::invalid_argument("the points do not determine every term");

    PolynomialFit fit;
    fit.x0 = sourceOrigin.northing;
    fit.y0 = sourceOrigin.easting;
    fit.X0 = targetOrigin.northing;
    fit.Y0 = targetOrigin.easting;
    for (size_t rhs = 0; rhs < 2; ++rhs) {
        tcoordtrans::Coefficients& out = rhs == 0 ? fit.northing : fit.easting;
        // Row c needs the coefficients after it, hence the downward order. Terms beyond k keep
        // their initial zero.
        for (size_t c = k; c-- > 0;) {
            long double s = at(c, k + rhs);
            for (size_t j = c + 1; j < k; ++j)
                s -= at(c, j) * out[j];
            out[c] = s / at(c, c);
        }
    }
    return fit;
}

} // namespace qm::coordfit
