// The statements that change tables, as the program runs them one after the other: each
// with the number of rows it changes, then queries that show the tables afterwards.
#include "tests/platform/sql/sql_fixture.h"

#include <algorithm>
#include <fstream>

using namespace qm;
using namespace qm::test;

namespace {

// Runs lists of SQL statements against a fresh set of dBASE tables and compares both the count of
// changed rows and what later queries return. The ChangeCase entries of kChanges drive one
// parameterized test: it writes two query files, runs the steps in order in a single session, then
// runs the checks in that session, so a check sees what the steps wrote. Two further tests stand
// apart: one opens a table made by CREATE TABLE and reads its column layout, the other watches
// DbfGeneration around statements that do or do not change rows.
struct Step {
    std::string sql;
    // The count Exec must return. CREATE TABLE counts as 0, and an UPDATE whose condition matches
    // no record is also a success with 0.
    int64_t changed;
};

struct Check {
    std::string sql;
    // One text per row in the order the query gives them, with the columns joined by "|" and a
    // blank field written as NULL. An empty list means that the query must succeed and find
    // nothing.
    std::vector<std::string> rows;
};

struct ChangeCase {
    const char* name;
    // The test compares this with "cad" alone, so another spelling falls back to the "proj" folder
    // and the tables are looked for there.
    const char* folder; // "proj" or "cad"
    std::vector<Step> steps;
    std::vector<Check> checks;
};

// GoogleTest finds this by argument lookup and prints the case name in its reports; without it the
// parameter would be dumped as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// The INSERT that fills this table has no column list, so values go in by position: the tenth
// selected column, name, lands in dvname. Reordering the columns here means reordering that SELECT
// too. The constant also has to stay above kChanges, which copies it during initialization of this
// file.
const std::string kDvPoAll =
    "CREATE TABLE \"{proj}/dvpoall.dbf\" (OTDEL CHAR(5),POD   CHAR(8),XA    NUMERIC(6,1),vg    SMALLINT,vp    "
    "SMALLINT,W     SMALLINT,U     SMALLINT,et    SMALLINT,dv    SMALLINT,dvname CHAR(30),dvtyp  SMALLINT,HOARD  "
    "INTEGER,P      SMALLINT)";
// Becomes sql1.sql in the prog folder. 'ABdv.dbf' has no folder and is found among the proj
// tables, the folder the statement runs in, while ndv.dbf is named by its full path.
const std::string kSpeciesView = "select dv.otdel,dv.pod,dv.dv,dv.w,dv.u,dv.et,dv.hoard,dv.p,ndv.name,ndv.dvtyp from "
                                 "'ABdv.dbf' dv left join '{prog}/ndv.dbf' ndv on dv.dv=ndv.dv";
// Becomes sql2.sql, which reads sql1.sql as if it were a table. The left join keeps a record
// without species: compartment 2, pod 1 comes out with NULL in the species columns. The two NOT
// LIKE conditions drop the record whose pod is "*". Of the five records of ABpo four remain, and
// they give 3 + 1 + 1 + 1 = 6 rows.
const std::string kJoinView =
    "select po.otdel,po.pod,xa,po.vg,po.vp,dv.w,dv.u,dv.et,dv.dv,dv.name,dv.dvtyp,dv.hoard,dv.p from 'ABpo.dbf' po "
    "left join '{prog}/sql1.sql' dv on (dv.otdel=po.otdel and dv.pod=po.pod)  where (po.otdel not like '%*%') and "
    "(po.pod not like '%*%')";

// Step order matters inside a case. InsertSpeciesAtStart first moves numbers 1, 2, 3 to 2, 3, 4
// and then inserts the new number 1; the other way round the new row would be moved as well. In
// FillAgeOfUpperStoreys the second update changes 0 rows although number 3 has p=0, because its et
// is not above 1. Writing '' blanks a field: after ClearStreetCode the cleared rows answer to "is
// null", and in DeletePersonRights EGN1='' counts the four blank ones.
const ChangeCase kChanges[] = {
    {"FillAgeOfUpperStoreys",
     "proj",
     {{"UPDATE 'ABdv.dbf' set w=45 where (w=0 or w is null) and otdel='    1' AND pod='     1  ' and et>1 ", 1},
      {"UPDATE 'ABdv.dbf' set p=7 where (p=0 or p is null) and otdel='    1' AND pod='     1  ' and et>1 ", 0}},
     {{"select number,w,p from 'ABdv.dbf' where otdel='    1' and pod='     1  ' order by number",
       {"1|45|7", "2|45|5", "3|90|0"}}}},
    {"EqualizeArea",
     "proj",
     {{"UPDATE 'ABpo.dbf' SET XA=3.9 WHERE OTDEL='    2' AND POD='     1  '", 1}},
     {{"select xa from 'ABpo.dbf' where otdel='    2' order by pod", {"9", "3.9"}}}},
    {"InsertSpeciesAtStart",
     "proj",
     {{"UPDATE 'ABdv.dbf' SET NUMBER=NUMBER+1 where OTDEL='    1' AND POD='     1  '", 3},
      {"INSERT INTO 'ABdv.dbf' (OTDEL,POD,NUMBER,DV,ET,U,PR,W,P,H,B,HOARD,HOARDM,HOARDH,HOARDK,USAGE,USAGEK,DAMRANGE,"
       "DAMAGE) VALUES ('    1','     1  ',1,23,2,1,1,40,6,18,3,12,1,6,14,0.5,0,'',0)",
       1}},
     {{"select number,dv,usage,damrange from 'ABdv.dbf' where otdel='    1' and pod='     1  ' order by number",
       {"1|23|0.5|NULL", "2|1|1.5|A", "3|11|0|NULL", "4|76|0|NULL"}}}},
    {"EditSpecies",
     "proj",
     {{"UPDATE 'ABdv.dbf' SET NUMBER=2, DV=11,ET=2,U=4,PR=1,W=50,P=6,H=21,B=2,HOARD=44,HOARDM=1,HOARDH=22,HOARDK=49,"
       "USAGE=1.5,USAGEK=0,DAMRANGE='B',DAMAGE=3 WHERE OTDEL='    1' and POD='     1  ' AND NUMBER=2",
       1}},
     {{"select number,u,w,usage,damrange,damage from 'ABdv.dbf' where otdel='    1' and number=2",
       {"2|4|50|1.5|B|3"}}}},
    {"DeleteSpecies",
     "proj",
     {{"DELETE from 'ABdv.dbf' WHERE OTDEL='    1' and POD='     1  ' AND NUMBER=3", 1}},
     {{"select count(*) from 'ABdv.dbf' where otdel='    1' and pod='     1  '", {"2"}}}},
    {"InsertFutureComposition",
     "proj",
     {{"INSERT INTO 'ABco.dbf' (OTDEL,POD,NUMBER,DV,U,B,AR,SHEMAL) VALUES ('    1','     1  ',2,11,5,2,1.5,'2x2')", 1}},
     {{"select number,dv,ar,shemal from 'ABco.dbf' order by number", {"1|1|2.5|2x1", "2|11|1.5|2x2"}}}},
    {"RenumberSubCompartment",
     "proj",
     {{"UPDATE 'ABpo.dbf'SET OTDEL='    5', POD='     1  ' WHERE OTDEL='    1' and POD='     2  '", 1},
      {"UPDATE 'ABdv.dbf' SET OTDEL='    5', POD='     1  ' WHERE OTDEL='    1' and POD='     2  '", 1},
      {"UPDATE 'ABco.dbf' SET OTDEL='    5', POD='     1  ' WHERE OTDEL='    1' and POD='     2  '", 0}},
     {{"select otdel,pod,dv from 'ABdv.dbf' where otdel='    5'", {"    5|     1|11"}},
      {"SELECT OTDEL,POD FROM 'ABpo.dbf' WHERE OTDEL='    5' and POD='     1  '", {"    5|     1"}}}},
    {"RenumberCompartment",
     "proj",
     {{"UPDATE 'ABo.dbf' SET OTDEL='   10' WHERE OTDEL='    1'", 1},
      {"UPDATE 'ABpo.dbf' SET OTDEL='   10' WHERE OTDEL='    1'", 2},
      {"UPDATE 'ABco.dbf' SET OTDEL='   10' WHERE OTDEL='    1'", 1},
      {"UPDATE 'ABdv.dbf' SET OTDEL='   10' WHERE OTDEL='    1'", 4}},
     {{"select count(*) from 'ABdv.dbf' where otdel='   10'", {"4"}}}},
    {"DeleteCompartment",
     "proj",
     {{"delete from 'ABo.dbf' where otdel='    1'", 1},
      {"DELETE FROM 'ABPO.DBF' WHERE OTDEL='    1'", 2},
      {"DELETE FROM 'ABco.dbf' WHERE OTDEL='    1'", 1},
      {"DELETE FROM 'ABdv.dbf' WHERE OTDEL='    1'", 4}},
     {{"select count(*) from 'ABdv.dbf'", {"2"}}, {"select otdel from 'ABo.dbf' order by otdel", {"    2", "    3"}}}},
    {"GroupEdit",
     "proj",
     {{"UPDATE 'ABpo.dbf' set VT=3,NATURAB=1\n WHERE OTDEL>='    1' AND OTDEL<='    2'", 4},
      {"UPDATE 'ABo.dbf' set TU=5,SL=2", 3}},
     {{"select otdel,pod,vt,naturab from 'ABpo.dbf' where vt=3 order by otdel,pod",
       {"    1|     1|3|1", "    1|     2|3|1", "    2|     *|3|1", "    2|     1|3|1"}},
      {"select count(*) from 'ABo.dbf' where TU=5 and SL=2", {"3"}}}},
    {"ForestUnits",
     "proj",
     {{"INSERT INTO 'ABtu.dbf' (TU,NAME,NGO,NPO,NTL,AREA,XA) VALUES(4,'Четвърти',0,0,0,0,0.0)", 1},
      {"UPDATE 'ABtu.dbf' SET TU=4,NAME='Нов' where TU=4", 1},
      {"UPDATE 'ABtu.dbf' SET TU=7 where TU=2", 1},
      {"UPDATE 'ABo.dbf' SET TU=7 where TU=2", 1},
      {"UPDATE 'ABpo.dbf' SET TU=7 where TU=2", 2}},
     {{"select tu,name from 'ABtu.dbf' order by tu", {"1|Първи", "3|Трети", "4|Нов", "7|Втори"}},
      {"SELECT TU FROM 'ABtu.dbf' where tu=7", {"7"}}}},
    {"LandTerritories",
     "proj",
     {{"INSERT INTO 'ABze.dbf' (ZEML,NAME,EKNM) VALUES(3,'Ново','68850')", 1},
      {"UPDATE 'ABpo.dbf' SET ZEML=9 where ZEMl=2", 3},
      {"UPDATE 'ABze.dbf' SET ZEML=9,NAME='Железница',EKNM='29194' where ZEML=2", 1}},
     {{"select zeml,name,eknm from 'ABze.dbf' order by zeml",
       {"1|Бистрица|04279", "3|Ново|68850", "9|Железница|29194"}},
      {"SELECT * from 'ABpo.dbf' where ZEML=2", {}}}},
    {"DeletePersonRights",
     "cad",
     {{"DELETE FROM '68850OT.DBF' WHERE EGN='7001011234'", 2},
      {"UPDATE '68850SO.DBF' SET EGN1='' WHERE EGN1='7001011234'", 1},
      {"DELETE FROM '68850SS.DBF' WHERE EGN='7001011234'", 1}},
     {{"select count(*) from '68850so.dbf' where EGN1=''", {"4"}},
      {"select nomke,egn from '68850ot.dbf'", {"1000200|7102021234"}}}},
    {"ClearStreetCode",
     "cad",
     {{"UPDATE '68850ke.DBF' SET NOMUL='' WHERE NOMUL='   12'", 2},
      {"UPDATE '68850SO.DBF' SET NOMUL='' WHERE NOMUL='   12'", 1},
      {"UPDATE '68850SK.DBF' SET NOMUL='' WHERE NOMUL='   12'", 1}},
     {{"select nomke from '68850ke.dbf' where nomul is null order by nomke", {"1000100", "1000200", "1000201"}}}},
    {"DeleteEmptyPersons",
     "cad",
     {{"delete from '68850so.dbf' where EGN is null and IME='Без ЕГН'", 1},
      {"delete from '68850so.dbf' where EGN is null and IME is null", 1}},
     {{"select count(*) from '68850so.dbf'", {"2"}}}},
    {"UpdateWithCast",
     "cad",
     {{"update '68850ke.dbf' set kat=9 where ntp='2100' and (cast(nomke/1000 as integer) =1000)", 1}},
     {{"select nomke from '68850ke.dbf' where kat=9", {"1000100"}}}},
    // ОГФ 2, 3 and 6: a working table made by CREATE TABLE and filled by INSERT ... SELECT
    // from a query file that reads another, across two folders.
    {"WorkingTableOfSpecies",
     "proj",
     {{kDvPoAll, 0},
      {"insert into \"dvpoall.dbf\" select otdel,pod,xa,vg,vp,w,u,et,dv,name,dvtyp,hoard,p from "
       "\"{prog}/sql2.sql\"",
       6}},
     {{"select otdel,pod,xa,vg,dv,dvname,dvtyp,hoard from \"dvpoall.dbf\" order by otdel,pod,dv",
       {"    1|     1|2.5|1|1|Бял бор|1|120", "    1|     1|2.5|1|11|Бук|2|40", "    1|     1|2.5|1|76|Дъб|2|10",
        "    1|     2|1|2|11|Бук|2|55", "    2|     1|4|1|NULL|NULL|NULL|NULL", "    3|     1|0.5|6|21|Топола|2|5"}},
      {"SELECT sum(xa*u/10) suma from \"dvpoall.dbf\" where  dvtyp= 1", {"1.75"}},
      {"SELECT DV,sum(xa*u/10) suma from \"dvpoall.dbf\" where  dvtyp= 2 and dv=11 group by dv", {"11|1.75"}},
      {"SELECT DV,sum(xa*u/10) suma from \"dvpoall.dbf\" where  dvtyp= 2 and dv=11 and  ((W>=21) AND (W<=40)) group "
       "by dv",
       {"11|1"}},
      {"SELECT sum(xa*u/10) suma from \"dvpoall.dbf\" where  dvtyp= 1 and  (not dv in (1,2,3,4,5,6,7,8))", {"NULL"}},
      {"SELECT sum(hoard) suma from \"dvpoall.dbf\" where  (vg=1 or vg=2 or vg=7) ", {"225"}},
      {"SELECT p,sum(xa) suma from \"dvpoall.dbf\" where vg=\"1\" and p=7 group by P", {"7|2.5"}},
      {"SELECT p,sum(xa) suma from \"dvpoall.dbf\" where vg=\"1\" and p=7 and  ((W>=41) AND (W<=60)) group by P",
       {"7|2.5"}},
      {"SELECT sum(hoard) suma from \"dvpoall.dbf\" where  (vg=6) or (dv in (27,29,74,120,154,108)) ", {"5"}}}},
};

// Adds nothing to the GoogleTest base; the tables are made inside the test body, so no case sees
// the changes of another.
class ChangeStatements : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeStatements, ChangeTheRowsTheyName) {
    const ChangeCase& c = GetParam();
    SqlFixture fx;
    {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a query reads it. Binary mode keeps "\r\n" as two bytes on each platform, and
        // W1251 stores the text in the Windows-1251 code page. Both files are written for each
        // case, though WorkingTableOfSpecies is the one that reads them.
        std::ofstream(fx.prog / "sql1.sql", std::ios::binary) << W1251(fx.Expand(kSpeciesView)) << "\r\n";
        // Expand must run before the text is saved, as the "{prog}" inside it has to be a real
        // path by the time the engine opens the file.
        std::ofstream(fx.prog / "sql2.sql", std::ios::binary) << W1251(fx.Expand(kJoinView)) << "\r\n";
    }
    SqlSession session;
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    const std::filesystem::path folder = std::string(c.folder) == "cad" ? fx.cad : fx.proj;
    // EXPECT lets the remaining steps run after a wrong count, so one report shows how far the
    // difference spreads. The message prints the statement with its placeholders unexpanded.
    for (const Step& s : c.steps)
        EXPECT_EQ(Exec(session, folder, fx.Expand(s.sql)), s.changed) << s.sql;
    // The comparison includes row order, so a check that returns several rows needs an ORDER BY.
    // The sums can be followed by hand: for dvtyp=1 there is one row with xa 2.5 and u 7, and
    // 2.5*7/10 is 1.75; a sum over no rows is NULL, not 0.
    for (const Check& k : c.checks)
        EXPECT_EQ(Rows(session, folder, fx.Expand(k.sql)), k.rows) << k.sql;
}

