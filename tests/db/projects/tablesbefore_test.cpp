// The tables of one command kept on the disk until its last write: a command that ends
// keeps nothing; one that fails puts the tables (and a production index its first write
// took away) back, and the table handles of this process read them again; one the program
// did not live to finish is put back by the next open, which names it once; a command
// inside another takes part in its record; a table no record kept is refused.
#include "db/projects/tablesbefore.h"

#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/killedchild.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

class TablesBefore : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodePages();
        using F = DbfFieldDef;
        for (const char* table : {"ABO.DBF", "ABpo.dbf", "ABdv.dbf"})
            test::MakeDbf(dir.path / table, {F{"OTDEL", 'C', 5}, F{"XA", 'N', 7, 1}},
                          {{W1251("    1"), 1.5}, {W1251("    2"), 2.5}, {W1251("    3"), 3.5}});
        // The sub-compartment table has a production index, which its first write removes.
        {
            Result<std::shared_ptr<DbfFile>> po = DbfFile::Open(dir.path / "ABpo.dbf");
            ASSERT_TRUE(po.ok());
            ASSERT_TRUE(po.value()->SetHeaderByte(28, 1).ok());
        }
        test::WriteBytes(dir.path / "ABPO.MDX", "the index");
        before = Files();
    }
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path))
            files[entry.path().filename().string()] = ReadBytes(entry.path());
        return files;
    }
    // A command's writes: every row of the tables gets another area.
    static Status Write(const fs::path& folder, std::initializer_list<const char*> tables) {
        for (const char* table : tables) {
            DbfTable t;
            if (Status st = t.Open(folder / table); !st.ok()) return st;
            for (t.First(); !t.Eof(); t.Next()) {
                Status st = t.Edit();
                if (st.ok()) st = t.SetValue(t.FieldIndex("XA"), 9.9);
                if (st.ok()) st = t.Post();
                if (!st.ok()) return st;
            }
        }
        return {};
    }
    std::string Folder() const { return dir.path.string(); }

    test::TempDir dir;
    std::map<std::string, std::string> before;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
};

