// Numbering and deleting in the four inventory tables, read back from the files.
#include "forest/numbering.h"

#include "platform/dbase/dbfpath.h"

#include "tests/forest/forestfixture.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/folderfiles.h"
#include "tests/support/killedchild.h"
#include "tests/support/unprivileged.h"
#include "tests/support/writekill.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

class Numbering : public ForestFixture {
protected:
    void SetUp() override {
        ForestFixture::SetUp();
        AddOtdel("   12");
        AddOtdel("    7");
        AddPod("   12", P("а"));
        AddPod("   12", P("б"));
        AddPod("    7", P("а"));
        AddDV("   12", P("а"), 1, 10);
        AddDV("   12", P("а"), 2, 20);
        AddDV("   12", P("б"), 1, 30);
        AddCO("   12", P("а"), 1, 40);
        AddDV("    7", P("а"), 1, 50);
    }
    static std::string P(std::string_view utf8) { return PodKey(U(utf8)); }
    std::vector<std::string> All(const std::string& table, const std::string& cols) { return Rows(table, cols); }
};

TEST_F(Numbering, DeletePodRemovesItsRowsFromThreeTables) {
    ASSERT_TRUE(DeletePodRows(inv, "   12", P("а")).ok());
    EXPECT_EQ(All("ABpo.dbf", "OTDEL,POD"), (std::vector<std::string>{"   12|       б", "    7|       а"}));
    EXPECT_EQ(All("ABdv.dbf", "DV"), (std::vector<std::string>{"30", "50"}));
    EXPECT_TRUE(All("ABco.dbf", "DV").empty());
}

TEST_F(Numbering, RenamePodMovesRowsAlsoToAnotherCompartment) {
    ASSERT_TRUE(RenamePodRows(inv, "   12", P("а"), "    7", P("в")).ok());
    EXPECT_EQ(Rows("ABdv.dbf", "DV", "OTDEL=? and POD=?", {std::string("    7"), P("в")}),
              (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(Rows("ABco.dbf", "OTDEL,POD"), std::vector<std::string>{"    7|       в"});
    EXPECT_TRUE(PodExists(inv, "    7", P("в")));
    EXPECT_FALSE(PodExists(inv, "   12", P("а")));
}

TEST_F(Numbering, RenameAndDeleteCompartment) {
    EXPECT_TRUE(OtdelRenumberClashes(inv, "   12", "    7")); // 7 has "а" already
    EXPECT_FALSE(OtdelRenumberClashes(inv, "   12", "    9"));
    ASSERT_TRUE(RenameOtdelRows(inv, "   12", "    9").ok());
    EXPECT_EQ(All("ABo.dbf", "OTDEL"), (std::vector<std::string>{"    9", "    7"}));
    EXPECT_EQ(Rows("ABdv.dbf", "DV", "OTDEL=?", {std::string("    9")}), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(Rows("ABco.dbf", "OTDEL", "", {}), std::vector<std::string>{"    9"});

    ASSERT_TRUE(DeleteOtdelRows(inv, "    9").ok());
    EXPECT_EQ(All("ABo.dbf", "OTDEL"), std::vector<std::string>{"    7"});
    EXPECT_EQ(All("ABpo.dbf", "OTDEL"), std::vector<std::string>{"    7"});
    EXPECT_EQ(All("ABdv.dbf", "DV"), std::vector<std::string>{"50"});
}

TEST_F(Numbering, ReadOnlyTableRefusesBeforeAnythingChanges) {
    const auto dvFile = dir.path / "proj" / "ABdv.DBF";
    ASSERT_TRUE(std::filesystem::exists(dvFile));
    AsOrdinaryUser(dir.path, [&] {
        ::chmod(dvFile.c_str(), 0444);
        const Status st = RenameOtdelRows(inv, "   12", "    9");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(Win1251ToUtf8(st.message()).find("ABdv.dbf"), std::string::npos) << Win1251ToUtf8(st.message());
        EXPECT_EQ(All("ABo.dbf", "OTDEL"), (std::vector<std::string>{"   12", "    7"}));
    });
}

// A sub-compartment's delete that fails in the species table (another program left it
// without its POD column) after its rows in po and co went, on a disk that then refuses the
// place where a row appended to po would go: po and co come back from their kept copies,
// byte for byte, not as rows inserted again behind dead records, and the message says the
// tables are as they were, not that a change was left in.
TEST_F(Numbering, ADeleteThatFailsPartWayPutsTheTablesBackByteForByte) {
    const auto dv = dir.path / "proj" / "ABdv.DBF";
    ASSERT_TRUE(std::filesystem::exists(dv));
    MakeDbf(dir.path / "NEWDV.DBF", {{"OTDEL", 'C', 5, 0}}, {{std::string("   12")}});
    std::filesystem::rename(dir.path / "NEWDV.DBF", dv);
    const auto before = FilesUnder(dir.path / "proj");
    const std::optional<std::filesystem::path> poFile = FindTableFile(dir.path / "proj" / "ABPO.DBF");
    ASSERT_TRUE(poFile.has_value());
    const std::string po = ReadBytes(*poFile);
    ASSERT_GT(po.size(), 32u);
    const auto u16 = [&](size_t at) { return int64_t(uint8_t(po[at])) | int64_t(uint8_t(po[at + 1])) << 8; };
    ArmWriteFailure("ABPO.DBF", u16(8) + (u16(4) | u16(6) << 16) * u16(10), EIO);
    const Status st = DeletePodRows(inv, "   12", P("а"));
    ArmWriteFailure("", 0, 0);
    ASSERT_FALSE(st.ok());
    const std::string message = Win1251ToUtf8(st.message());
    EXPECT_EQ(message.rfind("Грешка при запис в таблица ABdv.dbf: ", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("\nТаблиците са оставени, както бяха преди командата.")) << message;
    EXPECT_EQ(message.find("не е върната"), std::string::npos) << message;
    EXPECT_EQ(Unlike(before, FilesUnder(dir.path / "proj")), "");
}

TEST_F(Numbering, FailingStepUndoesTheDoneOnes) {
    // The second step fails (no such column): the first is undone.
    std::vector<tsqlstep> steps(2);
    steps[0].table = "ABo.dbf";
    steps[0].run = {"UPDATE 'ABo.dbf' SET OTDEL=? WHERE OTDEL=?", {std::string("    9"), std::string("   12")}};
    steps[0].undo = {"UPDATE 'ABo.dbf' SET OTDEL=? WHERE OTDEL=?", {std::string("   12"), std::string("    9")}};
    steps[1].table = "ABpo.dbf";
    steps[1].deleteFrom = true;
    steps[1].where = "OTDEL=?";
    steps[1].whereParams = {std::string("   12")};
    std::vector<tsqlstep> withFailure = steps;
    tsqlstep bad;
    bad.table = "ABdv.dbf";
    bad.run = {"UPDATE 'ABdv.dbf' SET NOSUCH=1", {}};
    withFailure.push_back(bad);
    const Status st = RunSequence(folder, withFailure);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(Win1251ToUtf8(st.message()).rfind("Грешка при запис в таблица ABdv.dbf", 0), 0u);
    EXPECT_EQ(All("ABo.dbf", "OTDEL"), (std::vector<std::string>{"   12", "    7"}));
    EXPECT_EQ(All("ABpo.dbf", "OTDEL").size(), 3u); // the deleted rows are back
}

} // namespace
