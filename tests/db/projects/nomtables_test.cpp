// The nomenclature tables that the build writes into the program-folder seed.
#include "db/codes/lookups.h"
#include "db/projects/dbstartup.h"
#include "db/tables/dbfile.h"

#include "core/programfolder.h"
#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace qm;
using qm::test::ProjectFixture;

namespace {

// Checks the code lists of a freshly seeded program folder against the running database layer. For
// each test the fixture seeds a temporary folder and starts the database on it, so the lookup
// functions and the directly opened tables read the same files. The tests go from structure
// (tables, tags, language driver), through sample rows, to the link between enterprises and
// directorates.
class SeededProgramFolder : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        const SeedReport seeded = SeedProgramFolder(QM_SHARE_DIR, dir.path);
        // A failure here skips the startup and the test body, but TearDown still runs.
        ASSERT_TRUE(seeded.ok());
        DatabaseStartup(dir.Folder());
    }
    void TearDown() override {
        DatabaseShutdown();
        ProjectFixture::TearDown();
    }
};

TEST_F(SeededProgramFolder, EveryProgramTableOpensWithItsTags) {
    for (const tprogramtabledef& def : ProgramTableDefs()) {
        SCOPED_TRACE(def.name);
        std::vector<std::string> tags;
        // Unused tag slots hold empty strings; they are skipped so that only real tags reach Init
        // and SetIndex.
        for (const char* tag : def.tags)
            if (*tag) tags.emplace_back(tag);
        tdbfile table;
        table.Init(dir.Folder() + def.name, tags);
        ASSERT_TRUE(table.CheckOpen());
        EXPECT_EQ(table.Table().LanguageDriverName(), "BGDB868");
        for (const std::string& tag : tags)
            EXPECT_TRUE(table.Table().SetIndex(tag).ok()) << tag;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeededProgramFolder, ListsThatFormsAndReportsRead) {
    struct Case {
        const char* table;
        const char* key;
        const char* keyValue;
        const char* column;
        const char* expected;
    };
    // The species and forest kinds that the statistical forms count by, and a few names
    // the windows show.
    const Case cases[] = {
        {"NDV", "DV", "1", "NAME", "Бял бор"},
        {"NDV", "DV", "11", "NAME", "Обикновен бук"},
        {"NDV", "DV", "76", "NAME", "Дъб"},
        {"NDV", "DV", "11", "DVTYP", "2"},
        {"NDV", "DV", "8", "DVTYP", "1"},
        {"NVG", "VG", "7", "NAME", "Тополови и бързорастящи"},
        {"NETAJDV", "ETAJ", "2", "NAME", "Основен"},
        {"NVT", "VT", "2", "NAME", "Горска територия"},
        {"NGS", "GS", "JV", "IME", "ДГС Велинград"},
        {"NRDG", "RDG", "J", "IME", "РДГ Пазарджик"},
        {"NZEML", "EKNM", "10450", "IME", "Велинград"},
        {"NPOVREDI", "CKOD", "А", "NAME", "Без повреди"},
    };
    // The key column's name doubles as the index tag. The row {NDV, DV, 11, DVTYP, 2} opens NDV by
    // tag DV, finds key 11 and expects "2" in DVTYP.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.keyValue);
        tdbfile table;
        table.Init(dir.Folder() + c.table, {c.key});
        ASSERT_TRUE(table.CheckOpen());
        Result<bool> found = table.Table().FindKey({W1251(c.keyValue)});
        ASSERT_TRUE(found.ok() && found.value());
        EXPECT_EQ(Win1251ToUtf8(table.Table().GetString(table.Table().FieldIndex(c.column))), c.expected);
    }
    EXPECT_EQ(Win1251ToUtf8(GetZemlName("68134")), "гр.София");
    EXPECT_EQ(Win1251ToUtf8(GetRdgName("NS")), "РДГ София");
}

TEST_F(SeededProgramFolder, EveryEnterpriseBelongsToItsDirectorate) {
    DbfTable ngs;
    ASSERT_TRUE(ngs.Open(dir.path / "NGS.DBF").ok());
    int count = 0;
    for (ngs.First(); !ngs.Eof(); ngs.Next(), ++count) {
        const std::string gs = ngs.GetString(ngs.FieldIndex("GS"));
        // The directorate code is the first letter of the enterprise code: JV belongs to J.
        // GetRdgName is given the whole enterprise code.
        EXPECT_EQ(gs.substr(0, 1), ngs.GetString(ngs.FieldIndex("RDG"))) << gs;
        EXPECT_FALSE(GetRdgName(gs).empty()) << gs;
    }
    // Without this an empty table would pass, since the loop would check nothing.
    EXPECT_GT(count, 10);
}

} // namespace
