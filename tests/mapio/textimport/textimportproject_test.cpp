// The lines of the inventory and area imports checked against the project before a row is
// written: a value wider than its table's column (as the table's own columns give it), a
// forest unit or a territory the project lacks; integers written as decimals; a UTF-8
// byte-order mark and UTF-8 files; and the area lines whose stand the map does not have.
#include "mapio/textimport/textimport.h"

#include "mapio/textimport/textcheck.h"
#include "tests/mapio/textimport/textimportfixture.h"
#include "tests/support/killedchild.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm::test {
namespace {

// The rows of an enterprise table as python's dbfread reads them: one line a row, the
// columns named joined by "|", texts as stored (trailing blanks kept).
std::string DbfRows(const std::string& table, const std::string& columns) {
    return RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                      "for r in dbfread.DBF(sys.argv[1],encoding='cp1251',char_decode_errors='replace'):\n"
                      "  print('|'.join(str(r[c]) for c in sys.argv[2].split(',')))\" '" +
                      table + "' " + columns);
}

const tbadlinesask kGoOn = [](const tlinecheck&) { return true; };

// A value a column of one of the line's rows cannot hold, by the width and decimals the
// table file gives it, makes a bad line: declined, the tables stay as they were; taken, the
// other lines are written and of the bad line no row at all, not its species or composition
// rows before the refused sub-compartment row. No table layer box is shown. The values that
// land in another column than their field's (PRED2 recoded into VS) are checked there.
TEST_F(TextImportTest, AValueItsTableCannotHoldMakesTheLineBadAndNoneOfItsRowsIsWritten) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    struct Case {
        const char* name;
        std::map<int, std::string> fields; // of line 2, besides its keys and groups
        const char* why;
    } cases[] = {
        {"NAKLON 129 in its 2 digits", {{21, "129"}}, "числото 129 не се побира в колоната NAKLON (2 знака)"},
        {"a slope below what 2 digits hold", {{21, "-10"}}, "числото -10 не се побира в колоната NAKLON (2 знака)"},
        {"PRED2 150 recoded into VS of 2 digits", {{10, "150"}}, "числото 150 не се побира в колоната VS (2 знака)"},
        {"an area past LAREA",
         {{3, "123456789.5"}},
         "числото 123456789.50 не се побира в колоната LAREA (10 знака, 2 след точката)"},
        {"the height of tree species 2",
         {{74, "1234"}},
         "числото 1234 не се побира в колоната H (3 знака) (дървесен вид 2)"},
        {"the area of future composition 1",
         {{332, "12345.5"}},
         "числото 12345.5 не се побира в колоната AR (6 знака, 1 след точката) (бъдещ състав 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path / "proj");
        FreeProjectTables();
        reports.clear();
        tafile doc(nullptr);
        OpenProject(doc);
        // The rows line 2 would overwrite first.
        tdvrec species;
        species.Init("13", 2, "1");
        species.dv = 21;
        doc.Gs->dv->PutRow("13", "1", species, 2);
        tcorec future;
        future.Clear("13", 1, "1");
        future.dv = 1;
        doc.Gs->co->PutRow("13", "1", future, 1);
        std::map<int, std::string> bad = {{1, "13"}, {2, "1"}, {66, "287"}, {329, "21"}};
        bad.insert(c.fields.begin(), c.fields.end());
        const std::string text =
            PodLine({{1, "12"}, {2, "1"}, {3, "2.5"}, {66, "287"}, {329, "21"}}) + "\r\n" + PodLine(bad) + "\r\n";
        const auto tables = TableDigests(dir.path / "proj");

        std::vector<tlinecheck> asked;
        ASSERT_TRUE(ImportPodText(doc, text, nullptr, [&](const tlinecheck& check) {
                        asked.push_back(check);
                        return false;
                    }).ok());
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].bad.size(), 1u);
        EXPECT_EQ(asked[0].bad[0].line, 2u);
        EXPECT_EQ(Win1251ToUtf8(asked[0].bad[0].why), c.why);
        EXPECT_EQ(Unlike(tables, TableDigests(dir.path / "proj")), "");

        const Status taken = ImportPodText(doc, text, nullptr, kGoOn);
        ASSERT_TRUE(taken.ok()) << Win1251ToUtf8(taken.message());
        EXPECT_EQ(DbfRows(TableFile("po"), "OTDEL,POD"), "   12|     1\n");
        EXPECT_EQ(DbfRows(TableFile("dv"), "OTDEL,POD,NUMBER,DV"), "   13|     1|2|21\n   12|     1|2|287\n");
        EXPECT_EQ(DbfRows(TableFile("co"), "OTDEL,POD,NUMBER,DV"), "   13|     1|1|1\n   12|     1|1|21\n");
        EXPECT_EQ(DbfRows(TableFile("o"), "OTDEL"), "   12\n");
        EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
    }
}

