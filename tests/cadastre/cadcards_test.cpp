// The rules of the cadastre windows without windows: typed identifiers, areas, the
// ownership-kind rule, histories, ideal parts, the parcel-search statements, the projects
// filter and the working copy.
#include "cadastre/cadcards.h"
#include "cadastre/parcelsearch.h"
#include "cadastre/workingcopy.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "platform/sql/sqlquery.h"
#include "tests/support/enginereset.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace qm;
namespace fs = std::filesystem;

namespace {

// Tests the cadastre rules as plain functions and, at the end, the making of a working copy on
// real files. The first tests feed typed text or numbers to a function and compare the value,
// message or SQL text it returns; no statement is run against a database. Messages and criteria
// are in Windows-1251, so they are converted wherever they meet the UTF-8 literals of this source.
// The WorkingCopy tests build a small project folder with an open map document, call
// MakeWorkingCopy, and then check both the disk and the paths the document holds.
TEST(CadCards, TypedIdentifiers) {
    // An identifier packs up to three parts as first * 1000000 + second * 100 + third: 12.345.1
    // gives 12000000 + 34500 + 1 = 12034501. The second part therefore has to stay below 10000 and
    // the third below 100, or they would run into their neighbour. Blanks around a part are
    // ignored, but an empty part, a sign or a fourth part is refused. The last case lies 1000000
    // below the largest int64_t, and the one before it does not fit at all.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {{"12.345", 12034500},
                                                                    {" 12 . 345 ", 12034500},
                                                                    {"12.345.1", 12034501},
                                                                    {"12", 12000000},
                                                                    {"0", 0},
                                                                    {"12.", std::nullopt},
                                                                    {".345", std::nullopt},
                                                                    {"12..345", std::nullopt},
                                                                    {"1.2.3.4", std::nullopt},
                                                                    {"1.2.3.4.5", std::nullopt},
                                                                    {"12.a", std::nullopt},
                                                                    {"", std::nullopt},
                                                                    {"12.10000", std::nullopt},
                                                                    {"12.345.100", std::nullopt},
                                                                    {"-1.2", std::nullopt},
                                                                    {"9223372036854.775807", std::nullopt},
                                                                    {"99999999999999999999", std::nullopt},
                                                                    {"9223372036853.7758.7", 9223372036853775807LL}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ReadTypedCadId(text), expected) << text;
}

TEST(CadCards, BasicCategoryArea) {
    // The second and third areas are taken off the first and the rest is divided by 1000: 5000 -
    // 1000 - 500 = 3500 gives 3.500, padded to seven characters.
    EXPECT_EQ(CalcPlosht(5000, 1000, 500), "  3.500");
    // A remainder of zero gives an empty text, and so does the negative one in the next line.
    EXPECT_EQ(CalcPlosht(1500, 1000, 500), "");
    EXPECT_EQ(CalcPlosht(1000, 1000, 500), "");
    // Seven characters is a minimum width; a longer number is not cut.
    EXPECT_EQ(CalcPlosht(12345678, 0, 0), "12345.678");
    EXPECT_EQ(CalcPlosht(1234.5, 0, 0), "  1.235"); // a half away from zero, where 1,2345 showed 1,234
}

// The number is the answer when the text is empty, not a number or -1. Otherwise the text's kind
// wins, except for pairs where the number counts as a finer kind of it: 2 gives way to 12 and 98,
// and 4 to 3 and 99, but neither gives way to 7.
TEST(CadCards, OwnershipKindRule) {
    struct Case {
        const char* vid;
        int32_t vids, expected;
    };
    for (const Case c :
         {Case{"2", 7, 2}, Case{"2", 12, 12}, Case{"2", 98, 98}, Case{"4", 99, 99}, Case{"4", 7, 4}, Case{"4", 3, 3},
          Case{"-1", 7, 7}, Case{"1", 7, 1}, Case{"5", 2, 5}, Case{"", 7, 7}, Case{"x", 7, 7}})
        EXPECT_EQ(checkvs(c.vid, c.vids), c.expected) << c.vid << " " << c.vids;
}

