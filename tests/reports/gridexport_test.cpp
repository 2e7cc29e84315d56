// The grid exports: the ".xls" records byte for byte and as xlrd and LibreOffice read them,
// the split into files, the text file, and the word-processor table.
#include "reports/gridexport.h"

#include "platform/dataset/datasettable.h"
#include "platform/office/office.h"
#include "platform/shell/launcher.h"

#include "map/stringgrid.h"

#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/memgrid.h"
#include "tests/support/messages.h"
#include "tests/support/officereaders.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "tests/support/nolauncher.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

using test::TempDir;

using test::tmemgrid;

// One record of the file's byte stream: a type, then the payload without its four-byte header. The
// tests compare types and positions in the record list, so an added or reordered record shows up
// as a failure.
struct trecord {
    uint16_t type;
    std::string data;
};

std::vector<trecord> Records(const std::string& bytes) {
    std::vector<trecord> out;
    // Each record starts with two little-endian 16-bit words, type and payload length, so the next
    // one begins 4 + len bytes on. Bytes 04 02 give type 0x0204. Fewer than four bytes left at the
    // end are dropped, and a length past the end yields a shortened payload, since substr clamps
    // it.
    for (size_t p = 0; p + 4 <= bytes.size();) {
        // Goes through unsigned char because a plain char may be signed: a length byte of 0xC8
        // would otherwise widen to a negative number and spoil the sum.
        const auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
        const uint16_t type = static_cast<uint16_t>(b(p) | b(p + 1) << 8);
        const size_t len = b(p + 2) | b(p + 3) << 8;
        out.push_back({type, bytes.substr(p + 4, len)});
        p += 4 + len;
    }
    return out;
}

// "row,col:text" of a LABEL record.
std::string LabelText(const trecord& r) {
    // Bytes 0-1 are the row, 2-3 the column, 7 the text length, and the text starts at 8. The
    // payload must therefore hold at least eight bytes, which is why callers look at the record
    // type or position first.
    const auto b = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(r.data[i])); };
    return std::to_string(b(0) | b(1) << 8) + "," + std::to_string(b(2) | b(3) << 8) + ":" +
           Win1251ToUtf8(r.data.substr(8, static_cast<size_t>(b(7))));
}

// Two columns by three rows; SetCell takes the column before the row. Cell (0,2) is left unset to
// serve as the empty cell, and " 1 " has blanks to show which exports trim. The view keeps a
// pointer to g, so g must outlive it, and cells set after this call are still seen through the
// view.
tgridview Grid3x2(tmemgrid& g) {
    g.SetCell(0, 0, W1251("№"));
    g.SetCell(1, 0, "X");
    g.SetCell(0, 1, " 1 ");
    g.SetCell(1, 1, "4512.25");
    g.SetCell(1, 2, "4513.50");
    return {&g, 2, 3, {40, 80}};
}

TEST(GridToXls, ThreeByTwoGridGivesTheRecordsColumnByColumn) {
    TempDir dir;
    tmemgrid g;
    const auto file = dir.path / "pod.xls";
    Result<txlsfiles> r = StringGridToXls(Grid3x2(g), file.string(), std::string(300, 'h'), 0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().files, std::vector<std::string>{file.string()});
    const std::vector<trecord> recs = Records(test::ReadAll(file));
    // BOF, code page and header, six labels for 2 x 3 cells, and EOF. Layout 0 adds no column
    // width records, so the labels sit at 3 to 8.
    ASSERT_EQ(recs.size(), 10u);
    EXPECT_EQ(recs[0].type, kXlsBof);
    EXPECT_EQ(recs[1].type, kXlsCodePage);
    EXPECT_EQ(recs[2].type, kXlsHeader);
    // One prefix byte stands before the 255 characters, hence 256.
    EXPECT_EQ(recs[2].data.size(), 256u); // 300 characters cut to 255
    std::vector<std::string> labels;
    for (size_t i = 3; i < 9; ++i) {
        // Must stop the test on a wrong type, because LabelText reads fixed offsets of the
        // payload.
        ASSERT_EQ(recs[i].type, kXlsLabel);
        labels.push_back(LabelText(recs[i]));
    }
    // Trimmed texts; the empty cell is a LABEL of length 0.
    EXPECT_EQ(labels, (std::vector<std::string>{"0,0:№", "1,0:1", "2,0:", "0,1:X", "1,1:4512.25", "2,1:4513.50"}));
    EXPECT_EQ(recs[9].type, kXlsEof);
}

