// Report numbers: one decimal, rounded as the value reads in its table, a half going away
// from zero, and sums kept in whole hundredths.
#include "platform/report/reportnumber.h"

#include "platform/dbase/dbfvalue.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

TEST(ReportNumber, AHalfGoesAwayFromZeroOfTheWrittenValue) {
    struct tcase {
        double value;
        const char* text;
    };
    // "%10.1f" on the doubles gives 5.0, 0.1, 2.7, -5.0, 1000000.0 and 0.0 for the first six
    // (5.05 is 5.0499... in binary); the table holds 5.05, 0.15, ... and prints them so.
    const tcase cases[] = {{5.05, "5,1"},
                           {0.15, "0,2"},
                           {2.675, "2,7"},
                           {-5.05, "-5,1"},
                           {1e6 + 0.05, "1000000,1"},
                           {0.05, "0,1"},
                           {0.25, "0,3"},
                           {1.45, "1,5"},
                           {-0.15, "-0,2"},
                           {-0.04, "0,0"},
                           {12.251, "12,3"},
                           {0.149, "0,1"},
                           {0.0, "0,0"},
                           {99.95, "100,0"},
                           {7.0, "7,0"},
                           {1234567.85, "1234567,9"}};
    for (const tcase& c : cases)
        EXPECT_EQ(FormatTenths(c.value, 0, ','), c.text) << c.value;
    EXPECT_EQ(FormatTenths(3.45, 10, '.'), "       3.5");
    EXPECT_EQ(RoundDecimal(2.675, 2), 268);
    EXPECT_EQ(RoundDecimal(-2.5, 0), -3);
    EXPECT_EQ(RoundDecimal(std::numeric_limits<double>::quiet_NaN(), 1), 0);
    EXPECT_EQ(RoundDecimal(1e300, 1), std::numeric_limits<int64_t>::max());
}

// Numbers stored as text with more decimals than print: the digit after the last printed one
// decides, read from the text the field holds, not from its nearest double.
TEST(ReportNumber, StoredTextWithMoreDecimalsRoundsAsItReads) {
    struct tcase {
        const char* stored; // the field's text
        const char* tenths;
        int64_t hundredths;
    };
    const tcase cases[] = {{"   5.0500", "5,1", 505},
                           {"    5.0499", "5,0", 505},
                           {"5.049", "5,0", 505},
                           {"   5.0450", "5,0", 505},
                           {"5.0449", "5,0", 504},
                           {"  -5.0500", "-5,1", -505},
                           {"1000000.05", "1000000,1", 100000005},
                           {"0.04999999", "0,0", 5}};
    for (const tcase& c : cases) {
        const DbfNumber v = DecodeDbfNumber(c.stored);
        ASSERT_EQ(v.state, DbfRead::Ok) << c.stored;
        EXPECT_EQ(FormatTenths(v.value, 0, ','), c.tenths) << c.stored;
        EXPECT_EQ(ToHundredths(v.value), c.hundredths) << c.stored;
    }
}

TEST(ReportNumber, QuotientsRoundAHalfAwayFromZero) {
    struct tcase {
        int64_t num, den, rounded;
    };
    const tcase cases[] = {{25, 10, 3}, {35, 10, 4},   {-25, 10, -3}, {25, -10, -3}, {24, 10, 2},
                           {26, 10, 3}, {1, 3, 0},     {2, 3, 1},     {-5, 10, -1},  {0, 7, 0},
                           {5, 10, 1},  {150, 100, 2}, {149, 100, 1}, {7, 1, 7}};
    for (const tcase& c : cases)
        EXPECT_EQ(DivideRounded(c.num, c.den), c.rounded) << c.num << "/" << c.den;
    EXPECT_EQ(HundredthsToTenths(-35), -4);
    EXPECT_EQ(HundredthsToTenths(25), 3);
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
    thundredthsum half;
    half.Add(0.2);
    half.Add(0.05); // 0.25 goes to 0.3
    EXPECT_EQ(TenthsText(half.Tenths(), 6, ','), "   0,3");
    thundredthsum negative;
    negative.Add(-5.0);
    negative.Add(-0.05);
    EXPECT_EQ(TenthsText(negative.Tenths(), 0, ','), "-5,1");
}

} // namespace
} // namespace qm
