/*
 * Exercises the register of projects and their territories through the global table objects
 * ProjectsTable and CadlocTable, against real dbf files in a temporary folder. A project is found
 * by its code and path and gets a numeric id; territory rows carry that id and are found by it
 * together with a territory code. One group of tests makes the two tables itself and frees them
 * afterwards. Another lets DatabaseStartup make or convert them and ends with DatabaseShutdown.
 * The last test only inspects the static list of program tables.
 */
#include "db/projects/dbstartup.h"
#include "db/projects/projects.h"

#include "platform/dbase/dbftable.h"
#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::test::ProjectFixture;
namespace fs = std::filesystem;

namespace {

// Makes both register tables anew for each test, so ids start at 1 and row counts can be checked
// exactly.
class ProjectRegister : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        MakeProjectTables(dir.Folder());
    }
    void TearDown() override {
        // The tables are freed while the base fixture is still up, the reverse of the order in
        // SetUp.
        FreeProjectTables();
        ProjectFixture::TearDown();
    }
};

TEST_F(ProjectRegister, ProjectsGetNewIdsAndKeepThem) {
    tproject rec;
    // A miss still fills the record: id 0, year 1900, the code as asked and the path upper-cased.
    // The test then completes this same record and stores it.
    EXPECT_FALSE(ProjectsTable->FindProject("AB", "velin/les.a", rec));
    EXPECT_EQ(rec.projid, 0);
    EXPECT_EQ(rec.god, 1900);
    EXPECT_EQ(rec.gs, "AB");
    EXPECT_EQ(rec.path, "VELIN/LES.A");

    rec.god = 2024;
    rec.firma = W1251("Горпроект");
    rec.status = 2;
    rec.testdate = "05.03.2024";
    rec.apprin = "31.02.2024"; // no such day: stored empty
    rec.cs = -1;
    ProjectsTable->PutProject("AB", "velin/les.a", rec);
    // PutProject writes the id it gave back into the caller's record; the 0 left by the failed
    // search becomes 1.
    EXPECT_EQ(rec.projid, 1);

    tproject second;
    second.Init(0, "CD", 2023, "", W1251("чепино/карта.a"));
    ProjectsTable->PutProject("CD", W1251("чепино/карта.a"), second);
    EXPECT_EQ(second.projid, 2);

    // The same code and path again: the id stays, the other columns are overwritten.
    tproject again;
    // The 77 must not survive: the pair already has a row, so PutProject replaces it with that
    // row's id, 1. The path differs only in case, which does not make it another project.
    again.Init(77, "AB", 2025, "", "VELIN/LES.A");
    ProjectsTable->PutProject("AB", "Velin/Les.A", again);
    EXPECT_EQ(again.projid, 1);

    tproject back;
    ASSERT_TRUE(ProjectsTable->FindProject("AB", "VELIN/les.A", back));
    EXPECT_EQ(back.projid, 1);
    EXPECT_EQ(back.god, 2025);
    EXPECT_EQ(back.path, "VELIN/LES.A");
    ASSERT_TRUE(ProjectsTable->FindProject("CD", W1251("Чепино/КАРТА.A"), back));
    EXPECT_EQ(back.path, W1251("ЧЕПИНО/КАРТА.A")); // Cyrillic upper-cased too
    // Three puts so far, but only two distinct pairs of code and path.
    EXPECT_EQ(Rows("projects.dbf").size(), 2u);

    // Dates and the remaining columns round trip.
    ProjectsTable->PutProject("AB", "velin/les.a", rec);
    ASSERT_TRUE(ProjectsTable->FindProject("AB", "velin/les.a", back));
    EXPECT_EQ(back.testdate, "05.03.2024");
    EXPECT_EQ(back.apprin, "");
    EXPECT_EQ(back.firma, W1251("Горпроект"));
    EXPECT_EQ(back.status, 2);
    EXPECT_EQ(back.cs, -1);
    EXPECT_TRUE(reports.empty());

    // A path longer than its column is kept cut, and still finds its project.
    const std::string deep = std::string(230, 'd') + "/les.a";
    tproject far;
    far.Init(0, "EF", 2024, "", deep);
    ProjectsTable->PutProject("EF", deep, far);
    EXPECT_EQ(far.projid, 3);
    ProjectsTable->PutProject("EF", deep, far);
    EXPECT_EQ(far.projid, 3);
    EXPECT_TRUE(ProjectsTable->FindProject("EF", deep, back));
    EXPECT_EQ(Rows("projects.dbf").size(), 3u);
}

