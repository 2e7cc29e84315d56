#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbftable.h"

#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbfpath.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/foxprotable.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace qm;
using qm::test::FixedClock;
using qm::test::ReadFileBytes;
using qm::test::TempDir;
using qm::test::WriteFileBytes;

namespace {

using Row = std::vector<DbfValue>;

void Fill(DbfTable& t, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        ASSERT_TRUE(t.Append().ok());
        for (size_t i = 0; i < row.size(); ++i) {
            Status st = t.SetValue(static_cast<int>(i), row[i]);
            ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
        }
        ASSERT_TRUE(t.Post().ok());
    }
}

// Creates the table and opens a handle on it with the rows appended.
void Make(DbfTable& t, const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
          const std::vector<Row>& rows) {
    ASSERT_TRUE(DbfCreateTable(path, defs, kDbfBulgarianDriver).ok());
    ASSERT_TRUE(t.Open(path).ok());
    Fill(t, rows);
}

std::string S(const char* utf8) {
    return W1251(utf8);
}

// The texts of one column in the handle's current order, from the first row.
std::vector<std::string> Walk(DbfTable& t, int field) {
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(Win1251ToUtf8(t.Text(field)));
    return out;
}

// Makes the table with the rows (the first column a one-letter key) and stands the handle on
// the row "b": found on the tag "K", or as record 1 in record order.
void MakeOnB(DbfTable& t, const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
             const std::vector<Row>& rows, bool tagged) {
    Make(t, path, defs, rows);
    if (tagged) {
        ASSERT_TRUE(t.AddIndex("K", "K").ok());
        ASSERT_TRUE(t.SetIndex("K").ok());
        ASSERT_TRUE(t.FindKey({std::string("b")}).value());
    } else {
        ASSERT_TRUE(t.GoTo(1));
    }
}

// Another program writes the table anew with the rows: a new file renamed into place.
void WrittenByAnotherProgram(const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
                             const std::vector<Row>& rows) {
    const std::filesystem::path fresh = path.parent_path() / "new.dbf";
    {
        DbfTable other;
        Make(other, fresh, defs, rows);
    }
    std::filesystem::rename(fresh, path);
}

const std::vector<DbfFieldDef> kPod = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"N", 'N', 3, 0}};

// Compartment/sub-compartment rows in the stored key form, out of order, with a duplicate key.
std::vector<Row> PodRows() {
    return {
        {S("   12"), S("       а"), 1.0}, {S("    7"), S("       б"), 2.0}, {S("    7"), S("     1  "), 3.0},
        {S("    7"), S("       а"), 4.0}, {S("    3"), S("       а"), 5.0}, {S("    7"), S("       а"), 6.0},
    };
}

std::vector<double> WalkNumbers(DbfTable& t, int field) {
    std::vector<double> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(t.GetNumber(field).value);
    return out;
}

} // namespace

TEST(DbfTable, EveryColumnTypeRoundTrips) {
    TempDir dir;
    const std::vector<DbfFieldDef> defs = {{"NAME", 'C', 8, 0},  {"NOMKE", 'N', 10, 0}, {"XA", 'N', 6, 1},
                                           {"RATE", 'F', 10, 3}, {"DATEIN", 'D', 0, 0}, {"VISIBLE", 'L', 0, 0}};
    {
        DbfTable t;
        Make(t, dir.path / "t.dbf", defs,
             {{S("Дълго име"), 4414900012.0, 12.34, -0.5, DbfDate{2004, 3, 25}, true},
              {DbfValue{}, DbfValue{}, DbfValue{}, DbfValue{}, DbfValue{}, DbfValue{}},
              {S("  x"), std::string("17"), std::string("3.05"), 2.0, std::string("07.03.2002"), false}});
        // Values that do not fit are refused, the row stays in edit and can still be posted.
        ASSERT_TRUE(t.Append().ok());
        EXPECT_EQ(t.SetValue(1, 1e10).code(), kDbfErrValue);
        EXPECT_EQ(t.SetValue(2, 12345.0).code(), kDbfErrValue);
        EXPECT_EQ(t.SetValue(4, std::string("31.02.2002")).code(), kDbfErrValue);
        EXPECT_EQ(t.SetValue(1, std::string("12a")).code(), kDbfErrValue);
        t.Cancel();
    }
    DbfTable t;
    ASSERT_TRUE(t.Open(dir.path / "t.dbf").ok());
    EXPECT_EQ(t.LiveCount(), 3u);
    EXPECT_EQ(t.GetString(0), S("Дълго им")); // cut to 8 bytes
    EXPECT_EQ(t.GetNumber(1).value, 4414900012.0);
    EXPECT_EQ(t.Raw(2), "  12.3");
    EXPECT_DOUBLE_EQ(t.GetNumber(3).value, -0.5);
    EXPECT_EQ(t.GetDate(4).date, (DbfDate{2004, 3, 25}));
    EXPECT_EQ(t.GetBool(5), true);
    t.Next();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(t.IsNull(i)) << i;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(t.GetValue(i).value())) << i;
    }
    EXPECT_EQ(t.GetNumber(1).state, DbfRead::Null);
    t.Next();
    EXPECT_EQ(t.GetString(0), "  x"); // leading blanks stay
    EXPECT_EQ(t.GetNumber(1).value, 17);
    EXPECT_DOUBLE_EQ(t.GetNumber(2).value, 3.1); // 3.05 as written, though its double lies below it
    EXPECT_EQ(t.GetDate(4).date, (DbfDate{2002, 3, 7}));
    EXPECT_EQ(t.GetBool(5), false);
}

