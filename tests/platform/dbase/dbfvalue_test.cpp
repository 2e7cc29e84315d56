/*
 * Pins the conversions between dBASE column text and C++ values: number text to double, double to
 * column text, and date text to calendar dates and back. A reading ends as Ok, Null or Bad, and
 * the tests compare the value itself only for Ok. Each test keeps its own table of cases, so a new
 * case is a new row and depends on no other test.
 */
#include "platform/dbase/dbfvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using namespace qm;

// A column of blanks or of stars alone is Null, while stars mixed with digits are Bad. Zero bytes
// count as blanks too, and that case gives its length of 6 explicitly because a plain literal
// would end at the first zero byte.
TEST(DbfValue, ReadsNumbers) {
    const struct {
        std::string_view raw;
        DbfRead state;
        double value;
    } cases[] = {
        {"     ", DbfRead::Null, 0},
        {"", DbfRead::Null, 0},
        {"   12", DbfRead::Ok, 12},
        {" -3.5", DbfRead::Ok, -3.5},
        {"+7   ", DbfRead::Ok, 7},
        {"  .25", DbfRead::Ok, 0.25},
        {"1.5E+3", DbfRead::Ok, 1500},
        {"*****", DbfRead::Null, 0},
        {"**1**", DbfRead::Bad, 0},
        {" 1,5 ", DbfRead::Bad, 0},
        {"1 2", DbfRead::Bad, 0},
        {" inf ", DbfRead::Bad, 0},
        {"nan", DbfRead::Bad, 0},
        {"-", DbfRead::Bad, 0},
        // Whole numbers take a shorter way: the same values, the same refusals.
        {std::string_view(" \0 42\0", 6), DbfRead::Ok, 42},
        {"-0", DbfRead::Ok, -0.0},
        {"007", DbfRead::Ok, 7},
        {"999999999999999", DbfRead::Ok, 999999999999999.0},
        {"-12345678901234567", DbfRead::Ok, -12345678901234567.0},
        {"12-", DbfRead::Bad, 0},
        {"+-1", DbfRead::Bad, 0},
        {"+", DbfRead::Bad, 0},
    };
    for (const auto& c : cases) {
        DbfNumber n = DecodeDbfNumber(c.raw);
        EXPECT_EQ(n.state, c.state) << "'" << c.raw << "'";
        if (c.state == DbfRead::Ok) {
            EXPECT_EQ(n.value, c.value) << c.raw;
            // 0.0 == -0.0 holds, so the comparison above cannot tell them apart; only the sign bit
            // shows that "-0" keeps its minus.
            EXPECT_EQ(std::signbit(n.value), std::signbit(c.value)) << c.raw;
        }
    }
}

// The width counts the minus and the decimal point: -50 fills a width of 3, while -500 needs 4 and
// is refused. Shorter numbers are padded on the left. A negative number that rounds to zero loses
// its minus, so -0.04 with one decimal gives "  0.0".
TEST(DbfValue, WritesNumbersInTheirWidth) {
    const struct {
        double value;
        int width, decimals;
        const char* text; // nullptr: does not fit
    } cases[] = {
        {100, 3, 0, "100"},
        {100, 2, 0, nullptr},
        {-5, 3, 0, " -5"},
        {-50, 3, 0, "-50"},
        {-500, 3, 0, nullptr},
        {0.04, 5, 1, "  0.0"},
        {-0.04, 5, 1, "  0.0"},
        {-0.0, 5, 1, "  0.0"},
        {1234.5, 6, 1, "1234.5"},
        {12345.5, 6, 1, nullptr},
        {9999999999.0, 10, 0, "9999999999"},
        // More decimals than the column: rounded from the number as it was typed or read, a
        // half away from zero (12.35 is 12.3499... in binary, 12.25 an exact tie).
        {12.25, 6, 1, "  12.3"},
        {12.35, 6, 1, "  12.4"},
        {60.25, 9, 1, "     60.3"},
        {0.25, 6, 1, "   0.3"},
        {0.15, 6, 1, "   0.2"},
        {5.05, 6, 1, "   5.1"},
        {120.25, 9, 1, "    120.3"},
        {2.5, 9, 0, "        3"},
        {5.125, 10, 2, "      5.13"},
        {-2.5, 3, 0, " -3"},
        {-5.05, 5, 1, " -5.1"},
        {-0.05, 5, 1, " -0.1"},
        {9.95, 4, 1, "10.0"},
        {1e15, 19, 2, "1000000000000000.00"},
        // A rounding that carries into a new digit can make the number too wide.
        {99.95, 4, 1, nullptr},
        {-9.95, 4, 1, nullptr},
        {1e15, 18, 2, nullptr},
        {1e300, 20, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string out;
        Status st = FormatDbfNumber(c.value, c.width, c.decimals, out);
        if (c.text) {
            EXPECT_TRUE(st.ok()) << c.value;
            EXPECT_EQ(out, c.text) << c.value;
        } else {
            EXPECT_EQ(st.code(), kDbfErrValue) << c.value;
        }
    }
    std::string out;
    // Infinity and NaN have no digits to write, so they are refused even where the column is wide.
    EXPECT_FALSE(FormatDbfNumber(std::numeric_limits<double>::infinity(), 10, 0, out).ok());
    EXPECT_FALSE(FormatDbfNumber(std::nan(""), 10, 0, out).ok());
    // The refusal names the number as the column would have held it.
    const Status wide = FormatDbfNumber(99.95, 4, 1, out);
    // 99.95 with one decimal becomes 100.0, five characters for a width of 4, and the message must
    // carry that rounded text.
    EXPECT_NE(wide.message().find("100.0"), std::string::npos) << wide.message();
}

// Dates are checked against the calendar: 29 February passes in 2024 and is Bad in 2023. Eight
// blanks and eight zeros both mean no date.
TEST(DbfValue, ReadsAndParsesDates) {
    const struct {
        const char* raw;
        DbfRead state;
        DbfDate date;
    } cases[] = {
        {"20240229", DbfRead::Ok, {2024, 2, 29}}, {"20230229", DbfRead::Bad, {}}, {"        ", DbfRead::Null, {}},
        {"00000000", DbfRead::Null, {}},          {"2024013X", DbfRead::Bad, {}}, {"20241301", DbfRead::Bad, {}},
    };
    for (const auto& c : cases) {
        DbfDateRead d = DecodeDbfDate(c.raw);
        EXPECT_EQ(d.state, c.state) << c.raw;
        if (c.state == DbfRead::Ok) {
            EXPECT_EQ(d.date, c.date);
        }
    }
    std::optional<DbfDate> d;
    EXPECT_TRUE(ParseDbfDateText(" 07.03.2002 ", d));
    EXPECT_EQ(d, (DbfDate{2002, 3, 7}));
    EXPECT_TRUE(ParseDbfDateText("20020307", d));
    EXPECT_EQ(d, (DbfDate{2002, 3, 7}));
    EXPECT_TRUE(ParseDbfDateText("  ", d));
    // d still held 7 March 2002 from the call before, so this shows that blank text succeeds and
    // clears the old date.
    EXPECT_FALSE(d.has_value());
    EXPECT_FALSE(ParseDbfDateText("31.02.2002", d));
    // The dotted form needs two digits for day and month.
    EXPECT_FALSE(ParseDbfDateText("7.3.2002", d));
    EXPECT_EQ(DbfDateText({2002, 3, 7}), "07.03.2002");
}
