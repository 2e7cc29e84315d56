#include "geo/dms.h"
#include "tests/support/pageendtext.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>

using namespace qm;

namespace {

double Rad(double degrees) {
    return degrees * std::numbers::pi / 180;
}

double Deg(int d, int m, double s) {
    return d + m / 60.0 + s / 3600;
}

// '°' is the Windows-1251 byte 0xB0.
std::string Dms(const char* deg, const char* rest) {
    return std::string(deg) + '\xB0' + rest;
}

} // namespace

TEST(Dms, FormatWritesDegreesMinutesSeconds) {
    struct Case {
        int decimals;
        double degrees;
        std::string expected;
    };
    const Case cases[] = {
        {4, 42.118087, Dms("42", "07'05.1132\"")},
        {2, 5.5, Dms(" 5", "30'00.00\"")},
        {0, Deg(23, 19, 5.4), Dms("23", "19'05\"")},
        {4, Deg(42, 59, 59.992), Dms("42", "59'59.9920\"")},
        // Seconds that round to 60 carry into the minutes, 60 minutes into the degrees.
        {4, Deg(42, 59, 59.99996), Dms("43", "00'00.0000\"")},
        {0, Deg(42, 7, 59.7), Dms("42", "08'00\"")},
        {2, Deg(42, 7, 59.996), Dms("42", "08'00.00\"")},
        {4, -42.5, Dms("-42", "30'00.0000\"")},
        {1, 128.25, Dms("128", "15'00.0\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDms(c.decimals, Rad(c.degrees)), c.expected) << c.degrees << " with " << c.decimals;
}

// An angle that is no number or lies beyond any integer type (a damaged point) still gives a
// well-formed text.
TEST(Dms, FormatCopesWithValuesThatAreNoAngle) {
    EXPECT_EQ(FormatDms(2, std::numeric_limits<double>::quiet_NaN()), FormatDms(2, 0));
    EXPECT_EQ(FormatDms(2, std::numeric_limits<double>::infinity()), FormatDms(2, 0));
    const std::string huge = FormatDms(0, Rad(-1e30));
    const size_t degreeSign = huge.find('\xB0');
    ASSERT_GE(degreeSign, 31u) << huge; // "-" and 30 or 31 digits
    EXPECT_EQ(huge.find_first_not_of("0123456789", 1), degreeSign) << huge;
    EXPECT_EQ(huge.substr(0, 1) + huge.substr(degreeSign + 1), "-00'00\"") << huge;
}

TEST(Dms, ReadsWhatItWrites) {
    for (double degrees : {0.0, 22.3717, 42.118087, 28.999999, 43.5}) {
        const double back = DmsToDeg(FormatDms(4, Rad(degrees)));
        EXPECT_NEAR(back, degrees, 0.00006 / 3600) << degrees;
    }
}

// Each part is read within the text, also where the text ends without a NUL after it;
// "inf" and "nan" are no numbers and read as 0, like any other text that is none.
TEST(Dms, ReadsWithinTheTextAndTakesNoInfinityOrNaN) {
    const struct {
        std::string text;
        double degrees;
    } cases[] = {
        {"inf", 0},     {"-inf", 0}, {"nan", 0}, {"infinity", 0}, {Dms("42", "inf"), 42}, {Dms("42", "30'nan"), 42.5},
        {"42.5", 42.5},
    };
    for (const auto& c : cases) {
        const qm::test::PageEndText text(c.text);
        EXPECT_EQ(DmsToDeg(text.view()), c.degrees) << c.text;
    }
}

TEST(Dms, ParsesDegreesMinutesAndSeconds) {
    struct Case {
        std::string text;
        double degrees;
    };
    const Case cases[] = {
        {"42 30", 42.5},
        {Dms("42", "30'15\""), Deg(42, 30, 15)},
        {"42", 42},
        {Dms("42", ""), 42},
        {Dms("  42", " 07' 05.1132\"  "), Deg(42, 7, 5.1132)},
        {Dms("42", "30"), 42.5},
        {Dms("42", "30'"), 42.5},
        {Dms("42", "30'15\"N"), Deg(42, 30, 15)},
        {Dms("-42", "30'"), -42.5},
        {"abc", 0},
        {"", 0},
        {"42.5x", 42.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DmsToDeg(c.text), c.degrees, 1e-12) << c.text;
    EXPECT_NEAR(DmsToRad("180"), std::numbers::pi, 1e-15);
    EXPECT_NEAR(DmsToRad("42 30"), Rad(42.5), 1e-15);
}