// A forest unit (field 4) or a territory (field 5) the project lacks makes a bad line: the
// stand would be put in a territory there is none of, its compartment in a unit the project
// does not have. 0 gives none, as a line without them does.
TEST_F(TextImportTest, AForestUnitOrTerritoryTheProjectLacksMakesABadLine) {
    tafile doc(nullptr);
    BuildSample(doc); // forest units 1 and 2, territory 1
    std::vector<tbadline> named;
    const Status s = ImportPodText(doc, "1,2,3,4,5\n5,1,3,1,5\n6,1,3,3,1\n7,1,3,0,0\n8,1,3,2,1\n", nullptr,
                                   [&](const tlinecheck& check) {
                                       named = check.bad;
                                       return true;
                                   });
    ASSERT_TRUE(s.ok()) << Win1251ToUtf8(s.message());
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(Win1251ToUtf8(named[0].why), "горскостопански участък 4 (поле 4) няма в проекта");
    EXPECT_EQ(Win1251ToUtf8(named[1].why), "землище 5 (поле 5) няма в проекта");
    EXPECT_EQ(Win1251ToUtf8(named[2].why), "горскостопански участък 3 (поле 4) няма в проекта");
    tpodrec r;
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "2").larea, 0.1) << "the sample's row stays";
    EXPECT_FALSE(doc.Gs->po->FindPod("5", "1", false, r));
    EXPECT_FALSE(doc.Gs->po->FindPod("6", "1", false, r));
    EXPECT_TRUE(doc.Gs->po->FindPod("7", "1", false, r));
    ASSERT_TRUE(doc.Gs->po->FindPod("8", "1", false, r));
    EXPECT_EQ(r.zeml, 1);
    torec o;
    doc.Gs->GetOtdel("8", o);
    EXPECT_EQ(o.tu, 2);
}

// An integer written as a decimal whose fraction is all zeros is that integer, in every
// import; "3.5" is no integer and makes a bad line.
TEST_F(TextImportTest, IntegersWrittenAsDecimalsReadAsThoseIntegers) {
    const struct {
        const char* text;
        bool whole;
    } fields[] = {{"3.0", true},  {"3.", true},    {" -2.00 ", true}, {"+3.0", true}, {"7", true},
                  {"3.5", false}, {"3.01", false}, {".0", false},     {"1e2", false}, {"3.0e0", false}};
    for (const auto& f : fields)
        EXPECT_EQ(WholeField(f.text), f.whole) << f.text;

    tafile doc(nullptr);
    BuildSample(doc);
    std::vector<tbadline> named;
    const tbadlinesask note = [&](const tlinecheck& check) {
        named = check.bad;
        return true;
    };
    ASSERT_TRUE(ImportPodText(doc,
                              PodLine({{1, "12"}, {2, "1"}, {3, "2.5"}, {4, "2.0"}, {5, "1.0"}, {21, "25.00"}}) + "\n" +
                                  PodLine({{1, "12"}, {2, "2"}, {4, "3.5"}}),
                              nullptr, note)
                    .ok());
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].line, 2u);
    EXPECT_EQ(Win1251ToUtf8(named[0].why), "поле 4 не е цяло число");
    const tpodrec r = Pod(doc, "12", "1");
    EXPECT_EQ(r.zeml, 1);
    EXPECT_EQ(r.naklon, 25);
    torec o;
    doc.Gs->GetOtdel("12", o);
    EXPECT_EQ(o.tu, 2);

    ASSERT_TRUE(ImportZemlText(doc, "2.0,x,04279\n", nullptr).ok());
    std::string eknm, name;
    EXPECT_TRUE(doc.Gs->ze->GetZeml(2, eknm, name));
    const int32_t before = doc.Points->Count();
    ASSERT_TRUE(ImportPointsText(doc, "4.0 10 20\n", nullptr).ok());
    ASSERT_EQ(doc.Points->Count(), before + 1);
    EXPECT_EQ(doc.Points->Rec(before).data, 4);
}

