// The tables of one command kept on the disk until its last write: a command that ends
// keeps nothing; one that fails puts the tables (and a production index its first write
// took away) back, and the table handles of this process read them again; so does one that
// an exception unwinds, and whoever catches it is told; one the program did not live to
// finish is put back by the next open, which names it once; keeping needs no room on the
// disk, and tables that cannot be kept stand until they are kept or put back; a command
// inside another takes part in its record; a table no record kept is refused.
#include "db/projects/tablesbefore.h"

#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/immutable.h"
#include "tests/support/killedchild.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <stdexcept>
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
    // Every file of the folder (or another) with its bytes.
    std::map<std::string, std::string> Files() const { return Files(dir.path); }
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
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

// A command that neither keeps nor puts back its tables has them put back: an exception
// after its first write unwinds it (on its own, or inside another command, which then goes
// back whole), or it returns before its end. Whoever catches the exception is told once
// what stands; a command that merely returned tells nothing.
TEST_F(TablesBefore, ACommandThatDoesNotFinishIsPutBack) {
    const std::string command = W1251("Изравняване на площите");
    const std::vector<std::string> tables = {"ABO.DBF", "ABpo.dbf"};
    const struct {
        const char* what;
        std::function<void()> run;
        bool thrown;
    } cases[] = {
        {"an exception after one write",
         [&] {
             (void)WriteKeepingTables(Folder(), command, tables, [&]() -> Status {
                 EXPECT_TRUE(Write(dir.path, {"ABO.DBF"}).ok());
                 throw std::runtime_error("a field of no table");
             });
         },
         true},
        {"an exception inside another command",
         [&] {
             ttablesbefore outer;
             ASSERT_TRUE(outer.Begin(Folder(), command, tables).ok());
             ASSERT_TRUE(Write(dir.path, {"ABO.DBF"}).ok());
             (void)WriteKeepingTables(Folder(), W1251("Изтриване на отдел 1"), {"ABpo.dbf"}, [&]() -> Status {
                 EXPECT_TRUE(Write(dir.path, {"ABpo.dbf"}).ok());
                 throw std::runtime_error("a field of no table");
             });
         },
         true},
        {"a return before the end",
         [&] {
             ttablesbefore kept;
             ASSERT_TRUE(kept.Begin(Folder(), command, tables).ok());
             ASSERT_TRUE(Write(dir.path, {"ABO.DBF", "ABpo.dbf"}).ok());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string caught;
        try {
            c.run();
        } catch (const std::exception& e) {
            caught = Win1251ToUtf8(WithTablesUnwound(e.what()));
        }
        EXPECT_TRUE(Files() == before) << test::Unlike(Files(), before);
        EXPECT_EQ(caught, c.thrown ? "a field of no table\nКомандата \"Изравняване на площите\" не е завършила: "
                                     "таблиците са оставени, както бяха преди нея."
                                   : "");
        EXPECT_EQ(WithTablesUnwound("x"), "x") << "told once";
    }
}

// Keeping takes no room on the disk: a command whose writes filled it keeps them, and
// leaves neither its record nor a copy (python's dbfread reads the areas back).
TEST_F(TablesBefore, ACommandThatFilledTheDiskKeepsItsTables) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const fs::path small = dir.path / "small";
    const std::optional<std::string> said = test::OnSmallDisk(small, 512, [&]() -> std::string {
        for (const auto& [name, bytes] : before)
            test::WriteBytes(small / name, bytes);
        std::error_code ec;
        bool full = false;
        const Status st =
            WriteKeepingTables(small.string(), W1251("Изравняване на площите"), {"ABO.DBF", "ABpo.dbf"}, [&] {
                const Status written = Write(small, {"ABO.DBF", "ABpo.dbf"});
                test::FillDisk(small);
                full = fs::space(small, ec).available < 4096;
                return written;
            });
        std::string files;
        for (const auto& [name, bytes] : Files(small))
            if (name != "filler") files += " " + name;
        return (st.ok() ? std::string("kept") : Win1251ToUtf8(st.message())) +
               (full ? " on a full disk\n" : " with room left\n") + "files" + files + "\n" +
               test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for t in sys.argv[1:]: print([r['XA'] for r in dbfread.DBF(t)])\" '" +
                                (small / "ABO.DBF").string() + "' '" + (small / "ABpo.dbf").string() + "'");
    });
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    EXPECT_EQ(*said, "kept on a full disk\nfiles ABO.DBF ABdv.dbf ABpo.dbf\n[9.9, 9.9, 9.9]\n[9.9, 9.9, 9.9]\n");
}

// Tables that cannot be kept (the record cannot be removed) stand as the command wrote
// them, its record with them, until they are kept again or put back.
TEST_F(TablesBefore, TablesThatCannotBeKeptStandUntilKeptOrPutBack) {
    for (const bool again : {true, false}) {
        SCOPED_TRACE(again ? "kept again" : "put back");
        ttablesbefore kept;
        ASSERT_TRUE(kept.Begin(Folder(), W1251("Изравняване на площите"), {"ABO.DBF", "ABpo.dbf"}).ok());
        ASSERT_TRUE(Write(dir.path, {"ABO.DBF", "ABpo.dbf"}).ok());
        const std::map<std::string, std::string> written = Files();
        {
            test::tfrozenfile record(dir.path / ProjectSwapRecordName);
            if (!record.Set()) GTEST_SKIP() << "no immutable files here";
            const Status st = kept.Keep();
            ASSERT_FALSE(st.ok());
            EXPECT_EQ(
                Win1251ToUtf8(st.message())
                    .rfind("Не може да се изтрие записът " + (dir.path / ProjectSwapRecordName).string() + ": ", 0),
                0u)
                << Win1251ToUtf8(st.message());
            EXPECT_TRUE(kept.Active());
            EXPECT_TRUE(Files() == written) << test::Unlike(Files(), written);
        }
        if (again) {
            ASSERT_TRUE(kept.Keep().ok());
            std::map<std::string, std::string> expected = written;
            for (auto it = expected.begin(); it != expected.end();)
                it = it->first == ProjectSwapRecordName || it->first.ends_with(".old") ? expected.erase(it)
                                                                                       : std::next(it);
            EXPECT_TRUE(Files() == expected) << test::Unlike(Files(), expected);
            for (const auto& [name, bytes] : before)
                test::WriteBytes(dir.path / name, bytes);
        } else {
            ASSERT_TRUE(kept.PutBack().ok());
            EXPECT_TRUE(Files() == before) << test::Unlike(Files(), before);
        }
        EXPECT_FALSE(kept.Active());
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
