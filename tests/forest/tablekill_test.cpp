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
#include "db/projects/projectswap.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/forest/forestfixture.h"
#include "tests/support/killedchild.h"
#include "tests/support/peers.h"
#include "tests/support/writekill.h"

#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>

using namespace qm;
using namespace qm::test;

namespace {

namespace fs = std::filesystem;

class TablesKilled : public ForestFixture {
protected:
    void SetUp() override {
        ForestFixture::SetUp();
        demo = fs::path(QM_SHARE_DIR) / "data" / "demo";
        if (!fs::exists(demo / "MT2025.A")) GTEST_SKIP() << "the demo project is not built";
    }
    // A fresh copy of the demo project.
    fs::path Copy() const {
        const fs::path project = dir.path / "demo";
        FreeProjectTables();
        fs::remove_all(project);
        fs::copy(demo, project, fs::copy_options::recursive);
        return project;
    }
    // Every table of the folder, byte for byte.
    static std::map<std::string, std::string> Tables(const fs::path& folder) {
        std::map<std::string, std::string> tables;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf")
                tables[entry.path().filename().string()] = ReadBytes(entry.path());
        return tables;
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

    fs::path demo;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The whole command, its writes and flushes counted.
        fs::path project = Copy();
        const std::map<std::string, std::string> before = Tables(project);
        const std::map<std::string, std::string> digestsBefore = TableDigests(project);
        ArmWriteKill(0);
        const Status whole = c.run(project);
        const int64_t events = WriteEvents();
        DisarmWriteKill();
        ASSERT_TRUE(whole.ok()) << Win1251ToUtf8(whole.message());
        const std::map<std::string, std::string> after = Tables(project);
        ASSERT_NE(after, before);
        EXPECT_NE(TableDigests(project), digestsBefore) << "dbfread sees the change";
        EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
        EXPECT_EQ(Open(project), std::vector<std::string>{});
        ASSERT_GT(events, 6);

        int halfway = 0;
        for (const int64_t n : KillPoints(events, 4, 5)) {
            SCOPED_TRACE("killed at write or flush " + std::to_string(n) + " of " + std::to_string(events));
            project = Copy();
            const int status = KilledChild([&] {
                ArmWriteKill(n);
                return c.run(project).ok();
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the command ran to its end";
            const bool recorded = fs::exists(project / ProjectSwapRecordName);
            const std::map<std::string, std::string> left = Tables(project);
            if (left != before && left != after) {
                ++halfway;
                EXPECT_TRUE(recorded);
            }
            const std::vector<std::string> said = Open(project);
            const std::map<std::string, std::string> now = Tables(project);
            EXPECT_TRUE(now == before || now == after) << "neither as before nor as after the command";
            EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
            if (recorded) {
                ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
                EXPECT_EQ(
                    said[0].rfind("Командата \"" + std::string(c.command) + "\" в проекта " + project.string(), 0), 0u)
                    << said[0];
                EXPECT_NE(said[0].find(now == before ? "са върнати, както бяха преди командата." : "Тя е довършена"),
                          std::string::npos)
                    << said[0];
            } else {
                EXPECT_EQ(said, std::vector<std::string>{});
            }
            EXPECT_EQ(Open(project), std::vector<std::string>{}) << "told once";
        }
        EXPECT_GT(halfway, 0) << "no kill met the command among its writes";
    }
}

} // namespace