TEST(CadCards, HistoryKeepsFifteenNewestOnce) {
    thistorylist list;
    for (int i = 1; i <= 15; ++i)
        list.addelement("d" + std::to_string(i));
    // An entry already in the list is ignored, not moved forward, and an empty one is not taken:
    // d15 stays in front.
    list.addelement("d7");
    list.addelement("");
    ASSERT_EQ(list.Entries().size(), 15u);
    EXPECT_EQ(list.Entries().front(), "d15");
    // The sixteenth entry pushes out the oldest, d1, so d2 becomes the last.
    list.addelement("d16");
    ASSERT_EQ(list.Entries().size(), 15u);
    EXPECT_EQ(list.Entries().front(), "d16");
    EXPECT_EQ(list.Entries().back(), "d2");

    // Twelve fields, with empty ones in the middle: they must keep their separators, or the 9
    // would come back in the wrong field.
    const std::vector<std::string> fields = {"N1", "01.02.2003", "5", "T", "R", "D", "7", "Z", "", "", "", "9"};
    EXPECT_EQ(JoinDocEntry(fields), "N1;01.02.2003;5;T;R;D;7;Z;;;;9");
    EXPECT_EQ(SplitDocEntry(JoinDocEntry(fields)), fields);
    // A shorter entry is filled up to twelve fields, so callers can index all of them.
    EXPECT_EQ(SplitDocEntry("a;b").size(), 12u);
}

// The first argument chooses the rule: 1 allows 0 to 100, while 0 and 2 ask only for a value not
// below 0. Text that is no number gets the same message as a value out of range, an empty box
// passes under rule 1, and an empty result means the input is accepted.
TEST(CadCards, IdealPartMessages) {
    const std::string range = W1251("Моля въведете стойност в интервала (0-100)");
    const std::string positive = W1251("Моля въведете стойност >=0");
    EXPECT_EQ(CheckIdealPart(1, "120"), range);
    EXPECT_EQ(CheckIdealPart(1, "-1"), range);
    EXPECT_EQ(CheckIdealPart(1, "100"), "");
    EXPECT_EQ(CheckIdealPart(0, "-1"), positive);
    EXPECT_EQ(CheckIdealPart(2, "-0.5"), positive);
    EXPECT_EQ(CheckIdealPart(0, "abc"), positive);
    EXPECT_EQ(CheckIdealPart(0, "3"), "");
    EXPECT_EQ(CheckIdealPart(1, ""), "");
}

TEST(CadCards, DetailStatementsQuoteTheKindAndRefuseForeignCodes) {
    // The buildings of parcel 12.345 are those with a third part from 1 to 99. The lower bound is
    // exclusive, because 12034500 is the parcel itself.
    EXPECT_EQ(ParcelBuildingsSql("44149", 12034500, "1"),
              "SELECT tIM.*, tSGR.* FROM \"44149ke.dbf\" tIM,\"44149sg.dbf\" tSGR WHERE tIM.NOMKE = TSGR.NOMKE and "
              "(tIM.NOMKE>12034500 and tIM.NOMKE<=12034599 and tIM.DATATYPE='1')");
    // A quote in the kind is doubled inside its literal, which makes four in a row.
    EXPECT_NE(ParcelBuildingsSql("44149", 1, "'").find("DATATYPE=''''"), std::string::npos);
    // The code becomes part of a table name, so a quote in it must not reach the statement.
    EXPECT_EQ(ParcelForestSql("4'--1", 5).find("4'"), std::string::npos);
    EXPECT_EQ(FoundBuildingsText(1), W1251("Намерени са 1 запис за сгради"));
    EXPECT_EQ(FoundBuildingsText(0), W1251("Намерени са 0 записа за сгради"));
}

// Makes a result comparable with a UTF-8 literal. The ERROR prefix keeps a failure message from
// passing for a statement.
std::string Utf8(const Result<std::string>& r) {
    return r.ok() ? Win1251ToUtf8(r.value()) : "ERROR " + Win1251ToUtf8(r.status().message());
}

