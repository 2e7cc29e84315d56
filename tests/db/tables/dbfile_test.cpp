/*
 * Exercises the table-file object that stands between the program and a dBASE table: opening with
 * creation and repair, rebuilding an outdated structure, and the cache that limits how many tables
 * are open. A small derived class supplies the field list and the hooks the base calls while
 * opening, and counts the calls. Tests first put files into a temporary folder, then call Make,
 * which opens the table, and judge by the files left, the header bytes and the collected reports.
 * The cache has to exist before a table is opened, so the fixture makes it for each test. The
 * final test shows where reports go when no hook is set.
 */
#include "db/tables/dbfile.h"

#include "db/tables/dbfcache.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfops.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/foxprotable.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::ReadFileBytes;
using qm::test::TempDir;
using qm::test::WriteFileBytes;

namespace {

// Gives the first columns of one fixed list, at most six. The first three match kOldPod, so a list
// of 3 leaves such a table as it is and a list of 6 makes it be rebuilt. For ftBCD the last two
// numbers are decimals and width: XA is six places with one decimal.
std::vector<tdefrec> PodFields(int columns) {
    std::vector<tdefrec> f = {{"OTDEL", ftString, 5, 0}, {"POD", ftString, 8, 0},    {"AREA", ftBCD, 0, 8},
                              {"XA", ftBCD, 1, 6},       {"TESTDATE", ftDate, 0, 0}, {"VAVOD", ftBoolean, 0, 0}};
    f.resize(static_cast<size_t>(columns));
    return f;
}

// A progress window that keeps its caption (UTF-8).
struct tcaptionprogress : tfeedback {
    // Captions arrive in Windows-1251 and are kept converted, so tests can compare them with plain
    // literals.
    std::string caption;
    void SetCaption(std::string_view c) override { caption = Win1251ToUtf8(c); }
    void ProcessEvents() override {}
};

// A table object as the inventory tables make them: its own field list, and a structure
// check that rebuilds the table when it has fewer columns than the list.
class ttesttable : public tdbfile {
public:
    std::vector<tdefrec> fields = PodFields(6);
    // Counts the calls of CreateFile, showing both that a missing table was made and that the
    // attempts come to an end.
    int creates = 0;
    // When false, CreateFile reports success without making a file, the case in which opening
    // could go on trying.
    bool createMakesFile = true;
    int binds = 0;

    // The tags are given as key expressions, and the first becomes the active one after opening.
    void Make(const std::string& fileName, std::vector<std::string> tags = {"otdel+pod", "otdel", "pod"}) {
        Init(fileName, tags);
    }
    bool CreateFile() override {
        ++creates;
        if (createMakesFile) CreateDbfTable(Folder(), TableName(), fields);
        return true;
    }
    // Compares the number of columns, not their names or types. A table with as many columns as
    // the list, or more, is left alone. The result is dropped because a failed rebuild leaves its
    // error in LastError and the table usable.
    void CheckStructure() override {
        if (Table().Active() && Table().FieldCount() < static_cast<int>(fields.size())) (void)Restructure();
    }
    void BindFields() override { ++binds; }
};

// Gives each test its own folder, a new cache and a list of reports. Tables are locals of the test
// bodies, so they are gone before TearDown frees the cache.
class DbFile : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDbfCache();
        // Failures are collected in the list instead of being shown, so tests can count them and
        // look for words in them.
        SetDbReportHook(qm::test::CollectDbReports(reports));
    }
    // The hook fills this fixture's own list and must be taken off before the list goes. One test
    // frees the cache itself, so freeing it here may be the second time.
    void TearDown() override {
        FreeDbfCache();
        SetDbReportHook(nullptr);
    }
    std::string Path(const std::string& name) const { return (dir.path / name).string(); }

    // A table file written directly, with rows, as an older program left it.
    void WriteTable(const std::string& name, const std::vector<DbfFieldDef>& defs,
                    const std::vector<std::vector<DbfValue>>& rows, uint8_t driver = kDbfBulgarianDriver) {
        qm::test::MakeDbf(dir.path / name, defs, rows, driver);
    }

    TempDir dir;
    std::vector<std::string> reports;
};

