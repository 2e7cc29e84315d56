/*
 * Checks column maps, which move one record struct to and from a dBASE table, partly at compile
 * time with static_assert and partly against table files in a temporary folder. The struct, the
 * column list and the map below run in parallel, and Filled supplies one value for each
 * conversion. The fixture creates a table, opens it and binds the map; Append then sends a record
 * through a row writer, after which a test compares the stored bytes or reads the record back.
 * Tests of damaged data close the table, patch the file, then open and bind again. The last test
 * reads numbers from row bytes without a map.
 */
#include "db/tables/columnmap.h"

#include "db/tables/datetext.h"

#include "platform/dbase/dbfops.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

using namespace qm;

namespace {

// One field of every conversion.
struct tsample {
    // The defaults are those of an empty record. SmallAndEmptyValues writes them to see what
    // nothing looks like in a column, and APartOfTheMapIsRead uses them to tell fields left alone
    // from fields that were read.
    std::string text, upper, numberText, key, date, fixed;
    int32_t whole = 0, textInt = 0, right = 0, apartment = 0, hundredths = 0, positive = 0;
    int64_t big = 0, bigHundredths = 0;
    double number = 0, day = 0;
    float single = 0;
    bool logical = false, numericTruth = false, flag = false;
    char letter = ' ';
};

// Some widths differ from the map's sizes on purpose of the checks: TEXT is 6 wide but mapped at
// 4, so cutting shows, and APART is 4 wide but mapped at 3, so its padding shows. Order matters
// too, since tests use TEXT as column 0 and find values in the file by their first occurrence.
constexpr tcolumn kSampleColumns[] = {
    {"TEXT", 'C', 6},      {"UPPER", 'C', 6},       {"NUMTEXT", 'N', 4, 0},  {"KEY", 'C', 5},
    {"DATE", 'D'},         {"FIXED", 'C', 4},       {"WHOLE", 'N', 6, 0},    {"TEXTINT", 'C', 4},
    {"RIGHT", 'C', 2},     {"APART", 'C', 4},       {"HUND", 'N', 8, 0},     {"POSITIVE", 'N', 3, 0},
    {"BIG", 'N', 12, 0},   {"BIGHUND", 'N', 14, 0}, {"NUMBER", 'N', 8, 2},   {"DAY", 'D'},
    {"SINGLE", 'N', 6, 1}, {"LOGICAL", 'L'},        {"NUMTRUTH", 'N', 1, 0}, {"FLAG", 'C', 1},
    {"LETTER", 'C', 1},
};

using enum tcolumnconv;

// The number after the field is the conversion's size: the longest text read from TEXT, the padded
// length of KEY, the width RIGHT and APART are aligned in. Entries are also addressed by position,
// 6 being WHOLE and 7 TEXTINT, so inserting one earlier shifts the partial read tested below.
constexpr tcolumnmap<tsample> kSampleMap[] = {
    {"TEXT", Text, Field<&tsample::text>, 4},
    {"UPPER", Upper, Field<&tsample::upper>},
    {"NUMTEXT", NumberText, Field<&tsample::numberText>},
    {"KEY", Key, Field<&tsample::key>, 5},
    {"DATE", Date, Field<&tsample::date>},
    {"FIXED", Text, Field<&tsample::fixed>, 0, tcolumnuse::ReadOnly},
    {"WHOLE", Int, Field<&tsample::whole>},
    {"TEXTINT", TextInt, Field<&tsample::textInt>},
    {"RIGHT", RightInt, Field<&tsample::right>, 2},
    {"APART", Apartment, Field<&tsample::apartment>, 3},
    {"HUND", Hundredths, Field<&tsample::hundredths>},
    {"POSITIVE", PositiveInt, Field<&tsample::positive>},
    {"BIG", Int64, Field<&tsample::big>},
    {"BIGHUND", Hundredths, Field<&tsample::bigHundredths>},
    {"NUMBER", Number, Field<&tsample::number>},
    {"DAY", DayNumber, Field<&tsample::day>},
    {"SINGLE", Single, Field<&tsample::single>},
    {"LOGICAL", Bool, Field<&tsample::logical>},
    {"NUMTRUTH", Bool, Field<&tsample::numericTruth>},
    {"FLAG", Flag, Field<&tsample::flag>},
    {"LETTER", Char, Field<&tsample::letter>},
};
// The full map has to pass; otherwise the refusals below could come from a fault in the column
// list instead of the one entry each is about.
static_assert(ColumnMapFits(kSampleMap, kSampleColumns));

// Maps the compile-time check refuses: a column the list lacks, one named twice, a
// conversion the column's type does not suit, a key without its width.
constexpr tcolumnmap<tsample> kMisspelled[] = {{"TXET", Text, Field<&tsample::text>}};
// Names are compared without case, so "text" is a second TEXT. The two entries fill different
// members, which shows that the repeated column alone is enough for refusal.
constexpr tcolumnmap<tsample> kTwice[] = {{"TEXT", Text, Field<&tsample::text>},
                                          {"text", Text, Field<&tsample::upper>}};
// The member is the same text member the good map uses with Date; what does not suit is the
// column, of type C instead of D.
constexpr tcolumnmap<tsample> kDateInText[] = {{"TEXT", Date, Field<&tsample::date>}};
// TextInt reads a number kept in a text column, while WHOLE is numeric. The int32_t member would
// suit either conversion.
constexpr tcolumnmap<tsample> kTextIntInNumber[] = {{"WHOLE", TextInt, Field<&tsample::whole>}};
// The good map gives KEY a size of 5. A key is padded to its size when read, so a map entry
// without one cannot say how long the key is.
constexpr tcolumnmap<tsample> kKeyWithoutWidth[] = {{"KEY", Key, Field<&tsample::key>}};
static_assert(!ColumnMapFits(kMisspelled, kSampleColumns));
static_assert(!ColumnMapFits(kTwice, kSampleColumns));
static_assert(!ColumnMapFits(kDateInText, kSampleColumns));
static_assert(!ColumnMapFits(kTextIntInNumber, kSampleColumns));
static_assert(!ColumnMapFits(kKeyWithoutWidth, kSampleColumns));
// Case is ignored but length is not: a name that merely begins with the other is a different
// column.
static_assert(SameColumnName("DATEoc", "dateOC") && !SameColumnName("DATE", "DATE1"));

// Holds a table and the map bound to it. Members are destroyed in reverse order, so the bound
// columns and the table go before the temporary folder that holds their file.
class ColumnMap : public ::testing::Test {
protected:
    // A table with the columns of the list, leaving out those named.
    void MakeTable(std::initializer_list<std::string_view> without = {}) {
        // The map is bound whole even when columns are left out, so a test can look at entries
        // that have no column behind them.
        std::vector<DbfFieldDef> defs;
        for (const tdefrec& f : FieldListOf(kSampleColumns)) {
            bool skipped = false;
            for (std::string_view name : without)
                skipped = skipped || name == f.name;
            if (!skipped) defs.push_back(DbfFieldOf(f));
        }
        // A failed ASSERT leaves this helper but not the test that called it, so the first failure
        // reported is the one to look at.
        ASSERT_TRUE(DbfCreateTable(dir.path / "sample.dbf", defs, kDbfBulgarianDriver).ok());
        ASSERT_TRUE(table.Open(dir.path / "sample.dbf").ok());
        columns.Bind(table, kSampleMap);
    }
    // Writes the record as a new row. A column that refuses its value does not stop the call here;
    // the failure comes out of Post, which then stores no row.
    Status Append(const tsample& rec) {
        Status st = table.Append();
        if (!st.ok()) return st;
        trowwriter w(table);
        columns.Write(w, rec);
        return w.Post();
    }
    // Gives the stored characters with their padding, so that alignment within the column is
    // compared as well as the value.
    std::string Raw(const char* column) const { return std::string(table.Raw(table.FieldIndex(column))); }

