// The conversion records of the program folder against the control points: every record, stored
// or made from a stored one, converts the points held out of its fit, and the 10 000 points of
// the second set, inside its windows to within 0.20 m at worst and 0.05 m RMS.
#include "tests/tools/coordfit/controlfixture.h"
#include "tools/coordfit/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace coordfit;

constexpr double GoalMax = 0.20; // metres
constexpr double GoalRms = 0.05;

std::string Pair(int s, int t) {
    return std::to_string(s) + " -> " + std::to_string(t);
}

std::string Describe(const Residuals& r) {
    return std::to_string(r.count) + " points, RMS " + std::to_string(r.rms) + ", max " + std::to_string(r.max) +
           " at point " + r.worst;
}

void ExpectGoal(const Residuals& r, int atLeast) {
    EXPECT_GE(r.count, atLeast);
    EXPECT_LE(r.max, GoalMax) << Describe(r);
    EXPECT_LE(r.rms, GoalRms) << Describe(r);
}

// Every polynomial record of the table: the 33 stored, their 33 reverses, and 1970 K9 <-> Sofia.
TEST(ShippedRecords, HeldOutPointsInsideEveryWindow) {
    int records = 0;
    for (int s = 0; s <= 10; ++s)
        for (int t = 0; t <= 10; ++t) {
            const tcoordtrans& r = ShippedTable().Record(s, t);
            if (r.kind != tcoordtrans::KindPolynomial) continue;
            ++records;
            SCOPED_TRACE(Pair(s, t));
            ExpectGoal(CheckRecord(r, FirstSet(), Points::HeldOut), 30);
            // The points it was fitted on hold as well: no record is fitted outside its windows.
            ExpectGoal(CheckRecord(r, FirstSet(), Points::Fitted), 100);
        }
    EXPECT_EQ(records, 68);
}

TEST(ShippedRecords, SecondSetInsideEveryWindow) {
    for (int s = 0; s <= 10; ++s)
        for (int t = 0; t <= 10; ++t) {
            const tcoordtrans& r = ShippedTable().Record(s, t);
            if (r.kind != tcoordtrans::KindPolynomial) continue;
            SCOPED_TRACE(Pair(s, t));
            ExpectGoal(CheckRecord(r, SecondSet(), Points::All), 500);
        }
}

// A chain to or from the Sofia system, over the points inside the windows of both its links.
Residuals ChainResiduals(int s, int via, int t, const ControlSet& set, Points which) {
    const tcoordtrans& chain = ShippedTable().Record(s, t);
    EXPECT_EQ(chain.kind, tcoordtrans::KindChain);
    const Window first = SourceWindow(ShippedTable().Record(s, via));
    const Window second = SourceWindow(ShippedTable().Record(via, t));
    Residuals r;
    double sum = 0;
    for (const ControlPoint& p : set.points) {
        if ((which == Points::HeldOut && !p.heldOut) || !first.Contains(p.at[s]) || !second.Contains(p.at[via]))
            continue;
        double n = 0, e = 0;
        EXPECT_TRUE(chain.Transform(p.at[s].northing, p.at[s].easting, n, e));
        const double d = std::hypot(n - p.at[t].northing, e - p.at[t].easting);
        ++r.count;
        sum += d * d;
        if (d > r.max) {
            r.max = d;
            r.worst = p.id;
        }
    }
    r.rms = r.count ? std::sqrt(sum / r.count) : 0;
    return r;
}

TEST(ShippedRecords, ChainsOfTheSofiaSystem) {
    struct Case {
        int s, via, t;
    };
    for (const Case c : {Case{10, 3, 9}, Case{9, 3, 10}, Case{10, 4, 5}, Case{5, 4, 10}}) {
        SCOPED_TRACE(Pair(c.s, c.t) + " through " + std::to_string(c.via));
        ExpectGoal(ChainResiduals(c.s, c.via, c.t, FirstSet(), Points::HeldOut), 30);
        ExpectGoal(ChainResiduals(c.s, c.via, c.t, SecondSet(), Points::All), 500);
    }
}

