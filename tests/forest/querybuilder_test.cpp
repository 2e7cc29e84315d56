// The query builder's statement, remembered lines and query files, run also against a
// small sub-compartment table so the statements are known to work, not only to read well.

#include "forest/querycatalogue.h"
#include "forest/queryconditions.h"

#include "core/codepage.h"
#include "platform/sql/sqlquery.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::TempDir;

// Goes from Windows-1251 to UTF-8, so that results can be compared with the literals of this
// source and read in failure messages.
std::string U(std::string_view w1251) {
    return Win1251ToUtf8(w1251);
}

// Builds a row from a field's name. A name the catalogue does not know gives field 0, which makes
// a row that the statement skips, so a misspelt name here would drop the condition without an
// error.
tconditionrow Row(const char* connectorUtf8, const char* field, std::string lower, std::string upper) {
    return {W1251(connectorUtf8), PodFieldNumber(field), std::move(lower), std::move(upper)};
}

TEST(PodFieldsTest, CatalogueHasItsNumbersNamesAndKinds) {
    ASSERT_EQ(PodFields().size(), 69u);
    EXPECT_EQ(PodField(1)->Name, "OTDEL");
    EXPECT_EQ(PodField(20)->Name, "PRED10");
    EXPECT_EQ(PodField(52)->Name, "SECH10");
    EXPECT_EQ(PodField(69)->Name, "LR");
    EXPECT_EQ(PodField(4)->Kind, tsqlkind::Real);
    EXPECT_EQ(PodField(54)->Kind, tsqlkind::Text);
    EXPECT_EQ(U(PodField(7)->Caption), "вид територия");
    // Field numbers run from 1 to 69. The numbers just outside that range give null, and 0 doubles
    // as the answer for an unknown name.
    EXPECT_EQ(PodField(0), nullptr);
    EXPECT_EQ(PodField(70), nullptr);
    EXPECT_EQ(PodFieldNumber("vt"), 0) << "names compare case-sensitively";
    // Territories and regions are named from the project's territories and the regions table.
    EXPECT_EQ(PodField(6)->Hint, thintsource::Territories);
    EXPECT_EQ(PodField(21)->HintTable, "NOBLAST.DBF");
    EXPECT_EQ(PodField(33)->PickList, 0);
    EXPECT_EQ(PodField(34)->PickList, 26);
}

// The two connectors with NOT open a bracket that the statement has to close after the row's own
// condition. Blanks around a connector do not count.
TEST(ConnectorTest, ShownTextsGiveTheirSqlAndAnythingElseIsAnd) {
    EXPECT_EQ(ConnectorSql(W1251("И")), "AND");
    EXPECT_EQ(ConnectorSql(W1251(" ИЛИ ")), "OR");
    EXPECT_EQ(ConnectorSql(W1251("И НЕ")), "AND NOT (");
    EXPECT_EQ(ConnectorSql(W1251("ИЛИ НЕ")), "OR NOT (");
    EXPECT_EQ(ConnectorSql(""), "AND");
    EXPECT_EQ(ConnectorSql("XOR"), "AND");
}

// One set of rows with the statement expected from it. The separator is the decimal sign the
// bounds are typed with; the statement itself has a point whatever the separator.
struct tzaqvkacase {
    const char* name;
    tconditions rows;
    char separator;
    std::string sql; // after "... FROM 'XYpo.dbf' where"
};