// Each filled box adds one condition to the fixed imtype test, and an empty box adds none. The
// conditions come out in a fixed order, whatever order the criteria were set in.
TEST(ParcelSearch, Statements) {
    struct Case {
        const char* what;
        tparcelcriteria c;
        const char* expected;
    };
    tparcelcriteria all;
    tparcelcriteria equal;
    // Equal bounds collapse into a single equality instead of a range.
    equal.fromNumber = equal.toNumber = "12.345";
    tparcelcriteria upper;
    // With the lower bound empty only the upper one is written: 12.400 packs to 12040000.
    upper.toNumber = "12.400";
    tparcelcriteria ntp;
    // The land use is matched as a prefix, while the Roman category is turned into its number, IV
    // into 4.
    ntp.ntp = "21";
    ntp.kat = "IV";
    tparcelcriteria roman;
    // A category that is not a Roman numeral becomes -1; the condition stays in the statement, so
    // the search is not silently widened to every category.
    roman.kat = "ABC";
    tparcelcriteria kinds;
    // The kind's name is translated to its code, here '1'. The leading blanks of vs and nomul are
    // kept, as they are part of the compared text.
    kinds.dataKind = W1251("Проектни");
    kinds.vs = " 5";
    kinds.nomul = "   12";
    kinds.nom = "3";
    tparcelcriteria quoted;
    // The quotes are doubled, so the whole input stays one literal and cannot add a condition of
    // its own.
    quoted.mes = "1' or '1'='1";
    tparcelcriteria normal;
    // Normal data is stored with an empty code, so this is a real condition and differs from
    // leaving the kind empty.
    normal.dataKind = W1251("Нормални");
    const Case cases[] = {
        {"all empty", all, "select * from '44149ke.dbf' where (imtype='2')\n order by NOMKE"},
        {"equal numbers", equal,
         "select * from '44149ke.dbf' where (imtype='2')\n and  (NOMKE=12034500)\n order by NOMKE"},
        {"upper bound", upper,
         "select * from '44149ke.dbf' where (imtype='2')\n and  (NOMKE<=12040000)\n order by NOMKE"},
        {"land use and category", ntp,
         "select * from '44149ke.dbf' where (imtype='2') and (ntp like '21%')\n and  (KAT=4)\n order by NOMKE"},
        {"not a Roman numeral", roman,
         "select * from '44149ke.dbf' where (imtype='2')\n and  (KAT=-1)\n order by NOMKE"},
        {"kind, ownership and street", kinds,
         "select * from '44149ke.dbf' where (imtype='2')\n and  (vs = ' 5')\n and  (NOMUL='   12')\n and  (NOM like "
         "'3%')\n and datatype='1'\n order by NOMKE"},
        {"a quote in a box", quoted,
         "select * from '44149ke.dbf' where (imtype='2')\n and  (MES = '1'' or ''1''=''1')\n order by NOMKE"},
        {"normal data", normal, "select * from '44149ke.dbf' where (imtype='2')\n and datatype=''\n order by NOMKE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ParcelSearchSql("44149", c.c)), c.expected) << c.what;

    tparcelcriteria bad;
    // The same trailing dot that ReadTypedCadId refuses; the message names the box and repeats
    // what was typed.
    bad.fromNumber = "12.";
    EXPECT_EQ(Utf8(ParcelSearchSql("44149", bad)), "ERROR Невалиден номер в полето \"Oт номер\": 12.");
    // The criteria are valid here, so only the quote in the code can cause the refusal.
    EXPECT_FALSE(ParcelSearchSql("4414'", all).ok());
}

// The parcel number comes from the second table, so such a search takes two steps: a view joining
// both tables, then a search over that view. The category and the parcel appear only in the second
// statement.
TEST(ParcelSearch, OldPlanView) {
    tparcelcriteria c;
    EXPECT_FALSE(NeedsOldPlanView(c));
    c.parcel = " 7 ";
    c.kat = "II";
    EXPECT_TRUE(NeedsOldPlanView(c));
    EXPECT_EQ(OldPlanViewSql("44149", c), "SELECT tke.* , tim.oldnomke,tim.parcel,tim.kw FROM  '44149ke.dbf'  tKE, "
                                          "'44149im.dbf'  tIM WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2') "
                                          "order by tke.nomke");
    // The path stands in double quotes, so its apostrophe stays as it is. The blanks around the 7
    // are trimmed.
    EXPECT_EQ(Utf8(ParcelViewSearchSql("/tmp/it's/sql1.sql", c)),
              "select * from \"/tmp/it's/sql1.sql\" where (imtype='2')\n and  (KAT=2)\n and  (PARCEL ='7')\n order by "
              "NOMKE");
    // The data kind is applied already in the view, with the table prefix the join needs.
    c.dataKind = W1251("Исторически");
    EXPECT_NE(OldPlanViewSql("44149", c).find("(tke.datatype='5') "), std::string::npos);
    EXPECT_EQ(Win1251ToUtf8(FoundParcelsText(1)), "Намерен e 1 запис");
    EXPECT_EQ(Win1251ToUtf8(FoundParcelsText(3)), "Намерени са 3 записа");
}

// The flags stand for statuses 0, 1 and 2 in that order. All three on means no filter, so the text
// is empty; all off cannot be empty too, or it would show everything, and becomes a condition none
// of the three meets.
TEST(Projects, StatusFilter) {
    EXPECT_EQ(ProjectStatusFilter(true, true, true), "");
    EXPECT_EQ(ProjectStatusFilter(false, false, false), "STATUS>3");
    EXPECT_EQ(ProjectStatusFilter(false, true, true), "STATUS=1 or STATUS=2");
    EXPECT_EQ(ProjectStatusFilter(true, false, true), "STATUS=0 or STATUS=2");
    EXPECT_EQ(ProjectStatusFilter(false, false, true), "STATUS=2");
}

class WorkingCopy : public ::testing::Test {
protected:
    // Each project file holds its own name as content, so it can be told from the "old" files the
    // tests put in the working folder. One cadastre map lies inside the project and one outside
    // it, because only the first may be moved to the copy.
    void SetUp() override {
        project = dir.path / "GS01";
        fs::create_directories(project);
        for (const char* name : {"MAP.A", "ABPO.DBF", "MAP.INI", "CAD1.A"})
            std::ofstream(project / name) << name;
        fs::create_directories(dir.path / "OTHER");
        std::ofstream(dir.path / "OTHER" / "CAD2.A") << "x";
        doc.SetFileName((project / "MAP.A").string());
        EXPECT_NE(doc.AttachCadFile(Utf8ToWin1251((project / "CAD1.A").string()), true), nullptr);
        EXPECT_NE(doc.AttachCadFile(Utf8ToWin1251((dir.path / "OTHER" / "CAD2.A").string()), true), nullptr);
    }
    // The attached maps' paths in list order; empty when the document has no set of cadastre
    // files.
    std::vector<std::string> CadNames() {
        std::vector<std::string> out;
        auto* set = dynamic_cast<tafilecs*>(doc.CadFiles.get());
        for (int32_t i = 0; set && i < set->Count(); ++i)
            out.push_back(set->Item(i)->FileName);
        return out;
    }
    test::EngineReset reset;
    test::TempDir dir;
    fs::path project;
    // Declared last and so destroyed first, while the temporary folder still exists.
    tafile doc{nullptr};
};

TEST_F(WorkingCopy, CopiesAndMovesOnlyMapsWhoseFilesWereCopied) {
    const std::string work = (dir.path / "GS01_RAB").string();
    EXPECT_EQ(WorkingFolderOf(doc.FileName), work);
    // No working folder exists yet, so there is nothing to ask and the callback may be null.
    Result<tworkingcopy> made = MakeWorkingCopy(doc, nullptr);
    ASSERT_TRUE(made.ok()) << made.status().message();
    EXPECT_TRUE(made.value().made);
    EXPECT_EQ(made.value().oldFileName, (project / "MAP.A").string());
    EXPECT_EQ(doc.FileName, work + "/MAP.A");
    EXPECT_TRUE(fs::exists(work + "/ABPO.DBF"));
    const std::vector<std::string> names = CadNames();
    // CAD1.A was copied with the project, so its path now points into the copy. CAD2.A in the next
    // check was not, and keeps its own path.
    EXPECT_NE(std::find(names.begin(), names.end(), work + "/CAD1.A"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), (dir.path / "OTHER" / "CAD2.A").string()), names.end());
}

TEST_F(WorkingCopy, AnExistingFolderWithoutTheMapIsNamedAndARefusalMakesNothing) {
    fs::create_directories(dir.path / "GS01_RAB");
    // Even a yes does not help here: a folder without the map is not taken for a working copy, and
    // nothing is copied into it.
    Result<tworkingcopy> none = MakeWorkingCopy(doc, [] { return true; });
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(Win1251ToUtf8(none.status().message()), "Работната папка " + (dir.path / "GS01_RAB").string() +
                                                          " не съдържа картата MAP.A. Работният проект не е създаден.");
    EXPECT_FALSE(fs::exists(dir.path / "GS01_RAB" / "ABPO.DBF"));
    // With the map present the folder counts as a working project, so the question is reached.
    std::ofstream(dir.path / "GS01_RAB" / "MAP.A") << "old";
    Result<tworkingcopy> refused = MakeWorkingCopy(doc, [] { return false; });
    // A refusal by the user is not an error: the status is ok, and only made tells that nothing
    // was done.
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused.value().made);
    EXPECT_EQ(doc.FileName, (project / "MAP.A").string());
}

