/*
 * Pins down how a number of three parts becomes a ten-character key, a short label and a contour
 * kind, and how areas and codes are printed. Each test runs a table and adds the input to the
 * failure message, so a failing row names itself. Kinds are asked of bare texts first, then of
 * contours, where group and object number join the decision.
 */
#include "map/elements/cadid.h"

#include "core/codepage.h"
#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"
#include "map/nomenclature/nomenclature.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CadIdTexts, KeysShortNumbersAndNumberKinds) {
    struct row {
        int64_t r, p, b;
        const char* key;
    };
    // The key reads as r * 1000000 + p * 100 + b, padded with blanks on the left to ten
    // characters: 12, 345, 7 gives 12034507 behind two blanks. A zero r leaves no zeros behind,
    // only 34507.
    for (const row& c : {row{12, 345, 7, "  12034507"}, row{0, 345, 7, "     34507"}, row{0, 0, 7, "         7"},
                         row{4321, 9999, 99, "4321999999"}}) {
        EXPECT_EQ(CadNumberKey(c.r, c.p, c.b), c.key) << c.r << "." << c.p << "." << c.b;
        EXPECT_EQ(CadNumberKey(c.r, c.p, c.b).size(), 10u);
    }
    struct shortrow {
        const char* text;
        int length;
        const char* label;
    };
    // The label is cut from the right and then loses its leading zeros: four digits of 120345 are
    // 0345, shown as 345. Shorter text stays whole, and 0000 keeps one zero.
    for (const shortrow& c : {shortrow{"120345", 4, "345"}, shortrow{"1234", 4, "1234"}, shortrow{"12", 4, "12"},
                              shortrow{"9990000", 4, "0"}, shortrow{"120345", 6, "120345"}}) {
        EXPECT_EQ(ShortCadNumber(c.text, c.length), c.label) << c.text;
    }
    struct kindrow {
        const char* text;
        bool imot, sgrada;
    };
    // The last two digits decide: 00 after a nonzero middle part is an imot, a nonzero ending a
    // sgrada. The blanks around 345 are ignored, leaving middle part 3 and ending 45.
    for (const kindrow& c :
         {kindrow{"12034500", true, false}, kindrow{"12034501", false, true}, kindrow{"12000000", false, false},
          kindrow{" 345 ", false, true}, kindrow{"x", false, false}}) {
        EXPECT_EQ(IsImotNumber(c.text), c.imot) << c.text;
        EXPECT_EQ(IsSgradaNumber(c.text), c.sgrada) << c.text;
        EXPECT_EQ(IsSgradaNumber64(CadNumberOf(c.text)), c.sgrada) << c.text;
    }
}

TEST(CadIdTexts, AreasAndAbbreviations) {
    struct arearow {
        double value;
        const char* text;
    };
    // The unit is chosen before rounding: 999.6 is under 1000 and prints as 1000 кв.м., while 1000
    // itself switches to thousands with three decimals. Zero and negative areas give eight blanks.
    for (const arearow& c :
         {arearow{999.6, "1000 кв.м."}, arearow{1000, "1.000 дка."}, arearow{12345.4, "12.345 дка."},
          arearow{0.4, "0 кв.м."}, arearow{0, "        "}, arearow{-5, "        "},
          // A half of the last place shown goes away from zero, as the lists print.
          arearow{12345.5, "12.346 дка."}, arearow{1234.5, "1.235 дка."}, arearow{500.5, "501 кв.м."}}) {
        EXPECT_EQ(FormatArea(c.value), W1251(c.text)) << c.value;
    }
    struct abbrrow {
        int32_t code;
        const char* konstr;
        const char* funcp;
    };
    for (const abbrrow& c :
         {abbrrow{1, "П", ""}, abbrrow{2, "пМ", ""}, abbrrow{4, "М", ""}, abbrrow{17, "Мсб", ""}, abbrrow{18, "", ""},
          abbrrow{100, "", "Ж"}, abbrrow{299, "", "О"}, abbrrow{729, "", "С"}, abbrrow{730, "", "Г"},
          abbrrow{739, "", ""}, abbrrow{740, "", "С"}, abbrrow{799, "", ""}}) {
        EXPECT_EQ(KonstrAbbr(c.code), W1251(c.konstr)) << c.code;
        EXPECT_EQ(FuncpAbbr(c.code), W1251(c.funcp)) << c.code;
    }
}

TEST(CadIdContours, KindsByGroupNumberAndObject) {
    struct row {
        int32_t group;
        const char* number;
        int16_t object;
        bool rajon, rajon5, imot, sgrada, samObekt, upi, kvartal;
    };
    // The number alone is not enough: 12034501 in group 1 is a sgrada with object 0 but a samObekt
    // with object 3. In group 2 the ending separates an upi (07) from a kvartal (00).
    const row rows[] = {
        {1, "12000000", 0, true, false, false, false, false, false, false},
        {1, "12034500", 0, false, false, true, false, false, false, false},
        {1, "12034501", 0, false, false, false, true, false, false, false},
        {1, "12034501", 3, false, false, false, false, true, false, false},
        {1, "garbage", 0, true, false, false, false, false, false, false}, // unreadable: 0, a district
        {5, "12000000", 0, false, true, false, false, false, false, false},
        {2, "   4507", 0, false, false, false, false, false, true, false},
        {2, "   4500", 0, false, false, false, false, false, false, true},
        {3, "12034500", 0, false, false, false, false, false, false, false},
    };
    for (const row& c : rows) {
        tcontour contour;
        contour.Kind = c.group;
        contour.Name = c.number;
        contour.ObjectNo = c.object;
        SCOPED_TRACE(std::to_string(c.group) + " " + c.number + " " + std::to_string(c.object));
        EXPECT_EQ(IsRajon(contour), c.rajon);
        EXPECT_EQ(IsRajon5(contour), c.rajon5);
        EXPECT_EQ(IsImot(contour), c.imot);
        EXPECT_EQ(IsSgrada(contour), c.sgrada);
        EXPECT_EQ(IsSamObekt(contour), c.samObekt);
        EXPECT_EQ(IsUpi(contour), c.upi);
        EXPECT_EQ(IsKvartal(contour), c.kvartal);
    }
}

TEST(CadIdContours, ABuildingHasSeparateObjectsWhenTheNextMemberIsOne) {
    ResetNomenclature();
    tcontourgroup group("44149KE", nullptr, nullptr);
    auto add = [&](const char* number, int16_t object) {
        auto* c = new tcontour;
        c->Kind = 1;
        c->Name = number;
        c->ObjectNo = object;
        c->Group = &group;
        group.Members->Insert(c);
        return c;
    };
    // Added in ascending number and object, so object 1 directly follows its building. The last
    // contour has no next member, which must give false.
    tcontour* withObjects = add("  12034501", 0);
    add("  12034501", 1);
    tcontour* alone = add("  12034502", 0);
    EXPECT_TRUE(SgradaHasSamObekti(*withObjects));
    EXPECT_FALSE(SgradaHasSamObekti(*alone));
    Nom().CadLabelLength = 3;
    EXPECT_EQ(ShortCadNumber("120345"), "345");
    ResetNomenclature();
}

} // namespace
} // namespace qm
