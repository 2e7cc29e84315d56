/*
 * Checks the byte-level text helpers: trimming, padding, cutting fields off a line, quoting, Roman
 * numerals, and the wording of person ids, addresses and pen modes. Most tests walk a table of
 * inputs and expected results and print the failing row's text or name. The tests share no state,
 * so each can run alone. Cyrillic literals pass through W1251 wherever the helper works on
 * single-byte text, since lengths and comparisons here are in bytes, not letters.
 */
#include "core/codepage.h"
#include "core/textutil.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(TextUtil, TrimmingRemovesBlanksOnly) {
    EXPECT_EQ(RTrimSpaces("  a b  "), "  a b");
    EXPECT_EQ(LTrimSpaces("  a b  "), "a b  ");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
    EXPECT_EQ(TrimSpaces("   "), "");
    // Unlike TrimSpaces above, which leaves tabs in place, this also takes tabs, line ends and
    // other control bytes off both ends.
    EXPECT_EQ(TrimControls("\t a\r\n"), "a");
    EXPECT_EQ(TrimControls("\x01\x20"), "");
    EXPECT_TRUE(IsBlankStr(""));
    EXPECT_TRUE(IsBlankStr("   "));
    EXPECT_FALSE(IsBlankStr(" \t"));
    // Long texts keep every character.
    const std::string longText = "  " + std::string(400, 'x') + " ";
    // The text is 2 + 400 + 1 = 403 bytes; only the two leading blanks go, so 401 remain.
    EXPECT_EQ(LTrimSpaces3(longText).size(), 401u);
    EXPECT_EQ(TrimSpaces3(longText), std::string(400, 'x'));
}

