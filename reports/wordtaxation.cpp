// The taxation description of one sub-compartment to the word processor.
#include "reports/reportwork.h"
#include "reports/taxdesc.h"
#include "reports/wordexport.h"

#include "platform/report/reportfonts.h"

#include "core/codepage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

namespace qm {

namespace {

// Builds the description of one sub-compartment as a document: a heading block, the site, the tree
// species with totals, the measures, and two blank forms to fill in by hand. Small helpers make
// the plain tables and the forms, while a page estimator measures finished blocks to find how much
// empty space may stand before the forms. That estimate reads the document's font, margins, header
// and footer and the blocks added so far, so these must be in place before it is used. The text
// functions between them word single entries such as ownership, structure and usage share.
trtfrow Row(std::vector<trtfcell> cells) {
    trtfrow r;
    r.cells = std::move(cells);
    return r;
}

// A two-column description table without frame: captions and texts ending in a line feed.
trtftable TextTable(const std::vector<std::pair<const char*, std::string>>& lines) {
    trtftable t;
    t.borders = false;
    t.widths = {120, 500};
    for (const auto& [caption, text] : lines) {
        // Captions are converted to the code page here, while the texts are put in as they come;
        // callers therefore pass raw literals as captions and converted strings as texts.
        trtfcell a = WordCell(W1251(caption));
        trtfcell b = WordCell(text + "\n");
        a.borders = b.borders = 0;
        t.rows.push_back(Row({a, b}));
    }
    return t;
}

// An empty form to fill in by hand: headings with a line above, three rows of blanks, a
// line below the last.
trtftable FormTable(const std::vector<const char*>& headings, const std::vector<int>& widths, int wideColumn) {
    // The widths must match the headings one to one, since the cells are laid out by position. The
    // wide column gets the longer blanks; -1 selects none.
    trtftable t;
    t.borders = false;
    t.widths = widths;
    const size_t n = headings.size();
    trtfrow head;
    for (const char* h : headings) {
        head.cells.push_back(WordCell(W1251(h), trtfalign::Center));
        head.cells.back().borders = kRtfTop;
    }
    t.rows.push_back(head);
    for (int r = 0; r < 3; ++r) {
        trtfrow row;
        for (size_t c = 0; c < n; ++c) {
            // Compared as int because wideColumn may be -1, which no column index equals.
            std::string text = static_cast<int>(c) == wideColumn ? "_ _ _ _ _ _ _ _" : "_ _ _ _";
            // The line feed in the last cell makes the closing row one line taller, so the bottom
            // line stands clear of the blanks.
            if (r == 2 && c + 1 == n) text += "\n";
            row.cells.push_back(WordCell(text, trtfalign::Center));
            row.cells.back().borders = r == 2 ? kRtfBottom : 0;
        }
        t.rows.push_back(row);
    }
    return t;
}

// How a word processor lays the page out, in points, closely enough to know what fits: the
// texts wrapped at blanks into their cells in the document's font, a table row two points
// higher than its lines for its frame.
class tpageestimate {
public:
    // Keeps a reference, so the document must outlive the estimator, and later changes to its font
    // or margins show in the next result.
    explicit tpageestimate(const trtfdocument& d) : d_(d) {}

    // Size 0 means the document's own font size.
    double LineHeight(int size = 0) const { return Points(metrics_.LineHeight(Font(size))); }

    // The height of the body between header and footer.
    double BodyHeight() const {
        // A4 in points; in landscape the short side is the height.
        const double page = d_.landscape ? 595.3 : 841.9;
        double header = 0, footer = 0;
        for (const trtfparagraph& p : d_.header)
            header += LineHeight(p.size);
        for (const trtfparagraph& p : d_.footer)
            footer += LineHeight(p.size);
        // The body starts below the margin or below the header, whichever reaches further. With a
        // top margin and a header distance of 36 both, the header lines decide; the footer works
        // the same way at the bottom.
        return page - std::max<double>(d_.marginTop, d_.headerDistance + header) -
               std::max<double>(d_.marginBottom, d_.footerDistance + footer);
    }

    // A block of another kind counts as no height.
    double Height(const trtfblock& block) const {
        if (const auto* p = std::get_if<trtfparagraph>(&block)) return TextHeight(p->text, TextWidth(), p->size);
        if (const auto* space = std::get_if<trtfspace>(&block)) return space->lines * LineHeight();
        if (const auto* t = std::get_if<trtftable>(&block)) return Height(*t);
        return 0;
    }

