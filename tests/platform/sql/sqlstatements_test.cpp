// The statements the program runs, on the small tables of sql_fixture.h, each with the
// rows written out by hand. "{prog}" and "{tmp}" in a statement stand for the program
// folder and a folder of query files.
#include "tests/platform/sql/sql_fixture.h"

#include <algorithm>
#include <fstream>

using namespace qm;
using namespace qm::test;

namespace {

// A query file written before the statement runs: name and text, in the program folder.
struct QueryFile {
    // May start with {prog} or {tmp}, which WriteQueryFiles replaces with the real folder, so a
    // query file can lie in either one.
    std::string name;
    // UTF-8 text in which the placeholders are replaced too, so that one query file can name
    // another by its full path.
    std::string sql;
};

// Cases are filled by position and the fields from ordered on have defaults, so a case can stop
// after its rows. One that needs columns or files has to write out the fields before them, with ""
// for those not used. A new field belongs at the end, otherwise the values of existing cases
// shift.
struct SelectCase {
    const char* name;
    const char* folder; // "proj", "prog" or "cad"
    // UTF-8, with placeholders still in it; the test expands them before the statement is run.
    std::string sql;
    // One string for each row, the values joined by "|". Leading blanks of a key are kept and
    // trailing ones dropped, and an empty value is written as NULL.
    std::vector<std::string> rows;
    bool ordered = true;      // false: compare as sets (no ORDER BY)
    std::string show = {};    // when given: only these columns ("OTDEL|POD") are written
    // An unnamed aggregate gets a name cut to ten characters, so max(projid) is expected as
    // MAX_OF_PRO. A column name that occurs twice gets a number, as NOMKE_1 in ImplicitJoin.
    std::string columns = {}; // when given: the result's column names joined by "|"
    // Written before the statement is prepared. ViewOfView lists two of them because its sqlC.sql
    // reads from sqlB.sql.
    std::vector<QueryFile> files = {};
};

// googletest finds this function by the type of its argument and uses it to show the parameter of
// a test. It has to stay in the namespace of SelectCase to be found; without it the parameter
// would be shown as raw bytes.
void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns the folder word of a case into a path of this fixture. A word other than "prog" or "cad"
// gives the project folder, so a misspelt one ends there without a message.
std::filesystem::path FolderOf(const SqlFixture& fx, std::string_view f) {
    return f == "prog" ? fx.prog : f == "cad" ? fx.cad : fx.proj;
}

// Puts the query files of a case on disk with their placeholders replaced. It has to run before
// the statement that names them.
void WriteQueryFiles(const SqlFixture& fx, const std::vector<QueryFile>& files) {
    // An output stream does not create folders, so {tmp} must exist before a file is opened in it.
    // The call does no harm when the folder is already there.
    std::filesystem::create_directories(fx.dir.path / "tmp");
    for (const QueryFile& f : files) {
        // Binary mode keeps the line end written below as the two bytes CR and LF on every
        // platform; text mode on Windows would add a second CR.
        std::ofstream out(std::filesystem::path(fx.Expand(f.name)), std::ios::binary);
        // The placeholders are replaced while the text is still UTF-8, and the result is then
        // converted to Windows-1251 as a whole.
        out << W1251(fx.Expand(f.sql)) << "\r\n";
    }
}

// Prepares the statement and reads its column list without stepping to a row, so the names can be
// had even where the result is empty.
std::string ColumnNames(SqlSession& session, const std::filesystem::path& folder, const std::string& sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, W1251(sql));
    // The error comes back as the result, so the comparison in the test fails and shows the
    // message instead of a bare mismatch.
    if (!q.ok()) return "ERROR: " + Win1251ToUtf8(q.status().message());
    std::string names;
    for (const SqlColumn& c : q.value().Columns())
        names += (names.empty() ? "" : "|") + c.name;
    return names;
}