// 1970 K3 -> 1970 K5 keeps the origins and windows it is published with, and fitted on the
// control points inside them it begins with the published coefficients: the control points
// and the national record agree to a fraction of a millimetre over 100 km.
TEST(ShippedRecords, K3ToK5AgreesWithItsPublishedBeginning) {
    const tcoordtrans& r = ShippedTable().Record(0, 1);
    EXPECT_EQ(static_cast<double>(r.x0), 4675881.0095);
    EXPECT_EQ(static_cast<double>(r.y0), 8664113.6779);
    EXPECT_EQ(static_cast<double>(r.X0), 4697587.0211);
    EXPECT_EQ(static_cast<double>(r.Y0), 9404050.1287);
    const double windowMin[4] = {4618984.339, 8602101.95, 4641368.312, 9341661.92};
    const double windowMax[4] = {4733059.419, 8727117.797, 4754098.016, 9465460.414};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<double>(r.windowMin[i]), windowMin[i]) << i;
        EXPECT_EQ(static_cast<double>(r.windowMax[i]), windowMax[i]) << i;
    }
    const double published[2][3] = {{3.88226403e-6, 0.999285132, -0.0380688914},
                                    {5.15915681e-8, 0.0380688782, 0.999285135}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(static_cast<double>(r.forwardNorthing[k]), published[0][k], 3e-8) << k;
        EXPECT_NEAR(static_cast<double>(r.forwardEasting[k]), published[1][k], 3e-8) << k;
    }
}

// The file is what the tool makes of the control points today: no record edited by hand or
// left behind by older control points or windows.
TEST(ShippedRecords, FileIsWhatTheToolFits) {
    std::ifstream in(std::filesystem::path(QM_SOURCE_DIR) / "data" / "coordtrans.txt", std::ios::binary);
    const std::string committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const CoordTransData shipped = ParseCoordTransData(committed, "coordtrans.txt");
    ASSERT_TRUE(shipped.problems.empty());
    const std::vector<FittedRecord> fitted = FitRecords(FirstSet());
    ASSERT_EQ(shipped.records.size(), fitted.size() + 1);
    const StoredCoordRecord shift = SofiaShiftRecord();
    EXPECT_EQ(shipped.records.front().source, shift.source);
    EXPECT_EQ(shipped.records.front().target, shift.target);
    for (size_t i = 0; i < fitted.size(); ++i) {
        const StoredCoordRecord& a = fitted[i].record;
        const StoredCoordRecord& b = shipped.records[i + 1];
        SCOPED_TRACE(Pair(a.source, a.target));
        ASSERT_EQ(b.source, a.source);
        ASSERT_EQ(b.target, a.target);
        EXPECT_EQ(b.terms, a.terms);
        for (auto [x, y] : {std::pair{a.x0, b.x0}, {a.y0, b.y0}, {a.X0, b.X0}, {a.Y0, b.Y0}})
            EXPECT_NEAR(static_cast<double>(x), static_cast<double>(y), 1e-6);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(static_cast<double>(a.windowMin[k]), static_cast<double>(b.windowMin[k]), 1e-6);
            EXPECT_NEAR(static_cast<double>(a.windowMax[k]), static_cast<double>(b.windowMax[k]), 1e-6);
        }
        for (int k = 0; k < a.terms; ++k) {
            // Relative to a term's reach: 1e-12 of 100 km is a tenth of a micrometre.
            EXPECT_NEAR(static_cast<double>(a.forwardNorthing[k]), static_cast<double>(b.forwardNorthing[k]), 1e-12);
            EXPECT_NEAR(static_cast<double>(a.forwardEasting[k]), static_cast<double>(b.forwardEasting[k]), 1e-12);
            EXPECT_NEAR(static_cast<double>(a.inverseNorthing[k]), static_cast<double>(b.inverseNorthing[k]), 1e-12);
            EXPECT_NEAR(static_cast<double>(a.inverseEasting[k]), static_cast<double>(b.inverseEasting[k]), 1e-12);
        }
    }
}

} // namespace
} // namespace qm::test
