// The statements of the tree-species and compartment searches, the group edits and the
// deletes of results, and the check-error list's statements and sort cycle.

#include "forest/errorlist.h"
#include "forest/searchstatements.h"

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

// Messages are in Windows-1251 while the literals here are UTF-8, so they are converted before
// they are searched or printed.
std::string U(std::string_view w1251) {
    return Win1251ToUtf8(w1251);
}

// The statement has a where clause even with no criteria, which lets each criterion simply add "
// and ...". The comparison is exact, so the double spaces count as well.
const std::string kSpeciesHead =
    "select tdv.OTDEL,tpo.POD,tpo.larea,tpo.vg,tpo.vs,tpo.vt,tpo.vp,tpo.sech,tpo.sech1,tpo.sech2,tdv.dv,tdv.et,tdv.U,"
    "tdv.B,tdv.H,tdv.w,tdv.D,tdv.hoard,tdv.hoardh from 'XYdv.dbf' tdv  left join 'XYpo.dbf' tpo  on "
    "tpo.otdel=tdv.otdel and tpo.pod=tdv.pod  where (tpo.otdel not like '%*%') and (tpo.pod not like '%*%') and "
    "tdv.et='2'";

TEST(SpeciesSearchTest, CriteriaGiveTheirClauses) {
    struct tcase {
        const char* name;
        tspeciescriteria criteria;
        std::string tail;
    };
    // A range holds its tick, its lower bound and its upper bound. Its place in Ranges picks the
    // column: 0 is U, 2 is W, 4 is H and 7 is HOARDH. An empty bound leaves out its half of the
    // condition.
    tspeciescriteria none;
    tspeciescriteria species;
    // The blanks around the number must not get into the quoted value.
    species.Species = " 12 ";
    tspeciescriteria ageUpTo;
    ageUpTo.Ranges[2] = {true, "", "80"};
    tspeciescriteria shareAndHeight;
    // Two bounds are put in parentheses as one condition, while a single bound stands bare, as
    // with H>='20'.
    shareAndHeight.Ranges[0] = {true, "3", "7"};
    shareAndHeight.Ranges[4] = {true, "20", ""};
    shareAndHeight.Ranges[5] = {false, "5", "6"}; // cleared: ignored
    tspeciescriteria cuttings;
    cuttings.Sech1 = "4";
    // This copy keeps Sech1 at 4, so the case shows the two kinds joined in one parenthesis.
    tspeciescriteria both = cuttings;
    both.Sech2 = "7";
    tspeciescriteria stock;
    stock.Ranges[7] = {true, "150,5", ""};
    const std::vector<tcase> cases = {
        {"nothing", none, ""},
        {"a species", species, " and tdv.dv='12'"},
        {"age up to 80", ageUpTo, " and W<='80'"},
        {"two ranges", shareAndHeight, " and (U>='3' and U<='7' ) and H>='20'"},
        {"the first cutting kind", cuttings, " and SECH1='4'"},
        {"both cutting kinds", both, " and (SECH1='4' and SECH2='7' )"},
        {"stock per hectare with a comma", stock, " and HOARDH>='150.5'"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the decimal separator of the typed text. With a comma there, 150,5
        // goes into the statement as 150.5, the form SQL reads.
        Result<std::string> sql = SpeciesSearchSql(c.criteria, "XY", ',');
        ASSERT_TRUE(sql.ok()) << U(sql.status().message());
        EXPECT_EQ(sql.value(), kSpeciesHead + c.tail);
    }
}

TEST(SpeciesSearchTest, TextThatIsNoNumberIsRefusedNamingTheBox) {
    tspeciescriteria pasted;
    // Put into the statement as it stands, this text would end the literal at its first quote and
    // change the condition. It is refused because it is no number, and the message names the box
    // so that the user can find it.
    pasted.Ranges[1] = {true, "1' or '1'='1", ""};
    Result<std::string> sql = SpeciesSearchSql(pasted, "XY", ',');
    ASSERT_FALSE(sql.ok());
    EXPECT_NE(U(sql.status().message()).find("Бонитет от"), std::string::npos) << U(sql.status().message());
    tspeciescriteria species;
    species.Species = "1x";
    // A leading digit is not enough: the whole text has to be a number.
    EXPECT_FALSE(SpeciesSearchSql(species, "XY", ',').ok());
}

TEST(OtdelSearchTest, CriteriaBecomeLinesJoinedByAnd) {
    // The places stand for the columns VT, PO, TU, SL and XA in the order of the select list.
    // Unlike the species search, the bounds are written without quotes.
    std::array<tsearchrange, 5> none{};
    // With no condition the WHERE is left out too, as an empty one would not parse.
    EXPECT_EQ(OtdelSearchSql(none, "XY", ',').value(), "SELECT OTDEL,VT,PO,TU,SL,XA from 'XYo.dbf'");
    std::array<tsearchrange, 5> sheet{};
    sheet[3] = {true, "", "12"};
    EXPECT_EQ(OtdelSearchSql(sheet, "XY", ',').value(), "SELECT OTDEL,VT,PO,TU,SL,XA from 'XYo.dbf'\n WHERE \n SL<=12");
    std::array<tsearchrange, 5> several{};
    several[0] = {true, "2", ""};
    // A line without a bound must not leave a stray AND between its neighbours: VT is followed
    // directly by XA.
    several[1] = {true, "", ""}; // ticked with no bound: nothing
    several[4] = {true, "1,5", "3"};
    EXPECT_EQ(OtdelSearchSql(several, "XY", ',').value(),
              "SELECT OTDEL,VT,PO,TU,SL,XA from 'XYo.dbf'\n WHERE \n VT>=2\nAND  (XA>=1.5 and XA<=3 )");
    // The good ranges are still set here, so one bad bound is enough to refuse the whole
    // statement.
    several[2] = {true, "1;", ""};
    Result<std::string> bad = OtdelSearchSql(several, "XY", ',');
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(U(bad.status().message()).find("ГСУ от"), std::string::npos);
}

TEST(GroupEditTest, RangesValuesAndStatements) {
    // With the tick off the texts are not checked: x and y would be refused as bounds of a range
    // that is on.
    const tgrouprange all = GroupRange(false, "x", "y").value();
    EXPECT_FALSE(all.On);
    // Bounds given in the wrong order are swapped, and each is trimmed and then padded on the left
    // to 5 characters, as OTDEL is stored.
    const tgrouprange reversed = GroupRange(true, " 20", "10 ").value();
    EXPECT_EQ(reversed.LowerKey, "   10");
    EXPECT_EQ(reversed.UpperKey, "   20");
    // The padding makes text order agree with number order. Unpadded, "7" would sort after "10";
    // padded, "    7" comes before "   10".
    EXPECT_TRUE(reversed.Contains("   15"));
    EXPECT_FALSE(reversed.Contains("   21"));
    const tgrouprange one = GroupRange(true, "7", "7").value();
    // A range that is on needs both bounds, so an empty one is an error and not an open end.
    EXPECT_FALSE(GroupRange(true, "", "7").ok());
    EXPECT_FALSE(GroupRange(true, "7", "8a").ok());

    tgroupeditpod pod;
    // An empty text means that the column is left alone. NaturaB has three states: not set writes
    // nothing, while true and false write 1 and 0.
    EXPECT_EQ(GroupEditAssignments(pod).value(), "") << "nothing given";
    pod.NaturaB = true;
    EXPECT_EQ(GroupEditAssignments(pod).value(), "NATURAB=1");
    pod.NaturaB = false;
    pod.VT = " 3 ";
    pod.ZEML = "123";
    // The order of the assignments is fixed and does not follow the order in which the fields were
    // set: NATURAB was given first and comes last.
    EXPECT_EQ(GroupEditAssignments(pod).value(), "VT=3,ZEML=123,NATURAB=0");
    pod.VG = "2,";
    Result<std::string> bad = GroupEditAssignments(pod);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(U(bad.status().message()).find("Вид гори"), std::string::npos);

    tgroupeditotdel otdel;
    otdel.TU = "1";
    otdel.SL = "4";
    const std::string set = GroupEditAssignments(otdel).value();
    EXPECT_EQ(set, "TU=1,SL=4");
    // A range that is off adds no WHERE, so the edit reaches every row of the table.
    EXPECT_EQ(GroupEditSql("XYo.dbf", set, all), "UPDATE 'XYo.dbf' set TU=1,SL=4");
    // Equal bounds become a single equality on the padded key.
    EXPECT_EQ(GroupEditSql("XYo.dbf", set, one), "UPDATE 'XYo.dbf' set TU=1,SL=4\n WHERE OTDEL='    7'");
    EXPECT_EQ(GroupEditSql("XYpo.dbf", set, reversed),
              "UPDATE 'XYpo.dbf' set TU=1,SL=4\n WHERE OTDEL>='   10' AND OTDEL<='   20'");
}

TEST(DeleteStatementsTest, KeysAreQuoted) {
    // The keys go in with their leading and trailing blanks, since they are compared with
    // fixed-width columns.
    EXPECT_EQ(DeletePodStatements("XY", "   12", "     1  "),
              (std::vector<std::string>{"delete from 'XYpo.dbf' where otdel='   12' and pod='     1  '",
                                        "DELETE FROM 'XYco.dbf' WHERE OTDEL='   12' and POD='     1  '",
                                        "DELETE FROM 'XYdv.dbf' WHERE OTDEL='   12' and POD='     1  '"}));
    // The sub-compartment table is taken as named by the caller, here in capitals, and not built
    // from the prefix. A quote inside the key is doubled, so 1'2 becomes '1''2'.
    const std::vector<std::string> otdel = DeleteOtdelStatements("XY", "XYPO.DBF", "1'2");
    ASSERT_EQ(otdel.size(), 4u);
    EXPECT_EQ(otdel[0], "delete from 'XYo.dbf' where otdel='1''2'");
    EXPECT_EQ(otdel[1], "DELETE FROM 'XYPO.DBF' WHERE OTDEL='1''2'");
}

TEST(ErrorListTest, TableNameStatementsAndLines) {
    // The folder goes first, with either kind of slash, and then the name is cut at its first dot:
    // ABC.v2.ZEM leaves ABC, not ABC.v2.
    EXPECT_EQ(ErrorTableName("D:\\proj\\ABC.v2.ZEM"), "ABCer.dbf");
    EXPECT_EQ(ErrorTableName("/home/u/ab.zem"), "aber.dbf");
    EXPECT_EQ(ErrorListSql("ab.zem"), "select * from 'aber.dbf'");
    EXPECT_EQ(ErrorListSql("ab.zem", ErrorFilter(111)), "select * from \"aber.dbf\" where cod=111");
    EXPECT_EQ(ErrorStatsSql("ab.zem"), "select cod,count(*) broj from 'aber.dbf'  group by cod");

    // The stored lines are in the MIK code page and come out as Windows-1251, which U then turns
    // into UTF-8.
    const std::vector<std::string> lines = {"first", "\x80\x81"}; // MIK "АБ"
    // Lines are counted from 1. Zero, a negative number and a number past the end give an empty
    // text, not an error.
    EXPECT_EQ(ErrorLineText(lines, 0), "");
    EXPECT_EQ(ErrorLineText(lines, -4), "");
    EXPECT_EQ(ErrorLineText(lines, 3), "");
    EXPECT_EQ(ErrorLineText(lines, 1), "first");
    EXPECT_EQ(U(ErrorLineText(lines, 2)), "АБ");
}

TEST(ErrorListTest, AColumnSortsUpThenDownThenUpAgain) {
    // The object remembers the last column and its direction, so the results depend on the order
    // of these clicks.
    terrsort sort;
    EXPECT_EQ(sort.Click(terrcolumn::Line), "order by LINE asc");
    EXPECT_EQ(sort.Click(terrcolumn::Line), "order by LINE desc");
    EXPECT_EQ(sort.Click(terrcolumn::Line), "order by LINE asc");
    // The alias t is supplied by ErrorSortedSql, so this clause does not fit the plain
    // ErrorListSql. The column name table is an SQL keyword and has to be quoted.
    EXPECT_EQ(sort.Click(terrcolumn::Error), "order by t.cod asc,t.NOM asc,t.\"table\" asc");
    EXPECT_EQ(sort.Click(terrcolumn::Otdel), "order by OTDEL asc,POD asc");
    // Otdel and Pod sort by the same pair, yet the direction does not turn, because the column
    // clicked is what counts.
    EXPECT_EQ(sort.Click(terrcolumn::Pod), "order by OTDEL asc,POD asc") << "another column sorts up";
    EXPECT_EQ(sort.Click(terrcolumn::Other), "");
    EXPECT_EQ(ErrorSortedSql("ab.zem", ErrorFilter(111), "order by LINE asc"),
              "select * from \"aber.dbf\" t where cod=111 order by LINE asc");
}

// The table prefix is the first two characters of the map's name, and may hold a quote of
// either kind: every statement names its tables so that they still run.
TEST(QuotedNamesTest, APrefixWithAQuoteRunsEveryStatement) {
    // One prefix has a single quote, one a double quote and one is nothing but single quotes, so
    // neither way of quoting a name works unless the quotes inside it are handled.
    for (const std::string& code : {std::string("O'"), std::string("A\""), std::string("''")}) {
        SCOPED_TRACE(code);
        test::TempDir dir;
        const std::vector<DbfValue> key = {std::string("    1"), std::string("     1  ")};
        // The row ends with TU and VT, both 1. VT=1 is what the condition search below looks for.
        test::MakeDbf(dir.path / (code + "po.dbf"),
                      {{"OTDEL", 'C', 5},
                       {"POD", 'C', 8},
                       {"AREA", 'N', 10},
                       {"XA", 'N', 8, 1},
                       {"TU", 'N', 3},
                       {"VT", 'N', 2},
                       {"VG", 'N', 2},
                       {"VP", 'N', 2},
                       {"VS", 'N', 2},
                       {"ZEML", 'N', 3},
                       {"SECH", 'N', 3},
                       {"SECH1", 'N', 2},
                       {"SECH2", 'N', 2},
                       {"LAREA", 'N', 10, 2}},
                      {{key[0], key[1], 100.0, 0.1, 1.0, 1.0}});
        test::MakeDbf(
            dir.path / (code + "o.dbf"),
            {{"OTDEL", 'C', 5}, {"VT", 'N', 2}, {"PO", 'N', 2}, {"TU", 'N', 3}, {"SL", 'N', 3}, {"XA", 'N', 8, 1}},
            {{key[0], 1.0}});
        // The row has ET 2, which the fixed part of the species search demands; with another value
        // that search would find nothing.
        for (const char* t : {"dv.dbf", "co.dbf"})
            test::MakeDbf(dir.path / (code + t),
                          {{"OTDEL", 'C', 5},
                           {"POD", 'C', 8},
                           {"DV", 'N', 3},
                           {"ET", 'N', 2},
                           {"U", 'N', 2},
                           {"B", 'N', 2},
                           {"W", 'N', 3},
                           {"D", 'N', 3},
                           {"H", 'N', 3},
                           {"HOARD", 'N', 6},
                           {"HOARDH", 'N', 6}},
                          {{key[0], key[1], 3.0, 2.0}});
        // The result is the number of rows selected or changed. A failed statement gives -1, which
        // no caller expects, so it also fails the comparison at the call.
        auto run = [&](const std::string& sql) -> int64_t {
            SCOPED_TRACE(sql);
            Result<int64_t> n = SqlExecute(dir.path, sql);
            EXPECT_TRUE(n.ok()) << U(n.status().message());
            return n.ok() ? n.value() : -1;
        };
        tconditionrow vt{"", PodFieldNumber("VT"), "1", "1"};
        EXPECT_EQ(run(makezaqvka({vt}, code, ',').value()), 1);
        EXPECT_EQ(run(SpeciesSearchSql(tspeciescriteria{}, code, ',').value()), 1);
        std::array<tsearchrange, 5> otdel{};
        otdel[0] = {true, "1", "1"};
        EXPECT_EQ(run(OtdelSearchSql(otdel, code, ',').value()), 1);
        // This changes VT from 1 to 2, so it has to come after the search for VT=1, and the
        // deletes after both.
        EXPECT_EQ(run(GroupEditSql(code + "po.dbf", "VT=2", GroupRange(true, "1", "1").value())), 1);
        for (const std::string& sql : DeletePodStatements(code, "    1", "     1  "))
            EXPECT_EQ(run(sql), 1);
        // The compartment's row is left; its sub-compartment rows are gone already.
        const std::vector<std::string> otdelDeletes = DeleteOtdelStatements(code, code + "po.dbf", "    1");
        // Only the first statement, on the compartment table, still has a row to delete. The
        // others must run and report 0, not fail.
        for (size_t i = 0; i < otdelDeletes.size(); ++i)
            EXPECT_EQ(run(otdelDeletes[i]), i == 0 ? 1 : 0);
    }
}

TEST(QuotedNamesTest, AnExchangeFileNameWithQuotesNamesItsErrorTable) {
    test::TempDir dir;
    const std::string zem = "C:\\in\\O'Ne\"il.zem";
    // Two rows with different codes tell the statements apart: the filter on 111 finds one, the
    // full lists find both, and the statistics give one group for each code.
    test::MakeDbf(dir.path / ErrorTableName(zem), {{"COD", 'N', 4}, {"OTDEL", 'C', 5}, {"LINE", 'N', 6}},
                  {{111.0, std::string("   12"), 3.0}, {205.0, std::string("   14"), 1.0}});
    terrsort sort;
    for (const std::string& sql : {ErrorListSql(zem, ""), ErrorListSql(zem, ErrorFilter(111)), ErrorStatsSql(zem),
                                   ErrorSortedSql(zem, "", sort.Click(terrcolumn::Line))}) {
        SCOPED_TRACE(sql);
        Result<int64_t> n = SqlExecute(dir.path, sql);
        ASSERT_TRUE(n.ok()) << U(n.status().message());
        // The filtered statement is recognised by the 111 in its own text, so the file name above
        // must not contain those digits.
        EXPECT_EQ(n.value(), sql.find("111") != std::string::npos ? 1 : 2);
    }
}

} // namespace
} // namespace qm