    test::TempDir dir;
    test::FixedClock clock;
    DbfTable table;
    tboundcolumns<tsample> columns;
};

// Many values are given in a form that differs from the stored one, such as a lower-case word, a
// number with blanks around it and a date without leading zeros, so a conversion that merely
// copied would be noticed.
tsample Filled() {
    tsample s;
    s.text = "abc";
    s.upper = W1251("Ива");
    s.numberText = " -1 ";
    s.key = "   12";
    s.date = "7.3.2002";
    // FIXED is mapped read-only, so this text must not reach the file; the column stays blank.
    s.fixed = "zz";
    s.whole = 12345;
    s.textInt = 42;
    s.right = 5;
    s.apartment = 3;
    s.hundredths = 15;
    // A PositiveInt of 0 is stored as blanks, not as "0", and reads back as 0.
    s.positive = 0;
    // Past the range of 32 bits, signed or unsigned, so passing through an int32_t anywhere would
    // change it.
    s.big = 4321003400;
    // This value fits 32 bits, but the stored one is a hundred times larger, 4321003400, and does
    // not.
    s.bigHundredths = 43210034;
    s.number = 1234.5;
    s.day = DayNumberOf({2024, 3, 5}) + 0.75; // a date-time: the time of day is not kept
    // Exactly representable in binary, like 1234.5 above, which is why the tests can compare with
    // EXPECT_EQ.
    s.single = 2.5F;
    s.logical = true;
    s.numericTruth = true;
    s.flag = true;
    s.letter = '5';
    return s;
}

TEST_F(ColumnMap, EveryConversionStoresItsOwnText) {
    MakeTable();
    ASSERT_TRUE(Append(Filled()).ok());
    struct stored {
        const char* column;
        std::string raw;
    };
    // Hundredths multiplies by 100, so 15 is stored as 1500 at the right of 8 places. Apartment
    // aligns 3 at the right of its 3 mapped places and leaves the column's fourth blank, giving "
    // 3 ", while TextInt starts at the left, giving "42  ".
    const stored rows[] = {
        {"TEXT", "abc   "},      {"UPPER", W1251("ИВА   ")},
        {"NUMTEXT", "  -1"},     {"KEY", "   12"},
        {"DATE", "20020307"},    {"FIXED", "    "},
        {"WHOLE", " 12345"},     {"TEXTINT", "42  "},
        {"RIGHT", " 5"},         {"APART", "  3 "},
        {"HUND", "    1500"},    {"POSITIVE", "   "},
        {"BIG", "  4321003400"}, {"BIGHUND", "    4321003400"},
        {"NUMBER", " 1234.50"},  {"DAY", "20240305"},
        {"SINGLE", "   2.5"},    {"LOGICAL", "T"},
        {"NUMTRUTH", "1"},       {"FLAG", "1"},
        {"LETTER", "5"},
    };
    for (const stored& r : rows)
        EXPECT_EQ(Raw(r.column), r.raw) << r.column;
}

TEST_F(ColumnMap, ARecordReadsBackAsItWasWritten) {
    MakeTable();
    const tsample written = Filled();
    ASSERT_TRUE(Append(written).ok());
    tsample back;
    // A value that is not in the file: if reading skipped the read-only entry, it would still be
    // here afterwards.
    back.fixed = "kept";
    tfieldreader r(table);
    columns.Read(r, back);
    EXPECT_EQ(back.text, "abc");
    EXPECT_EQ(back.upper, W1251("ИВА"));
    EXPECT_EQ(back.numberText, "-1");
    EXPECT_EQ(back.key, "   12");
    EXPECT_EQ(back.date, "07.03.2002");
    EXPECT_EQ(back.fixed, "") << "a read-only column is read";
    EXPECT_EQ(back.whole, 12345);
    EXPECT_EQ(back.textInt, 42);
    EXPECT_EQ(back.right, 5);
    EXPECT_EQ(back.apartment, 3);
    EXPECT_EQ(back.hundredths, 15);
    EXPECT_EQ(back.positive, 0);
    EXPECT_EQ(back.big, 4321003400);
    EXPECT_EQ(back.bigHundredths, 43210034);
    EXPECT_EQ(back.number, 1234.5);
    // The 0.75 of a day that Filled added is gone, since a D column holds a date alone.
    EXPECT_EQ(back.day, DayNumberOf({2024, 3, 5}));
    EXPECT_EQ(back.single, 2.5F);
    EXPECT_TRUE(back.logical);
    EXPECT_TRUE(back.numericTruth);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.letter, '5');

