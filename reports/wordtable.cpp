// The table reports of the catalogue to the word processor.
#include "reports/wordexport.h"

#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/shortdate.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Turns a table report, given as its printer's columns and its filled table, into a word-processor
// document with a heading row, the data rows, a totals row, a page header and a footer. Columns
// are first resolved to table fields; then one pass over the rows builds the cells and adds up the
// sums the report kind asks for. The same kind string picks the layout of the totals row after
// that pass, so the two if chains must agree on kinds and column positions. A kind that neither
// chain knows gets a totals row of empty cells.
trtfalign AlignOf(treportjust just) {
    switch (just) {
    case treportjust::Center:
        return trtfalign::Center;
    case treportjust::Right:
        return trtfalign::Right;
    case treportjust::Left:
        break;
    }
    return trtfalign::Left;
}

// A typed number is taken as it is; a text first has its decimal comma turned into a point, so
// "12,5" is parsed as "12.5".
double NumberOf(const treportvalue& v) {
    if (v.isNumber) return v.number;
    std::string text = v.text;
    std::replace(text.begin(), text.end(), ',', '.');
    return ValRealTrim(text);
}

} // namespace

trtfdocument TableReportToWord(const twordtablereport& report, const twordorg& org) {
    // These statics stand in for a missing printer or table, so the references below stay valid;
    // without a printer n is 0 and the rows carry no cells.
    static const std::vector<ttablecolumn> kNoColumns;
    static const treporttable kNoTable;
    const std::vector<ttablecolumn>& columns = report.printer ? report.printer->columns : kNoColumns;
    const treporttable& table = report.table ? *report.table : kNoTable;
    const int n = static_cast<int>(columns.size());
    const std::string& kind = report.kind;

    // A column whose field is not in the table shows the field of the column before it.
    std::vector<int> field(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c) {
        const int i = table.ColumnIndex(columns[static_cast<size_t>(c)].field);
        // Resolving runs left to right because a missing field copies the entry already found at
        // its left; a missing first column falls back to field 0. Found 0, missing, found 2 gives
        // 0, 0, 2.
        field[static_cast<size_t>(c)] = i >= 0 ? i : (c > 0 ? field[static_cast<size_t>(c) - 1] : 0);
    }
    // A row shorter than the field index yields null, which shows as an empty cell and counts as 0
    // in the sums.
    auto valueAt = [&](const std::vector<treportvalue>& row, int c) -> const treportvalue* {
        const int i = field[static_cast<size_t>(c)];
        return i < static_cast<int>(row.size()) ? &row[static_cast<size_t>(i)] : nullptr;
    };

    const char sep = Engine().DecimalSeparator;
    trtftable t;
    trtfrow head;
    head.heading = true;
    for (const ttablecolumn& col : columns) {
        // A column width of 2.5 becomes 210 + 1 = 211.
        t.widths.push_back(static_cast<int>(std::lround(col.width * 84)) + 1);
        head.cells.push_back(WordCell(col.heading, trtfalign::Center));
    }
    t.rows.push_back(head);

    // Sums in whole hundredths, as the printed report's footers add them.
    std::vector<thundredthsum> totals(static_cast<size_t>(n));
    thundredthsum realTotal;
    int64_t wholeTotal = 0;
    for (const std::vector<treportvalue>& row : table.rows) {
        trtfrow out;
        for (int c = 0; c < n; ++c) {
            const ttablecolumn& col = columns[static_cast<size_t>(c)];
            const treportvalue* v = valueAt(row, c);
            ttablecell cell{v ? v->text : std::string(), col.just};
            // The hook gets the field index, not the column index, and may replace the shown text.
            // The sums below read the stored value, so a changed text does not alter them.
            if (col.OnRowSetup && v) col.OnRowSetup(row, field[static_cast<size_t>(c)], cell);
            out.cells.push_back(WordCell(cell.text, AlignOf(col.just)));
        }
        auto num = [&](int c) {
            const treportvalue* v = valueAt(row, c);
            return v ? NumberOf(*v) : 0.0;
        };
        if (kind == "qSpis" && n > 0) {
            totals[static_cast<size_t>(n - 1)].Add(num(n - 1));
        } else if (kind == "qStop" && n >= 3) {
            // Rounding happens per row, before adding: 2.4 and 2.4 add up to 4, not 5.
            wholeTotal += std::llround(num(n - 3));
            realTotal.Add(num(n - 2));
        } else if (kind == "tBalG" && n >= 13) {
            // Cell 12 is replaced by the row's own sum over columns 1 to n - 2, leaving out 12
            // itself. The last column stays out of that sum but still gets its own total below.
            thundredthsum sum;
            for (int c = 1; c <= n - 2; ++c)
                if (c != 12) sum.Add(num(c));
            out.cells[12] = WordCell(TenthsText(sum.Tenths(), 10, sep), AlignOf(columns[12].just));
            for (int c = 1; c < n; ++c)
                if (c != 12) totals[static_cast<size_t>(c)].Add(num(c));
            // The row sum goes on in hundredths, not in the printed tenths, so the rounding of
            // single rows does not pile up in the total.
            totals[12].AddHundredths(sum.Hundredths());
        } else if (kind == "qPOLi") {
            for (int c = 2; c < n; ++c)
                totals[static_cast<size_t>(c)].Add(num(c));
        }
        t.rows.push_back(out);
    }

    trtfrow sums;
    sums.cells.resize(static_cast<size_t>(n));
    const trtfalign lastAlign = n > 0 ? AlignOf(columns[static_cast<size_t>(n - 1)].just) : trtfalign::Left;
    auto alignAt = [&](int c) { return AlignOf(columns[static_cast<size_t>(c)].just); };
    if (kind == "qSpis" && n > 0) {
        sums.cells[0] = WordCell(W1251("Всичко"), lastAlign);
        // The label covers the columns before the last: with five columns it spans four and the
        // sum stands in cell 4. The covered cells stay in the row, so a cell's index remains its
        // column number.
        sums.cells[0].colSpan = std::max(n - 1, 1);
        if (n > 1)
            sums.cells[static_cast<size_t>(n - 1)] =
                WordCell(TenthsText(totals[static_cast<size_t>(n - 1)].Tenths(), 10, sep), lastAlign);
    } else if (kind == "qStop" && n >= 3) {
        sums.cells[0] = WordCell(W1251("Всичко"), lastAlign);
        sums.cells[static_cast<size_t>(n - 3)] = WordCell(std::to_string(wholeTotal), alignAt(n - 3));
        sums.cells[static_cast<size_t>(n - 2)] = WordCell(TenthsText(realTotal.Tenths(), 10, sep), alignAt(n - 2));
    } else if (kind == "tBalG" && n > 0) {
        sums.cells[0] = WordCell(W1251("Всичко"), lastAlign);
        for (int c = 1; c < n; ++c) {
            const thundredthsum& v = totals[static_cast<size_t>(c)];
            sums.cells[static_cast<size_t>(c)] =
                WordCell(v.Hundredths() != 0 ? TenthsText(v.Tenths(), 10, sep) : "-", alignAt(c));
        }
    } else if (kind == "qPOLi" && n >= 2) {
        sums.cells[1] = WordCell(W1251("ВСИЧКО В ОТДЕЛА"), alignAt(1));
        for (int c = 2; c < n; ++c) {
            const thundredthsum& v = totals[static_cast<size_t>(c)];
            std::string text;
            // The zero test comes first, so a zero total prints a dash in whichever column it
            // stands. Column 2 then prints tenths and column 3 a whole number, from hundredths
            // divided by 100; other non-zero totals stay blank.
            if (v.Hundredths() == 0)
                text = "-";
            else if (c == 2)
                text = TenthsText(v.Tenths(), 10, sep);
            else if (c == 3)
                text = WordNumber(double(v.Hundredths()) / 100, 10, 0);
            sums.cells[static_cast<size_t>(c)] = WordCell(text, alignAt(c));
        }
    }
    t.rows.push_back(sums);

    trtfdocument d;
    // Without a printer the document keeps its own default font.
    if (report.printer) {
        d.fontName = report.printer->bodyFont.name;
        d.fontSize = static_cast<int>(std::lround(report.printer->bodyFont.size));
    }
    d.landscape = report.landscape;
    if (report.landscape) {
        d.marginLeft = 28;
        d.marginRight = 28;
        d.marginTop = 72;
    } else {
        d.marginLeft = 72;
        d.marginTop = 36;
        d.marginRight = 50;
    }
    // Taken from marginTop, so it must follow both branches above.
    d.headerDistance = d.marginTop;
    d.header.push_back({report.title + " " + org.name, trtfalign::Center, 12, true, false});
    d.header.push_back(
        {org.kind + "  " + org.name + W1251(" РУГ: ") + org.directorate + W1251("    Дата: ") + TodayText(),
         trtfalign::Left, 8, false, false});
    d.header.push_back({"", trtfalign::Right, 8, false, true});
    d.footer.push_back(WordFooterLine());
    d.body.push_back(std::move(t));
    return d;
}

} // namespace qm