// The largest P of each sub-compartment. The aggregate has no alias, so statements that read this
// file as a view see it as MAX_OF_P.
const std::string kB1 = "select otdel,pod,max(p) from 'ABdv.dbf'  group by otdel,pod";
// Reads kB1 as the view sqlB.sql. The rows marked with * are left out, which leaves four of the
// five rows of ABpo. Sub-compartment 1 of compartment 2 has no group in the view, and the left
// join keeps it with NULL in the columns of tdv.
const std::string kC1 = "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from 'ABpo.dbf' tpo left join '{prog}/sqlB.sql' tdv "
                        "on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod where (tpo.otdel not like '%*%') and "
                        "(tpo.pod not like '%*%')";
// Groups by ET as well, so that the statement reading the view can pick one storey. P is a number
// compared with a quoted one, and rows with P 0 are dropped before the minimum is taken.
const std::string kB2 = "select otdel,pod,et,min(p) from 'ABdv.dbf' where p>'0'  group by otdel,pod,et";
// Builds the text around kB2 with the condition on its minimum put in, so that two cases can split
// the same rows at 4. Sub-compartment 1 of compartment 1 passes min_OF_p>='4'; sub-compartment 2,
// whose largest P is 3, passes min_OF_p<'4'. Compartment 3 has VP 10 and is cut off by the
// condition on vp in both cases.
std::string C2(const std::string& minCondition) {
    // The condition et='2' stands in the WHERE, after the join, so a row of ABpo without a partner
    // has NULL there and is dropped in spite of the left join.
    return "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from 'ABpo.dbf' tpo left join '{prog}/sqlB.sql' tdv on "
           "tpo.otdel=tdv.otdel and tpo.POD=tdv.pod where et='2' and " +
           minCondition + " and (vp='1' or vp='2')  and (tpo.otdel not like '%*%') and (tpo.pod not like '%*%')";
}
// Joins two tables by NOMKE in the WHERE and is saved as sql42.sql for the parcel searches.
// OLDNOMKE and PARCEL, on which those searches filter, come from the second table, so they can be
// named just because this view selects them.
const std::string kViewKe = "SELECT tke.* , tim.oldnomke,tim.parcel,tim.kw FROM  '68850ke.dbf'  tKE, '68850im.dbf'  "
                            "tIM WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2') order by tke.nomke";