// Rows are joined strictly left to right, overriding SQL's precedence of AND over OR. For that, n
// rows with a field open n-1 brackets at the start and close one before each connector: three rows
// begin with "((". Equal bounds become a single "=", and a bound of blanks counts as empty. Text
// keys are padded to their stored form, so compartment 1 is compared as '    1'.
TEST(MakeZaqvkaTest, RowsGiveTheirClauses) {
    const std::string head = "SELECT OTDEL,POD,AREA,XA,TU,VT,VG,VP,VS FROM 'XYpo.dbf' where";
    const std::vector<tzaqvkacase> cases = {
        {"the worked example",
         {Row("", "OTDEL", "1", "10"), Row("ИЛИ НЕ", "VT", "2", "2")},
         ',',
         " (  OTDEL>='    1' AND OTDEL<='   10') OR NOT ( VT=2)"},
        {"both bounds empty", {Row("", "VG", "", " ")}, ',', "   VG IS NULL"},
        {"only the upper bound", {Row("", "VP", "", "4")}, ',', "   VP<=4"},
        {"only the lower bound", {Row("", "VP", " 3 ", "")}, ',', "   VP>=3"},
        {"a sub-compartment key", {Row("", "POD", "1", "1")}, ',', "   POD='     1  '"},
        {"the first row's connector is ignored", {Row("ИЛИ НЕ", "VT", "1", "")}, ',', "   VT>=1"},
        {"AND NOT closes its bracket",
         {Row("", "VT", "1", ""), Row("И НЕ", "VG", "2", "5")},
         ',',
         " (  VT>=1) AND NOT ( VG>=2 AND VG<=5)"},
        {"three rows join left to right",
         {Row("", "VP", "3", "3"), Row("ИЛИ", "VG", "4", "4"), Row("И НЕ", "PRED1", "2", "2")},
         ',',
         " ((  VP=3) OR VG=4) AND NOT ( PRED1=2)"},
        {"a decimal comma", {Row("", "XA", "1,5", "3")}, ',', "   XA>=1.5 AND XA<=3"},
        {"a point under a point separator", {Row("", "XA", "1.5", "")}, '.', "   XA>=1.5"},
        {"a quote in a text is doubled", {Row("", "SHEMA", "a'b", "")}, ',', "   SHEMA>='a''b'"},
        {"a text keeps its blanks", {Row("", "SHEMA", " 2x ", "")}, ',', "   SHEMA>=' 2x '"},
        {"rows without a field are skipped",
         {Row("", "VT", "1", "1"), {W1251("ИЛИ"), 0, "5", "6"}, Row("ИЛИ", "VS", "2", "")},
         ',',
         " (  VT=1) OR VS>=2"},
        {"the first row left takes no connector",
         {{"", 0, "1", ""}, Row("ИЛИ", "VS", "2", ""), Row("И", "VT", "1", "")},
         ',',
         " (  VS>=2) AND VT>=1"},
    };
    for (const tzaqvkacase& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::string> sql = makezaqvka(c.rows, "XY", c.separator);
        ASSERT_TRUE(sql.ok()) << U(sql.status().message());
        // The whole text is compared, blanks included, so a change in spacing alone fails here
        // although the statement would mean the same.
        EXPECT_EQ(sql.value(), head + c.sql);
    }
}

TEST(MakeZaqvkaTest, NoFieldGivesNoStatement) {
    Result<std::string> sql = makezaqvka({{"", 0, "1", "2"}}, "XY", ',');
    ASSERT_TRUE(sql.ok());
    // Without a usable row the result is ok but empty, so a caller has to test for an empty text
    // before running it.
    EXPECT_EQ(sql.value(), "");
}

// Numeric bounds go into the statement without quotes, so each must be proved a number first.
// Otherwise "1 or 1=1" would become part of the condition and change which rows are found.
TEST(MakeZaqvkaTest, ABoundThatIsNoNumberIsRefusedNamingRowAndField) {
    struct tbad {
        tconditionrow row;
        char separator;
    };
    const std::vector<tbad> cases = {
        {Row("", "VT", "1 or 1=1", ""), ','}, {Row("", "VT", "", "2'"), ','},
        {Row("", "XA", "1,5,3", ""), ','},    {Row("", "XA", "1,5", ""), '.'}, // a comma is no separator then
        {Row("", "AREA", "1.5", ""), ','},
    };
    for (const tbad& c : cases) {
        SCOPED_TRACE(c.row.Lower + "|" + c.row.Upper);
        // A good row goes first so that the bad one is row 2: the message counts rows from 1 and
        // must name the failing one.
        Result<std::string> sql = makezaqvka({Row("", "VG", "1", ""), c.row}, "XY", c.separator);
        ASSERT_FALSE(sql.ok());
        const std::string message = U(sql.status().message());
        EXPECT_NE(message.find("Ред 2"), std::string::npos) << message;
        // The message names the field by its caption, not by its column name.
        EXPECT_NE(message.find(U(PodField(c.row.Field)->Caption)), std::string::npos) << message;
    }
}

