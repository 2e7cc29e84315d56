// The ОГФ2 and ОГФ3 tables to the word processor.
#include "reports/wordexport.h"

#include "reports/ogfrows.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"

#include <cmath>

namespace qm {

namespace {

constexpr int kFormRows = 53;
// The empty separator rows of the form (1-based form rows).
constexpr int kSeparators[] = {12, 28, 30, 32, 41};

// The cells show what the printed form shows, without its leading blanks.
std::string ValueText(bool ogf3, double v) {
    if (!ogf3) return Ogf2AreaText(v, 0, Engine().DecimalSeparator);
    // Negative marks a cell to be left blank, so it is tested before rounding. Only an exact 0
    // gives the dash: 0.4 prints "0", and 2.5 prints "3" because llround takes halves away from
    // zero.
    if (v < 0) return {};
    if (v == 0) return "-";
    return std::to_string(std::llround(v));
}

} // namespace

// Builds four heading rows and then exactly 53 form rows, whatever the size of rows: missing ones
// stay blank and surplus ones are ignored. Any number other than 16 gives the table in hectares
// with 9 value columns.
trtfdocument OgfTablesToWord(uint8_t number, const std::vector<togfwordrow>& rows, const std::string& title) {
    const bool ogf3 = number == 16;
    const int values = ogf3 ? 10 : 9;
    const int cols = values + 1;

    trtftable t;
    t.fontSize = 8;
    // The extra column of the cubic-metre table is paid for by narrower ones: 190 + 10 * 40 = 590
    // against 200 + 9 * 45 = 605.
    t.widths.push_back(ogf3 ? 190 : 200);
    for (int c = 0; c < values; ++c)
        t.widths.push_back(ogf3 ? 40 : 45);

    auto headRow = [&]() {
        trtfrow r;
        r.heading = true;
        r.cells.resize(static_cast<size_t>(cols));
        for (trtfcell& c : r.cells)
            c.align = trtfalign::Center;
        return r;
    };
    // Rows 1 and 4: the label columns as one empty cell, the values under one caption.
    auto spanRow = [&](const char* caption) {
        // Cells stay indexed by grid column even under a span, so the caption goes to index 2,
        // after the two label columns. It covers the rest: 8 columns of 10, or 9 of 11.
        trtfrow r = headRow();
        r.cells[0].colSpan = 2;
        r.cells[2] = WordCell(W1251(caption), trtfalign::Center);
        r.cells[2].colSpan = cols - 2;
        return r;
    };
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};
    trtfrow r2 = headRow();
    r2.cells[0].text = W1251("Дървесни видове");
    r2.cells[1].text = W1251("общо");
    for (int k = 0; k < 8; ++k)
        r2.cells[static_cast<size_t>(k) + 2].text = kRoman[k];
    trtfrow r3 = headRow();
    r3.cells[0].colSpan = 2;
    // Age ranges of 20 years under the Roman numerals: k = 2 gives 1-20 below I, k = 3 gives
    // 21-40, and k = 9 gives 141-160 below VIII.
    for (int k = 2; k <= 9; ++k)
        r3.cells[static_cast<size_t>(k)].text = std::to_string(20 * k - 39) + "-" + std::to_string(20 * k - 20);
    if (ogf3) {
        // One word split over two heading rows. Index 10 exists only in the 11-column table, so
        // the test on ogf3 also guards the access.
        r2.cells[10].text = W1251("над-");
        r3.cells[10].text = W1251("лесни");
    }
    t.rows.push_back(spanRow("к л а с о в е  н а  в ъ з р а с т"));
    t.rows.push_back(r2);
    t.rows.push_back(r3);
    t.rows.push_back(spanRow(ogf3 ? "к у б и ч е с к и  м е т р и" : "х  е  к  т  а  р  и"));

    for (int i = 1; i <= kFormRows; ++i) {
        trtfrow r;
        r.cells.resize(static_cast<size_t>(cols));
        // A row without source data is still added with empty cells, which keeps every later row
        // at its place in the form.
        if (i <= static_cast<int>(rows.size())) {
            const togfwordrow& src = rows[static_cast<size_t>(i) - 1];
            r.cells[0] = WordCell(src.label);
            for (int c = 0; c < values; ++c) {
                // A value the source row lacks counts as 0, not as a negative, so it is treated as
                // a zero figure and not as a blank cell.
                const double v = c < static_cast<int>(src.values.size()) ? src.values[static_cast<size_t>(c)] : 0;
                r.cells[static_cast<size_t>(c) + 1] = WordCell(ValueText(ogf3, v), trtfalign::Right);
            }
        }
        // Done after the label is filled in, because assigning a new cell there would discard a
        // span set earlier.
        for (const int s : kSeparators)
            if (s == i) r.cells[0].colSpan = cols;
        t.rows.push_back(r);
    }

    trtfdocument d;
    d.fontSize = 8;
    d.marginLeft = 72;
    d.marginTop = 15;
    d.marginBottom = 15;
    d.marginRight = 50;
    d.headerDistance = d.marginTop;
    d.footerDistance = d.marginBottom;
    if (!title.empty()) d.header.push_back({title, trtfalign::Center, 10, true, false});
    d.header.push_back({"", trtfalign::Center, 8, false, false});
    d.header.push_back({W1251("ДАТА:") + TodayText(), trtfalign::Left, 8, false, false});
    d.header.push_back({"", trtfalign::Right, 8, false, true});
    d.footer.push_back(WordFooterLine());
    d.body.push_back(std::move(t));
    return d;
}

} // namespace qm
