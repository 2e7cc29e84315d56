/*
 * Checks the conversions between numbers and text in both directions: padded and rounded output,
 * lenient readers that take the longest usable prefix, and strict readers that fall back to a
 * caller's default. Most tests build a table of inputs with expected results and compare row by
 * row, so one bad row does not hide the next. Two pieces of shared state matter: the C library's
 * numeric locale, which one test changes and restores itself, and the engine's decimal separator,
 * which some conversions follow and others ignore. The fixture resets the engine after each test
 * so that a separator set in one does not reach the next.
 */
#include "core/engine.h"
#include "core/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace qm;

namespace {

struct NumTextTest : ::testing::Test {
    void TearDown() override { ResetEngine(); }
};

} // namespace

TEST_F(NumTextTest, IntegersToFixedWidth) {
    struct Case {
        std::string got;
        std::string expected;
    };
    // The width is a minimum: shorter text is padded on the left, longer text is kept whole. Zero
    // padding goes before the sign, so -5 in width 4 gives 00-5. The smallest int32_t is here
    // because its magnitude, 2147483648, does not fit the type, so plain negation would overflow.
    const Case cases[] = {
        {IntToStrW(42, 5), "   42"},
        {IntToStrW(12345, 3), "12345"},
        {IntToStrW(-7, 0), "-7"},
        {IntToStrW(std::numeric_limits<int32_t>::min(), 1), "-2147483648"},
        {IntToStrZ(7, 3), "007"},
        {IntToStrZ(-5, 4), "00-5"},
        {IntToStrZ4(-5, 4), "00-5"},
        {IntToStrZ(1234, 2), "1234"},
        {Int64ToStrW(10000000000LL, 12), " 10000000000"},
        {IntToStrOrEmpty(0), ""},
        {IntToStrOrEmpty(-3), "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST_F(NumTextTest, RealsToFixedWidthUseAFullStop) {
    // The process locale never changes the point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // When the system lacks this locale the call returns null and changes nothing; the expected
    // texts are the same either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        std::string got;
        std::string expected;
    };
    // Each got is computed while this array is initialised, so the conversions run under the
    // locale set above. RealToStrStep rounds to the nearest multiple of its step: 12.3456 / 0.05
    // is about 246.9, so 247 steps give 12.35. With a last argument of 0 the rows show as many
    // decimals as the step has. A negative count of decimals acts as 0, so 1.5 with -3 gives 2.
    const Case cases[] = {
        {DoubleToStrW(2.5, 8, 2), "    2.50"},
        {DoubleToStrW(-2.5, 1, 0), "-2"}, // an exact tie goes to the even digit
        {DoubleToStrW(3.5, 1, 0), "4"},
        {DoubleToStrW(2.675, 1, 2), "2.67"}, // 2.675 is 2.67499999... in binary
        {DoubleToStrW(-0.001, 6, 2), "  0.00"},
        {DoubleToStrW(1e20, 1, 1), "100000000000000000000.0"},
        {DoubleToStrW(1.5, 1, -3), "2"},
        {SingleToStrW(0.1f, 1, 9), "0.100000001"},
        {SingleToStrW2(12.25f, 7, 1), "   12.2"},
        {SingleToStrZ(-1.5f, 6, 1), "00-1.5"},
        {RealToStr1(12.34), "12.3"},
        {RealToStrStep(12.3456, 0.05, 1, 0), "12.35"},
        {RealToStrStep(12.3456, 0.5, 6, 0), "  12.5"},
        {RealToStrStep(12.3456, 0.001, 1, 0), "12.346"},
        {RealToStrStep(17.0, 2, 1, 0), "16"}, // 8.5 steps: the even multiple
        {RealToStrStep(12.3456, 0, 1, 1), "12.346"},
        {RealToStrStep(12.3456, 5, 4, 1), "10.0"},
        // From the decimal text: a stored or summed 40.45 is a tie, the binary value is not;
        // a tie goes away from zero, whatever the digit before it.
        {DoubleToStrW(40.45, 1, 1), "40.5"},
        {DoubleToStrW(5.05, 1, 1), "5.0"}, // 5.0499999... in binary
        {DoubleToStrHalfAway(5.05, 1, 1), "5.1"},
        {DoubleToStrHalfAway(40.45, 1, 1), "40.5"},
        {DoubleToStrHalfAway(0.15, 1, 1), "0.2"},
        {DoubleToStrHalfAway(0.25, 1, 1), "0.3"},
        {DoubleToStrHalfAway(13.95, 6, 1), "  14.0"},
        {DoubleToStrHalfAway(2.675, 1, 2), "2.68"},
        {DoubleToStrHalfAway(2.5, 1, 0), "3"},
        {DoubleToStrHalfAway(1000000.05, 1, 1), "1000000.1"},
        {DoubleToStrHalfAway(40.451, 1, 1), "40.5"},
        {DoubleToStrHalfAway(40.449, 1, 1), "40.4"}, // more decimals: only the first one cut decides
        {DoubleToStrHalfAway(5.0449999, 1, 2), "5.04"},
        {DoubleToStrHalfAway(99.95, 1, 1), "100.0"}, // the carry runs into a new digit
        {DoubleToStrHalfAway(-5.05, 1, 1), "-5.1"},
        {DoubleToStrHalfAway(-0.05, 1, 1), "-0.1"},
        {DoubleToStrHalfAway(-0.04, 1, 1), "0.0"}, // a zero carries no minus sign
        {DoubleToStrHalfAway(-2.25, 1, 1), "-2.3"},
        {DoubleToStrHalfAway(7, 1, 0), "7"},
        {DoubleToStrHalfAway(1e20, 1, 1), "100000000000000000000.0"},
        {DoubleToStrHalfAway(-0.0, 1, 1), "0.0"},
        {DoubleToStrHalfAway(-2.5, 1, 0), "-3"},
        {DoubleToStrHalfAway(-0.5, 1, 0), "-1"},
        {DoubleToStrHalfAway(0.5, 1, 0), "1"},
        {DoubleToStrHalfAway(0.4999999999999999, 1, 0), "0"}, // the text says below the half
        {DoubleToStrHalfAway(5.125, 1, 2), "5.13"},           // an exact binary tie, too
        {DoubleToStrHalfAway(9.995, 1, 2), "10.00"},
        {DoubleToStrHalfAway(1e15, 1, 2), "1000000000000000.00"},
        {DoubleToStrHalfAway(1234567.891, 1, 0), "1234568"},
        {DoubleToStrHalfAway(1e-7, 1, 3), "0.000"},
        {DoubleToStrHalfAway(0.0005, 1, 3), "0.001"},
        {DoubleToStrHalfAway(12.5, 7, 0), "     13"},
        {DoubleToStrHalfAway(0.123, 1, 5), "0.12300"},
    };
    // The locale belongs to the whole process, so it is put back for later tests. The comparisons
    // below only look at finished strings and no longer depend on it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// The number the rounded text reads as, for callers that go on computing with it.
TEST_F(NumTextTest, RoundHalfAwayIsTheNumberOfTheRoundedText) {
    // Comparison is exact, so a result must be the very double that the rounded decimal text reads
    // as. In the last row the fourth decimal is a 9, and its carry turns 1000.499 into 1000.5.
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {{60.25, 1, 60.3}, {120.25, 1, 120.3}, {2.5, 0, 3},     {5.125, 2, 5.13},
                 {-5.05, 1, -5.1}, {0.15, 1, 0.2},     {1e15, 2, 1e15}, {1000.4999999999999, 3, 1000.5}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.value, c.decimals), c.rounded) << c.value;
    // Comparing with 0.0 would not do here, since -0.0 equals 0.0; only the sign bit tells them
    // apart.
    EXPECT_FALSE(std::signbit(RoundHalfAway(-0.04, 1))) << "a zero carries no minus sign";
    EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""), 1)));
    EXPECT_EQ(RoundHalfAway(-std::numeric_limits<double>::infinity(), 1), -std::numeric_limits<double>::infinity());
}