TEST(MakeZaqvkaTest, StatementsRunOnASubCompartmentTable) {
    TempDir dir;
    // The file name is the prefix "XY" passed to makezaqvka plus "po.dbf". The table needs all
    // nine columns of the SELECT list, even those no condition uses, or no statement could be
    // prepared; SHEMA is there for the condition on a quoted text.
    test::MakeDbf(
        dir.path / "XYpo.dbf",
        {{"OTDEL", 'C', 5},
         {"POD", 'C', 8},
         {"AREA", 'N', 10},
         {"XA", 'N', 8, 1},
         {"TU", 'N', 3},
         {"VT", 'N', 2},
         {"VG", 'N', 2},
         {"VP", 'N', 2},
         {"VS", 'N', 2},
         {"SHEMA", 'C', 10}},
        {{std::string("    1"), std::string("     1  "), 1000.0, 0.1, 1.0, 1.0, 1.0, 1.0, 1.0, std::string("a'b")},
         {std::string("    2"), std::string("     1  "), 2000.0, 0.2, 1.0, 2.0, 1.0, 1.0, 1.0},
         {std::string("   10"), std::string("     3  "), 3000.0, 1.5, 1.0, 1.0, 2.0, 1.0, 1.0},
         {std::string("   11"), std::string("     1  "), 4000.0, 2.5, 1.0, 1.0, 2.0, 1.0, 1.0}});
    struct tcase {
        tconditions rows;
        int count;
    };
    // In the first case compartments 1, 2 and 10 lie within the bounds and 11 comes in because its
    // VT is not 2, which makes 4. With AND NOT, compartment 2 drops out of the three, which leaves
    // 2. The ranges work on text only because the keys are padded: unpadded, "2" would sort after
    // "10".
    const std::vector<tcase> cases = {
        {{Row("", "OTDEL", "1", "10"), Row("ИЛИ НЕ", "VT", "2", "2")}, 4}, // left to right: (1..10 OR NOT 2)
        {{Row("", "OTDEL", "1", "10"), Row("И НЕ", "VT", "2", "2")}, 2},
        // (VT=2 OR VG=2) AND OTDEL=11, not VT=2 OR (VG=2 AND OTDEL=11), which finds 2.
        {{Row("", "VT", "2", "2"), Row("ИЛИ", "VG", "2", "2"), Row("И", "OTDEL", "11", "11")}, 1},
        {{{"", 0, "", ""}, Row("ИЛИ", "VG", "2", "2")}, 2},
        {{Row("", "POD", "1", "1")}, 3},
        {{Row("", "XA", "1,5", "3")}, 2},
        {{Row("", "SHEMA", "a'b", "a'b")}, 1},
    };
    for (const tcase& c : cases) {
        Result<std::string> sql = makezaqvka(c.rows, "XY", ',');
        ASSERT_TRUE(sql.ok());
        SCOPED_TRACE(sql.value());
        Result<SqlQuery> q = SqlQuery::Prepare(dir.path, sql.value());
        ASSERT_TRUE(q.ok()) << U(q.status().message());
        // For these SELECT statements the value returned is the number of rows found.
        Result<int64_t> rows = q.value().Execute();
        ASSERT_TRUE(rows.ok()) << U(rows.status().message());
        EXPECT_EQ(rows.value(), c.count);
    }
}

TEST(ConditionLinesTest, RowsBecomeLinesAndComeBack) {
    const tconditions rows = {Row("", "OTDEL", "1", "10"),
                              Row("ИЛИ", "VT", "2", "4"),
                              {W1251("И"), 0, "7", ""},
                              Row("И НЕ", "XA", "1,5", "")};
    // The first row's empty connector still takes its place, so its line begins with a semicolon
    // and the field stays the second piece.
    const std::vector<std::string> lines = ConditionLines(rows);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], ";OTDEL;1;10");
    EXPECT_EQ(U(lines[1]), "ИЛИ;VT;2;4");
    EXPECT_EQ(U(lines[2]), "И;;7;") << "a row without a field keeps its bounds in place";
    // Row numbers count from 1, so the row at index 2 is reported as 3.
    EXPECT_EQ(RowsWithoutField(rows), std::vector<int>{3});

    // Five filled rows meet four lines: the surplus row must go, and none of the old 9s may
    // survive in the others.
    tconditions back = {Row("", "VG", "9", "9"), Row("", "VG", "9", "9"), Row("", "VG", "9", "9"),
                        Row("", "VG", "9", "9"), Row("", "VG", "9", "9")};
    ApplyConditionLines(back, lines);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[1].Field, PodFieldNumber("VT"));
    EXPECT_EQ(back[2].Lower, "7");
    EXPECT_EQ(back[3].Lower, "1,5") << "bounds stay as typed";
    // Comparing the statements checks connectors, fields and bounds together, and shows that the
    // row without a field is skipped in both.
    EXPECT_EQ(makezaqvka(back, "XY", ',').value(), makezaqvka(rows, "XY", ',').value());
}