    // Texts longer than their declared size are cut when read; keys are padded to theirs.
    ASSERT_TRUE(table.Edit().ok());
    // Setting the column directly goes round the map, so all six characters are stored and the cut
    // to "abcd" happens on reading.
    ASSERT_TRUE(table.SetValue(table.FieldIndex("TEXT"), std::string("abcdef")).ok());
    ASSERT_TRUE(table.SetValue(table.FieldIndex("KEY"), std::string("7")).ok());
    ASSERT_TRUE(table.Post().ok());
    // The same reader serves again: it takes the values of the table's current row at the time of
    // the call.
    columns.Read(r, back);
    EXPECT_EQ(back.text, "abcd");
    EXPECT_EQ(back.key, "7    ");
}

TEST_F(ColumnMap, SmallAndEmptyValues) {
    MakeTable();
    tsample s;
    s.positive = 7;
    s.apartment = 0;
    // Two digits fill RIGHT completely, leaving no blank in front.
    s.right = 12;
    s.day = -700000; // before the years a date-time names
    s.flag = false;
    ASSERT_TRUE(Append(s).ok());
    EXPECT_EQ(Raw("POSITIVE"), "  7");
    EXPECT_EQ(Raw("APART"), "    ");
    EXPECT_EQ(Raw("RIGHT"), "12");
    EXPECT_TRUE(table.IsNull(table.FieldIndex("DAY")));
    EXPECT_TRUE(table.IsNull(table.FieldIndex("DATE"))) << "an empty date text empties the column";
    EXPECT_EQ(Raw("FLAG"), "0");
    EXPECT_EQ(Raw("LETTER"), " ");

    // Starting from filled fields, each empty result below has to come from the read, not from a
    // default.
    tsample back = Filled();
    tfieldreader r(table);
    columns.Read(r, back);
    EXPECT_EQ(back.apartment, 0);
    EXPECT_EQ(back.day, 0);
    EXPECT_EQ(back.date, "");
    EXPECT_FALSE(back.flag);
    EXPECT_EQ(back.letter, ' ');
}