TEST_F(ProjectRegister, TerritoriesOfAProject) {
    tproject p;
    p.Init(0, "AB", 2024, "", "LES.A");
    ProjectsTable->PutProject("AB", "les.a", p);

    const char* const territories[] = {"10450", "56784", "68134"};
    for (const char* eknm : territories) {
        tcadloc c;
        c.Init(p.projid, eknm, std::string("cad/") + eknm + ".a");
        CadlocTable->PutCadloc(p.projid, eknm, c);
    }
    // The same territory code under the next project id. It must stay out of the first project's
    // list, which therefore has 3 entries while the table has 4 rows.
    tcadloc other;
    other.Init(p.projid + 1, "10450", "x.a");
    CadlocTable->PutCadloc(other.projid, "10450", other);

    std::unique_ptr<tcollection> list;
    // Goes from code and path to the project's id, and from there to the territory rows.
    ASSERT_TRUE(ProjectsTable->GetProjectCadlocs("AB", "LES.A", list));
    ASSERT_EQ(list->Count(), 3);
    const auto* first = static_cast<const tcadloc*>(list->At(0));
    EXPECT_EQ(first->projid, p.projid);
    // The loop above sets neither visible nor datein, so both values are filled in on the way to
    // the table.
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(first->datein, "05.03.2024");

    std::unique_ptr<tcollection> none;
    // With no rows the result is false and the pointer stays null, so a caller must check before
    // using the list.
    EXPECT_FALSE(CadlocTable->ListByProject(99, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(ProjectsTable->GetProjectCadlocs("ZZ", "LES.A", none));

    tcadloc found;
    ASSERT_TRUE(CadlocTable->FindCadloc(p.projid, "56784", found));
    EXPECT_EQ(found.source, "cad/56784.a");
    found.visible = false;
    // The pair of project id and territory code is the key: putting it again rewrites its row, and
    // the count stays at 3 + 1 = 4.
    CadlocTable->PutCadloc(p.projid, "56784", found);
    ASSERT_TRUE(CadlocTable->FindCadloc(p.projid, "56784", found));
    EXPECT_FALSE(found.visible);
    EXPECT_EQ(Rows("cadloc.dbf").size(), 4u);

    // The record still holds the values of 56784, with visible false. A miss must reset them to
    // the defaults and leave only the key asked for.
    EXPECT_FALSE(CadlocTable->FindCadloc(p.projid, "00000", found));
    EXPECT_EQ(found.eknm, "00000");
    EXPECT_TRUE(found.visible);
    EXPECT_EQ(found.source, "");
}

// Another program (a second copy of this one) registers a project and a territory and renames
// its register into place while this process holds both tables open: what is written next
// reads the new rows first, so no id is given twice and no pair gets a second row.
TEST_F(ProjectRegister, AnotherProgramsRegisterIsReadBeforeItIsWritten) {
    tproject mine;
    mine.Init(0, "AB", 2024, "", "LES.A");
    ProjectsTable->PutProject("AB", "les.a", mine);
    ASSERT_EQ(mine.projid, 1);
    tcadloc territory;
    territory.Init(mine.projid, "10450", "cad/10450.a");
    CadlocTable->PutCadloc(mine.projid, "10450", territory);

    // One row appended to a copy of each table, the copy renamed into place.
    const auto appendElsewhere = [&](const std::string& name,
                                     const std::vector<std::pair<std::string, DbfValue>>& row) {
        // The copy is made in the same folder so that the rename stays on one file system and
        // replaces the name in one step. The handles this process holds still refer to the old
        // file.
        const fs::path copy = dir.path / "other.new";
        fs::copy_file(dir.path / name, copy, fs::copy_options::overwrite_existing);
        {
            DbfTable t;
            // A failed ASSERT leaves only this lambda, not the test; the checks after the call
            // would then fail as well.
            ASSERT_TRUE(t.Open(copy).ok());
            ASSERT_TRUE(t.Append().ok());
            for (const auto& [field, value] : row)
                ASSERT_TRUE(t.SetValue(t.FieldIndex(field), value).ok()) << field;
            ASSERT_TRUE(t.Post().ok());
        }
        fs::rename(copy, dir.path / name);
    };
    // Id 2 is the one this process would give next from its own rows. Only reading the new file
    // first leads to 3.
    appendElsewhere("projects.dbf", {{"PROJID", 2.0}, {"GS", std::string("CD")}, {"PATH", std::string("X.A")}});
    appendElsewhere(
        "cadloc.dbf",
        {{"PROJID", 1.0}, {"EKNM", std::string("56784")}, {"VISIBLE", true}, {"SOURCE", std::string("cad/56784.a")}});

    tproject theirs;
    EXPECT_TRUE(ProjectsTable->FindProject("CD", "x.a", theirs));
    tproject next;
    next.Init(0, "EF", 2025, "", "Y.A");
    ProjectsTable->PutProject("EF", "y.a", next);
    EXPECT_EQ(next.projid, 3) << "the other program's id is not given again";
    EXPECT_EQ(Rows("projects.dbf").size(), 3u);

    tcadloc found;
    EXPECT_TRUE(CadlocTable->FindCadloc(mine.projid, "56784", found));
    EXPECT_EQ(found.source, "cad/56784.a");
    found.visible = false;
    CadlocTable->PutCadloc(mine.projid, "56784", found);
    // One row from this process and one from the other program; a put that missed the latter would
    // make it three.
    EXPECT_EQ(Rows("cadloc.dbf").size(), 2u) << "the pair is written in its row, not appended again";
    std::unique_ptr<tcollection> list;
    ASSERT_TRUE(CadlocTable->ListByProject(mine.projid, list));
    EXPECT_EQ(list->Count(), 2);
}

// The start-up on a program folder with missing and outdated tables.
class DatabaseStart : public ProjectFixture {
protected:
    void TearDown() override {
        DatabaseShutdown();
        ProjectFixture::TearDown();
    }
};

TEST_F(DatabaseStart, EmptyProgramFolderGetsTheRegisterTables) {
    // Drops the existing cache first, so that the non-null DbfCache below is the work of
    // DatabaseStartup.
    FreeDbfCache();
    DatabaseStartup(dir.Folder());
    EXPECT_EQ(Engine().DateFormatText, "dd.mm.yyyy");
    EXPECT_EQ(Engine().ProgramFolder, dir.Folder());
    ASSERT_NE(DbfCache, nullptr);
    ASSERT_NE(ProjectsTable, nullptr);
    ASSERT_NE(CadlocTable, nullptr);
    EXPECT_EQ(ProjectsTable->Table().FieldCount(), tprojectsdbfile::kColumnCount);
    EXPECT_EQ(CadlocTable->Table().FieldCount(), tcadlocdbfile::kColumnCount);
    // Nothing else is made: the nomenclature tables come from the program folder's seed.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "projects.dbf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "cadloc.dbf"));
    // The default-constructed iterator is the end of the listing, so this counts the folder's
    // entries: the two tables and nothing more.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DatabaseStart, OutdatedRegisterTablesAreBroughtUpToDate) {
    // An older register without ZEMDATA, GSIME and CS, and a cadloc whose VISIBLE is a number;
    // a nomenclature table under another language driver.
    WriteTable("projects.dbf", {{"PROJID", 'N', 10, 0}, {"GS", 'C', 2, 0}, {"GOD", 'N', 4, 0}, {"PATH", 'C', 200, 0}},
               {{5.0, std::string("AB"), 2020.0, std::string("LES.A")}});
    WriteTable("cadloc.dbf",
               {{"PROJID", 'N', 10, 0},
                {"NAME", 'C', 50, 0},
                {"EKNM", 'C', 5, 0},
                {"VISIBLE", 'N', 1, 0},
                {"SOURCE", 'C', 50, 0},
                {"DATEIN", 'D', 8, 0}},
               {{5.0, std::string(""), std::string("10450"), 1.0, std::string("c.a"), DbfDate{2020, 1, 2}}});
    ASSERT_TRUE(DbfCreateTable(dir.path / "NKLAS.DBF", {{"KLAS", 'N', 4, 0}, {"NAME", 'C', 30, 0}}, 0x57).ok());

    DatabaseStartup(dir.Folder());
    EXPECT_EQ(ProjectsTable->Table().FieldCount(), tprojectsdbfile::kColumnCount);
    // The column is looked up by name, and the check for a negative index keeps Field from being
    // called with a column that was not found.
    const int visible = CadlocTable->Table().FieldIndex("VISIBLE");
    ASSERT_GE(visible, 0);
    EXPECT_EQ(CadlocTable->Table().Field(visible).kind, DbfKind::Logical);

    tproject p;
    // The rows have to survive the conversion: id 5 is still found by code and path, and the date
    // 2020-1-2 reads back as 02.01.2020.
    ASSERT_TRUE(ProjectsTable->FindProject("AB", "les.a", p));
    EXPECT_EQ(p.projid, 5);
    tcadloc c;
    ASSERT_TRUE(CadlocTable->FindCadloc(5, "10450", c));
    EXPECT_EQ(c.datein, "02.01.2020");

    // Opened through a table of its own, to read the driver byte that the start-up left in the
    // file in place of 0x57.
    DbfTable klas;
    ASSERT_TRUE(klas.Open(dir.path / "NKLAS.DBF").ok());
    EXPECT_EQ(klas.LanguageDriver(), kDbfBulgarianDriver);
}

TEST(ProgramTables, HundredEntriesWithProjectsVisitedTwice) {
    const auto defs = ProgramTableDefs();
    ASSERT_EQ(defs.size(), 100u);
    EXPECT_STREQ(defs[0].name, "nbog");
    EXPECT_STREQ(defs[99].name, "NN2K");
    EXPECT_STREQ(defs[45].name, "projects");
    // Entries 45 and 46 name the same table on purpose, so the 100 entries are not 100 different
    // tables and a name alone does not identify an entry.
    EXPECT_STREQ(defs[46].name, "projects");
    EXPECT_STREQ(defs[46].tags[0], "GSIME");
}

} // namespace