// The older three-column layout: the same names and widths as the start of PodFields, without the
// three later columns.
const std::vector<DbfFieldDef> kOldPod = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"AREA", 'N', 8, 0}};

} // namespace

TEST_F(DbFile, AMissingTableIsCreatedAndOpenedWithItsTags) {
    ttesttable t;
    t.Make(Path("ABpo"));
    EXPECT_TRUE(t.Opened());
    EXPECT_EQ(t.creates, 1);
    // The name was given without an extension; a newly made file gets ".DBF" in capitals.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "ABpo.DBF"));
    EXPECT_EQ(t.Table().FieldCount(), 6);
    EXPECT_EQ(t.Table().LanguageDriverName(), "BGDB868");
    EXPECT_EQ(t.Table().TagNames(), (std::vector<std::string>{"otdel+pod", "otdel", "pod"}));
    EXPECT_EQ(t.Table().IndexName(), "otdel+pod");
    EXPECT_EQ(t.binds, 1);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_FALSE(t.IsReadOnly());
    EXPECT_TRUE(DbfCache->Holds(&t));
    EXPECT_EQ(t.FileName(), Path("ABpo"));
    EXPECT_EQ(t.BareName(), "ABpo");
    EXPECT_EQ(t.Folder(), dir.path.string() + "/");
    // One name for each tag: the first has no number and the following ones count from 2.
    EXPECT_EQ(t.LegacyIndexFiles(), (std::vector<std::string>{Path("ABpo.ntx"), Path("ABpo2.ntx"), Path("ABpo3.ntx")}));
}

TEST_F(DbFile, AForeignLanguageDriverIsReplacedAndTheIndexFileDropped) {
    // 0x57 stands in the header's language driver byte instead of the Bulgarian 0x8E, and this
    // alone sets off the repair, the columns being as listed.
    WriteTable("ABpo.dbf", kOldPod, {{W1251("    7"), W1251("       а"), 10.0}}, 0x57);
    // Spelled in another case than the table, so the deletion has to match names without regard to
    // case. The three bytes are no index, and opening still succeeds.
    WriteFileBytes(dir.path / "ABPO.MDX", {1, 2, 3});
    ttesttable t;
    t.fields = PodFields(3);
    t.Make(Path("ABpo"));
    ASSERT_TRUE(t.Opened());
    // Byte 29 of a dBASE header names the language driver.
    EXPECT_EQ(ReadFileBytes(dir.path / "ABpo.dbf")[29], 0x8E);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABPO.MDX"));
    EXPECT_TRUE(t.Table().FindKey({W1251("    7"), W1251("       а")}).value()) << "tags built again";
}

TEST_F(DbFile, AHeaderNamingAMissingIndexIsRepairedOnce) {
    WriteTable("ABpo.dbf", kOldPod, {{W1251("    7"), W1251("       а"), 10.0}});
    // Byte 28 set to 1 says that a production index belongs to the table, and no such file is
    // there.
    ASSERT_TRUE(DbfSetHeaderByte(dir.path / "ABpo.dbf", 28, 1).ok());
    ttesttable t;
    t.fields = PodFields(3);
    t.Make(Path("ABpo"));
    ASSERT_TRUE(t.Opened());
    EXPECT_EQ(ReadFileBytes(dir.path / "ABpo.dbf")[28], 0);
    // The repair changes the header flag and keeps the row.
    EXPECT_EQ(t.RecordCount(), 1);
}

// Visual FoxPro keeps its table flags in byte 28: the table opens as it is, and the repair
// of a missing index file leaves that byte alone.
TEST_F(DbFile, FoxProTableFlagsAreNotRepairedAway) {
    // The row is written out at full width: 5 places for OTDEL, 8 for POD and 8 for AREA, numbers
    // aligned right.
    const std::vector<uint8_t> image = qm::test::FoxProTable(
        qm::test::kFoxProHasCdx | qm::test::kFoxProHasMemo, kDbfBulgarianDriver,
        {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"AREA", 'N', 8, 0}}, {W1251("    7       а      10")});
    WriteFileBytes(dir.path / "ABpo.dbf", image);
    ttesttable t;
    t.fields = PodFields(3);
    t.Make(Path("ABpo"));
    ASSERT_TRUE(t.Opened()) << Win1251ToUtf8(t.LastError().message());
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(reports.empty());
    t.Close();
    tdbfile::ClearProductionIndexFlag(Path("ABpo.dbf"));
    // The whole file can be compared because the image already carries the Bulgarian driver, so
    // opening has no reason to write byte 29.
    EXPECT_EQ(ReadFileBytes(dir.path / "ABpo.dbf"), image);
}

