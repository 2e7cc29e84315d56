// The swap of a project's files by an import: a child process that begins one, changes the
// files as an import does and is killed, leaves a folder that the next open puts back (or
// finishes) with one message and without a leftover; a swap of this program is undone or
// kept at its end; a record that is not one of ours changes nothing.
#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/replacefile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

class ProjectSwap : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodePages();
        fs::create_directories(project);
        // An earlier import: its tables, map, backup and copy of the file.
        WriteBytes(project / "ABPO.DBF", "old po");
        WriteBytes(project / "ABdv.dbf", "old dv");
        WriteBytes(project / "lesER.DBF", "old errors");
        WriteBytes(project / "les.A", "old map");
        WriteBytes(project / "notes.txt", "the engineer's own");
        old = Files();
    }
    // Every file of the project folder (or another) with its bytes.
    std::map<std::string, std::string> Files() const { return Files(project); }
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = ReadBytes(entry.path());
        return files;
    }
    // What an import does once its swap has begun: rewrites tables in place, makes new ones
    // and a table's temporary, copies the file in and saves the map with its backup (as
    // every save does, through a temporary that clears the ones an earlier save left).
    void Import() const {
        WriteBytes(project / "ABPO.DBF", "new po");
        WriteBytes(project / "ABdv.dbf", "new dv");
        WriteBytes(project / "ABco.dbf", "new co");
        WriteBytes(project / "ABco~tmpAb12Cd.dbf", "half a rebuild");
        WriteBytes(project / "lesER.DBF", "new errors");
        ASSERT_TRUE(WriteFileReplacing((project / "les.zem").string(), "the file").ok());
        ASSERT_TRUE(WriteFileReplacing((project / "les.BAK").string(), "old map").ok());
        ASSERT_TRUE(WriteFileReplacing((project / "les.A").string(), "new map").ok());
    }
    // The files as a finished import leaves them.
    std::map<std::string, std::string> Imported() const {
        auto files = old;
        files["ABPO.DBF"] = "new po";
        files["ABdv.dbf"] = "new dv";
        files["ABco.dbf"] = "new co";
        files["ABco~tmpAb12Cd.dbf"] = "half a rebuild";
        files["lesER.DBF"] = "new errors";
        files["les.zem"] = "the file";
        files["les.BAK"] = "old map";
        files["les.A"] = "new map";
        return files;
    }
    Status Begin(tprojectswap& swap) const {
        return swap.Begin(project.string(), "/in/les.zem", {"les.A", "les.BAK", "lesER.DBF", "les.zem"});
    }
    // A child process begins the swap, imports up to the step and is killed there.
    void KilledChild(int step) const {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* swap = new tprojectswap; // never freed: the process dies with it
            if (!Begin(*swap).ok()) ::_exit(3);
            if (step > 0) Import();
            ::raise(SIGKILL);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    void SetRecordState(const std::string& word) const {
        std::string record = ReadBytes(project / ProjectSwapRecordName);
        const size_t at = record.find("state begun\n");
        ASSERT_NE(at, std::string::npos);
        record.replace(at, 12, "state " + word + "\n");
        WriteBytes(project / ProjectSwapRecordName, record);
    }

    test::TempDir dir;
    fs::path project = dir.path / "data" / "AB_2024";
    std::map<std::string, std::string> old;
};