TEST(DbfTable, AppendWritesTheRecordThenTheCount) {
    TempDir dir;
    FixedClock clock({2025, 12, 31});
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 3, 0}, {"B", 'N', 4, 1}},
         {{std::string("ab"), 1.25}, {std::string("c"), -2.0}});
    std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
    const size_t header = 32 + 2 * 32 + 1;
    ASSERT_EQ(bytes.size(), header + 2 * 8 + 1);
    EXPECT_EQ(bytes[1], 125);
    EXPECT_EQ(bytes[2], 12);
    EXPECT_EQ(bytes[3], 31);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(std::string(bytes.begin() + header, bytes.end()), " ab  1.3 c  -2.0\x1A"); // a half away from zero

    ASSERT_TRUE(t.Delete().ok()); // the cursor stands on the posted row "c"
    bytes = ReadFileBytes(dir.path / "t.dbf");
    EXPECT_EQ(bytes[header + 8], '*');
    EXPECT_EQ(bytes[4], 2); // a deleted row stays in the file and in the count
    EXPECT_EQ(t.RecordCount(), 2u);
    EXPECT_EQ(t.LiveCount(), 1u);
}

TEST(DbfTable, AKeySearchFromAnyRowFindsTheFirstMatchOfTheWholeOrder) {
    TempDir dir;
    DbfTable t;
    // 240 rows, keys 0..58 even only, each up to six times, appended out of order.
    std::vector<Row> rows;
    for (int i = 0; i < 240; ++i)
        rows.push_back({double((i * 37) % 60 / 2 * 2), double(i)});
    Make(t, dir.path / "keys.dbf", {{"K", 'N', 4, 0}, {"I", 'N', 4, 0}}, rows);
    ASSERT_TRUE(t.AddIndex("k", "k").ok());
    ASSERT_TRUE(t.SetIndex("k").ok());
    // The expected row of each key: the first in the tag's order holding it.
    std::map<double, uint32_t> first;
    for (t.First(); !t.Eof(); t.Next())
        first.emplace(t.GetNumber(0).value, t.RecNo());
    for (int start = 0; start < 240; start += 7)
        for (int key = -1; key <= 60; ++key) {
            t.First();
            for (int i = 0; i < start; ++i)
                t.Next();
            const uint32_t before = t.RecNo();
            Result<bool> found = t.FindKey({double(key)});
            ASSERT_TRUE(found.ok());
            const auto expected = first.find(double(key));
            ASSERT_EQ(found.value(), expected != first.end()) << key << " from row " << start;
            EXPECT_EQ(t.RecNo(), found.value() ? expected->second : before) << key << " from row " << start;
        }
}

TEST(DbfTable, KeySearchOnAJoinedTagFindsTheFirstMatch) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "ABpo.dbf", kPod, PodRows());
    ASSERT_TRUE(t.AddIndex("otdel+pod", "otdel+pod").ok());
    ASSERT_TRUE(t.AddIndex("otdel", "otdel").ok());
    ASSERT_TRUE(t.SetIndex("OTDEL+POD").ok()); // names match without regard to case
    EXPECT_EQ(t.IndexName(), "otdel+pod");
    EXPECT_EQ(WalkNumbers(t, 2), (std::vector<double>{5, 4, 6, 2, 3, 1})); // letters sort before digits

    const struct {
        std::vector<DbfValue> key;
        bool found;
        double n;
    } cases[] = {
        {{S("    7"), S("       а")}, true, 4},    // duplicates: the first in record order
        {{S("    7       а")}, true, 4},           // the joined expression value
        {{S("    7")}, true, 4},                   // a leading part only
        {{S("    7   "), S("       а")}, true, 4}, // trailing blanks do not count
        {{S("    7"), S("     1")}, true, 3},
        {{S("7"), S("       а")}, false, 0}, // leading blanks do
        {{S("    8")}, false, 0},
        {{S("   12"), S("       а"), S("x")}, false, 0},
    };
    // A search goes on from the current row: from every row, before and after the key, it
    // lands where a search of the whole would.
    const std::vector<double> order = {5, 4, 6, 2, 3, 1};
    for (size_t start = 0; start < order.size(); ++start)
        for (const auto& c : cases) {
            t.First();
            for (size_t i = 0; i < start; ++i)
                t.Next();
            Result<bool> found = t.FindKey(c.key);
            if (c.key.size() > 2) {
                EXPECT_EQ(found.status().code(), kDbfErrIndex);
                continue;
            }
            ASSERT_TRUE(found.ok());
            EXPECT_EQ(found.value(), c.found) << "from row " << start;
            EXPECT_EQ(t.GetNumber(2).value, c.found ? c.n : order[start])
                << "from row " << start << "; not found leaves the cursor where it was";
        }
    // Walking on from a found row continues in tag order.
    ASSERT_TRUE(t.FindKey({S("    7"), S("       а")}).value());
    t.Next();
    EXPECT_EQ(t.GetNumber(2).value, 6);
    t.Next();
    EXPECT_EQ(t.GetNumber(2).value, 2);

    ASSERT_TRUE(t.SetIndex("").ok());
    EXPECT_EQ(WalkNumbers(t, 2), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t.FindKey({S("    7")}).status().code(), kDbfErrIndex);
    EXPECT_EQ(t.SetIndex("pod").code(), kDbfErrIndex);
    EXPECT_EQ(t.AddIndex("x", "otdel+nosuch").code(), kDbfErrIndex);
    EXPECT_EQ(t.AddIndex("x", "otdel+n").code(), kDbfErrIndex);
    EXPECT_EQ(t.AddIndex("x", "otdel++pod").code(), kDbfErrIndex);
}

TEST(DbfTable, CharacterKeysFollowWindows1251ByteOrder) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"NAME", 'C', 6, 0}},
         {{S("б")}, {S("Я")}, {S("a")}, {S("A")}, {S("ё")}, {S("я")}, {S("A ")}, {DbfValue{}}, {S("Ab")}});
    ASSERT_TRUE(t.AddIndex("NAME", "NAME").ok());
    ASSERT_TRUE(t.SetIndex("name").ok());
    EXPECT_EQ(Walk(t, 0), (std::vector<std::string>{"", "A", "A", "Ab", "a", "ё", "Я", "б", "я"}));
}