TEST_F(ColumnMap, AColumnTheTableLacksIsSkippedAndReadsAsNone) {
    MakeTable({"WHOLE", "LOGICAL"});
    // Field gives the column's number in the table, or -1 when it is absent, whether the map names
    // the column, as with WHOLE, or does not, as with NOSUCH.
    EXPECT_EQ(columns.Field("WHOLE"), -1);
    EXPECT_EQ(columns.Field("whole"), -1);
    EXPECT_EQ(columns.Field("TEXT"), 0);
    EXPECT_EQ(columns.Field("NOSUCH"), -1);
    ASSERT_TRUE(Append(Filled()).ok()) << "the write skips the missing columns";
    tsample back = Filled();
    tfieldreader r(table);
    columns.Read(r, back);
    EXPECT_EQ(back.whole, 0);
    EXPECT_FALSE(back.logical);
    // TEXTINT follows the absent WHOLE in the map; a skipped entry does not shift the ones after
    // it.
    EXPECT_EQ(back.textInt, 42);
}

TEST_F(ColumnMap, AFailedWriteKeepsTheFirstFailureAndPostsNothing) {
    MakeTable();
    tsample s = Filled();
    // Seven digits for six places. POSITIVE fails as well, and the message has to keep the value
    // of the column that failed first.
    s.whole = 1234567; // WHOLE is N(6,0)
    s.positive = 1000; // and POSITIVE N(3,0), a later column
    const Status st = Append(s);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find("1234567"), std::string::npos) << st.message();
    EXPECT_EQ(table.LiveCount(), 0u);
}

