// Numbering and deleting in the four inventory tables, read back from the files.
#include "forest/numbering.h"

#include "tests/forest/forestfixture.h"
#include "tests/support/unprivileged.h"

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
