// The least-squares fit of a record's polynomial, read back through the program's conversion.
#include "tools/coordfit/polyfit.h"

#include "geo/coordtransdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace qm::coordfit {
namespace {

// The 15 terms at (u, v), in the order of the records.
std::array<long double, 15> TermsAt(long double u, long double v) {
    return {1,
            u,
            v,
            u * u,
            v * v,
            u * v,
            u * u * u,
            v * v * v,
            u * u * v,
            u * v * v,
            u * u * u * u,
            v * v * v * v,
            u * u * u * v,
            u * v * v * v,
            u * u * v * v};
}

// A scatter of points some 300 km across around (4 650 000, 8 600 000).
std::vector<GridXY> Scatter(int count) {
    std::vector<GridXY> out;
    for (int i = 0; i < count; ++i)
        out.push_back({4650000 + 150000 * std::sin(i * 1.7), 8600000 + 150000 * std::cos(i * 2.3 + 0.4)});
    return out;
}

// Every term count recovers a polynomial of its own terms exactly, and the record made of the
// fit converts through the program's table as the polynomial says.
TEST(PolyFit, RecoversAPolynomialOfEachSize) {
    const GridXY so{4655000.5, 8598000.25}, to{4701000, 9402000};
    tcoordtrans::Coefficients cn{}, ce{};
    for (int k = 0; k < 15; ++k) {
        cn[k] = (k == 1 ? 0.9993L : 0) + 1e-5L * (k + 1) * (k % 2 ? -1 : 1);
        ce[k] = (k == 2 ? 0.9993L : 0) + 2e-5L * (15 - k);
    }
    cn[2] = -0.038L;
    ce[1] = 0.038L;
    for (int terms : {3, 6, 10, 15}) {
        SCOPED_TRACE(terms);
        auto image = [&](const GridXY& p) {
            const auto t = TermsAt((p.northing - so.northing) / 1e5L, (p.easting - so.easting) / 1e5L);
            long double n = 0, e = 0;
            for (int k = 0; k < terms; ++k) {
                n += cn[k] * t[k];
                e += ce[k] * t[k];
            }
            return GridXY{static_cast<double>(to.northing + 1e5L * n), static_cast<double>(to.easting + 1e5L * e)};
        };
        std::vector<PointPair> pairs;
        for (const GridXY& p : Scatter(40))
            pairs.push_back({p, image(p)});
        const PolynomialFit fit = FitPolynomial(pairs, so, to, terms);
        for (int k = 0; k < 15; ++k) {
            EXPECT_NEAR(static_cast<double>(fit.northing[k]), k < terms ? static_cast<double>(cn[k]) : 0, 1e-12) << k;
            EXPECT_NEAR(static_cast<double>(fit.easting[k]), k < terms ? static_cast<double>(ce[k]) : 0, 1e-12) << k;
        }

        StoredCoordRecord r;
        r.source = 0;
        r.target = 1;
        r.terms = terms;
        r.x0 = fit.x0;
        r.y0 = fit.y0;
        r.X0 = fit.X0;
        r.Y0 = fit.Y0;
        r.forwardNorthing = fit.northing;
        r.forwardEasting = fit.easting;
        auto table = std::make_unique<CoordTransTable>();
        BuildCoordTransforms(*table, {&r, 1});
        const GridXY probe{4712345.5, 8534567.75};
        const GridXY expected = image(probe);
        double n = 0, e = 0;
        ASSERT_TRUE(table->Record(0, 1).Transform(probe.northing, probe.easting, n, e));
        EXPECT_NEAR(n, expected.northing, 1e-6);
        EXPECT_NEAR(e, expected.easting, 1e-6);
    }
}

TEST(PolyFit, RefusesPointsThatDoNotDetermineTheTerms) {
    std::vector<PointPair> few;
    for (const GridXY& p : Scatter(14))
        few.push_back({p, p});
    EXPECT_THROW(FitPolynomial(few, {4650000, 8600000}, {4650000, 8600000}), std::invalid_argument);
    // Many points, all on one line: u and v are not independent.
    std::vector<PointPair> line;
    for (int i = 0; i < 50; ++i) {
        const GridXY p{4600000.0 + 1000 * i, 8500000.0 + 2000 * i};
        line.push_back({p, p});
    }
    for (int terms : {3, 15})
        EXPECT_THROW(FitPolynomial(line, {4625000, 8550000}, {4625000, 8550000}, terms), std::invalid_argument);
}

} // namespace
} // namespace qm::coordfit