TEST_F(NumTextTest, FloatToStrOrEmptyFollowsTheDecimalSeparator) {
    struct Case {
        double value;
        std::string comma;
    };
    // No separator is set first, so these rows rely on the comma being in force at the start. At
    // most 15 significant digits are kept: 123456789012345 stays plain, while 1e15 needs a
    // sixteenth and turns to exponent form. On the small side 0.00001 is still plain and 0.000001
    // is not.
    const Case cases[] = {
        {0, ""},
        {0.1, "0,1"},
        {-1.5, "-1,5"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {-2.5e-7, "-2,5E-7"},
        // More digits than 15: cut from the shortest text, a half away from zero, where the
        // binary value below the half gave ...345.
        {0.1234567890123455, "0,123456789012346"},
        {2.000000000000005, "2,00000000000001"},
        {9.999999999999995, "10"},
        {-1.234567890123455, "-1,23456789012346"},
        {0.1 + 0.2, "0,3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrOrEmpty(c.value), c.comma) << c.value;
    // The separator is read at each conversion, so a change takes effect at once.
    Engine().DecimalSeparator = '.';
    EXPECT_EQ(FloatToStrOrEmpty(0.1), "0.1");
}

TEST_F(NumTextTest, LenientIntegerReadersKeepTheSign) {
    struct Case {
        std::string text;
        int32_t value;
    };
    // Reading stops at the first character that does not fit and keeps what came before. For
    // 99999999999 a tenth 9 would exceed 2147483647, so nine digits remain. Hexadecimal may fill
    // all 32 bits, which makes $FFFFFFFF read as -1.
    const Case cases[] = {
        {" 42 ", 42},
        {"12x", 12},
        {"-12x", -12},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"0x10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"21474836470", 2147483647}, // stops at the digit that would overflow
        {"99999999999", 999999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValIntTrim(c.text), c.value) << c.text;
    EXPECT_EQ(ValIntTrim4("  -3.5"), -3);
    EXPECT_EQ(StrToInt64Trim(" 9000000000 "), 9000000000LL);
    EXPECT_EQ(StrToInt64Trim("-9000000000z"), -9000000000LL);
}

TEST_F(NumTextTest, LenientRealReaders) {
    struct Case {
        std::string text;
        double value;
    };
    // An exponent without digits is dropped, so 1e reads as 1. A value too large for a double
    // gives 0, not infinity.
    const Case cases[] = {
        {" 1.5 ", 1.5}, {"-2.25e2", -225}, {"1e", 1},      {"1.5,7", 1.5}, {".5", 0.5},   {"5.", 5},
        {"abc", 0},     {"", 0},           {"+3E-1", 0.3}, {"1e999", 0},   {"1e-999", 0}, {"-", 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ValRealTrim(c.text), c.value) << c.text;
        EXPECT_FLOAT_EQ(ValSingleTrim(c.text), static_cast<float>(c.value)) << c.text;
    }
    EXPECT_EQ(ValSingleTrim("1e300"), 0); // beyond a single
    EXPECT_FLOAT_EQ(ValRealSafe("  2.5  "), 2.5f);
    // The comma ends the number here even though no full stop was set as the engine's separator.
    EXPECT_DOUBLE_EQ(ValRealTrim2("1,5"), 1);
}

TEST_F(NumTextTest, StrictReadersReturnTheirDefault) {
    struct IntCase {
        std::string text;
        int32_t value;
    };
    // A leading blank is accepted but a trailing one is not. The default of -1 differs from every
    // value read successfully here, so a fallback cannot pass for a reading.
    const IntCase ints[] = {
        {"42", 42}, {" 42", 42}, {"42 ", -1}, {"4x", -1}, {"", -1}, {"$10", 16}, {"2147483648", -1}, {"-", -1},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(StrToIntSafe2(c.text, -1), c.value) << c.text;

    struct RealCase {
        std::string text;
        char separator;
        double value;
    };
    // Only the separator in force counts as the point; the other one makes the whole text fail.
    // Blanks and tabs at the ends are ignored.
    const RealCase reals[] = {
        {"1,5", ',', 1.5},    {"1,5", '.', 0}, {"1.5", ',', 0},   {" 1.5\t", '.', 1.5},
        {"-2,5e1", ',', -25}, {"", ',', 0},    {"1,5,0", ',', 0}, {"1e999", '.', 0},
    };
    for (const RealCase& c : reals) {
        Engine().DecimalSeparator = c.separator;
        EXPECT_DOUBLE_EQ(StrToRealDefTrim(c.text, 0), c.value) << c.text << " " << c.separator;
        EXPECT_FLOAT_EQ(StrToSingleDefTrim(c.text, 0), static_cast<float>(c.value)) << c.text;
    }
    Engine().DecimalSeparator = '.';
    // 1e300 fits a double but not a single, so the default comes back. Using 7 shows that it is
    // the caller's value and not a fixed 0.
    EXPECT_EQ(StrToSingleDefTrim("1e300", 7), 7);
    EXPECT_EQ(StrToRealDefTrim2("x", 3.5), 3.5);
}
