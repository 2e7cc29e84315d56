/*
 * Checks tdatasetaccess, the adapter through which the record helpers read and write a table's
 * current row. The first test saves a row, posts changes to it and restores it, with
 * RecordValuesChanged telling the states apart. The second finds a name by key through such an
 * adapter, which follows the table's own open or closed state.
 */
#include "platform/dataset/datasetaccess.h"

#include "platform/dataset/datasettable.h"

#include "core/codepage.h"
#include "core/recordvalues.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

using DatasetAccess = qm::test::DatasetTest;

TEST_F(DatasetAccess, SavedValuesShowChangesAndComeBack) {
    ttable po("tpo");
    po.AddCalculatedField("LABEL", ftString, 10); // left out of the row helpers
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    tdatasetaccess access(po);
    ASSERT_EQ(access.FieldCount(), 6);
    EXPECT_EQ(access.FieldName(5), "TESTDATE");
    EXPECT_EQ(access.FieldIndex("testdate"), 5);
    EXPECT_EQ(access.FieldIndex("LABEL"), -1);

    po.Last(); // 12/б, with a date
    RecordValues saved;
    SaveRecordValues(access, saved);
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[3], FieldValue{int64_t{0}}); // STATUS: a whole number
    EXPECT_EQ(saved[2], FieldValue{3.5});
    EXPECT_EQ(saved[5], FieldValue{std::string("05.03.2024")});
    EXPECT_FALSE(RecordValuesChanged(saved, access));

    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("XA").SetAsFloat(7).ok());
    ASSERT_TRUE(po.FieldByName("TESTDATE").SetAsString("").ok());
    ASSERT_TRUE(po.Post().ok());
    EXPECT_TRUE(RecordValuesChanged(saved, access));

    // The restore needs no Edit() from the caller, although the Post() above ended the edit; the
    // emptied date comes back from its saved text 05.03.2024.
    const Result<RestoredRecord> restored = RestoreRecordValues(saved, access);
    ASSERT_TRUE(restored.ok()) << Win1251ToUtf8(restored.status().message());
    EXPECT_FALSE(RecordValuesChanged(saved, access));
    EXPECT_EQ(po.FieldByName("XA").AsFloat(), 3.5);
    EXPECT_EQ(po.FieldByName("TESTDATE").AsDate(), (DbfDate{2024, 3, 5}));
}

TEST_F(DatasetAccess, NameByKeyOnTheActiveIndex) {
    ttable tu("tTU");
    OpenTable(tu, "ABTU.DBF", "TU");
    tdatasetaccess access(tu);
    EXPECT_EQ(Win1251ToUtf8(LookupNameByKey(9, &access)), "Резерват");
    // A key with no row gives an empty text, and so does a closed table below.
    EXPECT_EQ(LookupNameByKey(5, &access), "");
    tu.Close();
    EXPECT_FALSE(access.Active());
    EXPECT_EQ(LookupNameByKey(9, &access), "");
}

} // namespace