TEST(DbfTable, NumberAndDateTagsOrderByValueWithBlanksFirst) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"NOMKE", 'N', 10, 0}, {"D", 'D', 0, 0}},
         {{100.0, DbfDate{2001, 5, 1}},
          {-5.0, DbfValue{}},
          {DbfValue{}, DbfDate{1999, 12, 31}},
          {20.0, DbfDate{2001, 4, 30}}});
    ASSERT_TRUE(t.AddIndex("NOMKE", "NOMKE").ok());
    ASSERT_TRUE(t.AddIndex("D", "D").ok());
    ASSERT_TRUE(t.SetIndex("nomke").ok());
    EXPECT_EQ(Walk(t, 0), (std::vector<std::string>{"", "-5", "20", "100"}));
    ASSERT_TRUE(t.FindKey({100.0}).value());
    ASSERT_TRUE(t.FindKey({std::string(" 20 ")}).value());
    EXPECT_EQ(t.GetNumber(0).value, 20);
    EXPECT_EQ(t.FindKey({std::string("x")}).status().code(), kDbfErrValue);
    ASSERT_TRUE(t.SetIndex("D").ok());
    EXPECT_EQ(Walk(t, 0), (std::vector<std::string>{"-5", "", "20", "100"}));
    ASSERT_TRUE(t.FindKey({DbfDate{2001, 4, 30}}).value());
    EXPECT_EQ(t.GetNumber(0).value, 20);
}

TEST(DbfTable, LocateMatchesColumnsExactly) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"EGN", 'C', 13, 0}, {"IME", 'C', 10, 0}, {"N", 'N', 5, 1}},
         {{S("123"), S("Иван"), 1.0}, {S("1234"), S("Петър"), 2.5}, {S("123"), S("Мария"), 2.5}});
    const int egn = t.FieldIndex("egn"), ime = t.FieldIndex("IME"), n = t.FieldIndex("n");
    ASSERT_TRUE(t.Locate({egn}, {S("1234")}).value());
    EXPECT_EQ(t.GetString(ime), S("Петър"));
    ASSERT_TRUE(t.Locate({egn, n}, {S("123 "), std::string("2.50")}).value());
    EXPECT_EQ(t.GetString(ime), S("Мария"));
    EXPECT_FALSE(t.Locate({egn}, {S("12")}).value());
    EXPECT_EQ(t.GetString(ime), S("Мария")) << "a failed locate does not move";
    EXPECT_EQ(t.Locate({egn}, {}).status().code(), kDbfErrField);
    EXPECT_EQ(t.Locate({7}, {S("x")}).status().code(), kDbfErrField);

    // With the tag active, the first match in tag order.
    ASSERT_TRUE(t.AddIndex("egn", "egn").ok());
    ASSERT_TRUE(t.AddIndex("ime", "ime").ok());
    ASSERT_TRUE(t.SetIndex("ime").ok());
    ASSERT_TRUE(t.Locate({egn}, {S("123")}).value());
    EXPECT_EQ(t.GetString(ime), S("Иван"));
    ASSERT_TRUE(t.SetIndex("egn").ok());
    ASSERT_TRUE(t.Locate({egn, ime}, {S("123"), S("Мария")}).value());
    EXPECT_EQ(t.GetNumber(n).value, 2.5);
}

TEST(DbfTable, RangesLimitTheRowsToKeyBounds) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"K", 'N', 4, 0}}, {{5.0}, {1.0}, {3.0}, {3.0}, {9.0}, {7.0}});
    ASSERT_TRUE(t.AddIndex("k", "k").ok());
    ASSERT_TRUE(t.SetIndex("k").ok());
    const struct {
        std::vector<DbfValue> low;
        bool lowIn;
        std::vector<DbfValue> high;
        bool highIn;
        std::vector<std::string> rows;
    } cases[] = {
        {{3.0}, true, {7.0}, true, {"3", "3", "5", "7"}},
        {{3.0}, false, {7.0}, false, {"5"}},
        {{}, true, {3.0}, true, {"1", "3", "3"}},
        {{8.0}, true, {}, true, {"9"}},
        {{10.0}, true, {}, true, {}},
        {{6.0}, true, {4.0}, true, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(t.SetRange(c.low, c.lowIn, c.high, c.highIn).ok());
        EXPECT_EQ(Walk(t, 0), c.rows);
    }
    ASSERT_TRUE(t.SetRange({3.0}, true, {5.0}, true).ok());
    EXPECT_FALSE(t.FindKey({9.0}).value());
    EXPECT_TRUE(t.FindKey({5.0}).value());
    t.Last();
    EXPECT_EQ(t.GetNumber(0).value, 5);
    t.CancelRange();
    EXPECT_EQ(Walk(t, 0).size(), 6u);
    ASSERT_TRUE(t.SetIndex("").ok());
    EXPECT_EQ(t.SetRange({1.0}, true, {}, true).code(), kDbfErrIndex);
}

