// A row being edited while another program rewrites its table (otherprogram.py, over the
// bytes): the edit goes into that very row wherever it went, or it is refused and
// nothing is written; it never lands in another row. Our row is known to the test by a
// column the program never reads (ID); python3's dbfread reads the table afterwards.
#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfgeneration.h"

#include "core/codepage.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace {

// How a table names its rows: no tag, a tag whose key names one row (the sub-compartments
// under OTDEL+POD), a tag whose key several rows share (the species rows of a
// sub-compartment under the same OTDEL+POD).
enum tkeys { kNoTag, kUniqueKey, kSharedKey };

struct tshape {
    const char* what;
    // What the other program does, in one write; our row is the last one, "#4".
    const char* other;
    // Whether the edit lands in our row, by the way the table names its rows (else it is
    // refused).
    bool lands[3];
};

class RowTable : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HavePythonModule("dbfread")) {
            if (test::UnderCi()) FAIL() << "python3 with dbfread is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "python3 with dbfread is not installed";
        }
    }
    std::filesystem::path File() const { return dir.path / "ABPO.DBF"; }
    static std::string Script() {
        return (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "otherprogram.py").string();
    }
    // The other program's steps ("pack #1 then ..."), on the table.
    bool Other(const std::string& steps) const {
        std::string command = "/usr/bin/python3 '" + Script() + "'";
        size_t at = 0;
        for (bool first = true; at != std::string::npos; first = false) {
            const size_t blank = steps.find(' ', at);
            command += " '" + steps.substr(at, blank == std::string::npos ? blank : blank - at) + "'";
            if (first) command += " '" + File().string() + "'";
            at = blank == std::string::npos ? blank : blank + 1;
        }
        return std::system(command.c_str()) == 0;
    }
    // Four rows whose numbers are zeros but for ID: under one compartment; the last three
    // share one sub-compartment when the key is shared.
    void Make(tkeys keys) {
        std::filesystem::remove(File());
        const std::vector<DbfFieldDef> columns = {
            {"OTDEL", 'C', 5, 0},  {"POD", 'C', 8, 0}, {"ID", 'N', 3, 0},   {"NAKLON", 'N', 3, 0},
            {"SHEMA", 'C', 10, 0}, {"VT", 'N', 3, 0},  {"KLAS", 'N', 3, 0}, {"XA", 'N', 7, 1},
        };
        const char* pods[] = {"а", "б", "в", "г"};
        std::vector<test::Row> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back({std::string("   12"), PodKey(keys == kSharedKey && i > 0 ? "б" : pods[i]), double(i + 1),
                            0.0, std::string(), 0.0, 0.0, 0.0});
        test::MakeDbf(File(), columns, rows);
    }
    static std::string PodKey(const char* utf8) {
        std::string pod = W1251(utf8);
        return std::string(8 - pod.size(), ' ') + pod;
    }
    // Every live row as "ID:NAKLON:SHEMA", by dbfread.
    std::string Rows() const {
        return test::RunCapture("/usr/bin/python3 -c \"import sys; from dbfread import DBF; "
                                "print(' '.join('%d:%d:%s' % (r['ID'], r['NAKLON'] or 0, r['SHEMA'].strip()) "
                                "for r in DBF(sys.argv[1], encoding='cp1251')))\" '" +
                                File().string() + "'");
    }

    // The sub-compartments, our row "#4" current, under the key OTDEL+POD or none.
    void Open(ttable& po, tkeys keys) {
        po.SetDatabaseName(dir.Folder());
        po.SetTableName("ABPO.DBF");
        ASSERT_TRUE(po.SetIndexName(keys == kNoTag ? "" : "OTDEL+POD").ok());
        ASSERT_TRUE(po.Open().ok());
        ASSERT_TRUE(po.Locate("ID", {4.0}));
    }

    test::TempDir dir;
    test::EngineReset engine;
};

class RowFollow : public RowTable, public ::testing::WithParamInterface<tkeys> {};