TEST(GridToXls, PointRegisterLayoutsWidthsAndCaptions) {
    TempDir dir;
    tmemgrid g;
    for (int c = 0; c < 16; ++c)
        g.SetCell(c, 0, "h" + std::to_string(c));
    g.SetCell(0, 1, "1");
    // The view carries no widths of its own, so the widths found in the files come from the layout
    // number alone.
    const tgridview view{&g, 16, 2, {}};
    struct tcase {
        int layout;
        int firstWidth; // characters of column 0
        int lastWidth;  // of column 15
        const char* firstLabel;
    };
    // The layouts differ in where the heading row lands: row 0 for layout 1, row 1 for 2 and 3,
    // row 3 for 4, which leaves room above for captions.
    for (const tcase c : {tcase{1, 10, 30, "0,0:h0"}, tcase{2, 5, 10, "1,0:h0"}, tcase{3, 5, 10, "1,0:h0"},
                          tcase{4, 6, 10, "3,0:h0"}}) {
        const auto file = dir.path / ("l" + std::to_string(c.layout) + ".xls");
        ASSERT_TRUE(StringGridToXls(view, file.string(), "", c.layout, W1251("1970 осн. мерки")).ok());
        std::vector<int> widths;
        std::vector<std::string> labels;
        for (const trecord& r : Records(test::ReadAll(file))) {
            // The width is a 16-bit count of 1/256 characters in bytes 2 and 3, so the high byte
            // is the whole characters: 10 characters are 2560, stored as 00 0A, and byte 3 reads
            // 10.
            if (r.type == kXlsColWidth) widths.push_back(static_cast<unsigned char>(r.data[3]));
            if (r.type == kXlsLabel) labels.push_back(LabelText(r));
        }
        // One width record per grid column. This is an ASSERT because front() and back() below
        // need a filled vector.
        ASSERT_EQ(widths.size(), 16u) << c.layout;
        EXPECT_EQ(widths.front(), c.firstWidth) << c.layout;
        EXPECT_EQ(widths.back(), c.lastWidth) << c.layout;
        EXPECT_EQ(labels.front(), c.firstLabel) << c.layout;
        if (c.layout == 4) {
            // The heading row holds columns 0 to 11, then "№" and "Картен лист"; the captions.
            EXPECT_NE(std::find(labels.begin(), labels.end(), "3,12:№"), labels.end());
            EXPECT_NE(std::find(labels.begin(), labels.end(), "3,13:Картен лист"), labels.end());
            // The two fixed headings take sheet columns 12 and 13, and the grid's own later
            // headings must not follow them.
            EXPECT_EQ(std::find(labels.begin(), labels.end(), "3,14:h14"), labels.end());
            // Row 4 belongs to the second line of the heading, so grid row 1 lands in sheet row 5.
            EXPECT_NE(std::find(labels.begin(), labels.end(), "5,0:1"), labels.end());
            // Only the start of the system name passed in, "1970 ", reaches the caption; "осн.
            // мерки" is left out.
            EXPECT_NE(std::find(labels.begin(), labels.end(), "0,11:Координатна система: 1970 "), labels.end());
            EXPECT_NE(std::find(labels.begin(), labels.end(), "4,10:вид на знака, наличие на подземен център"),
                      labels.end());
        }
    }
}

