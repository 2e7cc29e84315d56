// Sequences of writes through SQL as an engineer performs them, checked against the file on
// disk, the open table handles and the index tags.
#include "tests/platform/sql/sql_fixture.h"

namespace qm::test {
namespace {

// The record count and the last-update date in a table file's header, read from disk.
struct Header {
    uint32_t count = 0;
    DbfDate date;
};

Header HeaderOnDisk(const std::filesystem::path& path) {
    const std::vector<uint8_t> b = test::ReadFileBytes(path);
    if (b.size() < 8) return {};
    return {static_cast<uint32_t>(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24), {1900 + b[1], b[2], b[3]}};
}

// The key column changed through SQL: an index tag of an open handle finds the row by the
// new key only, and a query on the key (answered from the tag) agrees.
TEST(Sequences, AnUpdatedKeyIsFoundByItsNewValue) {
    SqlFixture fx;
    SqlSession session;
    DbfTable t;
    ASSERT_TRUE(t.Open(fx.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(t.AddIndex("OP", "OTDEL+POD").ok());
    ASSERT_TRUE(t.SetIndex("OP").ok());
    FixedClock clock({2025, 11, 30});
    EXPECT_EQ(Exec(session, fx.proj, "UPDATE 'ABpo.dbf' SET OTDEL='    7' WHERE OTDEL='    1' AND POD='     2'"), 1);
    Result<bool> found = t.FindKey({W1251("    7     2  ")});
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value());
    EXPECT_EQ(t.GetNumber(t.FieldIndex("XA")).value, 1.0);
    EXPECT_FALSE(t.FindKey({W1251("    1     2  ")}).value());
    EXPECT_EQ(Rows(session, fx.proj, "select pod, xa from 'ABpo.dbf' where otdel='    7'"),
              (std::vector<std::string>{"     2|1"}));
    EXPECT_EQ(Rows(session, fx.proj, "select otdel from 'ABpo.dbf' where otdel>='    1' and otdel<'    3'"),
              (std::vector<std::string>{"    1", "    2", "    2"}));
    const Header h = HeaderOnDisk(fx.proj / "ABpo.dbf");
    EXPECT_EQ(h.count, 5u);
    EXPECT_EQ(h.date, (DbfDate{2025, 11, 30}));
}

// Rows inserted and deleted through SQL are seen by a handle opened before, are in the
// header on disk, and are what the file holds when it is opened again afresh.
TEST(Sequences, InsertAndDeleteReachOtherHandlesAndTheFile) {
    SqlFixture fx;
    const std::filesystem::path po = fx.proj / "ABpo.dbf";
    {
        SqlSession session;
        DbfTable t;
        ASSERT_TRUE(t.Open(po).ok());
        ASSERT_TRUE(t.AddIndex("OTD", "OTDEL").ok());
        ASSERT_TRUE(t.SetIndex("OTD").ok());
        FixedClock clock({2026, 1, 2});
        EXPECT_EQ(Exec(session, fx.proj, "INSERT INTO 'ABpo.dbf' (OTDEL,POD,XA) VALUES ('    4','     1',3.5)"), 1);
        EXPECT_EQ(t.LiveCount(), 6u);
        ASSERT_TRUE(t.FindKey({W1251("    4")}).value());
        EXPECT_EQ(t.GetNumber(t.FieldIndex("XA")).value, 3.5);
        EXPECT_EQ(HeaderOnDisk(po).count, 6u);
        EXPECT_EQ(HeaderOnDisk(po).date, (DbfDate{2026, 1, 2}));

        EXPECT_EQ(Exec(session, fx.proj, "DELETE FROM 'ABpo.dbf' WHERE OTDEL='    1'"), 2);
        EXPECT_EQ(t.LiveCount(), 4u);
        EXPECT_FALSE(t.FindKey({W1251("    1")}).value());
        EXPECT_EQ(HeaderOnDisk(po).count, 6u); // deleted rows stay counted until the table is packed
    }
    ASSERT_EQ(DbfFile::Find(po), nullptr);
    SqlSession session;
    EXPECT_EQ(Rows(session, fx.proj, "select otdel, pod from 'ABpo.dbf'"),
              (std::vector<std::string>{"    2|     1", "    2|     *", "    3|     1", "    4|     1"}));
    DbfTable again;
    ASSERT_TRUE(again.Open(po).ok());
    EXPECT_EQ(again.RecordCount(), 6u);
    EXPECT_EQ(again.LiveCount(), 4u);
    ASSERT_TRUE(DbfEmptyTable(po).ok());
    EXPECT_EQ(again.LiveCount(), 0u);
    EXPECT_EQ(HeaderOnDisk(po).count, 0u);
    EXPECT_EQ(std::filesystem::file_size(po), again.Layout().headerLength + 1u);
}

// A statement that reads the table it writes sees each row once, whether it scans in
// record order or by a tag over the column it changes.
TEST(Sequences, AStatementReadingTheTableItWritesTakesEachRowOnce) {
    SqlFixture fx;
    SqlSession session;
    DbfTable t;
    ASSERT_TRUE(t.Open(fx.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(t.AddIndex("XA", "XA").ok());
    EXPECT_EQ(Exec(session, fx.proj, "UPDATE 'ABpo.dbf' SET XA=XA+10 WHERE XA>=1"), 4);
    EXPECT_EQ(Rows(session, fx.proj, "select xa from 'ABpo.dbf'"),
              (std::vector<std::string>{"12.5", "11", "14", "19", "0.5"}));
    EXPECT_EQ(Exec(session, fx.proj, "INSERT INTO 'ABpo.dbf' SELECT * FROM 'ABpo.dbf' WHERE XA>10"), 4);
    EXPECT_EQ(Rows(session, fx.proj, "select count(*), sum(xa) from 'ABpo.dbf'"),
              (std::vector<std::string>{"9|113.5"}));
    EXPECT_EQ(Exec(session, fx.proj, "DELETE FROM 'ABpo.dbf' WHERE XA IN (SELECT XA FROM 'ABpo.dbf' WHERE XA>12)"), 6);
    EXPECT_EQ(Rows(session, fx.proj, "select xa from 'ABpo.dbf'"), (std::vector<std::string>{"11", "0.5", "11"}));
}

// An UPDATE refused on its third row: the two rows before stay changed, the third and
// later do not, the tags follow exactly those, and the caller gets the error.
TEST(Sequences, AnUpdateRefusedOnItsThirdRowLeavesTheTagsInStep) {
    SqlFixture fx;
    SqlSession session;
    DbfTable t;
    ASSERT_TRUE(t.Open(fx.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(t.AddIndex("XA", "XA").ok());
    ASSERT_TRUE(t.SetIndex("XA").ok());
    // XA N(6,1) holds up to 9999.9: 2.5 and 1 fit at *2500, 4 (the third row) does not.
    Result<SqlQuery> q = SqlQuery::Prepare(session, fx.proj, "UPDATE 'ABpo.dbf' SET XA=XA*:f");
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q.value().Bind("f", 1.0).ok());
    EXPECT_EQ(q.value().Execute().value(), 5);
    ASSERT_TRUE(q.value().Bind("f", 2500.0).ok());
    const Result<int64_t> n = q.value().Execute();
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.status().code(), kDbfErrValue);
    EXPECT_EQ(q.value().RowsAffected(), 2);
    EXPECT_EQ(Rows(session, fx.proj, "select xa from 'ABpo.dbf'"),
              (std::vector<std::string>{"6250", "2500", "4", "9", "0.5"}));
    std::vector<double> order;
    for (t.First(); !t.Eof(); t.Next())
        order.push_back(t.GetNumber(t.FieldIndex("XA")).value);
    EXPECT_EQ(order, (std::vector<double>{0.5, 4, 9, 2500, 6250}));
    ASSERT_TRUE(t.FindKey({2500.0}).value());
    EXPECT_EQ(t.Text(t.FieldIndex("POD")), "     2");
}

} // namespace
} // namespace qm::test