    double Height(const trtftable& t) const {
        const size_t cols = t.widths.size();
        double across = 0;
        // A width unit is 0.75 points. The felling form's eleven columns of 56 make 616 units or
        // 462 points, which fits the 473.3 points between portrait margins of 72 and 50, so the
        // scale stays 1; a wider table is shrunk to the text width.
        for (int w : t.widths)
            across += w * 0.75;
        const double scale = across > TextWidth() ? TextWidth() / across : 1.0;
        std::vector<double> rows(t.rows.size(), 0);
        struct tspan {
            size_t row, count;
            double height;
        };
        std::vector<tspan> spans;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            std::vector<bool> covered(cols, false);
            double height = LineHeight(t.fontSize);
            for (size_t c = 0; c < t.rows[r].cells.size() && c < cols; ++c) {
                const trtfcell& cell = t.rows[r].cells[c];
                // Cells under a column span are still present in the row as placeholders; they are
                // skipped so that c stays the column number.
                if (covered[c]) continue;
                double width = 0;
                // A span of 0 or less counts as one column, and a span beyond the table's edge is
                // cut off there.
                for (size_t k = c; k < std::min(cols, c + size_t(std::max(cell.colSpan, 1))); ++k) {
                    width += t.widths[k] * 0.75 * scale;
                    covered[k] = true;
                }
                const double h = TextHeight(cell.text, width - 3, t.fontSize);
                // A cell over several rows must not stretch its first row alone, so its need is
                // put aside until the heights of the rows are known.
                if (cell.rowSpan > 1)
                    spans.push_back({r, size_t(cell.rowSpan), h});
                else
                    height = std::max(height, h);
            }
            rows[r] = height + 2;
        }
        // A cell over several rows makes the last of them taller when it needs more room.
        for (const tspan& span : spans) {
            // A span reaching past the table ends at its last row. Two rows of 12 points under a
            // cell needing 30 + 2 have 24, so the last one grows by 8 to 20.
            const size_t last = std::min(rows.size(), span.row + span.count) - 1;
            double have = 0;
            for (size_t r = span.row; r <= last; ++r)
                have += rows[r];
            if (span.height + 2 > have) rows[last] += span.height + 2 - have;
        }
        double height = 0;
        for (double h : rows)
            height += h;
        return height;
    }

private:
    treportfont Font(int size) const { return treportfont{d_.fontName, double(size > 0 ? size : d_.fontSize)}; }
    // The metrics measure in centimetres: 2.54 cm are 72 points.
    static double Points(double cm) { return cm / 2.54 * 72; }
    double TextWidth() const { return (d_.landscape ? 841.9 : 595.3) - double(d_.marginLeft) - double(d_.marginRight); }

    // The height of a text broken at its line feeds and wrapped at blanks into the width. The
    // empty line after a final line feed takes the height of the reader's own size, 12
    // points (LibreOffice does so).
    double TextHeight(const std::string& text, double width, int size) const {
        const treportfont font = Font(size);
        double height = 0;
        size_t start = 0;
        while (true) {
            // The minimum turns "not found" into the end of the text, so the last line needs no
            // case of its own.
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line(text.data() + start, end - start);
            // An empty text does not come in here, because start is still 0; it counts below as
            // one line of the requested size. "abc\n" gives one such line and then the 12-point
            // one.
            if (line.empty() && start > 0 && end == text.size()) {
                height += LineHeight(12);
                break;
            }
            double used = 0, count = 1;
            size_t at = 0;
            while (at < line.size()) {
                const size_t blank = std::min(line.find(' ', at), line.size());
                const double word = Points(metrics_.TextWidth(font, line.substr(at, blank - at)));
                const double space = used > 0 ? Points(metrics_.TextWidth(font, " ")) : 0;
                // The first word of a line is not wrapped, however wide. In a width of 100, words
                // of 60 and 50 with a blank of 3 need 113, so the second starts a new line with 50
                // used.
                if (used > 0 && used + space + word > width) {
                    ++count;
                    used = 0;
                }
                // The test is repeated because a wrap just above resets used to 0, and a new line
                // does not begin with the blank.
                used += (used > 0 ? space : 0) + word;
                if (used > width) { // a word wider than the cell is broken inside it
                    // A word of 250 in a width of 100 adds two lines and leaves 50 used on the
                    // third.
                    count += std::floor(used / width);
                    used = std::fmod(used, width);
                }
                at = blank + 1;
            }
            height += count * LineHeight(size);
            if (end >= text.size()) break;
            start = end + 1;
        }
        return height;
    }

    const trtfdocument& d_;
    treportmetrics metrics_;
};

} // namespace