TEST_F(TablesBefore, ACommandThatEndsOrFailsLeavesNoRecordAndAFailurePutsTheTablesBack) {
    const struct {
        const char* what;
        bool fails;
    } cases[] = {{"ends", false}, {"fails after its writes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A handle of the program holds the table across the command, as a form does.
        DbfTable held;
        ASSERT_TRUE(held.Open(dir.path / "ABpo.dbf").ok());
        const Status st = WriteKeepingTables(Folder(), W1251("Изравняване на площите"), {"ABo.dbf", "ABPO.DBF"}, [&] {
            const Status written = Write(dir.path, {"ABO.DBF", "ABpo.dbf"});
            if (!written.ok() || !c.fails) return written;
            // The record is on the disk while the command writes, and so are the copies.
            EXPECT_TRUE(fs::exists(dir.path / ProjectSwapRecordName));
            EXPECT_FALSE(fs::exists(dir.path / "ABPO.MDX")) << "the first write took the index away";
            return Status(1, W1251("Грешка при запис"));
        });
        const std::map<std::string, std::string> now = Files();
        if (c.fails) {
            ASSERT_FALSE(st.ok());
            EXPECT_EQ(Win1251ToUtf8(st.message()),
                      "Грешка при запис\nТаблиците са оставени, както бяха преди командата.");
            EXPECT_TRUE(now == before) << ::testing::PrintToString(test::Unlike(now, before));
            // The handle reads the rows that are back.
            ASSERT_TRUE(held.Refresh().ok());
            held.First();
            EXPECT_EQ(held.GetNumber(held.FieldIndex("XA")).value, 1.5);
        } else {
            ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
            EXPECT_EQ(now.count(ProjectSwapRecordName), 0u);
            EXPECT_EQ(now.size(), before.size() - 1) << "the index is gone, nothing was added";
            EXPECT_NE(now.at("ABO.DBF"), before.at("ABO.DBF"));
            EXPECT_EQ(now.at("ABdv.dbf"), before.at("ABdv.dbf"));
            // The next open has nothing to say.
            EXPECT_EQ(RecoverProjectSwap(Folder()), "");
            for (const auto& [name, bytes] : before)
                test::WriteBytes(dir.path / name, bytes);
        }
    }
}

// The program killed after the command's first writes: the next open puts back the tables
// and the index, names the command and its tables, and says nothing at the open after.
TEST_F(TablesBefore, TheNextOpenPutsBackAKilledCommandAndNamesItOnce) {
    const int status = test::KilledChild([&] {
        auto* kept = new ttablesbefore; // dies with the child
        if (!kept->Begin(Folder(), W1251("Групова редакция на параметри за отдел"), {"ABo.dbf", "ABpo.dbf"}).ok())
            return false;
        (void)Write(dir.path, {"ABO.DBF", "ABpo.dbf"});
        ::raise(SIGKILL);
        return true;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(Files(), before);
    RecoverProjectFolder(Folder());
    const std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0], "Командата \"Групова редакция на параметри за отдел\" в проекта " + Folder() +
                           " не е завършила: програмата е била спряна, преди да запише всичко. Таблиците ABO.DBF, "
                           "ABpo.dbf са върнати, както бяха преди командата.");
    EXPECT_TRUE(Files() == before) << test::Unlike(Files(), before);
    dialogs.asked.clear();
    RecoverProjectFolder(Folder());
    EXPECT_TRUE(dialogs.asked.empty());
}

// Inside another command on the folder a command takes part in its record; a table the outer
// one did not keep refuses the inner one before it writes; a record left from before
// refuses a new command.
TEST_F(TablesBefore, ACommandInsideAnotherTakesPartInItsRecordOrIsRefused) {
    ttablesbefore outer;
    ASSERT_TRUE(
        outer.Begin(Folder(), W1251("Изтриване на всички резултати от търсенето"), {"ABpo.dbf", "ABdv.dbf"}).ok());
    const std::string record = ReadBytes(dir.path / ProjectSwapRecordName);
    const size_t files = Files().size();
    const Status inside = WriteKeepingTables(Folder(), W1251("Изтриване на отдел 1"), {"ABPO.DBF"}, [&] {
        // No copy of its own, the record unchanged.
        EXPECT_EQ(Files().size(), files);
        EXPECT_EQ(ReadBytes(dir.path / ProjectSwapRecordName), record);
        return Write(dir.path, {"ABpo.dbf"});
    });
    EXPECT_TRUE(inside.ok());
    bool wrote = false;
    const Status refused = WriteKeepingTables(Folder(), W1251("Изтриване на отдел 2"), {"ABpo.dbf", "ABO.DBF"}, [&] {
        wrote = true;
        return Status();
    });
    EXPECT_FALSE(wrote);
    EXPECT_EQ(Win1251ToUtf8(refused.message()), "Командата \"Изтриване на отдел 2\" не може да започне: таблицата "
                                                "ABO.DBF не е запазена. Таблиците не са променени.");
    ASSERT_TRUE(outer.PutBack().ok());
    EXPECT_TRUE(Files() == before) << test::Unlike(Files(), before);

    // A record the open could not act on yet.
    test::WriteBytes(dir.path / ProjectSwapRecordName, "QUILLMARSH SWAP 1\nstate begun\n");
    const Status left = WriteKeepingTables(Folder(), W1251("Изтриване на отдел 2"), {"ABO.DBF"}, [&] {
        wrote = true;
        return Status();
    });
    EXPECT_FALSE(wrote);
    EXPECT_EQ(Win1251ToUtf8(left.message())
                  .rfind("Командата \"Изтриване на отдел 2\" не може да започне: в папката е "
                         "останал записът за незавършена промяна ",
                         0),
              0u)
        << Win1251ToUtf8(left.message());
}

} // namespace
} // namespace qm
