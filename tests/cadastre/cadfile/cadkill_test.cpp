// A reading of a cadastral exchange file that the program does not live to finish: a child
// process replaces a land territory that holds data (from the file opened by its extension,
// and as the map window's command does it, with the copy of the file and the save of the
// map after the reading) and is killed (SIGKILL) at several points of the reading and at
// spread moments. The next open of the cadastral map then finds the territory whole, its
// tables and map either as they were before or as the reading left them, says so once
// when it had to act, and leaves none of the reading's files behind. The tables are
// compared with python's dbfread.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "cadastre/cadfile/cadbefore.h"
#include "core/feedback.h"
#include "db/projects/projectswap.h"
#include "tests/support/killedchild.h"
#include "tests/support/stopafter.h"

#include <chrono>
#include <csignal>
#include <map>
#include <sys/wait.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A territory of rows x cols parcels of 20 x 20 m, each with its parcel, person and right
// rows; the second file's rows differ from the first's in every table.
std::string GridCad(int rows, int cols, bool second) {
    std::string out = "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nREFERENCE 4700000.00 8500000.00\r\n"
                      "END_HEADER\r\nLAYER CADASTER\r\n";
    char line[256];
    const auto h = [&](int r, int c) { return 1 + r * cols + c; };
    const auto v = [&](int r, int c) { return 1 + (rows + 1) * cols + r * (cols + 1) + c; };
    const auto side = [&](int number, double x1, double y1, double x2, double y2) {
        std::snprintf(line, sizeof line, "L 146 %d 0 0 0\r\n1 %.2f %.2f;2 %.2f %.2f\r\n", number, y1, x1, y2, x2);
        out += line;
    };
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            side(h(r, c), c * 20.0, r * 20.0, (c + 1) * 20.0, r * 20.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c <= cols; ++c)
            side(v(r, c), c * 20.0, r * 20.0, c * 20.0, (r + 1) * 20.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int p = r * cols + c + 1;
            std::snprintf(line, sizeof line, "C 1 1.%d %.2f %.2f 1\r\n%d %d %d %d\r\n", p, r * 20.0 + 10, c * 20.0 + 10,
                          h(r, c), v(r, c + 1), h(r + 1, c), v(r, c));
            out += line;
        }
    out += "END_LAYER\r\nTABLE POZEMLIMOTI\r\nF IDENT C 20 0\r\nF VIDT S 1 0\r\nF NTP S 4 0\r\nF PARTIDA C 20 0\r\n";
    for (int p = 1; p <= rows * cols; ++p) {
        std::snprintf(line, sizeof line, "D \"1.%d\",2,1000,\"%s%d\"\r\n", p, second ? "Q" : "P", p);
        out += line;
    }
    out += "END_TABLE\r\nTABLE PERSONS\r\nF PERSON C 13 0\r\nF NAME C 45 0\r\n";
    for (int p = 1; p <= rows * cols; ++p) {
        std::snprintf(line, sizeof line, "D \"%010d\",\"%s %d\"\r\n", p, second ? "Second" : "First", p);
        out += line;
    }
    out += "END_TABLE\r\nTABLE PRAVA\r\nF IDENT C 20 0\r\nF DOCCOD L 10 0\r\nF PERSON C 13 0\r\nF PLDOC N 11 3\r\n";
    for (int p = 1; p <= rows * cols; ++p) {
        std::snprintf(line, sizeof line, "D \"1.%d\",0,\"%010d\",%d.000\r\n", p, p, second ? 500 : 400);
        out += line;
    }
    return out + "END_TABLE\r\n";
}

using tprompts = tdyingprompts<ScriptedCadPrompts>;

// Where a child dies besides its progress calls.
enum class tdeath { None, Question, BeforeSave, AfterSave };

class CadFileKilled : public CadFileTest {
protected:
    void SetUp() override {
        CadFileTest::SetUp();
        fs::create_directories(land);
        fs::create_directories(dir.path / "in");
        std::ofstream(dir.path / "in" / "first.cad", std::ios::binary) << GridCad(12, 20, false);
        std::ofstream(dir.path / "in" / "second.cad", std::ios::binary) << GridCad(15, 20, true);
    }

    // The folder: tables by their rows as dbfread reads them, other files by bytes (but for
    // the map's settings, which the map's document writes when it goes, and the file opened
    // by its extension, which is the user's own).
    std::map<std::string, std::string> State(bool command) const {
        std::map<std::string, std::string> state = TableDigests(land);
        for (const auto& entry : fs::directory_iterator(land)) {
            std::string ext = entry.path().extension().string();
            for (char& c : ext)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const std::string file = entry.path().filename().string();
            if (ext != ".dbf" && ext != ".ini" && (command || file != "terr.cad"))
                state[file] = ReadWhole(entry.path());
        }
        return state;
    }
    // Files a reading or its record left behind.
    std::vector<std::string> Leftovers() const { return SwapLeftovers(land); }