// Codes 1 and 2 give state ownership, 3 and 4 municipal ownership, both with a line feed of their
// own; another code takes the name from the nomenclature without one.
std::string TaxOwnershipText(int vs, const std::string& nomenclatureName) {
    if (vs == 1 || vs == 2) return W1251("Държавна собственост\n");
    if (vs == 3 || vs == 4) return W1251("Общинска собственост\n");
    return nomenclatureName + W1251(" собственост");
}

// With both parts present they are joined by a comma; a lone state still gets its closing word, a
// lone structure stands by itself, and two empty parts give an empty text.
std::string TaxStructureText(const std::string& structure, const std::string& state) {
    if (!structure.empty() && !state.empty()) return structure + ",  " + state + W1251(" състояние");
    if (!state.empty()) return state + W1251(" състояние");
    return structure;
}

// The share function takes the stock first and the usage second, the reverse of this signature.
// Both are doubles, so a swap would compile unnoticed. A share of "0" is shown as a dash.
std::string TaxUsagePercent(double usage, double hoard) {
    const std::string share = UsageShareText(hoard, usage);
    return share == "0" ? "-" : share;
}

trtfdocument TaxationToWord(const ttaxdescription& x, const twordorg& org) {
    trtfdocument d;
    // Font size, margins, header and footer are set first because the page estimate near the end
    // depends on them.
    d.fontSize = 8;
    d.marginLeft = 72;
    d.marginTop = 36;
    d.marginRight = 50;
    d.headerDistance = d.marginTop;
    d.header.push_back({W1251("Таксационно описание"), trtfalign::Center, 12, true, false});
    d.header.push_back({"", trtfalign::Left, 8, false, false});
    d.footer.push_back(WordFooterLine());

    // 1: the heading block; only the line between its two rows.
    {
        trtftable t;
        t.widths = {120, 20, 230, 150, 100};
        trtfcell a = WordCell(W1251("Подотдел: ") + x.otdel + "   " + x.pod);
        a.colSpan = 2;
        // The empty entries are the cells covered by a span of two; they keep the later cells in
        // their columns.
        std::vector<trtfcell> r1 = {a,
                                    {},
                                    WordCell(KindAndName(org.kindShort, org.name) + ", " + x.forestUnit),
                                    WordCell(x.landKind),
                                    WordCell(WordNumber(x.area, 6, 1) + W1251(" ха"), trtfalign::Right)};
        trtfcell klas = WordCell(x.economicClass);
        klas.colSpan = 2;
        std::vector<trtfcell> r2 = {WordCell(W1251("Стопански клас:")),
                                    klas,
                                    {},
                                    WordCell(W1251("Землище:"), trtfalign::Right),
                                    WordCell(x.landTerritory + "\n", trtfalign::Right)};
        for (trtfcell& c : r1)
            c.borders = kRtfBottom;
        for (trtfcell& c : r2)
            c.borders = kRtfTop;
        t.rows = {Row(r1), Row(r2)};
        d.body.push_back(std::move(t));
    }
    // 2: the site.
    d.body.push_back(TextTable({{"Вид гори", x.forestKind},
                                {"Функция", x.function},
                                {"Собственост", x.ownership},
                                {"Строеж", x.structure},
                                {"Положение", x.position},
                                {"Почва", x.soil},
                                {"Тип месторастене", x.siteType},
                                {"О. б. с.", x.obs}}));
    d.body.push_back(trtfspace{2});
    // 3: the tree species with their totals.
    {
        trtftable t;
        // Fourteen widths, one for each cell of a species row. They add up to 592 units or 444
        // points and fit the page unscaled.
        t.widths = {50, 72, 23, 31, 107, 31, 31, 31, 31, 31, 39, 39, 31, 45};
        static const trtfalign kAlign[14] = {trtfalign::Right, trtfalign::Left,  trtfalign::Right, trtfalign::Left,
                                             trtfalign::Left,  trtfalign::Right, trtfalign::Right, trtfalign::Right,
                                             trtfalign::Right, trtfalign::Right, trtfalign::Right, trtfalign::Right,
                                             trtfalign::Right, trtfalign::Right};
        trtfrow h1, h2;
        // Both heading rows get the full fourteen cells. Spans cover some of them, and the covered
        // ones stay empty but hold the positions.
        h1.cells.resize(14);
        h2.cells.resize(14);
        h1.cells[0] = WordCell(W1251("Сегашен състав"), trtfalign::Center);
        h1.cells[0].colSpan = 2;
        h1.cells[0].rowSpan = 2;
        // The blanks inside a caption are where it can wrap in its narrow column, setting the two
        // parts one above the other. Entry 0 belongs to column 2.
        static const char* const kStacked[] = {"уч   - ",  "повре   ди", "произход", "възр    год",
                                               "пълн  - ", "вис    м",   "бон    -", "диам     см"};
        for (int c = 2; c < 10; ++c) {
            h1.cells[static_cast<size_t>(c)] = WordCell(W1251(kStacked[c - 2]), trtfalign::Center);
            h1.cells[static_cast<size_t>(c)].rowSpan = 2;
        }
        h1.cells[10] = WordCell(W1251("запас"), trtfalign::Center);
        h1.cells[10].colSpan = 2;
        h1.cells[12] = WordCell(W1251("ползване"), trtfalign::Center);
        h1.cells[12].colSpan = 2;
        const char* const kUnits[] = {"куб/ха", "куб", "%", "куб"};
        // The units stand in the second heading row only under the two wide headings; columns 0 to
        // 9 there are covered by cells two rows high.
        for (int c = 10; c < 14; ++c)
            h2.cells[static_cast<size_t>(c)] = WordCell(W1251(kUnits[c - 10]), trtfalign::Center);
        t.rows = {h1, h2};
        // Two tallies run side by side: the stored numbers for the usage share, and the printed
        // texts for the totals, so the totals agree with the figures a reader can add up.
        double hoard = 0, usage = 0;
        std::array<std::vector<std::string>, 14> columns; // the cells as the rows print them
        // Draws the first two cells as one box by leaving out the line between them.
        auto oneFrame = [](trtfrow& r) {
            r.cells[0].borders = kRtfAllSides & ~kRtfRight;
            r.cells[1].borders = kRtfAllSides & ~kRtfLeft;
        };
        for (const ttaxspecies& s : x.species) {
            trtfrow r;
            for (size_t c = 0; c < 14; ++c) {
                r.cells.push_back(WordCell(s.cells[c], kAlign[c]));
                columns[c].push_back(s.cells[c]);
            }
            oneFrame(r);
            t.rows.push_back(r);
            hoard += s.hoard;
            usage += s.usage;
        }
        trtfrow total;
        total.cells.resize(14);
        total.cells[1] = WordCell(W1251("Всичко:"));
        // The totals of the printed page: the sums of the cells above them.
        for (const size_t c : {size_t(10), size_t(11), size_t(13)})
            total.cells[c] = WordCell(PrintedSumText(SumAsPrinted(columns[c]), 6), trtfalign::Right);
        // Shares cannot be added, so this one is worked out from the summed amounts: 10 of 100 and
        // 90 of 300 are 100 of 400, not the sum of the two shares.
        total.cells[12] = WordCell(TaxUsagePercent(usage, hoard), trtfalign::Right);
        oneFrame(total);
        t.rows.push_back(total);
        d.body.push_back(std::move(t));
    }
    d.body.push_back(trtfspace{2});
    // 4: the measures; the empty lines after it keep tables 5 and 6 in one place.
    d.body.push_back(TextTable({{"Повреди", x.damages},
                                {"Вид сеч", x.felling},
                                {"Залесяване", x.afforestation},
                                {"По насоки", x.targets},
                                {"Почвоподготовка", x.soilPreparation}}));
    // 5 and 6: the felling and afforestation forms.
    trtftable felling = FormTable({"вид сеч:", "година", "стояща", "лежаща", "едра", "средна", "дребна", "е+с+д",
                                   "дърва", "вършина", "забележка"},
                                  std::vector<int>(11, 56), -1);
    // Index 3 is the column of double width, so it gets the longer blanks.
    trtftable planting = FormTable(
        {"насоки:", "година", "д. вид", "почвоподготов", "схема", "смесв", "фиданки", "смесена", "площ", "забележка"},
        {56, 56, 56, 112, 56, 56, 56, 56, 56, 56}, 3);
    // The empty lines that keep the forms in one place, as many as still leave the forms on
    // the page with a line to spare.
    const int damageLines = static_cast<int>(std::count(x.damages.begin(), x.damages.end(), '\n')) + 1;
    const tpageestimate page(d);
    // The forms are measured before they join the body, as the gap has to go in front of them.
    double used = page.Height(felling) + page.Height(planting);
    for (const trtfblock& block : d.body)
        used += page.Height(block);
    // With 100 points left and lines of 9.5, ten lines fit and one is held back, leaving 9. A page
    // already too full gives a negative number.
    const int fitting = static_cast<int>(std::floor((page.BodyHeight() - used) / page.LineHeight())) - 1;
    // Each further line of damages takes one from the 22, so the forms start at the same height.
    // Three lines ask for 19; if 9 fit, the gap is 9. Zero or less adds no block.
    const int gap = std::min(22 - damageLines, fitting);
    if (gap > 0) d.body.push_back(trtfspace{gap});
    d.body.push_back(std::move(felling));
    d.body.push_back(std::move(planting));
    return d;
}

} // namespace qm
