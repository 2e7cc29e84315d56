// Two programs on one project, each a process of its own (the peer program of
// tests/platform/sql/peer): the second program to take a project folder learns that the first holds it, until
// that one lets go or dies; two programs writing one table never lose each other's changes:
// every change a program reports written is in the table afterwards.
#include "platform/dbase/dbffolderlock.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/peerprocess.h"

#include <string>

namespace qm::test {
namespace {

const std::string kPeer = QM_DBF_PEER;

TEST(DbfFolderLocks, AFolderHeldByAnotherProgramIsRefusedUntilItLetsGoOrDies) {
    TempDir dir;
    const std::string folder = dir.Folder();
    {
        tpeerprocess first({kPeer, "hold", folder});
        ASSERT_EQ(first.ReadLine(), "held");
        const Result<std::shared_ptr<DbfFolderLock>> refused = DbfFolderLock::Take(folder);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.status().code(), kDbfErrFolderHeld);
        EXPECT_EQ(Win1251ToUtf8(refused.status().message()),
                  "Проектът в папката " + folder + " е отворен от друга програма.");
        tpeerprocess second({kPeer, "hold", folder});
        EXPECT_EQ(second.ReadLine(), "refused");
        first.Say("done");
        EXPECT_EQ(first.Wait(), 0);
    }
    // Let go: this program takes it, and holds it for every holder of its own.
    Result<std::shared_ptr<DbfFolderLock>> mine = DbfFolderLock::Take(folder);
    ASSERT_TRUE(mine.ok()) << Win1251ToUtf8(mine.status().message());
    Result<std::shared_ptr<DbfFolderLock>> again = DbfFolderLock::Take(folder);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(mine.value(), again.value());
    {
        tpeerprocess other({kPeer, "hold", folder});
        EXPECT_EQ(other.ReadLine(), "refused");
    }
    mine = Status(1, "released");
    again = Status(1, "released");
    // A holder that dies lets go with it.
    tpeerprocess dying({kPeer, "hold", folder});
    ASSERT_EQ(dying.ReadLine(), "held");
    dying.Kill();
    EXPECT_TRUE(DbfFolderLock::Take(folder).ok());
}

// A table of 20 000 rows whose first row counts: column N.
class DbfTwoWriters : public ::testing::Test {
protected:
    void SetUp() override {
        table = dir.path / "COUNT.DBF";
        ASSERT_TRUE(DbfCreateTable(table, {{"ID", 'C', 8, 0}, {"N", 'N', 10, 0}}, kDbfBulgarianDriver).ok());
        Result<std::shared_ptr<DbfFile>> file = DbfFile::Open(table);
        ASSERT_TRUE(file.ok());
        std::vector<uint8_t> rows;
        const size_t length = file.value()->Layout().recordLength;
        for (int i = 0; i < 20000; ++i) {
            std::string row = " " + std::string(8, ' ') + std::string(9, ' ') + "0";
            row.resize(length, ' ');
            rows.insert(rows.end(), row.begin(), row.end());
        }
        ASSERT_TRUE(file.value()->AppendMany(rows.data(), 20000).ok());
    }
    // Runs two peers at once with the same arguments; the sum of what they report written.
    int RunTwo(const std::string& what, int each) {
        tpeerprocess a({kPeer, what, table.string(), std::to_string(each)});
        tpeerprocess b({kPeer, what, table.string(), std::to_string(each)});
        const int written = std::stoi("0" + a.ReadLine()) + std::stoi("0" + b.ReadLine());
        EXPECT_EQ(a.Wait(), 0);
        EXPECT_EQ(b.Wait(), 0);
        return written;
    }
    double FirstN() {
        DbfTable t;
        EXPECT_TRUE(t.Open(table).ok());
        t.First();
        return t.GetNumber(t.FieldIndex("N")).value;
    }

    TempDir dir;
    std::filesystem::path table;
};

TEST_F(DbfTwoWriters, EditsOfOneRowThroughTableHandlesAreAllKept) {
    const int written = RunTwo("edit", 200);
    EXPECT_EQ(written, 400);
    EXPECT_EQ(FirstN(), written);
}

TEST_F(DbfTwoWriters, UpdateStatementsAreAllKept) {
    const int written = RunTwo("sql", 10);
    EXPECT_EQ(written, 20);
    DbfTable t;
    ASSERT_TRUE(t.Open(table).ok());
    // Every row took every statement.
    for (t.First(); !t.Eof(); t.Next())
        ASSERT_EQ(t.GetNumber(t.FieldIndex("N")).value, written) << "row " << t.RecNo() + 1;
}

TEST_F(DbfTwoWriters, AppendedRowsAreAllKept) {
    const int written = RunTwo("append", 300);
    EXPECT_EQ(written, 600);
    DbfTable t;
    ASSERT_TRUE(t.Open(table).ok());
    EXPECT_EQ(t.LiveCount(), 20000u + uint32_t(written));
}

} // namespace
} // namespace qm::test