TEST_F(DbFile, RepairsAreNotRepeatedWithoutEnd) {
    // CreateFile claims success without making the file: the engine answers 10024 again.
    ttesttable t;
    t.createMakesFile = false;
    t.Make(Path("ABpo"));
    EXPECT_FALSE(t.Opened());
    // After the second attempt the missing file is accepted as the result, and the table stays
    // closed with the engine's error.
    EXPECT_EQ(t.creates, 2);
    EXPECT_EQ(t.LastError().code(), kDbfErrNoSuchTable);
    // Two attempts, but one report: the user is told once, at the end.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("ABpo.DBF не съществува"), std::string::npos) << reports[0];
    // A later request to open fails as well, and the failed table takes up no place in the cache.
    EXPECT_FALSE(t.CheckOpen());
    EXPECT_FALSE(DbfCache->Holds(&t));
}

TEST_F(DbFile, LegacyIndexFilesAreDeletedWithTheMdx) {
    WriteTable("ABpo.dbf", kOldPod, {});
    WriteFileBytes(dir.path / "ABPO2.NTX", {1});
    WriteFileBytes(dir.path / "ABpo.mdx", {1});
    WriteFileBytes(dir.path / "ABpo.ntx", {1});
    ttesttable t;
    t.fields = PodFields(3);
    t.Make(Path("ABpo"));
    // ABPO2.NTX is the legacy name of the second tag, found although its case differs.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABPO2.NTX"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABpo.ntx"));
    // The .mdx goes because legacy files lay beside it. The second half of the test has an .mdx
    // alone, and there it stays.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABpo.mdx"));
    EXPECT_TRUE(t.Opened());

    // Without a legacy file the index file is not touched here.
    WriteFileBytes(dir.path / "ABdv.MDX", {1});
    ttesttable dv;
    dv.Make(Path("ABdv"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "ABdv.MDX"));
}

TEST_F(DbFile, RestructureKeepsTheRowsByPosition) {
    WriteTable("12345KE.DBF", kOldPod,
               {{W1251("    7"), W1251("       а"), 10.0}, {W1251("   12"), W1251("     1  "), 20.0}});
    // Leftovers of an old rebuild of another table of the territory stay untouched.
    WriteTable("12345up.dbf", {{"X", 'C', 1, 0}}, {{std::string("x")}});
    const auto leftover = ReadFileBytes(dir.path / "12345up.dbf");
    ttesttable t;
    // The file has three columns and the list six, so CheckStructure rebuilds the table during
    // this call.
    t.Make(Path("12345KE"), {"otdel+pod"});
    ASSERT_TRUE(t.Opened()) << Win1251ToUtf8(t.LastError().message());
    DbfTable& table = t.Table();
    EXPECT_EQ(table.FieldCount(), 6);
    EXPECT_EQ(table.LiveCount(), 2u);
    // The active tag is built from two columns, and the key gives the first of them: a leading
    // part is enough to find the row.
    ASSERT_TRUE(table.FindKey({W1251("   12")}).value());
    EXPECT_EQ(table.GetNumber(2).value, 20);
    // Columns 3 and 5 are new, so rows carried over have no value in them.
    EXPECT_TRUE(table.IsNull(3));
    EXPECT_TRUE(table.IsNull(5));
    EXPECT_EQ(ReadFileBytes(dir.path / "12345up.dbf"), leftover);
    // The rebuilt file keeps its name and nothing else is left behind.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before comparing. With the
    // table still open, the list also shows that its tag leaves no index file on disk.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"12345KE.DBF", "12345up.dbf"}));
    EXPECT_TRUE(reports.empty());
}

