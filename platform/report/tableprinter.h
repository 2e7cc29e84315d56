// The table printer: prints the rows of a table of values as columns of tab stops, with
// a shaded heading row on every page, column sums, and the heading, footer (totals),
// page-footer and report-footer sections.
//
// A column is bound to a field of the table by name. Its events may replace the text and
// the justification of a cell (row set-up, footer set-up) and change the column's
// justification around its heading (before: for the heading, after: for the cells).
#pragma once

#include "platform/report/reportnumber.h"
#include "platform/report/reportwriter.h"

#include "core/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One value of a table row: a text, or a number with its text as the table gives it.
struct treportvalue {
    std::string text; // Windows-1251
    double number = 0;
    bool isNumber = false;
    bool isNull = true;
};

// The rows a table printer prints, in order.
struct treporttable {
    std::vector<std::string> columns;
    std::vector<std::vector<treportvalue>> rows;
    // The column of that name ignoring ASCII case; -1 when there is none.
    int ColumnIndex(std::string_view name) const;
};

struct ttablecell {
    std::string text;
    treportjust just = treportjust::Left;
};

struct ttablecolumn {
    std::string field;   // the column of the table
    std::string heading; // Windows-1251
    double width = 2;    // centimetres
    treportjust just = treportjust::Left;
    bool total = false; // sums the column's numbers for the footer
    uint8_t shade = 0;  // per cent of grey behind the column's body cells
    // Row set-up: the cell of the row (its text is the value's text) may be replaced.
    std::function<void(const std::vector<treportvalue>& row, int field, ttablecell& cell)> OnRowSetup;
    // Footer set-up: the cell holds the sum's text (empty without rows) for a total column.
    std::function<void(const thundredthsum& sum, ttablecell& cell)> OnFooterSetup;
    std::function<void(ttablecolumn&)> OnHeaderBefore;
    std::function<void(ttablecolumn&)> OnHeaderAfter;
};

// A column without events.
ttablecolumn MakeColumn(std::string field, std::string heading, double width, treportjust just = treportjust::Left,
                        bool total = false);

class ttableprinter {
public:
    double left = 2; // the left edge of the first column, cm
    uint8_t headingShade = 20;
    treportfont headingFont{"MS Sans Serif", 8, true, false};
    treportfont bodyFont{"MS Sans Serif", 8, false, false};
    bool footer = true;      // prints the totals row at the end
    uint8_t footerShade = 0; // per cent of grey behind the totals row
    std::vector<ttablecolumn> columns;

    // Called after the heading row of each page, after the totals row, at the bottom of
    // each page, and once after the last row.
    std::function<void(treportwriter&)> OnHeadingAfter;
    std::function<void(treportwriter&)> OnFooterAfter;
    std::function<void(treportwriter&)> OnPageFooter;
    std::function<void(treportwriter&)> OnReportFooter;

    // Prints the table from the writer's cursor on. Fails (printing nothing) when a
    // column's field is not in the table: the message names the column.
    Status Print(treportwriter& writer, const treporttable& table);

    // The sums of the last Print, one per column (zero for the others).
    const std::vector<thundredthsum>& Sums() const { return sums_; }

private:
    void PrintHeading(treportwriter& writer);
    std::vector<thundredthsum> sums_;
};

} // namespace qm