TEST(DbfTable, TagsFollowEveryWriteAndEveryHandleSeesIt) {
    TempDir dir;
    DbfTable a;
    Make(a, dir.path / "t.dbf", kPod, PodRows());
    ASSERT_TRUE(a.AddIndex("otdel+pod", "otdel+pod").ok());
    ASSERT_TRUE(a.SetIndex("otdel+pod").ok());

    DbfTable b; // a second handle (an SQL cursor, say) on the same file
    ASSERT_TRUE(b.Open(dir.path / "T.DBF").ok());
    ASSERT_TRUE(b.SetIndex("otdel+pod").ok()) << "tags belong to the file";

    // b appends a row: a finds it at once, in key order.
    Fill(b, {{S("    5"), S("       в"), 7.0}});
    EXPECT_EQ(WalkNumbers(a, 2), (std::vector<double>{5, 7, 4, 6, 2, 3, 1}));

    // a changes a key: the row moves in b's order.
    ASSERT_TRUE(a.FindKey({S("   12")}).value());
    ASSERT_TRUE(a.Edit().ok());
    ASSERT_TRUE(a.SetValue(0, S("    1")).ok());
    ASSERT_TRUE(a.Post().ok());
    EXPECT_EQ(WalkNumbers(b, 2), (std::vector<double>{1, 5, 7, 4, 6, 2, 3}));

    // b stands on a row that a deletes: b's Next goes on with the row after it.
    ASSERT_TRUE(b.FindKey({S("    7"), S("       а")}).value());
    EXPECT_EQ(b.GetNumber(2).value, 4);
    ASSERT_TRUE(a.FindKey({S("    7"), S("       а")}).value());
    ASSERT_TRUE(a.Delete().ok());
    EXPECT_EQ(a.GetNumber(2).value, 6) << "after a delete the cursor stands on the next row";
    EXPECT_FALSE(b.HasRecord());
    b.Next();
    EXPECT_EQ(b.GetNumber(2).value, 6);
    EXPECT_EQ(WalkNumbers(b, 2), (std::vector<double>{1, 5, 7, 6, 2, 3}));

    // Deleting the last row leaves the cursor on the new last row.
    a.Last();
    ASSERT_TRUE(a.Delete().ok());
    EXPECT_TRUE(a.Eof());
    EXPECT_EQ(a.GetNumber(2).value, 2);

    // Moving while editing posts the edit first.
    ASSERT_TRUE(a.Edit().ok());
    ASSERT_TRUE(a.SetValue(2, 60.0).ok());
    a.First();
    EXPECT_EQ(a.State(), DbfState::Browse);
    EXPECT_TRUE(b.Locate({2}, {60.0}).value());
}

TEST(DbfTable, MovingOnFromAnEditedKeyStartsAtItsNewPlace) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"K", 'N', 4, 0}}, {{1.0}, {3.0}, {5.0}, {7.0}});
    ASSERT_TRUE(t.AddIndex("k", "k").ok());
    ASSERT_TRUE(t.SetIndex("k").ok());
    ASSERT_TRUE(t.FindKey({3.0}).value());
    ASSERT_TRUE(t.Edit().ok());
    ASSERT_TRUE(t.SetValue(0, 6.0).ok());
    t.Next(); // posts 6, which now stands between 5 and 7
    EXPECT_EQ(t.GetNumber(0).value, 7);
    t.Prior();
    EXPECT_EQ(t.GetNumber(0).value, 6);
}

TEST(DbfTable, ProductionIndexByteIsRepairedOnWrite) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 2, 0}}, {{std::string("x")}});
    t.Close();
    ASSERT_TRUE(DbfSetHeaderByte(dir.path / "t.dbf", 28, 1).ok());

    // The header names an index file that is not there.
    Status st = t.Open(dir.path / "t.dbf");
    EXPECT_EQ(st.code(), kDbfErrMissingIndex);
    EXPECT_FALSE(t.Active());

    // With the index file beside it the table opens; the first write drops the stale file.
    WriteFileBytes(dir.path / "T.MDX", {1, 2, 3});
    ASSERT_TRUE(t.Open(dir.path / "t.dbf").ok());
    EXPECT_EQ(t.ProductionIndexByte(), 1);
    Fill(t, {{std::string("y")}});
    EXPECT_EQ(ReadFileBytes(dir.path / "t.dbf")[28], 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "T.MDX"));
    EXPECT_EQ(t.ProductionIndexByte(), 0);
}

// Byte 28 of a Visual FoxPro table holds its table flags, not an index flag: such a table
// opens without any index file beside it, and writing keeps the flags.
TEST(DbfTable, FoxProTableFlagsAreNoIndexFlag) {
    using qm::test::FoxProTable;
    TempDir dir;
    for (const uint8_t flags : {qm::test::kFoxProHasCdx, uint8_t(qm::test::kFoxProHasCdx | qm::test::kFoxProIsDatabase),
                                qm::test::kFoxProIsDatabase}) {
        SCOPED_TRACE(int(flags));
        const std::filesystem::path path = dir.path / "fox.dbf";
        WriteFileBytes(path, FoxProTable(flags, kDbfBulgarianDriver, {{"OTDEL", 'C', 5, 0}, {"N", 'N', 3, 0}},
                                         {"   12  4", "    7 11"}));
        DbfTable t;
        const Status st = t.Open(path);
        ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
        EXPECT_EQ(t.ProductionIndexByte(), 0);
        EXPECT_EQ(WalkNumbers(t, 1), (std::vector<double>{4, 11}));
        ASSERT_TRUE(t.CanModify());
        ASSERT_TRUE(t.Edit().ok());
        ASSERT_TRUE(t.SetValue(1, 5.0).ok());
        ASSERT_TRUE(t.Post().ok());
        Fill(t, {{S("    3"), 6.0}});
        t.Close();
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes[28], flags);
        ASSERT_TRUE(t.Open(path).ok());
        EXPECT_EQ(WalkNumbers(t, 1), (std::vector<double>{4, 5, 6}));
    }
}

TEST(DbfTable, FileNamesAreFoundWithoutRegardToCase) {
    TempDir dir;
    ASSERT_TRUE(DbfCreateTable(dir.path / "ABPO.DBF", kPod, kDbfBulgarianDriver).ok());
    DbfTable t;
    ASSERT_TRUE(t.Open(dir.path / "ABpo.dbf").ok());
    EXPECT_EQ(t.Path(), dir.path / "ABPO.DBF");
    EXPECT_EQ(FindTableFile(dir.path / "abpo.Dbf"), dir.path / "ABPO.DBF");
    EXPECT_FALSE(FindTableFile(dir.path / "abpo.dbt"));
    EXPECT_EQ(DbfCreateTable(dir.path / "abpo.dbf", kPod, 0).code(), kDbfErrTableExists);
    EXPECT_EQ(t.Open(dir.path / "missing.dbf").code(), kDbfErrNoSuchTable);
}

