// The equalisation of a copy of the demo project that the program does not live to finish:
// a child process runs the management sheet's pass and is killed (SIGKILL) at a write or a
// flush of its run, chosen by count (tests/support/writekill.h), never by time. The next
// open of the project then finds both tables as they were before the pass (or, killed after
// its last write, as the whole pass leaves them), says once which command it put back and
// leaves no copy or record behind. python's dbfread is the oracle of the areas: the stopped
// passes it sees before the open include compartments whose parts add up to another area,
// and none after it. A pass that ends keeps nothing on the disk.
#include "reports/equalize.h"

#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "tests/support/killedchild.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"
#include "tests/support/writekill.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

class EqualizeKilled : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodePages();
        demo = fs::path(QM_SHARE_DIR) / "data" / "demo";
        if (!fs::exists(demo / "MT2025.A")) GTEST_SKIP() << "the demo project is not built";
        scope = std::make_unique<DialogsScope>(dialogs);
    }
    void TearDown() override { scope.reset(); }

    // A fresh copy of the demo project.
    fs::path Copy(const std::string& name) const {
        const fs::path folder = dir.path / name;
        fs::remove_all(folder);
        fs::copy(demo, folder, fs::copy_options::recursive);
        return folder;
    }
    // The two tables the pass writes, byte for byte.
    static std::map<std::string, std::string> Tables(const fs::path& folder) {
        return {{"MTO.DBF", test::ReadBytes(folder / "MTO.DBF")}, {"MTpo.DBF", test::ReadBytes(folder / "MTpo.DBF")}};
    }
    static Status Equalize(const fs::path& folder) {
        return EqualizeSheet(folder.string() + "/", "MTo.dbf", "MTpo.dbf", 0, nullptr);
    }
    // The compartments whose XA is not what their sub-compartments add up to, per folder, as
    // python reads the tables.
    std::map<std::string, int> Faults(const std::vector<fs::path>& folders) const {
        std::string command =
            "/usr/bin/python3 " + (fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "xasums.py").string() + " MT";
        for (const fs::path& folder : folders)
            command += " '" + folder.string() + "'";
        std::map<std::string, int> faults;
        std::istringstream lines(test::RunCapture(command));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == ' ') continue;
            std::istringstream fields(line);
            std::string folder;
            int compartments = 0, bad = -1;
            fields >> folder >> compartments >> bad;
            if (compartments > 0) faults[folder] = bad;
        }
        return faults;
    }

    fs::path demo;
    test::TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
};

TEST_F(EqualizeKilled, TheNextOpenPutsBackAPassStoppedAtAnyWriteAndSaysSoOnce) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::map<std::string, std::string> before = Tables(demo);

    // A whole pass, its writes and flushes counted: it changes both tables, its areas add
    // up, and it keeps nothing on the disk once it has ended.
    const fs::path whole = Copy("whole");
    test::ArmWriteKill(0);
    ASSERT_TRUE(Equalize(whole).ok());
    const int64_t events = test::WriteEvents();
    test::DisarmWriteKill();
    const std::map<std::string, std::string> after = Tables(whole);
    ASSERT_NE(after.at("MTO.DBF"), before.at("MTO.DBF"));
    ASSERT_NE(after.at("MTpo.DBF"), before.at("MTpo.DBF"));
    EXPECT_EQ(test::SwapLeftovers(whole), std::vector<std::string>{});
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
    ASSERT_GT(events, 40);

    // Every write and flush at the start and the end of the pass (the record, the copies,
    // the last rows, the flush of the tables), and spread points between.
    std::vector<fs::path> stopped; // the tables as each kill left them, for the oracle
    int putBack = 0, finished = 0;
    for (const int64_t n : test::KillPoints(events, 10, 30)) {
        SCOPED_TRACE("killed at write or flush " + std::to_string(n) + " of " + std::to_string(events));
        const fs::path project = Copy("killed");
        const int status = test::KilledChild([&] {
            test::ArmWriteKill(n);
            return Equalize(project).ok();
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the pass ran to its end";
        const bool recorded = fs::exists(project / ProjectSwapRecordName);
        const std::map<std::string, std::string> left = Tables(project);
        if (left != before && left != after) {
            stopped.push_back(dir.path / ("stopped" + std::to_string(n)));
            fs::create_directories(stopped.back());
            for (const char* table : {"MTO.DBF", "MTpo.DBF"})
                fs::copy_file(project / table, stopped.back() / table);
            // A pass stopped among its rows always left its record.
            EXPECT_TRUE(recorded);
        }

        // The next open.
        dialogs.asked.clear();
        RecoverProjectFolder(project.string());
        const std::vector<std::string> said = test::DialogTexts(dialogs);
        const std::map<std::string, std::string> now = Tables(project);
        EXPECT_TRUE(now == before || now == after) << "neither as before nor as after the pass";
        EXPECT_EQ(test::SwapLeftovers(project), std::vector<std::string>{});
        if (now == after) ++finished;
        if (now == before && recorded) ++putBack;
        if (recorded) {
            ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
            const std::string start = "Командата \"Изравняване на площите\" в проекта " + project.string();
            EXPECT_EQ(said[0].rfind(start, 0), 0u) << said[0];
            EXPECT_NE(said[0].find(now == before
                                       ? "Таблиците MTO.DBF, MTpo.DBF са върнати, както бяха преди командата."
                                       : "Тя е довършена: таблиците MTO.DBF, MTpo.DBF са с промените от нея."),
                      std::string::npos)
                << said[0];
        } else {
            EXPECT_EQ(said, std::vector<std::string>{});
        }
        // Told once.
        dialogs.asked.clear();
        RecoverProjectFolder(project.string());
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
        EXPECT_TRUE(Tables(project) == now);
    }
    EXPECT_GT(putBack, 20);
    EXPECT_GE(finished, 1); // killed as the record of the ended pass goes

    // The oracle: the whole pass adds up; passes stopped among the rows did not, before the
    // open put them back.
    ASSERT_GT(stopped.size(), 10u);
    std::vector<fs::path> read = stopped;
    read.push_back(whole);
    const std::map<std::string, int> faults = Faults(read);
    ASSERT_EQ(faults.size(), read.size());
    EXPECT_EQ(faults.at(whole.string()), 0);
    int faulty = 0;
    for (const fs::path& folder : stopped)
        faulty += faults.at(folder.string()) > 0 ? 1 : 0;
    EXPECT_GT(faulty, 0);
}

} // namespace
} // namespace qm
