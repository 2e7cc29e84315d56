// The equalisation rule on its own: published tenths of the parts of a whole, which the
// equalisation of the reports and the ZEM import both apply.
#include "db/forest/equalrule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace qm {
namespace {

struct tequalcase {
    const char* what;
    std::vector<int64_t> squareMetres;
    std::optional<std::vector<int64_t>> tenths;
};

TEST(EqualRule, PartsAddUpToTheirRoundedSum) {
    const tequalcase cases[] = {
        {"a small part gets a tenth, taken back from the largest", {400, 24600, 34600}, {{1, 25, 34}}},
        {"one step off the largest part", {14600, 24600, 34600}, {{15, 25, 34}}},
        {"parts that add up are left as they round", {12340, 23460, 35640}, {{12, 23, 36}}},
        {"a deficit is added to the largest parts", {14400, 24400, 34400, 4400}, {{14, 25, 35, 4}}},
        {"equal parts take the steps in their order", {1400, 1400, 1400}, {{2, 1, 1}}},
        {"ties in square metres go to the even tenth", {2500, 3500}, {{2, 4}}},
        {"a part of nothing still shows a tenth", {0, 50000}, {{1, 49}}},
        {"small parts keep their tenth: the surplus goes round the large part", {400, 400, 34600}, {{1, 1, 33}}},
        {"four slivers' surplus, all off the one part above a tenth", {0, 0, 0, 0, 20000}, {{1, 1, 1, 1, 16}}},
        {"parts of 100 m² keep a tenth each: the whole is 0.3, not 0.0", {100, 100, 100}, {{1, 1, 1}}},
        {"a compartment of one part of 400 m² is 0.1 as its part", {400}, {{1}}},
        {"a negative part is a fault", {-1000, 5000}, std::nullopt},
        {"no parts", {}, {{}}},
    };
    for (const tequalcase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::vector<int64_t>> got = EqualizedParts(c.squareMetres);
        ASSERT_EQ(got.has_value(), c.tenths.has_value());
        if (!got) continue;
        EXPECT_EQ(*got, *c.tenths);
        int64_t sum = 0, parts = 0;
        for (const int64_t a : c.squareMetres)
            sum += a;
        for (const int64_t t : *got) {
            EXPECT_GE(t, 1) << "every part shows at least a tenth";
            parts += t;
        }
        // The rounded sum, or a tenth for each part where that is more.
        EXPECT_EQ(parts, std::max(SquareMetresToTenths(sum), int64_t(c.squareMetres.size())));
        EXPECT_EQ(parts, WholeTenths(c.squareMetres));
    }
}

TEST(EqualRule, MoreStepsThanPartsChangeNothing) {
    std::vector<int64_t> tenths = {5, 5};
    EXPECT_FALSE(DistributeTenths(tenths, 1, {5, 5}));
    EXPECT_EQ(tenths, (std::vector<int64_t>{5, 5}));
    EXPECT_TRUE(DistributeTenths(tenths, 8, {5, 5}));
    EXPECT_EQ(tenths, (std::vector<int64_t>{4, 4}));
    // No step takes a part below its tenth, however few steps there are.
    std::vector<int64_t> small = {1, 1, 2};
    EXPECT_FALSE(DistributeTenths(small, 1, {100, 200, 1600}));
    EXPECT_EQ(small, (std::vector<int64_t>{1, 1, 2}));
    EXPECT_TRUE(DistributeTenths(small, 3, {100, 200, 1600}));
    EXPECT_EQ(small, (std::vector<int64_t>{1, 1, 1}));
}

} // namespace
} // namespace qm