// Before a write, the first column that could not hold its value is named with the value as
// the column would show it and the column's own width; a record that fits is named by none.
// Nothing is written either way.
TEST_F(ColumnMap, TheFirstColumnThatCannotHoldItsValueIsNamedBeforeAWrite) {
    MakeTable();
    ASSERT_TRUE(Append(Filled()).ok());
    // Taken after the one good row is stored, so the comparison at the end covers header and rows
    // alike.
    const std::string bytes = test::ReadBytes(dir.path / "sample.dbf");
    // Widths count every character. -100000 has six digits but needs seven places with its sign,
    // and 123456.789 is first rounded to 123456.79, which needs nine of NUMBER's eight.
    const struct {
        const char* name;
        void (*change)(tsample&);
        const char* why; // UTF-8; empty: none
    } cases[] = {
        {"every value fits", [](tsample&) {}, ""},
        {"a whole number past its width, and a later one",
         [](tsample& s) {
             s.whole = 1234567;
             s.positive = 1000;
         },
         "числото 1234567 не се побира в колоната WHOLE (6 знака)"},
        {"a negative number whose sign takes the last place", [](tsample& s) { s.whole = -100000; },
         "числото -100000 не се побира в колоната WHOLE (6 знака)"},
        {"a real rounded to the column's decimals", [](tsample& s) { s.number = 123456.789; },
         "числото 123456.79 не се побира в колоната NUMBER (8 знака, 2 след точката)"},
        {"a text is cut, not refused", [](tsample& s) { s.text = "a text far longer than six"; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tsample s = Filled();
        c.change(s);
        // Refused answers in Windows-1251, while the expected texts are UTF-8 like this source, so
        // the answer is converted before comparing.
        EXPECT_EQ(Win1251ToUtf8(columns.Refused(table, s)), c.why);
        EXPECT_EQ(table.LiveCount(), 1u);
    }
    EXPECT_EQ(test::ReadBytes(dir.path / "sample.dbf"), bytes);
}

TEST_F(ColumnMap, ADamagedNumberReadsAsNoneAndTheRestOfTheRowStillReads) {
    MakeTable();
    ASSERT_TRUE(Append(Filled()).ok());
    table.Close();
    // "4321003400" of BIG becomes "43210x3400".
    auto bytes = test::ReadFileBytes(dir.path / "sample.dbf");
    const std::string number = "4321003400";
    // BIGHUND holds the same ten digits. The search stops at the first match, which lies in BIG
    // because that column comes earlier in the row.
    auto at = std::search(bytes.begin(), bytes.end(), number.begin(), number.end());
    ASSERT_NE(at, bytes.end());
    // One character replaces another, so the row keeps its length and every later column its
    // place.
    at[5] = 'x';
    test::WriteFileBytes(dir.path / "sample.dbf", bytes);
    ASSERT_TRUE(table.Open(dir.path / "sample.dbf").ok());
    table.First();
    columns.Bind(table, kSampleMap);

    tsample back = Filled();
    // Both fields are preset to values the read must change: 9 has to become 0 for the damaged
    // column, and 0 has to become 1234.5.
    back.big = 9;
    back.number = 0;
    tfieldreader r(table);
    columns.Read(r, back);
    EXPECT_EQ(back.big, 0);
    EXPECT_EQ(back.number, 1234.5) << "the columns after it";
}

// A walk's row reader takes whole numbers and numbers from the row's bytes itself: every
// conversion reads what the field reader reads, for values written whole, a fraction in a
// whole-number column, none, damaged numbers and columns the table lacks.
TEST_F(ColumnMap, ARowsReaderReadsWhatTheFieldReaderReads) {
    // Ties every member of tsample, so a field added to the struct has to be added here too or a
    // difference in it would go unseen.
    const auto same = [](const tsample& a, const tsample& b) {
        const auto fields = [](const tsample& s) {
            return std::tie(s.text, s.upper, s.numberText, s.key, s.date, s.fixed, s.whole, s.textInt, s.right,
                            s.apartment, s.hundredths, s.positive, s.big, s.bigHundredths, s.number, s.day, s.single,
                            s.logical, s.numericTruth, s.flag, s.letter);
        };
        return fields(a) == fields(b);
    };
    const auto readBoth = [&](const char* what) {
        // Both records start out filled, so a reader that left a field untouched would differ from
        // one that set it to none.
        tsample byField = Filled(), byRow = Filled();
        tfieldreader f(table);
        columns.Read(f, byField);
        trowreader r(table);
        columns.Read(r, byRow);
        EXPECT_TRUE(same(byField, byRow)) << what;
        return byRow;
    };
    MakeTable();
    ASSERT_TRUE(Append(Filled()).ok());
    EXPECT_EQ(readBoth("written").whole, 12345);
    // WHOLE " 12345" becomes "  12.5", NUMBER " 1234.50" all stars, BIG's digits damaged and
    // POSITIVE blank.
    table.Close();
    auto bytes = test::ReadFileBytes(dir.path / "sample.dbf");
    // Overwrites the first match in place. Both texts must be equally long, as "  12.5" is for "
    // 12345": a longer one would run into the next column, a shorter one leave old characters
    // behind.
    const auto replace = [&](const std::string& from, const std::string& to) {
        auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        ASSERT_NE(at, bytes.end()) << from;
        std::copy(to.begin(), to.end(), at);
    };
    replace(" 12345", "  12.5");
    replace(" 1234.50", "********");
    replace("  4321003400", "  43210x3400");
    test::WriteFileBytes(dir.path / "sample.dbf", bytes);
    ASSERT_TRUE(table.Open(dir.path / "sample.dbf").ok());
    table.First();
    columns.Bind(table, kSampleMap);
    const tsample damaged = readBoth("damaged");
    EXPECT_EQ(damaged.whole, 12) << "half to even";
    EXPECT_EQ(damaged.number, 0);
    EXPECT_EQ(damaged.big, 0);
    EXPECT_EQ(damaged.positive, 0);
    table.Close();
    // MakeTable uses the same file name again, so the first table is closed and removed before the
    // one with fewer columns is made.
    std::filesystem::remove(dir.path / "sample.dbf");
    MakeTable({"WHOLE", "NUMBER", "POSITIVE"});
    ASSERT_TRUE(Append(Filled()).ok());
    const tsample lacking = readBoth("lacking columns");
    EXPECT_EQ(lacking.whole, 0);
    EXPECT_EQ(lacking.number, 0);
    EXPECT_EQ(lacking.single, 2.5F);
}

TEST_F(ColumnMap, APartOfTheMapIsRead) {
    MakeTable();
    ASSERT_TRUE(Append(Filled()).ok());
    tsample back;
    tfieldreader r(table);
    // The range is half-open: entries 6 and 7 are read and 8, RIGHT, is not, which is why right
    // keeps its default 0 although the row holds 5.
    columns.Read(r, back, 6, 8); // WHOLE and TEXTINT
    EXPECT_EQ(back.text, "");
    EXPECT_EQ(back.whole, 12345);
    EXPECT_EQ(back.textInt, 42);
    EXPECT_EQ(back.right, 0);
}

} // namespace

namespace {

// Whole numbers are read from their digits and every other number through the float: both
// roads must give what the float, rounded half to even, gives.
TEST(RowBytes, NumbersReadAsWholeNumbersRoundAsTheirFloats) {
    struct tcase {
        const char* raw; // the text column's value; the first is padded with NULs on its left
        int64_t whole;   // Int64; Int gives 0 beyond 32 bits
    };
    // Halves go to the even neighbour: 2.50 gives 2, 3.5 gives 4 and -2.5 gives -2. Text that is
    // not wholly a number gives 0, with no credit for leading digits, as in "42abc". The 16-digit
    // case fills the text column and is still below 2 to the 53rd, so the double written to NUM
    // holds it exactly.
    const tcase cases[] = {
        {"12", 12},
        {"   -12", -12},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"2.50", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"1e3", 1000},
        {"123456789012345", 123456789012345},
        {"1234567890123456", 1234567890123456},
        {"99999999999", 99999999999},
        {"", 0},
        {"-", 0},
        {"****", 0},
        {"12 3", 0},
        {"42abc", 0},
        {"--5", 0},
    };
    test::TempDir dir;
    test::FixedClock clock;
    const auto path = dir.path / "numbers.dbf";
    std::vector<std::vector<DbfValue>> rows;
    for (const tcase& c : cases)
        rows.push_back({std::string(c.raw), double(c.whole)});
    test::MakeDbf(path, {{"RAW", 'C', 16}, {"NUM", 'N', 17, 0}}, rows);
    auto bytes = test::ReadFileBytes(path);
    // The pattern is the row's delete flag, a blank, then "12" and 14 blanks of the 16-character
    // column. After the patch, offsets 1 to 14 are NULs and 15 to 16 hold "12", the flag at offset
    // 0 being left as it was.
    const std::string first = std::string(" 12") + std::string(14, ' ');
    auto at = std::search(bytes.begin(), bytes.end(), first.begin(), first.end());
    ASSERT_NE(at, bytes.end());
    std::fill(at + 1, at + 15, '\0');
    at[15] = '1';
    at[16] = '2';
    test::WriteFileBytes(path, bytes);

    DbfTable table;
    ASSERT_TRUE(table.Open(path).ok());
    table.First();
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.raw);
        ASSERT_TRUE(table.HasRecord());
        const trowbytes row(table);
        // The cast to 32 bits changes 99999999999, so the comparison fails and 0 is expected; a
        // value that survives the cast is expected unchanged.
        const int32_t whole32 = c.whole == int32_t(c.whole) ? int32_t(c.whole) : 0;
        EXPECT_EQ(row.Int64(0), c.whole);
        EXPECT_EQ(row.Int(0), whole32);
        // The number column holds the value as the writer formats it: "12", "-12", ...
        EXPECT_EQ(row.Int64(1), c.whole);
        EXPECT_EQ(row.Int(1), whole32);
        table.Next();
    }
}

} // namespace
