// The commands that change several inventory tables, or many rows of one, in one step
// (renumbering and deleting a compartment or a sub-compartment, the group edits, the
// renumbering of a forest unit), run on a copy of the demo project by a child process that is
// killed (SIGKILL) at a write or a flush of its run, chosen by count
// (tests/support/writekill.h). The next open of the project's map finds every table as it
// was before the command or, killed after its last write, as the whole command leaves them,
// byte for byte; it names the command once and leaves no copy or record behind. A command
// that ends keeps nothing on the disk. python's dbfread tells the states apart as well.
#include "forest/groupedits.h"
#include "forest/nomlists.h"
#include "forest/numbering.h"
#include "forest/searchstatements.h"

#include "db/projects/projects.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/forest/forestfixture.h"
#include "tests/support/killedcommand.h"
#include "tests/support/peers.h"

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

} // namespace
