// A ZEM import that the program does not live to finish: a child process replaces an
// earlier import of the enterprise and is killed (SIGKILL) at several points of the import
// and at spread moments; the next open of the project's map then finds the project whole,
// either as it was before (all the old tables, map, error table and copy of the file) or as
// the import left it (all the new ones), says so in one message when it had to act, and
// leaves none of the import's files behind. The tables are compared with python's dbfread.
#include "mapio/forestmap/forestmap.h"
#include "tests/mapio/zem/zemreadfixture.h"
#include "tests/support/killedchild.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/stopafter.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace qm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The file and its tables, row for row; the rows of two states differ in every table the
// import writes.
std::string ZemFile(bool second) {
    using test::ZemReadTest;
    std::vector<std::string> pods, pods1, woods, sections;
    for (int i = 1; i <= 250; ++i) {
        const std::string otdel = std::to_string(1 + i / 10), pod = std::to_string(i % 10 + 1);
        pods.push_back(ZemReadTest::PodRow(i, otdel, pod,
                                           second ? "2,1,3,1,13,22,81,23,31,0,2.1" : "2,1,3,1,12,21,80,22,30,0,1.9"));
        pods1.push_back(ZemReadTest::Pod1Row(otdel, pod, {{5, second ? "7" : "6"}, {13, second ? "900" : "850"}}));
        woods.push_back("\"BL\"," + otdel + ",\"" + pod + "\",1,21,1,70,1," + (second ? "85" : "80") +
                        ",7,22,2,30,250,130,1,260,20,21,\"\",3");
    }
    for (int u = 1; u <= 3; ++u)
        sections.push_back("\"BL\"," + std::to_string(u) + ",\"" + Utf8ToMik(second ? "Ела" : "Бор") +
                           std::to_string(u) + "\"");
    std::vector<std::string> lines = test::ZemReadTest::HeadLines();
    lines.insert(lines.begin() + 2, "DATE       05.03.2024");
    for (const auto& table :
         {test::ZemReadTest::Table(zem::TablePodotdeli, pods), test::ZemReadTest::Table(zem::TableSections, sections),
          test::ZemReadTest::Table(zem::TablePodotdeli1, pods1), test::ZemReadTest::Table(zem::TableWoodtype, woods),
          test::ZemReadTest::Table(zem::TableComposite, {})})
        lines.insert(lines.end(), table.begin(), table.end());
    return test::ZemReadTest::Join(lines);
}

// The step of a kill as the map is about to be saved.
constexpr int32_t SaveStep = -1;

using tprompts = test::tdyingprompts<tscriptedzemprompts>;

class ZemImportKilled : public test::ZemReadTest {
protected:
    void SetUp() override {
        ZemReadTest::SetUp();
        for (const char* side : {"a", "b"})
            fs::create_directories(dir.path / side);
        test::WriteBytes(dir.path / "a" / "LES.zem", ZemFile(false));
        test::WriteBytes(dir.path / "b" / "LES.zem", ZemFile(true));
    }
    fs::path Project() const { return fs::path(Engine().DataFolder) / "BL_2024"; }
    std::string Map() const { return (Project() / "LES.A").string(); }

    // The project folder: tables by their rows as dbfread reads them, other files by bytes.
    std::map<std::string, std::string> State(const fs::path& folder) {
        std::map<std::string, std::string> state = test::TableDigests(folder);
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() != ".dbf" && entry.path().extension() != ".DBF")
                state[file] = test::ReadBytes(entry.path());
        }
        return state;
    }
    // Imports the second file over the first in this process; false when refused.
    bool ImportSecond(tfeedback* progress) {
        tprompts prompts(false);
        dialogs.answers = {mrYes};
        tafile doc(nullptr);
        const bool ok = ImportZem(doc, (dir.path / "b" / "LES.zem").string(), progress, prompts);
        return ok;
    }
    // The project as the first import left it.
    void PutOld() {
        FreeProjectTables();
        fs::remove_all(Project());
        fs::copy(dir.path / "old", Project(), fs::copy_options::recursive);
    }
    // A child process imports the second file and dies at the step (tkillat), or at the
    // question when step is 0, or is killed by this process after the delay.
    void KilledImport(int32_t step, Clock::duration delay = {}) {
        FreeProjectTables();
        const int status = test::KilledChild(
            [&] {
                test::tkillat killer(step, step == SaveStep ? "Запис на файла" : "");
                tprompts prompts(step == 0);
                dialogs.answers = {mrYes};
                tafile doc(nullptr);
                return ImportZem(doc, (dir.path / "b" / "LES.zem").string(), &killer, prompts);
            },
            delay);
        ASSERT_NE(status, -1);
        if (delay == Clock::duration{}) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "the import ran to its end";
        }
    }
};

TEST_F(ZemImportKilled, TheNextOpenFindsTheOldProjectOrTheNewOneAndNothingLeftOver) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // The earlier import, and the project as the second import makes it.
    {
        tafile doc(nullptr);
        tscriptedzemprompts none;
        ASSERT_TRUE(ImportZem(doc, (dir.path / "a" / "LES.zem").string(), nullptr, none));
    }
    FreeProjectTables();
    fs::copy(Project(), dir.path / "old", fs::copy_options::recursive);
    const std::map<std::string, std::string> old = State(Project());
    ASSERT_TRUE(old.count("blpo.dbf")) << "dbfread read the tables";
    test::tstopafter counter;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(ImportSecond(&counter)) << ::testing::PrintToString(test::DialogTexts(dialogs));
    const Clock::duration whole = Clock::now() - start;
    FreeProjectTables();
    const std::map<std::string, std::string> imported = State(Project());
    ASSERT_NE(old, imported);
    ASSERT_GT(counter.Calls, 10);

    const auto check = [&](bool mustAct) {
        dialogs.asked.clear();
        tafile doc(nullptr);
        EXPECT_TRUE(LoadFromFile(doc, Map(), nullptr, 0, 0, false, false));
        const std::vector<std::string> said = test::DialogTexts(dialogs);
        FreeProjectTables();
        const std::map<std::string, std::string> now = State(Project());
        EXPECT_TRUE(now == old || now == imported)
            << "unlike the old: " << test::Unlike(now, old) << "; unlike the new: " << test::Unlike(now, imported);
        if (mustAct) {
            ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
            EXPECT_EQ(said[0].rfind("Вносът на " + (dir.path / "b" / "LES.zem").string() + " в проекта ", 0), 0u)
                << said[0];
            EXPECT_NE(said[0].find(now == old ? "Проектът е върнат, както беше преди вноса" : "Вносът е довършен"),
                      std::string::npos)
                << said[0];
        } else {
            EXPECT_LE(said.size(), 1u) << ::testing::PrintToString(said);
        }
        // Told once.
        dialogs.asked.clear();
        tafile again(nullptr);
        EXPECT_TRUE(LoadFromFile(again, Map(), nullptr, 0, 0, false, false));
        EXPECT_TRUE(dialogs.asked.empty());
        FreeProjectTables();
    };
    // At the question, as the reading begins, in its middle, while the map is checked, as
    // it is saved.
    for (int32_t step : {0, 1, counter.Calls / 2, counter.Calls - 1, SaveStep}) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        PutOld();
        KilledImport(step);
        check(true);
    }
    // At moments spread over the whole import.
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE("killed after " + std::to_string(k) + "/8 of the import");
        PutOld();
        KilledImport(0x7fffffff, whole * k / 8);
        check(false);
    }
}

} // namespace
} // namespace qm
