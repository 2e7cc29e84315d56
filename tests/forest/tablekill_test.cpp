// The commands that change several inventory tables, or many rows of one, in one step
// (renumbering and deleting a compartment or a sub-compartment, the group edits, the
// renumbering of a forest unit), run on a copy of the demo project by a child process that is
// killed (SIGKILL) at a write or a flush of its run, chosen by count
// (tests/support/writekill.h). The next open of the project's map finds every table as it
// was before the command or, killed after its last write, as the whole command leaves them,
// byte for byte; it names the command once and leaves no copy or record behind. A command
// that ends keeps nothing on the disk. A command whose project folder cannot be flushed to the
// disk at any point of its run (as on a failing disk) says so and leaves every table as before:
// what is not on the disk could come undone with the power after the user was told it was
// kept. python's dbfread tells the states apart as well.
#include "forest/groupedits.h"
#include "forest/nomlists.h"
#include "forest/numbering.h"
#include "forest/searchstatements.h"

#include "core/systemerror.h"
#include "db/projects/projects.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/forest/forestfixture.h"
#include "tests/support/killedcommand.h"
#include "tests/support/peers.h"

#include <cerrno>
#include <functional>

using namespace qm;
using namespace qm::test;

namespace {

namespace fs = std::filesystem;

class TablesKilled : public ForestFixture {
protected:
    void SetUp() override {
        ForestFixture::SetUp();
        if (!DemoProjectBuilt()) GTEST_SKIP() << "the demo project is not built";
    }
    // A fresh copy of the demo project, no table of the last one held.
    fs::path Copy() const {
        FreeProjectTables();
        return CopyDemoProject(dir.path / "demo");
    }
    // The next open of the project: its map read as the map window opens it; what it said.
    std::vector<std::string> Open(const fs::path& project) {
        dialogs.asked.clear();
        {
            tafile opened(nullptr);
            EXPECT_TRUE(LoadFromFile(opened, (project / "MT2025.A").string(), nullptr, 0, 0, false, false));
        }
        FreeProjectTables();
        return Messages();
    }
};

TEST_F(TablesKilled, TheNextOpenPutsBackACommandStoppedAtAnyWriteAndNamesItOnce) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    const auto demoInventory = [](const fs::path& project) {
        return tinventory{project.string() + "/", "MT", "MTpo.DBF"};
    };
    const auto all = [](const std::string&, const std::string&) { return true; };
    const struct {
        const char* command; // as the message names it
        std::function<Status(const fs::path&)> run;
    } cases[] = {
        {"Преномериране на отдел 2 в отдел 77",
         [&](const fs::path& p) { return RenameOtdelRows(demoInventory(p), "    2", "   77"); }},
        {"Изтриване на отдел 1", [&](const fs::path& p) { return DeleteOtdelRows(demoInventory(p), "    1"); }},
        {"Преномериране на отдел 1 подотдел а в отдел 3 подотдел ю",
         [&](const fs::path& p) {
             return RenamePodRows(demoInventory(p), "    1", PodKey(U("а")), "    3", PodKey(U("ю")));
         }},
        {"Изтриване на отдел 1 подотдел а",
         [&](const fs::path& p) { return DeletePodRows(demoInventory(p), "    1", PodKey(U("а"))); }},
        {"Групова редакция на параметри за подотдел",
         [&](const fs::path& p) -> Status {
             tgroupwrite values;
             values.Values = {{"VT", "3"}, {"ZEML", "5"}};
             values.NaturaB = true;
             Result<int64_t> edited = GroupEditRows(p.string() + "/", "MTpo.dbf", true, values, all);
             return edited.ok() ? Status() : edited.status();
         }},
        {"Групова редакция на параметри за отдел",
         [&](const fs::path& p) -> Status {
             Result<int64_t> edited =
                 GroupEditAll(p.string() + "/", "MTo.dbf", false, GroupEditSql("MTo.dbf", "PO=4,SL=2", tgrouprange{}));
             return edited.ok() ? Status() : edited.status();
         }},
        {"Преномериране на горскостопански участък 1 в 9",
         [&](const fs::path& p) { return RenumberTURows(p.string() + "/", "MT", 1, 9); }},
    };
    for (const auto& c : cases)
        ExpectKilledCommandPutBack({c.command, [&] { return Copy(); },
                                    [&](const fs::path& project) { return [&c, project] { return c.run(project); }; },
                                    [&](const fs::path& project) { return Open(project); }});
}

TEST_F(TablesKilled, ACommandWhoseFolderCannotBeFlushedSaysSoAndLeavesItsTablesAsBefore) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    const auto edit = [](const fs::path& project) -> Status {
        tgroupwrite values;
        values.Values = {{"VT", "3"}};
        Result<int64_t> edited = GroupEditRows(project.string() + "/", "MTpo.dbf", true, values,
                                               [](const std::string&, const std::string&) { return true; });
        return edited.ok() ? Status() : edited.status();
    };
    // How often a whole command flushes the folder: its record written, then removed.
    fs::path project = Copy();
    const std::string folderName = project.filename().string();
    ArmFlushFailure(folderName, EIO, INT64_MAX - 1);
    ASSERT_TRUE(edit(project).ok());
    const int64_t flushes = NamedFlushes();
    ArmFlushFailure("", 0);
    ASSERT_GE(flushes, 3);
    const std::string reason = " не може да бъде записана на диска: " + Win1251ToUtf8(SystemErrorText(EIO));
    for (int64_t n = 1; n <= flushes; ++n) {
        SCOPED_TRACE("flush " + std::to_string(n) + " of " + std::to_string(flushes) + " fails");
        project = Copy();
        const std::map<std::string, std::string> before = TableBytes(project);
        const std::map<std::string, std::string> digests = TableDigests(project);
        ArmFlushFailure(folderName, EIO, n - 1);
        const Status edited = edit(project);
        ArmFlushFailure("", 0);
        ASSERT_FALSE(edited.ok()) << "the command said its tables were kept";
        const std::string said = Win1251ToUtf8(edited.message());
        EXPECT_NE(said.find("апката " + project.string() + reason), std::string::npos) << said;
        EXPECT_TRUE(said.ends_with("Таблиците не са променени.") ||
                    said.ends_with("\nТаблиците са оставени, както бяха преди командата."))
            << said;
        EXPECT_EQ(TableBytes(project), before);
        EXPECT_EQ(TableDigests(project), digests);
        EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
        EXPECT_EQ(Open(project), std::vector<std::string>{});
    }
}

} // namespace