TEST(DbfTable, ReadOnlyTablesRefuseWrites) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 2, 0}}, {{std::string("x")}});
    DbfTable r;
    ASSERT_TRUE(r.Open(dir.path / "t.dbf", DbfOpenMode::ReadOnly).ok());
    EXPECT_FALSE(r.CanModify());
    EXPECT_EQ(r.Edit().code(), kDbfErrReadOnly);
    EXPECT_EQ(r.Append().code(), kDbfErrReadOnly);
    EXPECT_EQ(r.Delete().code(), kDbfErrReadOnly);
    EXPECT_TRUE(t.CanModify());
    t.Close();
    r.Close();

    std::filesystem::permissions(dir.path / "t.dbf", std::filesystem::perms::owner_read);
    test::AsOrdinaryUser(dir.path, [&] {
        ASSERT_TRUE(t.Open(dir.path / "t.dbf").ok());
        EXPECT_FALSE(t.CanModify());
        EXPECT_EQ(t.Edit().code(), kDbfErrReadOnly);
    });
}

TEST(DbfTable, ChangesByAnotherProgramAreReadOnTheNextScan) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 2, 0}}, {{std::string("x")}});
    ASSERT_TRUE(t.AddIndex("A", "A").ok());
    ASSERT_TRUE(t.SetIndex("A").ok());
    // Another program appends "ab" and counts it.
    std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
    bytes.pop_back();
    for (char c : std::string(" ab\x1A"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes[4] = 2;
    WriteFileBytes(dir.path / "t.dbf", bytes);
    EXPECT_EQ(Walk(t, 0), (std::vector<std::string>{"ab", "x"})) << "the tag is built again over the new rows";
    ASSERT_NE(t.ActiveTag(), nullptr);
    EXPECT_EQ(t.ActiveTag()->Order().size(), 2u);
}

TEST(DbfTable, AnEditStartsFromTheRowAsAnotherProgramLeftIt) {
    TempDir dir;
    const std::vector<DbfFieldDef> defs = {{"A", 'C', 2, 0}, {"B", 'C', 2, 0}};
    DbfTable t;
    Make(t, dir.path / "t.dbf", defs, {{std::string("x"), std::string("1")}});
    // The row is named by its key A.
    ASSERT_TRUE(t.AddIndex("A", "A").ok());
    ASSERT_TRUE(t.SetIndex("A").ok());
    // Another program changes the second column (its new file renamed into place).
    {
        DbfTable other;
        Make(other, dir.path / "new.dbf", defs, {{std::string("x"), std::string("2")}});
    }
    std::filesystem::rename(dir.path / "new.dbf", dir.path / "t.dbf");
    ASSERT_TRUE(t.Edit().ok());
    EXPECT_EQ(t.GetString(1), "2");
    ASSERT_TRUE(t.SetValue(0, std::string("y")).ok());
    ASSERT_TRUE(t.Post().ok());
    const std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
    ASSERT_EQ(bytes.size(), 32u + 64u + 1u + 5u + 1u);
    EXPECT_EQ(std::string(bytes.begin() + 97, bytes.begin() + 102), " y 2 ") << "the other program's change is kept";
}

TEST(DbfTable, AnEditIsNotPostedOverARowAnotherProgramChangedMeanwhile) {
    TempDir dir;
    const std::vector<DbfFieldDef> defs = {{"A", 'C', 2, 0}, {"B", 'C', 2, 0}};
    // Another program writes the rows (its new file renamed into place).
    auto other = [&](const std::vector<Row>& rows) {
        {
            DbfTable o;
            Make(o, dir.path / "new.dbf", defs, rows);
        }
        std::filesystem::rename(dir.path / "new.dbf", dir.path / "t.dbf");
    };
    auto records = [&] {
        const std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
        return std::string(bytes.begin() + 97, bytes.end() - 1);
    };
    DbfTable t;
    Make(t, dir.path / "t.dbf", defs, {{std::string("x"), std::string("1")}, {std::string("z"), std::string("1")}});
    t.First();

    // A change to another row does not stand in the way.
    ASSERT_TRUE(t.Edit().ok());
    ASSERT_TRUE(t.SetValue(0, std::string("y")).ok());
    other({{std::string("x"), std::string("1")}, {std::string("z"), std::string("2")}});
    ASSERT_TRUE(t.Post().ok());
    EXPECT_EQ(records(), " y 1  z 2 ");

    // A change to the row being edited is kept; the edit is refused until it starts again.
    ASSERT_TRUE(t.Edit().ok());
    ASSERT_TRUE(t.SetValue(1, std::string("3")).ok());
    other({{std::string("q"), std::string("1")}, {std::string("z"), std::string("2")}});
    Status st = t.Post();
    EXPECT_EQ(st.code(), kDbfErrState) << Win1251ToUtf8(st.message());
    EXPECT_EQ(t.State(), DbfState::Edit);
    EXPECT_EQ(records(), " q 1  z 2 ");
    t.Cancel();
    // Without a tag a changed row cannot be followed for certain: the user finds it again.
    t.First();
    ASSERT_TRUE(t.Edit().ok());
    ASSERT_TRUE(t.SetValue(1, std::string("3")).ok());
    ASSERT_TRUE(t.Post().ok());
    EXPECT_EQ(records(), " q 3  z 2 ");
}

TEST(DbfTable, AnEditAfterAnotherProgramPackedTheTableWritesOnlyTheRowShown) {
    const std::vector<DbfFieldDef> defs = {{"K", 'C', 1, 0}, {"N", 'C', 1, 0}};
    auto row = [](const char* k, const char* n) { return Row{std::string(k), std::string(n)}; };
    struct Case {
        const char* what;
        bool tagged;
        std::vector<Row> packed; // the table as the other program leaves it
        bool edits;
        const char* after; // the records after the edit of "b" to 9 (flag, K, N each)
    };
    const std::vector<Case> cases = {
        {"a row before it packed out: found where it moved", true, {row("b", "2"), row("c", "3")}, true, " b9 c3"},
        {"the same in natural order", false, {row("b", "2"), row("c", "3")}, true, " b9 c3"},
        {"the row itself packed out", true, {row("a", "1"), row("c", "3")}, false, " a1 c3"},
        {"the row itself packed out, natural order", false, {row("a", "1"), row("c", "3")}, false, " a1 c3"},
        {"changed in its place: the edit starts from the change",
         true,
         {row("a", "1"), row("b", "5"), row("c", "3")},
         true,
         " a1 b9 c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DbfTable t;
        MakeOnB(t, dir.path / "t.dbf", defs, {row("a", "1"), row("b", "2"), row("c", "3")}, c.tagged);
        WrittenByAnotherProgram(dir.path / "t.dbf", defs, c.packed);
        const Status st = t.Edit();
        EXPECT_EQ(st.ok(), c.edits) << Win1251ToUtf8(st.message());
        if (st.ok()) {
            EXPECT_EQ(t.GetString(0), "b");
            ASSERT_TRUE(t.SetValue(1, std::string("9")).ok());
            ASSERT_TRUE(t.Post().ok());
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
        EXPECT_EQ(std::string(bytes.begin() + 97, bytes.end() - 1), c.after);
    }
}

// Another program rewrites the table while a handle stands on "b"; the file is read anew
// by the handle itself, by another handle on it, or by the look every table gets before the
// map draws. Whoever read it, a bare Edit or Delete of the handle acts on "b" where it now
// stands, or on nothing when "b" is gone or cannot be told from another row; never on the
// row that took its record number.
TEST(DbfTable, EditAndDeleteFollowTheirRowWhoeverReadTheFileAnew) {
    const std::vector<DbfFieldDef> defs = {{"K", 'C', 1, 0}, {"N", 'C', 1, 0}};
    auto row = [](const char* k, const char* n) { return Row{std::string(k), std::string(n)}; };
    enum Reader { Itself, OtherHandle, LookAtDisk };
    struct Case {
        const char* what;
        bool tagged;
        Reader reader;
        bool deletes;             // Delete, or an Edit that sets N to 9
        std::vector<Row> written; // the table as the other program leaves it
        bool acts;
        const char* after; // the records afterwards (flag, K, N each)
    };
    const std::vector<Case> cases = {
        {"a row before it packed out, read by another handle",
         true,
         OtherHandle,
         false,
         {row("b", "2"), row("c", "3")},
         true,
         " b9 c3"},
        {"the same in natural order", false, OtherHandle, false, {row("b", "2"), row("c", "3")}, true, " b9 c3"},
        {"read by the look before drawing", false, LookAtDisk, false, {row("b", "2"), row("c", "3")}, true, " b9 c3"},
        {"a delete after the pack", false, OtherHandle, true, {row("b", "2"), row("c", "3")}, true, "*b2 c3"},
        {"a delete after the pack, tagged", true, LookAtDisk, true, {row("b", "2"), row("c", "3")}, true, "*b2 c3"},
        {"the row itself packed out", true, OtherHandle, false, {row("a", "1"), row("c", "3")}, false, " a1 c3"},
        {"the row itself packed out, a delete",
         false,
         OtherHandle,
         true,
         {row("a", "1"), row("c", "3")},
         false,
         " a1 c3"},
        {"without a tag, a row with other values throughout in its place is not taken for it",
         false,
         OtherHandle,
         false,
         {row("a", "1"), row("x", "7"), row("c", "3")},
         false,
         " a1 x7 c3"},
        {"the same read by the handle itself",
         false,
         Itself,
         true,
         {row("a", "1"), row("x", "7"), row("c", "3")},
         false,
         " a1 x7 c3"},
        {"without a tag, a row changed in its place cannot be told from a look-alike put there",
         false,
         OtherHandle,
         false,
         {row("a", "1"), row("b", "5"), row("c", "3")},
         false,
         " a1 b5 c3"},
        {"with a tag, its key kept",
         true,
         Itself,
         false,
         {row("a", "1"), row("b", "5"), row("c", "3")},
         true,
         " a1 b9 c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DbfTable t;
        MakeOnB(t, dir.path / "t.dbf", defs, {row("a", "1"), row("b", "2"), row("c", "3")}, c.tagged);
        WrittenByAnotherProgram(dir.path / "t.dbf", defs, c.written);
        if (c.reader == OtherHandle) {
            DbfTable reader;
            ASSERT_TRUE(reader.Open(dir.path / "t.dbf", DbfOpenMode::ReadOnly).ok());
        } else if (c.reader == LookAtDisk) {
            DbfLookAtDisk(dir.path / "t.dbf");
        }
        Status st = c.deletes ? t.Delete() : t.Edit();
        EXPECT_EQ(st.ok(), c.acts) << Win1251ToUtf8(st.message());
        if (st.ok() && !c.deletes) {
            EXPECT_EQ(t.GetString(0), "b");
            ASSERT_TRUE(t.SetValue(1, std::string("9")).ok());
            ASSERT_TRUE(t.Post().ok());
        }
        if (!st.ok()) {
            EXPECT_NE(Win1251ToUtf8(st.message()).find("друга програма"), std::string::npos);
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
        EXPECT_EQ(std::string(bytes.begin() + 97, bytes.end() - 1), c.after);
    }
}

// An edit refused because another program wrote its row meanwhile starts again from that
// row with the columns set kept (Rebase), and then goes in without undoing the other
// program's change; when the row went, it cannot.
TEST(DbfTable, ARefusedEditRebasedOntoTheRowAsItIsNowKeepsBothChanges) {
    const std::vector<DbfFieldDef> defs = {{"K", 'C', 1, 0}, {"N", 'C', 1, 0}, {"M", 'C', 1, 0}};
    auto row = [](const char* k, const char* n, const char* m) {
        return Row{std::string(k), std::string(n), std::string(m)};
    };
    struct Case {
        const char* what;
        std::vector<Row> written;
        bool rebased;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"another column changed", {row("a", "1", "1"), row("b", "2", "7"), row("c", "3", "3")}, true, " a11 b97 c33"},
        {"the same column changed: what was typed goes in",
         {row("a", "1", "1"), row("b", "5", "2"), row("c", "3", "3")},
         true,
         " a11 b92 c33"},
        {"packed and changed: found by its key", {row("b", "2", "7"), row("c", "3", "3")}, true, " b97 c33"},
        {"gone", {row("a", "1", "1"), row("c", "3", "3")}, false, " a11 c33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DbfTable t;
        MakeOnB(t, dir.path / "t.dbf", defs, {row("a", "1", "1"), row("b", "2", "2"), row("c", "3", "3")}, true);
        ASSERT_TRUE(t.Edit().ok());
        ASSERT_TRUE(t.SetValue(1, std::string("9")).ok());
        WrittenByAnotherProgram(dir.path / "t.dbf", defs, c.written);
        const Status refused = t.Post();
        if (c.rebased) {
            ASSERT_FALSE(refused.ok());
            const Result<bool> rebased = t.Rebase();
            ASSERT_TRUE(rebased.ok() && rebased.value()) << Win1251ToUtf8(rebased.status().message());
            ASSERT_TRUE(t.Post().ok());
        } else {
            EXPECT_FALSE(refused.ok());
            EXPECT_FALSE(t.Rebase().ok());
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
        EXPECT_EQ(std::string(bytes.begin() + 129, bytes.end() - 1), c.after);
    }
}

TEST(DbfTable, AFileReplacedWhileStillBeingWrittenStaysShared) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 1, 0}}, {{std::string("a")}});
    const std::vector<uint8_t> good = ReadFileBytes(dir.path / "t.dbf");
    // Another program writes a new file in its place: first the header of rows that are
    // not there yet, then the whole table.
    std::vector<uint8_t> partial = good;
    partial[4] = 5;
    WriteFileBytes(dir.path / "new.dbf", partial);
    std::filesystem::rename(dir.path / "new.dbf", dir.path / "t.dbf");
    t.First(); // cannot read the new file yet
    WriteFileBytes(dir.path / "t.dbf", good);
    DbfTable u;
    ASSERT_TRUE(u.Open(dir.path / "t.dbf").ok());
    EXPECT_EQ(u.File(), t.File()) << "both handles on one file share its rows";
    EXPECT_EQ(t.LiveCount(), 1u);
}

TEST(DbfTable, WritesToATableAnotherProgramRemovedFail) {
    TempDir dir;
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 1, 0}}, {{std::string("a")}});
    std::filesystem::remove(dir.path / "t.dbf");
    ASSERT_TRUE(t.Append().ok());
    ASSERT_TRUE(t.SetValue(0, std::string("b")).ok());
    EXPECT_EQ(t.Post().code(), kDbfErrIo) << "the row would go into a file nobody can open again";
    t.Cancel();
    t.First();
    EXPECT_EQ(t.Delete().code(), kDbfErrIo);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.dbf"));
}