TEST_F(WorkingCopy, AWorkingFolderInAnotherCaseIsTheOneReplaced) {
    // A project register from another system: the working folder and its map on disk in small
    // letters. No second folder that differs only in case is made beside them.
    const fs::path work = dir.path / "gs01_rab";
    fs::create_directories(work);
    std::ofstream(work / "map.a") << "old";
    // The name is looked up on disk without regard to case, so the existing folder is returned
    // instead of GS01_RAB.
    EXPECT_EQ(WorkingFolderOf(doc.FileName), work.string());
    bool asked = false;
    // The assignment is also the return value: the callback records that it was called and answers
    // yes.
    Result<tworkingcopy> made = MakeWorkingCopy(doc, [&] { return asked = true; });
    ASSERT_TRUE(made.ok()) << made.status().message();
    EXPECT_TRUE(asked) << "the existing working project is replaced only when the user says so";
    EXPECT_TRUE(made.value().made);
    EXPECT_FALSE(fs::exists(dir.path / "GS01_RAB"));
    // Only the folder is compared, which leaves open the case of the map's own name.
    EXPECT_EQ(fs::path(doc.FileName).parent_path(), work);
    EXPECT_TRUE(fs::exists(work / "ABPO.DBF"));
}

TEST_F(WorkingCopy, AFailedCopyStopsAndRepathsNothing) {
    // A folder where the copy of a file must go cannot be replaced by the file.
    fs::create_directories(dir.path / "GS01_RAB" / "ABPO.DBF");
    // The map makes the folder replaceable, so the run gets as far as copying and fails there.
    std::ofstream(dir.path / "GS01_RAB" / "MAP.A") << "old";
    const std::vector<std::string> before = CadNames();
    Result<tworkingcopy> failed = MakeWorkingCopy(doc, [] { return true; });
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.status().message().find("ABPO.DBF"), std::string::npos) << failed.status().message();
    // Paths may change only after every file is copied; otherwise the document would point into a
    // half-made folder.
    EXPECT_EQ(doc.FileName, (project / "MAP.A").string());
    EXPECT_EQ(CadNames(), before);
}

