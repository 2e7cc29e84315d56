/*
 * Checks today's date as text, and a date type that stores year, month and day as bytes with the
 * year counted from 1900. The first test replaces the engine's clock and must reset it itself, as
 * there is no fixture; the others build their dates with InitStr.
 */
#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono;

TEST(ShortDate, TodayTextUsesTheInjectedDate) {
    Engine().Today = [] { return year_month_day{year{2024}, month{3}, day{5}}; };
    EXPECT_EQ(TodayText(), W1251("05.03.2024 г."));
    EXPECT_EQ(FormatTodayG(), TodayText2());
    Engine().Today = [] { return year_month_day{year{987}, month{12}, day{31}}; };
    EXPECT_EQ(TodayText(), W1251("31.12.987 г."));
    ResetEngine();
    // The real clock gives a date of the same shape.
    EXPECT_EQ(TodayText().size(), 13u);
}

TEST(ShortDate, InitStrReadsByPosition) {
    struct Case {
        std::string text;
        int year, month, day; // stored bytes
    };
    // 2024 - 1900 is stored as 124; 2156 gives 256, which wraps to 0; a missing year gives -1900,
    // and -1900 + 8 * 256 = 148. A zero day or month clears the year but leaves the other part as
    // read.
    const Case cases[] = {
        {"05.03.2024", 124, 3, 5},
        {"31.12.1999", 99, 12, 31},
        {"00.03.2024", 0, 3, 0}, // day 0: empty, year cleared
        {"05.00.2024", 0, 0, 5}, // month 0: empty
        {"05.03.2156", 0, 3, 5}, // year - 1900 modulo 256
        {" 5. 3.2024", 124, 3, 5},
        {"05.03", 148, 3, 5}, // no year: 0 - 1900 modulo 256
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        tshortdate d;
        d.InitStr(c.text);
        EXPECT_EQ(d.year, c.year) << c.text;
        EXPECT_EQ(d.month, c.month) << c.text;
        EXPECT_EQ(d.day, c.day) << c.text;
    }
}

TEST(ShortDate, Comparisons) {
    const auto date = [](const char* text) {
        tshortdate d;
        d.InitStr(text);
        return d;
    };
    const tshortdate empty = date("00.00.0000");
    const tshortdate early = date("31.12.2023");
    const tshortdate late = date("01.01.2024");
    EXPECT_TRUE(empty.Empty());
    EXPECT_TRUE(early.Before(late));
    EXPECT_FALSE(late.Before(early));
    EXPECT_FALSE(early.Before(early));
    EXPECT_TRUE(early.Before(empty)); // any date is before an empty one
    EXPECT_TRUE(empty.Before(empty));
    EXPECT_FALSE(empty.Before(early));
    EXPECT_TRUE(late.Equal(date("01.01.2024")));
    EXPECT_FALSE(late.Equal(early));
    // Less takes the year as stored, so 124 means 2024. It is strict: a date is not less than
    // itself.
    EXPECT_TRUE(early.Less(124, 1, 1));
    EXPECT_FALSE(early.Less(123, 12, 31));
}
