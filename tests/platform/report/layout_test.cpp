// Layout on the recorded page stream: texts wrapped inside their tabs, page breaks with the
// heading row on every page, column sums, page N of M resolved when drawn, and PDF output
// as pdftotext reads it.
#include "platform/report/pagerender.h"
#include "platform/report/reportwriter.h"
#include "platform/report/tableprinter.h"

#include "core/codepage.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace qm {
namespace {

// Returns what the command prints. Error output and the exit status are dropped, so a missing tool
// looks like empty output, and callers test for that.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Items hold Windows-1251 text while the tests write UTF-8, hence the conversion. The result
// points into the page and is valid only while its items stay unchanged.
const treportitem* FindText(const treportpage& page, const std::string& utf8) {
    for (const treportitem& it : page.items)
        if (it.kind == titemkind::Text && Win1251ToUtf8(it.text) == utf8) return &it;
    return nullptr;
}

// A report of rows numbered 1..n with a name and an area, and a head with page N of M.
struct tsample {
    tpagestream pages;
    ttableprinter tp;
    treporttable table;
    Status status;

    // Prints the whole report at once, so pages, sums and status are ready when the object exists.
    // The long name goes to row 2 only, and each area is 1.25, which makes the expected total rows
    // times 1.25.
    explicit tsample(int rows, const std::string& longName = {}, uint8_t areaShade = 0, uint8_t footerShade = 0) {
        table.columns = {"N", "NAME", "AREA"};
        for (int i = 1; i <= rows; ++i) {
            treportvalue n{std::to_string(i), double(i), true, false};
            treportvalue name{W1251(i == 2 && !longName.empty() ? longName : "ред"), 0, false, false};
            treportvalue area{"1.25", 1.25, true, false};
            table.rows.push_back({n, name, area});
        }
        tp.left = 2;
        // With the left edge at 2, the columns span 2 to 3.5, 3.5 to 6.5 and 6.5 to 8.5. The tests
        // pick out cells by these ranges, so a changed width must be followed there.
        tp.columns = {MakeColumn("N", W1251("Номер"), 1.5, treportjust::Right),
                      MakeColumn("NAME", W1251("Име"), 3.0, treportjust::Left),
                      MakeColumn("AREA", W1251("Площ"), 2.0, treportjust::Right, true)};
        tp.columns[2].shade = areaShade;
        tp.footerShade = footerShade;
        treportwriter w(pages);
        // Set before Begin, so that the first page can get its head as well.
        w.OnNewPage = [](treportwriter& page) {
            page.font = {"Arial", 12, true, false};
            page.Y = 1.4;
            page.PrintCenter(W1251("Заглавие"), page.PageWidth() / 2);
            page.font = {"Arial", 8, false, true};
            page.Y = 2.0;
            // The number of pages is not known while they are being printed, so the text keeps
            // macros that are replaced when a page is drawn.
            page.PrintRight(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                            19.4);
            // The table goes on from here, below the head; the page image test relies on this
            // position.
            page.Y = 2.4;
        };
        w.Begin();
        status = tp.Print(w, table);
        w.End();
    }
};

TEST(ReportLayout, RowsBreakIntoPagesWithTheHeadingOnEveryPage) {
    tsample s(150);
    ASSERT_TRUE(s.status.ok()) << s.status.message();
    ASSERT_GE(s.pages.PageCount(), 2);
    int rows = 0;
    for (const treportpage& page : s.pages.pages) {
        // The head, then the shaded heading row: its boxes come before any row's text.
        const treportitem* heading = FindText(page, "Номер");
        ASSERT_NE(heading, nullptr);
        bool shaded = false;
        for (const treportitem& it : page.items)
            shaded = shaded || (it.kind == titemkind::Box && it.shade == 20);
        EXPECT_TRUE(shaded);
        EXPECT_EQ(heading->just, treportjust::Right) << "headings follow their column when no event turns them";
        double bottom = 0;
        for (const treportitem& it : page.items) {
            if (it.kind == titemkind::Box) bottom = std::max(bottom, it.y2);
            // Counts the cells of the first column by their position, leaving out its heading. The
            // title and the page number lie further right.
            if (it.kind == titemkind::Text && it.x > 2 && it.x < 3.5 && Win1251ToUtf8(it.text) != "Номер") ++rows;
        }
        // The bottom margin is 1.0; the tiny addition only absorbs floating-point error.
        EXPECT_LE(bottom, s.pages.height - 1.0 + 1e-9) << "a row reaches into the bottom margin";
    }
    EXPECT_EQ(rows, 150);
    // The rows keep their order across the pages.
    std::vector<std::string> numbers;
    for (const treportpage& page : s.pages.pages)
        for (const treportitem& it : page.items)
            if (it.kind == titemkind::Text && it.x > 2 && it.x < 3.5 && Win1251ToUtf8(it.text) != "Номер")
                numbers.push_back(it.text);
    // Together with the count of 150 this shows that no row is lost or printed twice at a page
    // break.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], std::to_string(i + 1));
}

TEST(ReportLayout, ALongTextWrapsInsideItsTabAndTheRowGrows) {
    tsample plain(3);
    tsample wrapped(3, "Дълго име на землище, което не се събира в колоната");
    const treportpage& page = wrapped.pages.pages[0];
    std::vector<const treportitem*> parts;
    for (const treportitem& it : page.items)
        if (it.kind == titemkind::Text && it.x > 3.5 && it.x < 6.5 && it.just == treportjust::Left)
            parts.push_back(&it);
    std::vector<const treportitem*> second;
    // Takes away the heading and the short names of rows 1 and 3, which leaves the lines of the
    // long name in printing order.
    for (const treportitem* it : parts)
        if (Win1251ToUtf8(it->text) != "Име" && Win1251ToUtf8(it->text) != "ред") second.push_back(it);
    ASSERT_GE(second.size(), 3u);
    treportmetrics m;
    for (size_t i = 0; i < second.size(); ++i) {
        // The column is 3.0 wide and 0.1 of it is kept free of text, so a line may take 2.9.
        EXPECT_LE(m.TextWidth(second[i]->font, second[i]->text), 3.0 - 0.1 + 1e-9);
        if (i > 0) {
            EXPECT_GT(second[i]->y, second[i - 1]->y);
        }
    }
    std::string joined;
    for (const treportitem* it : second)
        joined += (joined.empty() ? "" : " ") + Win1251ToUtf8(it->text);
    // Joining the lines with single blanks gives the name back, so it was broken only between
    // words and nothing was cut off.
    EXPECT_EQ(joined, "Дълго име на землище, което не се събира в колоната");
    // The third row starts lower than without the wrapped name.
    auto third = [](const tpagestream& s) {
        for (const treportitem& it : s.pages[0].items)
            if (it.kind == titemkind::Text && it.text == "3" && it.x < 3.5) return it.y;
        return 0.0;
    };
    // The name takes at least three lines, so at least two extra ones push the next row down.
    EXPECT_GT(third(wrapped.pages), third(plain.pages) + 0.5);
}

TEST(ReportLayout, TheFooterSumsTheColumnAndItsEventRewritesIt) {
    tsample s(7);
    // Seven rows of 1.25 make 8.75, compared as 875 hundredths to keep the check exact. The sums
    // are indexed like the columns.
    ASSERT_EQ(s.tp.Sums()[2].Hundredths(), 875);
    EXPECT_NE(FindText(s.pages.pages.back(), "8.75"), nullptr);
    tsample none(0);
    // No rows: the heading and an empty total.
    EXPECT_NE(FindText(none.pages.pages[0], "Номер"), nullptr);
    EXPECT_EQ(none.tp.Sums()[2].Hundredths(), 0);
    // A total without rows is left blank, not printed as a zero.
    EXPECT_EQ(FindText(none.pages.pages[0], "0"), nullptr);
}

TEST(ReportLayout, AShadedColumnAndTotalsRowShadeTheirBoxesOnly) {
    // The boxes of a row share its top edge: their shades by column, for the rows printed.
    auto shades = [](const tpagestream& pages) {
        std::vector<std::vector<int>> rows;
        // No box starts at -1, so the first box always opens a row and rows.back() is valid. The
        // grouping needs the boxes of a row to follow each other with exactly the same top edge.
        double top = -1;
        for (const treportitem& it : pages.pages[0].items) {
            if (it.kind != titemkind::Box) continue;
            if (it.y != top) rows.emplace_back();
            top = it.y;
            rows.back().push_back(it.shade);
        }
        return rows;
    };
    tsample plain(2);
    tsample shaded(2, {}, 10, 15);
    // The column shade of 10 reaches only the data rows: the heading keeps its 20, and the totals
    // row has 15 in every column, AREA included.
    const std::vector<std::vector<int>> expected = {{20, 20, 20}, {0, 0, 10}, {0, 0, 10}, {15, 15, 15}};
    EXPECT_EQ(shades(shaded.pages), expected);
    const std::vector<std::vector<int>> unshaded = {{20, 20, 20}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(shades(plain.pages), unshaded);
}

TEST(ReportLayout, AColumnMissingFromTheTableIsNamedAndNothingIsPrinted) {
    tpagestream pages;
    treportwriter w(pages);
    w.Begin();
    ttableprinter tp;
    tp.columns = {MakeColumn("LAREA", "x", 2)};
    treporttable t;
    t.columns = {"OTDEL"};
    Status st = tp.Print(w, t);
    w.End();
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find("LAREA"), std::string::npos);
    // Not even the heading is there, so the columns are matched to the table before the first item
    // is written.
    EXPECT_TRUE(pages.pages[0].items.empty());
}

TEST(ReportLayout, PageNOfMIsExactWhenDrawnAndInThePdf) {
    tsample s(150);
    const int count = s.pages.PageCount();
    // At least three pages make page 2 one that is neither first nor last.
    ASSERT_GE(count, 3);
    EXPECT_EQ(ResolvePageMacros(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                                2, count),
              W1251("Стр: 2  от  ") + std::to_string(count));
    test::TempDir dir;
    const std::string pdf = (dir.path / "sample.pdf").string();
    ASSERT_TRUE(WritePdfFile(s.pages, pdf).ok());
    const std::string info = RunCommand("pdfinfo " + pdf);
    // Empty output here is taken to mean that pdfinfo is not installed.
    QM_NEED_TOOL(!info.empty(), "pdfinfo");
    // The line break closes the pattern, so a count of 3 would not match "30".
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(count) + "\n"))) << info;
    // pdftotext makes one blank of every gap between words.
    const std::string text = RunCommand("pdftotext -layout -f 2 -l 2 " + pdf + " -");
    EXPECT_TRUE(std::regex_search(text, std::regex("Стр: 2 +от +" + std::to_string(count)))) << text;
    EXPECT_NE(text.find("Заглавие"), std::string::npos);
    // A cancelled PDF leaves no file and no temporary behind.
    const std::string other = (dir.path / "cancelled.pdf").string();
    // The callback lets page 1 through and stops at page 2; the cancel comes back as code 2.
    EXPECT_EQ(WritePdfFile(s.pages, other, {}, [](int page) { return page < 2; }).code(), 2);
    // The one entry left is sample.pdf from above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator{}), 1);
}