TEST(GridToXls, AGridLongerThanASheetIsSplitWithItsHeading) {
    TempDir dir;
    tmemgrid g;
    g.SetCell(0, 0, "N");
    const int rows = 70000;
    for (int r = 1; r < rows; ++r)
        g.SetCell(0, r, std::to_string(r));
    const auto file = dir.path / "big.xls";
    Result<txlsfiles> w = StringGridToXls({&g, 1, rows, {}}, file.string(), "", 0);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(w.value().files.size(), 2u);
    EXPECT_EQ(w.value().files[1], (dir.path / "big1.xls").string());
    // The heading counts in both files. The first holds it and rows 1 to 64999, the second holds
    // it again and rows 65000 to 69999: 1 + 5000 = 5001. The sum is thus 70001, one more than the
    // grid has.
    EXPECT_EQ(w.value().rows, (std::vector<int>{65000, 5001}));
    const std::vector<trecord> second = Records(test::ReadAll(dir.path / "big1.xls"));
    // The header record is there even for an empty header text, so the first label is again at
    // index 3. With a single column the next record is the next row.
    EXPECT_EQ(LabelText(second[3]), "0,0:N");
    EXPECT_EQ(LabelText(second[4]), "1,0:65000");
}

class DataSetXls : public ::testing::Test {
protected:
    // Writes T.DBF with the given number of records and opens it through t. The values are chosen
    // for their field widths and cell types: i % 100 fits the three digits of SMALL, BIG starts at
    // 70000 and so exceeds 16 bits, and "Отдел 129999" fills the 12 characters of NAME exactly.
    void Make(int records) {
        using F = DbfFieldDef;
        std::vector<std::vector<DbfValue>> rows;
        for (int i = 0; i < records; ++i)
            rows.push_back({W1251("Отдел ") + std::to_string(i), static_cast<double>(i % 100), 70000.0 + i, 1.5,
                            DbfDate{2024, 3, 5}});
        test::MakeDbf(dir.path / "T.DBF",
                      {F{"NAME", 'C', 12}, F{"SMALL", 'N', 3}, F{"BIG", 'N', 7}, F{"AREA", 'N', 8, 2}, F{"D", 'D', 8}},
                      rows);
        t.SetDatabaseName(dir.Folder());
        t.SetTableName("T.DBF");
        ASSERT_TRUE(t.Open().ok());
    }
    // Members are destroyed in reverse order: the table goes first, while its folder still exists,
    // then the folder, then the engine reset.
    test::EngineReset engine;
    TempDir dir;
    ttable t{"qAllSearch"};
};

// Prints the row count, then at most four rows as "type:value" cells. In xlrd type 0 is empty, 1
// text and 2 a number; numbers come back as floats, so an integer 1 prints as 1.0.
constexpr const char* kDumpXls = "import sys, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "print(s.nrows)\n"
                                 "for r in range(min(s.nrows, 4)):\n"
                                 "    print('|'.join('%d:%s' % (c.ctype, c.value) for c in s.row(r)))\n";