// A UTF-8 byte-order mark before the first line is no part of it: the compartment of the
// first inventory line is 5 in the tables (dbfread), not "п»ї5"; the first area, point and
// territory lines are read. An inventory or area file converted to UTF-8 is refused whole,
// its Cyrillic letters being no MIK; a territory file's letters stand in the field it passes
// over, and it is read.
TEST_F(TextImportTest, AByteOrderMarkIsNoPartOfTheFirstLineAndUtf8TextIsReadOrRefused) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    const std::string mark = "\xEF\xBB\xBF";
    tafile doc(nullptr);
    BuildSample(doc);
    ASSERT_TRUE(ImportPodText(doc, mark + "5,1,2.5\r\n", nullptr).ok());
    const std::string rows = DbfRows(TableFile("po"), "OTDEL,POD,LAREA");
    EXPECT_NE(rows.find("    5|     1|2.5\n"), std::string::npos) << rows;
    EXPECT_EQ(DbfRows(TableFile("o"), "OTDEL").find("»"), std::string::npos);

    ASSERT_TRUE(ReadAreaText(doc, mark + "1,2,0.5\n", {}, "les.Ar").ok());
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "2").larea, 0.5);
    const int32_t points = doc.Points->Count();
    ASSERT_TRUE(ImportPointsText(doc, mark + "1 10 20\n", nullptr).ok());
    EXPECT_EQ(doc.Points->Count(), points + 1);

    const auto tables = TableDigests(dir.path / "proj");
    const struct {
        const char* name;
        std::string text;
        bool inventory;
    } utf8[] = {{"an inventory file", "2,а,2.5\n", true},
                {"an inventory file with the mark", mark + "2,а,2.5\n", true},
                {"an area file", "2,а,0.5\n", false}};
    for (const auto& c : utf8) {
        SCOPED_TRACE(c.name);
        const Status s = c.inventory ? ImportPodText(doc, c.text, nullptr, kGoOn, "f.txt")
                                     : ReadAreaText(doc, c.text, kGoOn, "f.txt");
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(Win1251ToUtf8(s.message()),
                  "Файлът f.txt е записан в UTF-8, а не в кодовата таблица на формата (MIK). Нищо не е прочетено.");
        EXPECT_EQ(Unlike(tables, TableDigests(dir.path / "proj")), "");
    }
    ASSERT_TRUE(ImportZemlText(doc, mark + "3,Благоевград,04279\n", nullptr).ok());
    std::string eknm, name;
    EXPECT_TRUE(doc.Gs->ze->GetZeml(3, eknm, name));
    EXPECT_EQ(eknm, "04279");
}

// The area lines whose stand the map does not have (a compartment it lacks, one with a blank
// after its number, a lettered sub-compartment typed in Windows-1251 where the format is
// MIK) are named after the others are read, with how many were; a file of only such lines
// reads nothing.
TEST_F(TextImportTest, AreaLinesOfStandsTheMapLacksAreNamedBesideThoseRead) {
    tafile doc(nullptr);
    BuildSample(doc);
    tcontour* a = nullptr;
    ASSERT_TRUE(doc.FindPodTrimmed("2", Mik("а"), a));
    const float aArea = a->Area;
    const Status s = ReadAreaText(doc, "99,1,1\n1,2,0.5\n1 ,1,0.3\n2," + Ansi("а") + ",0.2\n1,1,0.25\n", {}, "les.Ar");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(Win1251ToUtf8(s.message()),
              "От les.Ar са прочетени 2 реда; редовете, чийто отдел или подотдел го няма на картата, не са "
              "прочетени:\nред 1: отдел „99“\nред 3: отдел „1 “\nред 4: подотдел „2/а“ (буквите му са в Windows-1251, "
              "а форматът е MIK)");
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "2").larea, 0.5);
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "1").larea, 0.25);
    EXPECT_EQ(a->Area, aArea);
    EXPECT_DOUBLE_EQ(Pod(doc, "2", Ansi("а")).larea, 1.0);
}

} // namespace
} // namespace qm::test