// The user types a slope of 42 into row 4 (ID 4, the last); the other program then rewrites
// the table. A post refused because the row changed shows both changes and goes in the second
// time; a row that cannot be told for certain is refused and the table stays as the program
// left it. The refusal says the row was deleted only where it is known to be gone, no live
// row having its key; elsewhere it may stand, changed. The rows are all zeros but for their
// keys, which once made any two of them pass for the same row in a table without tags.
TEST_P(RowFollow, AnEditLandsInItsOwnRowOrIsRefused) {
    const tkeys keys = GetParam();
    const tshape shapes[] = {
        {"a row before ours packed out", "pack #1", {true, true, true}},
        {"the rows reordered", "reverse", {true, true, true}},
        {"a row before ours packed out and ours changed", "pack #1 then set #3 SHEMA 9x9", {false, true, false}},
        {"the rows reordered and ours changed", "reverse then set #1 SHEMA 9x9", {false, true, false}},
        {"ours changed in its place", "set #4 SHEMA 9x9", {false, true, false}},
        {"ours and the one before rewritten in swapped order",
         "swap #3 #4 then set #3 SHEMA 9x9 then set #4 SHEMA 8x8",
         {false, true, false}},
        {"ours deleted and packed, a look-alike of another compartment appended",
         "like #4 ID 99 OTDEL 13 then pack #4",
         {false, false, false}},
        {"ours deleted and packed, a look-alike under its key appended",
         "like #4 ID 99 then pack #4",
         {false, false, false}},
    };
    for (const tshape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        if (keys == kUniqueKey && std::string(shape.what).find("under its key") != std::string::npos)
            continue; // under a key that names one row, that row is the row of the key
        Make(keys);
        ttable po("tpo");
        Open(po, keys);
        ASSERT_TRUE(po.Edit().ok());
        ASSERT_TRUE(po.FieldByName("NAKLON").SetAsInteger(42).ok());
        ASSERT_TRUE(Other(shape.other));
        const std::string written = Rows();
        const std::vector<uint8_t> bytes = test::ReadFileBytes(File());
        Status st = po.Post();
        if (!st.ok() && Win1251ToUtf8(st.message()).find("запишете отново") != std::string::npos) st = po.Post();
        if (shape.lands[keys]) {
            EXPECT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
            // The row as the program left it, with the slope.
            std::string expected = written;
            const size_t at = expected.find("4:0:");
            ASSERT_NE(at, std::string::npos) << written;
            expected.replace(at, 4, "4:42:");
            EXPECT_EQ(Rows(), expected);
        } else {
            EXPECT_FALSE(st.ok());
            const std::string said = Win1251ToUtf8(st.message());
            const bool went = keys == kUniqueKey && std::string(shape.what).rfind("ours deleted", 0) == 0;
            EXPECT_NE(said.find("друга програма"), std::string::npos) << said;
            EXPECT_EQ(said.find("е изтрит") != std::string::npos, went) << said;
            EXPECT_EQ(said.find("не може да се намери със сигурност") != std::string::npos, !went) << said;
            EXPECT_EQ(test::ReadFileBytes(File()), bytes) << "nothing written";
            EXPECT_FALSE(po.HasRecord()) << "no other row stands in its place";
        }
    }
}

std::string KeysName(const ::testing::TestParamInfo<tkeys>& keys) {
    const char* const names[] = {"NoTag", "KeyNamesOneRow", "KeySharedByRows"};
    return names[keys.param];
}

INSTANTIATE_TEST_SUITE_P(Keys, RowFollow, ::testing::Values(kNoTag, kUniqueKey, kSharedKey), KeysName);

// Under a key that names one row, another program deletes ours (12/г, ID 4), packs the table
// and appends a row of its key, with its very bytes or changed; this program may read the
// file then, as a redraw does, or the user's first "Запис" of the changed row does; the other
// program then appends a second row of that key. Either row may be the sub-compartment: an
// edit, a second post and a delete are refused as a row that cannot be found for certain,
// never said to be deleted, and nothing is written.
TEST_F(RowTable, ASecondRowOfItsKeyIsRefusedWhateverWasFollowedBefore) {
    enum tuser { typeAfter, typeBefore, remove };
    struct tcase {
        const char* what;
        const char* first;  // delete, pack, append a row of the key
        bool read;          // this program reads the file in between
        const char* second; // a second row of the key
        tuser user;
    };
    const tcase cases[] = {
        {"its bytes appended, read, copied", "again 12 г", true, "like 12 г", typeAfter},
        {"its bytes appended, read, a look-alike", "again 12 г", true, "like 12 г ID 99", typeAfter},
        {"its bytes appended, not read between", "again 12 г", false, "like 12 г ID 99", typeAfter},
        {"changed, read, a look-alike", "again 12 г SHEMA 9x9", true, "like 12 г ID 99", typeAfter},
        {"typed before, changed, refused once, a look-alike", "again 12 г SHEMA 9x9", false, "like 12 г ID 99",
         typeBefore},
        {"deleted: its bytes appended, read, a look-alike", "again 12 г", true, "like 12 г ID 99", remove},
        {"deleted: changed, not read between, copied", "again 12 г SHEMA 9x9", false, "like 12 г", remove},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        Make(kUniqueKey);
        ttable po("tpo");
        Open(po, kUniqueKey);
        if (c.user == typeBefore) {
            ASSERT_TRUE(po.Edit().ok());
            ASSERT_TRUE(po.FieldByName("NAKLON").SetAsInteger(42).ok());
        }
        ASSERT_TRUE(Other(c.first));
        if (c.read) DbfLookAtDisk(File());
        if (c.user == typeBefore) {
            const Status changed = po.Post();
            ASSERT_FALSE(changed.ok());
            ASSERT_NE(Win1251ToUtf8(changed.message()).find("запишете отново"), std::string::npos)
                << Win1251ToUtf8(changed.message());
        }
        ASSERT_TRUE(Other(c.second));
        const std::string written = Rows();
        const std::vector<uint8_t> bytes = test::ReadFileBytes(File());
        Status st;
        if (c.user == remove) {
            st = po.Delete();
        } else {
            if (c.user == typeAfter) {
                st = po.Edit();
                if (st.ok()) st = po.FieldByName("NAKLON").SetAsInteger(42);
            }
            if (st.ok()) st = po.Post();
        }
        EXPECT_FALSE(st.ok());
        const std::string said = Win1251ToUtf8(st.message());
        EXPECT_NE(said.find("не може да се намери със сигурност"), std::string::npos) << said;
        EXPECT_EQ(said.find("е изтрит"), std::string::npos) << "the rows stand: " << said;
        EXPECT_EQ(test::ReadFileBytes(File()), bytes) << "nothing written";
        EXPECT_EQ(Rows(), written);
        EXPECT_FALSE(po.HasRecord()) << "neither row stands in its place";
    }
}

} // namespace
} // namespace qm