TEST_F(ProjectSwap, AKilledImportIsPutBackOrFinishedAtTheNextOpen) {
    const struct {
        const char* name;
        int step;          // 0 killed right after the swap began, 1 after the import wrote
        const char* state; // the record's state as the kill left it, or as set here; none: removed
        bool finished;     // the new files stay
        const char* said;
    } cases[] = {
        {"killed before anything changed", 0, "begun", false, "не е завършил. Проектът е върнат, както беше"},
        {"killed in the middle", 1, "begun", false, "не е завършил. Проектът е върнат, както беше"},
        {"killed while the copies were made", 0, "prepared", false, "не е завършил. Проектът е върнат, както беше"},
        {"killed after the import was complete", 1, "done", true, "Вносът е довършен"},
        // The commit removes the record first: the copies a kill leaves then are litter.
        {"killed once the record had gone", 1, nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(project);
        fs::create_directories(project);
        for (const auto& [name, bytes] : old)
            WriteBytes(project / name, bytes);
        KilledChild(c.step);
        ASSERT_TRUE(fs::exists(project / ProjectSwapRecordName));
        if (!c.state) {
            fs::remove(project / ProjectSwapRecordName);
            ASSERT_NE(Files(), Imported()) << "the copies are there";
        } else if (std::string(c.state) != "begun") {
            SetRecordState(c.state);
        }

        const std::string said = Win1251ToUtf8(RecoverProjectSwap(project.string()));
        if (c.said) {
            EXPECT_EQ(said.rfind("Вносът на /in/les.zem в проекта " + project.string(), 0), 0u) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        auto expected = c.finished ? Imported() : old;
        // A table's temporary goes with the other files made since when the import is undone;
        // one left by a finished import is the table's own to remove at its next rebuild.
        if (!c.finished) expected.erase("ABco~tmpAb12Cd.dbf");
        EXPECT_EQ(Files(), expected);
        // Told once: the next open finds nothing.
        EXPECT_EQ(RecoverProjectSwap(project.string()), "");
    }
}

TEST_F(ProjectSwap, TheImportItselfUndoesOrKeepsItsFiles) {
    {
        tprojectswap swap;
        ASSERT_TRUE(Begin(swap).ok());
        Import();
        // The open of a map while this program's own import runs leaves it alone.
        EXPECT_EQ(RecoverProjectSwap(project.string()), "");
        EXPECT_TRUE(swap.Undo().ok());
        EXPECT_FALSE(swap.Active());
    }
    EXPECT_EQ(Files(), old);
    {
        tprojectswap swap;
        ASSERT_TRUE(Begin(swap).ok());
        Import();
    } // an import that leaves without a word is undone
    EXPECT_EQ(Files(), old);
    {
        tprojectswap swap;
        ASSERT_TRUE(Begin(swap).ok());
        Import();
        EXPECT_TRUE(swap.Commit().ok());
    }
    EXPECT_EQ(Files(), Imported());
    EXPECT_EQ(RecoverProjectSwap(project.string()), "");
    // A program killed while it wrote the first record left nothing else: it goes unsaid.
    WriteBytes(project / "import.jrn~tmpAb12Cd", "QUILLMARSH SWAP 1\nstate prep");
    EXPECT_EQ(RecoverProjectSwap(project.string()), "");
    EXPECT_EQ(Files(), Imported());
}

TEST_F(ProjectSwap, ARecordThatIsNotOursChangesNothing) {
    KilledChild(1);
    const std::string record = ReadBytes(project / ProjectSwapRecordName);
    const auto files = Files();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short", record.substr(0, record.size() / 2)},
        {"no end", record.substr(0, record.rfind("end"))},
        {"a file outside the folder", "QUILLMARSH SWAP 1\nstate begun\nsource x\nmade ../les.A\nend\n"},
        {"a copy that is not a temporary of its file",
         "QUILLMARSH SWAP 1\nstate begun\nsource x\nkeep les.A\tnotes.txt\nend\n"},
        {"an unknown state", "QUILLMARSH SWAP 1\nstate maybe\nsource x\nend\n"},
        {"another program's", "something else\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(project / ProjectSwapRecordName, c.text);
        auto expected = files;
        expected[ProjectSwapRecordName] = c.text;
        const std::string said = Win1251ToUtf8(RecoverProjectSwap(project.string()));
        EXPECT_NE(said.find("е повреден: файловете на проекта не са променени"), std::string::npos) << said;
        EXPECT_EQ(Files(), expected);
    }
}

// A disk too full for the copies: the swap does not begin, and neither a copy nor the
// record is left behind.
TEST_F(ProjectSwap, ASwapThatCannotBeginLeavesNothing) {
    WriteBytes(project / "ABPO.DBF", std::string(64 * 1024, 'p'));
    const auto files = Files();
    tprojectswap swap;
    Status begun;
    {
        const test::tfilesizelimit full(16 * 1024);
        begun = Begin(swap);
    }
    EXPECT_FALSE(begun.ok());
    EXPECT_NE(Win1251ToUtf8(begun.message()).find("ABPO.DBF"), std::string::npos) << Win1251ToUtf8(begun.message());
    EXPECT_FALSE(swap.Active());
    EXPECT_EQ(Files(), files);
}

// A disk that fills while the copies are made is named as full, with its folder, in place
// of the reason the copy routine of the library gives ("Input/output error").
TEST_F(ProjectSwap, AFullDiskIsNamedWithItsFolder) {
    const fs::path small = dir.path / "small";
    const std::optional<std::string> said = test::OnSmallDisk(small, 256, [&] {
        WriteBytes(small / "ABPO.DBF", std::string(160 * 1024, 'p'));
        WriteBytes(small / "ABdv.dbf", "old dv");
        tprojectswap swap;
        const Status begun = swap.Begin(small.string(), "/in/les.zem", {"les.A"});
        std::string files;
        for (const auto& [name, bytes] : Files(small))
            files += " " + name;
        return (begun.ok() ? "begun" : Win1251ToUtf8(begun.message())) + "\nfiles" + files;
    });
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    EXPECT_EQ(*said, "дискът с папката " + small.string() +
                         " е пълен: не може да се запише копие на файла ABPO.DBF. Освободете място на диска и "
                         "опитайте отново.\nfiles ABPO.DBF ABdv.dbf");
}

// A swap over only the tables it is given (the reading of a cadastre into a project's
// folder): the folder's other tables stay as they are now when it is undone, in the
// program or at the next open after a kill, and the named ones it made go whatever the case
// of their letters.
TEST_F(ProjectSwap, AListedSwapLooksAfterItsOwnTablesOnly) {
    WriteBytes(project / "12345KE.DBF", "old parcels");
    const auto before = Files();
    const auto read = [&] {
        auto* swap = new tprojectswap; // freed by the caller, or dies with a killed child
        tswapplan plan;
        plan.Source = "/in/terr.cad";
        plan.Files = {"12345KE.DBF", "12345SO.DBF", "terr.a", "terr.txt"};
        plan.AllTables = false;
        plan.Territories = {"12345"};
        if (!swap->Begin(project.string(), plan).ok()) return swap;
        WriteBytes(project / "12345KE.DBF", "new parcels");
        WriteBytes(project / "12345so.dbf", "new persons"); // made, spelt otherwise
        WriteBytes(project / "12345so~tmpAb12Cd.dbf", "half a rebuild");
        WriteBytes(project / "terr.a", "new map");
        WriteBytes(project / "ABPO.DBF", "the forest tables are the engineer's");
        return swap;
    };
    auto expected = before;
    expected["ABPO.DBF"] = "the forest tables are the engineer's";
    {
        std::unique_ptr<tprojectswap> swap(read());
        ASSERT_TRUE(swap->Active());
        const std::string record = ReadBytes(project / ProjectSwapRecordName);
        EXPECT_NE(record.find("tables listed\ncadastre 12345\n"), std::string::npos) << record;
        ASSERT_TRUE(swap->Undo().ok());
    }
    EXPECT_EQ(Files(), expected);

    for (const auto& [name, bytes] : before)
        WriteBytes(project / name, bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (read()->Active()) ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string said = Win1251ToUtf8(RecoverProjectSwap(project.string()));
    EXPECT_EQ(said, "Четенето на кадастъра от /in/terr.cad в папката " + project.string() +
                        " (землище 12345) не е завършило. Таблиците на землището и картата са върнати, както бяха "
                        "преди четенето, а файловете, оставени от четенето, са изтрити.");
    EXPECT_EQ(Files(), expected);
}

} // namespace
} // namespace qm