    // Reads the file into the territory as the way of the case does: opened by its extension
    // in the land folder, or read by the map window's command from the "in" folder with the
    // map saved after it. True when the reading and the save ended well.
    bool Read(bool command, const std::string& file, tfeedback* progress, tdeath death = tdeath::None) {
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        DialogsScope scope(dialogs);
        bool ok = false;
        if (!command) {
            fs::copy_file(dir.path / "in" / file, land / "terr.cad", fs::copy_options::overwrite_existing);
            ok = doc.OpenByExt((land / "terr.cad").string(), progress, 1).ok();
        } else {
            fs::copy_file(dir.path / "in" / file, dir.path / "in" / "terr.cad", fs::copy_options::overwrite_existing);
            tcadtablesbefore before;
            ok = ImportCadCadastre(doc, (dir.path / "in" / "terr.cad").string(), (land / "terr.a").string(), progress,
                                   &before);
            if (ok && death == tdeath::BeforeSave) ::raise(SIGKILL);
            ok = ok && SaveCadMap(doc, (land / "terr.a").string()).Ok;
            if (ok && death == tdeath::AfterSave) ::raise(SIGKILL);
            ok = ok && before.Keep(&doc).ok();
        }
        CloseTables(doc);
        return ok;
    }
    // The second file over the first, in this process.
    bool Replace(bool command, tfeedback* progress) {
        tprompts answers(false);
        CadPrompts() = &answers;
        dialogs.answers = {mrYes};
        const bool ok = Read(command, "second.cad", progress);
        CadPrompts() = &prompts;
        return ok;
    }
    // A child process reads the second file over the first and dies at the step (tkillat)
    // or where death says, or is killed by this process after the delay.
    void KilledReading(bool command, int32_t step, const std::string& caption, tdeath death,
                       Clock::duration delay = {}) {
        const int status = KilledChild(
            [&] {
                tkillat killer(step, caption);
                tprompts answers(death == tdeath::Question);
                CadPrompts() = &answers;
                dialogs.answers = {mrYes};
                return Read(command, "second.cad", &killer, death);
            },
            delay);
        ASSERT_NE(status, -1);
        if (delay == Clock::duration{}) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "the reading ran to its end";
        }
    }
    // The territory as the first reading left it, back in place.
    void PutOld() {
        fs::remove_all(land);
        fs::copy(dir.path / "old", land, fs::copy_options::recursive);
    }

    fs::path land = dir.path / "land";
};