TEST(ReportLayout, PageRangesAreCheckedBeforeAnythingPrints) {
    struct tcase {
        const char* text;
        std::vector<int> pages; // empty: refused
    };
    // Empty text means all pages. A backward range, page 0, a missing number or a page past the
    // fifth refuses the whole text, so "4-9" is not cut down to 4 and 5.
    const tcase cases[] = {{"", {1, 2, 3, 4, 5}},
                           {"2", {2}},
                           {"1-3", {1, 2, 3}},
                           {"1,3,5", {1, 3, 5}},
                           {"2-2,4-5", {2, 4, 5}},
                           {"5-2", {}},
                           {"0", {}},
                           {"1,,3", {}},
                           {"6", {}},
                           {"4-9", {}},
                           {"1-", {}},
                           {"a", {}},
                           {",1", {}},
                           {"99999999", {}}};
    for (const tcase& c : cases) {
        Result<std::vector<int>> r = ParsePageRange(c.text, 5);
        if (c.pages.empty()) {
            EXPECT_FALSE(r.ok()) << c.text;
            // EXPECT goes on after a failure, so the status is read only if there really was a
            // refusal.
            if (!r.ok()) {
                EXPECT_FALSE(r.status().message().empty());
            }
        } else {
            ASSERT_TRUE(r.ok()) << c.text;
            EXPECT_EQ(r.value(), c.pages) << c.text;
        }
    }
    // The arguments are first page, last page and page count; a span may be a single page, as 5 to
    // 5.
    EXPECT_FALSE(PageSpan(3, 2, 5).ok());
    EXPECT_FALSE(PageSpan(0, 2, 5).ok());
    EXPECT_FALSE(PageSpan(1, 6, 5).ok());
    EXPECT_TRUE(PageSpan(5, 5, 5).ok());
}

TEST(ReportLayout, AShadedBoxAndTextAreDrawnOnThePageImage) {
    tsample s(3);
    const QImage image = RenderPageImage(s.pages, 0, 50);
    // Layout is in centimetres and the image has 50 dots to the inch: 21.0 / 2.54 * 50 is 413.4,
    // so 413 pixels.
    EXPECT_EQ(image.width(), int(21.0 / 2.54 * 50 + 0.5));
    // The heading row's shade is a light grey inside its first box.
    const int x = int(2.2 / 2.54 * 50), y = int(2.5 / 2.54 * 50);
    const QColor c = image.pixelColor(x, y);
    EXPECT_LT(c.red(), 250);
    // The two bounds rule out both white paper and the black of a border or a letter.
    EXPECT_GT(c.red(), 150);
}

} // namespace
} // namespace qm