// The case name becomes part of the test name, so it must be unique within kChanges and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Parts, ChangeStatements, ::testing::ValuesIn(kChanges),
                         [](const auto& p) { return std::string(p.param.name); });

// The working table that CREATE TABLE made: a dBASE file with the columns as dBASE has them.
TEST(CreateTable, MakesADbaseFileWithTheDialectsTypes) {
    SqlFixture fx;
    SqlSession session;
    EXPECT_EQ(Exec(session, fx.proj, fx.Expand(kDvPoAll)), 0);
    DbfTable t;
    // ASSERT stops here if the file cannot be opened, since the field loop below has no meaning
    // without an open table.
    ASSERT_TRUE(t.Open(fx.proj / "dvpoall.dbf").ok());
    std::string layout;
    for (int i = 0; i < t.FieldCount(); ++i) {
        const DbfField& f = t.Field(i);
        // Gives one piece per column, for example "XA N6.1;" for XA NUMERIC(6,1).
        layout += f.name + " " + f.type + std::to_string(f.width) + "." + std::to_string(f.decimals) + ";";
    }
    // Names come out in capitals however the statement wrote them (vg becomes VG). SMALLINT turns
    // into a number 6 wide and INTEGER into one 11 wide, both without decimals.
    EXPECT_EQ(layout, "OTDEL C5.0;POD C8.0;XA N6.1;VG N6.0;VP N6.0;W N6.0;U N6.0;ET N6.0;DV N6.0;DVNAME C30.0;"
                      "DVTYP N6.0;HOARD N11.0;P N6.0;");
    EXPECT_EQ(t.LanguageDriverName(), "BGDB868");
    t.Close();

    EXPECT_EQ(Exec(session, fx.proj, "CREATE TABLE logs (DAY DATE, DONE BOOLEAN, NOTE VARCHAR(20))"), 0);
    // Dates are taken as dd.mm.yyyy here and as yyyymmdd in the next insert, and a BOOLEAN as TRUE
    // or as 0. Both rows read back in one form, dd.mm.yyyy with T or F.
    EXPECT_EQ(Exec(session, fx.proj, "insert into logs values ('05.03.2024', TRUE, 'а')"), 1);
    EXPECT_EQ(Exec(session, fx.proj, "insert into logs (DAY, DONE) values ('20240306', 0)"), 1);
    EXPECT_EQ(Rows(session, fx.proj, "select * from logs order by day desc"),
              (std::vector<std::string>{"06.03.2024|F|NULL", "05.03.2024|T|а"}));
    // A BOOLEAN column can stand alone as a condition, without "= TRUE".
    EXPECT_EQ(Rows(session, fx.proj, "select note from logs where day='05.03.2024' and done"),
              (std::vector<std::string>{"а"}));
}

} // namespace