TEST(DbfTable, DeleteRefusesARowThatAnotherProgramMovedOrChanged) {
    TempDir dir;
    const std::vector<DbfFieldDef> defs = {{"A", 'C', 1, 0}};
    DbfTable t;
    Make(t, dir.path / "t.dbf", defs, {{std::string("a")}, {std::string("b")}, {std::string("c")}});
    ASSERT_TRUE(t.GoTo(1));
    // Another program packs the table without "b": "c" is now the second record.
    {
        DbfTable o;
        Make(o, dir.path / "new.dbf", defs, {{std::string("a")}, {std::string("c")}});
    }
    std::filesystem::rename(dir.path / "new.dbf", dir.path / "t.dbf");
    Status st = t.Delete();
    EXPECT_EQ(st.code(), kDbfErrState) << Win1251ToUtf8(st.message());
    std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "t.dbf");
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.end() - 1), " a c");
    // Once the handle shows the row as it is, it is deleted.
    ASSERT_TRUE(t.GoTo(1));
    ASSERT_TRUE(t.Delete().ok());
    bytes = ReadFileBytes(dir.path / "t.dbf");
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.end() - 1), " a*c");
}

TEST(DbfTable, EditIsNotPostedIntoATableRebuiltMeanwhile) {
    TempDir dir;
    // The rebuilt table: another program added a wide column and renamed its file into place.
    auto rebuild = [&](const std::filesystem::path& path) {
        DbfTable other;
        Make(other, dir.path / "new.dbf", {{"A", 'C', 2, 0}, {"B", 'C', 40, 0}}, {{std::string("k"), S("пази")}});
        other.Close();
        std::filesystem::rename(dir.path / "new.dbf", path);
    };
    auto rowOf = [&](const std::filesystem::path& path) {
        DbfTable check;
        EXPECT_TRUE(check.Open(path).ok());
        return std::vector<std::string>{check.GetString(0), Win1251ToUtf8(check.Text(1))};
    };
    const std::vector<std::string> kept = {"k", "пази"};

    // Found when the post looks at the file.
    DbfTable t;
    Make(t, dir.path / "t.dbf", {{"A", 'C', 2, 0}}, {{std::string("x")}});
    ASSERT_TRUE(t.Edit().ok());
    ASSERT_TRUE(t.SetValue(0, std::string("y")).ok());
    rebuild(dir.path / "t.dbf");
    Status st = t.Post();
    EXPECT_EQ(st.code(), kDbfErrState) << Win1251ToUtf8(st.message());
    EXPECT_EQ(t.State(), DbfState::Edit);
    EXPECT_EQ(rowOf(dir.path / "t.dbf"), kept);

    // Found by another handle on the same file first: the buffer is neither read, written
    // nor posted.
    DbfTable u, reader;
    Make(u, dir.path / "u.dbf", {{"A", 'C', 2, 0}}, {{std::string("x")}});
    ASSERT_TRUE(reader.Open(dir.path / "u.dbf").ok());
    ASSERT_TRUE(u.Append().ok());
    rebuild(dir.path / "u.dbf");
    reader.First(); // reads the rebuilt file
    EXPECT_EQ(u.FieldCount(), 2);
    EXPECT_EQ(u.Raw(1), "");
    EXPECT_EQ(u.SetValue(1, std::string("zz")).code(), kDbfErrState);
    EXPECT_EQ(u.Post().code(), kDbfErrState);
    EXPECT_EQ(rowOf(dir.path / "u.dbf"), kept);
    u.Cancel();
    EXPECT_TRUE(u.Append().ok());
    EXPECT_TRUE(u.SetValue(1, std::string("zz")).ok()) << "a new buffer fits the new layout";
}