// Each caller names the bytes its format counts as blank; a byte of 0x80 and above (0xA0 is
// the no-break space of Windows-1251) is never one, whatever the sign of char.
TEST(TextUtil, TrimsRemoveOnlyTheGivenBlanks) {
    using namespace std::string_view_literals;
    // The views point into string literals, which outlive the table, so nothing is copied.
    struct Case {
        std::string_view text;
        std::string_view blanks;
        std::string_view left, right, both;
    };
    // The sv suffix carries the length of the literal. Without it, a text starting with a NUL byte
    // would be measured as a C string and become an empty view.
    const Case cases[] = {
        {"  a b  ", " ", "a b  ", "  a b", "a b"},
        {"\ta\t ", " ", "\ta\t ", "\ta\t", "\ta\t"},
        {" \ta\t ", kBlanksAndTabs, "a\t ", " \ta", "a"},
        {"\0 a\0 \0"sv, kBlanksAndNuls, "a\0 \0"sv, "\0 a"sv, "a"},
        {"\r\n\x01x \x1F\x20", kControlBlanks, "x \x1F\x20", "\r\n\x01x", "x"},
        {"\xA0x\xA0", kControlBlanks, "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {"   ", " ", "", "", ""},
        {"", kControlBlanks, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimLeft(c.text, c.blanks), c.left) << c.text;
        EXPECT_EQ(TrimRight(c.text, c.blanks), c.right) << c.text;
        EXPECT_EQ(Trim(c.text, c.blanks), c.both) << c.text;
    }
    // A view into the argument, not a copy.
    const std::string_view text = "  ab ";
    // Two leading blanks are skipped, so the result must start two bytes into the original buffer.
    // Equal text alone would not tell a view from a copy.
    EXPECT_EQ(Trim(text).data(), text.data() + 2);
}

TEST(TextUtil, LeftCountsBytesAndDigitsAreAsciiOnly) {
    EXPECT_EQ(Left("abcdef", 3), "abc");
    EXPECT_EQ(Left("ab", 10), "ab");
    EXPECT_EQ(Left("ab", 0), "");
    // In UTF-8 each of these letters takes two bytes, so the same count would give one letter
    // instead of two.
    EXPECT_EQ(Left(W1251("отдел"), 2), W1251("от")); // one byte per letter in Windows-1251
    // Casting covers all 256 byte values, including those that turn negative where char is signed;
    // the expectation compares the int, which does not depend on that sign.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsDigit(static_cast<char>(b)), b >= '0' && b <= '9') << b;
}

TEST(TextUtil, PaddingAndFilling) {
    struct Case {
        // Filled by calling the helper while the table is built, so helpers with different
        // parameters can share one table.
        std::string got;
        std::string expected;
    };
    // Text already as wide as asked comes back uncut. With an odd number of spare places the extra
    // blank goes to the right: "ab" in 7 has 5 spare, 2 before and 3 after. PadWithText puts a
    // blank fill in front but appends any other fill, one copy per missing character: "12" in 5
    // lacks 3, so "ab" is added three times and the result is 8 long.
    const Case cases[] = {
        {PadLeftSpaces("ab", 5), "   ab"},
        {PadLeftSpaces("abcdef", 5), "abcdef"},
        {PadRightSpaces("ab", 4), "ab  "},
        {PadRightSpaces("ab", -3), "ab"},
        {CenterSpaces("ab", 7), "  ab   "},
        {CenterSpaces("ab", 6), "  ab  "},
        {CenterSpaces("abcdefgh", 6), "abcdefgh"},
        {PadRightChar("ab", 5, '*'), "ab***"},
        {PadRightChar("ab", 4, '\t'), "ab  "},
        {PadRightChar("abcdef", 4, '*'), "abcdef"},
        {PadWithText(" 12 ", 5, " "), "   12"},
        {PadWithText("12", 5, "0"), "12000"},
        {PadWithText("12", 5, "ab"), "12ababab"}, // a long fill is appended whole
        {PadWithText("  ", 5, "0"), "  "},        // blank text unchanged
        {PadWithText(" 12345 ", 5, "0"), " 12345 "},
        {DupCharStr(0, 'x'), ""},
        {DupCharStr(-2, 'x'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // Counts above 255 are taken whole.
    EXPECT_EQ(DupCharStr(300, '-').size(), 300u);
    EXPECT_EQ(PadLeftSpaces("a", 300).size(), 300u);
    EXPECT_EQ(PadRightSpaces("a", 256).size(), 256u);
    EXPECT_EQ(PadRightChar("a", 270, '.').size(), 270u);

    std::string text = "a.b.c";
    ReplaceChar(text, '.', '/');
    EXPECT_EQ(text, "a/b/c");
}

TEST(TextUtil, CuttingFields) {
    struct Case {
        const char* name;
        // A plain function pointer, so a lambda placed in the table must capture nothing.
        std::string (*cut)(std::string&);
        std::string text;
        std::string field;
        std::string rest;
    };
    // These two wrappers fix the separator, giving the cutters that take one the same signature as
    // the others.
    const auto skip = [](std::string& t) { return CutFieldSkipRepeats(t, ';'); };
    const auto atChar = [](std::string& t) { return CutFieldAtChar(t, ','); };
    // A run of separators ends at the first other byte, so "a; ;b" leaves " ;b". CutCommaField
    // keeps the blanks after the comma, while CutFieldAtChar drops them. In a quoted field a
    // backslash pairs with the byte after it: after two backslashes the quote closes the part,
    // after one it does not.
    const Case cases[] = {
        {"skip repeats", skip, "a;;b", "a", "b"},
        {"skip repeats keeps blanks", skip, "a; ;b", "a", " ;b"},
        {"skip repeats, no separator", skip, "abc", "abc", ""},
        {"comma", CutCommaField, "a,, b", "a", ", b"},
        {"comma, empty field", CutCommaField, ",b", "", "b"},
        {"comma, no separator", CutCommaField, "a b", "a b", ""},
        {"at char drops blanks", atChar, "a,  b c", "a", "b c"},
        {"at char, no separator", atChar, " a ", " a ", ""},
        {"quoted comma", CutQuotedField, "\"x,y\",z", "\"x,y\"", "z"},
        {"escaped quote inside", CutQuotedField, "\"a\\\",b\",c", "\"a\\\",b\"", "c"},
        {"escaped backslash ends the part", CutQuotedField, "\"a\\\\\",c", "\"a\\\\\"", "c"},
        {"plain", CutQuotedField, "1,2", "1", "2"},
        {"unclosed quote", CutQuotedField, "\"a,b", "\"a,b", ""},
    };
    for (const Case& c : cases) {
        // Cutting shortens its argument to what follows the separator, so each case works on its
        // own copy.
        std::string text = c.text;
        EXPECT_EQ(c.cut(text), c.field) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
    }
}

TEST(TextUtil, QuotingRoundTripsEveryText) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\maps\\", "\"C:\\\\maps\\\\\""},
        {"\\\"", "\"\\\\\\\"\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        const std::string quoted = QuoteStr(c.text);
        EXPECT_EQ(quoted, c.quoted);
        EXPECT_EQ(UnquoteStr(quoted), c.text);
        // A quoted text is one field of a comma-separated line.
        std::string line = quoted + ",next";
        EXPECT_EQ(CutQuotedField(line), quoted);
        EXPECT_EQ(line, "next");
    }
    // Long texts are escaped and unescaped whole.
    const std::string longText = std::string(300, '"') + std::string(300, '\\');
    // All 600 characters need a backslash, giving 1200, plus the two enclosing quotes.
    EXPECT_EQ(QuoteStr(longText).size(), 1202u);
    EXPECT_EQ(UnquoteStr(QuoteStr(longText)), longText);
}

TEST(TextUtil, UnquoteReadsOlderTexts) {
    struct Case {
        std::string stored;
        std::string text;
    };
    // Outer blanks go first, then a quote at either end, even when its partner is missing. In the
    // last row the final quote counts as the closing one despite the backslash before it, so that
    // backslash stays in the text.
    const Case cases[] = {
        {"  \"a \\\"b\\\" c\"  ", "a \"b\" c"},
        {"  no quotes  ", "no quotes"},
        {"\"only start", "only start"},
        {"only end\"", "only end"},
        {"\"", ""},
        {"   ", ""},
        {"\"C:\\maps\\a.A\"", "C:\\maps\\a.A"}, // a lone backslash stays
        {"\"ends with \\\"", "ends with \\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnquoteStr(c.stored), c.text) << c.stored;
    EXPECT_EQ(UnescapeQuotes(std::string(300, 'a') + "\\\"" + std::string(300, 'b')),
              std::string(300, 'a') + "\"" + std::string(300, 'b'));
}

TEST(TextUtil, RomanNumerals) {
    struct Case {
        int value;
        std::string full;
        std::string below1000;
    };
    // The second form leaves out the thousands: 1994 gives the numeral of 994. From 4000 on the
    // full form no longer shows the whole value; 12345 gives the numeral of 2345.
    const Case cases[] = {
        {0, "", ""},
        {4, "IV", "IV"},
        {9, "IX", "IX"},
        {14, "XIV", "XIV"},
        {40, "XL", "XL"},
        {1994, "MCMXCIV", "CMXCIV"},
        {3999, "MMMCMXCIX", "CMXCIX"},
        {4000, "M ", ""},
        {13, "XIII", "XIII"},
        {12345, "MMCCCXLV", "CCCXLV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RomanNumeral(c.value), c.full) << c.value;
        EXPECT_EQ(RomanNumeral999b(c.value), c.below1000) << c.value;
    }

    struct Back {
        std::string text;
        int value;
    };
    const Back back[] = {
        {"xiv", 14}, {"MCMXCIV", 1994}, {"MMMCMXCIX", 3999}, {"", 0},     {"IIII", 4}, {"IC", -1},
        {"VX", -1},  {"LC", -1},        {"DM", -1},          {"XIZ", -1}, {"IIX", 8}, // a subtracted letter does not
                                                                                      // lower the running maximum
    };
    for (const Back& b : back)
        EXPECT_EQ(RomanToInt(b.text), b.value) << b.text;
    // Stops at 3999, the last value whose numeral is written in full and can be read back.
    for (int v = 1; v < 4000; ++v)
        ASSERT_EQ(RomanToInt(RomanNumeral(v)), v);
}

TEST(TextUtil, PersonIdKind) {
    struct Case {
        std::string id;
        const char* kind;
    };
    // The number of digits decides, not the length. Three of the ids with a letter are ten bytes
    // long or hold one more letter: nine digits beside a letter still count as nine, while
    // "x2345678ю9" has only eight and falls to the general kind.
    const Case cases[] = {
        {"7501010010", "ЕГН"},
        {" 7501010010\t", "ЕГН"},
        {"123456789", "БУЛСТАТ"},
        {W1251("Е123456789"), "БУЛСТАТ"},
        {W1251("x2345678ю9"), "номер"},
        {W1251("123456789ю"), "БУЛСТАТ"},
        {"12345", "номер"},
        {"12345678901", "номер"},
        {"", "номер"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PersonIdKind(c.id), W1251(c.kind)) << c.id;
}

TEST(TextUtil, OwnerAddress) {
    struct Case {
        const char* parts[8]; // locality, prefix, street, number, block, entrance, floor, apartment
        const char* line;
    };
    // Empty parts leave out their label too, and a number or block of "0" counts as empty, even
    // with blanks around it. The street prefix appears only with a street, as the last row shows,
    // and the comma only when something follows the locality.
    const Case cases[] = {
        {{"Сопот", "", "Витоша", "5", "0", "", "3", ""}, "Сопот, Витоша № 5 ет.3"},
        {{"София", "ул. ", " Рила ", " 0 ", " 12", "А", "", "7"}, "София, ул. Рила бл.12 вх.А ап.7"},
        {{"", "", "Рила", "4", "", "", "", ""}, "Рила № 4"},
        {{"", "", "", "4", "", "", "", ""}, "№ 4"},
        {{"Бов", "ул. ", "", "", "", "", "", ""}, "Бов"},
    };
    for (const Case& c : cases) {
        std::string p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = W1251(c.parts[i]);
        // The first two arguments are fixed texts that must not show up in any expected line.
        EXPECT_EQ(FormatOwnerAddress("x", "y", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), W1251(c.line))
            << c.line;
    }
}

TEST(TextUtil, PenModeNames) {
    // The names are looked up by position, so inserting or reordering entries breaks these checks.
    EXPECT_EQ(PenModeNames()[0], W1251("Черно"));
    EXPECT_EQ(PenModeNames()[8], W1251("Смеване на основата и инветиран писец"));
    EXPECT_EQ(PenModeNames()[15], "NotXor");
}