// Each entry becomes a test of its own. The array copies the query texts defined above, and
// objects in one source file are initialized in the order they are defined, so those constants
// must stay ahead of it. An entry whose statement has no ORDER BY and gives several rows normally
// sets ordered to false; GroupsComeInKeyOrder keeps it true because the order of the groups is
// what it checks.
const SelectCase kSelects[] = {
    // Inventory data module: the main species of the second storey; its text names the
    // table, right-aligned keys and a number compared unquoted.
    {"SpeciesOfStorey",
     "proj",
     "select * from 'ABdv.dbf' where OTDEL='    1' and POD='     1  ' AND ET=2 ORDER by NUMBER",
     {"    1|     1|1|1|2|7|1|45|7|20|2|24|120|1|60|125|1.5|0|A|0",
      "    1|     1|2|11|2|3|1|0|5|20|2|24|40|1|20|45|0|0|NULL|0"}},
    {"PseudoRowsLeftOut",
     "proj",
     "SELECT * FROM 'ABdv.dbf' po where ((po.otdel not like '%*%') and (po.pod not like '%*%')) and et=2 and "
     "(w>0 or p>0)",
     {"    1|     1|1", "    1|     1|2", "    1|     2|1", "    3|     1|1"},
     true,
     "OTDEL|POD|NUMBER"},
    {"MaxWithoutName", "prog", "select max(projid) from \"projects.dbf\"", {"4"}, true, "", "MAX_OF_PRO"},
    {"CountStar", "proj", "select count(*) from 'ABpo.dbf' where OTDEL='    1'", {"2"}},
    {"OrderDescending",
     "proj",
     "SELECT otdel,pod,XA from 'ABpo.dbf' WHERE OTDEL='    2' order by XA desc",
     {"    2|     *|9", "    2|     1|4"}},
    {"SheetFilter",
     "proj",
     "SELECT otdel,AREA,XA from 'ABo.dbf' WHERE SL=1 order by area desc",
     {"    2|13.2|13", "    1|3.7|3.5"}},
    // Forest-fund balance.
    {"GroupBySumNamed",
     "proj",
     "select zeml,vs,sum(LAREA) from 'ABpo.dbf' where (otdel not like '%*%') and (pod not like '%*%') group by "
     "zeml,vs",
     {"1|1|2.6", "1|3|1", "2|1|4.2", "2|5|0.5"},
     false,
     "",
     "ZEML|VS|SUM_OF_LAR"},
    // The report tables are filled a group at a time: groups come in the order of their keys.
    {"GroupsComeInKeyOrder", "proj", "select dv,count(*) from 'ABdv.dbf' group by dv", {"1|2", "11|2", "21|1", "76|1"}},
    // Form ОГФ 1: nested query files, a left join to a grouped view, a later statement
    // naming an unnamed aggregate of the view.
    {"ViewOfView",
     "proj",
     "select vp,vg,sum(larea) from '{prog}/sqlC.sql' group by vp,vg",
     {"1|1|2.6", "1|2|1", "2|1|4.2", "10|6|0.5"},
     false,
     "",
     "VP|VG|SUM_OF_LAR",
     {{"{prog}/sqlB.sql", kB1}, {"{prog}/sqlC.sql", kC1}}},
    {"ViewColumns",
     "proj",
     "select * from '{prog}/sqlC.sql'",
     {"1|1|2.6|    1|     1|7", "1|2|1|    1|     2|3", "2|1|4.2|NULL|NULL|NULL", "10|6|0.5|    3|     1|6"},
     false,
     "",
     "VP|VG|LAREA|OTDEL|POD|MAX_OF_P",
     {{"{prog}/sqlB.sql", kB1}, {"{prog}/sqlC.sql", kC1}}},
    {"ViewAggregateComparedWithQuotedNumber",
     "proj",
     "select vp,vg,sum(larea) from '{prog}/sqlC.sql' group by vp,vg",
     {"1|1|2.6"},
     false,
     "",
     "",
     {{"{prog}/sqlB.sql", kB2}, {"{prog}/sqlC.sql", C2("min_OF_p>='4'")}}},
    {"ViewAggregateBelowQuotedNumber",
     "proj",
     "select vp,vg,sum(larea) from '{prog}/sqlC.sql' group by vp,vg",
     {"1|2|1"},
     false,
     "",
     "",
     {{"{prog}/sqlB.sql", kB2}, {"{prog}/sqlC.sql", C2("min_OF_p<'4'")}}},
    // Sub-compartment lists.
    {"UnquotedCode",
     "proj",
     "select * from 'ABpo.dbf' where VS=1 and (otdel not like '%*%') and (pod not like '%*%') order by OTDEL,POD",
     {"    1|     1", "    2|     1"},
     true,
     "OTDEL|POD"},
    {"QuotedCodes",
     "proj",
     "select * from 'ABpo.dbf' where (VS='1' or VS='2') and (otdel not like '%*%') and (pod not like '%*%') order "
     "by OTDEL,POD",
     {"    1|     1", "    2|     1"},
     true,
     "OTDEL|POD"},
    // Acceptance protocol: AS and a bare alias.
    {"AliasesWithAndWithoutAs",
     "proj",
     "select Otdel,Sum(LAREA) as suma,COUNT(POD) broj from 'ABpo.dbf' where (otdel not like '%*%') and (pod not "
     "like '%*%') group by OTDEL",
     {"    1|3.6|2", "    2|4.2|1", "    3|0.5|1"},
     false,
     "",
     "OTDEL|suma|broj"},
    // Pre-compartment sheet: no blank before the quote; ORDER BY names of the result.
    {"LeftJoinToGroupedView",
     "proj",
     "select tpo.otdel,tpo.pod,tpo.larea,tpo.VP,tdv.zapas from 'ABpo.dbf' tpo left join '{prog}/sqlA.sql' tdv on "
     "tpo.otdel=tdv.otdel and tpo.pod=tdv.pod where tpo.otdel='    1' and tpo.pod not like '%*%' order by  "
     "otdel,pod",
     {"    1|     1|2.6|1|170", "    1|     2|1|1|55"},
     true,
     "",
     "",
     {{"{prog}/sqlA.sql", "select otdel, pod, sum(hoard) zapas from'ABdv.dbf' where otdel='    1' and pod not like "
                          "'%*%' group by POD,OTDEL"}}},
    // Ownership mismatch list: NOT with parentheses, <>.
    {"NotAndParentheses",
     "proj",
     "select otdel,pod,ekatte,nomke,area,vsk,vsl from 'ABpoim.dbf' where vsk<>vsl and not ((vsk=3 and vsl=4) or "
     "(vsk=4 and vsl=3)) and not ((vsk=1 and vsl=2) or (vsk=2 and vsl=1)) and (area>5) order by "
     "otdel,pod,ekatte,nomke",
     {"    1|     1|04279|1000050|6|5|6", "    1|     1|68850|1000100|10|1|5"}},
    // Query builder: the connectors as written, IS NULL, decimal bounds.
    {"BuilderExample",
     "proj",
     "SELECT OTDEL,POD,AREA,XA,TU,VT,VG,VP,VS FROM 'ABpo.dbf' where   OTDEL>='    2' AND OTDEL<='    2' OR NOT ( "
     "VT=2)",
     {"    2|     1", "    2|     *"},
     false,
     "OTDEL|POD"},
    {"BuilderIsNull", "proj", "SELECT OTDEL,POD FROM 'ABpo.dbf' where  VT IS NULL", {}},
    {"BuilderDecimals", "proj", "SELECT OTDEL,POD FROM 'ABpo.dbf' where  XA>=1.5 AND XA<=3", {"    1|     1"}, false},
    // Tree-species search: unqualified columns of the joined tables, quoted bounds.
    {"SpeciesSearch",
     "proj",
     "select tdv.OTDEL,tpo.POD,tpo.larea,tdv.dv,tdv.U from 'ABdv.dbf' tdv  left join 'ABpo.dbf' tpo  on "
     "tpo.otdel=tdv.otdel and tpo.pod=tdv.pod  where (tpo.otdel not like '%*%') and (tpo.pod not like '%*%') and "
     "tdv.et='2' and (U>='5' and U<='10' )",
     {"    1|     1|2.6|1|7", "    1|     2|1|11|10", "    3|     1|0.5|21|10"},
     false},
    // Compartment search: criteria on lines of their own.
    {"CompartmentSearch",
     "proj",
     "SELECT OTDEL,VT,PO,TU,SL,XA from 'ABo.dbf'\n WHERE \n (VT>=2 and VT<=3 )\nAND  SL<=1",
     {"    1|2|1|1|1|3.5"}},
    {"MaxOfUnits", "proj", "select max(tu) from 'ABtu.dbf'", {"3"}},
    {"NumberQuotedInEquality", "proj", "SELECT ZEML FROM 'ABze.dbf' where ZEML='2'", {"2"}},
    {"RowsOfUnit", "proj", "SELECT * from 'ABpo.dbf' where TU=2", {"    2|     1", "    2|     *"}, false, "OTDEL|POD"},
    // Locality lookup: UPPER of Cyrillic on both sides of LIKE.
    {"CyrillicUpperLike",
     "prog",
     "select EKNM from 'nzeml.dbf' where UPPER(EKNM) LIKE UPPER('29%') and UPPER(IME) like  UPPER('жел%')",
     {"29194"}},
    {"UpperNameOnly", "prog", "select EKNM from 'nzeml.dbf' where  UPPER(IME) like  UPPER('ПАС%')", {"68850"}},
    {"LikeIsCaseSensitive", "prog", "select EKNM from 'nzeml.dbf' where IME like 'пас%'", {}},
    {"LowerOfCyrillic", "prog", "select lower(IME) from 'nzeml.dbf' where EKNM='68850'", {"пасарел"}},
    // Error list of a data test.
    {"CountByCode",
     "proj",
     "select cod,count(*) broj from 'lesER.dbf'  group by cod",
     {"5|1", "105|2", "210|1"},
     false},
    {"DoubleQuotedTable", "proj", "select * from \"lesER.dbf\" where cod=105", {"105|графика", "105|графика 2"}, false},
    // Building card: double-quoted names and literal, implicit join, repeated column name.
    {"ImplicitJoin",
     "cad",
     "SELECT tIM.*, tSGR.* FROM \"68850ke.dbf\" tIM,\"68850sg.dbf\" tSGR WHERE tIM.NOMKE = TSGR.NOMKE and "
     "(tIM.NOMKE>1000200 and tIM.NOMKE<=1000299 and tIM.DATATYPE=\"\")",
     {"68850|1000201|NULL|NULL|NULL|120|3|NULL|0|NULL|NULL|NULL|NULL|1000201|A"},
     true,
     "",
     "EKATTE|NOMKE|NTP|NOMUL|NOM|PLOST|IMTYPE|DATATYPE|KAT|VT|VS|WAST|MES|NOMKE_1|BLOK"},
    // Code-list browser.
    {"UpperLikeAndDate",
     "cad",
     "Select * from '68850np.dbf' where UPPER(ZAPN) LIKE UPPER('зп%') and ZAPD='05.07.2001'",
     {"1|Регулация|ЗП-12|05.07.2001"}},
    {"DateDescending",
     "cad",
     "Select * from '68850np.dbf' order by zapd desc",
     {"2|Нов план|зп-40|20.01.2010", "1|Регулация|ЗП-12|05.07.2001", "3|Без дата|NULL|NULL"}},
    {"QualifiedQuotedOrder",
     "cad",
     "Select tnp.* from '68850np.dbf' tnp order by  tnp.\"ZAPD\"",
     {"3|Без дата|NULL|NULL", "1|Регулация|ЗП-12|05.07.2001", "2|Нов план|зп-40|20.01.2010"}},
    {"BareName", "prog", "select * from NVT order by VT", {"2|Земеделска", "4|Горска"}},
    {"BareNameFoundWithoutCase", "prog", "select * from \"NVT.dbf\" where VT=4", {"4|Горска"}},
    {"PersonsByName",
     "cad",
     "select * from '68850so.dbf' WHERE UPPER(IME) LIKE UPPER('мар%') order by IME",
     {"7102021234|Мария Иванова|7001011234|    7"}},
    {"CastAsChar",
     "cad",
     "select nomke from '68850ke.dbf'  where cast(nomul as char (5))='   12'",
     {"1000100", "1000200"},
     false},
    {"CastAsInteger",
     "cad",
     "select nomke from '68850ke.dbf' where (cast(nomke/1000 as integer) =1000)",
     {"1000100", "1000200", "1000201"},
     false},
    {"BareNameWithExtensionAndAlias", "prog", "select r.funcp from nfunc.dbf r where r.funcpnew='130'", {"13"}},
    // Parcel search: blank kind of data equals '', a query file named by a path with "\".
    {"ParcelSearch",
     "cad",
     "select * from '68850ke.dbf' where (imtype='2') and (ntp like '21%')\n and  (KAT=3)\n and  (NOMKE>=1000000)\n "
     "and  (NOMKE<=1999999)\n and datatype=''\n order by NOMKE",
     {"1000100"},
     true,
     "NOMKE"},
    // Every criterion of the parcel search: codes quoted beside numeric and character
    // columns, the ownership kind right-aligned in two characters.
    {"ParcelSearchEveryCriterion",
     "cad",
     "select * from '68850ke.dbf' where (imtype='2') and (ntp like '2%')\n and  (KAT=3)\n and  (vt = '2')\n and  "
     "(vs = ' 1')\n and  (WAST = '1')\n and  (MES = '12')\n and  (NOMUL='   12')\n and  (NOM like '5%')\n and  "
     "(NOMKE=1000100)\n and datatype=''\n order by NOMKE",
     {"1000100"},
     true,
     "NOMKE"},
    {"ParcelSearchInView",
     "cad",
     "select * from '{tmp}\\sql42.sql' where (imtype='2') and  (OLDNOMKE like '%115%')\n order by NOMKE",
     {"1000100", "2000300"},
     true,
     "NOMKE",
     "",
     {{"{tmp}/sql42.sql", kViewKe}}},
    {"ParcelSearchInViewByParcel",
     "cad",
     "select * from '{tmp}\\sql42.sql' where (imtype='2') and  (PARCEL ='IV')\n order by NOMKE",
     {"2000300"},
     true,
     "NOMKE",
     "",
     {{"{tmp}/sql42.sql", kViewKe}}},
    {"DistinctAndIn",
     "proj",
     "select distinct vg from 'ABpo.dbf' where vt in (2, 4) and not vs in (3) order by vg",
     {"1", "6"}},
    {"InWithBlank",
     "cad",
     "select nomke from '68850ke.dbf' where datatype in ('', '5') order by nomke",
     {"1000100", "1000201", "2000300"}},
    {"Arithmetic", "proj", "select otdel, xa*2+1, larea-xa from 'ABpo.dbf' where pod='     2  '", {"    1|3|0"}},
    {"RealDivision", "proj", "select u/2 from 'ABdv.dbf' where dv=1 and otdel='    1'", {"3.5"}},
    {"HavingAndOrderByPosition",
     "proj",
     "select otdel, count(*) n from 'ABdv.dbf' group by otdel having count(*) > 1 order by 2 desc",
     {"    1|4"}},
    {"InSubquery",
     "proj",
     "select otdel from 'ABo.dbf' where otdel in (select otdel from 'ABpo.dbf' where vg=6)",
     {"    3"}},
};