TEST(DbfTable, ManyRowsAtOnceKeepTheTagsInOrder) {
    TempDir dir;
    DbfTable source;
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({static_cast<double>((i * 7919) % 1000)});
    Make(source, dir.path / "s.dbf", {{"K", 'N', 4, 0}}, rows);
    DbfTable dest;
    Make(dest, dir.path / "d.dbf", {{"K", 'N', 4, 0}}, {{500.5}});
    ASSERT_TRUE(dest.AddIndex("k", "k").ok());
    ASSERT_TRUE(dest.SetIndex("k").ok());
    ASSERT_TRUE(DbfBatchAppend(source, dest).ok());
    Fill(dest, {{-1.0}});
    std::vector<double> keys = WalkNumbers(dest, 0);
    ASSERT_EQ(keys.size(), 302u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), -1);
    EXPECT_TRUE(dest.FindKey({501.0}).value()); // 500.5 as its column of no decimals holds it
}

TEST(DbfTable, EmptyRenameAndDeleteTakeTheCompanions) {
    TempDir dir;
    {
        DbfTable t;
        Make(t, dir.path / "12345KE.DBF", {{"NOMKE", 'N', 10, 0}}, {{1.0}, {2.0}});
        ASSERT_TRUE(t.Empty().ok());
        EXPECT_TRUE(t.IsEmpty());
        EXPECT_TRUE(t.Eof() && t.Bof());
        EXPECT_EQ(ReadFileBytes(dir.path / "12345KE.DBF").size(), 32u + 32u + 1u + 1u);
        EXPECT_EQ(DbfRenameTable(dir.path / "12345ke.dbf", dir.path / "x.dbf").code(), kDbfErrBusy);
    }
    WriteFileBytes(dir.path / "12345KE.MDX", {1});
    WriteFileBytes(dir.path / "12345ke.dbt", {2});
    ASSERT_TRUE(DbfCreateTable(dir.path / "other.dbf", {{"A", 'C', 1, 0}}, 0).ok());
    EXPECT_EQ(DbfRenameTable(dir.path / "12345ke.dbf", dir.path / "OTHER.dbf").code(), kDbfErrTableExists);
    EXPECT_EQ(DbfRenameTable(dir.path / "none.dbf", dir.path / "y.dbf").code(), kDbfErrNoSuchTable);
    ASSERT_TRUE(DbfRenameTable(dir.path / "12345ke.dbf", dir.path / "12345up.dbf").ok());
    EXPECT_TRUE(std::filesystem::exists(dir.path / "12345up.dbf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "12345up.MDX"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "12345up.dbt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "12345KE.DBF"));
    ASSERT_TRUE(DbfDeleteTable(dir.path / "12345UP.DBF").ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "12345up.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "12345up.MDX"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "12345up.dbt"));
    EXPECT_TRUE(DbfDeleteTable(dir.path / "12345UP.DBF").ok()) << "deleting what is gone is no error";
}

TEST(DbfTable, BatchAppendMatchesColumnsByPosition) {
    TempDir dir;
    DbfTable source;
    Make(source, dir.path / "old.dbf",
         {{"NAME", 'C', 10, 0}, {"VAL", 'N', 6, 2}, {"D", 'D', 0, 0}, {"NUM", 'C', 5, 0}, {"EXTRA", 'C', 3, 0}},
         {{S("Дървесина"), 12.34, DbfDate{2004, 3, 25}, std::string("42"), std::string("zz")},
          {S("x"), DbfValue{}, DbfValue{}, std::string("abc"), DbfValue{}},
          {S("изтрит"), 1.0, DbfValue{}, DbfValue{}, DbfValue{}}});
    ASSERT_TRUE(source.Delete().ok()); // the last row: not carried over
    DbfTable dest;
    Make(dest, dir.path / "new.dbf", {{"NAME", 'C', 4, 0}, {"VAL", 'N', 8, 1}, {"D", 'C', 10, 0}, {"NUM", 'N', 5, 0}},
         {});
    Result<uint32_t> moved = DbfBatchAppend(source, dest);
    ASSERT_TRUE(moved.ok()) << Win1251ToUtf8(moved.status().message());
    EXPECT_EQ(moved.value(), 2u);
    dest.First();
    EXPECT_EQ(dest.GetString(0), S("Дърв"));
    EXPECT_EQ(dest.Raw(1), "    12.3");
    EXPECT_EQ(dest.GetString(2), "25.03.2004");
    EXPECT_EQ(dest.GetNumber(3).value, 42);
    dest.Next();
    EXPECT_TRUE(dest.IsNull(1));
    EXPECT_TRUE(dest.IsNull(3)) << "a text that is no number arrives as none";

    // A number too wide for its new column stops the whole append.
    DbfTable narrow;
    Make(narrow, dir.path / "narrow.dbf", {{"NAME", 'C', 4, 0}, {"VAL", 'N', 1, 0}}, {});
    Result<uint32_t> failed = DbfBatchAppend(source, narrow);
    EXPECT_EQ(failed.status().code(), kDbfErrValue);
    EXPECT_EQ(narrow.RecordCount(), 0u);
    EXPECT_EQ(ReadFileBytes(dir.path / "narrow.dbf").size(), 32u + 64u + 2u);
}
