/*
 * Pins the arithmetic and texts of cadastral numbers, then the wording of ideal parts. Number
 * cases go from three parts to one integer, on to its dotted text and mostly back, with the fourth
 * figure kept outside the integer. Both tests walk tables of rows, so a new case is usually a new
 * row.
 */
#include "db/cadastre/cadident.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(CadIdent, NumbersAndTheirTexts) {
    const int64_t n = MakeCadNumber(12, 345, 7);
    // 12 * 1000000 + 345 * 100 + 7 = 12034507: the last part has two digits, the middle one four.
    EXPECT_EQ(n, 12034507);
    EXPECT_EQ(CadIdRajon(n), 12);
    EXPECT_EQ(CadIdImot(n), 345);
    EXPECT_EQ(CadIdSgrada(n), 7);
    struct row {
        int64_t r, p, b;
        int32_t o;
        bool forced;
        const char* text;
    };
    for (const row& c :
         {row{12, 345, 7, 0, false, "12.345.7"}, row{12, 345, 7, 2, false, "12.345.7.2"},
          row{12, 345, 0, 0, false, "12.345"}, row{0, 345, 0, 0, false, "345"}, row{0, 345, 0, 0, true, "0.345"},
          row{4321, 34, 0, 0, false, "4321.34"}, row{0, 345, 7, 0, false, "0.345.7"}}) {
        const int64_t number = MakeCadNumber(c.r, c.p, c.b);
        EXPECT_EQ(FormatCadId(c.o, c.forced, number), c.text);
        EXPECT_EQ(FormatCadIdStr(" " + std::to_string(number), c.o, c.forced), c.text);
        int32_t o = -1;
        // An unforced text that drops the zero district does not round-trip: 34500 prints as
        // "345", which parses as district 345.
        if (c.r != 0 || c.forced) {
            EXPECT_EQ(ParseCadId(c.text, o), number) << c.text;
            EXPECT_EQ(o, c.o);
        }
    }
    int32_t o = -1;
    EXPECT_EQ(ParseCadId("345", o), 345 * 1000000LL) << "a text without dots is a district";
    EXPECT_EQ(o, 0);
    // A district too large for the identifier reads as an unreadable text does.
    for (const char* text : {"922337203685478.0", "99999999999999999.1.2", "-922337203685478"}) {
        o = -1;
        EXPECT_EQ(ParseCadId(text, o), 0) << text;
    }
    // 9223372036854 * 1000000 + 7758 * 100 + 7 is exactly the int64 limit.
    EXPECT_EQ(ParseCadId("9223372036854.7758.7", o), 9223372036854775807LL) << "the largest that fits";
    EXPECT_EQ(FormatCadIdParts(12, 345, 0, 0), "12.345");
    EXPECT_EQ(FormatCadIdStr("abc", 0, false), "0");
}

TEST(CadIdent, IdealParts) {
    struct row {
        int32_t a;
        int decimals;
        double x;
        const char* value;
        const char* unit;
    };
    // The unit is chosen before rounding: 999.96 stays in square metres though it prints as
    // 1000.0, while 1234.6 is divided by 1000 and gets three decimals despite the 1 passed.
    for (const row& r : {row{1, 2, 1, "", ""}, row{1, 2, 3, "1/3", " ид.ч."}, row{2, 2, 5.4, "2/5", " ид.ч."},
                         row{-1, 2, 12.5, "12.5", "% ид. ч."}, row{-1, 2, 50, "50", "% ид. ч."},
                         row{-1, 2, 0.00001, "0.", "% ид. ч."}, row{-2, 1, 1234.6, "1.235", " дка. ид. ч."},
                         row{-2, 1, 999.96, "1000.0", " кв.м. ид. ч."}, row{-3, 2, 5, "", ""}, row{0, 2, 5, "", ""}}) {
        // Starting from "x" shows that empty results are really written.
        std::string unit = "x", value = "x";
        FormatIdealPart(r.a, unit, r.decimals, value, r.x);
        EXPECT_EQ(value, r.value) << r.a << " " << r.x;
        EXPECT_EQ(unit, W1251(r.unit)) << r.a << " " << r.x;
    }
}