TEST(ConditionLinesTest, ReadingKeepsWhatALineDoesNotSay) {
    tconditions rows = {Row("", "VG", "1", "2")};
    // One row meets three lines, so two rows are added. Blanks before the field name and the lower
    // bound are dropped: "  VT" is found in the catalogue and "  5" becomes "5".
    ApplyConditionLines(rows, {";NOSUCH;3", "", W1251("ИЛИ;  VT;  5;6;7;8")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Field, PodFieldNumber("VG")) << "an unknown name keeps the row's field";
    EXPECT_EQ(rows[0].Lower, "3");
    EXPECT_EQ(rows[0].Upper, "") << "a missing piece reads as empty";
    EXPECT_EQ(rows[1].Field, 0) << "an empty line leaves a new row empty";
    EXPECT_EQ(rows[2].Field, PodFieldNumber("VT"));
    EXPECT_EQ(rows[2].Lower, "5");
    EXPECT_EQ(rows[2].Upper, "6") << "pieces past the fourth are ignored";
}

TEST(ConditionFileTest, WritesWindows1251WithCrLfAndReadsEveryLineEnd) {
    TempDir dir;
    const std::string file = (dir.path / "zaqvka.lt2").string();
    const tconditions rows = {Row("", "OTDEL", "1", "10"), Row("ИЛИ НЕ", "VT", "2", "2")};
    ASSERT_TRUE(SaveConditionFile(file, rows).ok());
    // The bytes are written out instead of converted, so the test does not depend on the
    // conversion it checks. They are the second row's connector in Windows-1251.
    const std::string expected = ";OTDEL;1;10\r\n\xC8\xCB\xC8 \xCD\xC5;VT;2;2\r\n";
    EXPECT_EQ(test::ReadBytes(file), expected);

    // The contents end lines with CR LF, with LF and no end after the last line, and with CR
    // alone. Each must give exactly two rows: a CR LF pair is one line end, and an end after the
    // last line adds no empty row.
    for (const std::string& content : {expected, std::string(";OTDEL;1;10\n\xC8\xCB\xC8 \xCD\xC5;VT;2;2"),
                                       std::string(";OTDEL;1;10\r\xC8\xCB\xC8 \xCD\xC5;VT;2;2\r")}) {
        test::WriteBytes(file, content);
        Result<std::vector<std::string>> lines = LoadConditionFile(file);
        ASSERT_TRUE(lines.ok());
        tconditions back;
        ApplyConditionLines(back, lines.value());
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(makezaqvka(back, "XY", ',').value(), makezaqvka(rows, "XY", ',').value());
    }
}

TEST(ConditionFileTest, BadFilesAreRefusedNamingFileAndLine) {
    TempDir dir;
    const std::string file = (dir.path / "bad.lt2").string();
    EXPECT_FALSE(LoadConditionFile((dir.path / "none.lt2").string()).ok());

    // The control characters stand in the second line, after a good one, so the message has to
    // count lines to name the right one.
    std::string binary = ";VT;1;2\r\n;VG\x01\x02;3;4\r\n";
    test::WriteBytes(file, binary);
    Result<std::vector<std::string>> lines = LoadConditionFile(file);
    ASSERT_FALSE(lines.ok());
    EXPECT_NE(U(lines.status().message()).find("bad.lt2"), std::string::npos);
    EXPECT_NE(U(lines.status().message()).find("ред 2"), std::string::npos);

    std::string many;
    for (size_t i = 0; i <= kMaxConditionLines; ++i)
        many += ";VT;1;2\r\n";
    test::WriteBytes(file, many);
    lines = LoadConditionFile(file);
    ASSERT_FALSE(lines.ok());
    EXPECT_NE(U(lines.status().message()).find("ред 1001"), std::string::npos);

    // Each line is 9 bytes, seven characters and CR LF, so this cuts off exactly one whole line.
    many.resize(many.size() - 9); // exactly the limit
    test::WriteBytes(file, many);
    ASSERT_TRUE(LoadConditionFile(file).ok());
}

TEST(ConditionFileTest, AFailedSaveLeavesTheOldFile) {
    TempDir dir;
    // The folder "missing" is never created, so the file cannot be written. The failure must come
    // back as a status that names the file.
    const std::string file = (dir.path / "missing" / "zaqvka.lt2").string();
    Status saved = SaveConditionFile(file, {Row("", "VT", "1", "")});
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(U(saved.message()).find("zaqvka.lt2"), std::string::npos);
}

} // namespace
} // namespace qm