// The cells as the programs that open the file read them: no cell computed, each text
// where the grid had it.
TEST(GridToXls, LibreOfficeAndXlrdReadTheGridsTexts) {
    TempDir dir;
    tmemgrid g;
    const auto file = dir.path / "pod.xls";
    ASSERT_TRUE(StringGridToXls(Grid3x2(g), file.string(), W1251("Координати"), 0).ok());
    // The tool checks come after the export, so the export itself is asserted even where the
    // reader is not installed.
    QM_NEED_TOOL(test::HaveXlrd(), "python3-xlrd");
    int st = 0;
    const std::string out = test::RunPython(kDumpXls, file, &st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_EQ(out, "3\n1:№|1:X\n1:1|1:4512.25\n1:|1:4513.50\n"); // the empty cell is an empty text
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    const auto csv = test::SofficeConvert(file, "csv:Text - txt - csv (StarCalc):44,34,76", dir.path);
    ASSERT_FALSE(csv.empty());
    // The trailing zero of 4513.50 survives only because the cell is text; a number would come out
    // as 4513.5.
    EXPECT_EQ(test::ReadAll(csv), "№,X\n1,4512.25\n,4513.50\n");
}

TEST_F(DataSetXls, TypedCellsUnderTheLabelsInBothPasses) {
    Make(3);
    const auto file = dir.path / "q.xls";
    Result<txlsfiles> all = DBGridToXls(t, file.string(), W1251("Резултати"));
    ASSERT_TRUE(all.ok());
    // Zero-based record positions, deliberately out of order: position 2 is the record "Отдел 2",
    // and it has to come before "Отдел 0".
    const std::vector<int> selected = {2, 0};
    const auto chosen = dir.path / "s.xls";
    ASSERT_TRUE(DBGridToXls(t, chosen.string(), "", &selected).ok());
    QM_NEED_TOOL(test::HaveXlrd(), "python3-xlrd");
    int st = 0;
    std::string out = test::RunPython(kDumpXls, file, &st);
    ASSERT_EQ(st, 0) << out;
    // Row 0 empty, labels in row 1, then texts, integers (70000 as a number), reals, dates as text.
    EXPECT_EQ(out, "5\n0:|0:|0:|0:|0:\n1:NAME|1:SMALL|1:BIG|1:AREA|1:D\n"
                   "1:Отдел 0|2:0.0|2:70000.0|2:1.5|1:05.03.2024\n1:Отдел 1|2:1.0|2:70001.0|2:1.5|1:05.03.2024\n");
    out = test::RunPython(kDumpXls, chosen, &st);
    // The selected rows in their order, with the same cell types as all rows (integers too).
    EXPECT_NE(out.find("1:Отдел 2|2:2.0|2:70002.0|2:1.5|1:05.03.2024\n"), std::string::npos) << out;

    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    const auto csv = test::SofficeConvert(file, "csv:Text - txt - csv (StarCalc):44,34,76", dir.path);
    ASSERT_FALSE(csv.empty());
    const std::string text = test::ReadAll(csv);
    EXPECT_NE(text.find("Отдел 1,1,70001,1.5,05.03.2024"), std::string::npos) << text;
}

TEST_F(DataSetXls, ManyRecordsGoIntoNumberedFiles) {
    // Three files: two full ones take 2 x 64998 = 129996 records and the last gets the remaining
    // 4.
    Make(130000);
    const auto file = dir.path / "sp.xls";
    Result<txlsfiles> w = DBGridToXls(t, file.string(), "");
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.value().files, (std::vector<std::string>{file.string(), (dir.path / "sp1.xls").string(),
                                                         (dir.path / "sp2.xls").string()}));
    // Each file holds the labels and 64,998 records: its last cell is in row 64,999.
    for (const std::string& f : w.value().files) {
        // Takes the highest row over all cell records, so the check does not depend on the order
        // in which the cells were written.
        int lastRow = 0;
        for (const trecord& r : Records(test::ReadAll(f)))
            if (r.type == kXlsNumber || r.type == kXlsInteger || r.type == kXlsLabel)
                lastRow = std::max(lastRow,
                                   static_cast<unsigned char>(r.data[0]) | static_cast<unsigned char>(r.data[1]) << 8);
        // Row 0 is empty and the labels are in row 1, so the n-th record of a file is in row n +
        // 1. For the last file that is 130000 - 129996 + 1 = 5.
        EXPECT_EQ(lastRow, f == w.value().files.back() ? 130000 - 2 * 64998 + 1 : 64999) << f;
    }
    // xlrd stops at 16,384 rows in this record format; LibreOffice reads the whole sheet.
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    const auto csv = test::SofficeConvert(dir.path / "sp1.xls", "csv:Text - txt - csv (StarCalc):44,34,76", dir.path);
    ASSERT_FALSE(csv.empty());
    const std::string text = test::ReadAll(csv);
    // The empty row, the labels and 64998 records make 65000 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 65000);
    // The second file holds records 64998 to 129995. For the last one SMALL is 129995 % 100 = 95
    // and BIG is 70000 + 129995 = 199995.
    EXPECT_NE(text.find("Отдел 129995,95,199995,1.5,05.03.2024"), std::string::npos);
}