TEST_F(CadFileKilled, TheNextOpenFindsTheOldTerritoryOrTheNewOneAndNothingLeftOver) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "the map window's command" : "opened by its extension");
        fs::remove_all(land);
        fs::remove_all(dir.path / "old");
        fs::create_directories(land);
        ASSERT_TRUE(Read(command, "first.cad", nullptr)) << ::testing::PrintToString(DialogTexts(dialogs));
        fs::copy(land, dir.path / "old", fs::copy_options::recursive);
        const std::map<std::string, std::string> old = State(command);
        ASSERT_TRUE(old.count("12345ke.dbf") && old.count("terr.a")) << ::testing::PrintToString(old);
        // The whole reading in this process: its progress calls, its time and what it leaves.
        tstopafter counter;
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(Replace(command, &counter)) << ::testing::PrintToString(DialogTexts(dialogs));
        const Clock::duration whole = Clock::now() - start;
        const std::map<std::string, std::string> imported = State(command);
        ASSERT_NE(old.at("12345ke.dbf"), imported.at("12345ke.dbf"));
        ASSERT_NE(old.at("terr.a"), imported.at("terr.a"));
        ASSERT_GT(counter.Calls, 1000);
        const std::string source = (dir.path / "in" / "terr.cad").string();
        const std::string read = command ? source : (land / "terr.cad").string();

        // The next open: the map attached to a forest map (which reads it whole first), or,
        // with drawn, read on its first drawing, which shows no dialog and gives what it
        // found with the map's warnings.
        const auto check = [&](bool mustAct, bool drawn = false) {
            dialogs.asked.clear();
            std::vector<std::string> said;
            if (drawn) {
                tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
                const Result<tcadfilereport> loaded = Open(doc, (land / "terr.a").string());
                CloseTables(doc);
                EXPECT_EQ(DialogTexts(dialogs), std::vector<std::string>{});
                ASSERT_TRUE(loaded.ok());
                for (const std::string& warning : loaded.value().Warnings)
                    if (Win1251ToUtf8(warning).rfind("Четенето на кадастъра", 0) == 0)
                        said.push_back(Win1251ToUtf8(warning));
            } else {
                DialogsScope scope(dialogs);
                EXPECT_TRUE(CheckCadMap((land / "terr.a").string()).Ok);
                said = DialogTexts(dialogs);
            }
            const std::map<std::string, std::string> now = State(command);
            // The tables and the map go together: both old or both new.
            EXPECT_TRUE(now == old || now == imported)
                << "unlike the old: " << Unlike(now, old) << "; unlike the new: " << Unlike(now, imported);
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
            if (mustAct) {
                ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
                EXPECT_EQ(said[0].rfind("Четенето на кадастъра от " + read + " в папката " + land.string() +
                                            " (землище 12345)",
                                        0),
                          0u)
                    << said[0];
                EXPECT_NE(said[0].find(now == old ? "Таблиците на землището и картата са върнати, както бяха"
                                                  : "Четенето е довършено"),
                          std::string::npos)
                    << said[0];
            } else {
                EXPECT_LE(said.size(), 1u) << ::testing::PrintToString(said);
            }
            // Told once.
            dialogs.asked.clear();
            {
                DialogsScope scope(dialogs);
                EXPECT_TRUE(CheckCadMap((land / "terr.a").string()).Ok);
            }
            EXPECT_EQ(DialogTexts(dialogs), std::vector<std::string>{});
        };
        const int32_t n = counter.Calls;
        const struct {
            const char* name;
            int32_t step;
            const char* caption;
            tdeath death;
        } points[] = {
            {"at the question of the old data", 0, "", tdeath::Question},
            {"as the header is read", 2, "", tdeath::None},
            {"right after the old rows were emptied", 4, "", tdeath::None},
            {"among the lines", n / 5, "", tdeath::None},
            {"among the parcel rows", n * 3 / 5, "", tdeath::None},
            {"among the rights", n - 2, "", tdeath::None},
            {"in the passes after the end of the file", 0, "Улици...", tdeath::None},
            {"as the map is saved", 0, command ? "" : "пазване...", command ? tdeath::BeforeSave : tdeath::None},
            {"after the map was saved", 0, "", command ? tdeath::AfterSave : tdeath::None},
        };
        for (const auto& point : points) {
            if (point.step == 0 && point.caption[0] == 0 && point.death == tdeath::None) continue;
            SCOPED_TRACE(std::string("killed ") + point.name);
            PutOld();
            KilledReading(command, point.step, point.caption, point.death);
            check(true, point.step == 4);
        }
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE("killed after " + std::to_string(k) + "/5 of the reading");
            PutOld();
            KilledReading(command, 0, "", tdeath::None, whole * k / 5);
            check(false);
        }
    }
}

// Copies of tables that a program keeping its copies only in memory left when it was
// killed are named at the next open, and removed once the user agrees.
TEST_F(CadFileKilled, CopiesWithoutARecordAreNamedUntilTheUserRemovesThem) {
    ASSERT_TRUE(Read(false, "first.cad", nullptr));
    const std::string table = ReadWhole(land / "12345KE.DBF");
    for (const char* name : {"12345KE.DBF~tmpAb12Cd", "12345so.DBF~tmpZx98Yw"})
        std::ofstream(land / name, std::ios::binary) << table;
    std::ofstream(land / "notes.txt~tmpAb12Cd") << "not a table's";
    const auto open = [&](int32_t answer) {
        dialogs.asked.clear();
        dialogs.answers = {answer};
        DialogsScope scope(dialogs);
        EXPECT_TRUE(CheckCadMap((land / "terr.a").string()).Ok);
        return DialogTexts(dialogs);
    };
    for (const int32_t answer : {mrNo, mrYes}) {
        const std::vector<std::string> said = open(answer);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind("В папката " + land.string() + " има копия на таблици", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(": 12345KE.DBF~tmpAb12Cd, 12345so.DBF~tmpZx98Yw. "), std::string::npos) << said[0];
        EXPECT_EQ(fs::exists(land / "12345KE.DBF~tmpAb12Cd"), answer == mrNo);
    }
    EXPECT_EQ(open(mrYes), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(land / "notes.txt~tmpAb12Cd"));
}

} // namespace
} // namespace qm::test
