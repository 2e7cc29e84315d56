// Report numbers: one decimal, a tie going to the even tenth of the value as it is
// written, and sums kept in whole hundredths.
#include "platform/report/reportnumber.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ReportNumber, TiesGoToTheEvenTenthOfTheWrittenValue) {
    struct tcase {
        double value;
        const char* text;
    };
    // "%10.1f" on the doubles gives 0.1, 0.3, 0.1, 2.7 and 1.0 for the first five.
    const tcase cases[] = {
        {0.15, "0,2"}, {0.35, "0,4"},    {0.05, "0,0"},    {2.675, "2,7"},  {1.05, "1,0"},
        {0.25, "0,2"}, {0.45, "0,4"},    {12.251, "12,3"}, {-0.15, "-0,2"}, {-0.25, "-0,2"},
        {0.0, "0,0"},  {99.95, "100,0"}, {7.0, "7,0"},     {0.149, "0,1"},  {1234567.85, "1234567,8"}};
    for (const tcase& c : cases)
        EXPECT_EQ(FormatTenths(c.value, 0, ','), c.text) << c.value;
    EXPECT_EQ(FormatTenths(3.45, 10, '.'), "       3.4");
}

TEST(ReportNumber, SumsInHundredthsDoNotDriftAndRoundAsOneValue) {
    thundredthsum sum;
    for (int i = 0; i < 1000; ++i)
        sum.Add(0.1);
    EXPECT_EQ(sum.Hundredths(), 10000);
    EXPECT_EQ(sum.Text(), "100");
    thundredthsum ties;
    ties.Add(0.05);
    ties.Add(0.1); // 0.15 in all
    EXPECT_EQ(ties.Tenths(), 2);
    EXPECT_EQ(ties.Text(), "0.15");
    thundredthsum down;
    down.Add(0.2);
    down.Add(0.05); // 0.25 goes to 0.2
    EXPECT_EQ(TenthsText(down.Tenths(), 6, ','), "   0,2");
    EXPECT_EQ(HundredthsToTenthsEven(-35), -4);
}

} // namespace
} // namespace qm