TEST(GridExport, AFileThatCannotBeCreatedIsReportedNotSuccess) {
    test::EngineReset engine;
    TempDir dir;
    tmemgrid g;
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    texcelexport what;
    // The folder "none" is never made, so creating the file in it has to fail.
    what.fileName = (dir.path / "none" / "a.xls").string();
    EXPECT_FALSE(ExportGridToExcelLe(Grid3x2(g), what, "AB", W1251("Тестово")));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs)[0].find("не може да бъде създаден"), std::string::npos);
    // A name of blanks alone counts as no name: the export returns false.
    what.fileName = "  ";
    EXPECT_FALSE(ExportGridToExcelLe(Grid3x2(g), what, "AB", W1251("Тестово")));
}

TEST(GridExport, TheTextFileHoldsTheTitleAndTheChosenColumnsUntrimmed) {
    test::EngineReset engine;
    TempDir dir;
    tmemgrid g;
    const tgridview view = Grid3x2(g);
    g.SetCell(0, 2, "#2");
    const auto file = dir.path / "pod_coo.txt";
    // The list gives both the choice and the order of the columns, here 1 before 0.
    ASSERT_TRUE(StringGridToTextFile(file.string(), view, {1, 0}, W1251("Координати")));
    // Each cell is preceded by one space and keeps its own blanks, so "4512.25" and " 1 " become "
    // 4512.25  1 ". The heading row of the grid is not written, and lines end in CR LF.
    EXPECT_EQ(test::ReadAll(file), W1251("Координати") + "\r\n 4512.25  1 \r\n 4513.50 #2\r\n");
    tmemgrid headOnly;
    // A grid with nothing but its heading row leaves the title line alone.
    EXPECT_EQ(StringGridText({&headOnly, 2, 1, {}}, {0, 1}, "T"), "T\r\n");
}

// No desktop launcher: xdg-mime cannot be run.
using test::tnolauncher;

TEST(GridExport, TheWordTableHasTheTitleRowHeadingsAndNumeroSigns) {
    test::EngineReset engine;
    tmemgrid g;
    const tgridview view = Grid3x2(g);
    // Set after the view was made, yet it reaches the document through the view's pointer. The "#"
    // is there to be turned into "№".
    g.SetCell(0, 2, "#2");
    const trtfdocument d = StringGridWordDocument(view, W1251("Координати на точки за сграда  номер 5"));
    const trtftable& t = std::get<trtftable>(d.body[0]);
    // The title row and the three grid rows, so grid row r is table row r + 1.
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[0].cells[0].colSpan, 2);
    EXPECT_EQ(Win1251ToUtf8(t.rows[0].cells[0].text), "Координати на точки за сграда  номер 5");
    EXPECT_EQ(Win1251ToUtf8(t.rows[1].cells[0].text), "№");
    EXPECT_EQ(Win1251ToUtf8(t.rows[3].cells[0].text), "№2");
    // 40 and 80 times 4/3 with the fraction dropped; rounding to the nearest would give 107 for
    // the second.
    EXPECT_EQ(t.widths, (std::vector<int>{53, 106})); // the grid's widths taken as points

    // Without a word processor: the message, and the file stays where it was written.
    tnolauncher runner;
    // The runner is a local object installed globally, so the previous one is kept and put back
    // right after the call, before any check.
    tcommandrunner* old = SetCommandRunner(&runner);
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    TempDir dir;
    const std::string file = StringGridToWord(dir.Folder() + "grid.rtf", view, "T");
    SetCommandRunner(old);
    EXPECT_EQ(file, dir.Folder() + "grid.rtf");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"MSWord mоже би не е инсталиран\r\nФайлът е записан: " + file});
}

} // namespace
} // namespace qm
