/*
 * Runs SQL statements over the DBF files of the test folder through tquery and checks the result
 * as a dataset. A test gives the folder and the text with Query, sets parameters where the text
 * has them, then calls Open or ExecSQL. Walk reads the rows through the dataset's own cursor, so
 * filters and master links show in what it returns.
 */
#include "platform/dataset/datasetquery.h"

#include "platform/dataset/datasettable.h"

#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/textutil.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

using Keys = std::vector<std::string>;

// Leaves the cursor past the last row. Values are trimmed, so a stored "   12" compares as "12".
std::vector<std::string> Walk(tdataset& ds, const char* field) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(Win1251ToUtf8(TrimSpaces(ds.FieldByName(field).AsString())));
    return out;
}

class QueryDataset : public qm::test::DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        // The statements need the local SQL engine.
        if (!SqlScalar(dir.path, "select count(*) from 'ABTU.DBF'").ok()) GTEST_SKIP() << "local SQL does not run";
    }
    void Query(tquery& q, const char* sql) {
        q.SetDatabaseName(dir.Folder());
        q.SetSQL(sql);
    }
};

TEST_F(QueryDataset, RowsOfASelectWithTheirTypesReadOnly) {
    tquery q("qDV");
    Query(q, "select OTDEL, POD, XA, TESTDATE from 'ABPO.DBF' where STATUS=2 order by XA desc");
    Status st = q.Open();
    ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(Walk(q, "OTDEL"), (Keys{"12", "2"}));
    EXPECT_EQ(q.FieldByName("OTDEL").DataType(), ftString);
    EXPECT_EQ(q.FieldByName("XA").DataType(), ftFloat);
    EXPECT_EQ(q.FieldByName("TESTDATE").DataType(), ftDate);
    // Walk has run to the end and the fields still give the last row, compartment 2.
    EXPECT_EQ(q.FieldByName("TESTDATE").AsDate(), (DbfDate{2023, 12, 31}));
    EXPECT_FALSE(q.CanModify());
    EXPECT_EQ(q.Edit().code(), kDbfErrReadOnly);

    // A filter and a bookmark on the rows read.
    ASSERT_TRUE(q.SetFilter("XA > 5").ok());
    q.SetFiltered(true);
    EXPECT_EQ(Walk(q, "OTDEL"), (Keys{"12"}));
    // The mark is on compartment 12, the one row the filter left. Unfiltered it is the first of
    // two, so Last() moves off it and the bookmark must return to RecNo 0.
    const tbookmark mark = q.GetBookmark();
    q.SetFiltered(false);
    q.Last();
    EXPECT_TRUE(q.GotoBookmark(mark));
    EXPECT_EQ(q.RecNo(), 0);

    // Another statement closes the query; a bad one does not open.
    q.SetSQL("select from");
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Open().ok());
    EXPECT_FALSE(q.Active());
}

TEST_F(QueryDataset, ParametersLookupsAndMasterLink) {
    ttable tu("tTU");
    OpenTable(tu, "ABTU.DBF");
    ttable o("tOtdeli");
    OpenTable(o, "ABO.DBF", "OTDEL");

    tquery q("qCO");
    // The lookup takes the row's VT to the TU column of tu and shows NAME there, so the select has
    // to include VT.
    q.AddLookupField("vtname", ftString, 30, "VT", &tu, "TU", "NAME");
    Query(q, "select OTDEL, POD, VT from 'ABPO.DBF' where OTDEL=:otdel or OTDEL=? order by POD");
    // OTDEL is stored right-aligned in five characters, so the values carry their leading blanks.
    q.SetParam(":otdel", std::string("   12"));
    q.SetParam(2, std::string("    7")); // the second parameter of the text
    ASSERT_TRUE(q.Open().ok());
    EXPECT_EQ(Walk(q, "POD"), (Keys{"а", "б", "в"}));
    q.First();
    EXPECT_EQ(Win1251ToUtf8(q.FieldByName("vtname").AsString()), "Горски участък Бор");

    // As a detail the query shows the rows of the master's compartment.
    q.SetMaster(&o, "OTDEL");
    // The index orders the master 2, 7, 12: Last() stands on 12 and Prior() on 7.
    o.Last();
    EXPECT_EQ(Walk(q, "POD"), (Keys{"а", "б"}));
    o.Prior();
    EXPECT_EQ(Walk(q, "POD"), (Keys{"в"}));
}

TEST_F(QueryDataset, ExecSQLChangesTheTablesTheDatasetsShow) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF");
    tquery sum("qsum");
    Query(sum, "select sum(VT) as TOTAL from 'ABPO.DBF'");
    ASSERT_TRUE(sum.Open().ok());
    EXPECT_EQ(sum.FieldByName("TOTAL").AsInteger(), 16);

    tquery update("qrenom");
    Query(update, "UPDATE 'ABPO.DBF' SET VT=VT+1 where OTDEL=:o");
    update.SetParam("o", std::string("   12"));
    Result<int64_t> n = update.ExecSQL();
    ASSERT_TRUE(n.ok()) << Win1251ToUtf8(n.status().message());
    EXPECT_EQ(n.value(), 2);
    EXPECT_EQ(update.RowsAffected(), 2);
    EXPECT_EQ(po.FieldByName("VT").AsInteger(), 2); // the table sees the change at once
    // Refresh runs the select again: two rows gained 1 each, so 16 becomes 18.
    ASSERT_TRUE(sum.Refresh().ok());
    EXPECT_EQ(sum.FieldByName("TOTAL").AsInteger(), 18);
}

} // namespace
