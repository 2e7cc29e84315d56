/*
 * Builds one sample document and checks the RTF made from it in two ways: by searching the text
 * for the control words that must be there, and by letting LibreOffice convert the file and
 * looking at the result. The text checks need no outside program; the conversion shows that
 * another reader understands the merges, the page set-up and the page number. Further tests cover
 * a table wider than its page and a folder that does not exist. The sample's margins, spans and
 * row count are tied to the values expected, so they change together.
 */
#include "platform/richtext/rtfwriter.h"

#include "tests/support/officereaders.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::TempDir;

// Takes UTF-8, as the literals here are written, and stores Windows-1251, which is what the
// document types hold.
trtfcell Cell(const char* utf8, trtfalign align = trtfalign::Left) {
    trtfcell c;
    c.text = W1251(utf8);
    c.align = align;
    return c;
}

// A landscape page with a header (page number), a footer, and a table of two heading rows
// with a merge across and one down, then 60 body rows so that the table runs onto page 2.
trtfdocument SampleDocument() {
    trtfdocument d;
    d.landscape = true;
    d.marginLeft = 28;
    d.marginRight = 28;
    d.header.push_back({W1251("Пълен списък на подотделите"), trtfalign::Center, 12, true, false});
    d.header.push_back({W1251("Стр. "), trtfalign::Left, 8, false, true});
    d.footer.push_back({W1251("Система:  Quillmarsh v1.00\tДата: 05.03.2024 г."), trtfalign::Left, 0, false, false});
    trtftable t;
    t.widths = {120, 60, 60, 60};
    trtfrow h1;
    h1.heading = true;
    // A row keeps one cell per column even where a merge covers it: the empty third cell lies
    // under the "запас" cell, which spans two columns.
    h1.cells = {Cell("Отдел", trtfalign::Center), Cell("запас", trtfalign::Center), {}, Cell("%", trtfalign::Center)};
    h1.cells[0].rowSpan = 2;
    h1.cells[1].colSpan = 2;
    h1.cells[0].shaded = true;
    trtfrow h2;
    h2.heading = true;
    // The empty first cell is covered by "Отдел" from the row above, which spans two rows.
    h2.cells = {{}, Cell("куб/ха"), Cell("куб"), Cell("-")};
    t.rows = {h1, h2};
    for (int i = 1; i <= 60; ++i) {
        trtfrow r;
        r.cells = {Cell(("ред " + std::to_string(i)).c_str()), Cell("12,5", trtfalign::Right),
                   Cell("7", trtfalign::Right), Cell("{x}\\", trtfalign::Right)};
        t.rows.push_back(r);
    }
    d.body.push_back(trtfparagraph{W1251("Отдел № 12\nвтори ред"), trtfalign::Left, 0, false, false});
    d.body.push_back(t);
    return d;
}

TEST(RtfWriter, WritesUnicodeEscapesHeadingRowsAndPageSetUp) {
    const std::string rtf = RtfText(SampleDocument());
    // Every byte is ASCII; Cyrillic goes out as \uN with its Windows-1251 byte as fallback.
    for (const char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
    EXPECT_NE(rtf.find("\\u1054\\'ce"), std::string::npos); // "О"
    EXPECT_NE(rtf.find("\\{x\\}\\\\"), std::string::npos);
    EXPECT_NE(rtf.find("\\line "), std::string::npos);
    // Two heading rows, landscape A4, margins in twips, the page field in the header.
    size_t n = 0;
    for (size_t p = rtf.find("\\trhdr"); p != std::string::npos; p = rtf.find("\\trhdr", p + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    // Landscape swaps the A4 sides, so the width is the larger one. A point is 20 twips, so the
    // margin of 28 points becomes 560.
    EXPECT_NE(rtf.find("\\paperw16838\\paperh11906\\margl560\\margr560"), std::string::npos);
    EXPECT_NE(rtf.find("\\landscape"), std::string::npos);
    EXPECT_NE(rtf.find("\\fldinst PAGE"), std::string::npos);
    // \clvmgf opens a merge downwards and \clvmrg marks the cell below that continues it.
    EXPECT_NE(rtf.find("\\clvmgf"), std::string::npos);
    EXPECT_NE(rtf.find("\\clvmrg"), std::string::npos);
}

TEST(RtfWriter, ScalesAWideTableToThePage) {
    trtfdocument d; // portrait, 72-point margins: 11906 - 2 * 1440 = 9026 twips of text
    trtftable t;
    // 1200 points are 24000 twips, more than the 9026 available, so both columns shrink in
    // proportion to 4513. \cellx gives the right edge of a cell and not its width, hence 4513 and
    // then 9026.
    t.widths = {600, 600};
    t.rows.push_back({{Cell("a"), Cell("b")}, false});
    d.body.push_back(t);
    const std::string rtf = RtfText(d);
    EXPECT_NE(rtf.find("\\cellx4513"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cellx9026"), std::string::npos);
}

TEST(RtfWriter, LibreOfficeReadsTheTablePagesHeaderAndFooter) {
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    QM_NEED_TOOL(test::HavePoppler(), "pdftotext");
    TempDir dir;
    const auto file = dir.path / "sample.rtf";
    ASSERT_TRUE(WriteRtfFile(file.string(), SampleDocument()).ok());

    const auto odt = test::SofficeConvert(file, "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    const std::string xml = test::OdfContent(odt);
    // The spans in the converted document show that the reader joined the cells, rather than just
    // skipping the control words.
    EXPECT_NE(xml.find("table:number-columns-spanned=\"2\""), std::string::npos);
    EXPECT_NE(xml.find("table:number-rows-spanned=\"2\""), std::string::npos);
    EXPECT_NE(xml.find("куб/ха"), std::string::npos);
    EXPECT_NE(xml.find("ред 60"), std::string::npos);

    const auto pdf = test::SofficeConvert(file, "pdf", dir.path);
    ASSERT_FALSE(pdf.empty());
    const std::string info = test::PdfInfo(pdf);
    EXPECT_TRUE(test::PdfLandscapeA4(info)) << info;
    EXPECT_EQ(test::PdfPages(info), 2) << info;
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Пълен списък на подотделите"), std::string::npos);
    // The header text is stored once as "Стр. ", so the 2 can come only from the page field being
    // worked out on the second page.
    EXPECT_NE(text.find("Стр. 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Дата: 05.03.2024 г."), std::string::npos);
    EXPECT_NE(text.find("втори ред"), std::string::npos);
}

// The folder is missing, so the writer must report the failure and not create the path itself.
TEST(RtfWriter, AFolderThatCannotBeWrittenIsReportedAndLeavesNothing) {
    TempDir dir;
    const auto file = dir.path / "missing" / "x.rtf";
    const Status st = WriteRtfFile(file.string(), SampleDocument());
    ASSERT_FALSE(st.ok());
    EXPECT_NE(Win1251ToUtf8(st.message()).find("не може"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace qm