// Carries nothing but the type of the parameter. The tables are made inside the test body, so one
// case cannot leave changed files to another.
class SelectStatements : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectStatements, GiveTheirRows) {
    const SelectCase& c = GetParam();
    // New tables for each case; the paths that Expand puts into the statement belong to this
    // fixture and are valid while it lives.
    SqlFixture fx;
    WriteQueryFiles(fx, c.files);
    SqlSession session;
    const std::filesystem::path folder = FolderOf(fx, c.folder);
    // Expanded once and used for the rows, for the column names and for the failure message, which
    // therefore shows the real paths.
    const std::string sql = fx.Expand(c.sql);
    // An empty show writes out the whole row; otherwise just the named columns are compared, which
    // keeps a case on a wide table short.
    std::vector<std::string> rows = Rows(session, folder, sql, c.show);
    std::vector<std::string> expected = c.rows;
    // Both lists are sorted, not reduced to distinct rows, so a row that comes twice must also be
    // expected twice.
    if (!c.ordered) {
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(rows, expected) << sql;
    // An empty list means that the case makes no demand on the names. Otherwise the statement is
    // prepared a second time in the same session, while its query files are still in place.
    if (!c.columns.empty()) {
        EXPECT_EQ(ColumnNames(session, folder, sql), c.columns) << sql;
    }
}

// The name of a case becomes the last part of the test's name. googletest accepts letters, digits
// and underscores there and wants each name once, so a new case needs a name of that form that is
// not yet taken.
INSTANTIATE_TEST_SUITE_P(Parts, SelectStatements, ::testing::ValuesIn(kSelects),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