// What a statement writes moves the table's write generation, so that every copy of its rows
// kept elsewhere (a map's labels) reads them again; a query or a statement that changes no
// row leaves it.
TEST(StatementGenerations, MoveWithTheRowsAStatementChanges) {
    SqlFixture fx;
    SqlSession session;
    const std::filesystem::path po = fx.proj / "ABpo.dbf";
    // The statements run in this order on one table: the DELETE finds a row because the INSERT
    // before it added compartment 4. The first UPDATE names compartment 9, which no record has, so
    // it must leave the generation alone.
    const struct {
        const char* sql;
        bool moves;
    } steps[] = {
        {"select * from 'ABpo.dbf'", false},
        {"UPDATE 'ABpo.dbf' SET XA=3.9 WHERE OTDEL='    9'", false},
        {"UPDATE 'ABpo.dbf' SET LAREA=4.77 WHERE OTDEL='    2' AND POD='     1  '", true},
        {"INSERT INTO 'ABpo.dbf' (OTDEL,POD) VALUES ('    4','     1  ')", true},
        {"DELETE FROM 'ABpo.dbf' WHERE OTDEL='    4'", true},
    };
    for (const auto& s : steps) {
        // Read anew before each statement, as earlier ones have already moved it. The test asks
        // whether the number differs, not by how much.
        const uint64_t before = DbfGeneration(po);
        (void)Exec(session, fx.proj, s.sql);
        EXPECT_EQ(DbfGeneration(po) != before, s.moves) << s.sql;
    }
}
