/*
 * Pins how compartment and sub-compartment texts become fixed-width table keys and how a key
 * becomes map text again. Two tables of cases cover padding, trimming and overlong input; the
 * later tests join both keys, cross between code pages and look for the star of a pseudo record.
 */
#include "db/forest/keys.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Keys, OtdelKeyRightAlignsTheNumber) {
    // Letters after the last digit are dropped before padding to five: "1a2b" gives "  1a2", and
    // "abc" leaves five blanks.
    const struct {
        const char* in;
        const char* key;
    } cases[] = {
        {"12", "   12"},  {"  12  ", "   12"},  {"12a", "   12"}, {"1a2b", "  1a2"},  {"", "     "},
        {"abc", "     "}, {"123456", "123456"}, {"*12", "  *12"}, {"12345", "12345"}, {"7", "    7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OtdelKey(c.in), c.key) << "'" << c.in << "'";
}

TEST(Keys, PodKeyEndsNumbersTwoPlacesEarly) {
    // A text that starts with a digit gets two blanks behind it, then padding to eight; "a1"
    // starts with a letter and ends at the last place.
    const struct {
        std::string in;
        std::string key;
    } cases[] = {
        {"", "        "},
        {"1", "     1  "},
        {W1251("б"), W1251("       б")},
        {W1251(" б "), W1251("       б")},
        {W1251("12а"), W1251("   12а  ")},
        {"a1", "      a1"},
        {W1251("12345678б"), W1251("12345678б  ")}, // longer than 8: kept whole
        {"*", "       *"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PodKey(c.in), c.key) << "'" << Win1251ToUtf8(c.in) << "'";
}

TEST(Keys, CompositeKeyAndMapNumbers) {
    EXPECT_EQ(OtdelKey("7") + PodKey(W1251("а")), W1251("    7       а"));
    // A map writes its numbers in MIK: "б" is 0xA1 there and 0xE1 in the tables.
    EXPECT_EQ(PodKeyOfMap(Utf8ToMik("12б")), W1251("   12б  "));
    EXPECT_EQ(OtdelKeyOfMap(Utf8ToMik(" 12 ")), "   12");
    EXPECT_EQ(MapTextOfKey(W1251("   12б  ")), Utf8ToMik("12б"));
}

TEST(Keys, AStarMarksAPseudoRecord) {
    EXPECT_TRUE(IsPseudoKey("  *12"));
    EXPECT_FALSE(IsPseudoKey("   12"));
    // A star in either key is enough.
    EXPECT_TRUE(IsPseudoRecord("   12", "       *"));
    EXPECT_TRUE(IsPseudoRecord("  *12", "     1  "));
    EXPECT_FALSE(IsPseudoRecord("   12", "     1  "));
}