// A rebuild cut short left its copy beside the table: the next rebuild of that table
// removes it, and never the copy of another table.
TEST_F(DbFile, ARestructureRemovesTheCopyThatAnEarlierOneLeftBehind) {
    WriteTable("ABpo.dbf", kOldPod, {{W1251("    7"), W1251("       а"), 10.0}});
    // The first name is a leftover of this table: its name, "~tmp", six characters and the
    // extension in either case. The second belongs to another table, and the third has five
    // characters after "~tmp", so it does not follow the pattern and is kept.
    for (const char* name : {"ABpo~tmpk3Xq9Z.DBF", "ABdv~tmpk3Xq9Z.dbf", "ABpo~tmpk3Xq9.dbf"})
        WriteTable(name, {{"X", 'C', 1, 0}}, {{std::string("x")}});
    ttesttable t;
    t.Make(Path("ABpo"));
    ASSERT_TRUE(t.Opened()) << Win1251ToUtf8(t.LastError().message());
    EXPECT_EQ(t.Table().FieldCount(), 6);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"ABdv~tmpk3Xq9Z.dbf", "ABpo.dbf", "ABpo~tmpk3Xq9.dbf"}));
}

TEST_F(DbFile, AFailedRestructureKeepsTheOriginal) {
    // 12345678 needs eight places and the new AREA column will have four, so the rebuild fails
    // while copying this row.
    WriteTable("ABpo.dbf", kOldPod, {{W1251("    7"), W1251("       а"), 12345678.0}});
    const auto before = ReadFileBytes(dir.path / "ABpo.dbf");
    ttesttable t;
    t.fields = PodFields(6);
    t.fields[2] = {"AREA", ftBCD, 0, 4}; // the new AREA column is too narrow for the rows
    t.Make(Path("ABpo"));
    // The failure does not keep the table from opening; it is used with its three old columns.
    ASSERT_TRUE(t.Opened());
    EXPECT_EQ(ReadFileBytes(dir.path / "ABpo.dbf"), before);
    EXPECT_EQ(t.Table().FieldCount(), 3);
    EXPECT_EQ(t.Table().LiveCount(), 1u);
    // The error of the rebuild is kept although the table is open, so a caller can still learn why
    // the columns are missing.
    EXPECT_EQ(t.LastError().code(), kDbfErrValue);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("AREA"), std::string::npos) << reports[0];
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, 1u) << "the copy is removed";
}

TEST_F(DbFile, TheCacheClosesTheTableOpenedLongestAgo) {
    std::vector<std::unique_ptr<ttesttable>> tables;
    // One table more than the 20 the cache holds, so opening the last pushes out t0.
    for (int i = 0; i < 21; ++i) {
        tables.push_back(std::make_unique<ttesttable>());
        std::string name = "t";
        name += std::to_string(i);
        tables.back()->Make(Path(name), {"otdel"});
    }
    EXPECT_EQ(DbfCache->HeldCount(), 20);
    EXPECT_FALSE(tables[0]->Opened());
    EXPECT_FALSE(tables[0]->Table().Active());
    EXPECT_TRUE(tables[1]->Opened());

    // A row operation reopens it and closes the next oldest.
    EXPECT_TRUE(tables[0]->CheckOpen());
    // Reopening brings the tag back as well, so the caller goes on in the same order of rows.
    EXPECT_EQ(tables[0]->Table().IndexName(), "otdel");
    EXPECT_FALSE(tables[1]->Opened());
    EXPECT_EQ(DbfCache->HeldCount(), 20);

    // A touched table goes to the end of the line.
    tables[2]->TouchCache();
    // The line now begins with t3, because t0 went to its end when reopened and t2 when touched.
    // Opening t1 again therefore closes t3 and spares t2, which would have been next.
    EXPECT_TRUE(tables[1]->CheckOpen());
    EXPECT_TRUE(tables[2]->Opened());
    EXPECT_FALSE(tables[3]->Opened());

    // Closing a table that is not held changes nothing.
    tables[3]->Close();
    EXPECT_EQ(DbfCache->HeldCount(), 20);

    // A freed table leaves the cache.
    tables[4].reset();
    // t3 was not held, so closing it left 20; t4 was, so destroying it gives back one place.
    EXPECT_EQ(DbfCache->HeldCount(), 19);

    // The record count of a closed table comes from its file.
    EXPECT_EQ(tables[3]->RecordCount(), 0);

    // Frees the cache while table objects still exist. The tables it holds are closed with it, and
    // the remaining objects are destroyed later with no cache there.
    FreeDbfCache();
    EXPECT_EQ(DbfCache, nullptr);
    EXPECT_FALSE(tables[5]->Opened());
    EXPECT_FALSE(tables[5]->Table().Active());
}

