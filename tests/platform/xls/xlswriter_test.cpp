/*
 * Writes small workbooks through the stream functions and checks what ends up on disk, either byte
 * by byte or as xlrd reads it. Each test creates a stream, adds records and hands the stream to
 * XlsClose, which is when the file appears under its own name. Cell calls take the column before
 * the row, while the records store the row first. Texts are passed in Windows-1251.
 */
#include "platform/xls/xlswriter.h"

#include "tests/support/officereaders.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::TempDir;

// Takes ints because values such as 0xDF would be a narrowing error in a braced list of signed
// chars.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

TEST(XlsWriter, WritesTheRecordsByteForByte) {
    TempDir dir;
    const auto file = dir.path / "a.xls";
    auto s = XlsCreate(file.string());
    ASSERT_TRUE(s);
    XlsWriteHeader(*s, "H");
    // Column 1, row 2: the record holds 2, 0 and then 1, 0.
    XlsWriteLabel(*s, 1, 2, kXlsCentred, W1251("Я"));
    // 513 is 0x0201, stored low byte first as 01 02.
    XlsWriteInteger(*s, 0, 3, 513);
    XlsWriteNumber(*s, 2, 0, 1.5);
    // Columns 0 to 1. The width is stored in 1/256 of a character, so 10 becomes 2560, bytes 0 and
    // 10.
    XlsWriteColWidth(*s, 0, 1, 10);
    ASSERT_FALSE(std::filesystem::exists(file)); // only the temporary until closed
    ASSERT_TRUE(XlsClose(std::move(s)).ok());
    const std::string expected = Bytes({0x09, 0x08, 8, 0, 0, 0, 0x10, 0, 0, 0, 0, 0}) +    // BOF
                                 Bytes({0x42, 0, 2, 0, 0xE3, 0x04}) +                      // CODEPAGE 1251
                                 Bytes({0x14, 0, 2, 0, 1, 'H'}) +                          // HEADER
                                 Bytes({0x04, 0, 9, 0, 2, 0, 1, 0, 0, 0, 2, 1, 0xDF}) +    // LABEL (2,1) centred
                                 Bytes({0x02, 0, 9, 0, 3, 0, 0, 0, 0, 0, 0, 0x01, 0x02}) + // INTEGER 513
                                 Bytes({0x03, 0, 15, 0, 0, 0, 2, 0, 0, 0, 0}) +
                                 Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) + // NUMBER 1.5
                                 Bytes({0x24, 0, 4, 0, 0, 1, 0, 10}) +   // COLWIDTH 10 characters
                                 Bytes({0x0A, 0, 0, 0});                 // EOF
    EXPECT_EQ(test::ReadAll(file), expected);
}

TEST(XlsWriter, KeepsRecordLimits) {
    TempDir dir;
    const auto file = dir.path / "b.xls";
    auto s = XlsCreate(file.string());
    ASSERT_TRUE(s);
    // One length byte precedes the text, so 300 characters are cut to 255.
    XlsWriteHeader(*s, std::string(300, 'x'));
    XlsWriteLabel(*s, 0, 0, kXlsGeneral, std::string(300, 'y'));
    XlsWriteInteger(*s, 1, 0, 70000);
    XlsWriteInteger(*s, 2, 0, -1);
    ASSERT_TRUE(XlsClose(std::move(s)).ok());
    const std::string b = test::ReadAll(file);
    // HEADER: length 256, length byte 255 and 255 bytes of text.
    EXPECT_EQ(b.substr(18, 5), Bytes({0x14, 0, 0x00, 0x01, 0xFF}));
    // LABEL: 8 + 255 bytes, length byte 255.
    const size_t label = 18 + 4 + 256;
    // 0x0107 is 263, the 8 fixed bytes plus 255 of text.
    EXPECT_EQ(b.substr(label, 4), Bytes({0x04, 0, 0x07, 0x01}));
    // The length byte follows the 4-byte record head, row, column and 3 attribute bytes. Without
    // the cast a signed char would compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(b[label + 4 + 7]), 255);
    // Both integers outside 0..65535 are NUMBER records.
    const size_t n1 = label + 4 + 263;
    EXPECT_EQ(b.substr(n1, 2), Bytes({0x03, 0}));
    // A NUMBER record takes 19 bytes, 4 of head and 15 of data.
    EXPECT_EQ(b.substr(n1 + 19, 2), Bytes({0x03, 0}));
}

TEST(XlsWriter, XlrdReadsCyrillicTextsAndNumbers) {
    QM_NEED_TOOL(test::HaveXlrd(), "python3-xlrd");
    TempDir dir;
    const auto file = dir.path / "c.xls";
    auto s = XlsCreate(file.string());
    ASSERT_TRUE(s);
    XlsWriteHeader(*s, W1251("Отдели"));
    XlsWriteLabel(*s, 0, 0, kXlsGeneral, W1251("Отдел"));
    XlsWriteInteger(*s, 1, 0, 70000);
    XlsWriteNumber(*s, 0, 1, 12.25);
    XlsWriteInteger(*s, 1, 1, 7);
    ASSERT_TRUE(XlsClose(std::move(s)).ok());
    int status = 0;
    // Prints each cell as its xlrd type and value: type 1 is text, type 2 a number. Numbers come
    // back as floats, hence 7.0 for the integer 7.
    const std::string out = test::RunPython("import sys, xlrd\n"
                                            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                            "for r in range(s.nrows):\n"
                                            "    print('|'.join('%d:%r' % (c.ctype, c.value) for c in s.row(r)))\n",
                                            file, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1:'Отдел'|2:70000.0\n2:12.25|2:7.0\n");
}

TEST(XlsWriter, AFileThatCannotBeCreatedIsReported) {
    TempDir dir;
    Status error;
    // The folder "no" does not exist, so the file cannot be created in it.
    EXPECT_FALSE(XlsCreate((dir.path / "no" / "d.xls").string(), &error));
    EXPECT_FALSE(error.ok());
    EXPECT_NE(Win1251ToUtf8(error.message()).find("не може да бъде създаден"), std::string::npos);
}

TEST(XlsWriter, AnUnclosedStreamLeavesNoFile) {
    TempDir dir;
    const auto file = dir.path / "e.xls";
    {
        auto s = XlsCreate(file.string());
        ASSERT_TRUE(s);
        XlsWriteLabel(*s, 0, 0, kXlsGeneral, "x");
    }
    // The stream was destroyed at the end of the block without XlsClose. An empty folder proves
    // the temporary is gone too, not just that e.xls is absent.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

} // namespace
} // namespace qm