// A project file that cannot be copied (here a link whose file is gone): a working copy
// being replaced keeps every file as it was, not the project's maps beside its own old tables;
// a new one leaves no folder behind, which would make every later try do nothing.
TEST_F(WorkingCopy, AFailedCopyLeavesTheWorkingFolderAsItWas) {
    const fs::path work = dir.path / "GS01_RAB";
    // The link is listed in the project folder, but its target does not exist, so copying it
    // fails.
    fs::create_symlink(project / "GONE.DBF", project / "ABO.DBF");
    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "replacing" : "new");
        // Each round starts without a working folder; removing one that is not there is no error.
        fs::remove_all(work);
        if (replacing) {
            fs::create_directories(work);
            for (const char* name : {"MAP.A", "ABPO.DBF", "ABO.DBF"})
                std::ofstream(work / name) << "old";
        }
        Result<tworkingcopy> failed = MakeWorkingCopy(doc, [] { return true; });
        ASSERT_FALSE(failed.ok());
        EXPECT_NE(failed.status().message().find("ABO.DBF"), std::string::npos) << failed.status().message();
        EXPECT_EQ(doc.FileName, (project / "MAP.A").string());
        if (replacing) {
            // All three are checked, not only the one that failed: a file copied before the
            // failure must have its old content back.
            for (const char* name : {"MAP.A", "ABPO.DBF", "ABO.DBF"})
                EXPECT_EQ(test::ReadBytes(work / name), "old") << name;
        } else {
            EXPECT_FALSE(fs::exists(work));
        }
    }
    // Once the file can be copied, the working copy is made.
    fs::remove(project / "ABO.DBF");
    // This needs the last round to have left no folder: one without the map would be refused, as
    // shown above. The document still points at the project, so the same call can simply be
    // repeated.
    Result<tworkingcopy> made = MakeWorkingCopy(doc, nullptr);
    ASSERT_TRUE(made.ok()) << made.status().message();
    EXPECT_TRUE(made.value().made);
}

} // namespace
