// The least-squares fit of a record's polynomial, read back through the program's conversion.
#include "tools/coordfit/polyfit.h"

#include "geo/coordtransdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace qm::coordfit {
namespace {

// A scatter of points some 300 km across around (4 650 000, 8 600 000).
std::vector<GridXY> Scatter(int count) {
    std::vector<GridXY> out;
    for (int i = 0; i < count; ++i)
        out.push_back({4650000 + 150000 * std::sin(i * 1.7), 8600000 + 150000 * std::cos(i * 2.3 + 0.4)});
    return out;
}

// A record of each term count, applied through the program's conversion to a scatter of
// points, is fitted back to its own coefficients.
TEST(PolyFit, RecoversTheRecordThatMadeThePoints) {
    const GridXY so{4655000.5, 8598000.25}, to{4701000, 9402000};
    StoredCoordRecord r;
    r.source = 0;
    r.target = 1;
    r.x0 = so.northing;
    r.y0 = so.easting;
    r.X0 = to.northing;
    r.Y0 = to.easting;
    for (int k = 0; k < 15; ++k) {
        r.forwardNorthing[k] = 1e-5L * (k + 1) * (k % 2 ? -1 : 1);
        r.forwardEasting[k] = 2e-5L * (15 - k);
    }
    r.forwardNorthing[1] += 0.9993L;
    r.forwardNorthing[2] = -0.038L;
    r.forwardEasting[1] = 0.038L;
    r.forwardEasting[2] += 0.9993L;
    for (int terms : {3, 6, 10, 15}) {
        SCOPED_TRACE(terms);
        r.terms = terms;
        auto table = std::make_unique<CoordTransTable>();
        BuildCoordTransforms(*table, {&r, 1});
        std::vector<PointPair> pairs;
        for (const GridXY& p : Scatter(40)) {
            GridXY q;
            ASSERT_TRUE(table->Record(0, 1).Transform(p.northing, p.easting, q.northing, q.easting));
            pairs.push_back({p, q});
        }
        const PolynomialFit fit = FitPolynomial(pairs, so, to, terms);
        for (int k = 0; k < 15; ++k) {
            const auto expected = [&](const tcoordtrans::Coefficients& c) {
                return k < terms ? static_cast<double>(c[k]) : 0.0;
            };
            EXPECT_NEAR(static_cast<double>(fit.northing[k]), expected(r.forwardNorthing), 1e-12) << k;
            EXPECT_NEAR(static_cast<double>(fit.easting[k]), expected(r.forwardEasting), 1e-12) << k;
        }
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