TEST_F(DbFile, TestAndRepairReplacesUnreadableValues) {
    ttesttable t;
    t.Make(Path("ABpo"));
    // The reference stays good through closing and reopening, since both work on the same DbfTable
    // object.
    DbfTable& table = t.Table();
    ASSERT_TRUE(table.Append().ok());
    ASSERT_TRUE(table.SetValue(0, W1251("    7")).ok());
    ASSERT_TRUE(table.SetValue(2, 5.0).ok());
    ASSERT_TRUE(table.SetValue(4, DbfDate{2002, 3, 7}).ok());
    ASSERT_TRUE(table.Post().ok());
    // The second row is stored blank, and its bytes are replaced below.
    ASSERT_TRUE(table.Append().ok());
    ASSERT_TRUE(table.Post().ok());
    // Closed before the file is patched from outside; TestAndRepair opens it again by itself.
    t.Close();
    // Damage the second row: a number that is no number, a date that is no date.
    std::vector<uint8_t> bytes = ReadFileBytes(dir.path / "ABpo.DBF");
    // The header is 32 bytes, six field descriptors of 32 and one end byte, 225 in all. A row
    // takes 37 bytes, the delete flag and 36 of data, so the second one starts at 262.
    const size_t row2 = 32 + 6 * 32 + 1 + 37;
    // The pieces follow the column widths 5, 8, 8, 6, 8 and 1, 36 characters together. They are
    // copied one byte after the row's start, leaving the delete flag as it is. "12,5" is no number
    // because of its comma.
    const std::string damaged = std::string("    x") + "       a" + "  12,5  " + "      " + "2002023X" + "?";
    std::copy(damaged.begin(), damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(row2) + 1);
    WriteFileBytes(dir.path / "ABpo.DBF", bytes);

    tcaptionprogress progress;
    t.TestAndRepair(&progress);
    EXPECT_EQ(progress.GetMax(), 2);
    EXPECT_EQ(progress.Current(), 2);
    EXPECT_EQ(progress.caption, "Тест ABpo 2 записа.");
    EXPECT_EQ(table.IndexName(), "otdel+pod") << "the active tag comes back";
    // Without a tag the rows come in file order, so Next is sure to reach the damaged one.
    ASSERT_TRUE(table.SetIndex("").ok());
    EXPECT_EQ(table.GetNumber(2).value, 5); // a good row keeps its values
    EXPECT_EQ(table.GetNumber(3).value, 0); // a blank number becomes 0
    EXPECT_EQ(table.GetDate(4).date, (DbfDate{2002, 3, 7}));
    table.Next();
    // The zero is written in the column's own form: right-aligned in 8 places here, and with one
    // decimal in XA below.
    EXPECT_EQ(table.Raw(2), "       0");
    EXPECT_EQ(table.Raw(3), "   0.0");
    EXPECT_TRUE(table.IsNull(4));
    EXPECT_EQ(table.Raw(5), "?") << "logical columns are not read";
}

