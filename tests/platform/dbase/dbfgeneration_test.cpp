// Write generations of table files: every kind of write moves a file's generation, reading
// never does (nor closing and opening an unchanged file again); another program's write and
// a copy put in the file's place move it once this process looks; a name answers without
// regard to case and at one address for the life of the process.
#include "platform/dbase/dbfgeneration.h"

#include "tests/support/dbf_test_support.h"
#include "tests/support/peerprocess.h"
#include "tests/support/unprivileged.h"

#include <functional>
#include <string>

namespace qm::test {
namespace {

const std::string kPeer = QM_DBF_PEER;

class DbfGenerations : public ::testing::Test {
protected:
    void SetUp() override {
        table = dir.path / "GEN.DBF";
        MakeDbf(table, {{"ID", 'C', 8, 0}, {"N", 'N', 10, 0}}, {{std::string("a"), 1.0}, {std::string("b"), 2.0}});
    }
    uint64_t Now() const { return DbfGeneration(table); }
    // Whether the step moved the generation.
    bool Moves(const std::function<void()>& step) {
        const uint64_t before = Now();
        step();
        return Now() != before;
    }
    TempDir dir;
    std::filesystem::path table;
};

TEST_F(DbfGenerations, EveryWriteMovesItAndNoReadingDoes) {
    DbfTable t;
    ASSERT_TRUE(t.Open(table).ok());
    const struct {
        const char* what;
        std::function<void()> step;
        bool moves;
    } steps[] = {
        {"reading every row",
         [&] {
             for (t.First(); !t.Eof(); t.Next())
                 (void)t.GetString(0);
         },
         false},
        {"a key search", [&] { (void)t.Locate({0}, {std::string("b")}); }, false},
        {"an update",
         [&] {
             t.First();
             ASSERT_TRUE(t.Edit().ok());
             ASSERT_TRUE(t.SetValue(1, 5.0).ok());
             ASSERT_TRUE(t.Post().ok());
         },
         true},
        {"an append",
         [&] {
             ASSERT_TRUE(t.Append().ok());
             ASSERT_TRUE(t.Post().ok());
         },
         true},
        {"a delete",
         [&] {
             t.Last();
             ASSERT_TRUE(t.Delete().ok());
         },
         true},
        {"a header byte", [&] { ASSERT_TRUE(DbfSetHeaderByte(table, 29, 0x57).ok()); }, true},
        {"emptying", [&] { ASSERT_TRUE(DbfEmptyTable(table).ok()); }, true},
        {"closing and opening again",
         [&] {
             t.Close();
             ASSERT_TRUE(t.Open(table).ok());
             t.First();
         },
         false},
        {"a header byte of a closed table",
         [&] {
             t.Close();
             ASSERT_TRUE(DbfSetHeaderByte(table, 29, kDbfBulgarianDriver).ok());
         },
         true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(Moves(s.step), s.moves) << s.what;
}

TEST_F(DbfGenerations, ANameAnswersWithoutRegardToCaseAtOneAddress) {
    const uint64_t& upper = DbfGeneration(table);
    const uint64_t& lower = DbfGeneration(dir.path / "gen.dbf");
    EXPECT_EQ(&upper, &lower);
    EXPECT_EQ(&upper, &DbfGeneration(dir.path / "sub" / ".." / "Gen.Dbf"));
    // Generations come from one count: another file never shares one.
    MakeDbf(dir.path / "OTHER.DBF", {{"ID", 'C', 8, 0}}, {});
    EXPECT_NE(DbfGeneration(dir.path / "OTHER.DBF"), upper);
}

TEST_F(DbfGenerations, WholeTableOperationsMoveIt) {
    const std::filesystem::path moved = dir.path / "MOVED.DBF";
    const uint64_t movedBefore = DbfGeneration(moved);
    EXPECT_TRUE(Moves([&] { ASSERT_TRUE(DbfRenameTable(table, moved).ok()); }));
    EXPECT_NE(DbfGeneration(moved), movedBefore);
    EXPECT_TRUE(Moves([&] { ASSERT_TRUE(DbfRenameTable(moved, table).ok()); }));
    EXPECT_TRUE(Moves([&] { ASSERT_TRUE(DbfDeleteTable(table).ok()); }));
    EXPECT_TRUE(Moves([&] { MakeDbf(table, {{"ID", 'C', 8, 0}}, {}); }));
}

TEST_F(DbfGenerations, AnotherProgramsWriteMovesItOnceLookedAt) {
    // Held open by this process, and closed: either way one look finds the change.
    for (const bool held : {true, false}) {
        DbfTable t;
        if (held) {
            ASSERT_TRUE(t.Open(table).ok());
        }
        {
            tpeerprocess peer({kPeer, "append", table.string(), "1"});
            EXPECT_EQ(peer.ReadLine(), "1");
            EXPECT_EQ(peer.Wait(), 0);
        }
        const uint64_t before = Now();
        DbfLookAtDisk(table);
        EXPECT_NE(Now(), before) << (held ? "held" : "closed");
        EXPECT_FALSE(Moves([&] { DbfLookAtDisk(table); })) << "nothing new";
        if (held) {
            EXPECT_EQ(t.LiveCount(), 3u) << "the rows were read again";
        }
    }
    // A copy put in the table's place (a backup restored) while nothing holds it.
    const std::filesystem::path copy = dir.path / "COPY.BIN";
    MakeDbf(dir.path / "SRC.DBF", {{"ID", 'C', 8, 0}}, {{std::string("x")}});
    std::filesystem::copy_file(dir.path / "SRC.DBF", copy);
    std::filesystem::rename(copy, table);
    EXPECT_TRUE(Moves([&] { DbfLookAtDisk(table); }));
}

// A table looked for before it was there, by its name in another case (as the program asks
// for "ngs"): a file another program puts in its place moves the generation at the next
// look, once; one that goes away again changes nothing.
TEST_F(DbfGenerations, AFilePutWhereNoneWasMovesItOnceLookedAt) {
    table = dir.path / "LATER.DBF";
    const std::filesystem::path asked = dir.path / "later.dbf";
    EXPECT_FALSE(Moves([&] { DbfLookAtDisk(asked); })) << "no file, nothing new";
    EXPECT_FALSE(Moves([&] { DbfLookAtDisk(asked); }));
    MakeDbf(dir.path / "SRC.DBF", {{"ID", 'C', 8, 0}}, {{std::string("x")}});
    std::filesystem::copy_file(dir.path / "SRC.DBF", dir.path / "COPY.BIN");
    std::filesystem::rename(dir.path / "COPY.BIN", table);
    EXPECT_TRUE(Moves([&] { DbfLookAtDisk(asked); }));
    EXPECT_FALSE(Moves([&] { DbfLookAtDisk(asked); })) << "nothing new";
    // Another program writes it: found through the name in the other case too.
    std::filesystem::copy_file(dir.path / "GEN.DBF", dir.path / "COPY.BIN");
    std::filesystem::rename(dir.path / "COPY.BIN", table);
    EXPECT_TRUE(Moves([&] { DbfLookAtDisk(asked); }));
    std::filesystem::remove(table);
    EXPECT_FALSE(Moves([&] { DbfLookAtDisk(asked); })) << "gone: what was read stays";
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// Another program puts a new file in the table's place (a new file renamed over the old)
// while a handle holds the table: whoever looks first (a second handle opening the table, or
// a look at the disk before a drawing), every handle on the path reads the new rows from one
// image, and the generation moves once, at that first look.
TEST_F(DbfGenerations, AFileRenamedOverIsOneNewImageForEveryHandle) {
    const struct {
        const char* first;
        std::function<void(DbfTable& second)> look;
    } cases[] = {
        {"a second handle opens", [&](DbfTable& second) { ASSERT_TRUE(second.Open(table).ok()); }},
        {"a look at the disk", [&](DbfTable&) { DbfLookAtDisk(table); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        table = dir.path / (std::string(c.first == cases[0].first ? "ONE" : "TWO") + ".DBF");
        MakeDbf(table, {{"ID", 'C', 8, 0}, {"N", 'N', 10, 0}}, {{std::string("a"), 1.0}, {std::string("b"), 2.0}});
        DbfTable held;
        ASSERT_TRUE(held.Open(table).ok());
        ASSERT_EQ(held.LiveCount(), 2u);
        AppendByAnotherProgram(table, {{"ID", std::string("c")}, {"N", 3.0}});
        DbfTable second;
        EXPECT_TRUE(Moves([&] { c.look(second); }));
        // The held handle's rows, read without a look of its own.
        ASSERT_NE(held.File(), nullptr);
        EXPECT_EQ(held.File()->LiveCount(), 3u);
        ASSERT_TRUE(second.Open(table).ok());
        EXPECT_EQ(second.File(), held.File()) << "one image of the file";
        EXPECT_FALSE(Moves([&] { DbfLookAtDisk(table); })) << "nothing new since the first look";
        const Result<bool> found = held.Locate({0}, {std::string("c")});
        ASSERT_TRUE(found.ok());
        EXPECT_TRUE(found.value());
    }
}

// The file another program puts in place can only be read: every handle on the path reads
// its rows, none writes it, also the one opened for writing before (as an ordinary user:
// root writes any file).
TEST_F(DbfGenerations, AReadOnlyFileRenamedOverIsReadByEveryHandleAndWrittenByNone) {
    AsOrdinaryUser(dir.path, [&] {
        DbfTable held;
        ASSERT_TRUE(held.Open(table).ok());
        ASSERT_TRUE(held.CanModify());
        AppendByAnotherProgram(table, {{"ID", std::string("c")}, {"N", 3.0}});
        std::filesystem::permissions(table, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
        const std::vector<uint8_t> bytes = ReadFileBytes(table);
        DbfTable second;
        ASSERT_TRUE(second.Open(table).ok()) << "opened read-only";
        EXPECT_EQ(second.File(), held.File());
        EXPECT_EQ(held.File()->LiveCount(), 3u);
        EXPECT_FALSE(held.CanModify());
        const Status appended = held.Append();
        EXPECT_FALSE(appended.ok() && held.Post().ok()) << "written through the handle opened before";
        held.Cancel();
        EXPECT_EQ(ReadFileBytes(table), bytes);
    });
}

} // namespace
} // namespace qm::test