TEST_F(DbFile, CountsShownToTheUserLeaveDeletedRowsOut) {
    QM_NEED_TOOL(qm::test::HavePythonModule("dbfread"), "python3 with dbfread");
    ttesttable t;
    t.Make(Path("ABpo"));
    DbfTable& table = t.Table();
    // File order, so that the first and third row are those appended first and third.
    ASSERT_TRUE(table.SetIndex("").ok());
    for (const char* otdel : {"    1", "    2", "    3", "    4"}) {
        ASSERT_TRUE(table.Append().ok());
        ASSERT_TRUE(table.SetValue(0, std::string(otdel)).ok());
        ASSERT_TRUE(table.Post().ok());
    }
    // The first and the third row deleted: they stay in the file, marked.
    table.First();
    ASSERT_TRUE(table.Delete().ok());
    // The deleted row is passed over, so First lands on the second row and Next on the third.
    table.First();
    table.Next();
    ASSERT_TRUE(table.Delete().ok());
    t.Close();
    // dbfread counts the live rows, and reads the marked ones apart.
    const std::string counted =
        qm::test::RunCapture("/usr/bin/python3 -c 'import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
                             "print(len(list(t)), len(list(t.deleted)))' " +
                             Path("ABpo.DBF"));
    // An independent reader confirms two live and two deleted rows before the table's own counts
    // are judged.
    ASSERT_EQ(counted, "2 2\n");

    EXPECT_EQ(t.RecordCount(), 4) << "the header's count, closed";
    EXPECT_EQ(t.LiveCount(), 2) << "opened on demand";
    EXPECT_EQ(t.RecordCount(), 4) << "the header's count, open";
    tcaptionprogress progress;
    t.TestAndRepair(&progress);
    EXPECT_EQ(progress.caption, "Тест ABpo 2 записа.");
    // The progress runs over live rows, like the number in the caption, and not over the four in
    // the header.
    EXPECT_EQ(progress.GetMax(), 2);
    EXPECT_EQ(progress.Current(), 2);

    // Every row deleted: none left to count, though the file holds four.
    table.First();
    // There is no Next in the loop. It advances because Delete leaves the deleted row for the next
    // live one, and ends when none remains.
    while (!table.Eof() && table.HasRecord())
        ASSERT_TRUE(table.Delete().ok());
    EXPECT_EQ(t.LiveCount(), 0);
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(DbFile, TestAndRepairLeavesATableItCannotWriteAlone) {
    // A column type the engine reads but never writes makes the table read-only.
    std::vector<uint8_t> image(97, 0);
    // Built by hand: byte 4 is the record count, byte 8 the header length and byte 10 the record
    // length. Each 32-byte descriptor begins with the name and has the type at offset 11 and the
    // width at 16; 0x0D ends the header.
    image[0] = 0x03;
    image[4] = 1;  // one record
    image[8] = 97; // 32 + 2 * 32 + 1
    image[10] = 8; // flag, N(3), I(4)
    image[32] = 'N';
    image[32 + 11] = 'N';
    image[32 + 16] = 3;
    image[64] = 'I';
    image[64 + 11] = 'I';
    image[64 + 16] = 4;
    image[96] = 0x0D;
    for (int b : {0x20, 0x20, 0x20, 0x20, 1, 2, 3, 4, 0x1A})
        image.push_back(static_cast<uint8_t>(b));
    WriteFileBytes(dir.path / "ro.dbf", image);
    const auto before = ReadFileBytes(dir.path / "ro.dbf");
    ttesttable t;
    // One listed column against two in the file is not fewer, so no rebuild is attempted on a
    // table that cannot be written.
    t.fields = {{"N", ftBCD, 0, 3}};
    t.Make(Path("ro"), {});
    ASSERT_TRUE(t.Opened()) << Win1251ToUtf8(t.LastError().message());
    EXPECT_TRUE(t.IsReadOnly());
    // A null progress window is accepted.
    t.TestAndRepair(nullptr);
    auto after = ReadFileBytes(dir.path / "ro.dbf");
    after[29] = before[29]; // the language driver was set on open
    EXPECT_EQ(after, before);
}

TEST_F(DbFile, EmptyDeleteFilesAndKeys) {
    ttesttable t;
    t.Make(Path("ABpo"));
    ASSERT_TRUE(t.Table().Append().ok());
    ASSERT_TRUE(t.Table().Post().ok());
    EXPECT_FALSE(t.IsEmpty());
    // Removes the rows and leaves the table open for further use.
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Opened());

    // Blanks around the number are ignored and reading stops at the first character that is no
    // digit, so "12x4" gives 12. The negative value shows that keys are wider than 32 bits.
    EXPECT_EQ(t.KeyOfText("  123 "), 123);
    EXPECT_EQ(t.KeyOfText("-44149000001"), -44149000001);
    EXPECT_EQ(t.KeyOfText("12x4"), 12);
    EXPECT_EQ(t.KeyOfText(""), 0);

    WriteFileBytes(dir.path / "ABPO.MDX", {1});
    t.DeleteFiles();
    EXPECT_FALSE(t.Opened());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABpo.DBF"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "ABPO.MDX"));
    EXPECT_FALSE(DbfCache->Holds(&t));
}

// A program or project folder given relative to the working folder: the table name then
// holds that folder already, and the table is made where it is looked for.
TEST_F(DbFile, ATableOfARelativeFolderIsCreatedWhereItIsOpened) {
    std::filesystem::create_directories(dir.path / "sub");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. The checks up to its restoring are EXPECTs
    // because a failed ASSERT would return early and leave later tests in this folder.
    std::filesystem::current_path(dir.path);
    {
        // The inner block destroys the table before the working folder changes back, while its
        // relative name still leads to the file.
        ttesttable t;
        t.Make("sub/ABpo");
        EXPECT_TRUE(t.Opened());
        EXPECT_EQ(t.creates, 1);
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "sub" / "ABpo.DBF"));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DbFile, CreateDbfTableMakesTheColumnsOfItsDefinitions) {
    const tdefrec defs[] = {{"PROJID", ftFloat, 0, 10},
                            {"GS", ftString, 2, 0},
                            {"GOD", ftSmallint, 0, 0},
                            {"TESTDATE", ftDate, 0, 0},
                            {"VISIBLE", ftBoolean, 0, 0}};
    CreateDbfTable(dir.path.string() + "/", "projects.dbf", defs);
    DbfTable t;
    ASSERT_TRUE(t.Open(dir.path / "projects.dbf").ok());
    // The type read back is worked out from type, width and decimals, and need not be the one
    // asked for: GOD is defined as ftSmallint, is stored as N(6,0) and reads as ftInteger.
    const struct {
        char type;
        int width, decimals;
        TFieldType read;
    } expected[] = {{'N', 10, 0, ftFloat},
                    {'C', 2, 0, ftString},
                    {'N', 6, 0, ftInteger},
                    {'D', 8, 0, ftDate},
                    {'L', 1, 0, ftBoolean}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.Field(i).type, expected[i].type) << i;
        EXPECT_EQ(t.Field(i).width, expected[i].width) << i;
        EXPECT_EQ(FieldTypeOf(t.Field(i)), expected[i].read) << i;
    }
    EXPECT_EQ(t.LanguageDriver(), 0x8E);
    // Four places without decimals read as a small integer, while any decimals make a float. Width
    // counts too: PROJID above has 10 places, no decimals, and still reads as ftFloat.
    EXPECT_EQ(FieldTypeOf({"A", 'N', DbfKind::Numeric, 4, 0, 1}), ftSmallint);
    EXPECT_EQ(FieldTypeOf({"A", 'N', DbfKind::Numeric, 10, 4, 1}), ftFloat);

    // A failure is shown and nothing is made.
    CreateDbfTable(dir.path.string() + "/", "projects.dbf", defs);
    // A text column may be 1 to 254 wide, so 300 is refused and no file is made.
    const tdefrec bad[] = {{"A", ftString, 300, 0}};
    CreateDbfTable(dir.path.string() + "/", "bad", bad);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("вече съществува"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("от 1 до 254"), std::string::npos) << reports[1];
    EXPECT_FALSE(std::filesystem::exists(dir.path / "bad.DBF"));
}

TEST(DbReport, WithoutAHookFailuresGoToThePlainMessageBox) {
    qm::test::EngineReset reset;
    // Stands in for the user and records what was asked. The scope declared after it is destroyed
    // first, so the dialogs outlive their installation.
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    SetDbReportHook(nullptr);
    DbReport(W1251("pod "), W1251("грешка"));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].style, DialogStyle::Plain);
    // The two parts are joined as they are; the blank between them comes from the first one.
    EXPECT_EQ(dialogs.asked[0].text, W1251("pod грешка"));
}
